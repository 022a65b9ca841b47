// swfsaver-reg: query, add and delete keys and values of the saver's
// registry store, e.g.
//   swfsaver-reg add "HKCU\Software\Maker\Saver" /v Sound /t REG_DWORD /d 1
#include <iostream>
#include <string>
#include <vector>

#include "tools/swfsaver-reg/RegCommandLine.h"
#include "tools/swfsaver-reg/RegTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  std::string out;
  std::string err;
  const auto request = ParseRegCommandLine(args, exitCode, out, err);
  if (!request) {
    if (!out.empty()) std::cout << out;
    if (!err.empty()) std::cerr << err << "\n";
    return exitCode;
  }
  return RunRegRequest(*request, std::cout, std::cerr);
}
