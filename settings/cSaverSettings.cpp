/*
 * Reads and writes SaverSettings under the manager's key in the current user's store. Load falls
 * back to 1, 1 and 0 when the key cannot be opened, and Save does nothing without a manager or a
 * key.
 */
#include "settings/cSaverSettings.h"

#include "settings/cAppMan.h"
#include "support/cRegistry.h"

cSaverSettings SaverSettings;

void cSaverSettings::Load() {
  cRegistry key;
  // Without a manager there is no key: the defaults stand.
  if (AppMan && key.Open(HKEY_CURRENT_USER, AppMan->RegistryKey)) {
    Sound = key.ReadNumber("Sound", 1);
    Music = key.ReadNumber("Music", 1);
    Sound3 = key.ReadNumber("Sound3", 0);
    key.Close();
    return;
  }
  Sound = 1;
  Music = 1;
  Sound3 = 0;
}

void cSaverSettings::Save() {
  cRegistry key;
  if (!AppMan || !key.Create(HKEY_CURRENT_USER, AppMan->RegistryKey)) return;
  key.WriteNumber("Sound", Sound);
  key.WriteNumber("Music", Music);
  key.WriteNumber("Sound3", Sound3);
  key.Close();
}
