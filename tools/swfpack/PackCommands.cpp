/*
 * Implements the swfpack subcommands that work on a package file record by record. Each command
 * opens its own cPakFile for the length of the call, so the package is closed when the command
 * returns. Text arguments such as tags, ids and scramble programs are checked before the package
 * is touched. Every failure is thrown as cError, with the path or text that caused it.
 */
#include "PackCommands.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "package/PakAttach.h"
#include "package/cPakFile.h"
#include "support/cError.h"

namespace {

// Used by "new" and "put", the two commands that write; "list" and "get" open with GENERIC_READ
// only.
constexpr win::DWORD kReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;

// Turns a tag written as text into a PakTag; any text ParsePakTag rejects becomes an error that
// quotes it.
PakTag TagFromText(const std::string& text) {
  PakTag tag = 0;
  if (!ParsePakTag(text, tag)) throw cError("Invalid record tag: " + text);
  return tag;
}

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw cError::FromCode(err::OpenFailed, path);
  std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  // Only bad() counts as a read failure, so an empty file comes back as an empty vector and is
  // left for the caller to reject.
  if (in.bad()) throw cError::FromCode(err::ReadFailed, path);
  return data;
}

}  // namespace

std::vector<unsigned char> ParseScrambleProgram(const std::string& hex) {
  // The length is checked first, so each of the eight bytes reads exactly two characters.
  if (hex.size() != 16) throw cError("The scramble program must be 16 hex digits: " + hex);
  std::vector<unsigned char> program(8);
  for (std::size_t i = 0; i < 8; ++i) {
    unsigned value = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const char c = hex[2 * i + j];
      unsigned digit;
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      else throw cError("The scramble program must be 16 hex digits: " + hex);
      // Builds each byte high digit first and accepts either letter case, e.g. "1F" gives 1*16+15
      // = 31.
      value = value * 16 + digit;
    }
    program[i] = static_cast<unsigned char>(value);
  }
  return program;
}

void CommandNew(const std::string& package, const std::optional<std::string>& scrambleHex) {
  std::vector<unsigned char> program;
  if (scrambleHex) program = ParseScrambleProgram(*scrambleHex);
  // An empty program is passed as nullptr. The cPakFile constructor and destructor do all the work
  // here, so the object is never used by name.
  cPakFile pak(package, false, kReadWrite, program.empty() ? nullptr : program.data());
}

void CommandList(const std::string& package, std::ostream& out) {
  cPakFile pak(package, true, win::GENERIC_READ);
  const PakHeader& h = pak.Header();
  std::ostringstream program;
  // Prints the program back as 16 uppercase hex digits, the same form ParseScrambleProgram reads.
  for (const unsigned char b : h.ScrambleProgram)
    program << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << unsigned{b};
  out << "package start=" << h.PackageStart << " index_offset=" << h.IndexOffset
      << " index_size=" << h.IndexSize << " capacity=" << pak.Capacity()
      << " count=" << pak.SlotCount() << " scramble=" << program.str() << "\n";
  // One line per slot, including deleted ones, with the deleted and scrambled flags as 0 or 1.
  for (std::uint32_t i = 0; i < pak.SlotCount(); ++i) {
    const PakEntry& e = pak.Slot(i);
    out << i << " " << PakTagName(e.Tag) << " " << e.Id << " " << e.Offset << " " << e.Size << " "
        << e.Extra << " " << (e.Deleted ? 1 : 0) << " " << (e.Scrambled ? 1 : 0) << "\n";
  }
}

void CommandGet(const std::string& package, const std::string& tag, std::int32_t id,
                const std::string& outPath) {
  cPakFile pak(package, true, win::GENERIC_READ);
  const PakBlock data = pak.Get(TagFromText(tag), id);
  // An empty path or "-" sends the raw bytes to stdout, flushed so nothing stays buffered.
  if (outPath.empty() || outPath == "-") {
    std::fwrite(data.data(), 1, data.size(), stdout);
    std::fflush(stdout);
    return;
  }
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw cError::FromCode(err::WriteFailed, outPath);
}

std::int32_t CommandPut(const std::string& package, const std::string& tag, const std::string& id,
                        const std::string& file, bool scramble, std::uint16_t extra) {
  std::int32_t recordId = PakNewId;
  // "new" keeps PakNewId. Anything else must be a decimal integer filling the whole string: "12x"
  // stops with used = 2 and is rejected. A stoll failure sets used to 0 so that it is rejected
  // too.
  if (id != "new") {
    std::size_t used = 0;
    long long value = 0;
    try {
      value = std::stoll(id, &used, 10);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != id.size() || value < INT32_MIN || value > INT32_MAX)
      throw cError("Invalid record id: " + id);
    recordId = static_cast<std::int32_t>(value);
  }
  // The input file is read and checked before the package is opened for writing, so bad input
  // leaves the package as it was.
  const std::vector<unsigned char> data = ReadWholeFile(file);
  if (data.empty()) throw cError("A record needs at least one byte: " + file);
  cPakFile pak(package, true, kReadWrite);
  // Returns the id Put reports, which is the new id when PakNewId was asked for.
  return pak.Put(TagFromText(tag), recordId, data.data(), static_cast<std::uint32_t>(data.size()),
                 scramble ? 1 : 0, extra);
}

void CommandAttach(const std::string& runtime, const std::string& package, const std::string& out) {
  AttachPackage(runtime, package, out);
}
