// swfdemo OUTDIR: writes the demo saver's content, all of it made here: three
// movies, a preview picture, a logo and the manifest for "swfpack build".
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/swfdemo/BmpFile.h"
#include "tools/swfdemo/DemoMovie.h"

namespace fs = std::filesystem;

namespace {

// The control panel's preview window is this size.
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;
// LogoPixel's two link boxes, x 12 to 108 and 132 to 228 with y 52 to 72, must fit this 240 by 80
// picture and agree with the rects in kManifest.
constexpr int kLogoWidth = 240;
constexpr int kLogoHeight = 80;

// Each entry becomes one movie, numbered demo1, demo2, demo3 in this order, which the manifest
// lists by name. Fields follow cDemoTheme: background, disc inner and outer, bar from and to,
// text, disc count, speed.
const cDemoTheme kThemes[] = {
    {{10, 20, 60, 255}, {255, 220, 120, 255}, {230, 60, 40, 255}, {40, 200, 255, 255},
     {20, 60, 200, 255}, {255, 255, 255, 255}, 5, 1.0},
    {{30, 10, 40, 255}, {180, 255, 180, 255}, {20, 120, 90, 255}, {255, 120, 200, 255},
     {120, 40, 160, 255}, {255, 240, 200, 255}, 7, 1.4},
    {{5, 40, 30, 255}, {200, 220, 255, 255}, {50, 80, 220, 255}, {255, 200, 60, 255},
     {200, 90, 20, 255}, {230, 255, 240, 255}, 4, 0.8},
};

// Replaces any existing file. Failure shows only in the stream state after the write, and the
// runtime_error it throws ends main with exit code 1.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Soft discs on a dark blue sky: what the movies look like, small.
cRgb PreviewPixel(int x, int y) {
  // Starts from the first theme's background. Discs later in the list paint over earlier ones
  // where they overlap.
  double r = 10, g = 20, b = 60;
  const double centres[][3] = {{40, 40, 28}, {100, 60, 34}, {70, 90, 20}};
  for (const auto& c : centres) {
    // d is the distance as a fraction of the radius. At a centre d = 0 gives 255,220,120, the
    // first theme's discInner. Near the rim d nears 1 and gives 230,60,40, its discOuter.
    const double d = std::hypot(x - c[0], y - c[1]) / c[2];
    if (d < 1) {
      r = 255 - 25 * d;
      g = 220 - 160 * d;
      b = 120 - 80 * d;
    }
  }
  // Inside a disc d < 1 and outside the colour stays at the background, so every channel lies
  // within 0 to 255 before the cast.
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

// A band of colour with two dark boxes where the links sit.
cRgb LogoPixel(int x, int y) {
  // These are the manifest's link rects, with right and bottom excluded.
  if (y >= 52 && y < 72 && ((x >= 12 && x < 108) || (x >= 132 && x < 228))) return {20, 30, 70};
  // t runs from 0 at the left edge towards 1. For example x = 120 gives t = 0.5, so red is 140,
  // green 150 and blue 230 - 50*(y/80).
  const double t = static_cast<double>(x) / kLogoWidth;
  return {static_cast<std::uint8_t>(40 + 200 * t), static_cast<std::uint8_t>(120 + 60 * (1 - t)),
          static_cast<std::uint8_t>(230 - 100 * t * (y / 80.0))};
}

// Written out unchanged as demo.toml. The movie and picture names in it must match the files main
// writes.
const char kManifest[] = R"(# The demo saver: everything in it is made by swfdemo.
title = "swfsaver Demo"
company = "swfsaver"
min_player_version = 6
preview = "preview.bmp"

[[movies]]
file = "demo1.swf"

[[movies]]
file = "demo2.swf"

[[movies]]
file = "demo3.swf"

[settings]
title = "swfsaver Demo settings"
logo = "logo.bmp"
sound_options = 1

[[settings.links]]
target = "https://swfsaver.example.org/"
caption = "Home page"
rect = [12, 52, 108, 72]

[[settings.links]]
target = "https://swfsaver.example.org/help"
caption = "Help"
rect = [132, 52, 228, 72]
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: swfdemo OUTDIR\n");
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    // Counts from 1 in kThemes order, giving the demo1.swf to demo3.swf that the manifest expects.
    int n = 1;
    for (const auto& theme : kThemes)
      WriteFile(dir / ("demo" + std::to_string(n++) + ".swf"), DemoMovie(theme));
    WriteBmp((dir / "preview.bmp").string(), kPreviewWidth, kPreviewHeight, PreviewPixel);
    WriteBmp((dir / "logo.bmp").string(), kLogoWidth, kLogoHeight, LogoPixel);
    std::ofstream manifest(dir / "demo.toml");
    manifest << kManifest;
    if (!manifest) throw std::runtime_error("cannot write the manifest");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "swfdemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
