#include <gtest/gtest.h>

#include "platform/ui/Shell.h"

using Args = std::vector<std::string>;

TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"", {}},
      {"  prog", {"prog"}},
      {"\"C:\\Program Files\\b.exe\"  http://x/", {"C:\\Program Files\\b.exe", "http://x/"}},
      {"prog a\tb", {"prog", "a", "b"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\\\b", {"prog", "a\\\\b"}},          // backslashes alone are literal
      {"prog a\\\"b", {"prog", "a\"b"}},            // \" is a quote
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},    // \\" is a backslash, then quoting
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},        // "" inside quotes
      {"C:\\dir\\p.exe x", {"C:\\dir\\p.exe", "x"}},  // no escapes in the program
      {"prog ;rm -rf / $(x)", {"prog", ";rm", "-rf", "/", "$(x)"}},  // no shell
  };
  for (const Case& c : cases) EXPECT_EQ(win::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CreateProcess, MissingProgramFails) {
  EXPECT_NE(win::CreateProcess("/nonexistent/program arg"), 0u);
  EXPECT_NE(win::CreateProcess("   "), 0u);
}
