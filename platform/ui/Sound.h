#pragma once
// The saver's own sounds, played asynchronously. No audio device means no
// sound and no error.
#include <cstdint>
#include <string>
#include <vector>

namespace win {

// Plays the named sound resource of the program; false when there is no such
// resource or nothing can play it. Known: "VorluLogoWave" (the logo chime).
bool PlayResourceSound(const std::string& name);

// The chime as 16-bit mono PCM samples at kChimeRate.
inline constexpr int kChimeRate = 22050;
std::vector<std::int16_t> LogoChimeSamples();

}  // namespace win
