#include <gtest/gtest.h>

#include <vector>

#include "player/swf/BitReader.h"
#include "player/swf/BitWriter.h"
#include "player/swf/ByteCursor.h"
#include "player/swf/ByteWriter.h"
#include "player/swf/SwfError.h"

using namespace player::swf;

TEST(ByteCursor, ReadsLittleEndianAndStopsAtItsEnd)
{
    std::vector<std::uint8_t> data{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'h', 'i', 0, 0xFF};
    ByteCursor in(data, 100);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0x12345678u);
    EXPECT_EQ(in.cstring(), "hi");
    EXPECT_EQ(in.offset(), 109u);
    try {
        in.u16();
        FAIL() << "read past the end";
    } catch (const SwfError& error) {
        EXPECT_EQ(error.offset(), 109u);
    }
    // The failed read consumed nothing.
    EXPECT_EQ(in.u8(), 0xFF);
    EXPECT_THROW(in.u8(), SwfError);
}

TEST(ByteCursor, NeverTrustsLengths)
{
    std::vector<std::uint8_t> data{1, 2, 3, 'x'};
    ByteCursor in(data);
    EXPECT_THROW(in.bytes(5), SwfError);
    EXPECT_THROW(in.sub(1000), SwfError);
    ByteCursor inner = in.sub(2);
    EXPECT_EQ(inner.u16(), 0x0201);
    EXPECT_THROW(inner.u8(), SwfError);  // the sub-cursor ends where its span ends
    EXPECT_EQ(in.u8(), 3);
    EXPECT_THROW(in.cstring(), SwfError);  // no terminator before the end
}

TEST(BitFields, SignedUnsignedAndFixedRoundTrip)
{
    struct Case {
        unsigned bits;
        std::int32_t value;
    };
    const Case cases[] = {{1, -1}, {2, 1}, {2, -2}, {5, 15}, {5, -16}, {17, 65535},
                          {17, -65536}, {31, -1073741824}, {32, 2147483647}, {32, -7}};
    ByteWriter out;
    {
        BitWriter bits(out);
        bits.ub(3, 5);
        for (const auto& c : cases)
            bits.sb(c.bits, c.value);
        bits.fb(20, 1.5);
        bits.ub(32, 0xDEADBEEF);
    }
    ByteCursor in(out.data());
    BitReader bits(in);
    EXPECT_EQ(bits.ub(3), 5u);
    for (const auto& c : cases)
        EXPECT_EQ(bits.sb(c.bits), c.value) << c.bits << " bits";
    EXPECT_DOUBLE_EQ(bits.fb(20), 1.5);
    EXPECT_EQ(bits.ub(32), 0xDEADBEEFu);
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(bits.ub(8), SwfError);
}

TEST(BitFields, WidthsAndOverflow)
{
    EXPECT_EQ(BitWriter::signedBits(0), 0u);
    EXPECT_EQ(BitWriter::signedBits(1), 2u);
    EXPECT_EQ(BitWriter::signedBits(-1), 1u);
    EXPECT_EQ(BitWriter::signedBits(-2), 2u);
    EXPECT_EQ(BitWriter::signedBits(255), 9u);
    EXPECT_EQ(BitWriter::unsignedBits(255), 8u);
    ByteWriter out;
    BitWriter bits(out);
    EXPECT_THROW(bits.sb(4, 8), std::invalid_argument);
}
