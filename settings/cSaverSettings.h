#pragma once
// The user's three sound choices, kept under the saver's key of the current
// user's registry store.
#include <cstdint>

class cSaverSettings {
 public:
  std::int32_t Sound = 1;   // non-zero: sound on
  std::int32_t Sound3 = 0;  // 0 always, 1 once, 2 never; -1 none chosen
  std::int32_t Music = 1;   // non-zero: music on

  // Every field from the store, or its default where nothing can be read.
  void Load();
  // All three fields into the store, creating the key; failures are silent.
  void Save();
};

extern cSaverSettings SaverSettings;
