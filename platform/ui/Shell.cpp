/*
 * Starts programs and opens files for the saver in the Windows manner. SplitCommandLine turns a
 * command line into argv by Windows quoting rules, and CreateProcess starts its result detached.
 * ShellExecute runs an executable file with its split parameters, or hands any other file to
 * xdg-open. Failures set the last error and return small codes, never process ids.
 */
#include "platform/ui/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "platform/sys/LastError.h"

namespace win {
namespace {

// ShellExecute's small failure numbers.
constexpr std::intptr_t kSeFileNotFound = 2;
constexpr std::intptr_t kSeNoAssociation = 31;
constexpr std::intptr_t kSeSuccess = 42;
constexpr DWORD kErrorNoAssociation = 1155;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  QStringList args;
  for (std::size_t i = 1; i < argv.size(); ++i) args << QString::fromLocal8Bit(argv[i].c_str());
  // startDetached returns false when the program cannot be started; the child's exit is never
  // observed.
  return QProcess::startDetached(QString::fromLocal8Bit(argv[0].c_str()), args);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to an executable regular file counts; access checks execute
  // permission for the real user.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  // A blank or empty line gives no arguments.
  if (i >= n) return args;

  // The program name: quotes group, nothing is escaped.
  std::string program;
  bool quoted = false;
  for (; i < n; ++i) {
    const char c = line[i];
    // In the program name a quote only toggles grouping and is dropped, and backslashes stay
    // literal: "my prog" -s gives the program my prog.
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    program += c;
  }
  args.push_back(program);

  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool inQuotes = false;
    while (i < n) {
      const char c = line[i];
      // A run of backslashes is literal unless a quote follows it. Then each pair gives one
      // backslash, and an odd one left over escapes the quote: three backslashes and a quote give
      // a backslash and a quote, while two give one backslash and the quote toggles quoting.
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // Inside quotes a doubled quote gives one literal quote and quoting goes on: "a""b" gives
        // a"b.
        if (inQuotes && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++i;
        continue;
      }
      // Blanks end an argument only outside quotes; an unclosed quote runs to the end of the line.
      if (!inQuotes && IsBlank(c)) break;
      arg += c;
      ++i;
    }
    args.push_back(arg);
  }
  return args;
}

std::uint32_t CreateProcess(const std::string& commandLine) {
  const std::vector<std::string> argv = SplitCommandLine(commandLine);
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  if (!StartDetached(argv)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return ERROR_FILE_NOT_FOUND;
  }
  return 0;
}

std::intptr_t ShellExecute(const char* /*verb*/, const std::string& file,
                           const std::string& parameters) {
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return kSeFileNotFound;
  }
  if (IsExecutableFile(file)) {
    std::vector<std::string> argv{file};
    if (!parameters.empty()) {
      // A placeholder program name goes first so the parameters follow the argument rules, not the
      // program-name rules; that first element is then skipped.
      std::vector<std::string> rest = SplitCommandLine("x " + parameters);
      argv.insert(argv.end(), rest.begin() + 1, rest.end());
    }
    if (StartDetached(argv)) return kSeSuccess;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return kSeFileNotFound;
  }
  // Anything that is not an executable regular file, including a missing file, goes to xdg-open;
  // failing to start xdg-open is reported as no association.
  if (StartDetached({"xdg-open", file})) return kSeSuccess;
  SetLastError(kErrorNoAssociation);
  return kSeNoAssociation;
}

}  // namespace win
