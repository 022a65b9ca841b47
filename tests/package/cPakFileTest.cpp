/*
 * Checks cPakFile packages on disk. Record data comes first, then an index, which starts with
 * "paki", has a 16-byte header holding count and capacity, and uses 24 bytes per entry. A 144-byte
 * header ends the file and holds IndexOffset, IndexSize, PackageStart and the scramble program.
 * The tests check the empty layout and the refusal of damaged files, and that the index grows from
 * 200 to 400 slots. They also check that a smaller Put overwrites in place while a larger one
 * appends and marks the old slot deleted, and that closing drops deleted slots. Scrambled storage
 * and a host file placed in front of the package are covered too.
 */
#include "package/cPakFile.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "package/PakAttach.h"
#include "package/PakScramble.h"
#include "package/PakTestUtil.h"

namespace {

constexpr win::DWORD kReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;
const PakTag kData = MakePakTag("DATA");

TEST(cPakFile, EmptyPackageIsHeaderAndBareIndex) {
  TempDir dir;
  const std::string path = dir / "empty.pak";
  { cPakFile pak(path, false, kReadWrite); }
  auto bytes = ReadAll(path);
  // 160 bytes is the 16-byte index header plus the 144-byte trailing header, with no data and no
  // entries.
  ASSERT_EQ(bytes.size(), 160u);
  EXPECT_EQ(std::memcmp(bytes.data(), "paki", 4), 0);
  const PakHeader h = HeaderOf(bytes);
  EXPECT_EQ(h.IndexOffset, 0u);
  EXPECT_EQ(h.IndexSize, 16u);
  EXPECT_EQ(h.PackageStart, 0u);
  EXPECT_EQ(h.ScrambleProgram[0], 0x0D);
  EXPECT_EQ(h.ScrambleProgram[7], 0x0D);
  {
    // Passing true opens an existing package, here read-only.
    cPakFile pak(path, true, win::GENERIC_READ);
    EXPECT_EQ(pak.SlotCount(), 0u);
    EXPECT_EQ(pak.Capacity(), 0u);
    EXPECT_EQ(pak.Find(kTagText, 1), -1);
    EXPECT_EQ(pak.Count(kTagMovie), 0u);
    EXPECT_EQ(pak.GetPosition(kTagMovie, 1), 0u);
    // A tag with no records starts numbering at 1.
    EXPECT_EQ(pak.NextId(kTagText), 1);
  }
  EXPECT_EQ(ReadAll(path), bytes);  // closing an unchanged package changes nothing
}

TEST(cPakFile, NotAPackageIsTheCorruptError) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"143 bytes", std::vector<unsigned char>(143, 0)},
      {"no magic", std::vector<unsigned char>(400, 0)},
  };
  for (auto& c : cases) {
    const std::string path = dir / "bad.pak";
    WriteAll(path, c.bytes);
    EXPECT_EQ(RaisedText([&] { cPakFile p(path, true, win::GENERIC_READ); }),
              "The file is missing or corrupt. " + path)
        << c.what;
  }
}

// Builds a package, then lets `mutate` damage its header or index.
void ExpectRefused(const std::function<void(PakHeader&, std::vector<unsigned char>&)>& mutate) {
  // The package holds one 10-byte record, so the file is 10 + 4816 + 144 = 4970 bytes.
  TempDir dir;
  const std::string path = dir / "p.pak";
  {
    cPakFile pak(path, false, kReadWrite);
    pak.Put(kData, 1, "0123456789", 10);
  }
  auto bytes = ReadAll(path);
  PakHeader h = HeaderOf(bytes);
  mutate(h, bytes);
  // The header, possibly altered, is written back over the last 144 bytes before the file is
  // reopened.
  std::memcpy(bytes.data() + bytes.size() - kPakHeaderSize, &h, kPakHeaderSize);
  WriteAll(path, bytes);
  EXPECT_EQ(RaisedText([&] { cPakFile p(path, true, win::GENERIC_READ); }),
            "The file is missing or corrupt. " + path);
}

