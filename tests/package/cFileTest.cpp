/*
 * Checks cFile, a file object driven by Windows-style flags, positions and error codes, together
 * with the free functions CopyFileRange, MovePath and DeletePath. Failures are raised as cError,
 * whose text RaisedText captures. The exception is the path functions, which return an error code,
 * zero on success. Each test works inside its own TempDir.
 */
#include "package/cFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/TempDir.h"
#include "support/cError.h"

namespace {

// Returns "<nothing raised>" when the call completes, so a comparison with an expected error text
// fails and shows why.
std::string RaisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const cError& e) {
    return e.what();
  }
  return "<nothing raised>";
}

TEST(cFile, ReadsExactlyAndReportsShortReadAsEndOfFile) {
  TempDir dir;
  WriteAll(dir / "f", Bytes("hello"));
  cFile f;
  f.Open(dir / "f", win::GENERIC_READ, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE);
  char buf[8] = {};
  f.Read(buf, 0);  // a read of nothing succeeds and moves nothing
  EXPECT_EQ(f.Seek(0, win::FILE_CURRENT), 0u);
  f.Read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "hel");
  // After three of the five bytes only "lo" remains, so the next three-byte read raises the
  // end-of-file error and does not return a short count.
  EXPECT_EQ(RaisedText([&] { f.Read(buf, 3); }), ErrorText(win::ERROR_HANDLE_EOF));
  EXPECT_TRUE(f.IsOpen());  // the failure leaves the file for the caller to close
  f.Close();
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

TEST(cFile, OpenFailureNamesThePath) {
  TempDir dir;
  cFile f;
  // The expected text is the system error message, one space, then the path that failed to open.
  EXPECT_EQ(RaisedText([&] { f.Open(dir / "missing", win::GENERIC_READ, 0); }),
            ErrorText(win::ERROR_FILE_NOT_FOUND) + " " + (dir / "missing"));
  EXPECT_FALSE(f.IsOpen());
}

TEST(cFile, CreateEmptiesSeekBeyondEndExtendsAndTruncateCuts) {
  TempDir dir;
  WriteAll(dir / "f", Bytes("old content"));
  cFile f;
  f.Create(dir / "f", win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ);
  EXPECT_EQ(f.GetSize(), 0u);
  // Seeking past the end is allowed; the one-byte write at offset 10 then makes the size 11.
  EXPECT_EQ(f.Seek(10, win::FILE_BEGIN), 10u);
  f.Write("x", 1);
  EXPECT_EQ(f.GetSize(), 11u);
  f.Seek(4, win::FILE_BEGIN);
  f.Truncate();
  EXPECT_EQ(f.GetSize(), 4u);
  // Truncating at position 4 leaves a size of 4, so one byte back from the end is offset 3.
  EXPECT_EQ(f.Seek(-1, win::FILE_END), 3u);
  // From position 3, moving back 100 would go below zero, and that raises cError.
  EXPECT_THROW(f.Seek(-100, win::FILE_CURRENT), cError);
  f.Close();
}

TEST(cFile, CreateWithNoFollowRefusesALink) {
  TempDir dir;
  WriteAll(dir / "victim", Bytes("keep"));
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "link").c_str()), 0);
  cFile f;
  // The fourth argument refuses to open through a symbolic link; the target's contents are then
  // checked to be unchanged.
  EXPECT_THROW(f.Create(dir / "link", win::FILE_ATTRIBUTE_NORMAL, 0, true), cError);
  EXPECT_EQ(ReadAll(dir / "victim"), Bytes("keep"));
}

TEST(CopyFileRange, CopiesAcrossChunkBoundariesFromCurrentPositions) {
  TempDir dir;
  // Seven bytes are skipped and 8193 copied, so the copy reaches past a round 8192-byte size.
  std::vector<unsigned char> data(8193 + 7);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + 7);
  WriteAll(dir / "src", data);
  cFile src, dst;
  src.Open(dir / "src", win::GENERIC_READ, 0);
  dst.Create(dir / "dst", win::FILE_ATTRIBUTE_NORMAL, 0);
  dst.Write("ab", 2);
  src.Seek(7, win::FILE_BEGIN);
  // A zero-length copy leaves the source position at 7.
  CopyFileRange(src, dst, 0);  // nothing moves
  EXPECT_EQ(src.Seek(0, win::FILE_CURRENT), 7u);
  CopyFileRange(src, dst, 8193);
  src.Close();
  dst.Close();
  auto out = ReadAll(dir / "dst");
  // The destination keeps its "ab" and the copied bytes follow, so the copy writes from each
  // file's current position.
  ASSERT_EQ(out.size(), 2u + 8193u);
  EXPECT_TRUE(std::equal(out.begin() + 2, out.end(), data.begin() + 7));
}

TEST(PathOps, DeleteAndMoveReturnCodesAndMoveNeverReplaces) {
  TempDir dir;
  WriteAll(dir / "a", Bytes("A"));
  WriteAll(dir / "b", Bytes("B"));
  // Moving onto an existing file returns a nonzero code and leaves both files as they were.
  EXPECT_NE(MovePath(dir / "a", dir / "b"), 0u);
  EXPECT_EQ(ReadAll(dir / "a"), Bytes("A"));
  EXPECT_EQ(ReadAll(dir / "b"), Bytes("B"));
  EXPECT_EQ(MovePath(dir / "a", dir / "c"), 0u);
  EXPECT_EQ(ReadAll(dir / "c"), Bytes("A"));
  EXPECT_EQ(DeletePath(dir / "c"), 0u);
  // A second delete of the same path returns ERROR_FILE_NOT_FOUND as a code and raises nothing.
  EXPECT_EQ(DeletePath(dir / "c"), win::ERROR_FILE_NOT_FOUND);
}

}  // namespace
