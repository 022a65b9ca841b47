/*
 * Turns a movie file into a Movie. openContainer unwraps and decompresses the file, the stage
 * rectangle, frame rate and frame count are read, then a TimelineBuilder walks the main timeline's
 * tags, starting a nested builder for each DefineSprite. Every builder collects display tags into
 * a pending frame that is pushed at ShowFrame. Definitions, exports, imports and file-wide
 * settings reach the shared Movie only from the top-level builder. An error inside one tag is
 * added to problems and reading goes on, except for the ActionScript 3 refusals. VideoFrame
 * payloads from all builders are attached to their streams only after the whole walk.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <variant>

#include "player/swf/ByteCursor.h"
#include "player/swf/Movie.h"
#include "player/swf/RecordReader.h"
#include "player/swf/SwfError.h"
#include "player/swf/TagCode.h"
#include "player/swf/TagParser.h"
#include "player/swf/TagReader.h"
#include "player/swf/VideoTags.h"

namespace player::swf {

namespace {

// Bit in the FileAttributes byte that marks an ActionScript 3 movie.
constexpr std::uint32_t kActionScript3Flag = 0x08;

// VideoFrame payloads by stream id, then frame number, gathered from every
// timeline and handed to their streams once the whole file is read, so
// that each stream is copied once rather than once per frame.
using VideoFrames = std::map<std::uint16_t, std::map<std::uint16_t, std::vector<std::uint8_t>>>;

class TimelineBuilder {
public:
    // movie and videoFrames are shared by the main builder and every nested sprite builder;
    // timeline is the one this builder fills.
    TimelineBuilder(Movie& movie, Timeline& timeline, bool topLevel, VideoFrames& videoFrames)
        : movie_(movie), timeline_(timeline), topLevel_(topLevel), videoFrames_(videoFrames)
    {
    }

    void run(ByteCursor& tags)
    {
        TagReader reader(tags);
        Tag tag;
        bool ended = false;
        for (;;) {
            try {
                // Sampled before next(): if next() returns false while bytes remained, an end tag
                // was read, which is what makes the timeline complete.
                bool atEnd = tags.atEnd();
                if (!reader.next(tag)) {
                    ended = !atEnd;
                    break;
                }
            } catch (const SwfError& error) {
                // A tag header that cannot be read ends the timeline, as the position of the
                // following tag is unknown.
                movie_.problems.emplace_back(error.what());
                break;
            }
            try {
                handle(tag);
            } catch (const SwfError& error) {
                // Any SwfError from FileAttributes or DoABC tags propagates, so the whole parse
                // fails instead of going on.
                if (isRefusal(tag))
                    throw;
                movie_.problems.emplace_back(error.inTag(tag.code).what());
            }
        }
        // Tags or labels after the last ShowFrame are kept as an open last frame. A timeline that
        // showed no frame still gets one, so frames is never empty after run.
        bool trailing = !pending_.tags.empty() || !pending_.labels.empty();
        timeline_.complete = ended && !trailing;
        timeline_.lastFrameOpen = trailing;
        if (trailing || timeline_.frames.empty())
            timeline_.frames.push_back(std::move(pending_));
    }

private:
    static bool isRefusal(const Tag& tag)
    {
        auto code = static_cast<TagCode>(tag.code);
        return code == TagCode::FileAttributes || code == TagCode::DoABC ||
               code == TagCode::DoABC2;
    }

    void define(std::uint16_t id, Character&& character)
    {
        // Sprite builders never define; the sprite itself is defined by the top-level builder once
        // its frames are read.
        if (!topLevel_)
            return;  // definitions belong to the main timeline only
        // The first definition of an id wins, as later ones are ignored by players.
        movie_.characters.try_emplace(id, std::make_shared<const Character>(std::move(character)));
    }

    // The main timeline plays as it loads: a frame can only show what the
    // file defined before it. A placement of a later character shows
    // nothing (a move keeps the object it finds). A sprite's frames run
    // once the whole sprite is known, so they are left as they are.
    bool placeable(PlaceObject& place) const
    {
        // Sprite frames and placements without a character id pass unchanged.
        if (!topLevel_ || !place.characterId)
            return true;
        std::uint16_t id = *place.characterId;
        if (movie_.characters.count(id) != 0)
            return true;
        for (const auto& imported : movie_.imports)
            for (const auto& name : imported.names)
                if (name.first == id)
                    return true;
        // The id is dropped. A move still applies to the object already at its depth, while a new
        // placement of an unknown id is left out.
        place.characterId.reset();
        return place.move;
    }

    void handle(Tag& tag)
    {
        auto code = static_cast<TagCode>(tag.code);
        ByteCursor& body = tag.body;
        switch (code) {
        case TagCode::ShowFrame:
            // pending_ is reset after the move so the next frame starts empty.
            timeline_.frames.push_back(std::move(pending_));
            pending_ = {};
            break;
        case TagCode::PlaceObject:
        case TagCode::PlaceObject2:
        case TagCode::PlaceObject3: {
            PlaceObject place = parse::placeObject(code, body);
            if (!placeable(place))
                break;
            pending_.tags.emplace_back(std::move(place));
            break;
        }
        case TagCode::RemoveObject:
        case TagCode::RemoveObject2:
            pending_.tags.emplace_back(parse::removeObject(code, body));
            break;
        case TagCode::DoAction:
            pending_.tags.emplace_back(parse::doAction(body));
            break;
        case TagCode::DoInitAction:
            pending_.tags.emplace_back(parse::doInitAction(body));
            break;
        case TagCode::SetBackgroundColor:
            pending_.tags.emplace_back(parse::setBackgroundColor(body));
            break;
        case TagCode::FrameLabel:
            pending_.labels.push_back(parse::frameLabel(body));
            break;
        case TagCode::FileAttributes:
            if (topLevel_) {
                // Only the first byte of the attributes is read.
                movie_.fileAttributes = body.u8();
                if (movie_.fileAttributes & kActionScript3Flag)
                    throw SwfError("ActionScript 3 movies are not supported", tag.offset,
                                   tag.code);
            }
            break;
        case TagCode::ScriptLimits:
            if (topLevel_) {
                movie_.scriptLimits.maxRecursion = body.u16();
                movie_.scriptLimits.timeoutSeconds = body.u16();
            }
            break;
        case TagCode::DoABC:
        case TagCode::DoABC2:
            throw SwfError("ActionScript 3 movies are not supported", tag.offset, tag.code);
        case TagCode::JPEGTables:
            // Only the first JPEGTables of the main timeline is kept.
            if (topLevel_ && movie_.jpegTables.empty()) {
                auto bytes = body.rest();
                movie_.jpegTables.assign(bytes.begin(), bytes.end());
            }
            break;
        case TagCode::DefineShape:
        case TagCode::DefineShape2:
        case TagCode::DefineShape3:
        case TagCode::DefineShape4: {
            auto def = parse::defineShape(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineMorphShape:
        case TagCode::DefineMorphShape2: {
            auto def = parse::defineMorphShape(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineBits:
        case TagCode::DefineBitsJPEG2:
        case TagCode::DefineBitsJPEG3:
        case TagCode::DefineBitsJPEG4: {
            auto def = parse::defineBitsJpeg(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineBitsLossless:
        case TagCode::DefineBitsLossless2: {
            auto def = parse::defineBitsLossless(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineFont:
        case TagCode::DefineFont2:
        case TagCode::DefineFont3: {
            auto def = parse::defineFont(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineText:
        case TagCode::DefineText2: {
            auto def = parse::defineText(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineEditText: {
            auto def = parse::defineEditText(body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineSprite:
            // A sprite defined inside a sprite is skipped.
            if (topLevel_)
                defineSprite(body);
            break;
        case TagCode::DefineButton:
        case TagCode::DefineButton2: {
            auto def = parse::defineButton(code, body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::DefineButtonCxform: {
            std::uint16_t id = body.u16();
            auto cxform = read::colorTransform(body, false);
            amend<DefineButton>(id, [&](DefineButton& button) { button.colorTransform = cxform; });
            break;
        }
        case TagCode::DefineButtonSound: {
            // The copy keeps the id bytes in soundBody; idReader reads from its own cursor over
            // the same bytes.
            auto bytes = body.rest();
            ByteCursor idReader(bytes);
            std::uint16_t id = idReader.u16();
            amend<DefineButton>(id, [&](DefineButton& button) { button.soundBody.assign(bytes.begin(), bytes.end()); });
            break;
        }
        case TagCode::DefineFontInfo:
        case TagCode::DefineFontInfo2: {
            // The id is read through a copy so that body still starts at the id when
            // defineFontInfo reads it.
            ByteCursor peek = body;
            std::uint16_t id = peek.u16();
            amend<DefineFont>(id, [&](DefineFont& font) { parse::defineFontInfo(code, body, font); });
            break;
        }
        case TagCode::DefineSound: {
            // As with button sounds, the stored body starts with the id.
            auto bytes = body.rest();
            DefineSound sound;
            ByteCursor idReader(bytes);
            sound.id = idReader.u16();
            sound.body.assign(bytes.begin(), bytes.end());
            define(sound.id, std::move(sound));
            break;
        }
        case TagCode::DefineVideoStream: {
            auto def = parse::defineVideoStream(body);
            define(def.id, std::move(def));
            break;
        }
        case TagCode::VideoFrame: {
            auto addressed = parse::videoFrame(body);
            // The first payload of a frame number wins, like the first definition of an id.
            videoFrames_[addressed.streamId].try_emplace(addressed.frame.frame,
                                                         std::move(addressed.frame.data));
            break;
        }
        case TagCode::ExportAssets:
            // A name exported twice stands for the later character.
            if (topLevel_)
                for (auto& [id, name] : parse::exportAssets(body))
                    movie_.exports.insert_or_assign(std::move(name), id);
            break;
        case TagCode::ImportAssets:
        case TagCode::ImportAssets2:
            if (topLevel_) {
                auto imported = parse::importAssets(code, body);
                // The frame index is the count of frames already completed, i.e. the 0-based frame
                // holding this tag.
                movie_.imports.push_back({std::move(imported.url), std::move(imported.names),
                                          timeline_.frames.size()});
            }
            break;
        case TagCode::StartSound:
        case TagCode::StartSound2:
            // The flag tells the two StartSound tags apart; the body is kept raw.
            pending_.tags.emplace_back(StartSound{code == TagCode::StartSound2, copyRest(body)});
            break;
        case TagCode::SoundStreamHead:
        case TagCode::SoundStreamHead2:
            pending_.tags.emplace_back(SoundStreamHead{copyRest(body)});
            break;
        case TagCode::SoundStreamBlock:
            pending_.tags.emplace_back(SoundStreamBlock{copyRest(body)});
            break;
        default:
            break;  // tags this engine does not use yet
        }
    }

    static std::vector<std::uint8_t> copyRest(ByteCursor& body)
    {
        auto bytes = body.rest();
        return {bytes.begin(), bytes.end()};
    }

    // Tags that add to an earlier definition (button colours and sounds, font
    // info) replace it with an amended copy; an unknown id or a character of
    // another kind is ignored.
    template <class Kind, class Change>
    void amend(std::uint16_t id, Change&& change)
    {
        if (!topLevel_)
            return;
        auto it = movie_.characters.find(id);
        if (it == movie_.characters.end())
            return;
        // A character of another kind under this id fails get_if and is left as it is.
        const auto* existing = std::get_if<Kind>(it->second.get());
        if (existing == nullptr)
            return;
        // Stored characters are const behind shared pointers, so a changed copy replaces the
        // pointer and holders of the old one keep the old value.
        Kind amended = *existing;
        change(amended);
        it->second = std::make_shared<const Character>(std::move(amended));
    }

    void defineSprite(ByteCursor& body)
    {
        DefineSprite sprite;
        sprite.id = body.u16();
        sprite.frameCount = body.u16();
        // The length counts what follows the id and frame count, i.e. the sprite's tag data.
        sprite.byteLength = static_cast<std::uint32_t>(body.remaining());
        // The nested builder reads the sprite's tags into sprite.timeline with topLevel false,
        // sharing the movie and the video frame map.
        TimelineBuilder inner(movie_, sprite.timeline, false, videoFrames_);
        inner.run(body);
        define(sprite.id, std::move(sprite));
    }

    Movie& movie_;
    Timeline& timeline_;
    bool topLevel_;
    VideoFrames& videoFrames_;
    Frame pending_;
};

// Frames of ids that are no video stream are dropped.
void attachVideoFrames(Movie& movie, VideoFrames& videoFrames)
{
    for (auto& [id, frames] : videoFrames) {
        auto it = movie.characters.find(id);
        if (it == movie.characters.end())
            continue;
        const auto* stream = std::get_if<DefineVideoStream>(it->second.get());
        if (stream == nullptr)
            continue;
        DefineVideoStream filled = *stream;
        // The inner map is ordered by frame number, so frames are appended in ascending order.
        filled.frames.reserve(frames.size());
        for (auto& [number, data] : frames)
            filled.frames.push_back({number, std::move(data)});
        it->second = std::make_shared<const Character>(std::move(filled));
    }
}

}  // namespace

Movie parseMovie(std::span<const std::uint8_t> file, const ContainerLimits& limits)
{
    Container container = openContainer(file, limits);
    Movie movie;
    MovieHeader& header = movie.header;
    header.compression = container.compression;
    header.version = container.version;
    header.declaredLength = container.declaredLength;
    // The whole file counted as far as it really decoded; e.g. declared 5000 with a 3000-byte body
    // gives 3008.
    header.availableLength = static_cast<std::uint32_t>(
        std::min<std::size_t>(container.declaredLength, 8 + container.body.size()));
    // Clamped so a file above 4 GiB cannot wrap the 32-bit field.
    header.fileLength = static_cast<std::uint32_t>(std::min<std::size_t>(file.size(), std::numeric_limits<std::uint32_t>::max()));
    // Checked after the container opens, since the version comes from its header.
    if (header.version > kHighestSwfVersion)
        throw SwfError("file version " + std::to_string(header.version) +
                           " is newer than this player supports",
                       3);
    if (container.truncated)
        movie.problems.push_back(container.truncation);

    ByteCursor in(container.body, 8);
    header.stage = read::rect(in);
    // The rate is 8.8 fixed point; e.g. 0x1800 reads as 24.0 frames per second.
    header.frameRate = in.u16() / 256.0;
    header.frameCount = in.u16();
    VideoFrames videoFrames;
    TimelineBuilder builder(movie, movie.timeline, true, videoFrames);
    builder.run(in);
    // Run after every builder has finished, so frames from inside sprites also reach streams
    // defined at top level.
    attachVideoFrames(movie, videoFrames);
    return movie;
}

}  // namespace player::swf
