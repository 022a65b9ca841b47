/*
 * Reads and edits a package laid out as [anything before PackageStart][records][index][144-byte
 * header], keeping the whole index in memory unscrambled. The constructor reads the header from
 * the file's tail, then the index, and validates both. Put writes a record at the end of the data,
 * or over an existing record that is large enough. It then rewrites the index right after the
 * furthest record end and the header after that, and truncates the file there. Replaced records
 * are only marked deleted; the destructor drops them by copying the live ones to a new file that
 * replaces the original.
 */
#include "package/cPakFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "package/PakScramble.h"
#include "support/cError.h"

namespace {

constexpr char kCantAllocate[] = "Can't allocate pak.";
constexpr char kNotFound[] = "Pak not found.";
constexpr char kNullData[] = "cPakFile::Put - received NULL data pointer.";

// Example: capacity 200 gives 16 + 24 * 200 = 4816 bytes. The 64-bit arithmetic keeps a huge
// capacity read from a file from wrapping.
std::uint64_t IndexSizeFor(std::uint64_t capacity) {
  return kPakIndexHeaderSize + kPakEntrySize * capacity;
}

}  // namespace

// Turns an allocation failure into cError, so a huge size from a damaged file raises like any
// other error.
PakBlock cPakFile::Allocate(std::uint32_t size) {
  try {
    return PakBlock(size, 0);
  } catch (const std::bad_alloc&) {
    throw cError(kCantAllocate);
  }
}

cPakFile::cPakFile(const std::string& path, bool openExisting, win::DWORD access,
                   const unsigned char* program) {
  try {
    // A new package is first written as an empty one and then opened like any other.
    if (!openExisting) CreateEmpty(path, program);
    // A read-only opener lets others write as well; a writer lets others only read.
    const win::DWORD share = access == win::GENERIC_READ
                                 ? (win::FILE_SHARE_READ | win::FILE_SHARE_WRITE)
                                 : win::FILE_SHARE_READ;
    file_.Open(path, access, share);
    const std::uint32_t size = file_.GetSize();
    if (size < kPakHeaderSize) throw cError::FromCode(err::MissingOrCorrupt, path);
    file_.Seek(static_cast<std::int32_t>(size - kPakHeaderSize), win::FILE_BEGIN);
    file_.Read(&header_, kPakHeaderSize);
    if (std::memcmp(header_.Magic, kHeaderMagic, 4) != 0)
      throw cError::FromCode(err::MissingOrCorrupt, path);
    // Nothing is allocated from a header field before the file has shown
    // that the index it describes lies inside it.
    const std::uint64_t indexStart =
        std::uint64_t{header_.PackageStart} + header_.IndexOffset;
    if (header_.IndexSize < kPakIndexHeaderSize ||
        indexStart + header_.IndexSize > size - kPakHeaderSize)
      throw cError::FromCode(err::MissingOrCorrupt, path);
    file_.Seek(static_cast<std::int32_t>(indexStart), win::FILE_BEGIN);
    // IndexSize has been checked against the file's length above, so this allocation is bounded by
    // the file.
    index_ = Allocate(header_.IndexSize);
    file_.Read(index_.data(), header_.IndexSize);
    if (IsScrambled())
      ScrambleBuffer(header_.ScrambleProgram, ScrambleDirection::Read, index_.data(), index_.size());
    try {
      Validate(size);
    } catch (const cError&) {
      throw cError::FromCode(err::MissingOrCorrupt, path);
    }
    // path_ is set only after success; Rewrite builds its temporary name from it.
    path_ = path;
  } catch (...) {
    index_.clear();
    file_.Close();
    throw;
  }
}

// Refuses an index that disagrees with itself or reaches outside the file.
void cPakFile::Validate(std::uint32_t fileSize) const {
  const PakIndexHeader& ih = IndexHeader();
  // The index size must match the stored capacity exactly (capacity 200 needs IndexSize 4816), and
  // only the first Count entries are checked.
  if (ih.Count > ih.Capacity || IndexSizeFor(ih.Capacity) != header_.IndexSize)
    throw cError("index");
  const std::uint64_t limit = std::uint64_t{fileSize} - kPakHeaderSize;
  for (std::uint32_t i = 0; i < ih.Count; ++i) {
    const PakEntry& e = Slot(i);
    // The sum is taken in 64 bits, so an Offset plus Size that would wrap in 32 bits is caught
    // instead of passing.
    if (std::uint64_t{header_.PackageStart} + e.Offset + e.Size > limit) throw cError("entry");
  }
}

