/*
 * Provides a Windows-style directory search and path helpers on top of POSIX calls. FindFirst
 * splits the pattern at its last "/". It either remembers one plain path or opens the folder and
 * converts the wildcard component for fnmatch. The private Search owns the open directory, and its
 * NextRaw describes each name-matching entry through statx as Windows attributes and file times.
 * FindFirst and FindNext keep only entries that pass MatchesFilter and copy them into the public
 * fields through Take. DirectoryExists and ResolveFileName run one-shot searches, while SplitPath
 * and JoinPath work on strings alone.
 */
#include "support/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <optional>

namespace {

using win::DWORD;

// Seconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr std::int64_t kEpochGapSeconds = 11644473600LL;

// Produces 100 ns ticks since 1601, so Unix second 0 gives 116444736000000000. Times before 1601
// clamp to 0, and nanoseconds below 100 are dropped.
std::uint64_t ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  const std::int64_t since1601 = seconds + kEpochGapSeconds;
  if (since1601 < 0) return 0;
  return static_cast<std::uint64_t>(since1601) * 10000000u + nanoseconds / 100u;
}

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

// Only "*" and "?" are wildcards in our patterns; fnmatch's brackets and
// escapes must match literally.
std::string ToFnmatchPattern(const std::string& pattern) {
  // Passing "*.*" to fnmatch as written would require a dot, which would skip names like "readme";
  // a plain "*" accepts every name.
  if (pattern == "*.*") return "*";  // the traditional "every entry"
  std::string out;
  for (char c : pattern) {
    // "[" is wrapped as the bracket expression "[[]", which matches a literal "[". A lone "]" is
    // already literal, and FNM_NOESCAPE keeps "\" literal, so "a[1]*" becomes "a[[]1]*".
    if (c == '[')
      out += "[[]";
    else
      out += c;
  }
  return out;
}

// Times are in ToFileTime's units; size stays 0 for folders.
struct EntryInfo {
  DWORD attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t created = 0;
  std::uint64_t accessed = 0;
  std::uint64_t written = 0;
};

// Follows symbolic links for the attributes; a dangling link still reports
// itself.
std::optional<EntryInfo> Describe(const std::string& fullPath, const std::string& name) {
  struct statx sx {};
  const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME |
                        STATX_BTIME;
  // The first call follows links. Only when that fails, for example on a dangling link, is the
  // link itself described.
  if (::statx(AT_FDCWD, fullPath.c_str(), 0, mask, &sx) != 0 &&
      ::statx(AT_FDCWD, fullPath.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0)
    return std::nullopt;
  EntryInfo info;
  const bool isDir = S_ISDIR(sx.stx_mode);
  if (isDir) info.attributes |= win::FILE_ATTRIBUTE_DIRECTORY;
  if ((sx.stx_mode & S_IWUSR) == 0) info.attributes |= win::FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    info.attributes |= win::FILE_ATTRIBUTE_HIDDEN;
  // NORMAL appears only when no other bit is set; a read-only file gets READONLY alone, without
  // NORMAL.
  if (info.attributes == 0) info.attributes = win::FILE_ATTRIBUTE_NORMAL;
  info.size = isDir ? 0 : sx.stx_size;
  info.accessed = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  info.written = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // Not every file system keeps a birth time; the last write is the closest
  // stand-in.
  info.created = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                             : info.written;
  return info;
}

// "." and ".." never match, and neither does anything under a zero filter. Otherwise an entry
// matches when its attributes share a bit with the filter, so a folder matches a DIRECTORY filter.
bool MatchesFilter(const std::string& name, DWORD attributes, DWORD filter) {
  if (name == "." || name == "..") return false;
  if (filter == 0) return false;
  if ((attributes & filter) != 0) return true;
  return (filter & win::FILE_ATTRIBUTE_NORMAL) != 0 && attributes == 0;
}

}  // namespace

// Owned by cFindFile through search_ and freed only by Close.
struct cFindFile::Search {
  DIR* dir = nullptr;           // null for a pattern without wildcards
  std::string folder;           // prefix for entry paths, "" or ending in "/"
  std::string pattern;          // fnmatch form of the last component
  bool singlePending = false;   // the one entry of a plain pattern not yet read
  std::string singlePath;
  std::string singleName;

  ~Search() {
    if (dir) ::closedir(dir);
  }

