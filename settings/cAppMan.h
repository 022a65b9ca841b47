#pragma once
// The application manager: opens the saver's own package once, keeps it for
// the life of the process, and derives the saver's identity and locations
// from it. Kept here, below every user of it (settings, saver windows,
// start-up), so they can all reach it.
class cAppMan {
 public:
  // Raises the package layer's error when the saver's package cannot be
  // opened; otherwise every field is filled and SaverPackage is open.
  cAppMan();
  ~cAppMan();
  cAppMan(const cAppMan&) = delete;
  cAppMan& operator=(const cAppMan&) = delete;

  // Texts longer than a field are cut to fit (with their terminator).
  char Title[64] = {};
  char Company[64] = {};
  char RegistryKey[256] = {};
  char WorkFolder[260] = {};
};

// The process's manager; null when there is none (its creation failed).
extern cAppMan* AppMan;
