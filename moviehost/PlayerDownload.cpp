#include "moviehost/PlayerDownload.h"

#include "settings/cAppMan.h"
#include "support/cRegistry.h"

std::string PlayerDownloadAddress() {
  if (!AppMan) return kDefaultPlayerDownload;
  cRegistry key;
  if (!key.Open(HKEY_LOCAL_MACHINE, AppMan->RegistryKey)) return kDefaultPlayerDownload;
  // Room for any address a browser takes; a longer one falls back.
  char address[2048] = {};
  key.ReadText(kPlayerDownloadValue, address, sizeof address, kDefaultPlayerDownload);
  key.Close();
  return address[0] ? address : kDefaultPlayerDownload;
}