  // The next entry whose name matches the pattern, with its details.
  bool NextRaw(std::string& name, EntryInfo& info) {
    if (!dir) {
      // A plain pattern yields at most one entry; the flag is cleared before describing, so a
      // second call returns false even if the first one failed.
      if (!singlePending) return false;
      singlePending = false;
      auto described = Describe(singlePath, singleName);
      if (!described) return false;
      name = singleName;
      info = *described;
      return true;
    }
    while (const dirent* entry = ::readdir(dir)) {
      // Matching looks at the entry name only; entries arrive in readdir's order, not sorted.
      if (::fnmatch(pattern.c_str(), entry->d_name, FNM_NOESCAPE) != 0) continue;
      auto described = Describe(folder + entry->d_name, entry->d_name);
      if (!described) continue;  // vanished since it was listed
      name = entry->d_name;
      info = *described;
      return true;
    }
    return false;
  }
};

cFindFile::~cFindFile() { Close(); }

bool cFindFile::FindFirst(win::DWORD filter, const std::string& pattern) {
  // Frees any earlier search, so one cFindFile can be reused.
  Close();
  filter_ = filter;
  if (pattern.empty()) return false;
  auto search = std::make_unique<Search>();
  // Only "/" splits the pattern here; a "\" stays part of the last component.
  const std::size_t slash = pattern.rfind('/');
  const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (!HasWildcard(last)) {
    // A plain path names exactly one entry: the one at that path.
    search->singlePending = true;
    search->singlePath = pattern;
    // For a pattern ending in "/", last is empty and the whole pattern serves as the name, so
    // "dir/" yields the name "dir/".
    search->singleName = last.empty() ? pattern : last;
  } else {
    search->folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    search->pattern = ToFnmatchPattern(last);
    search->dir = ::opendir(search->folder.empty() ? "." : search->folder.c_str());
    // The unique_ptr frees the search on every early return, and search_ stays null, so a later
    // FindNext returns false.
    if (!search->dir) return false;
  }

  std::string name;
  EntryInfo info;
  if (!search->NextRaw(name, info)) return false;  // nothing at all: no search open
  // Ownership moves to search_ before FindNext runs, because FindNext reads entries only through
  // search_.
  search_ = search.release();
  if (MatchesFilter(name, info.attributes, filter_)) {
    Take(name, info.attributes, info.size, info.created, info.accessed, info.written);
    return true;
  }
  return FindNext();
}

bool cFindFile::FindNext() {
  if (!search_) return false;
  std::string name;
  EntryInfo info;
  while (search_->NextRaw(name, info)) {
    if (MatchesFilter(name, info.attributes, filter_)) {
      Take(name, info.attributes, info.size, info.created, info.accessed, info.written);
      return true;
    }
  }
  return false;
}

// search_ is reset after the delete, so repeated calls and the destructor's call do nothing more.
void cFindFile::Close() {
  delete search_;
  search_ = nullptr;
}

void cFindFile::Take(const std::string& name, win::DWORD attributes, std::uint64_t size,
                     std::uint64_t created, std::uint64_t accessed, std::uint64_t written) {
  Name = name;
  // This platform has no short names, so any value left from an earlier entry is cleared.
  ShortName.clear();
  Attributes = attributes;
  Size = size;
  Created = created;
  Accessed = accessed;
  Written = written;
}

// ":" counts as a separator as well, so "c:x" splits into folder "c" and name "x".
bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool DirectoryExists(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  cFindFile find;
  const bool found = find.FindFirst(win::FILE_ATTRIBUTE_DIRECTORY, trimmed);
  find.Close();
  return found;
}

bool ResolveFileName(std::string& out, const std::string& path) {
  // DIRECTORY and HIDDEN are absent from this filter. A folder therefore matches only when it is
  // also READONLY, and a writable file whose name starts with "." never matches.
  constexpr DWORD kAnyFile = win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_SYSTEM |
                             win::FILE_ATTRIBUTE_ARCHIVE | win::FILE_ATTRIBUTE_NORMAL |
                             win::FILE_ATTRIBUTE_COMPRESSED;
  cFindFile find;
  const bool found = find.FindFirst(kAnyFile, path);
  // Name holds only the last component, so resolving "a/b.txt" stores "b.txt" without its folder.
  out = found ? find.Name : path;
  find.Close();
  return found;
}

void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  std::size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  if (i == 0) {
    if (name) *name = path;
    if (folder) folder->clear();
    return;
  }
  if (name) *name = path.substr(i);
  if (folder) *folder = path.substr(0, i - 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string out = folder;
  if (!name.empty()) {
    // For example, "a" with "b" gives "a/b", "a/" with "b" gives "a/b", and an empty folder with
    // "b" gives "b".
    if (!out.empty() && !IsPathSeparator(out.back())) out += '/';
    out += name;
  }
  return out;
}
