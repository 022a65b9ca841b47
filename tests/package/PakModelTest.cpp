// Random puts, overwrites and reopenings checked against an in-memory model
// of what each (tag, id) should hold.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/TempDir.h"
#include "package/cPakFile.h"

namespace {

// Each of two runs makes 600 random puts while a map records what each (tag, id) should hold, then
// reopens the file read-only and compares every slot with the map.
TEST(cPakFileModel, RandomPutsOverwritesAndCompactionsMatchTheModel) {
  const PakTag tags[] = {kTagText, kTagMovie, kTagMovieData};
  const unsigned char programs[][8] = {
      {0x0D, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D},
      {0x06, 0x00, 0x1D, 0x5C, 0x16, 0x03, 0x53, 0x00},
  };
  for (const auto& program : programs) {
    TempDir dir;
    const std::string path = dir / "model.pak";
    // The first byte of each program also seeds the generator, so both runs are repeatable.
    std::mt19937 rng(program[0]);
    std::map<std::pair<PakTag, std::int32_t>, PakBlock> model;
    auto pak = std::make_unique<cPakFile>(path, false, win::GENERIC_READ | win::GENERIC_WRITE,
                                          program);
    for (int step = 0; step < 600; ++step) {
      const PakTag tag = tags[rng() % 3];
      PakBlock data(1 + rng() % 300);
      for (auto& b : data) b = static_cast<unsigned char>(rng());
      std::int32_t id = static_cast<std::int32_t>(rng() % 40);
      // About one put in five asks for a new id; the id Put returns is the key the model records.
      if (rng() % 5 == 0) id = PakNewId;
      id = pak->Put(tag, id, data.data(), static_cast<std::uint32_t>(data.size()),
                    static_cast<std::uint8_t>(rng() % 3));
      model[{tag, id}] = data;
      // Roughly one step in 50 closes the package, which compacts it, and reopens it for more
      // puts.
      if (rng() % 50 == 0) {  // close (compacting) and reopen
        pak.reset();
        pak = std::make_unique<cPakFile>(path, true, win::GENERIC_READ | win::GENERIC_WRITE);
      }
    }
    pak.reset();
    cPakFile reopened(path, true, win::GENERIC_READ);
    // Overwrites replace a slot, so the slot count equals the number of distinct keys.
    EXPECT_EQ(reopened.SlotCount(), model.size());
    for (const auto& [key, data] : model) {
      const PakBlock got = reopened.Get(key.first, key.second);
      EXPECT_EQ(got, data) << PakTagName(key.first) << " " << key.second;
    }
    // After the final compaction the data is packed without gaps.
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < reopened.SlotCount(); ++i) total += reopened.Slot(i).Size;
    // Packed without gaps means the slot sizes add up exactly to the index offset.
    EXPECT_EQ(reopened.Header().IndexOffset, total);
  }
}

}  // namespace
