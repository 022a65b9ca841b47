// swfpack: builds, inspects and attaches saver packages.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "PackCommands.h"

// Parses exactly one subcommand with CLI11 and dispatches to the matching Command function. All
// option targets are shared locals, and they are bound before parsing.
int main(int argc, char** argv) {
  CLI::App app{"swfpack: build, inspect and attach swfsaver packages"};
  // A positive count sets both the minimum and the maximum, so giving no subcommand or two
  // subcommands is rejected at parse time.
  app.require_subcommand(1);

  // Several subcommands bind the same local (pkg, for example, is used by new, list, get, put,
  // attach and check). Only the parsed subcommand's options fill them; the rest keep these
  // defaults.
  std::string pkg, out, tag, id, file, scrambleHex, manifest, runtime;
  std::int32_t numericId = 0;
  std::uint32_t offset = 0;
  unsigned type = 0;
  std::uint16_t extra = 0;
  bool scramble = false;

  auto* cNew = app.add_subcommand("new", "create an empty package");
  cNew->add_option("PKG", pkg)->required();
  // The option pointer is kept so that count() can tell an absent --scramble from one given with
  // an empty value.
  auto* optScramble = cNew->add_option("--scramble", scrambleHex, "16 hex digits: the scramble program");

  auto* cList = app.add_subcommand("list", "print the header and every index slot");
  cList->add_option("PKG", pkg)->required();

  auto* cGet = app.add_subcommand("get", "write a record's data, unscrambled");
  cGet->add_option("PKG", pkg)->required();
  cGet->add_option("TAG", tag)->required();
  cGet->add_option("ID", numericId)->required();
  cGet->add_option("-o", out, "output file (default: standard output)");

  auto* cPut = app.add_subcommand("put", "store a file as a record");
  cPut->add_option("PKG", pkg)->required();
  cPut->add_option("TAG", tag)->required();
  // Unlike get's numeric ID, this ID stays text because the word 'new' is accepted in place of a
  // number.
  cPut->add_option("ID", id, "a record id or 'new'")->required();
  cPut->add_option("FILE", file)->required();
  cPut->add_flag("--scramble", scramble, "store the data scrambled");
  cPut->add_option("--extra", extra, "the entry's extra value");

  auto* cBuild = app.add_subcommand("build", "build a saver package from a TOML manifest");
  cBuild->add_option("MANIFEST", manifest)->required();
  cBuild->add_option("-o", out)->required();

  auto* cAttach = app.add_subcommand("attach", "append a package to the runtime executable");
  cAttach->add_option("RUNTIME", runtime)->required();
  cAttach->add_option("PKG", pkg)->required();
  cAttach->add_option("-o", out)->required();

  auto* cCheck = app.add_subcommand("check", "verify every record a saver reads");
  cCheck->add_option("PKG", pkg)->required();

  auto* cImage = app.add_subcommand("image", "load a picture as the saver does and save it");
  cImage->add_option("FILE", file)->required();
  cImage->add_option("--offset", offset);
  // The range check keeps the value within 0..255, so the cast to std::uint8_t in the image branch
  // cannot truncate.
  cImage->add_option("--type", type)->check(CLI::Range(0, 255));
  cImage->add_option("-o", out)->required();

  // On a parse error or --help, this macro returns from main with CLI11's exit code, so no command
  // runs.
  CLI11_PARSE(app, argc, argv);

  try {
    // A subcommand pointer tests true only when that subcommand was parsed. Because exactly one is
    // required, exactly one branch runs.
    if (*cNew) {
      // An absent --scramble is passed as nullopt, which is distinct from an empty string.
      CommandNew(pkg, optScramble->count() ? std::optional<std::string>(scrambleHex) : std::nullopt);
    } else if (*cList) {
      CommandList(pkg, std::cout);
    } else if (*cGet) {
      CommandGet(pkg, tag, numericId, out);
    } else if (*cPut) {
      std::cout << CommandPut(pkg, tag, id, file, scramble, extra) << "\n";
    } else if (*cBuild) {
      CommandBuild(manifest, out);
    } else if (*cAttach) {
      CommandAttach(runtime, pkg, out);
    } else if (*cCheck) {
      // This is the only branch whose exit status comes from the command itself: 0 when
      // CommandCheck returns 0, and 1 otherwise.
      return CommandCheck(pkg, std::cout) == 0 ? 0 : 1;
    } else if (*cImage) {
      CommandImage(file, offset, static_cast<std::uint8_t>(type), out);
    }
  } catch (const std::exception& e) {
    // Flushing stdout first makes output that was already printed appear before the error message
    // when both streams go to the same terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
