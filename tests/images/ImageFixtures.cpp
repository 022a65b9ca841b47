/*
 * Builds test input files: Windows bitmap files assembled field by field in little-endian order,
 * and JPEG streams encoded in memory through libjpeg. ScratchDir makes a temporary folder and
 * deletes it, with everything in it, when it is destroyed. MakeBmp and MakeJpeg return byte
 * vectors that ScratchDir::Write saves to disk. Write can put a run of filler bytes first, so a
 * test can place a picture at an offset inside a larger file.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// Writes the low 16 bits low byte first and drops any higher bits, e.g. 0x12345 gives 45 23.
void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes a 32-bit value as two little-endian halves, e.g. 0x00010203 gives 03 02 01 00.
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

}  // namespace

Bytes MakeBmp(const BmpSpec& spec) {
  // Offset of the pixel data is the 14-byte file header plus the info header, palette and gap,
  // e.g. infoSize 40, a 16-entry palette (64 bytes) and gap 0 give 118.
  const std::uint32_t dataAt = 14 + spec.infoSize + static_cast<std::uint32_t>(spec.palette.size()) + spec.gap;
  Bytes out;
  out.push_back(static_cast<std::uint8_t>(spec.magic[0]));
  out.push_back(static_cast<std::uint8_t>(spec.magic[1]));
  // bfSize covers the whole file, pixel data included.
  Put32(out, dataAt + static_cast<std::uint32_t>(spec.data.size()));
  Put32(out, 0);
  Put32(out, spec.offBits.value_or(dataAt));
  Put32(out, spec.infoSize);
  Put32(out, static_cast<std::uint32_t>(spec.width));
  Put32(out, static_cast<std::uint32_t>(spec.height));
  Put16(out, 1);
  Put16(out, spec.bitCount);
  Put32(out, spec.compression);
  Put32(out, spec.sizeImage.value_or(static_cast<std::uint32_t>(spec.data.size())));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, spec.clrUsed);
  Put32(out, 0);
  // Info headers longer than the 40 bytes written above get zero padding, so the palette starts at
  // 14 + infoSize.
  out.resize(out.size() + (spec.infoSize > 40 ? spec.infoSize - 40 : 0), 0);
  out.insert(out.end(), spec.palette.begin(), spec.palette.end());
  // The gap is filled with 0xEE, so a reader that ignores bfOffBits would take these bytes as
  // pixels.
  out.resize(out.size() + spec.gap, 0xEE);
  out.insert(out.end(), spec.data.begin(), spec.data.end());
  return out;
}

Bytes RampPalette(unsigned count) {
  Bytes out;
  for (unsigned i = 0; i < count; ++i) {
    // Entry i holds blue i, green 2i, red 3i and a zero byte, each kept to its low byte, e.g. i =
    // 100 gives red 300, stored as 44.
    out.push_back(static_cast<std::uint8_t>(i));
    out.push_back(static_cast<std::uint8_t>(2 * i));
    out.push_back(static_cast<std::uint8_t>(3 * i));
    out.push_back(0);
  }
  return out;
}

Bytes MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // The error manager must be attached before jpeg_create_compress; with libjpeg's standard
  // manager, an encoding error ends the process rather than returning.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the buffer itself and reports its final length in size; it is
  // released with std::free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(spec.width);
  cinfo.image_height = static_cast<JDIMENSION>(spec.height);
  cinfo.input_components = spec.components;
  // Any component count other than 1 or 3 is encoded as CMYK input.
  cinfo.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
  // jpeg_set_defaults reads in_color_space, so the input fields must be set first.
  jpeg_set_defaults(&cinfo);
  if (spec.components == 4) {
    // The stored colour space is overridden after the defaults, which would otherwise choose one
    // for CMYK input.
    jpeg_set_colorspace(&cinfo, spec.ycck ? JCS_YCCK : JCS_CMYK);
    cinfo.write_Adobe_marker = spec.adobeMarker ? TRUE : FALSE;
  }
  jpeg_set_quality(&cinfo, 100, TRUE);
  // Full-resolution colour keeps flat test colours exact at their edges.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  // TRUE writes a complete stream with all tables.
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(spec.width) * spec.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // samples must hold width * height * components bytes, top row first; the const_cast only
    // satisfies libjpeg's non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(spec.samples.data() + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out before the compressor is destroyed and the buffer freed.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "swf_images_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the pattern is kept in a writable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const Bytes& bytes, std::size_t prefix) const {
  const std::string path = Path(name);
  std::ofstream out(path, std::ios::binary);
  // Filler byte i is i * 7 + 1 cut to a char (1, 8, 15, ...), so the picture starts exactly at
  // offset prefix.
  for (std::size_t i = 0; i < prefix; ++i) out.put(static_cast<char>(i * 7 + 1));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked only after writing, so a file that could not be opened also ends up
  // here.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}
