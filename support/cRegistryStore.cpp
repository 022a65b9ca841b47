/*
 * Implements the SQLite-backed store. OpenRoot picks a database file per root; OpenFile opens it,
 * installs a jittered busy handler, and checks or sets up the schema. Keys are rows of reg_keys
 * linked by parent up to the fixed root row 1, and values are rows of reg_values keyed by key id
 * and name; both kinds of name compare case-insensitively. Key paths are split on backslashes and
 * walked with one child lookup per name, and multi-statement writes run inside one immediate
 * transaction. Statement and WriteTransaction release their SQLite resources on every return path,
 * and regvalue turns stored bytes into numbers and C strings.
 */
#include "support/cRegistryStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace {

// Long enough for a settings dialog and a saver writing at once, short
// enough that a stuck writer never freezes the screen for long.
constexpr auto kBusyTimeout = std::chrono::milliseconds(2000);

// Called by SQLite while another connection holds the lock we need. The
// built-in waiter backs off to 100 ms naps, and a waiter that naps that
// long keeps missing the short gaps between a busy neighbour's
// transactions until it gives up; short naps with jitter find the gaps.
int WaitWhileBusy(void* state, int attempt) {
  // The start time lives in the store's busySince_, so each connection times its own wait. SQLite
  // passes attempt 0 at the start of each new wait, which resets it.
  auto& since = *static_cast<std::chrono::steady_clock::time_point*>(state);
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) since = now;
  if (now - since >= kBusyTimeout) return 0;  // give up: the caller sees SQLITE_BUSY
  // Seeded per process (a forked child must not nap in step with its
  // parent).
  thread_local pid_t seededFor = 0;
  thread_local std::minstd_rand jitter;
  if (seededFor != ::getpid()) {
    seededFor = ::getpid();
    jitter.seed(static_cast<unsigned>(now.time_since_epoch().count()) ^
                static_cast<unsigned>(seededFor));
  }
  // Gives a nap of 200 to 1999 microseconds, computed as 200 plus the random value modulo 1800.
  const int napMicroseconds = 200 + static_cast<int>(jitter() % 1800);
  std::this_thread::sleep_for(std::chrono::microseconds(napMicroseconds));
  return 1;
}

