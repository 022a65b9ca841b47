#pragma once
// The byte layout of a package: header at the very end of the file, the
// index before it, record data from PackageStart on. All numbers are
// little-endian and nothing is padded.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "package structures are read straight from little-endian bytes");

using PakTag = std::uint32_t;

// Four characters in reading order; a three-letter tag has a zero fourth byte.
constexpr PakTag MakePakTag(const char (&s)[5]) {
  return static_cast<PakTag>(static_cast<unsigned char>(s[0])) |
         static_cast<PakTag>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<PakTag>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<PakTag>(static_cast<unsigned char>(s[3])) << 24;
}
constexpr PakTag MakePakTag(const char (&s)[4]) {
  return static_cast<PakTag>(static_cast<unsigned char>(s[0])) |
         static_cast<PakTag>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<PakTag>(static_cast<unsigned char>(s[2])) << 16;
}

inline constexpr PakTag kTagSaverInfo = MakePakTag("SAVR");
inline constexpr PakTag kTagText = MakePakTag("PSTR");
inline constexpr PakTag kTagMovie = MakePakTag("MOV");
inline constexpr PakTag kTagMovieData = MakePakTag("FLPR");
inline constexpr PakTag kTagImage = MakePakTag("IIMG");
inline constexpr PakTag kTagImageData = MakePakTag("IMG");
inline constexpr PakTag kTagSettings = MakePakTag("SBRX");

// The tag's letters ("MOV" for a three-letter tag).
std::string PakTagName(PakTag tag);
// Parses 1 to 4 letters into a tag; false when the text is empty or longer.
bool ParsePakTag(const std::string& text, PakTag& tag);

// In a record: no record. Handed to Put: the next free id of the kind.
inline constexpr std::int32_t PakNewId = static_cast<std::int32_t>(0x8FFFFFFFu);

inline constexpr std::uint32_t kPakHeaderSize = 144;
inline constexpr std::uint32_t kPakIndexHeaderSize = 16;
inline constexpr std::uint32_t kPakEntrySize = 24;
inline constexpr std::uint32_t kPakCapacityStep = 200;
inline constexpr unsigned char kHeaderMagic[4] = {'p', 'a', 'k', 'h'};
inline constexpr unsigned char kIndexMagic[4] = {'p', 'a', 'k', 'i'};
inline constexpr unsigned char kScrambleOff = 0x0D;

#pragma pack(push, 1)

struct PakHeader {
  unsigned char Reserved0[16];
  unsigned char ScrambleProgram[8];
  unsigned char Reserved24[32];
  std::uint32_t IndexOffset;
  std::uint32_t IndexSize;
  unsigned char Reserved64[64];
  std::uint32_t Reserved128;
  std::uint32_t PackageStart;
  std::uint32_t Reserved136;
  unsigned char Magic[4];
};

struct PakIndexHeader {
  unsigned char Magic[4];
  std::uint32_t Reserved;
  std::uint32_t Capacity;
  std::uint32_t Count;
};

struct PakEntry {
  PakTag Tag;
  std::int32_t Id;
  std::uint32_t Reserved;
  std::uint32_t Offset;
  std::uint32_t Size;
  std::uint16_t Extra;
  std::uint8_t Deleted;
  std::uint8_t Scrambled;
};

struct PakTextRef {
  std::int32_t Id;
  std::uint32_t Slot;  // meaningless in the file; texts live beside the record
};

#pragma pack(pop)

static_assert(sizeof(PakHeader) == kPakHeaderSize);
static_assert(offsetof(PakHeader, ScrambleProgram) == 16);
static_assert(offsetof(PakHeader, IndexOffset) == 56);
static_assert(offsetof(PakHeader, IndexSize) == 60);
static_assert(offsetof(PakHeader, PackageStart) == 132);
static_assert(offsetof(PakHeader, Magic) == 140);
static_assert(sizeof(PakIndexHeader) == kPakIndexHeaderSize);
static_assert(sizeof(PakEntry) == kPakEntrySize);
static_assert(sizeof(PakTextRef) == 8);

// Record layouts: byte offsets inside each record kind.
namespace pak {

inline constexpr std::uint32_t kSaverInfoSize = 57;
inline constexpr std::uint32_t kSaverFlags = 0;
inline constexpr std::uint32_t kSaverTextRefs[6] = {1, 9, 17, 25, 33, 41};
inline constexpr std::uint32_t kSaverPreviewImageId = 49;
inline constexpr std::uint32_t kSaverMinFlashVersion = 53;

inline constexpr std::uint32_t kMovieSize = 29;
inline constexpr std::uint32_t kMovieFileNameRef = 0;
inline constexpr std::uint32_t kMovieDataTag = 8;
inline constexpr std::uint32_t kMovieDataId = 12;
inline constexpr std::uint32_t kMovieKeyAction = 16;
inline constexpr std::uint32_t kMovieKeyCode = 17;
inline constexpr std::uint32_t kMovieTargetRef = 21;

inline constexpr std::uint32_t kImageSize = 26;
inline constexpr std::uint32_t kImageNameRef = 0;
inline constexpr std::uint32_t kImageType = 8;
inline constexpr std::uint32_t kImageDataId = 9;
inline constexpr std::uint32_t kImageExtraRef = 18;

inline constexpr std::uint32_t kSettingsSize = 333;
inline constexpr std::uint32_t kSettingsTitleRef = 0;
inline constexpr std::uint32_t kSettingsLinks = 8;
inline constexpr std::uint32_t kSettingsLinkSize = 32;
inline constexpr std::uint32_t kSettingsLinkCount = 10;
inline constexpr std::uint32_t kLinkTargetRef = 0;
inline constexpr std::uint32_t kLinkCaptionRef = 8;
inline constexpr std::uint32_t kLinkRect = 16;
inline constexpr std::uint32_t kSettingsLogoImageId = 328;
inline constexpr std::uint32_t kSettingsSoundOptions = 332;

// Unaligned little-endian field access inside a record block.
inline std::uint32_t GetU32(const unsigned char* p, std::uint32_t at) {
  std::uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
inline std::int32_t GetI32(const unsigned char* p, std::uint32_t at) {
  std::int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
inline void PutU32(unsigned char* p, std::uint32_t at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }
inline void PutI32(unsigned char* p, std::uint32_t at, std::int32_t v) { std::memcpy(p + at, &v, 4); }

}  // namespace pak
