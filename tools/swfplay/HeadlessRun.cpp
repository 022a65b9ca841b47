/*
 * Converts a --date string into a virtual-clock start and drives a player headlessly for a fixed
 * number of frames. parseClockStart reads fixed character positions only after isValidDate has
 * confirmed the layout, then turns local wall time into UTC milliseconds. playHeadless installs
 * the clock, handlers and variables, then for each frame ticks the player, replays recorded input
 * up to the next Wait and calls afterFrame. One cursor into the input persists across frames, so
 * input left after the last frame's Wait is never delivered.
 */
#include "tools/swfplay/HeadlessRun.h"

#include <charconv>
#include <cstdint>

#include "tools/swfplay/PlayOptions.h"

namespace swfplay {

namespace {

// Parses count characters starting at from. If nothing parses, value keeps its initial 0. Callers
// pass only spans that isValidDate has already checked to be digits.
int digits(const std::string& text, std::size_t from, std::size_t count)
{
    int value = 0;
    std::from_chars(text.data() + from, text.data() + from + count, value);
    return value;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Shifts the year so it starts in March and the leap day falls at its end; for example,
    // February 2000 is counted in year 1999.
    y -= m <= 2;
    // Rounds toward minus infinity for negative years, so era indexes 400-year cycles; for
    // example, y = -1 gives era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1, where (153*m'+2)/5 accumulates the 31/30-day month
    // pattern. For example, March 1 gives 0 and January 1 (m' = 10) gives 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era spans 146097 days. Subtracting 719468 makes 1970-01-01 give 0: y = 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<ClockStart> parseClockStart(const std::string& text)
{
    // With the layout confirmed, the fields sit at offsets 0, 5, 8, 11, 14 and 17, the offset sign
    // is at 19, and the offset's hours and minutes are at 20 and 23.
    if (!isValidDate(text))
        return std::nullopt;
    std::int64_t days = daysFromCivil(digits(text, 0, 4), static_cast<unsigned>(digits(text, 5, 2)),
                                      static_cast<unsigned>(digits(text, 8, 2)));
    // Milliseconds since 1970 read as local wall-clock time, before the offset is removed.
    double localMs = (static_cast<double>(days) * 86400.0 + digits(text, 11, 2) * 3600.0 +
                      digits(text, 14, 2) * 60.0 + digits(text, 17, 2)) *
                     1000.0;
    int offset = digits(text, 20, 2) * 60 + digits(text, 23, 2);
    if (text[19] == '-')
        offset = -offset;
    // UTC is local time minus the offset. For example, "1970-01-01T01:00:00+01:00" gives local
    // 3600000 ms, an offset of 60 minutes and utcMs 0.
    return ClockStart{localMs - offset * 60000.0, offset};
}

void playHeadless(player::display::Player& player, const HeadlessRun& run)
{
    // Without a clock, the default ClockStart gives 0 ms UTC with a zero offset.
    ClockStart start = run.clock.value_or(ClockStart{});
    player.useVirtualClock(start.utcMs, start.offsetMinutes);
    // Each handler is installed only when it is set, so an empty std::function leaves the player's
    // current handler in place.
    if (run.trace)
        player.setTraceHandler(run.trace);
    if (run.fscommand)
        player.setFsCommandHandler(run.fscommand);
    if (run.warning)
        player.setWarningHandler(run.warning);
    // Variables are set before the first tick, so scripts see them on frame 1.
    for (const auto& [name, value] : run.variables)
        player.setVariable(name, value);
    // This cursor persists across frames, so each frame resumes just after the Wait that ended the
    // previous frame's input.
    std::size_t next = 0;
    for (int frame = 0; frame < run.frames; ++frame) {
        player.tick();
        // Input recorded up to the next wait goes in before the next frame.
        while (next < run.input.size()) {
            const InputEvent& event = run.input[next++];
            using Type = InputEvent::Type;
            // The Wait itself is consumed. If the script has fewer Waits than there are frames,
            // the events after the last Wait all go in together and later frames get no input.
            if (event.type == Type::Wait)
                break;
            switch (event.type) {
            case Type::MouseMove: player.mouseMove(event.x, event.y, true); break;
            // For a button press or release, the pointer is first moved to the event's position so
            // the press or release happens there.
            case Type::MouseDown:
                player.mouseMove(event.x, event.y);
                player.mouseDown(event.button);
                break;
            case Type::MouseUp:
                player.mouseMove(event.x, event.y);
                player.mouseUp(event.button);
                break;
            case Type::MouseWheel: player.mouseWheel(event.wheelLines); break;
            case Type::KeyDown: {
                // Text typed before the next key or wait is what this key typed.
                bool textFollows = false;
                // The scan stops at the first TextInput, KeyDown, KeyUp or Wait; mouse events in
                // between do not stop it. For example, KeyDown, MouseMove, TextInput sets
                // textFollows, while KeyDown, KeyUp, TextInput does not.
                for (std::size_t i = next; i < run.input.size(); ++i) {
                    Type t = run.input[i].type;
                    if (t == Type::TextInput)
                        textFollows = true;
                    if (t == Type::TextInput || t == Type::KeyDown || t == Type::KeyUp || t == Type::Wait)
                        break;
                }
                player.keyDown(event.keyCode, event.charCode, textFollows);
                break;
            }
            case Type::KeyUp: player.keyUp(event.keyCode, event.charCode); break;
            case Type::TextInput: player.textInput(event.text); break;
            case Type::TextControl: player.textControl(event.control); break;
            case Type::SetClipboard: player.setClipboard(event.text); break;
            case Type::FocusLost: player.scripts().windowFocus(false); break;
            case Type::FocusGained: player.scripts().windowFocus(true); break;
            // This case is never reached, because a Wait breaks out of the loop above. It keeps
            // the switch covering every enumerator.
            case Type::Wait: break;
            }
        }
        // Called with the 0-based frame index after the frame has ticked and its input has been
        // replayed.
        if (run.afterFrame)
            run.afterFrame(frame);
    }
}

}  // namespace swfplay
