/*
 * Writes a text listing of a parsed movie. It starts with a header line and the exports, then the
 * main timeline, then a section for each sprite, button and edit text, in the order the characters
 * map iterates. Action bytes are disassembled and written indented under their entry. Undecodable
 * clip actions are noted inline, and the listing continues.
 */
#include "tools/swfplay/MovieListing.h"

#include <string>

#include "player/avm1/Disassembler.h"
#include "player/swf/ClipActions.h"
#include "player/swf/SwfError.h"

namespace swfplay {

namespace {

using namespace player;

// Writes each line of text behind prefix. A final newline adds no empty line and empty text writes
// nothing; for example, "a\n\nb" gives three lines, the middle one empty.
void indented(std::ostream& out, const std::string& text, const char* prefix)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out << prefix << text.substr(from, end - from) << '\n';
        from = end + 1;
    }
}

// Null means the placement names an id the movie does not define. The names are indexed by the
// variant's alternative index, so they must stay in the same order as the Character alternatives.
const char* kindOf(const swf::Character* c)
{
    if (c == nullptr)
        return "missing";
    static const char* kNames[] = {"shape", "morph", "sprite", "jpeg", "bitmap", "font",
                                   "text",  "edittext", "button", "sound"};
    return kNames[c->index()];
}

void listTimeline(const swf::Movie& movie, const swf::Timeline& timeline, std::ostream& out)
{
    for (std::size_t f = 0; f < timeline.frames.size(); ++f) {
        const auto& frame = timeline.frames[f];
        // Frames are printed numbered from 1 but stored from 0.
        out << "  frame " << f + 1;
        for (const auto& label : frame.labels)
            out << " label \"" << label << '"';
        out << '\n';
        for (const auto& tag : frame.tags) {
            if (const auto* place = std::get_if<swf::PlaceObject>(&tag)) {
                out << "    place depth " << place->depth << (place->move ? " move" : "");
                // Only placements that carry a character id show the id and the character's kind.
                if (place->characterId)
                    out << " id " << *place->characterId << " (" << kindOf(movie.character(*place->characterId))
                        << ')';
                if (place->name)
                    out << " name \"" << *place->name << '"';
                if (place->clipDepth)
                    out << " clipDepth " << *place->clipDepth;
                out << '\n';
                if (place->clipActions) {
                    try {
                        // Decoding takes the movie's version. std::hex is reset with std::dec so
                        // that later numbers print in decimal again.
                        for (const auto& action : swf::decodeClipActions(*place->clipActions, movie.header.version)) {
                            out << "      on events 0x" << std::hex << action.events << std::dec << '\n';
                            indented(out, avm1::disassemble(action.actions), "        ");
                        }
                    } catch (const swf::SwfError& e) {
                        // A SwfError ends only this placement's clip actions; the listing goes on
                        // with the next tag.
                        out << "      clip actions unreadable: " << e.what() << '\n';
                    }
                }
            } else if (const auto* remove = std::get_if<swf::RemoveObject>(&tag)) {
                out << "    remove depth " << remove->depth << '\n';
            } else if (const auto* action = std::get_if<swf::DoAction>(&tag)) {
                out << "    actions\n";
                indented(out, avm1::disassemble(action->actions), "      ");
            } else if (const auto* init = std::get_if<swf::DoInitAction>(&tag)) {
                out << "    init actions for sprite " << init->spriteId << '\n';
                indented(out, avm1::disassemble(init->actions), "      ");
            } else if (std::holds_alternative<swf::StartSound>(tag)) {
                out << "    start sound\n";
            }
        }
    }
}

}  // namespace

void listMovie(const swf::Movie& movie, std::ostream& out)
{
    // int() makes the byte-sized version print as a number rather than a character.
    out << "version " << int(movie.header.version) << " rate " << movie.header.frameRate << " frames "
        << movie.timeline.frames.size() << '\n';
    for (const auto& [name, id] : movie.exports)
        out << "export \"" << name << "\" id " << id << '\n';
    out << "main timeline\n";
    listTimeline(movie, movie.timeline, out);
    // Only sprites, buttons and edit texts get their own sections; other kinds appear only through
    // placements.
    for (const auto& [id, character] : movie.characters) {
        if (const auto* sprite = std::get_if<swf::DefineSprite>(character.get())) {
            out << "sprite " << id << '\n';
            listTimeline(movie, sprite->timeline, out);
        } else if (const auto* button = std::get_if<swf::DefineButton>(character.get())) {
            out << "button " << id << '\n';
            for (const auto& action : button->actions) {
                // The key code is widened with int() for the same reason as the version, so it
                // prints as a number.
                out << "  on conditions 0x" << std::hex << action.conditions << std::dec << " key "
                    << int(action.keyCode) << '\n';
                indented(out, avm1::disassemble(action.actions), "    ");
            }
        } else if (const auto* edit = std::get_if<swf::DefineEditText>(character.get())) {
            out << "edittext " << id << " variable \"" << edit->variableName << "\"\n";
        }
    }
}

}  // namespace swfplay
