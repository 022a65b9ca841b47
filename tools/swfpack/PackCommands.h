#pragma once
// The subcommands of swfpack. Each raises cError (or std::runtime_error) on
// failure; main prints the text on one line and exits 1.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// "0D0D..." (16 hex digits) into the eight program bytes.
std::vector<unsigned char> ParseScrambleProgram(const std::string& hex);

void CommandNew(const std::string& package, const std::optional<std::string>& scrambleHex);
void CommandList(const std::string& package, std::ostream& out);
void CommandGet(const std::string& package, const std::string& tag, std::int32_t id,
                const std::string& outPath);
std::int32_t CommandPut(const std::string& package, const std::string& tag, const std::string& id,
                        const std::string& file, bool scramble, std::uint16_t extra);
void CommandAttach(const std::string& runtime, const std::string& package, const std::string& out);
void CommandBuild(const std::string& manifest, const std::string& out);
// Prints each problem on its own line; returns the number of problems.
int CommandCheck(const std::string& package, std::ostream& out);
void CommandImage(const std::string& file, std::uint32_t offset, std::uint8_t type,
                  const std::string& out);
