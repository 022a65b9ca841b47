/*
 * Checks cSaverSettings against the current user's registry key. Load gives Sound 1, Music 1 and
 * Sound3 0 for missing numbers and never creates the key. Save writes values as they are, and Load
 * reads them back with no range checks.
 */
#include "SaverFixture.h"

#include "settings/cSaverSettings.h"

using SaverSettingsTest = SaverFixture;

TEST_F(SaverSettingsTest, MissingKeyGivesDefaultsAndCreatesNothing) {
  MakePackage();
  StartAppMan();
  cSaverSettings s;
  s.Sound = 0;
  s.Music = 0;
  s.Sound3 = 2;
  s.Load();
  EXPECT_EQ(s.Sound, 1);
  EXPECT_EQ(s.Music, 1);
  EXPECT_EQ(s.Sound3, 0);
  cRegistry key;
  EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, "Software\\Acme\\Waves"));
}

TEST_F(SaverSettingsTest, SaveCreatesTheKeyAndLoadDoesNotValidate) {
  MakePackage();
  StartAppMan();
  cSaverSettings s;
  s.Sound = 5;
  s.Music = 0;
  s.Sound3 = 7;
  s.Save();
  EXPECT_EQ(UserNumber("Sound"), 5);
  EXPECT_EQ(UserNumber("Music"), 0);
  EXPECT_EQ(UserNumber("Sound3"), 7);
  cSaverSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.Sound, 5);
  EXPECT_EQ(loaded.Music, 0);
  EXPECT_EQ(loaded.Sound3, 7);
}

TEST_F(SaverSettingsTest, ATextValueGivesTheDefault) {
  MakePackage();
  StartAppMan();
  {
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Acme\\Waves"));
    // A text stored under a number's name reads as missing, so Sound falls back to 1 while Music
    // keeps its stored 0.
    key.WriteText("Sound", "loud and clear");
    key.WriteNumber("Music", 0);
  }
  cSaverSettings s;
  s.Sound = 0;
  s.Load();
  EXPECT_EQ(s.Sound, 1);
  EXPECT_EQ(s.Music, 0);
}
