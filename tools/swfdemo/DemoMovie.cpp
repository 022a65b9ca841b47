/*
 * Builds a complete SWF version 6 movie, zlib-compressed, from a theme: a gradient disc, a
 * gradient bar, a bitmap tile drawn here, three date fields bound to SS_Day, SS_Month and SS_Year,
 * a title, and an exported chime sound. Each is defined once under an id from the first enum and
 * placed at a depth from the second; after frame 0, each frame only moves what sits at each depth.
 * Script assembles the action bytes that play the chime, and Command makes the last frame ask the
 * host to quit.
 */
#include "tools/swfdemo/DemoMovie.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string>
#include <variant>

#include "player/swf/ByteWriter.h"
#include "player/swf/MovieWriter.h"

namespace swf = player::swf;

namespace {

constexpr int kTwips = 20;
constexpr double kPi = std::numbers::pi;
// Gradients are drawn on a square 32768 twips across, centred on 0.
constexpr double kGradientSquare = 32768.0;

// Character ids, 1 for kDisc up to 9 for kChime, must stay distinct within the movie.
enum : std::uint16_t { kDisc = 1, kBar, kTileBitmap, kTile, kDayField, kMonthField, kYearField, kTitle, kChime };
// A higher depth is drawn over a lower one; the discs start at 10 so they pass over the bar, the
// tile, the title and the date fields at 4 to 6.
enum : std::uint16_t { kDepthBar = 1, kDepthTile = 2, kDepthTitle = 3, kDepthDate = 4, kDepthDisc = 10 };

// Pixels to twips, rounded: 70 pixels become 1400.
std::int32_t Tw(double pixels) { return static_cast<std::int32_t>(std::lround(pixels * kTwips)); }

// Ratio 0 and ratio 255 are the two ends of the gradient.
swf::Gradient TwoStops(swf::Rgba from, swf::Rgba to) {
  swf::Gradient g;
  g.stops = {{0, from}, {255, to}};
  return g;
}

// A disc of eight quadratic arcs around 0, 0 with a radial gradient.
swf::DefineShape Disc(double radius, const cDemoTheme& theme) {
  swf::DefineShape def;
  def.id = kDisc;
  def.version = 3;
  // Bounds go xmin, xmax, ymin, ymax, the same order Field uses.
  def.bounds = {-Tw(radius), Tw(radius), -Tw(radius), Tw(radius)};
  swf::FillStyle fill;
  fill.type = swf::FillType::RadialGradient;
  fill.gradient = TwoStops(theme.discInner, theme.discOuter);
  // Shrinks the gradient's 32768-twip square to the disc's diameter: for radius 70, 2800 / 32768 ≈
  // 0.085.
  const double scale = 2 * radius * kTwips / kGradientSquare;
  fill.matrix = swf::Matrix{scale, 0, 0, scale, 0, 0};
  def.shape.styles.fills = {fill};
  swf::StyleChange start;
  start.moveX = Tw(radius);
  start.moveY = 0;
  start.fill1 = 1;
  constexpr int kArcs = 8;
  def.shape.records.reserve(kArcs + 1);
  def.shape.records.emplace_back(start);
  // Each arc spans π/4; the tangents at its two ends meet at radius / cos(π/8) from the centre,
  // about 75.8 for radius 70, which is where the control point goes.
  const double control = radius / std::cos(kPi / kArcs);
  std::int32_t x = Tw(radius), y = 0;
  for (int i = 0; i < kArcs; ++i) {
    const double mid = (i + 0.5) * 2 * kPi / kArcs;
    const double end = (i + 1) * 2 * kPi / kArcs;
    const std::int32_t cx = Tw(control * std::cos(mid)), cy = Tw(control * std::sin(mid));
    // The last arc closes exactly where the first began.
    const std::int32_t ex = i + 1 == kArcs ? Tw(radius) : Tw(radius * std::cos(end));
    const std::int32_t ey = i + 1 == kArcs ? 0 : Tw(radius * std::sin(end));
    // Edges are relative: first from the current point to the control point, then from there to
    // the arc's end.
    def.shape.records.emplace_back(swf::CurvedEdge{cx - x, cy - y, ex - cx, ey - cy});
    x = ex;
    y = ey;
  }
  return def;
}

// A rectangle centred on 0, 0 filled by `fill`.
swf::DefineShape Box(std::uint16_t id, double w, double h, const swf::FillStyle& fill) {
  swf::DefineShape def;
  def.id = id;
  def.version = 3;
  def.bounds = {-Tw(w / 2), Tw(w / 2), -Tw(h / 2), Tw(h / 2)};
  def.shape.styles.fills = {fill};
  swf::StyleChange start;
  start.moveX = -Tw(w / 2);
  // The outline starts at the top-left corner and goes round the box back to that corner.
  start.moveY = -Tw(h / 2);
  start.fill1 = 1;
  def.shape.records = {start, swf::StraightEdge{Tw(w), 0}, swf::StraightEdge{0, Tw(h)},
                       swf::StraightEdge{-Tw(w), 0}, swf::StraightEdge{0, -Tw(h)}};
  return def;
}

// A tile picture made here: rings around its centre in the theme's colours.
swf::DefineBitsLossless TileBitmap(const cDemoTheme& theme, int size) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x - size / 2.0, dy = y - size / 2.0;
      // t runs from 0 to 1 in rings as the distance from the centre grows, blending barFrom with
      // discInner.
      const double t = 0.5 + 0.5 * std::sin(std::sqrt(dx * dx + dy * dy) * 0.5);
      const auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a * t + b * (1 - t)));
      };
      pixels.push_back(0xFF);  // 32-bit pixels: a reserved byte, then red, green, blue
      pixels.push_back(mix(theme.barFrom.r, theme.discInner.r));
      pixels.push_back(mix(theme.barFrom.g, theme.discInner.g));
      pixels.push_back(mix(theme.barFrom.b, theme.discInner.b));
    }
  // compressBound gives the worst case; compress2 sets packedSize to the real length, and the
  // vector is then cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, pixels.data(), static_cast<uLong>(pixels.size()), 9) != Z_OK)
    throw std::runtime_error("cannot compress the tile picture");
  packed.resize(packedSize);
  swf::DefineBitsLossless bitmap;
  bitmap.id = kTileBitmap;
  bitmap.format = swf::LosslessFormat::Rgb24;
  bitmap.width = static_cast<std::uint16_t>(size);
  bitmap.height = static_cast<std::uint16_t>(size);
  bitmap.zlibData = std::move(packed);
  return bitmap;
}

