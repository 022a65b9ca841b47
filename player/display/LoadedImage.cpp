#include "player/display/LoadedImage.h"

#include <algorithm>

#include "player/swf/MovieWriter.h"
#include "player/swf/TagWriter.h"

namespace player::display {

namespace {

std::uint32_t bigEndian(std::span<const std::uint8_t> b, std::size_t at, int count)
{
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The frame header (SOFn) of a JPEG file carries its size; the markers
// before it are skipped by their lengths.
std::optional<LoadedImage::Size> jpegSize(std::span<const std::uint8_t> b)
{
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::uint32_t length = bigEndian(b, at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size())
                return std::nullopt;
            return LoadedImage::Size{bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
        }
        if (length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<LoadedImage::Size> LoadedImage::sizeOf(std::span<const std::uint8_t> bytes)
{
    std::optional<Size> size;
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) && bytes.size() >= 24)
        size = Size{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
    else if ((startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'})) &&
             bytes.size() >= 10)
        size = Size{static_cast<std::uint32_t>(bytes[6] | bytes[7] << 8),
                    static_cast<std::uint32_t>(bytes[8] | bytes[9] << 8)};
    else if (startsWith(bytes, {0xFF, 0xD8}))
        size = jpegSize(bytes);
    if (!size || size->width == 0 || size->height == 0 || size->width > kMaxSide || size->height > kMaxSide)
        return std::nullopt;
    return size;
}

std::optional<std::vector<std::uint8_t>> LoadedImage::movieOf(std::span<const std::uint8_t> bytes,
                                                              std::uint8_t version)
{
    const auto size = sizeOf(bytes);
    if (!size)
        return std::nullopt;
    constexpr int kTwips = 20;
    const auto w = static_cast<std::int32_t>(size->width) * kTwips;
    const auto h = static_cast<std::int32_t>(size->height) * kTwips;
    swf::TagWriter tags;
    swf::DefineBitsJpeg bitmap;
    bitmap.id = 1;
    bitmap.version = 2;
    bitmap.imageData.assign(bytes.begin(), bytes.end());
    tags.defineBitsJpeg(bitmap);
    // A rectangle filled with the picture, one pixel to twenty twips and
    // drawn without smoothing, as loaded pictures are by default.
    swf::DefineShape shape;
    shape.id = 2;
    shape.version = 1;
    shape.bounds = {0, w, 0, h};
    swf::FillStyle fill;
    fill.type = swf::FillType::ClippedBitmapHard;
    fill.bitmapId = 1;
    fill.matrix = {kTwips, 0.0, 0.0, kTwips, 0.0, 0.0};
    shape.shape.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = 0;
    start.moveY = 0;
    start.fill1 = 1;
    shape.shape.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h}, swf::StraightEdge{-w, 0},
                           swf::StraightEdge{0, -h}};
    tags.defineShape(shape);
    swf::PlaceObject place;
    place.depth = 1;
    place.characterId = 2;
    place.matrix = swf::Matrix{};
    tags.placeObject(place);
    tags.showFrame();
    swf::MovieWriterHeader header;
    header.version = version;
    header.stage = {0, w, 0, h};
    return swf::writeMovie(header, tags);
}

}  // namespace player::display
