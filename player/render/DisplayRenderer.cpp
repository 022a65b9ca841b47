#include "player/render/DisplayRenderer.h"

#include <algorithm>
#include <vector>

#include "player/render/MorphInterpolation.h"

namespace player::render {

namespace {

// Morph ratios seen while a morph tweens; the cache is dropped when it
// grows past this many entries.
constexpr std::size_t kMaxMorphEntries = 2048;

swf::Matrix translateScale(double x, double y, double scale)
{
    return {scale, 0.0, 0.0, scale, x, y};
}

// A colour transform that turns white into `color`.
swf::ColorTransform tint(swf::Rgba color)
{
    return {color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0, 0, 0, 0, 0};
}

}  // namespace

DisplayRenderer::DisplayRenderer(std::shared_ptr<const swf::Movie> movie)
    : movie_(movie), bitmaps_(std::move(movie))
{
}

swf::Matrix DisplayRenderer::stageTransform(const swf::Rect& stage, int width, int height)
{
    double stageWidth = std::max(1, stage.width()) / swf::kTwipsPerPixel;
    double stageHeight = std::max(1, stage.height()) / swf::kTwipsPerPixel;
    double scale = std::min(width / stageWidth, height / stageHeight);
    double offsetX = (width - stageWidth * scale) / 2.0;
    double offsetY = (height - stageHeight * scale) / 2.0;
    double perTwip = scale / swf::kTwipsPerPixel;
    return {perTwip, 0.0, 0.0, perTwip, offsetX - stage.xMin * perTwip,
            offsetY - stage.yMin * perTwip};
}

void DisplayRenderer::render(const display::Player& player, Renderer& target)
{
    target.beginFrame(player.background(), &bitmaps_);
    drawList(player.root(),
             stageTransform(player.movie().header.stage, target.width(), target.height()),
             swf::ColorTransform{}, target);
    target.endFrame();
}

void DisplayRenderer::drawList(const display::MovieClip& clip, const swf::Matrix& matrix,
                               const swf::ColorTransform& color, Renderer& target)
{
    // Depths up to which each open mask reaches, innermost last.
    std::vector<std::uint16_t> masks;
    for (const auto& [depth, object] : clip.displayList()) {
        while (!masks.empty() && masks.back() < depth) {
            target.popMask();
            masks.pop_back();
        }
        const auto& placement = object.placement;
        if (placement.clipDepth > 0) {
            target.beginMask();
            drawObject(object, matrix * placement.matrix, color, target);
            target.endMask();
            masks.push_back(placement.clipDepth);
            continue;
        }
        if (!placement.visible)
            continue;
        bool layered = placement.blendMode != swf::BlendMode::Normal;
        if (layered)
            target.beginLayer();
        drawObject(object, matrix * placement.matrix, color * placement.colorTransform, target);
        if (layered)
            target.endLayer(placement.blendMode);
    }
    for (std::size_t i = 0; i < masks.size(); ++i)
        target.popMask();
}

void DisplayRenderer::drawObject(const display::DisplayObject& object, const swf::Matrix& matrix,
                                 const swf::ColorTransform& color, Renderer& target)
{
    if (object.clip) {
        drawList(*object.clip, matrix, color, target);
        return;
    }
    const swf::Character* character = object.character;
    if (const auto* shape = std::get_if<swf::DefineShape>(character)) {
        target.drawShape(shapeGeometry(*shape), matrix, color);
    } else if (const auto* morph = std::get_if<swf::DefineMorphShape>(character)) {
        target.drawShape(morphGeometry(*morph, object.placement.ratio), matrix, color);
    } else if (const auto* text = std::get_if<swf::DefineText>(character)) {
        drawText(*text, matrix, color, target);
    }
}

void DisplayRenderer::drawText(const swf::DefineText& text, const swf::Matrix& matrix,
                               const swf::ColorTransform& color, Renderer& target)
{
    const swf::DefineFont* font = nullptr;
    swf::Rgba fill{0, 0, 0, 255};
    double x = 0;
    double y = 0;
    double height = 0;
    const swf::Matrix base = matrix * text.matrix;
    for (const auto& record : text.records) {
        if (record.fontId) {
            font = std::get_if<swf::DefineFont>(movie_->character(*record.fontId));
            height = record.height;
        }
        if (record.color)
            fill = *record.color;
        if (record.xOffset)
            x = *record.xOffset;
        if (record.yOffset)
            y = *record.yOffset;
        if (font == nullptr)
            continue;
        // Glyph outlines sit on a 1024-unit em square (20 times finer in version 3).
        double emUnits = font->version == 3 ? 1024.0 * 20.0 : 1024.0;
        const swf::ColorTransform glyphColor = color * tint(fill);
        for (const auto& glyph : record.glyphs) {
            if (const ShapeGeometry* outline = glyphGeometry(*font, glyph.index))
                target.drawShape(*outline, base * translateScale(x, y, height / emUnits),
                                 glyphColor);
            x += glyph.advance;
        }
    }
}

const ShapeGeometry& DisplayRenderer::shapeGeometry(const swf::DefineShape& shape)
{
    auto it = shapes_.find(&shape);
    if (it == shapes_.end())
        it = shapes_.emplace(&shape, buildGeometry(shape.shape, shape.usesFillWindingRule)).first;
    return it->second;
}

const ShapeGeometry& DisplayRenderer::morphGeometry(const swf::DefineMorphShape& morph,
                                                    std::uint16_t ratio)
{
    auto key = std::make_pair(static_cast<const void*>(&morph), ratio);
    auto it = morphs_.find(key);
    if (it == morphs_.end()) {
        if (morphs_.size() >= kMaxMorphEntries)
            morphs_.clear();
        it = morphs_.emplace(key, buildGeometry(morphShapeAt(morph, ratio / 65535.0))).first;
    }
    return it->second;
}

const ShapeGeometry* DisplayRenderer::glyphGeometry(const swf::DefineFont& font, std::uint32_t index)
{
    if (index >= font.glyphs.size())
        return nullptr;
    auto key = std::make_pair(static_cast<const void*>(&font), index);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        swf::Shape outline = font.glyphs[index];
        swf::FillStyle white;
        white.color = {255, 255, 255, 255};
        outline.styles.fills = {white};
        it = glyphs_.emplace(key, buildGeometry(outline)).first;
    }
    return &it->second;
}

}  // namespace player::render
