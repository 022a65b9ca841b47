#pragma once

#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <utility>

#include "player/bitmap/BitmapCache.h"
#include "player/display/Player.h"
#include "player/render/FrameDamage.h"
#include "player/render/Renderer.h"
#include "player/render/ScriptMasks.h"
#include "player/render/ShapeGeometry.h"
#include "player/render/VideoPictures.h"

namespace player::avm1 {
class PixelBuffer;
}

namespace player::render {

// Walks a player's display lists and draws them through a Renderer: stage
// scaling, nested transforms and colour transforms, masks by clip depth,
// shapes, morphs and static text. Geometry is built once per character
// (per ratio for morphs) and kept.
class DisplayRenderer {
public:
    explicit DisplayRenderer(std::shared_ptr<const swf::Movie> movie);

    // Draws the player's frame. A target that keeps its picture between
    // frames is drawn only where the frame changed, unless incremental
    // drawing is off.
    void render(const display::Player& player, Renderer& target);
    void setIncremental(bool on) { incremental_ = on; }
    // The device areas the last render drew: the whole target, the parts
    // that changed, or none when nothing did.
    const std::vector<DeviceRect>& changedAreas() const { return changed_; }

    // Maps stage twips to a width x height device: scaled uniformly to fit
    // ("show all") and centred.
    static swf::Matrix stageTransform(const swf::Rect& stage, int width, int height);

    const std::vector<std::string>& bitmapProblems() const { return bitmaps_.problems(); }
    const std::vector<std::string>& videoProblems() const { return videos_.problems(); }
    // For PNG and GIF data in bitmap tags, which only the backend can read.
    void setImageDecoder(bitmap::BitmapCache::ImageDecoder decoder)
    {
        bitmaps_.setImageDecoder(std::move(decoder));
    }

private:
    // Everything of the frame after beginFrame, up to and with endFrame.
    void drawFrame(const display::Player& player, const swf::Matrix& stage, Renderer& target);
    // The yellow frame around what the keyboard focused, over everything.
    void drawFocusFrame(const swf::Rect& box, const swf::Matrix& stage, Renderer& target);
    void drawList(const display::MovieClip& clip, const swf::Matrix& matrix,
                  const swf::ColorTransform& color, Renderer& target);
    void drawObject(const display::DisplayObject& object, const swf::Matrix& matrix,
                    const swf::ColorTransform& color, Renderer& target);
    void drawText(const swf::DefineText& text, const swf::Matrix& matrix,
                  const swf::ColorTransform& color, Renderer& target);
    // A field's definition with what scripts changed since (format of its
    // first character, border, wrapping) and its text as shown.
    static swf::DefineEditText currentSettings(const display::DisplayObject& object,
                                               const swf::DefineEditText& edit, std::string& shown);
    void drawEditText(const display::DisplayObject& object, const swf::DefineEditText& edit,
                      const swf::Matrix& matrix, const swf::ColorTransform& color,
                      Renderer& target);
    void drawDeviceText(const swf::DefineEditText& edit, const std::string& shown,
                        const swf::DefineFont* font, const TextFrame& frame, const swf::Matrix& matrix,
                        const swf::ColorTransform& color, Renderer& target);
    // The focused field's selection behind its text, or its caret.
    struct Highlight {
        std::size_t begin = 0, end = 0;
        bool caret = false;
    };
    std::optional<Highlight> highlightOf(const display::DisplayObject& object) const;
    void drawHighlight(const std::vector<TextLine>& lines, const Highlight& highlight, const FontMetrics& metrics,
                       const swf::Matrix& matrix, const swf::ColorTransform& color, Renderer& target);
    // How a field's box is drawn: a background fill, a hairline border or
    // both, in colours scripts may have changed.
    struct FieldBox {
        bool border = true;
        bool background = true;
        std::uint32_t borderColor = 0x000000;
        std::uint32_t backgroundColor = 0xFFFFFF;
        auto operator<=>(const FieldBox&) const = default;
    };
    static FieldBox boxOf(const display::DisplayObject& object, const swf::DefineEditText& definition);
    void drawFieldBox(const swf::DefineEditText& edit, const FieldBox& box, const swf::Matrix& matrix,
                      const swf::ColorTransform& color, Renderer& target);
    // The field's bounds as a filled box or as a hairline outline moved
    // inset twips right and down.
    const ShapeGeometry& fieldBox(const swf::DefineEditText& edit, bool filled, std::uint32_t rgb,
                                  std::int32_t inset);
    static swf::Shape boxShape(const swf::Rect& bounds, bool filled, std::uint32_t rgb, std::int32_t inset);
    // The area a clip's scrollRect lets through, in its content's twips.
    const ShapeGeometry& scrollBox(const display::ScrollRect& rect);
    // Draws `object` through the mask a script gave it, if any.
    void drawMasked(const display::DisplayObject& object, const swf::Matrix& matrix,
                    const swf::ColorTransform& color, Renderer& target);

public:
    // Field text marked up as HTML, with the tags taken out and the common
    // entities replaced; paragraph ends and breaks become line breaks.
    static std::string plainTextOfHtml(const std::string& html);
    // Movies before version 6 store text in Latin-1.
    static std::string latin1ToUtf8(const std::string& text);
    // What a field shows, as UTF-8 without markup: the text a script or a
    // bound variable set, else the field's initial text.
    static std::string shownText(const swf::DefineEditText& edit, const std::string* current,
                                 int movieVersion);
    // Where a field's text lines go, from its layout properties.
    static TextFrame frameOf(const swf::DefineEditText& edit);

private:

