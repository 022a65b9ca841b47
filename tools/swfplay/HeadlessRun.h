#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/display/Player.h"

namespace swfplay {

// A date as --date gives it: UTC milliseconds and the offset in minutes.
struct ClockStart {
    double utcMs = 0.0;
    int offsetMinutes = 0;
};
// "YYYY-MM-DDTHH:MM:SS+HH:MM" (local time and its offset); nullopt when malformed.
std::optional<ClockStart> parseClockStart(const std::string& text);

// One recorded input event of a test run.
struct InputEvent {
    enum class Type {
        MouseMove, MouseDown, MouseUp, MouseWheel, KeyDown, KeyUp, TextInput, TextControl, SetClipboard, FocusLost, FocusGained, Wait
    };
    Type type = Type::Wait;
    double x = 0.0;
    double y = 0.0;
    int keyCode = 0;
    int charCode = 0;
    int wheelLines = 0;  // positive: turned away from the user
    player::display::MouseButton button = player::display::MouseButton::Left;
    std::string text;  // typed or clipboard text (UTF-8)
    player::display::TextControl control = player::display::TextControl::MoveRight;
};

// What a headless run does: variables before frame 1, the virtual clock,
// frames to run, input to replay between them.
struct HeadlessRun {
    int frames = 1;
    std::vector<std::pair<std::string, std::string>> variables;
    std::optional<ClockStart> clock;
    std::vector<InputEvent> input;
    std::function<void(const std::string&)> trace;
    std::function<void(const std::string&, const std::string&)> fscommand;
    // Script errors and scripts stopped for running too long.
    std::function<void(const std::string&)> warning;
    // Called at the end of each frame (0-based), e.g. to mix its sound.
    std::function<void(int)> afterFrame;
};

// Plays the frames on the player as swfplay --headless does. Without a
// clock start the virtual clock starts at 1970 UTC.
void playHeadless(player::display::Player& player, const HeadlessRun& run);

}  // namespace swfplay
