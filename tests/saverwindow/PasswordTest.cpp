/*
 * Tests the password side of the saver. One part checks whether desktop settings in a per-user
 * registry mark the saver as protected. The other checks the PAM password check, which answers
 * Accepted, Refused or Unavailable. TempRegistry points the registry at a new sqlite file through
 * SWFSAVER_HKCU for one test's scope and deletes it afterwards, so cases see neither each other's
 * values nor the real user's. The last test installs a temporary PAM service and is skipped where
 * /etc/pam.d cannot be written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "saverwindow/PamCheck.h"
#include "saverwindow/PreviewPassword.h"
#include "support/cRegistry.h"

namespace {

struct TempRegistry {
  std::string path;
  TempRegistry() {
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    path = testing::TempDir() + "hkcu-" + std::to_string(::getpid()) + ".sqlite3";
    // Removing first means a file left by an earlier run cannot supply old values.
    std::filesystem::remove(path);
    setenv("SWFSAVER_HKCU", path.c_str(), 1);
  }
  ~TempRegistry() {
    // The variable is unset before the file goes, so later code cannot reach a registry path that
    // no longer exists.
    unsetenv("SWFSAVER_HKCU");
    std::filesystem::remove(path);
  }
};

}  // namespace

TEST(IsPasswordProtected, DesktopSettings) {
  TempRegistry reg;
  // Nothing has been written yet, so even the Desktop key is absent.
  EXPECT_FALSE(IsPasswordProtected());  // no key at all

  struct Case {
    const char* secure;  // null: value absent
    int usePassword;     // -1: value absent
    bool result;
  } cases[] = {
      {nullptr, -1, false}, {"1", -1, true}, {"0", 0, false},
      {"0", 1, true},       {"00", -1, true}, {nullptr, 7, true},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty registry, so a value written by the previous case cannot leak
    // into this one.
    std::filesystem::remove(reg.path);
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Control Panel\\Desktop"));
    if (c.secure) key.WriteText("ScreenSaverIsSecure", c.secure);
    if (c.usePassword >= 0) key.WriteNumber("ScreenSaveUsePassword", c.usePassword);
    key.Close();
    EXPECT_EQ(IsPasswordProtected(), c.result)
        << (c.secure ? c.secure : "-") << " " << c.usePassword;
  }
}

// A service name that holds a path and an empty user name both come back as Unavailable rather
// than Refused. The first also fills why with a reason.
TEST(PamCheck, RefusesWhatCannotBeChecked) {
  std::string why;
  EXPECT_EQ(CheckLoginPassword("../etc/passwd", "root", "x", why), PamResult::Unavailable);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(CheckLoginPassword("swfsaver", "", "x", why), PamResult::Unavailable);
}

TEST(PamCheck, ServiceName) {
  // The variable is unset first and again at the end, so the default holds for other tests
  // whatever the environment held.
  unsetenv("SWFSAVER_PAM_SERVICE");
  EXPECT_EQ(PasswordServiceName(), "swfsaver");
  setenv("SWFSAVER_PAM_SERVICE", "other-one", 1);
  EXPECT_EQ(PasswordServiceName(), "other-one");
  unsetenv("SWFSAVER_PAM_SERVICE");
}

// A service of our own whose one module compares the password with a fixed
// text; needs a writable /etc/pam.d (the test machine's administrator).
TEST(PamCheck, RightAndWrongPasswordThroughAService) {
  const std::string service = "swfsaver-test-" + std::to_string(::getpid());
  const std::string conf = "/etc/pam.d/" + service;
  const std::string script = testing::TempDir() + service + ".sh";
  {
    std::ofstream s(script);
    // The script reads one line and exits with status zero only when that line is exactly "right
    // horse". pam_exec turns the exit status into success or failure.
    s << "#!/bin/sh\nread -r pw\n[ \"$pw\" = \"right horse\" ]\n";
  }
  ::chmod(script.c_str(), 0755);
  {
    std::ofstream c(conf);
    if (!c) GTEST_SKIP() << "cannot install a service in /etc/pam.d";
    // expose_authtok makes pam_exec hand the password to the script on standard input.
    c << "auth required pam_exec.so expose_authtok quiet " << script << "\n";
  }
  // Deletes the service file when the test ends, including when an ASSERT below returns early.
  struct RemoveService {
    std::string path;
    ~RemoveService() { std::filesystem::remove(path); }
  } removeService{conf};
  // The check runs against the real current user, since the service authenticates a named account.
  const std::string user = CurrentUserName();
  ASSERT_FALSE(user.empty());
  std::string why;
  EXPECT_EQ(CheckLoginPassword(service, user, "right horse", why), PamResult::Accepted);
  EXPECT_EQ(CheckLoginPassword(service, user, "wrong horse", why), PamResult::Refused);

  // A service whose module is missing cannot check: it never accepts.
  {
    std::ofstream c(conf);
    c << "auth required pam_no_such_module_here.so\n";
  }
  const PamResult broken = CheckLoginPassword(service, user, "right horse", why);
  // A module that cannot be loaded must give Unavailable, not Refused and never Accepted. why is
  // printed if the check fails.
  EXPECT_EQ(broken, PamResult::Unavailable) << why;
  std::filesystem::remove(script);
}
