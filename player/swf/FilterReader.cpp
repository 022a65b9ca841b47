// Filter list of RecordReader.h (PlaceObject3).
#include "player/swf/BitReader.h"
#include "player/swf/RecordReader.h"

namespace player::swf::read {

namespace {

// The flag byte shared by shadow, glow and bevel filters: inner, knockout,
// composite source, then on-top and a 4-bit pass count, or a 5-bit count.
void effectFlags(ByteCursor& in, Filter& f, bool hasOnTop)
{
    // The three leading flags are always read; on-top and a 4-bit count, or a 5-bit count instead,
    // fill the rest of the byte.
    BitReader bits(in);
    f.inner = bits.flag();
    f.knockout = bits.flag();
    f.compositeSource = bits.flag();
    if (hasOnTop) {
        f.onTop = bits.flag();
        f.passes = static_cast<std::uint8_t>(bits.ub(4));
    } else {
        f.passes = static_cast<std::uint8_t>(bits.ub(5));
    }
}

// The tail shared by drop shadow, bevel and the gradient filters; glow reads only blur and
// strength, with no angle or distance.
void blurAngleDistance(ByteCursor& in, Filter& f)
{
    f.blurX = in.fixed16();
    f.blurY = in.fixed16();
    f.angle = in.fixed16();
    f.distance = in.fixed16();
    f.strength = in.fixed8();
}

Filter filter(ByteCursor& in)
{
    Filter f;
    std::uint8_t type = in.u8();
    // Type codes 0 to 7 map onto FilterType; any higher code goes to in.fail.
    if (type > 7)
        in.fail("unknown filter " + std::to_string(type));
    f.type = static_cast<FilterType>(type);
    switch (f.type) {
    case FilterType::DropShadow:
        f.color = rgba(in);
        blurAngleDistance(in, f);
        effectFlags(in, f, false);
        break;
    case FilterType::Blur: {
        f.blurX = in.fixed16();
        f.blurY = in.fixed16();
        // Pass count sits in the top 5 bits and the low 3 bits are ignored; e.g. 0x18 gives 3
        // passes.
        f.passes = static_cast<std::uint8_t>(in.u8() >> 3);
        break;
    }
    case FilterType::Glow:
        f.color = rgba(in);
        f.blurX = in.fixed16();
        f.blurY = in.fixed16();
        f.strength = in.fixed8();
        effectFlags(in, f, false);
        break;
    case FilterType::Bevel:
        f.color = rgba(in);
        f.highlightColor = rgba(in);
        blurAngleDistance(in, f);
        effectFlags(in, f, true);
        break;
    case FilterType::GradientGlow:
    case FilterType::GradientBevel: {
        // n colours come first, then n ratios, so each colour's ratio sits n entries later; n is
        // at most 255.
        std::uint8_t n = in.u8();
        for (unsigned i = 0; i < n; ++i)
            f.gradientColors.push_back(rgba(in));
        for (unsigned i = 0; i < n; ++i)
            f.gradientRatios.push_back(in.u8());
        blurAngleDistance(in, f);
        effectFlags(in, f, true);
        break;
    }
    case FilterType::Convolution: {
        f.matrixColumns = in.u8();
        f.matrixRows = in.u8();
        f.divisor = in.f32();
        f.bias = in.f32();
        // The product is computed in size_t; e.g. 3 by 3 reads 9 floats, and at most 255 times
        // 255.
        std::size_t cells = std::size_t{f.matrixColumns} * f.matrixRows;
        for (std::size_t i = 0; i < cells; ++i)
            f.matrix.push_back(in.f32());
        f.color = rgba(in);
        std::uint8_t flags = in.u8();
        f.clamp = (flags & 0x02) != 0;
        f.preserveAlpha = (flags & 0x01) != 0;
        break;
    }
    case FilterType::ColorMatrix:
        // A fixed count of 20 floats, with no size field in the data.
        for (int i = 0; i < 20; ++i)
            f.matrix.push_back(in.f32());
        break;
    }
    return f;
}

}  // namespace

std::vector<Filter> filterList(ByteCursor& in)
{
    std::vector<Filter> filters;
    // The count byte allows up to 255 filters; a failure while reading any one of them leaves this
    // function with no list.
    std::uint8_t n = in.u8();
    for (unsigned i = 0; i < n; ++i)
        filters.push_back(filter(in));
    return filters;
}

}  // namespace player::swf::read