swf::DefineEditText Field(std::uint16_t id, double x, double y, double w, double h,
                          const std::string& variable, const std::string& text, swf::Rgba color) {
  swf::DefineEditText field;
  field.id = id;
  field.bounds = {Tw(x), Tw(x + w), Tw(y), Tw(y + h)};
  field.readOnly = true;
  field.noSelect = true;
  // The font is 60% of the field height: a 60-pixel field gives 36 pixels, 720 twips.
  field.fontHeight = static_cast<std::uint16_t>(Tw(h * 0.6));
  field.textColor = color;
  field.hasLayout = true;
  field.align = swf::TextAlign::Center;
  field.variableName = variable;
  // An empty text leaves initialText unset, so the field shows only its variable's value.
  if (!text.empty()) field.initialText = text;
  return field;
}

swf::Matrix Turned(double scale, double angle, double x, double y) {
  const double c = scale * std::cos(angle), s = scale * std::sin(angle);
  // Scale and rotation have no unit; only the translation is turned into twips.
  return swf::Matrix{c, s, -s, c, static_cast<double>(Tw(x)), static_cast<double>(Tw(y))};
}

swf::PlaceObject At(std::uint16_t depth, std::optional<std::uint16_t> id, const swf::Matrix& m) {
  swf::PlaceObject p;
  p.depth = depth;
  p.characterId = id;
  // With no id, the object already at that depth is only moved, not replaced.
  p.move = !id;
  p.matrix = m;
  return p;
}

// A GetURL action asking the host to run `command`.
swf::DoAction Command(const std::string& command) {
  const std::string url = "FSCommand:" + command;
  // The length covers the URL, its terminator and the empty target's terminator, as written below.
  const std::size_t length = url.size() + 2;
  swf::DoAction action;
  action.actions.reserve(length + 4);
  action.actions.push_back(0x83);
  action.actions.push_back(static_cast<std::uint8_t>(length & 0xFF));
  action.actions.push_back(static_cast<std::uint8_t>(length >> 8));
  for (const char c : url) action.actions.push_back(static_cast<std::uint8_t>(c));
  action.actions.push_back(0);
  action.actions.push_back(0);  // no target
  action.actions.push_back(0);  // End
  return action;
}

