/*
 * Tests the registry layer at three levels: cRegistry, which opens or creates a key and reads or
 * writes numbers and texts with defaults; cReg, which joins a root path and an optional sub-path
 * for reading; and cRegistryStore, which works on keys and raw values directly. Each test gets a
 * fresh TestFolder, whose constructor points both roots at files that do not exist yet, so each
 * test starts with no store. StoreRaw writes bytes through cRegistryStore so that the readers can
 * be tested against value shapes that cRegistry itself never writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "TestFolder.h"
#include "support/cReg.h"
#include "support/cRegistry.h"
#include "support/cRegistryStore.h"

namespace {

constexpr const char* kSaverKey = "Software\\Maker\\Ocean";

class Registry : public ::testing::Test {
 protected:
  // Stores raw bytes the way another writer (or an older version) might.
  void StoreRaw(const char* name, std::uint32_t type, const std::string& bytes) {
    // Passing true lets this call make the store when it is absent; the tests pass false only once
    // a store file already exists.
    auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, true);
    ASSERT_TRUE(store);
    const auto key = store->CreateKey(kSaverKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(store->WriteValue(*key, name, type, bytes.data(), bytes.size()));
  }

  // Constructed before each test body and destroyed after it, so the store paths it sets in the
  // environment hold for the whole test.
  TestFolder folder_;
};

TEST_F(Registry, OpenOfAMissingKeyFailsCreatesNothingAndReadsGiveDefaults) {
  cRegistry reg;
  EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_FALSE(std::filesystem::exists(folder_.HkcuFile())) << "reading must not create the store";
  EXPECT_EQ(reg.ReadNumber("Sound", 1), 1);
  // Prefilled with other text so the check below proves that the default was copied in, not left
  // over.
  char buffer[16] = "garbage";
  EXPECT_EQ(reg.ReadText("ProgramDir", buffer, sizeof buffer, "dflt"), 0u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_FALSE(reg.WriteNumber("Sound", 0));
  reg.Close();

  // Once the store exists, a missing key still fails and is not created.
  cRegistry other;
  // Creating an unrelated key makes the store file exist, so the second Open fails for the missing
  // key alone, not for a missing file.
  ASSERT_TRUE(other.Create(HKEY_CURRENT_USER, "Software\\Other"));
  other.Close();
  EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, kSaverKey));
  // A failed Open must not leave the key behind in an existing store either.
  EXPECT_FALSE(cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false)->FindKey(kSaverKey));
}

TEST_F(Registry, CreateMakesTheWholePathAndNumbersAreFourByteDwords) {
  cRegistry reg;
  // The three-argument form joins "Software\\Maker" and "Ocean" with a separator, giving
  // kSaverKey, and creates each missing level.
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, "Software\\Maker", "Ocean"));
  EXPECT_TRUE(reg.WriteNumber("Sound", -2));
  EXPECT_TRUE(reg.WriteNumber("Music", 0x01020304));
  reg.Close();

  auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false);
  ASSERT_TRUE(store);
  for (const char* parent : {"Software", "Software\\Maker"}) EXPECT_TRUE(store->FindKey(parent));
  const auto key = store->FindKey(kSaverKey);
  ASSERT_TRUE(key);
  const auto music = store->ReadValue(*key, "Music");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->type, REG_DWORD);
  // 0x01020304 is kept as four little-endian bytes, lowest first: 04 03 02 01.
  EXPECT_EQ(music->data, (std::vector<std::uint8_t>{4, 3, 2, 1}));

  // Keys and value names ignore case; the reopened key reads what was written.
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "SOFTWARE\\maker\\OCEAN"));
  // -2 comes back unchanged, so the four bytes round-trip as a signed 32-bit number.
  EXPECT_EQ(reg.ReadNumber("sound", 7), -2);
  EXPECT_EQ(reg.ReadNumber("MUSIC", 7), 0x01020304);
  // A name that only starts like a stored one is still missing, so the default 7 is returned.
  EXPECT_EQ(reg.ReadNumber("Sound3", 7), 7);
  reg.Close();
}

TEST_F(Registry, TextsFitTheirBufferWithTheTerminatorOrGiveTheDefault) {
  cRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  ASSERT_TRUE(reg.WriteText("Zero", "0"));
  ASSERT_TRUE(reg.WriteText("Dir", "/opt/ocean"));  // 11 bytes with terminator
  struct Case {
    const char* name;
    std::uint32_t bufferSize;
    std::uint32_t result;
    const char* text;
  };
  // The result counts the terminator: "0" needs 2 bytes; "/opt/ocean" fits exactly in 11 and fails
  // in 10; a failure returns 0, and the 8-byte "default" is cut to "def" plus terminator in a
  // 4-byte buffer.
  const Case cases[] = {
      {"Zero", 32, 2, "0"},
      {"Dir", 11, 11, "/opt/ocean"},
      {"Dir", 10, 0, "default"},  // one byte short
      {"Missing", 32, 0, "default"},
      {"Dir", 4, 0, "def"},       // the default is cut to the buffer, too
  };
  for (const auto& c : cases) {
    char buffer[64];
    // Filling the buffer with '#' makes any missing terminator show up as extra characters in the
    // string compare.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(reg.ReadText(c.name, buffer, c.bufferSize, "default"), c.result) << c.name;
    EXPECT_STREQ(buffer, c.text) << c.name << " in " << c.bufferSize;
  }
  reg.Close();
}

TEST_F(Registry, ValuesOfAnUnexpectedShapeStillReadDefinedResults) {
  // Only two bytes, 34 12, are stored; read little-endian with zero high bytes, this gives 0x1234.
  StoreRaw("Short", REG_DWORD, std::string("\x34\x12", 2));
  // The bytes 61 62 00 of a text value, read as a little-endian number, give 0x006261.
  StoreRaw("Text", REG_SZ, std::string("ab\0", 3));
  // Five bytes do not fit a four-byte number, so the default -1 comes back; an empty value reads
  // as 0.
  StoreRaw("Long", REG_SZ, "12345");
  StoreRaw("Bare", REG_SZ, "abc");  // no terminator
  StoreRaw("Empty", REG_SZ, "");

  // cReg with an empty sub-path opens kSaverKey itself.
  cReg reg;
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kSaverKey, ""));
  EXPECT_EQ(reg.ReadNumber("Short", -1), 0x1234) << "missing high bytes read as zero";
  EXPECT_EQ(reg.ReadNumber("Text", -1), 0x006261) << "the type is not checked";
  EXPECT_EQ(reg.ReadNumber("Long", -1), -1) << "longer than 4 bytes";
  EXPECT_EQ(reg.ReadNumber("Empty", -1), 0);

  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // A text stored without a terminator reports its 3 stored bytes and still comes back terminated.
  EXPECT_EQ(reg.ReadText("Bare", buffer, 8, "d"), 3u);
  EXPECT_STREQ(buffer, "abc");
  std::memset(buffer, '#', sizeof buffer);
  // With a 3-byte buffer, only "ab" plus the terminator fits, yet the result stays the stored
  // length, 3.
  EXPECT_EQ(reg.ReadText("Bare", buffer, 3, "d"), 3u);
  EXPECT_STREQ(buffer, "ab") << "cut at the buffer's end and terminated";
  EXPECT_EQ(reg.ReadText("Empty", buffer, 8, "d"), 0u);
  EXPECT_STREQ(buffer, "");
  reg.Close();
}

// Close may run before any Open and may run twice; after it, every write fails and every read
// gives its default.
TEST_F(Registry, CloseIsIdempotentAndEndsWriting) {
  cRegistry reg;
  reg.Close();  // never opened
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  ASSERT_TRUE(reg.WriteNumber("Sound", 1));
  reg.Close();
  reg.Close();
  EXPECT_FALSE(reg.IsOpen());
  EXPECT_FALSE(reg.WriteNumber("Sound", 0));
  EXPECT_FALSE(reg.WriteText("Name", "x"));
  EXPECT_EQ(reg.ReadNumber("Sound", 9), 9);

  // A key opened (not created) is writable too when the store is.
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_TRUE(reg.WriteNumber("Sound", 0));
  EXPECT_EQ(reg.ReadNumber("Sound", 9), 0);
  reg.Close();
}

TEST_F(Registry, PathRules) {
  cRegistry reg;
  // The 255-character limit of the joined path applies to cRegistry only.
  const std::string longPath = "Software\\" + std::string(250, 'k');
  EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, longPath.c_str()));
  // 8 + 1 separator + 247 = 256 characters is refused; with 246 the joined path is exactly 255 and
  // is accepted.
  EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, "Software", std::string(247, 'k').c_str()));
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, "Software", std::string(246, 'k').c_str()));
  reg.Close();
  // The store itself accepts the 259-character path, and cReg can open it.
  auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, true);
  ASSERT_TRUE(store && store->CreateKey(longPath));
  cReg longReader;
  EXPECT_TRUE(longReader.Open(HKEY_CURRENT_USER, longPath, ""));
  longReader.Close();

  // Empty names inside a path are refused; a trailing separator is not.
  for (const char* bad : {"\\Software", "Software\\\\Maker"})
    EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, bad)) << bad;
  // "Software\\" ends in an empty name but still opens, unlike the leading or doubled separators
  // above.
  EXPECT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\"));
  reg.Close();

  // cReg joins the sub-path only when there is one.
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, "Control Panel\\Desktop"));
  ASSERT_TRUE(reg.WriteText("ScreenSaverIsSecure", "1"));
  reg.Close();
  cReg desk;
  ASSERT_TRUE(desk.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", ""));
  char buffer[32];
  // "1" plus its terminator is 2 bytes.
  EXPECT_EQ(desk.ReadText("ScreenSaverIsSecure", buffer, sizeof buffer, "0"), 2u);
  EXPECT_STREQ(buffer, "1");
  EXPECT_EQ(desk.ReadNumber("ScreenSaveUsePassword", 0), 0);
  desk.Close();
  // With a non-empty sub-path, cReg joins "Control Panel" and "Desktop" into the key written
  // above.
  EXPECT_TRUE(desk.Open(HKEY_CURRENT_USER, "Control Panel", "Desktop"));
  EXPECT_FALSE(desk.Open(HKEY_CURRENT_USER, "Control Panel", "Nothing"));
  // The failed Open just before leaves desk without a key, so the read falls back to "0".
  EXPECT_EQ(desk.ReadText("ScreenSaverIsSecure", buffer, sizeof buffer, "0"), 0u);
  EXPECT_STREQ(buffer, "0");
  desk.Close();
}

// A key made under HKEY_LOCAL_MACHINE goes only into the hklm file; the HKEY_CURRENT_USER store is
// never created.
TEST_F(Registry, TheTwoRootsAreSeparateStores) {
  cRegistry machine;
  ASSERT_TRUE(machine.Create(HKEY_LOCAL_MACHINE, kSaverKey));
  ASSERT_TRUE(machine.WriteText("ProgramDir", "/opt/ocean"));
  machine.Close();
  cRegistry user;
  EXPECT_FALSE(user.Open(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("hklm/registry.sqlite3")));
  EXPECT_FALSE(std::filesystem::exists(folder_.HkcuFile()));
}

// A file that is not a database makes every Open and Create fail, and the file must stay byte for
// byte as it was.
TEST_F(Registry, AStoreThatIsNoDatabaseIsRefusedAndLeftAlone) {
  std::filesystem::create_directories(folder_.Path("hkcu"));
  const std::string junk = "this is not a database, just some text\n";
  TestFolder::WriteFile(folder_.HkcuFile(), junk);
  cRegistry reg;
  EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_EQ(reg.ReadNumber("Sound", 5), 5);
  EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_FALSE(reg.WriteNumber("Sound", 1));
  reg.Close();
  EXPECT_EQ(TestFolder::ReadFile(folder_.HkcuFile()), junk);

  // A folder where the file should be.
  ::setenv("SWFSAVER_HKCU", folder_.Path().c_str(), 1);
  EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
}

TEST_F(Registry, AReadOnlyStoreIsReadButNeverWritten) {
  // The folder's permissions are set back to 0755 at the end so that TestFolder's destructor,
  // which only restores the top folder, can delete the file.
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
  cRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  ASSERT_TRUE(reg.WriteNumber("Sound", 1));
  reg.Close();
  // The file and its folder both lose write permission.
  ASSERT_EQ(::chmod(folder_.HkcuFile().c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder_.Path("hkcu").c_str(), 0555), 0);

  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kSaverKey));
  EXPECT_EQ(reg.ReadNumber("Sound", 0), 1);
  EXPECT_FALSE(reg.WriteNumber("Sound", 2));
  reg.Close();
  // Create fails on the read-only store even though the key already exists.
  EXPECT_FALSE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  ::chmod(folder_.Path("hkcu").c_str(), 0755);
}

// A second store handle deletes the parent key, in lower case, while reg still holds the key below
// it.
TEST_F(Registry, AKeyDeletedWhileOpenRefusesWrites) {
  cRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, kSaverKey));
  auto other = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, false);
  ASSERT_TRUE(other && other->DeleteKey("software\\maker"));
  EXPECT_FALSE(reg.WriteNumber("Sound", 1));
  EXPECT_EQ(reg.ReadNumber("Sound", 4), 4);
  reg.Close();
  EXPECT_FALSE(other->FindKey(kSaverKey));
}

// Listings come back in case-insensitive order: "Alpha" before "zeta", and "b" before "C", which
// byte order would reverse.
TEST_F(Registry, StoreDeletesSubtreesAndListsKeysAndValuesInOrder) {
  auto store = cRegistryStore::OpenRoot(HKEY_CURRENT_USER, true);
  ASSERT_TRUE(store);
  const auto a = store->CreateKey("A");
  const auto b = store->CreateKey("A\\b\\Deep");
  const auto c = store->CreateKey("A\\C");
  ASSERT_TRUE(a && b && c);
  const std::uint8_t one[4] = {1, 0, 0, 0};
  ASSERT_TRUE(store->WriteValue(*a, "zeta", REG_DWORD, one, 4));
  // Two bytes are written: "x" and its terminator.
  ASSERT_TRUE(store->WriteValue(*a, "Alpha", REG_SZ, "x", 2));
  ASSERT_TRUE(store->WriteValue(*b, "v", REG_SZ, "y", 2));

  const auto values = store->EnumValues(*a);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].name, "Alpha");
  EXPECT_EQ((*values)[1].name, "zeta");
  EXPECT_EQ(store->EnumSubKeys(*a), (std::vector<std::string>{"b", "C"}));

  // Deleting a value ignores case, and a second delete of the same value fails because it is gone.
  EXPECT_TRUE(store->DeleteValue(*a, "ZETA"));
  EXPECT_FALSE(store->DeleteValue(*a, "zeta"));
  // An empty path names the root, which cannot be deleted.
  EXPECT_FALSE(store->DeleteKey(""));  // the root stays
  // Deleting "a\\B" also removes "Deep" below it; the key handle b then finds no values.
  EXPECT_TRUE(store->DeleteKey("a\\B"));
  EXPECT_FALSE(store->DeleteKey("A\\b"));
  EXPECT_FALSE(store->FindKey("A\\b\\Deep"));
  EXPECT_FALSE(store->ReadValue(*b, "v")) << "values go with their key";
  EXPECT_TRUE(store->FindKey("A\\C"));
  EXPECT_EQ(store->IntegrityCheck(), "ok");
}

}  // namespace
