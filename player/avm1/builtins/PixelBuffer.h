#pragma once

#include <cstdint>
#include <vector>

namespace player::avm1 {

// A script-made bitmap: 32-bit ARGB pixels kept with their colour already
// multiplied by alpha, as the player stores them, so values read back after
// a partly transparent write come out rounded the way movies expect. Every
// operation clips to the bitmap and touches each pixel at most a bounded
// number of times.
class PixelBuffer {
public:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    PixelBuffer(int width, int height, bool transparent, std::uint32_t fill);
    // A copy is a bitmap of its own, with a serial of its own.
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Straight (unmultiplied) ARGB; 0 outside the bitmap.
    std::uint32_t pixel32(int x, int y) const;
    // Stores straight ARGB; an opaque bitmap keeps full alpha.
    void setPixel32(int x, int y, std::uint32_t argb);
    // Replaces the colour and keeps the pixel's alpha.
    void setPixel(int x, int y, std::uint32_t rgb);
    void fillRect(Rect r, std::uint32_t argb);
    // Writes a value as kept in premultiplied(), unconverted.
    void setStored(int x, int y, std::uint32_t stored)
    {
        ++version_;
        if (contains(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = stored;
    }

    // The part of r inside the bitmap.
    Rect clip(Rect r) const;
    // Copies src's area r to (dx, dy), clipped on both sides.
    void copyPixels(const PixelBuffer& src, Rect r, int dx, int dy, bool mergeAlpha);
    // The same through the alpha of mask, read from (mx, my) on for the
    // area's top left corner.
    void copyPixelsMasked(const PixelBuffer& src, Rect r, int dx, int dy, const PixelBuffer& mask, int mx, int my,
                          bool mergeAlpha);
    // Channel masks: 1 red, 2 green, 4 blue, 8 alpha.
    void copyChannel(const PixelBuffer& src, Rect r, int dx, int dy, int srcChannel, int dstChannel);
    void scroll(int dx, int dy);
    // Where a pixel of the destination takes its source pixel from, and
    // how colour changes on the way: multipliers then offsets, red, green,
    // blue, alpha.
    struct Placement {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        double mul[4] = {1, 1, 1, 1};
        double add[4] = {0, 0, 0, 0};
    };
    // Paints src through the placement over this bitmap's pixels inside
    // clip, taking the nearest source pixel; false when the placement
    // cannot be inverted (nothing is painted).
    bool drawBitmap(const PixelBuffer& src, const Placement& at, Rect clip);
    // The box around pixels whose masked value equals colour (or, when
    // find is false, differs from it); empty when there are none.
    Rect colorBounds(std::uint32_t mask, std::uint32_t color, bool find) const;
    // Fills the 4-connected area of the colour at (x, y).
    void floodFill(int x, int y, std::uint32_t argb);
    // Random channel values in [low, high] from the seeded sequence, row
    // by row, red, green, blue then alpha (channels: masks as for
    // copyChannel); gray gives one value to all three colours.
    void noise(std::int64_t seed, int low, int high, int channels, bool gray);

    const std::vector<std::uint32_t>& premultiplied() const { return pixels_; }
    std::vector<std::uint32_t>& premultiplied()
    {
        ++version_;
        return pixels_;
    }

    // A bitmap shown on the stage is drawn from a copy taken when its
    // version last changed; every write moves the version on.
    std::uint64_t version() const { return version_; }
    // Unique in the process, so a copy kept for drawing cannot be taken for
    // another bitmap that happens to reuse the memory.
    std::uint64_t serial() const { return serial_; }
    // A disposed bitmap still attached to a clip shows nothing.
    bool disposed() const { return disposed_; }
    void markDisposed() { disposed_ = true; }

    // A pixel value as kept in premultiplied(), and back to straight ARGB.
    std::uint32_t store(std::uint32_t argb) const;
    std::uint32_t straight(std::uint32_t stored) const;
    static std::uint32_t premultiply(std::uint32_t argb);
    static std::uint32_t unmultiply(std::uint32_t premultiplied);

private:
    int width_;
    int height_;
    bool transparent_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t version_ = 0;
    std::uint64_t serial_;
    bool disposed_ = false;
};

}  // namespace player::avm1
