// Measures a saver executable on a private X server: the time from starting
// "/s" to its first drawn frame (first non-black pixel below the error line),
// and the CPU the saver and the X server use over a stretch of full-screen
// play. Prints figures only; it judges nothing. Also writes a screenshot as
// a PNG file.
//
//   swf_saver_run_measure SAVER [--runs N] [--size WxH] [--cpu-seconds S]
//                               [--png FILE]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Options {
  std::string saver;
  int runs = 5;
  int width = 1920;
  int height = 1080;
  int cpuSeconds = 30;
  std::string png;
};

// The screen's pixels, 0x00RRGGBB.
std::vector<std::uint32_t> Screen(xcb_connection_t* c, xcb_window_t root, int w, int h) {
  std::vector<std::uint32_t> pixels;
  auto* r = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, static_cast<std::uint16_t>(w),
                       static_cast<std::uint16_t>(h), ~0u),
      nullptr);
  if (r && xcb_get_image_data_length(r) >= w * h * 4) {
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::memcpy(pixels.data(), xcb_get_image_data(r), pixels.size() * 4);
    for (auto& p : pixels) p &= 0xFFFFFF;
  }
  std::free(r);
  return pixels;
}

// Whether one sampled row below the error line holds a non-black pixel.
bool Drawn(xcb_connection_t* c, xcb_window_t root, int w, int h) {
  for (const int y : {h / 3, h / 2, 2 * h / 3}) {
    auto* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, static_cast<std::int16_t>(y),
                         static_cast<std::uint16_t>(w), 1, ~0u),
        nullptr);
    bool lit = false;
    if (r) {
      const std::uint8_t* d = xcb_get_image_data(r);
      const int n = xcb_get_image_data_length(r) / 4;
      for (int i = 0; i < n && !lit; ++i) lit = (d[4 * i] | d[4 * i + 1] | d[4 * i + 2]) != 0;
      std::free(r);
    }
    if (lit) return true;
  }
  return false;
}

void WritePng(const std::string& path, const std::vector<std::uint32_t>& px, int w, int h) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(x)];
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  std::ofstream out(path, std::ios::binary);
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t n) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(n >> s));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> c;
    be32(c, static_cast<std::uint32_t>(body.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), body.begin(), body.end());
    be32(c, static_cast<std::uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4))));
    out.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<std::uint8_t> header;
  be32(header, static_cast<std::uint32_t>(w));
  be32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
}

// User plus system CPU of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields after the name: state is field 3; utime and stime are 14 and 15.
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = close + 2; i <= all.size(); ++i) {
    if (i == all.size() || all[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += all[i];
    }
  }
  if (fields.size() < 13) return -1;
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void EndSaver(pid_t saver) {
  WaitFor(Spawn({"xdotool", "key", "space"}), 10s);
  if (WaitFor(saver, 10s) == -1) {
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
  }
}

int Run(const Options& o) {
  const fs::path dir = fs::temp_directory_path() / ("saver-measure-" + std::to_string(::getpid()));
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("SWFSAVER_HKCU", (dir / "hkcu.sqlite3").c_str(), 1);
  setenv("SWFSAVER_HKLM", (dir / "hklm.sqlite3").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  const XvfbServer xvfb = StartXvfb(o.width, o.height);
  if (!xvfb.pid) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", xvfb.display.c_str(), 1);
  xcb_connection_t* c = xcb_connect(xvfb.display.c_str(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

  std::printf("screen %dx%d, saver %s\n", o.width, o.height, o.saver.c_str());
  for (int run = 1; run <= o.runs; ++run) {
    WaitFor(Spawn({"xdotool", "mousemove", "10", "10"}), 10s);
    const auto start = Clock::now();
    const pid_t saver = Spawn({o.saver, "/s"});
    bool drawn = false;
    while (!drawn && Clock::now() - start < 60s) {
      drawn = Drawn(c, root, o.width, o.height);
      if (!drawn) std::this_thread::sleep_for(2ms);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (drawn)
      std::printf("run %d: first drawn frame after %.0f ms\n", run, ms);
    else
      std::printf("run %d: nothing drawn within 60 s\n", run);
    std::fflush(stdout);
    EndSaver(saver);
  }

  if (o.cpuSeconds > 0) {
    WaitFor(Spawn({"xdotool", "mousemove", "10", "10"}), 10s);
    const pid_t saver = Spawn({o.saver, "/s"});
    const auto start = Clock::now();
    while (!Drawn(c, root, o.width, o.height) && Clock::now() - start < 60s)
      std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(1s);  // past start-up
    const double saver0 = CpuSeconds(saver), x0 = CpuSeconds(xvfb.pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(o.cpuSeconds));
    const double saver1 = CpuSeconds(saver), x1 = CpuSeconds(xvfb.pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("over %.1f s of play: saver %.2f s CPU (%.1f %% of a core), Xvfb %.2f s CPU "
                "(%.1f %%)\n",
                wall, saver1 - saver0, 100 * (saver1 - saver0) / wall, x1 - x0,
                100 * (x1 - x0) / wall);
    if (!o.png.empty()) {
      WritePng(o.png, Screen(c, root, o.width, o.height), o.width, o.height);
      std::printf("screenshot: %s\n", o.png.c_str());
    }
    EndSaver(saver);
  }
  xcb_disconnect(c);
  StopXvfb(xvfb.pid);
  fs::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--runs") {
      o.runs = std::atoi(next().c_str());
    } else if (a == "--cpu-seconds") {
      o.cpuSeconds = std::atoi(next().c_str());
    } else if (a == "--png") {
      o.png = next();
    } else if (a == "--size") {
      const std::string s = next();
      if (std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height) != 2) o.width = 0;
    } else {
      o.saver = a;
    }
  }
  if (o.saver.empty() || o.width <= 0 || o.height <= 0 || o.runs < 0) {
    std::fprintf(stderr,
                 "usage: %s SAVER [--runs N] [--size WxH] [--cpu-seconds S] [--png FILE]\n",
                 argv[0]);
    return 2;
  }
  return Run(o);
}
