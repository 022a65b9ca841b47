// Records and tags written by the writer and read back by the parser.
#include <gtest/gtest.h>

#include "player/swf/ByteCursor.h"
#include "player/swf/ByteWriter.h"
#include "player/swf/RecordReader.h"
#include "player/swf/RecordWriter.h"
#include "player/swf/SwfError.h"
#include "player/swf/TagParser.h"
#include "player/swf/TagReader.h"
#include "player/swf/TagWriter.h"

using namespace player::swf;

namespace {

// Parses the single tag a TagWriter produced with the given parser.
template <typename Parse>
auto reparse(const TagWriter& tags, Parse parse)
{
    // Reads the first tag header from the writer's bytes; the cursor and reader are local, so each
    // call parses a fresh copy of the output.
    ByteCursor stream(tags.bytes());
    TagReader reader(stream);
    Tag tag;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void and this one returns the parsed value.
    EXPECT_TRUE(reader.next(tag));
    // The code is passed through because one parser serves several tag versions and picks the
    // layout from it. The body cursor is shared, so the check below sees how far the parser
    // advanced.
    auto result = parse(static_cast<TagCode>(tag.code), tag.body);
    // Catches a writer and parser that disagree on a record's length: leftover bytes mean the
    // parser stopped early, even when the parsed value compares equal.
    EXPECT_TRUE(tag.body.atEnd()) << "tag body not fully consumed";
    // Returned even after a failed expectation, so the caller's comparison can still report the
    // difference.
    return result;
}

// Every field except the colour keeps its FillStyle default, so fills made here differ only by
// colour.
FillStyle solid(Rgba color)
{
    FillStyle fill;
    fill.color = color;
    return fill;
}

}  // namespace

TEST(SwfRecords, MatrixCxformAndRectRoundTrip)
{
    // Covers the default matrix, scale terms of both signs, fractional skew terms and large
    // translations of both signs.
    const Matrix matrices[] = {{}, {2.5, 0, 0, -0.5, 100, -200}, {0.7071, 0.7071, -0.7071, 0.7071, 0, 0},
                               {1, 0.25, 0, 1, -16384, 16383}};
    for (const auto& m : matrices) {
        ByteWriter out;
        write::matrix(out, m);
        ByteCursor in(out.data());
        Matrix back = read::matrix(in);
        // Scale and skew terms come back only approximately, hence the 1e-4 tolerance.
        // Translations must match exactly.
        EXPECT_NEAR(back.a, m.a, 1e-4);
        EXPECT_NEAR(back.b, m.b, 1e-4);
        EXPECT_NEAR(back.c, m.c, 1e-4);
        EXPECT_NEAR(back.d, m.d, 1e-4);
        EXPECT_EQ(back.tx, m.tx);
        EXPECT_EQ(back.ty, m.ty);
        // The reader has to stop exactly where the writer's bytes end, or the next record in a
        // real tag would start at the wrong place.
        EXPECT_TRUE(in.atEnd());
    }
    // Covers the default transform, multipliers only, and adds of both signs up to 255 in
    // magnitude.
    const ColorTransform transforms[] = {{}, {0.5, 1, 2, 0.25, 0, 0, 0, 0}, {1, 1, 1, 1, -255, 10, 255, -3}};
    for (const auto& cx : transforms) {
        for (bool alpha : {false, true}) {
            ColorTransform expected = cx;
            // When alpha is not written, the reader returns the neutral alpha terms instead of the
            // input's. For example, the second transform's aMul of 0.25 reads back as 1 and its
            // aAdd as 0.
            if (!alpha) {
                expected.aMul = 1;
                expected.aAdd = 0;
            }
            ByteWriter out;
            write::colorTransform(out, cx, alpha);
            ByteCursor in(out.data());
            EXPECT_EQ(read::colorTransform(in, alpha), expected);
        }
    }
    ByteWriter out;
    // A rectangle with one negative edge and one large edge; it must compare equal as a whole.
    write::rect(out, Rect{-20, 11000, 0, 8000});
    ByteCursor in(out.data());
    EXPECT_EQ(read::rect(in), (Rect{-20, 11000, 0, 8000}));
}

