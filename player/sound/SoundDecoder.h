#pragma once

#include <optional>
#include <string>

#include "player/sound/DecodeLimits.h"
#include "player/sound/PcmBuffer.h"
#include "player/sound/SoundTags.h"

namespace player::sound {

// Decodes a whole DefineSound. Returns nothing, with the reason in `error`,
// when the codec is not supported or the data holds no sound at all.
std::optional<PcmBuffer> decodeSound(const DefineSoundTag& tag, const DecodeLimits& limits,
                                     std::string& error);

// Turns a 5.5 kHz sound into 11025 Hz by doubling every frame: the 5.5 kHz
// rate is really 5512.5 Hz, which no whole-number rate holds.
void doubleFrames(PcmBuffer& pcm);

}  // namespace player::sound