cPakFile::~cPakFile() {
  try {
    if (Compact())
      Rewrite();
    else
      file_.Close();
  } catch (...) {
    // A failed compaction leaves the package as it was.
  }
  file_.Close();
}

PakIndexHeader& cPakFile::IndexHeader() { return *reinterpret_cast<PakIndexHeader*>(index_.data()); }
const PakIndexHeader& cPakFile::IndexHeader() const {
  return *reinterpret_cast<const PakIndexHeader*>(index_.data());
}
std::uint32_t cPakFile::SlotCount() const { return IndexHeader().Count; }
std::uint32_t cPakFile::Capacity() const { return IndexHeader().Capacity; }
const PakEntry& cPakFile::Slot(std::uint32_t slot) const {
  return *reinterpret_cast<const PakEntry*>(index_.data() + kPakIndexHeaderSize +
                                            std::size_t{slot} * kPakEntrySize);
}
PakEntry& cPakFile::MutableSlot(std::uint32_t slot) {
  return *reinterpret_cast<PakEntry*>(index_.data() + kPakIndexHeaderSize +
                                      std::size_t{slot} * kPakEntrySize);
}

bool cPakFile::IsScrambled() const { return ScrambleIsOn(header_.ScrambleProgram); }

int cPakFile::Find(PakTag tag, std::int32_t id) const {
  const std::uint32_t count = SlotCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    const PakEntry& e = Slot(i);
    if (e.Tag == tag && e.Id == id && e.Deleted == 0) return static_cast<int>(i);
  }
  return -1;
}

std::uint32_t cPakFile::Count(PakTag tag) const {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < SlotCount(); ++i)
    if (Slot(i).Tag == tag && Slot(i).Deleted == 0) ++n;
  return n;
}

std::uint32_t cPakFile::GetPosition(PakTag tag, std::int32_t id) const {
  const int slot = Find(tag, id);
  return slot < 0 ? 0 : header_.PackageStart + Slot(static_cast<std::uint32_t>(slot)).Offset;
}

std::int32_t cPakFile::NextId(PakTag tag) const {
  // Deleted entries count too, so a replaced record's id is not handed out again. When no entry of
  // the kind has a positive id, the result is 1.
  std::int32_t largest = 0;
  for (std::uint32_t i = 0; i < SlotCount(); ++i)
    if (Slot(i).Tag == tag) largest = std::max(largest, Slot(i).Id);
  if (largest < INT32_MAX) return largest + 1;
  // Every id up to the largest possible one may be taken: hand out the
  // lowest positive id that no entry of the kind uses.
  for (std::int32_t candidate = 1;; ++candidate) {
    bool used = false;
    for (std::uint32_t i = 0; i < SlotCount() && !used; ++i)
      used = Slot(i).Tag == tag && Slot(i).Id == candidate;
    if (!used) return candidate;
  }
}

PakBlock cPakFile::Get(PakTag tag, std::int32_t id) {
  const int slot = Find(tag, id);
  if (slot < 0) throw cError(kNotFound);
  const PakEntry e = Slot(static_cast<std::uint32_t>(slot));
  PakBlock block = Allocate(e.Size);
  file_.Seek(static_cast<std::int32_t>(header_.PackageStart + e.Offset), win::FILE_BEGIN);
  file_.Read(block.data(), e.Size);
  // Only entries stored scrambled are unscrambled, and only while the package's program is on.
  if (IsScrambled() && e.Scrambled)
    ScrambleBuffer(header_.ScrambleProgram, ScrambleDirection::Read, block.data(), block.size());
  return block;
}

void cPakFile::CopyToFile(PakTag tag, std::int32_t id, cFile& file) {
  const int slot = Find(tag, id);
  if (slot < 0) throw cError(kNotFound);
  const PakEntry e = Slot(static_cast<std::uint32_t>(slot));
  if (IsScrambled() && e.Scrambled) {
    // The scramble cycle runs over the whole block, so it is unscrambled whole.
    const PakBlock block = Get(tag, id);
    file.Write(block.data(), static_cast<std::uint32_t>(block.size()));
    return;
  }
  // Plain data streams through a bounded buffer instead of being held whole.
  file_.Seek(static_cast<std::int32_t>(header_.PackageStart + e.Offset), win::FILE_BEGIN);
  // Example: a 3 MiB record moves in three reads and writes of 1 MiB each.
  constexpr std::uint32_t kChunk = 1u << 20;
  PakBlock buffer = Allocate(std::min(e.Size, kChunk));
  for (std::uint32_t remaining = e.Size; remaining > 0;) {
    const std::uint32_t n = std::min(remaining, kChunk);
    file_.Read(buffer.data(), n);
    file.Write(buffer.data(), n);
    remaining -= n;
  }
}