TEST(SwfRecords, ShapesOfEveryVersionRoundTrip)
{
    FillStyle linear;
    // A gradient fill with three stops, a non-default spread and interpolation, and a scaled,
    // translated matrix.
    linear.type = FillType::LinearGradient;
    linear.matrix = {0.5, 0, 0, 0.5, 1000, 1000};
    linear.gradient.spread = SpreadMode::Reflect;
    linear.gradient.interpolation = InterpolationMode::Linear;
    linear.gradient.stops = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}};
    // A copy of the linear fill, so it differs only in type and the negative focal point.
    FillStyle focal = linear;
    focal.type = FillType::FocalGradient;
    focal.gradient.focalPoint = -0.75f;
    FillStyle bitmap;
    bitmap.type = FillType::ClippedBitmapHard;
    bitmap.bitmapId = 7;
    bitmap.matrix = {20, 0, 0, 20, 0, 0};

    // A plain line with only a width and a colour, the form every shape version can store.
    LineStyle thick;
    thick.width = 100;
    thick.color = {1, 2, 3, 255};
    // Starts from the plain line and changes every optional field, so each flag and the miter
    // limit must survive the round trip.
    LineStyle styled = thick;
    styled.startCap = CapStyle::None;
    styled.endCap = CapStyle::Square;
    styled.join = JoinStyle::Miter;
    styled.miterLimit = 2.5f;
    styled.noHScale = true;
    styled.pixelHinting = true;
    styled.noClose = true;
    styled.fill = linear;
    styled.color = {};  // a filled line stores no colour

    // Moves the pen and selects a fill and a line from the shape's own style arrays.
    StyleChange start;
    start.moveX = 100;
    start.moveY = -100;
    start.fill1 = 1;
    start.line = 1;
    // Carries its own style arrays, three solid fills and an empty line list, and selects a fill
    // from them while setting the line index to 0.
    StyleChange restyle;
    restyle.newStyles = StyleArrays{{solid({9, 9, 9, 255}), solid({8, 8, 8, 255}), solid({7, 7, 7, 255})}, {}};
    restyle.fill0 = 3;
    restyle.line = 0;

    // Each version's shape gets only the features that version is expected to store, so
    // whole-struct equality can be required for all four.
    for (int version = 1; version <= 4; ++version) {
        DefineShape def;
        def.id = 42;
        def.version = version;
        def.bounds = {0, 2000, 0, 2000};
        def.shape.styles.fills = {solid({10, 20, 30, 255}), linear};
        // Translucent solid fills are only tried from version 3 onward. Lower versions keep the
        // opaque 255.
        if (version >= 3)
            def.shape.styles.fills[0].color.a = 77;
        // Only version 4 gets edge bounds, the winding flag, the focal and bitmap fills and the
        // fully styled line.
        if (version == 4) {
            def.edgeBounds = {10, 1990, 10, 1990};
            def.usesFillWindingRule = true;
            def.shape.styles.fills.push_back(focal);
            def.shape.styles.fills.push_back(bitmap);
            def.shape.styles.lines = {thick, styled};
        } else {
            def.shape.styles.lines = {thick};
        }
        // Below version 3 the gradient stops must be opaque to compare equal. For example, the
        // middle stop's alpha of 128 becomes 255.
        if (version < 3)
            for (auto& stop : def.shape.styles.fills[1].gradient.stops)
                stop.color.a = 255;
        // Horizontal, vertical and diagonal edges of both signs, including a large 60000 delta and
        // a small (-3, 5) one, plus one curve.
        def.shape.records = {start, StraightEdge{1000, 0}, StraightEdge{0, -60000},
                             StraightEdge{-3, 5}, CurvedEdge{10, -10, -1000, 500}};
        // The record carrying new style arrays is only added from version 2 onward.
        if (version >= 2)
            def.shape.records.push_back(restyle);
        def.shape.records.push_back(StraightEdge{-997, 59505});

        TagWriter tags;
        tags.defineShape(def);
        // The message names the failing version, since all four versions run in one test.
        EXPECT_EQ(reparse(tags, parse::defineShape), def) << "version " << version;
    }
}