TEST(cPakFile, IndexThatDisagreesWithItselfOrTheFileIsRefused) {
  auto index = [](std::vector<unsigned char>& b, const PakHeader& h) {
    // The index lies PackageStart + IndexOffset bytes into the file; its first entry follows its
    // 16-byte header.
    return reinterpret_cast<PakIndexHeader*>(b.data() + h.PackageStart + h.IndexOffset);
  };
  auto entry0 = [&](std::vector<unsigned char>& b, const PakHeader& h) {
    return reinterpret_cast<PakEntry*>(b.data() + h.PackageStart + h.IndexOffset + 16);
  };
  // Each call damages one field. The index size reaches beyond the file, the index offset does
  // too, and a start of 5000 lies past the 4970-byte file. Removing 24 bytes leaves the index one
  // entry short of its 200 slots, a count of 201 exceeds the capacity, a capacity of 100 disagrees
  // with the index size, and the first entry's size or offset points past the data.
  ExpectRefused([](PakHeader& h, auto&) { h.IndexSize = 0xFFFFFFF0u; });  // a 4 GB index
  ExpectRefused([](PakHeader& h, auto&) { h.IndexOffset = 0xFFFFFFFFu; });
  ExpectRefused([](PakHeader& h, auto&) { h.PackageStart = 5000; });
  ExpectRefused([](PakHeader& h, auto&) { h.IndexSize -= 24; });
  ExpectRefused([&](PakHeader& h, auto& b) { index(b, h)->Count = 201; });
  ExpectRefused([&](PakHeader& h, auto& b) { index(b, h)->Capacity = 100; });
  ExpectRefused([&](PakHeader& h, auto& b) { entry0(b, h)->Size = 100000; });
  ExpectRefused([&](PakHeader& h, auto& b) { entry0(b, h)->Offset = 0xFFFFFFF0u; });
}

TEST(cPakFile, FirstPutGrowsIndexToTwoHundredSlotsThenFourHundred) {
  TempDir dir;
  const std::string path = dir / "p.pak";
  cPakFile pak(path, false, kReadWrite);
  // PakNewId on an empty tag gives id 1; the first Put makes room for 200 entries, so the index
  // takes 16 + 24 × 200 = 4816 bytes.
  EXPECT_EQ(pak.Put(kData, PakNewId, "abcdefghij", 10), 1);
  EXPECT_EQ(pak.Capacity(), 200u);
  EXPECT_EQ(ReadAll(path).size(), 10u + 4816u + 144u);
  // 199 more records fill all 200 slots without growth; the 201st doubles the capacity to 400.
  for (int i = 2; i <= 200; ++i) pak.Put(kData, PakNewId, "x", 1);
  EXPECT_EQ(pak.Capacity(), 200u);
  pak.Put(kData, PakNewId, "y", 1);
  EXPECT_EQ(pak.Capacity(), 400u);
  EXPECT_EQ(pak.SlotCount(), 201u);
  // The data is the 10-byte record plus 199 "x" and one "y", 200 bytes, followed by an index of 16
  // + 24 × 400 bytes.
  EXPECT_EQ(ReadAll(path).size(), 10u + 200u + 16u + 24u * 400u + 144u);
}