std::int32_t cPakFile::Put(PakTag tag, std::int32_t id, const void* data, std::uint32_t size,
                           std::uint8_t scrambleRequest, std::uint16_t extra) {
  if (data == nullptr) throw cError(kNullData);
  // A size of 0 takes the data as NUL-terminated text, terminator included: "abc" is stored as 4
  // bytes.
  if (size == 0) size = static_cast<std::uint32_t>(std::strlen(static_cast<const char*>(data)) + 1);

  bool newSlot = false;
  std::uint32_t slot = 0;
  std::uint32_t position = 0;
  if (id == PakNewId) {
    id = NextId(tag);
    newSlot = true;
  } else {
    const int found = Find(tag, id);
    if (found < 0) {
      newSlot = true;
    } else if (Slot(static_cast<std::uint32_t>(found)).Size < size) {
      MutableSlot(static_cast<std::uint32_t>(found)).Deleted = 1;
      newSlot = true;
    } else {
      // Overwrites the record in place; the entry's Size becomes the new size, which is smaller or
      // equal.
      slot = static_cast<std::uint32_t>(found);
      position = header_.PackageStart + Slot(slot).Offset;
    }
  }
  if (newSlot) {
    // AddSlot runs first, because growing the index rewrites the index and the header and changes
    // the file's length, and the position below is taken from that length.
    slot = AddSlot();
    // The new record goes where the index begins, at the end of the data.
    position = file_.GetSize() - (header_.IndexSize + kPakHeaderSize);
  }

  // Scrambling needs both the package's program on and the caller asking with exactly 1. The
  // caller's data is scrambled in a copy, never in place.
  const bool scramble = IsScrambled() && scrambleRequest == 1;
  PakBlock copy;
  const void* toWrite = data;
  if (scramble) {
    copy = Allocate(size);
    std::memcpy(copy.data(), data, size);
    ScrambleBuffer(header_.ScrambleProgram, ScrambleDirection::Store, copy.data(), copy.size());
    toWrite = copy.data();
  }

  PakEntry& e = MutableSlot(slot);
  e.Tag = tag;
  e.Id = id;
  e.Offset = position - header_.PackageStart;
  e.Size = size;
  e.Deleted = 0;
  e.Extra = extra;
  e.Scrambled = scramble ? 1 : 0;

  file_.Seek(static_cast<std::int32_t>(position), win::FILE_BEGIN);
  file_.Write(toWrite, size);
  // The index goes after the furthest record end (which may have moved), then the header, and the
  // file is cut after it.
  WriteIndex(file_);
  WriteHeader(file_);
  return id;
}

std::uint32_t cPakFile::AddSlot() {
  PakIndexHeader& ih = IndexHeader();
  // While spare capacity remains, the slot is only counted; the Put that fills it writes the file.
  if (ih.Count < ih.Capacity) return ih.Count++;
  // Grows by 200 entries beyond the current count: 200 used entries give capacity 400 and an
  // IndexSize of 16 + 24 * 400 = 9616.
  const std::uint32_t newCapacity = ih.Count + kPakCapacityStep;
  PakBlock grown = Allocate(static_cast<std::uint32_t>(IndexSizeFor(newCapacity)));
  std::memcpy(grown.data(), index_.data(),
              kPakIndexHeaderSize + std::size_t{ih.Count} * kPakEntrySize);
  index_.swap(grown);
  IndexHeader().Capacity = newCapacity;
  header_.IndexSize = static_cast<std::uint32_t>(index_.size());
  const std::uint32_t slot = IndexHeader().Count++;
  WriteIndex(file_);
  WriteHeader(file_);
  return slot;
}

// Deleted entries count too, so the index is never written over their bytes before compaction.
std::uint32_t cPakFile::DataEnd() const {
  std::uint32_t end = 0;
  for (std::uint32_t i = 0; i < SlotCount(); ++i)
    end = std::max(end, Slot(i).Offset + Slot(i).Size);
  return end;
}