TEST(SwfRecords, MorphShapeRoundTrip)
{
    // Version 2 adds the join style and a line filled by a fill style. Version 1 lines keep only
    // widths and colours.
    for (int version = 1; version <= 2; ++version) {
        DefineMorphShape morph;
        morph.id = 3;
        morph.version = version;
        morph.startBounds = {0, 100, 0, 100};
        morph.endBounds = {0, 200, 0, 300};
        MorphFillStyle fill;
        fill.startColor = {255, 0, 0, 255};
        fill.endColor = {0, 0, 255, 128};
        MorphFillStyle gradient;
        gradient.type = FillType::FocalGradient;
        gradient.startMatrix = {0.125, 0, 0, 0.125, 0, 0};
        gradient.endMatrix = {0.25, 0, 0, 0.25, 50, 50};
        // Two stops, so the focal gradient carries matrices, stops and focal points that all
        // differ between start and end.
        gradient.stops = {{{0, {0, 0, 0, 255}}, {10, {255, 255, 255, 255}}}};
        gradient.startFocalPoint = 0.5f;
        gradient.endFocalPoint = -0.5f;
        morph.fills = {fill, gradient};
        MorphLineStyle line;
        line.startWidth = 20;
        line.endWidth = 200;
        line.startColor = {1, 1, 1, 255};
        line.endColor = {2, 2, 2, 255};
        if (version == 2) {
            line.join = JoinStyle::Bevel;
            line.fill = fill;
            line.startColor = line.endColor = {};  // not stored with a fill
        }
        morph.lines = {line};
        StyleChange start;
        start.moveX = 0;
        start.moveY = 0;
        start.fill0 = 2;
        start.line = 1;
        // Sets only a move. The end records reuse the start records' edge kinds with larger
        // deltas.
        StyleChange endMove;
        endMove.moveX = 5;
        endMove.moveY = 5;
        morph.startRecords = {start, StraightEdge{100, 0}, CurvedEdge{0, 50, -100, 50}};
        morph.endRecords = {endMove, StraightEdge{200, 0}, CurvedEdge{0, 150, -200, 150}};
        TagWriter tags;
        tags.defineMorphShape(morph);
        DefineMorphShape back = reparse(tags, parse::defineMorphShape);
        // Comparing the parts first points a failure at the part that differs, before the
        // whole-struct check below.
        EXPECT_EQ(back.fills, morph.fills);
        EXPECT_EQ(back.lines, morph.lines);
        EXPECT_EQ(back.startRecords, morph.startRecords);
        EXPECT_EQ(back.endRecords, morph.endRecords);
        EXPECT_EQ(back, morph);
    }
}

TEST(SwfRecords, PlaceObjectVariantsRoundTrip)
{
    // A version-1 placement with a character, matrix and colour transform.
    PlaceObject v1;
    v1.version = 1;
    v1.characterId = 5;
    v1.depth = 2;
    v1.matrix = Matrix{1, 0, 0, 1, 20, 40};
    v1.colorTransform = ColorTransform{0.5, 0.5, 0.5, 1, 10, 0, 0, 0};

    // A placement with only a depth, the move flag and a ratio, so every optional field is absent.
    PlaceObject move;
    move.depth = 9;
    move.move = true;
    move.ratio = 32768;

    // A version-3 placement that sets every optional field, including five filters of different
    // types and raw clip action bytes.
    PlaceObject v3;
    v3.version = 3;
    v3.depth = 1;
    v3.characterId = 1;
    v3.matrix = Matrix{};
    v3.colorTransform = ColorTransform{1, 1, 1, 0.5, 0, 0, 0, -20};
    v3.name = "clip";
    v3.clipDepth = 10;
    v3.className = "Thing";
    Filter blur;
    blur.blurX = 4.5;
    blur.blurY = 2;
    blur.passes = 3;
    Filter shadow;
    shadow.type = FilterType::DropShadow;
    shadow.color = {0, 0, 0, 128};
    shadow.blurX = shadow.blurY = 5;
    shadow.angle = 0.785;
    shadow.distance = 4;
    shadow.strength = 1;
    shadow.inner = true;
    shadow.passes = 1;
    Filter bevel;
    bevel.type = FilterType::GradientBevel;
    bevel.gradientColors = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    bevel.gradientRatios = {0, 255};
    bevel.onTop = true;
    bevel.passes = 2;
    Filter matrix;
    matrix.type = FilterType::ColorMatrix;
    // Twenty values, all 0.5.
    matrix.matrix.assign(20, 0.5f);
    Filter convolution;
    convolution.type = FilterType::Convolution;
    // One row of three columns, matching the three values of the matrix below.
    convolution.matrixColumns = 3;
    convolution.matrixRows = 1;
    convolution.matrix = {1, 2, 1};
    convolution.divisor = 4;
    convolution.clamp = true;
    v3.filters = std::vector<Filter>{blur, shadow, bevel, matrix, convolution};
    v3.blendMode = BlendMode::Multiply;
    v3.cacheAsBitmap = 1;
    v3.visible = false;
    v3.backgroundColor = Rgba{1, 2, 3, 255};
    v3.clipActions = std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0};

    // All three variants go through the same writer and parser path.
    for (const auto& place : {v1, move, v3}) {
        TagWriter tags;
        tags.placeObject(place);
        PlaceObject back = reparse(tags, parse::placeObject);
        // ASSERT, because the loop below dereferences both optionals.
        ASSERT_TRUE(back.filters.has_value() == place.filters.has_value());
        if (place.filters) {
            // Fixed-point fields lose a little precision.
            for (std::size_t i = 0; i < place.filters->size(); ++i)
                EXPECT_NEAR((*back.filters)[i].angle, (*place.filters)[i].angle, 1e-4);
            // Once the angles have been checked within tolerance, the copy lets the final
            // comparison require every other field to match exactly.
            back.filters = place.filters;
        }
        EXPECT_EQ(back, place);
    }
}

