// Reading Windows bitmap files into a cBitmap, expanding run-length data.
#include <algorithm>
#include <cstring>
#include <limits>

#include "images/RleExpand.h"
#include "images/cBitmap.h"
#include "package/cFile.h"
#include "platform/sys/LastError.h"
#include "support/cError.h"

namespace {

// Larger information headers (later revisions of the format) carry colour
// space data after the 40 bytes we use; nothing legitimate is bigger.
constexpr std::uint32_t kMaxInfoHeaderSize = 1024;

struct AcceptedFormat {
  std::uint16_t bitCount;
  std::uint32_t compression;
};

constexpr AcceptedFormat kAccepted[] = {
    {1, BI_RGB}, {4, BI_RGB}, {4, BI_RLE4}, {8, BI_RGB}, {8, BI_RLE8}, {24, BI_RGB},
};

[[noreturn]] void FormatError() { throw cError::FromCode(err::InvalidFormat); }
[[noreturn]] void MemoryError() { throw cError::FromCode(err::OutOfMemory); }

// Bytes left in the file from the current position.
std::uint32_t BytesLeft(cFile& file) {
  const std::uint32_t position = file.Seek(0, win::FILE_CURRENT);
  const std::uint32_t size = file.GetSize();
  return size > position ? size - position : 0;
}

}  // namespace

bool cBitmap::IsSupportedHeader() const {
  bool accepted = false;
  for (const AcceptedFormat& format : kAccepted)
    accepted |= format.bitCount == Header.biBitCount && format.compression == Header.biCompression;
  if (!accepted || Header.biClrUsed > 256) return false;
  if (Header.biSize < sizeof(BITMAPINFOHEADER) || Header.biSize > kMaxInfoHeaderSize) return false;
  // Rows and block must be addressable with 32-bit sizes; negative heights
  // are top-down pictures.
  const std::int64_t width = Header.biWidth;
  const std::int64_t height = Header.biHeight;
  if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) return false;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * Header.biBitCount + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  return stride * rows <= std::numeric_limits<std::uint32_t>::max();
}

void cBitmap::ReadBitmapFile(const std::string& name, std::uint32_t offset) {
  cFile file;
  file.Open(name, win::GENERIC_READ, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE);
  try {
    if (offset > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      win::SetLastError(win::ERROR_NEGATIVE_SEEK);
      throw cError::FromLastError();
    }
    file.Seek(static_cast<std::int32_t>(offset), win::FILE_BEGIN);
    ReadBitmapStream(file);
  } catch (...) {
    Release();
    file.Close();
    throw;
  }
  file.Close();
}

void cBitmap::ReadBitmapStream(cFile& file) {
  try {
    BITMAPFILEHEADER fileHeader{};
    file.Read(&fileHeader, sizeof fileHeader);
    if (fileHeader.bfType != kBitmapFileMagic) FormatError();
    file.Read(&Header, sizeof Header);
    if (!IsSupportedHeader()) FormatError();

    // Rows are kept bottom-up; a top-down picture is turned over once read.
    const bool topDown = Header.biHeight < 0;
    if (topDown) Header.biHeight = -Header.biHeight;

    if (Header.biSize > sizeof(BITMAPINFOHEADER))
      file.Seek(static_cast<std::int32_t>(Header.biSize - sizeof(BITMAPINFOHEADER)), win::FILE_CURRENT);
    const std::uint32_t colors = ColorCount();
    if (colors != 0) file.Read(Colors, colors * sizeof(RGBQUAD));

    const std::uint32_t imageBytes = ImageBytes();
    // A run-length stream without a size cannot be expanded.
    if (Header.biCompression != BI_RGB && Header.biSizeImage == 0) FormatError();

    // Pixel data normally follows the colour table directly. A writer that
    // left a gap says so in bfOffBits; follow it when the data then still
    // lies inside the file, so that a stray value cannot break a picture.
    const std::uint64_t dataStart = sizeof(BITMAPFILEHEADER) + std::uint64_t{Header.biSize} +
                                    std::uint64_t{colors} * sizeof(RGBQUAD);
    std::uint32_t left = BytesLeft(file);
    if (fileHeader.bfOffBits > dataStart) {
      const std::uint64_t gap = fileHeader.bfOffBits - dataStart;
      if (gap + imageBytes <= left) {
        file.Seek(static_cast<std::int32_t>(gap), win::FILE_CURRENT);
        left -= static_cast<std::uint32_t>(gap);
      }
    }

    // Stored data larger than the rows gets a block of its own size.
    if (!AllocateBlock(imageBytes)) MemoryError();
    file.Read(Pixels, imageBytes);
    Expand();
    if (topDown) FlipRows();
  } catch (...) {
    Release();
    throw;
  }
}

void cBitmap::Expand() {
  if (Header.biCompression == BI_RLE8)
    ExpandRle8();
  else if (Header.biCompression == BI_RLE4)
    ExpandRle4();
}

void cBitmap::ExpandRle8() { ExpandStream(ExpandRle8Stream); }
void cBitmap::ExpandRle4() { ExpandStream(ExpandRle4Stream); }

void cBitmap::ExpandStream(StreamExpander expander) {
  // The encoded stream is the first biSizeImage bytes of the block.
  if (!HasPixels() || Header.biHeight <= 0) FormatError();
  const std::size_t inSize = std::min(Header.biSizeImage, pixelBytes_);
  const std::uint64_t outSize = std::uint64_t{Stride} * static_cast<std::uint64_t>(Header.biHeight);
  if (outSize > kMaxPixelBytes) MemoryError();
  Block output = AllocatePixelBlock(static_cast<std::size_t>(outSize));
  if (!output) MemoryError();
  if (!expander(Pixels, inSize, output.get(), outSize, Stride)) FormatError();
  AdoptBlock(std::move(output), static_cast<std::uint32_t>(outSize));
  Header.biCompression = BI_RGB;
  Header.biSizeImage = 0;
}
