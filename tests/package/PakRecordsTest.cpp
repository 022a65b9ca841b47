/*
 * Tests the package record types on their own: registry reference texts, the saver-info record,
 * movie records with their extraction and key targets, settings links and image type detection.
 * The fixture points both registry stores at files in its temporary folder through environment
 * variables. It also writes one Home value for the references to resolve against. MoviePackage
 * builds a package with a single movie record 1 whose name, key action, target and data id each
 * test picks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/TempDir.h"
#include "images/cImage.h"
#include "package/PakTestUtil.h"
#include "package/ResolveRegistryRef.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakImage.h"
#include "package/cPakMovie.h"
#include "package/cPakSettingsBRX.h"
#include "support/cRegistry.h"

namespace {

constexpr win::DWORD kReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;

// Every test gets its own machine-wide registry store with one key holding
// one value.
class PakRecords : public ::testing::Test {
 protected:
  // Set before any key is opened, so each test reads and writes only its own stores.
  void SetUp() override {
    ::setenv("SWFSAVER_HKLM", (dir_ / "hklm.sqlite3").c_str(), 1);
    ::setenv("SWFSAVER_HKCU", (dir_ / "hkcu.sqlite3").c_str(), 1);
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
    ASSERT_TRUE(key.WriteText("Home", "https://acme.example/"));
    key.Close();
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  TempDir dir_;
};

TEST_F(PakRecords, ResolveRegistryRefForms) {
  struct Case {
    const char* text;
    bool ok;
    const char* out;
  } cases[] = {
      {"plain text", true, "plain text"},
      {"<Registry,Software\\Acme\\Waves,Home>", true, "https://acme.example/"},
      {"<REGISTRY,software\\acme\\WAVES,Home>tail", true, "https://acme.example/"},
      {"<registry,Software\\Acme\\Waves,Missing>", true, "FALLBACK"},
      {"<registry,Software\\Nobody,Home>", false, "FALLBACK"},
      {"<registry,Software\\Acme\\Waves,Home", false, "FALLBACK"},
      {"<registry,Software\\Acme\\Waves>", false, "FALLBACK"},
      {"<registry>", false, "FALLBACK"},
  };
  // Plain text passes through. A reference resolves with keyword and key path in any case and
  // drops trailing text. A missing value still succeeds with the fallback. A missing key, a
  // missing closing bracket or a missing value name fails with the fallback.
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ResolveRegistryRef(c.text, "FALLBACK", out, 300), c.ok) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
  std::string cut;
  // With a limit of 300, a 400-character text comes out 299 characters long.
  ResolveRegistryRef(std::string(400, 'x'), "", cut, 300);
  EXPECT_EQ(cut.size(), 299u);
}

TEST_F(PakRecords, NewSaverInfoIsFiftySevenBytesWithVersionFive) {
  const std::string path = Path("s.pak");
  { cPakFile_Saver pak(path, false, kReadWrite); }
  cPakFile pak(path, true, win::GENERIC_READ);
  const PakBlock record = pak.Get(kTagSaverInfo, 0);
  // References that were never set hold PakNewId, and the minimum player version starts at 5.
  ASSERT_EQ(record.size(), 57u);
  EXPECT_EQ(pak::GetU32(record.data(), pak::kSaverMinFlashVersion), 5u);
  EXPECT_EQ(pak::GetI32(record.data(), pak::kSaverTextRefs[1]), PakNewId);
  EXPECT_EQ(pak::GetI32(record.data(), pak::kSaverPreviewImageId), PakNewId);
}

TEST_F(PakRecords, SaverInfoTextsAndMissingPictures) {
  const std::string path = Path("s.pak");
  {
    cPakFile_Saver pak(path, false, kReadWrite);
    // Only the third text reference is stored; the first stays unset.
    pak.SaverInfo().StoreText(pak::kSaverTextRefs[2], "Acme");
    pak.SaverInfo().Save();
  }
  cPakFile_Saver pak(path, true, win::GENERIC_READ);
  EXPECT_EQ(pak.SaverInfo().Title(), nullptr);  // a negative text id loads as no text
  EXPECT_STREQ(pak.SaverInfo().Company(), "Acme");
  cImage preview;
  // With no picture stored, LoadPreview leaves the image empty instead of throwing.
  EXPECT_NO_THROW(pak.SaverInfo().LoadPreview(preview));
  EXPECT_FALSE(preview.HasPixels());
}

TEST_F(PakRecords, TextReferenceToMissingRecordFailsTheLoad) {
  const std::string path = Path("s.pak");
  {
    cPakFile_Saver pak(path, false, kReadWrite);
    // Text reference 1 is pointed at id 42, where no record exists, and the package then fails to
    // open with "Pak not found."
    pak::PutI32(const_cast<unsigned char*>(pak.SaverInfo().Record().data()), pak::kSaverTextRefs[1], 42);
    pak.SaverInfo().Save();
  }
  EXPECT_EQ(RaisedText([&] { cPakFile_Saver pak(path, true, win::GENERIC_READ); }), "Pak not found.");
}

// A package with one movie whose name and key action the test chooses.
std::string MoviePackage(const std::string& path, const char* name, std::uint8_t action,
                         const char* target, std::int32_t dataId = PakNewId) {
  cPakFile pak(path, false, kReadWrite);
  // A nine-byte data record is stored unless the caller gives a data id; name and target are
  // stored only when not null.
  if (dataId == PakNewId) dataId = pak.Put(kTagMovieData, PakNewId, "FWS-movie", 9);
  cPakMovie movie(pak, 1, cPakMovie::Mode::Build);
  if (name) movie.StoreText(pak::kMovieFileNameRef, name);
  if (target) movie.StoreText(pak::kMovieTargetRef, target);
  movie.SetKeyAction(action);
  movie.SetDataId(dataId);
  movie.Save(1);
  return path;
}

TEST_F(PakRecords, ExtractWritesIntoTheFolderAndDestructionDeletes) {
  cPakFile pak(MoviePackage(Path("m.pak"), "intro.swf", 0, nullptr), true, win::GENERIC_READ);
  const std::string folder = Path("work");
  std::filesystem::create_directory(folder);
  {
    cPakMovie movie(pak, 1);
    movie.Extract(folder);
    EXPECT_EQ(movie.ExtractPath(), folder + "/intro.swf");
    EXPECT_EQ(ReadAll(folder + "/intro.swf"), Bytes("FWS-movie"));
  }
  // Destroying the movie deletes the file it extracted.
  EXPECT_FALSE(std::filesystem::exists(folder + "/intro.swf"));
}

TEST_F(PakRecords, MovieWithoutDataExtractsNothing) {
  cPakFile pak(MoviePackage(Path("m.pak"), "intro.swf", 0, nullptr, -1), true, win::GENERIC_READ);
  cPakMovie movie(pak, 1);
  // Data id -1 means no data, so nothing is written and the path stays empty.
  movie.Extract(Path(""));
  EXPECT_TRUE(movie.ExtractPath().empty());
  EXPECT_FALSE(movie.Extracted());
}

TEST_F(PakRecords, ExtractRefusesNamesThatLeaveTheFolderAndLinks) {
  const std::string folder = Path("work");
  std::filesystem::create_directory(folder);
  // Names that are empty, dots, climb out of the folder, hold either slash or start with a drive
  // prefix all make Extract throw cError.
  for (const char* name : {"", ".", "..", "../evil.swf", "a/b.swf", "a\\b.swf", "C:b.swf"}) {
    cPakFile pak(MoviePackage(Path("m.pak"), name, 0, nullptr), true, win::GENERIC_READ);
    cPakMovie movie(pak, 1);
    EXPECT_THROW(movie.Extract(folder), cError) << name;
    EXPECT_FALSE(movie.Extracted());
  }
  WriteAll(Path("victim"), Bytes("keep"));
  // A symbolic link already at the extract path also makes Extract throw, and the file it points
  // to keeps its content.
  ASSERT_EQ(::symlink(Path("victim").c_str(), (folder + "/intro.swf").c_str()), 0);
  cPakFile pak(MoviePackage(Path("m2.pak"), "intro.swf", 0, nullptr), true, win::GENERIC_READ);
  {
    cPakMovie movie(pak, 1);
    EXPECT_THROW(movie.Extract(folder), cError);
  }
  EXPECT_EQ(ReadAll(Path("victim")), Bytes("keep"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/intro.swf"));  // not deleted either
}

TEST_F(PakRecords, MovieTargetsResolveOrSwitchTheKeyOff) {
  struct Case {
    std::uint8_t action;
    const char* target;
    std::uint8_t keyAction;
    const char* resolved;
  } cases[] = {
      {2, "https://plain.example/", 2, "https://plain.example/"},
      {2, "<registry,Software\\Acme\\Waves,Home>", 2, "https://acme.example/"},
      {2, "<registry,Software\\Acme\\Waves,Nope>", 2, "<registry,Software\\Acme\\Waves,Nope>"},
      // The key is switched off; the target keeps the fallback, which is never used.
      {2, "<registry,Software\\Nobody,Home>", 0, "<registry,Software\\Nobody,Home>"},
      {2, nullptr, 0, ""},
      {1, "anything", 1, "anything"},
      {0, "<registry,Software\\Nobody,Home>", 0, ""},  // not resolved without a key action
  };
  // With key action 2 a reference is resolved, and a missing value keeps the raw text. A missing
  // key or no target switches the key off. Action 1 keeps its text as given, and action 0 leaves
  // Target empty.
  for (const auto& c : cases) {
    cPakFile pak(MoviePackage(Path("m.pak"), "a.swf", c.action, c.target), true, win::GENERIC_READ);
    cPakMovie movie(pak, 1);
    EXPECT_EQ(movie.KeyAction(), c.keyAction) << (c.target ? c.target : "(none)");
    EXPECT_EQ(movie.Target(), c.resolved) << (c.target ? c.target : "(none)");
  }
}

// Link 0 resolves its reference, link 1's unclosed reference reads as empty, link 2 keeps plain
// text, and the unset link 3 reads as empty.
TEST_F(PakRecords, SettingsLinksResolveAndUnfollowableOnesBecomeEmpty) {
  const std::string path = Path("s.pak");
  {
    cPakFile pak(path, false, kReadWrite);
    cPakSettingsBRX s(pak, cPakSettingsBRX::Mode::Build);
    s.StoreText(pak::kSettingsTitleRef, "Settings");
    s.StoreText(cPakSettingsBRX::LinkTargetAt(0), "<registry,Software\\Acme\\Waves,Home>");
    s.StoreText(cPakSettingsBRX::LinkCaptionAt(0), "Home");
    s.SetLinkRect(0, {1, 2, 3, 4});
    s.StoreText(cPakSettingsBRX::LinkTargetAt(1), "<registry,Software\\Acme\\Waves,Home");
    s.StoreText(cPakSettingsBRX::LinkTargetAt(2), "mailto:someone@acme.example");
    s.SetSoundOptions(3);
    s.Save();
  }
  cPakFile pak(path, true, win::GENERIC_READ);
  const cPakSettingsBRX s(pak, cPakSettingsBRX::Mode::Load);
  EXPECT_STREQ(s.TitleText(), "Settings");
  EXPECT_STREQ(s.LinkTarget(0), "https://acme.example/");
  EXPECT_STREQ(s.LinkCaption(0), "Home");
  EXPECT_EQ(s.LinkRect(0).bottom, 4);
  EXPECT_STREQ(s.LinkTarget(1), "");
  EXPECT_STREQ(s.LinkTarget(2), "mailto:someone@acme.example");
  EXPECT_STREQ(s.LinkTarget(3), "");  // no target text reads as the empty text
  EXPECT_EQ(s.SoundOptions(), 3);
  // No logo was stored, so the id stays PakNewId.
  EXPECT_EQ(s.LogoImageId(), PakNewId);
}

TEST_F(PakRecords, ImageOfUnknownTypeIsJudgedByThePackagePath) {
  const std::string path = Path("saver");  // like an executable: no extension
  {
    cPakFile pak(path, false, kReadWrite);
    cPakImage image(pak, 1, cPakImage::Mode::Build);
    image.SetDataId(pak.Put(kTagImageData, PakNewId, "BMxxxx", 6));
    image.Save(1);
  }
  cPakFile pak(path, true, win::GENERIC_READ);
  cPakImage image(pak, 1);
  cImage picture;
  // Data that no decoder recognises raises "Unknown image type." and leaves the picture without
  // pixels.
  EXPECT_EQ(RaisedText([&] { image.LoadInto(picture); }), "Unknown image type.");
  EXPECT_FALSE(picture.HasPixels());
}

}  // namespace
