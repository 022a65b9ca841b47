#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "player/swf/PlaceTypes.h"
#include "player/swf/ShapeTypes.h"
#include "player/swf/Timeline.h"
#include "player/swf/Types.h"

namespace player::swf {

struct DefineSprite {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0;
    Timeline timeline;
    // Bytes of the tags inside it: what its clips report as loaded.
    std::uint32_t byteLength = 0;
    bool operator==(const DefineSprite&) const = default;
};

// DefineBits (version 1, uses the movie's JPEGTables), DefineBitsJPEG2/3/4.
struct DefineBitsJpeg {
    std::uint16_t id = 0;
    int version = 1;
    std::vector<std::uint8_t> imageData;  // JPEG, PNG or GIF bytes
    std::vector<std::uint8_t> alphaData;  // zlib-compressed alpha plane (3 and 4)
    float deblocking = 0.0f;              // version 4
    bool operator==(const DefineBitsJpeg&) const = default;
};

enum class LosslessFormat : std::uint8_t { ColorMapped8 = 3, Rgb15 = 4, Rgb24 = 5 };

struct DefineBitsLossless {
    std::uint16_t id = 0;
    int version = 1;  // 2 carries alpha
    LosslessFormat format = LosslessFormat::Rgb24;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t colorTableSize = 0;       // entries, format 3 only
    std::vector<std::uint8_t> zlibData;     // colour table and pixels, compressed
    bool operator==(const DefineBitsLossless&) const = default;
};

struct KerningPair {
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    std::int16_t adjustment = 0;
    bool operator==(const KerningPair&) const = default;
};

struct DefineFont {
    std::uint16_t id = 0;
    int version = 1;  // 1, 2 or 3; version 3 outlines use 20x the resolution
    std::string name;
    bool bold = false;
    bool italic = false;
    bool smallText = false;
    bool shiftJis = false;
    bool ansi = false;
    std::uint8_t language = 0;
    std::vector<Shape> glyphs;
    std::vector<std::uint16_t> codes;
    bool hasLayout = false;
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t leading = 0;
    std::vector<std::int16_t> advances;
    std::vector<Rect> glyphBounds;
    std::vector<KerningPair> kerning;
    bool operator==(const DefineFont&) const = default;
};

struct GlyphEntry {
    std::uint32_t index = 0;
    std::int32_t advance = 0;
    bool operator==(const GlyphEntry&) const = default;
};

struct TextRecord {
    std::optional<std::uint16_t> fontId;
    std::optional<Rgba> color;
    std::optional<std::int16_t> xOffset;
    std::optional<std::int16_t> yOffset;
    std::uint16_t height = 0;  // with fontId
    std::vector<GlyphEntry> glyphs;
    bool operator==(const TextRecord&) const = default;
};

struct DefineText {
    std::uint16_t id = 0;
    int version = 1;  // 2 has colours with alpha
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
    bool operator==(const DefineText&) const = default;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct DefineEditText {
    std::uint16_t id = 0;
    Rect bounds;
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;
    bool readOnly = false;
    bool autoSize = false;
    bool noSelect = false;
    bool border = false;
    bool wasStatic = false;
    bool html = false;
    bool useOutlines = false;
    std::optional<std::uint16_t> fontId;
    std::optional<std::string> fontClass;
    std::uint16_t fontHeight = 0;
    std::optional<Rgba> textColor;
    std::optional<std::uint16_t> maxLength;
    bool hasLayout = false;
    TextAlign align = TextAlign::Left;
    std::uint16_t leftMargin = 0;
    std::uint16_t rightMargin = 0;
    std::uint16_t indent = 0;
    std::int16_t leading = 0;
    std::string variableName;
    std::optional<std::string> initialText;
    bool operator==(const DefineEditText&) const = default;
};

// Button state bits of a button record.
enum ButtonState : std::uint8_t {
    kButtonUp = 0x01,
    kButtonOver = 0x02,
    kButtonDown = 0x04,
    kButtonHitTest = 0x08,
};

struct ButtonRecord {
    std::uint8_t states = 0;  // ButtonState bits
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;  // identity for DefineButton (1)
    std::vector<Filter> filters;
    BlendMode blendMode = BlendMode::Normal;
    bool operator==(const ButtonRecord&) const = default;
};

// Transition bits of a button action, as stored in the file (low byte first).
enum ButtonCondition : std::uint16_t {
    kIdleToOverUp = 0x0001,
    kOverUpToIdle = 0x0002,
    kOverUpToOverDown = 0x0004,
    kOverDownToOverUp = 0x0008,
    kOverDownToOutDown = 0x0010,
    kOutDownToOverDown = 0x0020,
    kOutDownToIdle = 0x0040,
    kIdleToOverDown = 0x0080,
    kOverDownToIdle = 0x0100,
};

struct ButtonAction {
    std::uint16_t conditions = 0;  // ButtonCondition bits
    std::uint8_t keyCode = 0;      // key press condition, 0 for none
    std::vector<std::uint8_t> actions;
    bool operator==(const ButtonAction&) const = default;
};

// DefineButton (version 1: one action block run on release) and
// DefineButton2; DefineButtonCxform and DefineButtonSound are folded in.
struct DefineButton {
    std::uint16_t id = 0;
    int version = 2;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
    std::optional<ColorTransform> colorTransform;  // DefineButtonCxform
    std::vector<std::uint8_t> soundBody;           // DefineButtonSound body, empty for none
    bool operator==(const DefineButton&) const = default;
};

// DefineSound keeps its whole raw body (id included) for the sound system.
struct DefineSound {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> body;
    bool operator==(const DefineSound&) const = default;
};

// Codec ids of DefineVideoStream.
enum class VideoCodec : std::uint8_t {
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
};

// One VideoFrame tag's payload, as the codec reads it.
struct VideoFrame {
    std::uint16_t frame = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const VideoFrame&) const = default;
};

// DefineVideoStream with every VideoFrame tag the file holds for it, in
// frame order (a frame number seen twice keeps its first payload).
struct DefineVideoStream {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0;
    std::uint16_t width = 0;  // pixels
    std::uint16_t height = 0;
    // 0: as each frame says, 1: off, 2..5: stronger filters.
    std::uint8_t deblocking = 0;
    bool smoothing = false;
    std::uint8_t codec = 0;  // VideoCodec, kept raw: unknown codecs still place
    std::vector<VideoFrame> frames;
    bool operator==(const DefineVideoStream&) const = default;
};

using Character = std::variant<DefineShape, DefineMorphShape, DefineSprite, DefineBitsJpeg,
                               DefineBitsLossless, DefineFont, DefineText, DefineEditText,
                               DefineButton, DefineSound, DefineVideoStream>;

}  // namespace player::swf
