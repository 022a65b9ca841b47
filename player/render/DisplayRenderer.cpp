#include "player/render/DisplayRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <cstring>
#include <vector>

#include "player/avm1/builtins/PixelBuffer.h"
#include "player/display/TextFieldState.h"
#include "player/display/WindowPlacement.h"
#include "player/render/Filters.h"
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

// How far a field may lean and still count as upright. Device text is
// never drawn turned: fields turned by a fraction of a degree or slanted by
// a few thousandths still show square on the pixel grid, while a quarter
// turn, a half turn or a slant of one half hides a device-font field.
constexpr double kUprightLean = 0.01;

bool upright(const swf::Matrix& m)
{
    return std::abs(m.b) <= kUprightLean * std::abs(m.a) && std::abs(m.c) <= kUprightLean * std::abs(m.d);
}

}  // namespace

DisplayRenderer::DisplayRenderer(std::shared_ptr<const swf::Movie> movie)
    : movie_(movie), bitmaps_(std::move(movie))
{
}

swf::Matrix DisplayRenderer::stageTransform(const swf::Rect& stage, int width, int height)
{
    return display::stageToWindow(stage, width, height);
}

void DisplayRenderer::render(const display::Player& player, Renderer& target)
{
    bitmaps_.setLookup([&dictionary = player.dictionary()](std::uint16_t id) { return dictionary.find(id); });
    const swf::Matrix stage =
        stageTransform(player.movie().header.stage, target.width(), target.height());
    stageScale_ = stage.a * swf::kTwipsPerPixel;
    scriptMasks_.collect(player, stage);
    videos_.sweep();
    changed_.clear();
    // A target still holding the picture this renderer drew last gets only
    // what changed since: the frame is walked once to find that, then
    // drawn there alone.
    const std::uint64_t begun = target.framesBegun();
    if (begun == 0 || !incremental_) {
        damage_.reset();
    } else {
        if (!damage_ || damage_->width() != target.width() || damage_->height() != target.height())
            damage_.emplace(target.width(), target.height());
        if (&target != lastTarget_ || begun != lastFramesBegun_)
            damage_->forget();
        damage_->beginFrame(player.background(), &bitmaps_);
        drawFrame(player, stage, *damage_);
        changed_ = damage_->changedAreas();
        lastTarget_ = &target;
        lastFramesBegun_ = begun;
        if (changed_.empty())
            return;  // the picture stands as it is
        const DeviceRect whole{0, 0, target.width(), target.height()};
        if (!(changed_.size() == 1 && changed_.front() == whole)) {
            target.beginPartialFrame(player.background(), &bitmaps_, changed_);
            drawFrame(player, stage, target);
            lastFramesBegun_ = target.framesBegun();
            return;
        }
    }
    changed_ = {DeviceRect{0, 0, target.width(), target.height()}};
    target.beginFrame(player.background(), &bitmaps_);
    drawFrame(player, stage, target);
    lastTarget_ = &target;
    lastFramesBegun_ = target.framesBegun();
}

void DisplayRenderer::drawFrame(const display::Player& player, const swf::Matrix& stage, Renderer& target)
{
    focusedField_ = player.focusedField();
    drawList(player.root(), stage, swf::ColorTransform{}, target);
    // Movies loaded into levels above 0 lie over it, the highest on top.
    for (const auto& [number, level] : player.levels())
        if (level->placement.visible)
            drawObject(*level, stage * level->placement.matrix, level->placement.colorTransform, target);
    if (const auto& box = player.focusHighlight())
        drawFocusFrame(*box, stage, target);
    target.endFrame();
}