// A soft bell: a tone and a faster-fading partial above it, 16-bit mono at
// 11025 Hz, stored uncompressed with its DefineSound header.
std::vector<std::uint8_t> ChimeSound(double hz) {
  constexpr int kRate = 11025;
  // 11025 × 3 / 2 in integers is 16537 samples, about 1.5 seconds.
  constexpr int kFrames = kRate * 3 / 2;
  swf::ByteWriter body;
  body.u16(kChime);
  body.u8(0x36);  // uncompressed little-endian, 11 kHz, 16-bit, mono
  body.u32(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The volume ramps up over the first 5 ms so the tone does not start with a click.
    const double attack = std::min(1.0, t / 0.005);
    const double v = attack * (std::exp(-t / 0.45) * std::sin(2 * kPi * hz * t) +
                               0.35 * std::exp(-t / 0.15) * std::sin(2 * kPi * hz * 2.76 * t));
    // |v| is at most 1 + 0.35 = 1.35, so samples stay within ±12150, well inside 16 bits.
    body.s16(static_cast<std::int16_t>(std::lround(9000 * v)));
  }
  return body.take();
}

// Action bytes, written out by hand: pushes of strings and whole numbers
// and the few actions the sound script needs.
class Script {
 public:
  // Each value is tagged 0 for a terminated string or 7 for a 32-bit number, and all of them go
  // into one push action.
  Script& Push(std::initializer_list<std::variant<std::string, int>> values) {
    swf::ByteWriter items;
    for (const auto& v : values) {
      if (const auto* text = std::get_if<std::string>(&v)) {
        items.u8(0);
        items.cstring(*text);
      } else {
        items.u8(7);
        items.u32(static_cast<std::uint32_t>(std::get<int>(v)));
      }
    }
    return Long(0x96, items.data());
  }
  Script& Op(std::uint8_t code) {
    out_.u8(code);
    return *this;
  }
  // Skips `body` unless the value on the stack is true.
  Script& IfTrue(const Script& body) {
    Op(0x12);  // Not
    swf::ByteWriter offset;
    // The offset is the body's length, so the jump lands just after it; a body must stay within
    // 32767 bytes.
    offset.s16(static_cast<std::int16_t>(body.out_.size()));
    Long(0x9D, offset.data());
    out_.bytes(body.out_.data());
    return *this;
  }
  swf::DoAction Done() {
    swf::DoAction action;
    action.actions = out_.data();
    action.actions.push_back(0);  // End
    return action;
  }

 private:
  // Writes the action code, the operands' length as 16 bits, then the operands.
  Script& Long(std::uint8_t code, const std::vector<std::uint8_t>& operands) {
    out_.u8(code);
    out_.u16(static_cast<std::uint16_t>(operands.size()));
    out_.bytes(operands);
    return *this;
  }
  swf::ByteWriter out_;
};

constexpr std::uint8_t kGetVariable = 0x1C, kSetVariable = 0x1D, kEquals2 = 0x49, kNewObject = 0x40,
                       kCallMethod = 0x52, kPop = 0x17;

// demoChime.start(0, 1); nothing when the chime was never made.
void StartChime(Script& s) {
  // The arguments go on last first (1, then 0), then their count 2, then the object and the method
  // name; the call's result is popped.
  s.Push({1, 0, 2, "demoChime"}).Op(kGetVariable).Push({"start"}).Op(kCallMethod).Op(kPop);
}

// With the saver's sound on ("SS_Sound" is "0"; "2" is off):
// demoChime = new Sound(); demoChime.attachSound("chime"); then the chime.
swf::DoAction FirstChime() {
  Script body;
  // Pushes the variable name, then 0 arguments and the constructor name, so the new Sound is
  // stored in demoChime.
  body.Push({"demoChime", 0, "Sound"}).Op(kNewObject).Op(kSetVariable);
  // "chime" is the name the sound is exported under in DemoMovie.
  body.Push({"chime", 1, "demoChime"}).Op(kGetVariable).Push({"attachSound"}).Op(kCallMethod).Op(kPop);
  StartChime(body);
  Script s;
  // Compares SS_Sound with "0" and runs body only when they are equal.
  s.Push({"SS_Sound"}).Op(kGetVariable).Push({"0"}).Op(kEquals2).IfTrue(body);
  return s.Done();
}

swf::DoAction Rechime() {
  Script s;
  StartChime(s);
  return s.Done();
}

}  // namespace

