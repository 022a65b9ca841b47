// Decoding speed of the picture readers on 4000 x 3000 pictures made here:
// a colour JPEG, timed against the library's own command-line decoder
// writing a bitmap file, and an 8-bit run-length bitmap.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "images/RleExpand.h"
#include "images/cBitmap.h"

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string ScratchFile(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/swf_images_bench_" + std::to_string(getpid()) + "_" + name;
}

// A photograph-like picture: smooth light, a few hard edges and grain.
std::vector<std::uint8_t> PhotoRgb() {
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  std::mt19937 random(1);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double fx = x / double(kWidth), fy = y / double(kHeight);
      const bool disc = std::hypot(fx - 0.6, fy - 0.4) < 0.2;
      const int base[3] = {int(120 + 100 * std::sin(6 * fx + fy)), int(90 + 80 * std::cos(4 * fy)),
                           disc ? 220 : int(60 + 60 * fx)};
      for (int c = 0; c < 3; ++c)
        rgb[(std::size_t(y) * kWidth + x) * 3 + c] = std::uint8_t(std::clamp(base[c] + grain(random), 0, 255));
    }
  return rgb;
}

const std::string& JpegPath() {
  static const std::string path = [] {
    const std::string file = ScratchFile("photo.jpg");
    const std::vector<std::uint8_t> rgb = PhotoRgb();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * kWidth * 3]);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    std::atexit([] { std::remove(ScratchFile("photo.jpg").c_str()); });
    return file;
  }();
  return path;
}

double SecondsOf(auto action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool RunDjpeg(const std::string& jpeg) {
  const char* argv[] = {"djpeg", "-bmp", "-outfile", "/dev/null", jpeg.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReadJpegFile(benchmark::State& state) {
  const std::string& path = JpegPath();
  for (auto _ : state) {
    cBitmap bitmap;
    if (bitmap.ReadJpegFile(path, 0) != 0) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
}
BENCHMARK(BM_ReadJpegFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DjpegBmp(benchmark::State& state) {
  const std::string& path = JpegPath();
  for (auto _ : state)
    if (!RunDjpeg(path)) state.SkipWithError("djpeg is not available");
}
BENCHMARK(BM_DjpegBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both decoders in turns, so that the ratio compares them under the same
// load of the machine.
void BM_JpegRatioToDjpeg(benchmark::State& state) {
  const std::string& path = JpegPath();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double mine = SecondsOf([&] {
      cBitmap bitmap;
      if (bitmap.ReadJpegFile(path, 0) != 0) state.SkipWithError("decoding failed");
    });
    const double djpeg = SecondsOf([&] {
      if (!RunDjpeg(path)) state.SkipWithError("djpeg is not available");
    });
    ours += mine;
    theirs += djpeg;
    state.SetIterationTime(mine);
  }
  state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
  state.counters["djpeg_ms"] = 1000 * theirs / double(state.iterations());
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_JpegRatioToDjpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// An 8-bit drawing: flat areas of varying length between stretches of
// dithering, the mix a paint program's run-length output holds.
std::vector<std::uint8_t> Drawing8() {
  std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight);
  std::mt19937 random(2);
  std::uniform_int_distribution<int> length(1, 160), value(0, 255), kind(0, 9);
  for (std::size_t at = 0; at < pixels.size();) {
    const std::size_t n = std::min<std::size_t>(std::size_t(length(random)), pixels.size() - at);
    if (kind(random) < 7) {
      std::memset(&pixels[at], value(random), n);
    } else {
      for (std::size_t i = 0; i < n; ++i) pixels[at + i] = std::uint8_t(value(random));
    }
    at += n;
  }
  return pixels;
}

// Encodes rows (width a multiple of 4, so rows have no padding) greedily:
// repeats of three or more become runs, the rest absolute runs.
std::vector<std::uint8_t> EncodeRle8(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = &pixels[std::size_t(y) * kWidth];
    int x = 0;
    while (x < kWidth) {
      int run = 1;
      while (x + run < kWidth && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 3 || kWidth - x < 3) {
        const int n = run >= 3 ? run : 1;
        out.push_back(std::uint8_t(n));
        out.push_back(row[x]);
        x += n;
        continue;
      }
      int literal = 0;
      while (x + literal < kWidth && literal < 255) {
        const int at = x + literal;
        if (at + 2 < kWidth && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
        ++literal;
      }
      if (literal < 3) {
        out.push_back(1);
        out.push_back(row[x]);
        ++x;
        continue;
      }
      out.push_back(0);
      out.push_back(std::uint8_t(literal));
      out.insert(out.end(), row + x, row + x + literal);
      if (literal & 1) out.push_back(0);
      x += literal;
    }
    out.push_back(0);
    out.push_back(y + 1 < kHeight ? 0 : 1);
  }
  return out;
}

const std::vector<std::uint8_t>& Rle8Stream() {
  static const std::vector<std::uint8_t> stream = EncodeRle8(Drawing8());
  return stream;
}

void BM_ExpandRle8Stream(benchmark::State& state) {
  const std::vector<std::uint8_t>& in = Rle8Stream();
  std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight);
  for (auto _ : state) {
    if (!ExpandRle8Stream(in.data(), in.size(), out.data(), out.size(), kWidth))
      state.SkipWithError("stream refused");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["input_MB"] = double(in.size()) / 1e6;
}
BENCHMARK(BM_ExpandRle8Stream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The expansion as a bitmap does it, into a fresh block of its own.
void BM_ExpandRle8(benchmark::State& state) {
  const std::vector<std::uint8_t>& stream = Rle8Stream();
  for (auto _ : state) {
    state.PauseTiming();
    cBitmap bitmap;
    bitmap.Header = {40, kWidth, kHeight, 1, 8, BI_RLE8, std::uint32_t(stream.size()), 0, 0, 0, 0};
    if (!bitmap.AllocatePixels()) state.SkipWithError("no memory");
    std::memcpy(bitmap.Pixels, stream.data(), stream.size());
    state.ResumeTiming();
    bitmap.ExpandRle8();
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_ExpandRle8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole read of the picture as a bitmap file: file, block and expansion.
void BM_ReadRle8BitmapFile(benchmark::State& state) {
  const std::vector<std::uint8_t>& stream = Rle8Stream();
  const std::string path = ScratchFile("drawing.bmp");
  {
    BITMAPFILEHEADER file{kBitmapFileMagic, 0, 0, 0, 14 + 40 + 1024};
    BITMAPINFOHEADER info{40, kWidth, kHeight, 1, 8, BI_RLE8, std::uint32_t(stream.size()), 0, 0, 0, 0};
    std::vector<RGBQUAD> palette(256);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(palette.data(), sizeof(RGBQUAD), palette.size(), out);
    std::fwrite(stream.data(), 1, stream.size(), out);
    std::fclose(out);
  }
  for (auto _ : state) {
    cBitmap bitmap;
    try {
      bitmap.ReadBitmapFile(path, 0);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadRle8BitmapFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