void DisplayRenderer::drawFocusFrame(const swf::Rect& box, const swf::Matrix& stage, Renderer& target)
{
    // The frame lies inside the focused object's box, a few screen pixels
    // wide whatever the object's scale, so it reads the same on any object.
    constexpr double kWidth = 3.0;
    constexpr double kLimit = 1e6;
    auto device = [&](double x, double y, double& dx, double& dy) {
        dx = std::clamp(std::round(stage.a * x + stage.c * y + stage.tx), -kLimit, kLimit);
        dy = std::clamp(std::round(stage.b * x + stage.d * y + stage.ty), -kLimit, kLimit);
    };
    double x0, y0, x1, y1;
    device(box.xMin, box.yMin, x0, y0);
    device(box.xMax, box.yMax, x1, y1);
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    if (!(x1 > x0 && y1 > y0))
        return;
    // A unit square of stage twips stretched over each side.
    const ShapeGeometry& square = scrollBox(display::ScrollRect{0.0, 0.0, 1.0 / swf::kTwipsPerPixel, 1.0 / swf::kTwipsPerPixel});
    const swf::ColorTransform yellow = tint(swf::Rgba{255, 255, 0, 255});
    auto side = [&](double left, double top, double right, double bottom) {
        if (right > left && bottom > top)
            target.drawShape(square, swf::Matrix{right - left, 0.0, 0.0, bottom - top, left, top}, yellow);
    };
    const double wx = std::min(kWidth, (x1 - x0) / 2.0);
    const double wy = std::min(kWidth, (y1 - y0) / 2.0);
    side(x0, y0, x1, y0 + wy);
    side(x0, y1 - wy, x1, y1);
    side(x0, y0 + wy, x0 + wx, y1 - wy);
    side(x1 - wx, y0 + wy, x1, y1 - wy);
}

void DisplayRenderer::drawList(const display::MovieClip& clip, const swf::Matrix& matrix,
                               const swf::ColorTransform& color, Renderer& target)
{
    // Depths up to which each open mask reaches, innermost last.
    std::vector<std::uint16_t> masks;
    for (const auto& [depth, object] : clip.displayList()) {
        if (object.unloaded)
            continue;  // off the timeline, only waiting for its unload handlers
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
        if (!placement.visible || scriptMasks_.isMask(object))
            continue;
        drawMasked(object, matrix * placement.matrix, color * placement.colorTransform, target);
    }
    for (std::size_t i = 0; i < masks.size(); ++i)
        target.popMask();
}

void DisplayRenderer::drawMasked(const display::DisplayObject& object, const swf::Matrix& matrix,
                                 const swf::ColorTransform& color, Renderer& target)
{
    const ScriptMasks::Mask* mask = scriptMasks_.maskOf(object);
    if (mask != nullptr && std::find(drawingMasks_.begin(), drawingMasks_.end(), mask->object) != drawingMasks_.end())
        mask = nullptr;
    if (mask != nullptr) {
        // The mask counts with its own transform from the stage, not ours.
        drawingMasks_.push_back(mask->object);
        target.beginMask();
        drawObject(*mask->object, mask->matrix, swf::ColorTransform{}, target);
        target.endMask();
        drawingMasks_.pop_back();
    }
    // Filters work on the object's own picture, which then blends.
    const auto& placement = object.placement;
    bool layered = placement.blendMode != swf::BlendMode::Normal;
    bool filtered = !placement.filters.empty();
    if (layered)
        target.beginLayer();
    if (filtered)
        target.beginFilters(placement.filters, stageScale_);
    drawObject(object, filtered && !target.antialiased() ? Filters::aliasedPlacement(matrix) : matrix, color, target);
    if (filtered)
        target.endFilters(placement.filters, stageScale_);
    if (layered)
        target.endLayer(placement.blendMode);
    if (mask != nullptr)
        target.popMask();
}

