#pragma once
// Path and file-system helpers. Separators inside names are "\", "/" and ":"
// (names from packages are Windows names); JoinPath inserts "/", this
// platform's separator.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sys/WinTypes.h"

// One directory search with an attribute filter; see FindFirst.
class cFindFile {
 public:
  cFindFile() = default;
  cFindFile(const cFindFile&) = delete;
  cFindFile& operator=(const cFindFile&) = delete;
  ~cFindFile();

  // Pattern: a path whose last component may hold "*" and "?" (a pattern
  // without them names exactly the entry at that path). Returns the first
  // entry that is neither "." nor ".." and whose attributes share a bit with
  // the filter (or are 0 while the filter holds FILE_ATTRIBUTE_NORMAL). The
  // attributes follow symbolic links: DIRECTORY, READONLY when the owner may
  // not write, HIDDEN for names starting with ".", otherwise NORMAL.
  bool FindFirst(win::DWORD filter, const std::string& pattern);
  // The next matching entry; false when exhausted (the search stays open).
  bool FindNext();
  void Close();

  std::string Name;       // long name, no folder
  std::string ShortName;  // always empty here: no 8.3 names on this platform
  win::DWORD Attributes = 0;
  std::uint64_t Size = 0;
  std::uint64_t Created = 0;   // 100 ns units since 1601-01-01 UTC
  std::uint64_t Accessed = 0;
  std::uint64_t Written = 0;

 private:
  struct Search;
  void Take(const std::string& name, win::DWORD attributes, std::uint64_t size,
            std::uint64_t created, std::uint64_t accessed, std::uint64_t written);

  Search* search_ = nullptr;
  win::DWORD filter_ = 0;
};

bool IsPathSeparator(char c);
// True for an existing folder, with or without separators at the end.
bool DirectoryExists(const std::string& path);
// Writes the long name of the file the path names into `out` and returns
// true; otherwise `out` = path and false.
bool ResolveFileName(std::string& out, const std::string& path);
// Splits at the last separator, which belongs to neither part; without a
// separator the name is the whole path and the folder empty. Either output
// may be null.
void SplitPath(const std::string& path, std::string* folder, std::string* name);
// folder + "/" (only when folder is not empty and does not end in a
// separator) + name; an empty name gives the folder alone.
std::string JoinPath(const std::string& folder, const std::string& name);
