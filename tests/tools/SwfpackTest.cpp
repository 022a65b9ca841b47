// swfpack as installers and scripts call it: exact output forms and exit codes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "common/TempDir.h"

namespace {

// status is -1 when swfpack did not exit normally.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs swfpack inside dir, so relative file names resolve there; args go to the shell unquoted,
// stdout is read through the pipe, and stderr goes to a file that is read once pclose has
// returned.
ToolRun Swfpack(const TempDir& dir, const std::string& args) {
  const std::string errFile = dir / "stderr.txt";
  const std::string cmd = "cd '" + dir.path() + "' && '" SWFPACK_EXE "' " + args + " 2>'" + errFile + "'";
  ToolRun r{};
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto e = ReadAll(errFile);
  r.err.assign(e.begin(), e.end());
  return r;
}

TEST(swfpack, NewPutListGetRoundTrip) {
  TempDir dir;
  WriteAll(dir / "hello.txt", Bytes("hello"));
  EXPECT_EQ(Swfpack(dir, "new a.pak --scramble 061D5A0D00000000").status, 0);
  // "new" lets the tool pick the id, here 1, and prints it; the next call asks for 7 explicitly.
  EXPECT_EQ(Swfpack(dir, "put a.pak PSTR new hello.txt").out, "1\n");
  EXPECT_EQ(Swfpack(dir, "put a.pak FLPR 7 hello.txt --scramble --extra 3").out, "7\n");
  const ToolRun list = Swfpack(dir, "list a.pak");
  EXPECT_EQ(list.status, 0);
  // The second entry begins at offset 5, right after the 5 bytes of the first, and shows the 3
  // from --extra and a 1 from --scramble.
  EXPECT_EQ(list.out,
            "package start=0 index_offset=10 index_size=4816 capacity=200 count=2 "
            "scramble=061D5A0D00000000\n"
            "0 PSTR 1 0 5 0 0 0\n"
            "1 FLPR 7 5 5 3 0 1\n");
  EXPECT_EQ(Swfpack(dir, "get a.pak FLPR 7").out, "hello");
  // With -o the entry goes to a file instead of stdout.
  EXPECT_EQ(Swfpack(dir, "get a.pak FLPR 7 -o out.bin").status, 0);
  EXPECT_EQ(ReadAll(dir / "out.bin"), Bytes("hello"));
}

TEST(swfpack, ErrorsAreOneLineWithExitOne) {
  TempDir dir;
  WriteAll(dir / "junk.pak", std::vector<unsigned char>(300, 'j'));
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"list junk.pak", "The file is missing or corrupt. junk.pak\n"},
      {"get junk.pak MOV 1", "The file is missing or corrupt. junk.pak\n"},
      {"new x.pak --scramble 12", "The scramble program must be 16 hex digits: 12\n"},
      {"image junk.pak --type 7 -o x.png", "Unsupported image type.\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Swfpack(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  // An empty but valid package fails with a different message from a corrupt file.
  Swfpack(dir, "new e.pak");
  const ToolRun missing = Swfpack(dir, "get e.pak MOV 1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Pak not found.\n");
}

TEST(swfpack, BuildAttachAndCheckASaver) {
  TempDir dir;
  // A 1 x 1 24-bit bitmap: file header, information header, one padded row.
  std::vector<unsigned char> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  // Zeros fill the rest of the 54 header bytes, and the single row holds three colour bytes plus
  // one pad byte to reach four.
  bmp.resize(54, 0);
  bmp.insert(bmp.end(), {0x10, 0x20, 0x30, 0});
  WriteAll(dir / "logo.bmp", bmp);
  // The length is given explicitly because the text contains zero bytes.
  const std::string movie("FWS\x06\x1e\x00\x00\x00 movie bytes", 20);
  WriteAll(dir / "intro.swf", Bytes(movie));
  WriteAll(dir / "saver.toml", Bytes(R"(title = "Waves"
company = "Acme"
preview = "logo.bmp"
[[movies]]
file = "intro.swf"
key = 112
key_action = "open"
target = "https://acme.example/"
[settings]
title = "Waves settings"
logo = "logo.bmp"
[[settings.links]]
target = "https://acme.example/"
caption = "Home"
rect = [0, 0, 10, 10]
)"));
  ASSERT_EQ(Swfpack(dir, "build saver.toml -o waves.pak").status, 0);
  EXPECT_EQ(Swfpack(dir, "check waves.pak").status, 0);
  // The 1234 bytes attached in front show up as the package's start offset in the listing.
  WriteAll(dir / "runtime", std::vector<unsigned char>(1234, 0x7F));
  ASSERT_EQ(Swfpack(dir, "attach runtime waves.pak -o Waves").status, 0);
  const ToolRun list = Swfpack(dir, "list Waves");
  EXPECT_EQ(list.out.rfind("package start=1234 ", 0), 0u) << list.out;
  const ToolRun check = Swfpack(dir, "check Waves");
  EXPECT_EQ(check.status, 0) << check.out;
  // The first movie in the manifest is stored as FLPR 1.
  EXPECT_EQ(Swfpack(dir, "get Waves FLPR 1").out, movie);

  // A manifest error names the problem and leaves no package behind.
  WriteAll(dir / "bad.toml", Bytes("title = \"x\"\n[[movies]]\nfile = \"missing.swf\"\n"));
  const ToolRun bad = Swfpack(dir, "build bad.toml -o bad.pak");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("company"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.pak"));
}

TEST(swfpack, CheckReportsEachProblem) {
  TempDir dir;
  Swfpack(dir, "new p.pak");
  const ToolRun r = Swfpack(dir, "check p.pak");
  EXPECT_EQ(r.status, 1);
  // A fresh package holds no saver information, so check fails with one line.
  EXPECT_EQ(r.out, "package: Pak not found.\n");  // no saver information at all
}

}  // namespace