std::vector<std::uint8_t> DemoMovie(const cDemoTheme& theme) {
  swf::TagWriter tags;
  tags.setBackgroundColor(theme.background);
  tags.defineShape(Disc(70, theme));

  swf::FillStyle barFill;
  barFill.type = swf::FillType::LinearGradient;
  barFill.gradient = TwoStops(theme.barFrom, theme.barTo);
  // 520 × 20 / 32768 ≈ 0.317 stretches the gradient square across the bar's 10400 twips.
  const double barScale = 520.0 * kTwips / kGradientSquare;
  barFill.matrix = swf::Matrix{barScale, 0, 0, barScale, 0, 0};
  tags.defineShape(Box(kBar, 520, 40, barFill));

  constexpr int kTileSize = 64;
  tags.defineBitsLossless(TileBitmap(theme, kTileSize));
  swf::FillStyle tileFill;
  tileFill.type = swf::FillType::ClippedBitmap;
  tileFill.bitmapId = kTileBitmap;
  // Bitmap pixels to shape twips, the picture's top left at the box's.
  tileFill.matrix = swf::Matrix{kTwips * 2.0, 0, 0, kTwips * 2.0, static_cast<double>(-Tw(kTileSize)),
                                static_cast<double>(-Tw(kTileSize))};
  tags.defineShape(Box(kTile, kTileSize * 2, kTileSize * 2, tileFill));

  const swf::Rgba text = theme.text;
  tags.defineEditText(Field(kDayField, 200, 500, 100, 60, "SS_Day", "", text));
  tags.defineEditText(Field(kMonthField, 320, 500, 100, 60, "SS_Month", "", text));
  tags.defineEditText(Field(kYearField, 440, 500, 160, 60, "SS_Year", "", text));
  tags.defineEditText(Field(kTitle, 150, 30, 500, 60, "", "swfsaver demo", text));
  // A chime the script plays at the start and every five seconds when the
  // saver's sound is on; its pitch follows the theme.
  tags.raw(swf::TagCode::DefineSound, ChimeSound(440.0 * std::pow(2.0, theme.discs / 12.0)));
  // Exporting under "chime" lets attachSound find the sound by that name.
  tags.exportAssets({{kChime, "chime"}});
  // An empty matrix leaves each field where its own bounds put it.
  tags.placeObject(At(kDepthTitle, kTitle, {}));
  tags.placeObject(At(kDepthDate, kDayField, {}));
  tags.placeObject(At(kDepthDate + 1, kMonthField, {}));
  tags.placeObject(At(kDepthDate + 2, kYearField, {}));

  for (int frame = 0; frame < kDemoFrames; ++frame) {
    const double t = frame / kDemoFrameRate * theme.speed;
    // Only frame 0 gives the character id; later frames pass none, so At makes them moves.
    const auto first = [frame](std::uint16_t id) {
      return frame == 0 ? std::optional<std::uint16_t>(id) : std::nullopt;
    };
    tags.placeObject(At(kDepthBar, first(kBar), Turned(1.0, t * 0.6, kDemoWidth / 2.0, 300)));
    // fmod keeps t × 120 within [0, 1200), and subtracting 600 and taking the absolute value makes
    // tileX bounce between 100 and 700.
    const double tileX = 100 + std::abs(std::fmod(t * 120, 1200) - 600);
    const double tileY = 180 + 160 * std::abs(std::sin(t * 1.3));
    tags.placeObject(At(kDepthTile, first(kTile), Turned(1.0, 0, tileX, tileY)));
    for (int i = 0; i < theme.discs; ++i) {
      const double phase = i * 2 * kPi / theme.discs;
      const double x = kDemoWidth / 2.0 + 300 * std::sin(t * 0.7 + phase);
      const double y = kDemoHeight / 2.0 + 200 * std::sin(t * 0.9 + 2 * phase);
      // Sizes stay put so the drawn discs can be reused from frame to frame.
      const double scale = 0.5 + 0.6 * i / theme.discs;
      tags.placeObject(At(static_cast<std::uint16_t>(kDepthDisc + i), first(kDisc),
                          Turned(scale, 0, x, y)));
    }
    // Frame 0 creates and plays the chime; every 100th frame after it plays the chime again.
    if (frame == 0) tags.doAction(FirstChime());
    else if (frame % 100 == 0) tags.doAction(Rechime());
    if (frame + 1 == kDemoFrames) tags.doAction(Command("quit"));
    tags.showFrame();
  }

  swf::MovieWriterHeader header;
  header.version = 6;
  // The stage is given in twips: xmin, xmax, ymin, ymax.
  header.stage = {0, kDemoWidth * kTwips, 0, kDemoHeight * kTwips};
  header.frameRate = kDemoFrameRate;
  header.compression = swf::Compression::Zlib;
  return swf::writeMovie(header, tags);
}
