#include "player/swf/ClipActions.h"

#include "player/swf/ByteCursor.h"
#include "player/swf/ByteWriter.h"

namespace player::swf {

namespace {

bool wideEvents(int swfVersion) { return swfVersion >= 6; }

std::uint32_t readEvents(ByteCursor& in, int swfVersion)
{
    return wideEvents(swfVersion) ? in.u32() : in.u16();
}

void writeEvents(ByteWriter& out, std::uint32_t events, int swfVersion)
{
    if (wideEvents(swfVersion))
        out.u32(events);
    else
        out.u16(static_cast<std::uint16_t>(events));
}

}  // namespace

std::vector<ClipAction> decodeClipActions(std::span<const std::uint8_t> bytes, int swfVersion)
{
    ByteCursor in(bytes);
    std::vector<ClipAction> result;
    in.u16();  // reserved
    // The union of all events: a record's event missing from it never
    // fires, as the player consults the union first.
    const std::uint32_t all = readEvents(in, swfVersion);
    // Every record takes at least its event field and size, so the loop ends
    // with the data even when the end marker is missing.
    // Some tools end the list with a marker too short for the version's
    // event field: what is left then is no record and the list is complete.
    const std::size_t eventBytes = wideEvents(swfVersion) ? 4 : 2;
    while (in.remaining() >= eventBytes) {
        std::uint32_t events = readEvents(in, swfVersion);
        if (events == 0)
            break;
        std::uint32_t size = in.u32();
        ByteCursor record = in.sub(size);
        ClipAction action;
        action.events = events & all;
        if ((events & kEventKeyPress) != 0 && !record.atEnd())
            action.keyCode = record.u8();
        auto code = record.rest();
        action.actions.assign(code.begin(), code.end());
        result.push_back(std::move(action));
    }
    return result;
}

std::vector<std::uint8_t> encodeClipActions(const std::vector<ClipAction>& actions, int swfVersion)
{
    ByteWriter out;
    out.u16(0);
    std::uint32_t all = 0;
    for (const auto& action : actions)
        all |= action.events;
    writeEvents(out, all, swfVersion);
    for (const auto& action : actions) {
        writeEvents(out, action.events, swfVersion);
        bool key = (action.events & kEventKeyPress) != 0;
        out.u32(static_cast<std::uint32_t>(action.actions.size() + (key ? 1 : 0)));
        if (key)
            out.u8(action.keyCode);
        out.bytes(action.actions);
    }
    writeEvents(out, 0, swfVersion);
    return out.data();
}

}  // namespace player::swf
