// One frame of the demo movie in the player control at full-screen sizes:
// the engine's step, the frame's commands and the drawing into the image the
// window blits. At 20 frames a second, a frame must stay well under 50 ms
// for the saver to leave most of a core free.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "OffscreenApp.h"
#include "moviehost/cEngineFlashControl.h"
#include "tools/swfdemo/DemoMovie.h"

namespace {

void BM_DemoFrame(benchmark::State& state) {
  OffscreenApp();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("controlbench-" + std::to_string(::getpid()) + ".swf"))
                               .string();
  {
    const auto movie = DemoMovie({{10, 20, 60, 255}, {255, 220, 120, 255}, {230, 60, 40, 255},
                                  {40, 200, 255, 255}, {20, 60, 200, 255}, {255, 255, 255, 255},
                                  5, 1.0});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  }
  QWidget owner;
  cEngineFlashControl control(&owner);
  control.SetBounds(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  control.LoadMovie(0, path);
  control.SetVariable("SS_Year", "2003");
  control.Play();
  int quits = 0;
  control.OnFSCommand = [&](const std::string&, const std::string&) { ++quits; };
  for (auto _ : state) {
    control.Step();
    benchmark::DoNotOptimize(control.Picture().constBits());
  }
  state.counters["quits"] = quits;
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_DemoFrame)
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_MAIN();
