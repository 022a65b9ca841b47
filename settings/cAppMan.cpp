/*
 * Opens the running program's own file as the saver package and copies its title and company into
 * fixed fields. It builds the registry key path from them and picks a work folder: first the
 * machine store's ProgramDir value under that key, then the temp folder, then the Windows
 * directory, taking the first that exists.
 */
#include "settings/cAppMan.h"

#include <cstdio>
#include <cstring>

#include "package/cPakFile_Saver.h"
#include "platform/sys/SystemPaths.h"
#include "support/Paths.h"
#include "support/cRegistry.h"

cAppMan* AppMan = nullptr;

namespace {

template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text ? text : "");
}

}  // namespace

cAppMan::cAppMan() {
  const std::string self = win::GetModuleFileName();
  SaverPackage = new cPakFile_Saver(self, true, win::GENERIC_READ);

  CopyText(Title, SaverPackage->SaverInfo().Title());
  CopyText(Company, SaverPackage->SaverInfo().Company());
  // Company C and title T give Software\C\T.
  std::snprintf(RegistryKey, sizeof RegistryKey, "Software\\%s\\%s", Company, Title);

  cRegistry key;
  if (key.Open(HKEY_LOCAL_MACHINE, RegistryKey)) {
    key.ReadText("ProgramDir", WorkFolder, sizeof WorkFolder, "");
    key.Close();
  } else {
    WorkFolder[0] = '\0';
  }
  if (WorkFolder[0] != '\0' && DirectoryExists(WorkFolder)) return;

  CopyText(WorkFolder, win::GetTempPath().c_str());
  if (WorkFolder[0] != '\0' && DirectoryExists(WorkFolder)) return;

  CopyText(WorkFolder, win::GetWindowsDirectory().c_str());
}

cAppMan::~cAppMan() {
  delete SaverPackage;
  SaverPackage = nullptr;
}
