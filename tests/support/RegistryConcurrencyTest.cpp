// Several processes share one store, as a settings dialog and a running
// saver do: random creates, writes, reads and deletes must never corrupt the
// database, tear a value, or lose a committed write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "TestFolder.h"
#include "support/cRegistry.h"
#include "support/cRegistryStore.h"

namespace {

constexpr int kChildren = 3;
constexpr int kOps = 150;
constexpr int kSharedKeys = 3;

std::string SharedKey(int k) { return "Software\\Shared\\K" + std::to_string(k); }
std::string OwnKey(int child) { return "Software\\Child" + std::to_string(child); }
std::string ResultPath(const TestFolder& folder, int child) {
  return folder.Path("child" + std::to_string(child) + ".txt");
}

// A number any child may have written: child * 1000 + step.
bool ValidNumber(std::int32_t v) { return v >= 0 && v / 1000 < kChildren && v % 1000 < kOps; }

// A text whose length and filling follow from its own head, so that a torn
// or mixed-up value shows.
std::string MakeText(int child, int length) {
  const char fill = static_cast<char>('a' + child);
  return std::to_string(length) + ":" + std::string(static_cast<std::size_t>(length), fill);
}
bool ValidText(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::size_t length = std::stoul(text.substr(0, colon));
  const std::string body = text.substr(colon + 1);
  return body.size() == length &&
         (body.empty() || body.find_first_not_of(body[0]) == std::string::npos);
}

// The work of one child process. A write may fail when the store stays
// busy beyond its time-out; that is allowed and counted, and the child's
// model only takes writes that reported success. Writes its last committed
// counter and its failure count to `resultPath`; returns its exit code and
// says why on standard error.
int RunChild(int child, unsigned seed, const std::string& resultPath) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int lastCounter = -1;
  int failedWrites = 0;
  std::set<int> leftTmpKeys;  // subkeys whose delete did not go through
  for (int step = 0; step < kOps; ++step) {
    const int key = pick(kSharedKeys);
    const std::string name = "N" + std::to_string(pick(3));
    cRegistry reg;
    switch (pick(5)) {
      case 0:
        if (!reg.Create(HKEY_CURRENT_USER, SharedKey(key).c_str()) ||
            !reg.WriteNumber(name.c_str(), child * 1000 + step))
          ++failedWrites;
        break;
      case 1:
        if (!reg.Create(HKEY_CURRENT_USER, SharedKey(key).c_str()) ||
            !reg.WriteText(name.c_str(), MakeText(child, pick(400)).c_str()))
          ++failedWrites;
        break;
      case 2: {
        // One read of the raw value: its type and bytes must belong together.
        auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false);
        const auto id = store ? store->FindKey(SharedKey(key)) : std::nullopt;
        const auto value = id ? store->ReadValue(*id, name) : std::nullopt;
        if (!value) break;
        bool whole = false;
        if (value->type == REG_DWORD && value->data.size() == 4) {
          whole = ValidNumber(regvalue::AsNumber(value, -1));
        } else if (value->type == REG_SZ && !value->data.empty() && value->data.back() == 0) {
          whole = ValidText(std::string(value->data.begin(), value->data.end() - 1));
        }
        if (!whole) {
          std::fprintf(stderr, "child %d step %d: torn value of type %u, %zu bytes\n", child,
                       step, value->type, value->data.size());
          return 3;
        }
        break;
      }
      case 3: {
        // A short-lived subkey: created, filled, deleted with everything in it.
        auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, true);
        const std::string tmp = SharedKey(key) + "\\Tmp" + std::to_string(child);
        const auto id = store ? store->CreateKey(tmp) : std::nullopt;
        if (!id || !store->WriteValue(*id, "x", REG_SZ, "1", 2)) ++failedWrites;
        if (store && store->DeleteKey(tmp)) {
          leftTmpKeys.erase(key);
        } else {
          ++failedWrites;
          leftTmpKeys.insert(key);
        }
        break;
      }
      default:
        if (reg.Create(HKEY_CURRENT_USER, OwnKey(child).c_str()) &&
            reg.WriteNumber("Counter", step))
          lastCounter = step;
        else
          ++failedWrites;
        break;
    }
    reg.Close();
  }
  // Tidy up what a busy store kept us from deleting, so that the parent can
  // check that deletes took everything below them.
  for (int attempt = 0; !leftTmpKeys.empty() && attempt < 20; ++attempt) {
    auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false);
    const int key = *leftTmpKeys.begin();
    const std::string tmp = SharedKey(key) + "\\Tmp" + std::to_string(child);
    if (store && (!store->FindKey(tmp) || store->DeleteKey(tmp))) leftTmpKeys.erase(key);
  }
  if (std::FILE* f = std::fopen(resultPath.c_str(), "w")) {
    std::fprintf(f, "%d %d\n", lastCounter, failedWrites);
    std::fclose(f);
  }
  return 0;
}

TEST(RegistryConcurrency, ProcessesSharingTheStoreNeverCorruptIt) {
  TestFolder folder;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));

  pid_t children[kChildren];
  for (int c = 0; c < kChildren; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0)
      ::_exit(RunChild(c, seed + static_cast<unsigned>(c), ResultPath(folder, c)));
  }
  for (int c = 0; c < kChildren; ++c) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[c], &status, 0), children[c]);
    ASSERT_TRUE(WIFEXITED(status)) << "child " << c;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << c;
  }

  auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->IntegrityCheck(), "ok");
  // Every committed counter write survived the others' traffic.
  for (int c = 0; c < kChildren; ++c) {
    int lastCounter = -2, failedWrites = -1;
    std::istringstream(TestFolder::ReadFile(ResultPath(folder, c))) >> lastCounter >> failedWrites;
    ASSERT_GE(failedWrites, 0) << "child " << c << " left no result";
    EXPECT_GE(lastCounter, 0) << "child " << c << " never managed to write";
    std::printf("child %d: %d writes failed on a busy store\n", c, failedWrites);
    cRegistry own;
    ASSERT_TRUE(own.Open(HKEY_CURRENT_USER, OwnKey(c).c_str())) << c;
    EXPECT_EQ(own.ReadNumber("Counter", -2), lastCounter) << c;
    own.Close();
  }
  for (int k = 0; k < kSharedKeys; ++k) {
    const auto id = store->FindKey(SharedKey(k));
    if (!id) continue;
    EXPECT_EQ(store->EnumSubKeys(*id), std::vector<std::string>{}) << "temporary subkeys remain";
  }
}

}  // namespace