// Row 1, with a NULL parent and an empty name, is the root that every path walk starts from;
// INSERT OR IGNORE keeps a rerun from failing once that row exists. UNIQUE(parent, name) under
// NOCASE makes Foo and foo the same child. ON DELETE CASCADE removes subkeys and values along with
// their key once foreign_keys is on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name) VALUES(1, NULL, '');"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, name)) WITHOUT ROWID;";

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // On failure stmt_ stays null and every later call checks it, so a bad statement shows up as a
    // failed Bind or an SQLITE_ERROR step.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  bool Bind(int index, std::int64_t value) {
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
  }
  bool Bind(int index, const std::string& text) {
    // The size is passed explicitly, so embedded zero bytes are kept. SQLITE_TRANSIENT makes
    // SQLite copy the text, so the caller's string need not outlive the call.
    return stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool BindBlob(int index, const void* data, std::size_t size) {
    if (!stmt_) return false;
    // A null pointer would bind NULL; an empty value is an empty blob.
    if (size == 0) return sqlite3_bind_zeroblob(stmt_, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // The byte count is read after the pointer, the order SQLite requires for the count to match
    // the converted value; a NULL column yields an empty result.
    const auto* p = sqlite3_column_text(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
  }
  std::vector<std::uint8_t> Blob(int col) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Rolls back unless committed; BEGIN IMMEDIATE takes the write lock at once,
// so two writers queue on the busy wait instead of deadlocking.
class WriteTransaction {
 public:
  // open_ is false when BEGIN IMMEDIATE fails, for example when the busy wait timed out, and then
  // neither Commit nor the destructor issues anything.
  explicit WriteTransaction(sqlite3* db) : db_(db), open_(Exec(db, "BEGIN IMMEDIATE")) {}
  ~WriteTransaction() {
    if (open_) Exec(db_, "ROLLBACK");
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  bool Open() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    if (!Exec(db_, "COMMIT")) return false;  // the destructor rolls back
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_;
};

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvText("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string cRegistryStore::PathFor(RootKey root) {
  if (root == RootKey::LocalMachine) {
    std::string path = EnvText("SWFSAVER_HKLM");
    return path.empty() ? std::string("/etc/swfsaver/registry.sqlite3") : path;
  }
  std::string path = EnvText("SWFSAVER_HKCU");
  if (!path.empty()) return path;
  std::string config = EnvText("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {  // relative values are to be ignored
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return config + "/swfsaver/registry.sqlite3";
}

std::unique_ptr<cRegistryStore> cRegistryStore::OpenRoot(RootKey root, bool create) {
  const std::string path = PathFor(root);
  if (path.empty()) return nullptr;
  return OpenFile(path, create);
}

std::unique_ptr<cRegistryStore> cRegistryStore::OpenFile(const std::string& path, bool create) {
  if (path.empty()) return nullptr;
  int flags = SQLITE_OPEN_READWRITE;
  struct stat st {};
  // stat follows symlinks; anything that exists but is not a regular file, such as a directory, is
  // refused.
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return nullptr;
  if (!exists) {
    if (!create) return nullptr;  // reading never creates the database
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return nullptr;
    flags |= SQLITE_OPEN_CREATE;
  } else if (::access(path.c_str(), W_OK) != 0) {
    if (create) return nullptr;
    flags = SQLITE_OPEN_READONLY;
  }

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<cRegistryStore> store(new cRegistryStore(db, sqlite3_db_readonly(db, "main") == 1));
  // The handler is given the address of this store's busySince_; the destructor closes db_, so the
  // connection never outlives that field.
  sqlite3_busy_handler(db, WaitWhileBusy, &store->busySince_);
  // Foreign keys are enabled on each connection, so the schema's cascades and key references take
  // effect.
  Exec(db, "PRAGMA foreign_keys = ON");
  if (create) {
    if (store->readOnly_ || !store->SetUpTables()) return nullptr;
  } else {
    // A file that is no store of ours (or no database at all) is refused
    // here rather than failing later on every read.
    Statement check(db, "SELECT id FROM reg_keys WHERE id = 1");
    if (!check.Ok() || check.Step() != SQLITE_ROW) return nullptr;
  }
  return store;
}

cRegistryStore::~cRegistryStore() { sqlite3_close(db_); }

bool cRegistryStore::SetUpTables() {
  {
    Statement check(db_, "SELECT id FROM reg_keys WHERE id = 1");
    // An already set-up database needs no write lock, so the cheap check runs first. Its scope
    // finalises the statement before the transaction begins.
    if (check.Ok() && check.Step() == SQLITE_ROW) return true;
  }
  WriteTransaction tx(db_);
  // sqlite3_exec runs every statement of kSchema in turn. On failure tx is still open, so its
  // destructor rolls the partial schema back.
  if (!tx.Open() || !Exec(db_, kSchema)) return false;
  return tx.Commit();
}

std::optional<std::vector<std::string>> cRegistryStore::SplitKeyPath(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t end = path.find('\\', start);
    const std::size_t stop = end == std::string::npos ? path.size() : end;
    if (stop == start) return std::nullopt;  // "\\" inside or at the start
    names.push_back(path.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;  // a trailing "\" ends the loop here
  }
  return names;
}

std::optional<std::int64_t> cRegistryStore::ChildKey(std::int64_t parent, const std::string& name) {
  Statement q(db_, "SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2");
  if (!q.Bind(1, parent) || !q.Bind(2, name)) return std::nullopt;
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return q.Int(0);
}

std::optional<std::int64_t> cRegistryStore::WalkKeyPath(const std::string& path) {
  const auto names = SplitKeyPath(path);
  if (!names) return std::nullopt;
  std::optional<std::int64_t> id = kRootKeyId;
  for (const auto& name : *names) {
    // The walk stops at the first missing name, leaving id empty, and that empty id becomes the
    // result.
    id = ChildKey(*id, name);
    if (!id) break;
  }
  return id;
}

std::optional<std::int64_t> cRegistryStore::FindKey(const std::string& path) {
  // One read transaction, so that a concurrent delete cannot leave us
  // half-way down a vanished branch.
  if (!Exec(db_, "BEGIN")) return std::nullopt;
  const auto id = WalkKeyPath(path);
  // A read transaction left open would hold its lock and starve writers.
  if (!Exec(db_, "COMMIT")) Exec(db_, "ROLLBACK");
  return id;
}

std::optional<std::int64_t> cRegistryStore::CreateKey(const std::string& path) {
  const auto names = SplitKeyPath(path);
  if (!names || readOnly_) return std::nullopt;
  // Usually the key is there already; finding it needs no write lock.
  if (const auto existing = FindKey(path)) return existing;
  WriteTransaction tx(db_);
  if (!tx.Open()) return std::nullopt;
  // Each name is looked up again inside the transaction, because another process may have created
  // part of the path between FindKey and BEGIN IMMEDIATE.
  std::int64_t id = kRootKeyId;
  for (const auto& name : *names) {
    if (auto child = ChildKey(id, name)) {
      id = *child;
      continue;
    }
    Statement ins(db_, "INSERT INTO reg_keys(parent, name) VALUES(?1, ?2)");
    // A failed insert returns with the transaction still open, so keys inserted earlier in this
    // call are rolled back.
    if (!ins.Bind(1, id) || !ins.Bind(2, name) || ins.Step() != SQLITE_DONE) return std::nullopt;
    // The AUTOINCREMENT id of the new row becomes the parent for the next name.
    id = sqlite3_last_insert_rowid(db_);
  }
  if (!tx.Commit()) return std::nullopt;
  return id;
}

bool cRegistryStore::DeleteKey(const std::string& path) {
  if (readOnly_) return false;
  WriteTransaction tx(db_);
  if (!tx.Open()) return false;
  const auto id = WalkKeyPath(path);
  // The root, named by the empty path, is never deleted; returning here rolls back the unused
  // transaction.
  if (!id || *id == kRootKeyId) return false;
  // ON DELETE CASCADE removes every subkey and value below id within this same transaction.
  Statement del(db_, "DELETE FROM reg_keys WHERE id = ?1");
  if (!del.Bind(1, *id) || del.Step() != SQLITE_DONE) return false;
  return tx.Commit();
}

std::optional<cRegistryStore::Value> cRegistryStore::ReadValue(std::int64_t key,
                                                               const std::string& name) {
  Statement q(db_, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND name = ?2");
  // The name matches through the column's NOCASE collation, so v.name carries the stored spelling,
  // which may differ in case from the name asked for.
  if (!q.Bind(1, key) || !q.Bind(2, name) || q.Step() != SQLITE_ROW) return std::nullopt;
  Value v;
  v.name = q.Text(0);
  v.type = static_cast<std::uint32_t>(q.Int(1));
  v.data = q.Blob(2);
  return v;
}

bool cRegistryStore::WriteValue(std::int64_t key, const std::string& name, std::uint32_t type,
                                const void* data, std::size_t size) {
  // The size limit keeps the length within the int that sqlite3_bind_blob takes.
  if (readOnly_ || size > 0x7FFFFFFF) return false;
  // The foreign key refuses a key that was deleted meanwhile.
  Statement up(db_,
               "INSERT INTO reg_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
               "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  // The upsert keeps one row per key and name. Writing Foo over a stored foo replaces the type and
  // data but keeps the stored spelling, since only those two columns are updated.
  return up.Bind(1, key) && up.Bind(2, name) && up.Bind(3, static_cast<std::int64_t>(type)) &&
         up.BindBlob(4, data, size) && up.Step() == SQLITE_DONE;
}

bool cRegistryStore::DeleteValue(std::int64_t key, const std::string& name) {
  if (readOnly_) return false;
  Statement del(db_, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
  if (!del.Bind(1, key) || !del.Bind(2, name) || del.Step() != SQLITE_DONE) return false;
  // sqlite3_changes tells the delete of a real row apart from one that matched nothing.
  return sqlite3_changes(db_) > 0;
}

std::optional<std::vector<cRegistryStore::Value>> cRegistryStore::EnumValues(std::int64_t key) {
  Statement q(db_, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY name");
  if (!q.Bind(1, key)) return std::nullopt;
  std::vector<Value> values;
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    Value v;
    v.name = q.Text(0);
    v.type = static_cast<std::uint32_t>(q.Int(1));
    v.data = q.Blob(2);
    values.push_back(std::move(v));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return values;
}

std::optional<std::vector<std::string>> cRegistryStore::EnumSubKeys(std::int64_t key) {
  Statement q(db_, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY name");
  if (!q.Bind(1, key)) return std::nullopt;
  std::vector<std::string> names;
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) names.push_back(q.Text(0));
  if (rc != SQLITE_DONE) return std::nullopt;
  return names;
}

std::string cRegistryStore::IntegrityCheck() {
  Statement q(db_, "PRAGMA integrity_check");
  // Only the first row is read: ok when sound, otherwise the first problem reported.
  if (q.Step() != SQLITE_ROW) return "integrity check failed to run";
  return q.Text(0);
}

namespace regvalue {

std::int32_t AsNumber(const std::optional<cRegistryStore::Value>& value,
                      std::int32_t defaultValue) {
  // Example: bytes 01 02 give 0x0201 = 513, an empty value gives 0, and five bytes give the
  // default.
  if (!value || value->data.size() > 4) return defaultValue;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < value->data.size(); ++i)
    bits |= static_cast<std::uint32_t>(value->data[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::uint32_t CopyText(const std::optional<cRegistryStore::Value>& value, char* buffer,
                       std::uint32_t bufferSize, const char* defaultText) {
  if (!buffer || bufferSize == 0) return 0;
  // A stored value larger than the buffer is not cut. The default is copied instead and 0 is
  // returned, so the caller can tell it from stored text.
  if (!value || value->data.size() > bufferSize) {
    const char* text = defaultText ? defaultText : "";
    // At most bufferSize - 1 characters are copied so the terminator always fits; a 4-byte buffer
    // with the default hello receives hel.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), bufferSize - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 0;
  }
  const std::size_t n = value->data.size();
  if (n > 0) std::memcpy(buffer, value->data.data(), n);
  // Data already ending in a zero byte is left as it is. Otherwise a terminator goes after the
  // data, or over its last byte when the data fills the buffer: abc stored without a terminator,
  // in a 3-byte buffer, reads back as ab and returns 3.
  if (n == 0 || value->data.back() != 0) buffer[n < bufferSize ? n : bufferSize - 1] = '\0';
  return static_cast<std::uint32_t>(n);
}

}  // namespace regvalue
