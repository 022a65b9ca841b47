// Decoding JPEG pictures into a 24-bit bottom-up cBitmap with libjpeg.
//
// libjpeg reports errors by calling error_exit, which must not return; ours
// jumps back to ReadJpegFile with longjmp. A longjmp skips destructors, so no
// object with a destructor may be alive in ReadJpegFile's frame between the
// setjmp and the end of decoding: only C structures and plain values live
// there, and the pixel block is owned by the bitmap itself.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "images/cBitmap.h"
#include "platform/sys/LastError.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr standard;  // first, so that cinfo->err points at the whole
  std::jmp_buf returnPoint;
};

void JumpBack(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(manager->returnPoint, 1);
}

// Warnings (a stream that ends early, for one) must not interrupt decoding
// nor reach the user.
void DropMessage(j_common_ptr) {}

// Scan lines are top row first, samples in reading order; rows are stored as
// blue, green, red.
void GreyToBgr(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
}

void RgbToBgr(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

inline std::uint8_t Scale(unsigned a, unsigned b) {
  return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Four-component pictures come out as inks. Writers that add an Adobe marker
// store every ink inverted (0 is full ink), which is how nearly all such
// files are made; without the marker 0 means no ink.
void CmykToBgr(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[0] = Scale(y, k);
    out[1] = Scale(m, k);
    out[2] = Scale(c, k);
  }
}

}  // namespace

err::Code cBitmap::ReadJpegFile(const std::string& name, std::uint32_t offset) {
  win::SetLastError(0);
  std::FILE* const stream = std::fopen(name.c_str(), "rb");
  if (!stream) {
    win::SetLastErrorFromErrno();
    return err::OpenFailed;
  }
  if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) {
    win::SetLastErrorFromErrno();
    std::fclose(stream);
    return err::SeekFailed;
  }

  jpeg_decompress_struct cinfo;
  JpegErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpBack;
  errors.standard.output_message = DropMessage;

  if (setjmp(errors.returnPoint)) {
    Release();
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
    return err::InvalidFormat;
  }

  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, stream);
  jpeg_read_header(&cinfo, TRUE);

  // A picture whose pixel block we would refuse is refused before the
  // library sets up its own buffers for it (whole-image buffers for
  // progressive pictures).
  const std::uint64_t rowBytes = (3 * std::uint64_t{cinfo.image_width} + 3) / 4 * 4;
  if (rowBytes * cinfo.image_height > kMaxPixelBytes) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
    win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
    return err::OutOfMemory;
  }

  jpeg_start_decompress(&cinfo);
  const int components = cinfo.output_components;
  const bool inks = components == 4 && cinfo.out_color_space == JCS_CMYK;
  if (components != 1 && components != 3 && !inks) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
    return err::InvalidFormat;
  }
  const bool inverted = cinfo.saw_Adobe_marker;

  Header = BITMAPINFOHEADER{};
  Header.biSize = sizeof(BITMAPINFOHEADER);
  Header.biWidth = static_cast<std::int32_t>(cinfo.output_width);
  Header.biHeight = static_cast<std::int32_t>(cinfo.output_height);
  Header.biPlanes = 1;
  Header.biBitCount = 24;
  Header.biCompression = BI_RGB;
  if (!AllocatePixels()) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
    return err::OutOfMemory;
  }

  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               cinfo.output_width * static_cast<JDIMENSION>(components), 1);
  // The first scan line is the top of the picture, the last stored row.
  std::size_t row = cinfo.output_height;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (jpeg_read_scanlines(&cinfo, line, 1) != 1) {
      // Cannot happen with a standard-I/O source, which never suspends; a
      // loop that makes no progress must still end.
      Release();
      jpeg_destroy_decompress(&cinfo);
      std::fclose(stream);
      return err::InvalidFormat;
    }
    --row;
    std::uint8_t* const out = Pixels + row * Stride;
    if (components == 1)
      GreyToBgr(line[0], out, cinfo.output_width);
    else if (components == 3)
      RgbToBgr(line[0], out, cinfo.output_width);
    else
      CmykToBgr(line[0], out, cinfo.output_width, inverted);
  }

  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(stream);
  return 0;
}
