#pragma once
// The saver's own package: a cPakFile that also owns its saver information.
#include <memory>

#include "package/cPakFile.h"
#include "package/cPakSaverInfo.h"

class cPakFile_Saver : public cPakFile {
 public:
  cPakFile_Saver(const std::string& path, bool openExisting, win::DWORD access,
                 const unsigned char* program = nullptr);
  ~cPakFile_Saver() override;

  cPakSaverInfo& SaverInfo() { return *saverInfo_; }
  const cPakSaverInfo& SaverInfo() const { return *saverInfo_; }

 private:
  std::unique_ptr<cPakSaverInfo> saverInfo_;
};

// The process-wide saver package, created and destroyed by the application
// manager; null while there is none.
extern cPakFile_Saver* SaverPackage;