TEST(cPakFile, PutTextNextIdAndLookups) {
  TempDir dir;
  cPakFile pak(dir / "p.pak", false, kReadWrite);
  // A size of 0 stores the text and its terminator, four bytes here.
  EXPECT_EQ(pak.Put(kTagText, PakNewId, "abc", 0), 1);  // size 0: a text with its terminator
  EXPECT_EQ(pak.Get(kTagText, 1), (PakBlock{'a', 'b', 'c', 0}));
  pak.Put(kTagMovie, 7, "m", 1);
  // A new id is one more than the highest in use for the tag, so it is 8 after 7; the negative id
  // -5 does not change that, and NextId then gives 9.
  EXPECT_EQ(pak.Put(kTagMovie, PakNewId, "n", 1), 8);
  pak.Put(kTagMovie, -5, "neg", 3);
  EXPECT_EQ(pak.NextId(kTagMovie), 9);
  EXPECT_EQ(pak.Count(kTagMovie), 3u);
  // An unknown id also gives position 0, the same value as a record that starts the package.
  EXPECT_EQ(pak.GetPosition(kTagMovie, 99), 0u);
  EXPECT_EQ(pak.GetPosition(kTagText, 1), 0u);  // the first record starts the package
  // The four-byte text record fills offsets 0 to 3, so movie 7 starts at 4.
  EXPECT_EQ(pak.GetPosition(kTagMovie, 7), 4u);
  EXPECT_EQ(RaisedText([&] { pak.Get(kTagMovie, 99); }), "Pak not found.");
  // A null pointer with a nonzero size raises an error and nothing is stored.
  EXPECT_EQ(RaisedText([&] { pak.Put(kTagMovie, 1, nullptr, 5); }),
            "cPakFile::Put - received NULL data pointer.");
}

TEST(cPakFile, SmallerPutOverwritesInPlaceLargerAppendsAndClosingCompacts) {
  TempDir dir;
  const std::string path = dir / "p.pak";
  {
    cPakFile pak(path, false, kReadWrite);
    pak.Put(kData, 1, "AAAAAAAAAAAAAAAAAAAA", 20);
    pak.Put(kData, 2, "BBBB", 4);
    const std::uint32_t offset1 = pak.Slot(0).Offset;
    // 10 bytes fit in record 1's 20-byte block, so it is rewritten at the same offset with a size
    // of 10.
    pak.Put(kData, 1, "cccccccccc", 10);
    EXPECT_EQ(pak.Slot(0).Offset, offset1);
    EXPECT_EQ(pak.Slot(0).Size, 10u);
    EXPECT_EQ(pak.SlotCount(), 2u);
    // 30 bytes do not fit in record 2's 4-byte block, so a third slot is appended and slot 1 is
    // flagged deleted; Find then returns slot 2.
    pak.Put(kData, 2, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", 30);
    EXPECT_EQ(pak.SlotCount(), 3u);
    EXPECT_EQ(pak.Slot(1).Deleted, 1);
    EXPECT_EQ(pak.Find(kData, 2), 2);
    EXPECT_EQ(RaisedText([&] { (void)pak.Get(kTagText, 1); }), "Pak not found.");
  }
  const auto bytes = ReadAll(path);
  // The rewrite copies exactly Size bytes of each live record, so the dead
  // half of record 1's block goes too.
  EXPECT_EQ(bytes.size(), 10u + 30u + 4816u + 144u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 40),
            "cccccccccc" + std::string(30, 'D'));
  // After closing, no file is left beside the package whose name is the path with "1" added.
  EXPECT_FALSE(std::filesystem::exists(path + "1"));
  cPakFile pak(path, true, win::GENERIC_READ);
  EXPECT_EQ(pak.SlotCount(), 2u);
  // Reopened, the deleted slot is gone and the 30-byte record reads back whole.
  EXPECT_EQ(pak.Get(kData, 2), PakBlock(30, 'D'));
}

TEST(cPakFile, ReadOnlyPackageWithDeletedSlotsIsStillCompacted) {
  TempDir dir;
  const std::string path = dir / "p.pak";
  {
    cPakFile pak(path, false, kReadWrite);
    pak.Put(kData, 1, "11111", 5);
    pak.Put(kData, 2, "22", 2);
  }
  // Flag slot 0 deleted on disk, as a writer that stopped before closing leaves it.
  auto bytes = ReadAll(path);
  const PakHeader h = HeaderOf(bytes);
  // The package here starts at 0, so IndexOffset alone locates the index, and the first entry is
  // 16 bytes further in.
  reinterpret_cast<PakEntry*>(bytes.data() + h.IndexOffset + 16)->Deleted = 1;
  WriteAll(path, bytes);
  {
    cPakFile pak(path, true, win::GENERIC_READ);
    EXPECT_EQ(pak.Find(kData, 1), -1);
  }
  const auto after = ReadAll(path);
  // Record 1's 5 bytes are gone although the package was opened read-only: 2 data bytes, then the
  // 4816-byte index and the header.
  EXPECT_EQ(after.size(), 2u + 4816u + 144u);
  cPakFile pak(path, true, win::GENERIC_READ);
  EXPECT_EQ(pak.SlotCount(), 1u);
  EXPECT_EQ(pak.Get(kData, 2), (PakBlock{'2', '2'}));
}

