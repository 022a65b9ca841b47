#pragma once
// Starting and reaping helper programs in tests, and a private X server.
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts args[0] (searched on PATH); 0 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& args,
                   posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

// The exit status, 128 for a signal, -1 when still running after `limit`.
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

struct XvfbServer {
  pid_t pid = 0;        // 0 when the server did not start
  std::string display;  // ":N"
};

// Starts Xvfb on a free display of its own choosing (it writes the number
// to fd 3) with one screen of width x height x 24.
inline XvfbServer StartXvfb(int width, int height) {
  XvfbServer server;
  int fds[2];
  if (pipe(fds) != 0) return server;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  const pid_t pid = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
                           std::to_string(width) + "x" + std::to_string(height) + "x24",
                           "-nolisten", "tcp", "-noreset"},
                          &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (pid && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    if (pid) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return server;
  }
  server.pid = pid;
  server.display = ":" + number;
  return server;
}

inline void StopXvfb(pid_t pid) {
  if (!pid) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}
