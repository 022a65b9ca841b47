// Feeds arbitrary bytes to both picture readers, through a file as the saver
// reads them, and converts whatever loads so that every stored row is read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "images/ImageExport.h"
#include "images/cImage.h"
#include "support/cError.h"

namespace {

// A plain buffer, so that it outlives the exit handler that removes the file.
char g_scratch[] = "/tmp/fuzz_images_XXXXXX";

const char* ScratchPath() {
  static const bool made = [] {
    const int fd = mkstemp(g_scratch);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { std::remove(g_scratch); });
    return true;
  }();
  (void)made;
  return g_scratch;
}

void TryLoad(const std::string& path, ImageType type) {
  cImage image;
  try {
    image.Load(path, 0, type);
  } catch (const cError&) {
    if (image.HasPixels()) std::abort();  // a failed load keeps no pixels
    return;
  }
  if (!image.HasPixels()) std::abort();
  // Reading every row of big pictures costs more than it finds.
  if (std::uint64_t{image.PixelBytes()} <= (1u << 20)) (void)EncodePpm(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  TryLoad(path, ImageType::WindowsBitmap);
  TryLoad(path, ImageType::Jpeg);
  return 0;
}
