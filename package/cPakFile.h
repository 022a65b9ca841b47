#pragma once
// An open package: header and whole index held in memory, lookups by tag
// and id, record data handed out unscrambled, records written with Put, and
// superseded records compacted away when the object is destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "package/PakFormat.h"
#include "package/cFile.h"
#include "platform/sys/WinTypes.h"

using PakBlock = std::vector<unsigned char>;

class cPakFile {
 public:
  // openExisting false: first create an empty package at the path (replacing
  // any file there) with `program` (eight bytes, or null for scrambling off).
  // Raises cError and leaves nothing open on failure.
  cPakFile(const std::string& path, bool openExisting, win::DWORD access,
           const unsigned char* program = nullptr);
  virtual ~cPakFile();
  cPakFile(const cPakFile&) = delete;
  cPakFile& operator=(const cPakFile&) = delete;

  int Find(PakTag tag, std::int32_t id) const;
  std::uint32_t Count(PakTag tag) const;
  std::uint32_t GetPosition(PakTag tag, std::int32_t id) const;
  std::int32_t NextId(PakTag tag) const;
  PakBlock Get(PakTag tag, std::int32_t id);
  void CopyToFile(PakTag tag, std::int32_t id, cFile& file);
  // size 0: `data` is a zero-terminated text stored with its terminator.
  std::int32_t Put(PakTag tag, std::int32_t id, const void* data, std::uint32_t size,
                   std::uint8_t scrambleRequest = 0, std::uint16_t extra = 0);
  bool IsScrambled() const;

  // A zero-filled block, raising "Can't allocate pak." when none can be had.
  static PakBlock Allocate(std::uint32_t size);

  const std::string& Path() const { return path_; }
  const PakHeader& Header() const { return header_; }
  std::uint32_t SlotCount() const;
  std::uint32_t Capacity() const;
  const PakEntry& Slot(std::uint32_t slot) const;

 private:
  PakIndexHeader& IndexHeader();
  const PakIndexHeader& IndexHeader() const;
  PakEntry& MutableSlot(std::uint32_t slot);
  void Validate(std::uint32_t fileSize) const;
  void CreateEmpty(const std::string& path, const unsigned char* program);
  std::uint32_t AddSlot();
  std::uint32_t DataEnd() const;
  void WriteIndex(cFile& file);
  void WriteHeader(cFile& file);
  bool Compact();
  void Rewrite();

  PakHeader header_{};
  PakBlock index_;
  std::string path_;
  cFile file_;
};
