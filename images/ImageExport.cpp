/*
 * Turns a cBitmap into PNG or binary PPM bytes and writes them to a file. Both encoders first
 * check that pixels exist and that the width and height are positive. They then read each row top
 * first as RGB through DibRowToRgb. The PNG path writes the signature, an IHDR chunk, one IDAT
 * chunk holding the whole deflated image and an empty IEND, each framed by PutChunk. SaveImageFile
 * picks the encoder from the name's ending, writes the bytes in one call and removes the file if
 * that write throws.
 */
#include "images/ImageExport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <zlib.h>

#include "images/DibRows.h"
#include "images/cBitmap.h"
#include "package/cFile.h"
#include "platform/sys/LastError.h"
#include "support/cError.h"

namespace {

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t size) {
  PutBigEndian32(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size != 0) out.insert(out.end(), data, data + size);
  // The CRC covers the four type letters and the data but not the length, which is why it starts
  // at typeAt; an IEND chunk with no data comes to 12 bytes: length 0, type, CRC.
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + typeAt, static_cast<uInt>(size + 4));
  PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

void RequirePixels(const cBitmap& bitmap) {
  if (!bitmap.HasPixels() || bitmap.Header.biWidth <= 0 || bitmap.Header.biHeight <= 0)
    throw cError::FromCode(err::InvalidFunction);
}

// Deflates the rows, each behind its filter byte. Filter 1 (each byte minus
// the one a pixel to the left) shrinks photographs and flat areas alike.
std::vector<std::uint8_t> DeflateRows(const cBitmap& bitmap) {
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Header.biWidth);
  const std::uint32_t height = static_cast<std::uint32_t>(bitmap.Header.biHeight);
  const std::size_t rowBytes = std::size_t{width} * 3;
  std::vector<std::uint8_t> rgb(rowBytes);
  std::vector<std::uint8_t> filtered(rowBytes + 1);
  std::vector<std::uint8_t> compressed;
  std::vector<std::uint8_t> chunk(1 << 16);

  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw cError::FromCode(err::OutOfMemory);
  // Drains deflate into 64 KiB pieces. With Z_NO_FLUSH it loops while a piece comes back full,
  // since input may still be pending. With Z_FINISH it also loops until the stream reports its
  // end, so the trailer is never cut off.
  auto pump = [&](int flush) {
    int status;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      status = deflate(&z, flush);
      compressed.insert(compressed.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    DibRowToRgb(bitmap, y, rgb.data());
    // Every row begins with filter type 1, matching the filter method declared in IHDR.
    filtered[0] = 1;
    for (std::size_t i = 0; i < rowBytes; ++i)
      filtered[i + 1] = static_cast<std::uint8_t>(rgb[i] - (i >= 3 ? rgb[i - 3] : 0));
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    pump(Z_NO_FLUSH);
  }
  pump(Z_FINISH);
  deflateEnd(&z);
  return compressed;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const cBitmap& bitmap) {
  RequirePixels(bitmap);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));

  std::vector<std::uint8_t> header;
  PutBigEndian32(header, static_cast<std::uint32_t>(bitmap.Header.biWidth));
  PutBigEndian32(header, static_cast<std::uint32_t>(bitmap.Header.biHeight));
  // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filters, no interlace.
  const std::uint8_t rest[] = {8, 2, 0, 0, 0};
  header.insert(header.end(), std::begin(rest), std::end(rest));
  PutChunk(out, "IHDR", header.data(), header.size());

  const std::vector<std::uint8_t> data = DeflateRows(bitmap);
  PutChunk(out, "IDAT", data.data(), data.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

std::vector<std::uint8_t> EncodePpm(const cBitmap& bitmap) {
  RequirePixels(bitmap);
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Header.biWidth);
  const std::uint32_t height = static_cast<std::uint32_t>(bitmap.Header.biHeight);
  // For a 640 x 480 picture the head reads P6, newline, 640 480, newline, 255, newline. Exactly
  // 640 * 3 unpadded bytes follow per row, top row first.
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const std::size_t rowBytes = std::size_t{width} * 3;
  std::vector<std::uint8_t> out(head.size() + rowBytes * height);
  std::memcpy(out.data(), head.data(), head.size());
  for (std::uint32_t y = 0; y < height; ++y) DibRowToRgb(bitmap, y, out.data() + head.size() + y * rowBytes);
  return out;
}

void SaveImageFile(const cBitmap& bitmap, const std::string& outPath) {
  const std::vector<std::uint8_t> bytes =
      EndsWithIgnoringCase(outPath, ".ppm") ? EncodePpm(bitmap) : EncodePng(bitmap);
  // Outputs larger than 0x7FFFFFFF bytes are refused before any file is created, so the size fits
  // the 32-bit count that Write takes.
  if (bytes.size() > 0x7FFFFFFFu) throw cError::FromCode(err::SaveFailed, outPath);
  cFile file;
  file.Create(outPath, win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ);
  try {
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  } catch (...) {
    file.Close();
    DeletePath(outPath);
    throw;
  }
  file.Close();
}
