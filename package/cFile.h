#pragma once
// The owner of one file handle opened for random access. Every operation
// either succeeds completely or raises cError with a readable message.
// Destroying a cFile does not close its handle: whoever opens a file closes
// it on every path.
#include <cstdint>
#include <string>

#include "platform/sys/WinTypes.h"

class cFile {
 public:
  static constexpr int kNoFile = -1;  // all bits set, as an invalid handle

  cFile() = default;

  // Opens an existing file. `access` is GENERIC_READ and/or GENERIC_WRITE;
  // share modes are advisory on this platform (two readers may always hold
  // the same file).
  void Open(const std::string& path, win::DWORD access, win::DWORD shareMode);
  // Creates the file or empties an existing one, for reading and writing.
  // With `noFollow` a symbolic link at the path is refused instead of followed.
  void Create(const std::string& path, win::DWORD attributes, win::DWORD shareMode,
              bool noFollow = false);
  void Close();
  bool IsOpen() const { return handle_ != kNoFile; }

  void Read(void* destination, std::uint32_t count);
  void Write(const void* source, std::uint32_t count);
  // origin: 0 beginning, 1 current, 2 end. Returns the new position.
  std::uint32_t Seek(std::int32_t distance, win::DWORD origin);
  void Truncate();
  std::uint32_t GetSize();

  int Handle() const { return handle_; }

 private:
  int handle_ = kNoFile;
};

// Copies `count` bytes from the source's current position to the
// destination's, through one buffer of at most 8192 bytes.
void CopyFileRange(cFile& source, cFile& destination, std::uint32_t count);

// Copies `count` bytes as CopyFileRange does, but lets the kernel move the
// data between the files (nothing passes through this process), falling
// back to CopyFileRange where the file system cannot.
void CopyFileRangeInKernel(cFile& source, cFile& destination, std::uint32_t count);

// Delete and move by path; 0 or an error code, never raising. MovePath fails
// when a file exists at the new path.
std::uint32_t DeletePath(const std::string& path);
std::uint32_t MovePath(const std::string& existingPath, const std::string& newPath);
