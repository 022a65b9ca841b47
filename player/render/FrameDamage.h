#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "player/render/Renderer.h"

namespace player::render {

// Finds the parts of the device a frame changes, so a target that still
// holds the last frame's picture redraws only those. It is walked like a
// real target, drawing nothing: every shape and text becomes an item with
// a key (what is drawn, where, in which colours, under which masks) and
// the device area it can touch. Two frames then differ only where an item
// of one has no equal item at the same place in the other.
//
// Masks and layers are folded into the keys: content under a mask carries
// the mask's key, and a blended or filtered layer counts as one item whose
// area is all its content grown by the filters' reach, because a layer's
// pixels depend on everything in it.
class FrameDamage : public Renderer {
public:
    FrameDamage(int width, int height) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }

    void beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps) override;
    void drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                   const swf::ColorTransform& color) override;
    void drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                        const swf::ColorTransform& color) override;
    void drawImage(const DeviceImage& image, const swf::Matrix& toDevice,
                   const swf::ColorTransform& color) override;
    void beginMask() override;
    void endMask() override;
    void popMask() override;
    void beginLayer() override;
    void endLayer(swf::BlendMode mode) override;
    void beginFilters(const std::vector<swf::Filter>& filters, double scale) override;
    void endFilters(const std::vector<swf::Filter>& filters, double scale) override;
    void endFrame() override;

    // After a frame was walked: the device rectangles that differ from the
    // frame walked before it, clipped to the device. The whole device when
    // there is no earlier frame or the background changed; empty when
    // nothing changed.
    std::vector<DeviceRect> changedAreas();
    // Forgets the earlier frame, so the next comparison covers everything.
    void forget() { havePrevious_ = false; }

private:
    struct Box {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        bool empty = true;
        void add(const Box& other);
        void add(double x, double y);
        void grow(double by);
    };
    struct Item {
        std::uint64_t key = 0;
        Box area;
    };
    // A layer being collected: its content's keys and area.
    struct Group {
        std::uint64_t key = 0;
        Box area;
    };

    void addItem(std::uint64_t key, const Box& area);
    std::uint64_t context() const { return contexts_.empty() ? 0 : contexts_.back(); }
    const Box& localBounds(const ShapeGeometry& shape);
    static void addArea(std::vector<DeviceRect>& out, const Box& box);

    int width_;
    int height_;
    std::vector<Item> items_;
    std::vector<Item> previous_;
    std::uint64_t background_ = 0;
    std::uint64_t previousBackground_ = 0;
    bool havePrevious_ = false;
    // Keys of the masks around what is drawn now, each folded into those
    // outside it; the mask being built collects its shapes' keys.
    std::vector<std::uint64_t> contexts_;
    int buildingMask_ = 0;
    std::uint64_t maskKey_ = 0;
    // While a mask is built its items go into its key instead of the list.
    bool foldIntoMask(std::uint64_t key);
    std::vector<Group> groups_;
    // Outline bounds per geometry, in its own twips.
    std::unordered_map<std::uint64_t, Box> bounds_;
};

}  // namespace player::render
