// The swfsaver executable itself, on the offscreen platform.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "SaverFixture.h"

extern char** environ;

namespace {

class Run : public SaverFixture {
 protected:
  pid_t Start(const std::vector<std::string>& args) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> all{SWFSAVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, SWFSAVER_EXE, nullptr, nullptr, argv.data(), environ), 0);
    started.push_back(pid);
    return pid;
  }
  // The exit status, or -1 when still running after `seconds`.
  static int WaitFor(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
  }
  void TearDown() override {
    for (pid_t pid : started) {
      if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
    unsetenv("QT_QPA_PLATFORM");
    SaverFixture::TearDown();
  }
  std::vector<pid_t> started;
};

}  // namespace

TEST_F(Run, WithoutPackageOnlyTheFullScreenRunStays) {
  // No package at SWFSAVER_PACKAGE: settings and preview end at once.
  EXPECT_EQ(WaitFor(Start({"/c"}), 20), 0);
  EXPECT_EQ(WaitFor(Start({"/p", "100"}), 20), 0);
  // The full-screen run shows its error line and stays until input ends it.
  EXPECT_EQ(WaitFor(Start({"/s"}), 2), -1);
}

TEST_F(Run, SecondIdenticalStartEndsAndLeavesTheFirst) {
  MakePackage();
  const pid_t first = Start({"/s"});
  EXPECT_EQ(WaitFor(first, 2), -1);
  EXPECT_EQ(WaitFor(Start({"/s"}), 20), 0);
  EXPECT_EQ(WaitFor(first, 0.5), -1);
  // Another command line is another instance.
  EXPECT_EQ(WaitFor(Start({"/c"}), 2), -1);
}

TEST_F(Run, PasswordChangeEndsAtOnce) {
  MakePackage();
  EXPECT_EQ(WaitFor(Start({"/a"}), 20), 0);
}