void DisplayRenderer::drawObject(const display::DisplayObject& object, const swf::Matrix& matrix,
                                 const swf::ColorTransform& color, Renderer& target)
{
    if (object.clip) {
        const swf::Matrix content = ScriptMasks::contentMatrix(object, matrix);
        if (object.scrollRect) {
            target.beginMask();
            target.drawShape(scrollBox(*object.scrollRect), content, swf::ColorTransform{});
            target.endMask();
        }
        if (!object.clip->drawing().empty())
            target.drawShape(drawingGeometry(object.clip->drawing()), content, color);
        drawList(*object.clip, content, color, target);
        if (object.scrollRect)
            target.popMask();
        return;
    }
    if (object.bitmap) {
        if (!object.bitmap->disposed())
            target.drawShape(scriptBitmapGeometry(*object.bitmap, object.bitmapSmoothing), matrix, color);
        return;
    }
    const swf::Character* character = object.character;
    if (const auto* shape = std::get_if<swf::DefineShape>(character)) {
        target.drawShape(shapeGeometry(*shape), matrix, color);
    } else if (const auto* morph = std::get_if<swf::DefineMorphShape>(character)) {
        target.drawShape(morphGeometry(*morph, object.placement.ratio), matrix, color);
    } else if (const auto* text = std::get_if<swf::DefineText>(character)) {
        drawText(*text, matrix, color, target);
    } else if (const auto* edit = std::get_if<swf::DefineEditText>(character)) {
        drawEditText(object, *edit, matrix, color, target);
    } else if (const auto* video = std::get_if<swf::DefineVideoStream>(character)) {
        const DeviceImage image = videos_.picture(object, *video);
        if (image.pixels != nullptr)
            target.drawImage(image, matrix, color);
    }
}

swf::DefineEditText DisplayRenderer::currentSettings(const display::DisplayObject& object,
                                                    const swf::DefineEditText& edit, std::string& shown)
{
    // A field scripts have met draws in its settings of now and in the
    // format of its first character; its text is plain by then.
    swf::DefineEditText now = edit;
    const display::TextFieldState& field = *object.field;
    const display::TextFormatSpec& format = field.formatAt(0);
    auto twips = [](double px, double limit) { return std::clamp(px * 20.0, -limit, limit); };
    now.border = field.border || field.background;
    now.useOutlines = field.embedFonts;
    now.html = false;
    now.wordWrap = field.wordWrap;
    now.multiline = field.multiline;
    if (format.color)
        now.textColor = swf::Rgba::fromRgb(*format.color);
    if (format.size)
        now.fontHeight = static_cast<std::uint16_t>(twips(std::max(*format.size, 0.0), 65535.0));
    if (format.align) {
        static const std::pair<const char*, swf::TextAlign> kAligns[] = {
            {"left", swf::TextAlign::Left}, {"center", swf::TextAlign::Center},
            {"right", swf::TextAlign::Right}, {"justify", swf::TextAlign::Justify}};
        for (const auto& [name, align] : kAligns)
            if (*format.align == name)
                now.align = align;
    }
    if (format.leftMargin)
        now.leftMargin = static_cast<std::uint16_t>(twips(std::max(*format.leftMargin, 0.0), 65535.0));
    if (format.rightMargin)
        now.rightMargin = static_cast<std::uint16_t>(twips(std::max(*format.rightMargin, 0.0), 65535.0));
    if (format.indent)
        now.indent = static_cast<std::uint16_t>(twips(std::max(*format.indent, 0.0), 65535.0));
    if (format.leading)
        now.leading = static_cast<std::int16_t>(twips(*format.leading, 32767.0));
    shown = field.password ? std::string(field.text.size(), '*') : field.utf8();
    return now;
}

