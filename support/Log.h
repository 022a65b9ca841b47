#pragma once
// The process-wide diagnostic log: one time-stamped line per call whose level
// is enabled, appended to the file beside the saver's own file (its path with
// the extension replaced by ".log"). Only ERROR is enabled; the system's own
// calls use TRACE1, so normal runs write nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace logging {

inline constexpr std::uint32_t ERROR = 0x01;
inline constexpr std::uint32_t INFO = 0x02;
inline constexpr std::uint32_t MEMORY = 0x04;
inline constexpr std::uint32_t HANDLE = 0x08;
inline constexpr std::uint32_t TRACE1 = 0x10;
inline constexpr std::uint32_t TRACE2 = 0x20;

// One argument slot of a log call: a 32-bit value (for %d %x %X %p %h), a
// text (for %s), a single-precision number (for %f) or an address (for %p).
using LogArg =
    std::variant<std::int32_t, std::uint32_t, const char*, std::string, float, const void*>;

// Every integer type lands in a 32-bit slot (wider values are cut, as a
// 32-bit argument slot would cut them), so callers need no casts.
template <typename T>
LogArg ToLogArg(T&& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return LogArg(static_cast<std::int32_t>(value ? 1 : 0));
  } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
    if constexpr (std::is_signed_v<U>)
      return LogArg(static_cast<std::int32_t>(value));
    else
      return LogArg(static_cast<std::uint32_t>(value));
  } else if constexpr (std::is_floating_point_v<U>) {
    return LogArg(static_cast<float>(value));
  } else if constexpr (std::is_same_v<U, std::string>) {
    return LogArg(std::string(value));
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    return LogArg(std::string(value));
  } else if constexpr (std::is_convertible_v<T, const char*>) {
    return LogArg(static_cast<const char*>(value));
  } else if constexpr (std::is_pointer_v<U>) {
    return LogArg(static_cast<const void*>(value));
  } else {
    static_assert(std::is_pointer_v<U>, "Log: unsupported argument type");
    return LogArg(std::int32_t{0});
  }
}

// The nine-character tag that starts a line of `level`.
std::string LevelTag(std::uint32_t level);

// Expands the log's own format directives (not printf's) with `args`. A
// directive without a matching argument writes nothing.
std::string ExpandLogFormat(const std::string& format, const std::vector<LogArg>& args);

// The log file's path for an executable path: everything from the last "."
// of its file name replaced by ".log", or ".log" appended when the file name
// has no ".".
std::string LogPathFor(const std::string& executablePath);

// Test hooks: set the enabled level mask (the product never changes it), and
// forget the log file path so that the next written line names and clears
// the file afresh as a new process would.
void SetEnabledLevels(std::uint32_t mask);
void ResetLogForTest();

void WriteLog(std::uint32_t level, const std::string& format, const std::vector<LogArg>& args);

}  // namespace logging

// Log(TRACE1, "SetVariable: %s=%d.", name, value)
template <typename... Args>
void Log(std::uint32_t level, const std::string& format, Args&&... args) {
  logging::WriteLog(level, format, {logging::ToLogArg(std::forward<Args>(args))...});
}
