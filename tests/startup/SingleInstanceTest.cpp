/*
 * Tests cSingleInstanceLock: FileNameFor escapes an instance name into a lock file name, and
 * Acquire, with XDG_RUNTIME_DIR pointing at a private folder, lets one holder take each name at a
 * time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "startup/SingleInstance.h"

TEST(SingleInstance, LockFileNames) {
  EXPECT_EQ(cSingleInstanceLock::FileNameFor("Brellix/s"), "Brellix%2Fs.lock");
  EXPECT_EQ(cSingleInstanceLock::FileNameFor("Brellix/p 1234"), "Brellix%2Fp%201234.lock");
  EXPECT_EQ(cSingleInstanceLock::FileNameFor("Brellix/S"), "Brellix%2FS.lock");  // case kept
  // Only the leading dot becomes %2E; dots after a slash stay as they are.
  EXPECT_EQ(cSingleInstanceLock::FileNameFor("..x/../"), "%2E.x%2F..%2F.lock");
  const std::string a = cSingleInstanceLock::FileNameFor("Brellix" + std::string(300, 'a'));
  const std::string b = cSingleInstanceLock::FileNameFor("Brellix" + std::string(301, 'a'));
  // Long names are cut below 200 characters, yet one extra character still gives a different name.
  EXPECT_LT(a.size(), 200u);
  EXPECT_NE(a, b);
}

TEST(SingleInstance, OneHolderPerName) {
  const std::string run = testing::TempDir() + "lock-" + std::to_string(::getpid());
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  {
    cSingleInstanceLock first, second, other;
    ASSERT_TRUE(first.Acquire("Brellix/p 100"));
    EXPECT_FALSE(second.Acquire("Brellix/p 100"));
    EXPECT_TRUE(other.Acquire("Brellix/p 200"));
    // Release frees the name, so the lock that failed before can now take it.
    first.Release();
    EXPECT_TRUE(second.Acquire("Brellix/p 100"));
  }
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(run);
}
