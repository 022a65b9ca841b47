/*
 * Names the numeric tag codes that TagParser and TagWriter switch on; TagReader takes a code from
 * the top ten bits of a header, and TagWriter shifts it back there.
 */
#pragma once

#include <cstdint>

namespace player::swf {

// Tag numbers of the file format that this engine reads or writes.
enum class TagCode : std::uint16_t {
    // End is code 0. TagReader::next returns false on it, and the zero 16-bit header that
    // TagWriter::defineSprite appends reads as this tag.
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    DoInitAction = 59,
    FileAttributes = 69,
    PlaceObject3 = 70,
    DoABC = 72,
    DefineFont3 = 75,
    SymbolClass = 76,
    DoABC2 = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineBitsJPEG4 = 90,
};

}  // namespace player::swf