TEST(cPakFile, ScrambledPackageStoresIndexAndRequestedDataScrambled) {
  TempDir dir;
  const std::string path = dir / "s.pak";
  // The program's single step is xor with 0xA7.
  const unsigned char program[8] = {0x1D, 0xA7, 0, 0, 0, 0, 0, 0};
  {
    cPakFile pak(path, false, kReadWrite, program);
    EXPECT_TRUE(pak.IsScrambled());
    // The last argument chooses per record: with 2 the data is stored as given and the slot reads
    // Scrambled 0, with 1 it is scrambled and reads Scrambled 1.
    pak.Put(kData, 1, "plain-data", 10, 2);
    pak.Put(kData, 2, "secretdata", 10, 1);
  }
  const auto bytes = ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "plain-data");
  EXPECT_NE(std::string(bytes.begin() + 10, bytes.begin() + 20), "secretdata");
  // The index starts right after the two 10-byte records, at offset 20, and there its "paki" does
  // not appear in the clear.
  EXPECT_NE(std::memcmp(bytes.data() + 20, "paki", 4), 0);  // the index is scrambled too
  cPakFile pak(path, true, win::GENERIC_READ);
  EXPECT_EQ(pak.Slot(0).Scrambled, 0);
  EXPECT_EQ(pak.Slot(1).Scrambled, 1);
  // Get undoes the scrambling, so the record reads back as it was put.
  const PakBlock secret = pak.Get(kData, 2);
  EXPECT_EQ(std::string(secret.begin(), secret.end()), "secretdata");
}

TEST(cPakFile, HostContentInFrontIsCarriedThroughRewrite) {
  TempDir dir;
  {
    cPakFile pak(dir / "p.pak", false, kReadWrite);
    pak.Put(kData, 1, "first", 5);
  }
  std::vector<unsigned char> host(1000);
  for (size_t i = 0; i < host.size(); ++i) host[i] = static_cast<unsigned char>(i);
  WriteAll(dir / "host", host);
  ::chmod((dir / "host").c_str(), 0755);
  AttachPackage(dir / "host", dir / "p.pak", dir / "saver");
  {
    cPakFile pak(dir / "saver", true, kReadWrite);
    // The package now follows the 1000 host bytes, so positions count from 1000.
    EXPECT_EQ(pak.Header().PackageStart, 1000u);
    EXPECT_EQ(pak.GetPosition(kData, 1), 1000u);
    // 15 bytes do not fit in the 5-byte block, so closing rewrites the file.
    pak.Put(kData, 1, "much longer now", 15);
  }
  const auto bytes = ReadAll(dir / "saver");
  // The rewrite copies the host bytes in front unchanged and keeps PackageStart at 1000.
  EXPECT_TRUE(std::equal(host.begin(), host.end(), bytes.begin()));
  EXPECT_EQ(HeaderOf(bytes).PackageStart, 1000u);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "saver").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // the rewrite kept the saver executable
  cPakFile pak(dir / "saver", true, win::GENERIC_READ);
  EXPECT_EQ(pak.SlotCount(), 1u);
  const PakBlock b = pak.Get(kData, 1);
  EXPECT_EQ(std::string(b.begin(), b.end()), "much longer now");
}

TEST(cPakFile, PutOnReadOnlyPackageRaisesTheFileError) {
  TempDir dir;
  { cPakFile pak(dir / "p.pak", false, kReadWrite); }
  cPakFile pak(dir / "p.pak", true, win::GENERIC_READ);
  // A Put on a package opened GENERIC_READ fails with the file layer's cError.
  EXPECT_THROW(pak.Put(kData, 1, "x", 1), cError);
}

}  // namespace
