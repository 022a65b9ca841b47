/*
 * Decodes the basic records: rectangle, matrix, colour transform and byte-aligned colours. The
 * bit-packed ones each run a fresh BitReader over the shared cursor, reading a field width first
 * and then that many bits per value.
 */
#include "player/swf/RecordReader.h"

#include "player/swf/BitReader.h"

namespace player::swf::read {

// The 5-bit width is shared by all four coordinates.
Rect rect(ByteCursor& in)
{
    BitReader bits(in);
    unsigned n = bits.ub(5);
    Rect r;
    r.xMin = bits.sb(n);
    r.xMax = bits.sb(n);
    r.yMin = bits.sb(n);
    r.yMax = bits.sb(n);
    return r;
}

// The scale and rotate-skew parts each sit behind an optional flag and keep Matrix's defaults when
// absent; the translation is always present.
Matrix matrix(ByteCursor& in)
{
    BitReader bits(in);
    Matrix m;
    if (bits.flag()) {
        unsigned n = bits.ub(5);
        m.a = bits.fb(n);
        m.d = bits.fb(n);
    }
    if (bits.flag()) {
        unsigned n = bits.ub(5);
        m.b = bits.fb(n);
        m.c = bits.fb(n);
    }
    unsigned n = bits.ub(5);
    m.tx = bits.sb(n);
    m.ty = bits.sb(n);
    return m;
}

// The add flag comes before the multiply flag, yet multiply terms are read first. Multiply terms
// are 8.8 fixed point, so a stored 256 becomes 1.0 and 128 becomes 0.5. Alpha terms exist only
// when withAlpha is set.
ColorTransform colorTransform(ByteCursor& in, bool withAlpha)
{
    BitReader bits(in);
    bool hasAdd = bits.flag();
    bool hasMul = bits.flag();
    unsigned n = bits.ub(4);
    ColorTransform cx;
    if (hasMul) {
        cx.rMul = bits.sb(n) / 256.0;
        cx.gMul = bits.sb(n) / 256.0;
        cx.bMul = bits.sb(n) / 256.0;
        if (withAlpha)
            cx.aMul = bits.sb(n) / 256.0;
    }
    if (hasAdd) {
        cx.rAdd = bits.sb(n);
        cx.gAdd = bits.sb(n);
        cx.bAdd = bits.sb(n);
        if (withAlpha)
            cx.aAdd = bits.sb(n);
    }
    return cx;
}

Rgba rgb(ByteCursor& in)
{
    Rgba c;
    c.r = in.u8();
    c.g = in.u8();
    c.b = in.u8();
    return c;
}

Rgba rgba(ByteCursor& in)
{
    Rgba c = rgb(in);
    c.a = in.u8();
    return c;
}

}  // namespace player::swf::read