    const ShapeGeometry& shapeGeometry(const swf::DefineShape& shape);
    const ShapeGeometry& drawingGeometry(const swf::Drawing& drawing);
    // A rectangle painted with a script bitmap's pixels as they are now.
    const ShapeGeometry& scriptBitmapGeometry(const avm1::PixelBuffer& pixels, bool smoothing);
    const ShapeGeometry& morphGeometry(const swf::DefineMorphShape& morph, std::uint16_t ratio);
    const ShapeGeometry* glyphGeometry(const swf::DefineFont& font, std::uint32_t index);

    std::shared_ptr<const swf::Movie> movie_;
    bitmap::BitmapCache bitmaps_;
    // Device pixels per stage pixel in the frame being drawn.
    double stageScale_ = 1.0;
    std::map<const void*, ShapeGeometry> shapes_;
    std::map<const swf::Drawing*, std::pair<std::uint64_t, ShapeGeometry>> drawings_;
    // Script bitmaps by serial: the version copied, the copy and its
    // rectangle. A new version builds a new geometry, whose new id tells
    // the backend's caches and the damage tracker that the pixels changed.
    struct ScriptBitmap {
        std::uint64_t version = 0;
        bool smoothing = false;
        bitmap::Bitmap pixels;
        ShapeGeometry geometry;
    };
    std::map<std::uint64_t, ScriptBitmap> scriptBitmaps_;
    std::map<std::pair<const void*, std::uint16_t>, ShapeGeometry> morphs_;
    std::map<std::pair<const void*, std::uint32_t>, ShapeGeometry> glyphs_;
    std::map<std::tuple<const void*, bool, std::uint32_t, std::int32_t>, ShapeGeometry> fieldBoxes_;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>, ShapeGeometry> scrollBoxes_;
    ScriptMasks scriptMasks_;
    VideoPictures videos_;
    bool incremental_ = true;
    std::uint64_t focusedField_ = 0;  // as of the frame being drawn
    std::optional<FrameDamage> damage_;
    const Renderer* lastTarget_ = nullptr;
    std::uint64_t lastFramesBegun_ = 0;
    std::vector<DeviceRect> changed_;
    // Script masks being drawn: a mask holding what it masks is drawn once.
    std::vector<const display::DisplayObject*> drawingMasks_;
    // Glyph index of each character code, per embedded font.
    std::map<const void*, std::map<char32_t, std::uint32_t>> glyphIndexes_;
};

}  // namespace player::render
