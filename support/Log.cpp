#include "support/Log.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <unistd.h>

#include "platform/sys/SystemPaths.h"

namespace logging {
namespace {

// A composed line (prefix, message, terminator) never exceeds this; longer
// messages are cut.
constexpr std::size_t kLineBufferSize = 2048;

std::atomic<std::uint32_t> g_enabled{ERROR};

// Guards the file path and the appending of lines, so that lines of
// different threads never interleave and the first line clears the file
// exactly once.
std::mutex& FileLock() {
  static std::mutex lock;
  return lock;
}
std::string g_logPath;  // empty until the first written line

struct TagEntry {
  std::uint32_t level;
  const char* tag;
};
constexpr TagEntry kTags[] = {
    {ERROR, ".ERROR.. "},  {INFO, ".INFO... "},   {MEMORY, ".MEMORY. "},
    {HANDLE, ".HANDLE. "}, {TRACE1, ".TRACE1. "}, {TRACE2, ".TRACE2. "},
};

std::string Printf(const char* fmt, auto... values) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, fmt, values...);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n)
                                                                      : sizeof buf - 1);
}

// The 32-bit value of an argument slot, whatever was passed in it.
std::uint32_t SlotBits(const LogArg& arg) {
  if (const auto* i = std::get_if<std::int32_t>(&arg)) return static_cast<std::uint32_t>(*i);
  if (const auto* u = std::get_if<std::uint32_t>(&arg)) return *u;
  if (const auto* f = std::get_if<float>(&arg)) return static_cast<std::uint32_t>(*f);
  return 0;
}

void AppendDirective(std::string& out, char directive, const LogArg& arg) {
  switch (directive) {
    case 'd':
      out += Printf("%" PRId32, static_cast<std::int32_t>(SlotBits(arg)));
      break;
    case 'x':
      out += Printf("0x%" PRIx32, SlotBits(arg));
      break;
    case 'X':
      out += Printf("0x%" PRIX32, SlotBits(arg));
      break;
    case 'p':
    case 'h':
      // Addresses on this platform are wider than the 32-bit slot; show them
      // whole rather than cut, padded to at least eight digits.
      if (const auto* p = std::get_if<const void*>(&arg))
        out += Printf(":%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(*p));
      else
        out += Printf(":%08" PRIX32, SlotBits(arg));
      break;
    case 's':
      if (const auto* s = std::get_if<const char*>(&arg)) {
        if (*s) out += *s;
      } else if (const auto* str = std::get_if<std::string>(&arg)) {
        out += *str;
      }
      break;
    case 'f': {
      float value = 0.0f;
      if (const auto* f = std::get_if<float>(&arg))
        value = *f;
      else if (const auto* i = std::get_if<std::int32_t>(&arg))
        value = static_cast<float>(*i);
      else if (const auto* u = std::get_if<std::uint32_t>(&arg))
        value = static_cast<float>(*u);
      // The largest float needs 39 digits before the point.
      char buf[64];
      const int n = std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
      if (n > 0 && static_cast<std::size_t>(n) < sizeof buf) out.append(buf, static_cast<std::size_t>(n));
      break;
    }
    default:
      break;
  }
}

bool ConsumesArgument(char directive) {
  switch (directive) {
    case 'd': case 'x': case 'X': case 'p': case 'h': case 's': case 'f':
      return true;
    default:
      return false;
  }
}

std::string LinePrefix(std::uint32_t level) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto millis =
      duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[80];
  const int n = std::snprintf(buf, sizeof buf, "%s%d-%02d-%02d_%02d:%02d:%02d.%03d ",
                              LevelTag(level).c_str(), local.tm_year + 1900, local.tm_mon + 1,
                              local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                              static_cast<int>(millis));
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string LevelTag(std::uint32_t level) {
  for (const auto& entry : kTags)
    if (entry.level == level) return entry.tag;
  return "........ ";
}

std::string ExpandLogFormat(const std::string& format, const std::vector<LogArg>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= format.size()) break;  // a lone "%" at the end is dropped
    const char directive = format[++i];
    if (directive == '%') {
      out += '%';
    } else if (ConsumesArgument(directive)) {
      if (next < args.size()) AppendDirective(out, directive, args[next]);
      ++next;
    }
    // Any other character after "%" vanishes together with the "%".
  }
  return out;
}

std::string LogPathFor(const std::string& executablePath) {
  const std::size_t nameStart = executablePath.find_last_of("/\\");
  const std::size_t dot = executablePath.find_last_of('.');
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
    return executablePath + ".log";
  return executablePath.substr(0, dot) + ".log";
}

void SetEnabledLevels(std::uint32_t mask) { g_enabled.store(mask); }

void ResetLogForTest() {
  std::lock_guard<std::mutex> guard(FileLock());
  g_logPath.clear();
  g_enabled.store(ERROR);
}

void WriteLog(std::uint32_t level, const std::string& format,
              const std::vector<LogArg>& args) {
  try {
    if ((level & g_enabled.load()) == 0) return;

    // Composed per call, so that threads never share a half-built line.
    std::string line = LinePrefix(level);
    line += ExpandLogFormat(format, args);
    if (line.size() > kLineBufferSize - 1) line.resize(kLineBufferSize - 1);

    std::lock_guard<std::mutex> guard(FileLock());
    if (g_logPath.empty()) {
      const std::string exe = win::GetModuleFileName();
      if (exe.empty()) return;
      g_logPath = LogPathFor(exe);
      // Each process starts its log afresh. unlink, not remove: a folder
      // that happens to carry the name is no old log.
      ::unlink(g_logPath.c_str());
    }
    if (std::FILE* f = std::fopen(g_logPath.c_str(), "a+")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fputc('\n', f);
      std::fclose(f);
    }
  } catch (...) {
    // The log never raises: an allocation failure just loses the line.
  }
}

}  // namespace logging
