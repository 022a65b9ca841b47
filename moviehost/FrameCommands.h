#pragma once
// The commands a frame's scripts send to the host, found without running
// them: every GetURL whose address starts with "FSCommand:" (any case). The
// engine's script machine is not yet attached to the display list, and this
// is all a saver movie needs of it to say that it is finished.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct cFrameCommand {
  std::string command;
  std::string args;
  bool operator==(const cFrameCommand&) const = default;
};

// Reads one action block; stops quietly at its end, at an End action or at
// an action whose length runs past the block.
std::vector<cFrameCommand> FrameCommandsOf(std::span<const std::uint8_t> actions);