void cPakFile::WriteIndex(cFile& file) {
  const std::uint32_t end = DataEnd();
  // The index always starts right after the furthest record end, relative to PackageStart.
  header_.IndexOffset = end;
  PakBlock scrambled;
  const unsigned char* toWrite = index_.data();
  if (IsScrambled()) {
    scrambled = index_;
    ScrambleBuffer(header_.ScrambleProgram, ScrambleDirection::Store, scrambled.data(),
                   scrambled.size());
    toWrite = scrambled.data();
  }
  file.Seek(static_cast<std::int32_t>(header_.PackageStart + end), win::FILE_BEGIN);
  file.Write(toWrite, header_.IndexSize);
}

void cPakFile::WriteHeader(cFile& file) {
  const std::uint32_t end = DataEnd();
  // Example: PackageStart 0, data ending at 1000 and an IndexSize of 4816 put the header at 5816,
  // and the file ends at 5960.
  file.Seek(static_cast<std::int32_t>(header_.PackageStart + end + header_.IndexSize),
            win::FILE_BEGIN);
  file.Write(&header_, kPakHeaderSize);
  file.Truncate();
}

// Writes a 160-byte package with no records: a 16-byte index header at offset 0 and the 144-byte
// header after it.
void cPakFile::CreateEmpty(const std::string& path, const unsigned char* program) {
  cFile file;
  try {
    file.Create(path, win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ);
    index_ = Allocate(kPakIndexHeaderSize);
    std::memcpy(IndexHeader().Magic, kIndexMagic, 4);
    header_ = PakHeader{};
    std::memcpy(header_.Magic, kHeaderMagic, 4);
    header_.IndexSize = kPakIndexHeaderSize;
    if (program)
      std::memcpy(header_.ScrambleProgram, program, 8);
    else
      std::memset(header_.ScrambleProgram, kScrambleOff, 8);
    WriteIndex(file);
    WriteHeader(file);
  } catch (...) {
    index_.clear();
    file.Close();
    throw;
  }
  // The index is dropped so that the constructor reads it back from the file just written.
  index_.clear();
  file.Close();
}

bool cPakFile::Compact() {
  const std::uint32_t count = SlotCount();
  std::uint32_t live = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (Slot(i).Deleted == 0) ++live;
  // Returns false when there is nothing to drop, so the destructor only closes the file.
  if (live == count) return false;
  PakBlock compacted = Allocate(header_.IndexSize);
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (Slot(i).Deleted) continue;
    std::memcpy(compacted.data() + kPakIndexHeaderSize + std::size_t{next} * kPakEntrySize,
                &Slot(i), kPakEntrySize);
    ++next;
  }
  auto& ih = *reinterpret_cast<PakIndexHeader*>(compacted.data());
  std::memcpy(ih.Magic, kIndexMagic, 4);
  ih.Reserved = 0;
  // Capacity, and with it IndexSize, is kept. Live entries keep their order, which Rewrite follows
  // to lay out the data.
  ih.Capacity = IndexHeader().Capacity;
  ih.Count = live;
  index_.swap(compacted);
  return true;
}

void cPakFile::Rewrite() {
  const std::string newPath = path_ + "1";
  cFile out;
  try {
    // Never write through a link planted at the temporary name.
    out.Create(newPath, win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ, /*noFollow=*/true);
    // The copy keeps the original's permissions (a saver stays executable).
    struct stat st {};
    if (::fstat(file_.Handle(), &st) == 0) ::fchmod(out.Handle(), st.st_mode & 07777);
    file_.Seek(0, win::FILE_BEGIN);
    // Everything in front of the package, such as a host executable, is copied unchanged.
    CopyFileRangeInKernel(file_, out, header_.PackageStart);
    std::uint32_t running = 0;
    for (std::uint32_t i = 0; i < SlotCount(); ++i) {
      PakEntry& e = MutableSlot(i);
      file_.Seek(static_cast<std::int32_t>(header_.PackageStart + e.Offset), win::FILE_BEGIN);
      CopyFileRangeInKernel(file_, out, e.Size);
      // Live records are packed in slot order from offset 0: sizes 10, 5 and 20 get offsets 0, 10
      // and 15.
      e.Offset = running;
      running += e.Size;
    }
    WriteIndex(out);
    WriteHeader(out);
    // The data must reach the disk before the rename makes it the package.
    if (::fsync(out.Handle()) != 0) throw cError::FromCode(err::WriteFailed, newPath);
    out.Close();
    file_.Close();
  } catch (...) {
    out.Close();
    file_.Close();
    DeletePath(newPath);
    throw;
  }
  // One atomic step replaces the original: there is never a moment in which
  // the package exists only under the temporary name.
  if (std::rename(newPath.c_str(), path_.c_str()) != 0) DeletePath(newPath);
}