void DisplayRenderer::drawEditText(const display::DisplayObject& object,
                                   const swf::DefineEditText& definition, const swf::Matrix& matrix,
                                   const swf::ColorTransform& color, Renderer& target)
{
    std::string current;
    const swf::DefineEditText edit = object.field ? currentSettings(object, definition, current) : definition;
    // A field set in a device font shows nothing at all, box included,
    // once it is turned, slanted or flipped over.
    if (!edit.useOutlines && !(upright(matrix) && matrix.a > 0.0 && matrix.d > 0.0))
        return;
    if (edit.border)
        drawFieldBox(definition, boxOf(object, definition), matrix, color, target);
    const std::string shown =
        object.field ? current : shownText(edit, object.text ? &*object.text : nullptr, movie_->header.version);
    const std::optional<Highlight> highlight = highlightOf(object);
    if (shown.empty() && !highlight)
        return;
    TextFrame frame = frameOf(edit);
    if (object.field) {
        // Scroll positions are kept in range by the field; a layout that
        // comes out shorter simply shows its last lines.
        frame.scroll = static_cast<std::size_t>(std::max(object.field->scroll, 1) - 1);
        frame.hscroll = std::max(object.field->hscroll, 0) * swf::kTwipsPerPixel;
    }
    const auto* font =
        edit.fontId ? std::get_if<swf::DefineFont>(movie_->character(*edit.fontId)) : nullptr;
    if (font == nullptr || font->codes.empty() || !edit.useOutlines) {
        if (!shown.empty())
            drawDeviceText(edit, shown, font, frame, matrix, color, target);
        return;
    }
    // Embedded outlines, placed by the font's advances and layout.
    auto& indexes = glyphIndexes_[font];
    if (indexes.empty())
        for (std::size_t i = 0; i < font->codes.size(); ++i)
            indexes.emplace(font->codes[i], static_cast<std::uint32_t>(i));
    const double height = edit.fontHeight;
    // Glyph outlines sit on a 1024-unit em square (20 times finer in version 3).
    const double scale = height / (font->version == 3 ? 1024.0 * 20.0 : 1024.0);
    FontMetrics metrics;
    metrics.ascent = font->hasLayout ? font->ascent * scale : height * 0.8;
    metrics.descent = font->hasLayout ? font->descent * scale : height * 0.2;
    auto advance = [&](char32_t c) {
        auto it = indexes.find(c);
        if (it != indexes.end() && it->second < font->advances.size())
            return font->advances[it->second] * scale;
        return height * 0.6;
    };
    const swf::ColorTransform textColor =
        color * tint(edit.textColor.value_or(swf::Rgba{0, 0, 0, 255}));
    const auto lines = TextLayout::layout(TextLayout::decodeUtf8(shown), frame, metrics, advance);
    // Text running past the field is cut at its bounds, through a mask;
    // text scrolled to the left goes out of sight at the left gutter. Most
    // text fits and needs none.
    const double clipLeft = edit.bounds.xMin + TextLayout::kGutter;
    const double clipRight = std::max(clipLeft, static_cast<double>(edit.bounds.xMax));
    const bool overflows = std::any_of(lines.begin(), lines.end(), [&](const TextLine& line) {
        return line.x < clipLeft || line.x + line.width > clipRight ||
               line.baseline - metrics.ascent < edit.bounds.yMin ||
               line.baseline + metrics.descent > edit.bounds.yMax;
    });
    if (overflows) {
        const ShapeGeometry& square =
            scrollBox(display::ScrollRect{0.0, 0.0, 1.0 / swf::kTwipsPerPixel, 1.0 / swf::kTwipsPerPixel});
        target.beginMask();
        target.drawShape(square,
                         matrix * swf::Matrix{clipRight - clipLeft, 0.0, 0.0,
                                              static_cast<double>(edit.bounds.height()), clipLeft,
                                              static_cast<double>(edit.bounds.yMin)},
                         color);
        target.endMask();
    }
    if (highlight)
        drawHighlight(lines, *highlight, metrics, matrix, color, target);
    // Selected characters show white on the dark highlight.
    const swf::ColorTransform selectedColor = color * tint(swf::Rgba{255, 255, 255, 255});
    for (const auto& line : lines) {
        double x = line.x;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const std::size_t at = line.start + i;
            const bool selected = highlight && !highlight->caret && at >= highlight->begin && at < highlight->end;
            auto it = indexes.find(line.text[i]);
            if (it != indexes.end())
                if (const ShapeGeometry* outline = glyphGeometry(*font, it->second))
                    target.drawShape(*outline, matrix * translateScale(x, line.baseline, scale),
                                     selected ? selectedColor : textColor);
            x += line.advances[i];
        }
    }
    if (overflows)
        target.popMask();
}

