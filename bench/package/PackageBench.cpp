// Package throughput: opening a large index, extracting a large movie and
// compacting a large package, each beside `cp` of the same bytes so the
// figures read as ratios on whatever machine runs them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "package/cFile.h"
#include "package/cPakFile.h"
#include "package/cPakMovie.h"

namespace fs = std::filesystem;

namespace {

constexpr win::DWORD kReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;
constexpr std::uint32_t kMovieBytes = 64u << 20;
constexpr std::uint32_t kCompactBytes = 256u << 20;

const std::string& Folder() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "swfsaver-bench-XXXXXX").string();
    return std::string(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

std::vector<unsigned char> Pattern(std::uint32_t size) {
  std::vector<unsigned char> data(size);
  for (std::uint32_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
  return data;
}

void Cp(const std::string& from, const std::string& to) {
  const std::string cmd = "cp '" + from + "' '" + to + "'";
  if (std::system(cmd.c_str()) != 0) std::abort();
}

void BM_Open10kRecords(benchmark::State& state) {
  const std::string path = Folder() + "/10k.pak";
  if (!fs::exists(path)) {
    cPakFile pak(path, false, kReadWrite);
    for (int i = 0; i < 10000; ++i) pak.Put(kTagText, PakNewId, "record", 0);
  }
  for (auto _ : state) {
    cPakFile pak(path, true, win::GENERIC_READ);
    benchmark::DoNotOptimize(pak.Find(kTagText, 9999));
  }
}
BENCHMARK(BM_Open10kRecords)->Unit(benchmark::kMillisecond);

const std::string& MoviePackage() {
  static const std::string path = [] {
    const std::string p = Folder() + "/movie.pak";
    const auto data = Pattern(kMovieBytes);
    cPakFile pak(p, false, kReadWrite);
    const std::int32_t dataId = pak.Put(kTagMovieData, PakNewId, data.data(), kMovieBytes);
    cPakMovie movie(pak, 1, cPakMovie::Mode::Build);
    movie.StoreText(pak::kMovieFileNameRef, "big.swf");
    movie.SetDataId(dataId);
    movie.Save(1);
    return p;
  }();
  return path;
}

void BM_Extract64MiB(benchmark::State& state) {
  const std::string& path = MoviePackage();
  cPakFile pak(path, true, win::GENERIC_READ);
  fs::create_directories(Folder() + "/out");
  for (auto _ : state) {
    cPakMovie movie(pak, 1);
    movie.Extract(Folder() + "/out");
  }  // destroying the movie deletes the file, as the saver does
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMovieBytes);
}
BENCHMARK(BM_Extract64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp64MiB(benchmark::State& state) {
  const std::string& path = MoviePackage();
  for (auto _ : state) {
    Cp(path, Folder() + "/copy");
    fs::remove(Folder() + "/copy");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMovieBytes);
}
BENCHMARK(BM_Cp64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& BigPackage() {
  static const std::string path = [] {
    const std::string p = Folder() + "/big.pak";
    const auto chunk = Pattern(16u << 20);
    cPakFile pak(p, false, kReadWrite);
    for (int i = 0; i < 16; ++i)
      pak.Put(kTagMovieData, PakNewId, chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    pak.Put(kTagText, 1, "x", 1);
    return p;
  }();
  return path;
}

void BM_Compact256MiB(benchmark::State& state) {
  const std::string& path = BigPackage();
  for (auto _ : state) {
    // A larger text supersedes the small one, so closing rewrites the package.
    cPakFile pak(path, true, kReadWrite);
    pak.Put(kTagText, 1, "longer", 0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCompactBytes);
}
BENCHMARK(BM_Compact256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_Cp256MiB(benchmark::State& state) {
  const std::string& path = BigPackage();
  for (auto _ : state) {
    Cp(path, Folder() + "/copy");
    fs::remove(Folder() + "/copy");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCompactBytes);
}
BENCHMARK(BM_Cp256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
