/*
 * Builds an output file from a host file followed by a package taken from another file. It reads
 * the package's trailing header and checks its magic and bounds. It then copies the whole host,
 * then the package's records and index from PackageStart on, and writes the header last with
 * PackageStart set to the host's length. Both paths close all three files, since a cFile does not
 * close itself.
 */
#include "package/PakAttach.h"

#include <cstring>
#include <sys/stat.h>

#include "package/PakFormat.h"
#include "package/cFile.h"
#include "support/cError.h"

void AttachPackage(const std::string& hostPath, const std::string& packagePath,
                   const std::string& outputPath) {
  cFile host, package, out;
  try {
    host.Open(hostPath, win::GENERIC_READ, win::FILE_SHARE_READ);
    package.Open(packagePath, win::GENERIC_READ, win::FILE_SHARE_READ);
    const std::uint32_t hostSize = host.GetSize();
    const std::uint32_t packageSize = package.GetSize();
    if (packageSize < kPakHeaderSize) throw cError::FromCode(err::MissingOrCorrupt, packagePath);
    PakHeader header{};
    package.Seek(static_cast<std::int32_t>(packageSize - kPakHeaderSize), win::FILE_BEGIN);
    package.Read(&header, kPakHeaderSize);
    if (std::memcmp(header.Magic, kHeaderMagic, 4) != 0)
      throw cError::FromCode(err::MissingOrCorrupt, packagePath);
    // Only the package proper moves: anything in front of it stays behind.
    const std::uint32_t body = packageSize - kPakHeaderSize - header.PackageStart;
    // The first test rejects a PackageStart lying past the header. The second keeps every output
    // position within a signed 32-bit Seek distance. Example: a 100000-byte host and a 5000-byte
    // package file with PackageStart 200 give a body of 4656 bytes and an output of 104800 bytes.
    if (header.PackageStart > packageSize - kPakHeaderSize ||
        std::uint64_t{hostSize} + body + kPakHeaderSize > 0x7FFFFFFFu)
      throw cError::FromCode(err::MissingOrCorrupt, packagePath);

    out.Create(outputPath, win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ);
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) == 0) ::fchmod(out.Handle(), st.st_mode & 0777);
    host.Seek(0, win::FILE_BEGIN);
    CopyFileRange(host, out, hostSize);
    package.Seek(static_cast<std::int32_t>(header.PackageStart), win::FILE_BEGIN);
    CopyFileRange(package, out, body);
    header.PackageStart = hostSize;
    out.Write(&header, kPakHeaderSize);
  } catch (...) {
    host.Close();
    package.Close();
    out.Close();
    throw;
  }
  host.Close();
  package.Close();
  out.Close();
}
