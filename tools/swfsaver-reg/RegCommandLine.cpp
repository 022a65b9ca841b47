#include "tools/swfsaver-reg/RegCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

#include "support/cRegistryStore.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct SwitchRule {
  const char* spelled;   // as typed, lower case
  const char* option;    // long option it becomes
  bool takesValue;
};
constexpr SwitchRule kSwitches[] = {
    {"/v", "--value", true}, {"/t", "--type", true}, {"/d", "--data", true},
    {"/ve", "--empty-name", false}, {"/f", "--force", false}, {"/?", "--help", false},
};

// Put before every switch value and taken off after parsing: the parser
// would take an empty "--data=" as asking for the next argument.
constexpr char kValueMark = ':';

std::string Unmark(const std::string& value) {
  return !value.empty() && value[0] == kValueMark ? value.substr(1) : value;
}

}  // namespace

std::optional<std::vector<std::string>> TranslateSwitches(const std::vector<std::string>& args,
                                                          std::string& error) {
  std::vector<std::string> out;
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i == 0 && arg != "/?") {  // the action word
      out.push_back(Lower(arg));
      continue;
    }
    if (arg.size() >= 2 && arg[0] == '/') {
      const std::string spelled = Lower(arg);
      const auto rule = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                     [&](const SwitchRule& r) { return spelled == r.spelled; });
      if (rule == std::end(kSwitches)) {
        error = "Invalid syntax: unknown switch " + arg + ".";
        return std::nullopt;
      }
      if (!rule->takesValue) {
        out.emplace_back(rule->option);
        continue;
      }
      if (i + 1 >= args.size()) {
        error = "Invalid syntax: " + arg + " needs a value.";
        return std::nullopt;
      }
      out.push_back(std::string(rule->option) + "=" + kValueMark + args[++i]);
      continue;
    }
    positionals.push_back(arg);
  }
  // Keys start with their root's name, never with "-", so they need no
  // protection from being read as options.
  out.insert(out.end(), positionals.begin(), positionals.end());
  return out;
}

std::optional<RegRequest> ParseRegCommandLine(const std::vector<std::string>& args,
                                              int& exitCode, std::string& out,
                                              std::string& err) {
  std::string error;
  if (args.empty()) {
    error = "Invalid syntax: give an operation: query, add or delete.";
  } else if (const std::string word = Lower(args[0]);
             word != "query" && word != "add" && word != "delete" && word != "/?" &&
             word != "-h" && word != "--help") {
    error = "Invalid syntax: unknown operation " + args[0] + ".";
  }
  if (!error.empty()) {
    err = "ERROR: " + error;
    exitCode = 1;
    return std::nullopt;
  }
  auto translated = TranslateSwitches(args, error);
  if (!translated) {
    err = "ERROR: " + error;
    exitCode = 1;
    return std::nullopt;
  }

  RegRequest request;
  std::string valueName;
  bool emptyName = false;
  std::string type;
  std::string data;

  CLI::App app{"Reads and writes the swfsaver registry store.", "swfsaver-reg"};
  app.require_subcommand(1);
  app.footer("Switches are also taken as /v NAME, /ve, /t TYPE, /d DATA, /f.\n"
             "Stores: HKCU " + cRegistryStore::PathFor(RootKey::CurrentUser) +
             " (SWFSAVER_HKCU), HKLM " + cRegistryStore::PathFor(RootKey::LocalMachine) +
             " (SWFSAVER_HKLM).");
  auto addKey = [&](CLI::App* sub) {
    sub->add_option("key", request.key, "ROOT\\KEY, ROOT one of HKCU, HKLM")->required();
  };
  auto addName = [&](CLI::App* sub) {
    auto* v = sub->add_option("--value", valueName, "/v NAME: the value");
    auto* ve = sub->add_flag("--empty-name", emptyName, "/ve: the unnamed value");
    v->excludes(ve);
  };
  CLI::App* query = app.add_subcommand("query", "Lists a key's values, or one value (/v)");
  addKey(query);
  addName(query);
  CLI::App* add = app.add_subcommand("add", "Creates a key and stores a value (/v /t /d)");
  addKey(add);
  addName(add);
  add->add_option("--type", type, "/t REG_SZ (default) or REG_DWORD");
  add->add_option("--data", data, "/d DATA: text, or a number (decimal or 0x hex)");
  add->add_flag("--force", request.force, "/f: overwrite without asking (always the case)");
  CLI::App* del = app.add_subcommand("delete", "Deletes a key with its subkeys, or a value (/v)");
  addKey(del);
  addName(del);
  del->add_flag("--force", request.force, "/f: delete without asking (always the case)");

  std::vector<std::string> reversed(translated->rbegin(), translated->rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out = app.help();
    exitCode = 0;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    err = std::string("ERROR: Invalid syntax: ") + e.what();
    exitCode = 1;
    return std::nullopt;
  }

  if (query->parsed()) request.action = RegAction::Query;
  if (add->parsed()) request.action = RegAction::Add;
  if (del->parsed()) request.action = RegAction::Delete;
  CLI::App* sub = app.get_subcommands().front();
  if (sub->count("--value") > 0) request.value = Unmark(valueName);
  if (emptyName) request.value = std::string();
  if (request.action == RegAction::Add) {
    if (add->count("--type") > 0) request.type = Unmark(type);
    if (add->count("--data") > 0) request.data = Unmark(data);
  }
  exitCode = 0;
  return request;
}