TEST(SwfRecords, FontsAndTextsRoundTrip)
{
    // A closed 500 by 700 rectangle: the move goes to (0, -700) and the four edges sum to zero in
    // both axes.
    Shape square;
    StyleChange start;
    start.moveX = 0;
    start.moveY = -700;
    start.fill1 = 1;
    square.records = {start, StraightEdge{500, 0}, StraightEdge{0, 700}, StraightEdge{-500, 0},
                      StraightEdge{0, -700}};
    for (int version = 1; version <= 3; ++version) {
        DefineFont font;
        font.id = 10;
        font.version = version;
        // Three glyphs, the last empty, so an empty shape must also round trip.
        font.glyphs = {square, square, Shape{}};
        // Version 1 keeps only the glyph shapes. Names, codes, layout and kerning are tried from
        // version 2.
        if (version > 1) {
            font.name = "Sans";
            font.bold = true;
            // 0x263A does not fit in one byte, so the code table must be written and read with
            // wide codes.
            font.codes = {'A', 'B', 0x263A};
            font.hasLayout = true;
            font.ascent = 800;
            font.descent = 200;
            font.advances = {600, 600, 300};
            // The first two bounds match the square glyph. The empty glyph gets empty bounds.
            font.glyphBounds = {{0, 500, -700, 0}, {0, 500, -700, 0}, {}};
            font.kerning = {{'A', 'B', -50}};
        }
        TagWriter tags;
        tags.defineFont(font);
        EXPECT_EQ(reparse(tags, parse::defineFont), font) << "version " << version;
    }

    DefineText text;
    text.id = 11;
    text.version = 2;
    text.bounds = {0, 2000, -400, 100};
    text.matrix = Matrix{1, 0, 0, 1, 100, 200};
    TextRecord first;
    first.fontId = 10;
    first.color = Rgba{255, 0, 0, 200};
    first.xOffset = 0;
    first.yOffset = 300;
    first.height = 240;
    // Three glyph entries, one with a negative value.
    first.glyphs = {{0, 360}, {1, -20}, {2, 1000}};
    TextRecord second;
    second.xOffset = 40;
    // Sets only an offset and glyphs, so the font, colour and height must stay unset after
    // parsing.
    second.glyphs = {{1, 360}};
    text.records = {first, second};
    TagWriter tags;
    tags.defineText(text);
    EXPECT_EQ(reparse(tags, parse::defineText), text);

    DefineEditText edit;
    edit.id = 12;
    edit.bounds = {-40, 2000, -40, 400};
    edit.wordWrap = edit.multiline = edit.border = edit.html = true;
    edit.fontId = 10;
    edit.fontHeight = 240;
    edit.textColor = Rgba{0, 0, 0, 255};
    edit.maxLength = 20;
    edit.hasLayout = true;
    edit.align = TextAlign::Center;
    edit.leftMargin = 40;
    edit.leading = -20;
    edit.variableName = "_root.text";
    edit.initialText = "Hello";
    TagWriter editTags;
    editTags.defineEditText(edit);
    // defineEditText takes no tag code, so a lambda adapts it to the two-argument call reparse
    // makes.
    EXPECT_EQ(reparse(editTags, [](TagCode, ByteCursor& body) { return parse::defineEditText(body); }),
              edit);
}

TEST(SwfRecords, BadRecordsAreErrorsNotCrashes)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> body;
    };
    // Each label names the fault its bytes hold. All are parsed as DefineShape bodies.
    const Case cases[] = {
        {"shape id only", {1, 0}},
        {"unknown fill style type", {1, 0, 0x00, 1, 0x77}},
        {"shape records cut short", {1, 0, 0x00, 1, 0x00, 0, 0, 0, 0x10, 0xFF}},
        {"style arrays cut short", {1, 0, 0x00, 3, 0x00, 1, 2}},
    };
    for (const auto& c : cases) {
        ByteCursor body(c.body);
        // Malformed bodies must raise SwfError rather than read past the buffer or crash; the
        // label identifies a failing case.
        EXPECT_THROW(parse::defineShape(TagCode::DefineShape, body), SwfError) << c.what;
    }
    // A font whose offset table points outside the tag.
    std::vector<std::uint8_t> font{1, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    ByteCursor body(font);
    // Parsed as DefineFont2.
    EXPECT_THROW(parse::defineFont(TagCode::DefineFont2, body), SwfError);
}