std::optional<DisplayRenderer::Highlight> DisplayRenderer::highlightOf(const display::DisplayObject& object) const
{
    if (!object.field || focusedField_ == 0 || object.serial != focusedField_)
        return std::nullopt;
    const display::TextFieldState& field = *object.field;
    if (!field.selectable && !field.input)
        return std::nullopt;
    // A field focused by a script before anything was selected in it shows
    // all its text selected, though scripts read no selection yet.
    Highlight h;
    if (field.hasSelection) {
        h.begin = std::min(field.selectionBegin, field.text.size());
        h.end = std::min(field.selectionEnd, field.text.size());
    } else {
        h.begin = 0;
        h.end = field.text.size();
    }
    // An empty selection is the caret, which only a field taking typing shows.
    h.caret = h.begin >= h.end;
    if (h.caret && !field.input)
        return std::nullopt;
    return h;
}

void DisplayRenderer::drawHighlight(const std::vector<TextLine>& lines, const Highlight& highlight,
                                    const FontMetrics& metrics, const swf::Matrix& matrix,
                                    const swf::ColorTransform& color, Renderer& target)
{
    // A square of one twip stretched over each stretch of selected text.
    const ShapeGeometry& square = scrollBox(display::ScrollRect{0.0, 0.0, 1.0 / swf::kTwipsPerPixel, 1.0 / swf::kTwipsPerPixel});
    const swf::ColorTransform dark = color * tint(swf::Rgba{0, 0, 0, 255});
    auto box = [&](double left, double right, const TextLine& line) {
        if (right > left)
            target.drawShape(square,
                             matrix * swf::Matrix{right - left, 0.0, 0.0, metrics.ascent + metrics.descent, left,
                                                  line.baseline - metrics.ascent},
                             dark);
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TextLine& line = lines[n];
        const std::size_t end = line.start + line.text.size();
        double x = line.x, from = line.x, to = line.x;
        for (std::size_t i = 0; i <= line.text.size(); ++i) {
            const std::size_t at = line.start + i;
            if (at == highlight.begin)
                from = x;
            if (at == highlight.end)
                to = x;
            if (i < line.text.size())
                x += line.advances[i];
        }
        if (highlight.caret) {
            // The caret sits on the line holding its position; past the
            // first character it leans into the one before.
            const bool here = highlight.begin >= line.start &&
                              (highlight.begin < end || n + 1 == lines.size() || lines[n + 1].start > highlight.begin);
            if (here) {
                const double at = highlight.begin > line.start ? from - swf::kTwipsPerPixel : from;
                box(at, at + swf::kTwipsPerPixel, line);
                return;
            }
            continue;
        }
        if (highlight.begin < end && highlight.end > line.start)
            box(highlight.begin <= line.start ? line.x : from, highlight.end >= end ? x : to, line);
    }
}

void DisplayRenderer::drawDeviceText(const swf::DefineEditText& edit, const std::string& shown,
                                     const swf::DefineFont* font, const TextFrame& frame,
                                     const swf::Matrix& matrix, const swf::ColorTransform& color,
                                     Renderer& target)
{
    DeviceText text;
    text.text = shown;
    if (font != nullptr) {
        text.fontName = font->name;
        text.bold = font->bold;
        text.italic = font->italic;
    } else if (edit.fontClass) {
        text.fontName = *edit.fontClass;
    }
    text.height = edit.fontHeight > 0 ? edit.fontHeight : 240.0;
    text.color = edit.textColor.value_or(swf::Rgba{0, 0, 0, 255});
    text.frame = frame;
    target.drawDeviceText(text, matrix, color);
}

