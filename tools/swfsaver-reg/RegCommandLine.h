#pragma once
// The command line of swfsaver-reg. Users type switches the way the system's
// registry tool takes them ("/v NAME", "/t REG_DWORD", "/d DATA", "/ve",
// "/f"); they are rewritten into long options with attached values so that
// a value such as "-5" or "/v" stays a value, then parsed.
#include <optional>
#include <string>
#include <vector>

enum class RegAction { Query, Add, Delete };

struct RegRequest {
  RegAction action = RegAction::Query;
  std::string key;                    // ROOT\path as typed
  std::optional<std::string> value;   // /v NAME, or "" for /ve
  std::optional<std::string> type;    // /t
  std::optional<std::string> data;    // /d
  bool force = false;                 // /f: accepted; nothing ever asks
};

// Rewrites the switches ("/v NAME" becomes "--value=:NAME"; the mark keeps
// empty values whole); returns nothing and sets `error` on a switch that
// lacks its value or is unknown. args excludes the program name.
std::optional<std::vector<std::string>> TranslateSwitches(const std::vector<std::string>& args,
                                                          std::string& error);

// The whole parse. Returns nothing when the program should stop: `exitCode`
// and the text for stdout (help) or stderr (error) tell how.
std::optional<RegRequest> ParseRegCommandLine(const std::vector<std::string>& args,
                                              int& exitCode, std::string& out,
                                              std::string& err);
