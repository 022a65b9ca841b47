/*
 * Tests how cAppMan reads its identity from the saver package on construction: the title and
 * company texts, the registry key built from them, the work folder, the 63-character cut of long
 * texts, and the failure when the file holds no package. The work folder comes from the
 * machine-wide ProgramDir value when that names an existing folder, and otherwise from the
 * temporary folder.
 */
#include "SaverFixture.h"

#include <cstring>
#include <fstream>

#include "platform/sys/SystemPaths.h"
#include "support/cError.h"

using AppManTest = SaverFixture;

TEST_F(AppManTest, IdentityAndRegistryKey) {
  MakePackage();
  StartAppMan();
  EXPECT_STREQ(AppMan->Title, "Waves");
  EXPECT_STREQ(AppMan->Company, "Acme");
  EXPECT_STREQ(AppMan->RegistryKey, "Software\\Acme\\Waves");
  ASSERT_NE(SaverPackage, nullptr);
  delete AppMan;
  AppMan = nullptr;
  // Deleting the manager also clears the global SaverPackage.
  EXPECT_EQ(SaverPackage, nullptr);
}

TEST_F(AppManTest, WorkFolderChoice) {
  MakePackage();
  const std::string temp = win::GetTempPath();
  ASSERT_FALSE(temp.empty());
  struct Case {
    const char* programDir;  // null: no value
    std::string expected;
  } cases[] = {
      {nullptr, temp},
      {"/nonexistent/folder", temp},
      {"", temp},
  };
  for (const Case& c : cases) {
    // Dropping the machine-wide registry file makes each case start without a ProgramDir left
    // behind by the case before it.
    std::filesystem::remove(dir + "/hklm.sqlite3");
    if (c.programDir) {
      cRegistry key;
      ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
      key.WriteText("ProgramDir", c.programDir);
    }
    cAppMan man;
    EXPECT_EQ(std::string(man.WorkFolder), c.expected) << (c.programDir ? c.programDir : "-");
    EXPECT_EQ(man.WorkFolder[std::strlen(man.WorkFolder) - 1], '/');
  }
  {
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
    key.WriteText("ProgramDir", dir.c_str());
  }
  cAppMan man;
  EXPECT_EQ(std::string(man.WorkFolder), dir);
}

TEST_F(AppManTest, LongTextsAreCut) {
  const std::string longTitle(100, 'T');
  MakePackage([&](cPakFile_Saver& pak) {
    pak.SaverInfo().StoreText(pak::kSaverTextRefs[1], longTitle);
    pak.SaverInfo().Save();
  });
  cAppMan man;
  // A 100-character title comes back as its first 63 characters, and the registry key is built
  // from the cut title.
  EXPECT_EQ(std::string(man.Title), longTitle.substr(0, 63));
  EXPECT_EQ(std::string(man.RegistryKey), "Software\\Acme\\" + longTitle.substr(0, 63));
}

TEST_F(AppManTest, NoPackageFails) {
  {
    std::ofstream f(package);
    f << "just an executable, no package";
  }
  // Construction throws, and SaverPackage stays null.
  EXPECT_THROW(cAppMan man, std::exception);
  EXPECT_EQ(SaverPackage, nullptr);
}
