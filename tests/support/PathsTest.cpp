/*
 * Checks the path helpers: SplitPath and JoinPath with either separator, cFindFile's search with
 * attribute filters and wildcards, DirectoryExists, and ResolveFileName. The FindFile fixture
 * builds a small tree in a temporary folder. It holds a dot-named folder, a read-only file, a name
 * with brackets and a folder link, so each search case has an entry to find or to pass over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "TestFolder.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;
using win::DWORD;

// Used as a filter that, by the tests below, selects the plain files of the tree and none of its
// folders.
constexpr DWORD kAnyFile = 0x8A5;

TEST(SplitPath, SplitsAtTheLastSeparatorOfAnyKind) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Saver\\Movie.swf", "C:\\Saver", "Movie.swf"},
      {"C:Movie.swf", "C", "Movie.swf"},
      {"\\Movie.swf", "", "Movie.swf"},
      {"Movie.swf", "", "Movie.swf"},
      {"/opt/savers/Ocean", "/opt/savers", "Ocean"},
      {"mixed/a\\b", "mixed/a", "b"},
      {"dir/", "dir", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Starting from "junk" shows that both outputs are always overwritten, even when the result is
    // empty.
    std::string folder = "junk", name = "junk";
    SplitPath(c.path, &folder, &name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  std::string name;
  // A null output is skipped, and the other one is still filled.
  SplitPath("C:\\a\\b.swf", nullptr, &name);
  EXPECT_EQ(name, "b.swf");
  std::string folder;
  SplitPath("C:\\a\\b.swf", &folder, nullptr);
  EXPECT_EQ(folder, "C:\\a");
}

TEST(JoinPath, InsertsAtMostOneSeparator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // A separator is added only when the folder is non-empty, does not end in one and is not a drive
  // like "C:". An empty name adds none.
  const Case cases[] = {
      {"C:\\Temp\\", "x.swf", "C:\\Temp\\x.swf"},
      {"/tmp/work/", "x.swf", "/tmp/work/x.swf"},
      {"/tmp/work", "x.swf", "/tmp/work/x.swf"},
      {"C:", "x.swf", "C:x.swf"},
      {".", "x.swf", "./x.swf"},
      {"", "x.swf", "x.swf"},
      {"/tmp/work", "", "/tmp/work"},
      {"/tmp//", "x", "/tmp//x"},  // never removes one
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// A folder with subfolders, files and the odd cases a search meets.
class FindFile : public ::testing::Test {
 protected:
  // .cache is expected to count as hidden, locked.txt is read-only through mode 0444, x[1].txt
  // checks that brackets match literally, and link points at sub1.
  void SetUp() override {
    root_ = folder_.Path("tree");
    fs::create_directories(root_ + "/sub1");
    fs::create_directories(root_ + "/sub2");
    fs::create_directories(root_ + "/.cache");
    TestFolder::WriteFile(root_ + "/movie.swf", "12345");
    TestFolder::WriteFile(root_ + "/locked.txt", "");
    ::chmod((root_ + "/locked.txt").c_str(), 0444);
    TestFolder::WriteFile(root_ + "/x[1].txt", "");
    TestFolder::WriteFile(root_ + "/x1.txt", "");
    fs::create_directory_symlink(root_ + "/sub1", root_ + "/link");
  }

  // Fails the test on any name reported twice, and closes the search before returning.
  std::set<std::string> All(DWORD filter, const std::string& pattern) {
    std::set<std::string> names;
    cFindFile find;
    for (bool ok = find.FindFirst(filter, pattern); ok; ok = find.FindNext())
      EXPECT_TRUE(names.insert(find.Name).second) << "reported twice: " << find.Name;
    find.Close();
    return names;
  }

  TestFolder folder_;
  std::string root_;
};

TEST_F(FindFile, FiltersSelectByAttributesAndNeverReturnDotEntries) {
  // The link is reported as a folder, and the empty sub1 yields nothing, so "." and ".." are never
  // returned. Filter 0 selects nothing.
  EXPECT_EQ(All(win::FILE_ATTRIBUTE_DIRECTORY, root_ + "/*"),
            (std::set<std::string>{".cache", "link", "sub1", "sub2"}));
  EXPECT_EQ(All(kAnyFile, root_ + "/*"),
            (std::set<std::string>{"locked.txt", "movie.swf", "x1.txt", "x[1].txt"}));
  EXPECT_EQ(All(win::FILE_ATTRIBUTE_HIDDEN, root_ + "/*"), (std::set<std::string>{".cache"}));
  EXPECT_EQ(All(0, root_ + "/*"), (std::set<std::string>{}));
  EXPECT_EQ(All(win::FILE_ATTRIBUTE_DIRECTORY, root_ + "/sub1/*"), (std::set<std::string>{}));
}

TEST_F(FindFile, WildcardsAreOnlyStarAndQuestionMark) {
  EXPECT_EQ(All(kAnyFile, root_ + "/*.txt"),
            (std::set<std::string>{"locked.txt", "x1.txt", "x[1].txt"}));
  EXPECT_EQ(All(kAnyFile, root_ + "/x?.txt"), (std::set<std::string>{"x1.txt"}));
  // Brackets are plain characters, so "x[1]*" matches only x[1].txt and not x1.txt.
  EXPECT_EQ(All(kAnyFile, root_ + "/x[1]*"), (std::set<std::string>{"x[1].txt"}));
  EXPECT_EQ(All(kAnyFile, root_ + "/*.*"), All(kAnyFile, root_ + "/*"));
  EXPECT_EQ(All(kAnyFile, root_ + "/*.gif"), (std::set<std::string>{}));
  // A folder that does not exist gives an empty search rather than a failure.
  EXPECT_EQ(All(kAnyFile, root_ + "/none/*"), (std::set<std::string>{}));
}

TEST_F(FindFile, ReportsTheEntrysDetails) {
  cFindFile find;
  ASSERT_TRUE(find.FindFirst(kAnyFile, root_ + "/movie.swf"));
  EXPECT_EQ(find.Name, "movie.swf");
  EXPECT_EQ(find.ShortName, "");
  EXPECT_EQ(find.Attributes, win::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(find.Size, 5u);
  // 100 ns units since 1601: now is about 116444736000000000 + unix * 10^7.
  const auto now =
      (static_cast<std::int64_t>(std::time(nullptr)) + 11644473600LL) * 10000000LL;
  // 60 s in 100 ns units. Written and Accessed must lie within a minute of now, and Created may be
  // at most 10^7 units, one second, after Written.
  const std::int64_t minute = 600000000LL;
  EXPECT_LT(std::llabs(now - static_cast<std::int64_t>(find.Written)), minute);
  EXPECT_LT(std::llabs(now - static_cast<std::int64_t>(find.Accessed)), minute);
  EXPECT_LE(find.Created, find.Written + 10000000ull);
  EXPECT_FALSE(find.FindNext()) << "a plain path names one entry";
  EXPECT_FALSE(find.FindNext());
  find.Close();

  ASSERT_TRUE(find.FindFirst(kAnyFile, root_ + "/locked.txt"));
  EXPECT_EQ(find.Attributes, win::FILE_ATTRIBUTE_READONLY) << "from the mode, whoever runs";
  ASSERT_TRUE(find.FindFirst(win::FILE_ATTRIBUTE_DIRECTORY, root_ + "/link"));
  EXPECT_EQ(find.Attributes, win::FILE_ATTRIBUTE_DIRECTORY) << "links are followed";
  EXPECT_EQ(find.Size, 0u);
  ASSERT_TRUE(find.FindFirst(win::FILE_ATTRIBUTE_DIRECTORY, root_ + "/.cache"));
  EXPECT_EQ(find.Attributes, win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_HIDDEN);
  // Closing twice is accepted, and FindNext after a close returns false.
  find.Close();
  find.Close();
  EXPECT_FALSE(find.FindNext()) << "no search open";
}

TEST_F(FindFile, DirectoryExistsAnswersForFoldersOnly) {
  struct Case {
    std::string path;
    bool exists;
  };
  // Trailing separators of either kind, even doubled, are ignored, and a followed link counts. A
  // file, with or without a trailing slash, and an empty path do not.
  const Case cases[] = {
      {root_, true},
      {root_ + "/", true},
      {root_ + "\\", true},
      {root_ + "/sub1//", true},
      {root_ + "/link", true},
      {root_ + "/movie.swf", false},
      {root_ + "/movie.swf/", false},
      {root_ + "/missing", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
}

TEST_F(FindFile, ResolveFileNameGivesTheBareNameOrThePathUnchanged) {
  std::string out;
  // A wildcard resolves to the bare name of the matching entry. On a miss, or when the path names
  // a folder, the call returns false and out is left as the path given.
  EXPECT_TRUE(ResolveFileName(out, root_ + "/movie.swf"));
  EXPECT_EQ(out, "movie.swf");
  EXPECT_TRUE(ResolveFileName(out, root_ + "/mov?e.*"));
  EXPECT_EQ(out, "movie.swf");
  for (const std::string& missing : {root_ + "/nothing.swf", root_ + "/sub1"}) {
    EXPECT_FALSE(ResolveFileName(out, missing)) << missing;
    EXPECT_EQ(out, missing);
  }
}

}  // namespace
