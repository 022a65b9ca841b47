#include "package/cPakFile_Saver.h"

cPakFile_Saver* SaverPackage = nullptr;

cPakFile_Saver::cPakFile_Saver(const std::string& path, bool openExisting, win::DWORD access,
                               const unsigned char* program)
    : cPakFile(path, openExisting, access, program),
      saverInfo_(std::make_unique<cPakSaverInfo>(
          *this, openExisting ? cPakSaverInfo::Mode::Load : cPakSaverInfo::Mode::Build)) {}

// The saver information goes first; the package part is closed afterwards in
// any case by the base destructor.
cPakFile_Saver::~cPakFile_Saver() { saverInfo_.reset(); }