std::string DisplayRenderer::shownText(const swf::DefineEditText& edit, const std::string* current,
                                       int movieVersion)
{
    std::string text = current != nullptr ? *current : edit.initialText.value_or(std::string());
    if (edit.html)
        text = plainTextOfHtml(text);
    if (movieVersion < 6)
        text = latin1ToUtf8(text);
    return text;
}

TextFrame DisplayRenderer::frameOf(const swf::DefineEditText& edit)
{
    TextFrame frame;
    frame.bounds = edit.bounds;
    frame.leftMargin = edit.leftMargin;
    frame.rightMargin = edit.rightMargin;
    frame.indent = edit.indent;
    frame.leading = edit.leading;
    frame.align = edit.align;
    frame.wordWrap = edit.wordWrap;
    frame.multiline = edit.multiline;
    return frame;
}

std::string DisplayRenderer::plainTextOfHtml(const std::string& html)
{
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    bool inTag = false;
    std::string tag;
    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (inTag) {
            if (c == '>') {
                inTag = false;
                // Paragraph ends and breaks start new lines.
                if ((tag == "/p" || tag == "br" || tag == "br/") && !out.empty())
                    out += '\n';
            } else {
                tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            continue;
        }
        if (c == '<') {
            inTag = true;
            tag.clear();
            continue;
        }
        if (c == '&') {
            bool replaced = false;
            for (const auto& [name, value] : entities) {
                if (html.compare(i, std::strlen(name), name) == 0) {
                    out += value;
                    i += std::strlen(name) - 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string DisplayRenderer::latin1ToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

const ShapeGeometry& DisplayRenderer::drawingGeometry(const swf::Drawing& drawing)
{
    auto it = drawings_.find(&drawing);
    if (it != drawings_.end() && it->second.first == drawing.revision())
        return it->second.second;
    // Pictures of drawings gone or redrawn are not kept for long.
    if (drawings_.size() > 256)
        drawings_.clear();
    // Scripted fills cross themselves by the even-odd rule, as the file's
    // shapes do.
    auto& entry = drawings_[&drawing];
    entry = {drawing.revision(), buildGeometry(drawing.shape())};
    return entry.second;
}

const ShapeGeometry& DisplayRenderer::scriptBitmapGeometry(const avm1::PixelBuffer& pixels, bool smoothing)
{
    auto it = scriptBitmaps_.find(pixels.serial());
    if (it != scriptBitmaps_.end() && it->second.version == pixels.version() && it->second.smoothing == smoothing)
        return it->second.geometry;
    // Copies of bitmaps gone from the stage are not kept for long.
    if (it == scriptBitmaps_.end() && scriptBitmaps_.size() > 64) {
        scriptBitmaps_.clear();
        it = scriptBitmaps_.end();
    }
    ScriptBitmap& entry = it != scriptBitmaps_.end() ? it->second : scriptBitmaps_[pixels.serial()];
    entry.version = pixels.version();
    entry.smoothing = smoothing;
    entry.pixels.width = pixels.width();
    entry.pixels.height = pixels.height();
    entry.pixels.pixels = pixels.premultiplied();
    // An opaque bitmap shows opaque, whatever alpha a raw write left.
    if (!pixels.transparent())
        for (std::uint32_t& p : entry.pixels.pixels)
            p |= 0xff000000u;
    const std::int32_t w = pixels.width() * static_cast<std::int32_t>(swf::kTwipsPerPixel);
    const std::int32_t h = pixels.height() * static_cast<std::int32_t>(swf::kTwipsPerPixel);
    swf::Shape box;
    swf::FillStyle fill;
    fill.type = smoothing ? swf::FillType::ClippedBitmap : swf::FillType::ClippedBitmapHard;
    fill.matrix = swf::Matrix{swf::kTwipsPerPixel, 0, 0, swf::kTwipsPerPixel, 0, 0};
    box.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = 0;
    start.moveY = 0;
    start.fill1 = 1;
    box.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h}, swf::StraightEdge{-w, 0},
                   swf::StraightEdge{0, -h}};
    entry.geometry = buildGeometry(box);
    for (auto& f : entry.geometry.fills)
        f.pixels = &entry.pixels;
    return entry.geometry;
}

DisplayRenderer::FieldBox DisplayRenderer::boxOf(const display::DisplayObject& object,
                                                const swf::DefineEditText& definition)
{
    // The definition's one flag stands for both a border and a background;
    // scripts can set them apart and recolour them.
    if (!object.field)
        return FieldBox{.border = definition.border, .background = definition.border};
    const display::TextFieldState& field = *object.field;
    return FieldBox{field.border, field.background, field.borderColor & 0xFFFFFF,
                    field.backgroundColor & 0xFFFFFF};
}

namespace {

// Device pixel columns or rows an upright box's edges light: the nearest
// pixel, halves rounding down, so an edge at 10.5 pixels lights pixel 10
// alone and one at 51.85 pixel 52.
struct PixelEdges {
    int left, top, right, bottom;
};

std::optional<PixelEdges> pixelEdges(const swf::Rect& bounds, const swf::Matrix& m)
{
    // A quarter turn keeps the box square to the grid too: its sides then
    // come from the other axis.
    const bool square = upright(m);
    const bool quarterTurn = !square && upright(swf::Matrix{m.b, m.a, m.d, m.c, 0.0, 0.0});
    if (!square && !quarterTurn)
        return std::nullopt;
    auto pixel = [](double at) { return std::ceil(at - 0.5); };
    const double xScale = quarterTurn ? m.c : m.a, yScale = quarterTurn ? m.b : m.d;
    const double xFrom = quarterTurn ? bounds.yMin : bounds.xMin, xTo = quarterTurn ? bounds.yMax : bounds.xMax;
    const double yFrom = quarterTurn ? bounds.xMin : bounds.yMin, yTo = quarterTurn ? bounds.xMax : bounds.yMax;
    double x0 = pixel(xScale * xFrom + m.tx), x1 = pixel(xScale * xTo + m.tx);
    double y0 = pixel(yScale * yFrom + m.ty), y1 = pixel(yScale * yTo + m.ty);
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Far off the picture there is nothing to light.
    constexpr double kFar = 1 << 20;
    if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar))
        return std::nullopt;
    return PixelEdges{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

// Rectangles of whole pixels, [x0, x1) by [y0, y1), in one colour.
class PixelRects {
public:
    explicit PixelRects(const swf::Rgba& color)
    {
        swf::FillStyle fill;
        fill.color = color;
        shape_.styles.fills = {fill};
    }
    void add(int x0, int y0, int x1, int y1)
    {
        if (x1 <= x0 || y1 <= y0)
            return;
        constexpr std::int32_t kUnit = 20;  // twentieths of a pixel
        swf::StyleChange start;
        start.moveX = x0 * kUnit;
        start.moveY = y0 * kUnit;
        start.fill1 = 1;
        const std::int32_t w = (x1 - x0) * kUnit, h = (y1 - y0) * kUnit;
        shape_.records.insert(shape_.records.end(), {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h},
                                                     swf::StraightEdge{-w, 0}, swf::StraightEdge{0, -h}});
    }
    ShapeGeometry geometry() const { return buildGeometry(shape_); }

private:
    swf::Shape shape_;
};

// A field's border: the top row and left column in full, the right column
// and bottom row stopping short of the corner they share, which stays unlit.
ShapeGeometry borderPixels(const PixelEdges& e, const swf::Rgba& color)
{
    PixelRects rects(color);
    rects.add(e.left, e.top, e.right + 1, e.top + 1);
    rects.add(e.left, e.top + 1, e.left + 1, e.bottom + 1);
    rects.add(e.right, e.top + 1, e.right + 1, e.bottom);
    rects.add(e.left + 1, e.bottom, e.right, e.bottom + 1);
    return rects.geometry();
}

// A field's background: the pixels from its top-left edges up to, not
// into, its right and bottom ones.
ShapeGeometry backgroundPixels(const PixelEdges& e, const swf::Rgba& color)
{
    PixelRects rects(color);
    rects.add(e.left, e.top, e.right, e.bottom);
    return rects.geometry();
}

}  // namespace

void DisplayRenderer::drawFieldBox(const swf::DefineEditText& edit, const FieldBox& box, const swf::Matrix& matrix,
                                   const swf::ColorTransform& color, Renderer& target)
{
    auto rgba = [](std::uint32_t rgb) { return swf::Rgba::fromRgb(rgb); };
    // Upright, the box is whole device pixels; the geometry is then in
    // twentieths of a pixel.
    if (auto edges = pixelEdges(edit.bounds, matrix)) {
        const swf::Matrix pixels{0.05, 0, 0, 0.05, 0, 0};
        if (box.background)
            target.drawShape(backgroundPixels(*edges, rgba(box.backgroundColor)), pixels, color);
        if (box.border)
            target.drawShape(borderPixels(*edges, rgba(box.borderColor)), pixels, color);
        return;
    }
    if (box.background)
        target.drawShape(fieldBox(edit, true, box.backgroundColor, 0), matrix, color);
    // Turned or slanted, the outline runs half a pixel in, so it covers the
    // pixels the bounds start in, as shape strokes of the same width cover
    // those before.
    if (box.border)
        target.drawShape(
            fieldBox(edit, false, box.borderColor, static_cast<std::int32_t>(swf::kTwipsPerPixel / 2)), matrix,
            color);
}

const ShapeGeometry& DisplayRenderer::fieldBox(const swf::DefineEditText& edit, bool filled, std::uint32_t rgb,
                                               std::int32_t inset)
{
    const auto key = std::make_tuple(static_cast<const void*>(&edit), filled, rgb, inset);
    auto it = fieldBoxes_.find(key);
    if (it != fieldBoxes_.end())
        return it->second;
    return fieldBoxes_.emplace(key, buildGeometry(boxShape(edit.bounds, filled, rgb, inset))).first->second;
}

swf::Shape DisplayRenderer::boxShape(const swf::Rect& bounds, bool filled, std::uint32_t rgb, std::int32_t inset)
{
    const swf::Rgba rgba = swf::Rgba::fromRgb(rgb);
    swf::Shape box;
    swf::StyleChange start;
    start.moveX = bounds.xMin + inset;
    start.moveY = bounds.yMin + inset;
    if (filled) {
        swf::FillStyle fill;
        fill.color = rgba;
        box.styles.fills = {fill};
        start.fill1 = 1;
    } else {
        swf::LineStyle line;
        line.width = 0;
        line.color = rgba;
        box.styles.lines = {line};
        start.line = 1;
    }
    const std::int32_t w = bounds.width();
    const std::int32_t h = bounds.height();
    box.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h}, swf::StraightEdge{-w, 0},
                   swf::StraightEdge{0, -h}};
    return box;
}

const ShapeGeometry& DisplayRenderer::scrollBox(const display::ScrollRect& rect)
{
    // Scroll rectangles are set in pixels and clamped by the player, so
    // their twips fit; a width below zero lets nothing through.
    auto twips = [](double px) { return static_cast<std::int32_t>(std::lround(px * swf::kTwipsPerPixel)); };
    const std::int32_t x = twips(rect.x), y = twips(rect.y);
    const std::int32_t w = std::max(0, twips(rect.width)), h = std::max(0, twips(rect.height));
    const auto key = std::make_tuple(x, y, w, h);
    auto it = scrollBoxes_.find(key);
    if (it != scrollBoxes_.end())
        return it->second;
    // Scripts that scroll smoothly make a new rectangle every frame.
    if (scrollBoxes_.size() >= 256)
        scrollBoxes_.clear();
    return scrollBoxes_.emplace(key, buildGeometry(boxShape({x, x + w, y, y + h}, true, 0xFFFFFF, 0)))
        .first->second;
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
