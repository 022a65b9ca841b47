#pragma once
// Movies that show script values on the screen, for tests that watch a
// running saver from outside: the stage is a row of boxes, and every frame
// a script paints box i with a colour that spells the value of variable i.
// The test reads one screen row and gets the values back.
//
// Colour of a box (0x00RRGGBB):
//   0x80nnnn  a text holding the decimal number n, written the short way
//   0x90nnnn  a text whose number is n but written otherwise ("07", " 7")
//   0xA0nnnn  a number n
//   0x40FF40  anything else (the variable is missing)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avm1/Assembler.h"
#include "player/swf/MovieWriter.h"

namespace valuestrip {

namespace swf = player::swf;

constexpr int kMissing = 0x40FF40;

// Assembly that paints box "b<i>" after the value of variable names[i].
inline std::string PaintScript(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string v = "Push \"" + names[i] + "\"\nGetVariable\n";
    const std::string n = std::to_string(i);
    s += v + "TypeOf\nPush \"number\"\nStrictEquals\nIf number" + n + "\n";
    s += v + "TypeOf\nPush \"string\"\nStrictEquals\nNot\nIf missing" + n + "\n";
    s += "Push \"c\", 8388608\n";
    // The text must be what writing its own number gives back.
    s += v + "ToNumber\nToString\n" + v + "StrictEquals\nIf short" + n + "\n";
    s += "Push 1048576\nAdd2\nshort" + n + ":\n";
    s += v + "ToNumber\nAdd2\nSetVariable\nJump paint" + n + "\n";
    s += "number" + n + ":\nPush \"c\", 10485760\n" + v + "Add2\nSetVariable\nJump paint" + n + "\n";
    s += "missing" + n + ":\nPush \"c\", " + std::to_string(kMissing) + "\nSetVariable\n";
    // new Color(b<i>).setRGB(c)
    s += "paint" + n + ":\nPush \"c\"\nGetVariable\nPush 1, \"b" + n +
         "\"\nGetVariable\nPush 1, \"Color\"\nNewObject\nPush \"setRGB\"\nCallMethod\nPop\n";
  }
  return s;
}

struct StripSpec {
  int width = 640;  // stage size in pixels
  int height = 480;
  int frames = 2;   // at 20 a second, each one painting the boxes
  std::vector<std::string> names;  // the variables shown, box by box
  std::string firstFrame;          // assembly run before painting in frame 1
  std::string lastFrame;           // assembly run after painting in the last frame
};

inline std::vector<std::uint8_t> StripMovie(const StripSpec& spec) {
  const int boxes = static_cast<int>(spec.names.size());
  const int boxW = spec.width / boxes;
  swf::TagWriter tags;
  tags.setBackgroundColor(swf::Rgba{0, 0, 0, 255});
  swf::DefineShape box;
  box.id = 1;
  box.version = 3;
  box.bounds = {0, boxW * 20, 0, spec.height * 20};
  swf::FillStyle white;
  white.color = swf::Rgba{255, 255, 255, 255};
  box.shape.styles.fills = {white};
  swf::StyleChange start;
  start.moveX = 0;
  start.moveY = 0;
  start.fill1 = 1;
  box.shape.records = {start, swf::StraightEdge{boxW * 20, 0},
                       swf::StraightEdge{0, spec.height * 20},
                       swf::StraightEdge{-boxW * 20, 0}, swf::StraightEdge{0, -spec.height * 20}};
  tags.defineShape(box);
  swf::TagWriter inside;
  swf::PlaceObject shape;
  shape.depth = 1;
  shape.characterId = 1;
  shape.matrix = swf::Matrix{};
  inside.placeObject(shape);
  inside.showFrame();
  tags.defineSprite(2, 1, inside);
  for (int i = 0; i < boxes; ++i) {
    swf::PlaceObject clip;
    clip.depth = static_cast<std::uint16_t>(i + 1);
    clip.characterId = 2;
    clip.matrix = swf::Matrix{1, 0, 0, 1, static_cast<double>(i * boxW * 20), 0};
    clip.name = "b" + std::to_string(i);
    tags.placeObject(clip);
  }
  const std::string paint = PaintScript(spec.names);
  for (int f = 1; f <= spec.frames; ++f) {
    std::string script = paint;
    if (f == 1) script = spec.firstFrame + "\n" + script;
    if (f == spec.frames) script += "\n" + spec.lastFrame;
    swf::DoAction action;
    action.actions = avm1test::assemble(script);
    action.actions.push_back(0);  // the block's end
    tags.doAction(action);
    tags.showFrame();
  }
  swf::MovieWriterHeader header;
  header.stage = {0, spec.width * 20, 0, spec.height * 20};
  header.frameRate = 20.0;
  header.version = 6;
  return swf::writeMovie(header, tags);
}

// What one box's colour spells: "7" for the text "7", "~7" for another text
// of 7, "#7" for the number 7, "-" for a missing value, "?" for a colour
// no script painted (with its hex value).
inline std::string Spell(std::uint32_t colour) {
  if (colour == static_cast<std::uint32_t>(kMissing)) return "-";
  const std::string n = std::to_string(colour & 0xFFFF);
  switch (colour >> 16) {
    case 0x80: return n;
    case 0x90: return "~" + n;
    case 0xA0: return "#" + n;
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "?%06X", colour);
      return text;
    }
  }
}

// The values of `boxes` boxes, read from one screen row in a single request,
// so the boxes come from one and the same picture.
inline std::vector<std::string> ReadStrip(xcb_connection_t* c, xcb_window_t root, int width,
                                          int y, int boxes) {
  std::vector<std::string> values;
  auto* r = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, static_cast<std::int16_t>(y),
                       static_cast<std::uint16_t>(width), 1, ~0u),
      nullptr);
  if (!r) return values;
  if (xcb_get_image_data_length(r) >= width * 4) {
    const std::uint8_t* data = xcb_get_image_data(r);
    const int boxW = width / boxes;
    for (int i = 0; i < boxes; ++i) {
      std::uint32_t v = 0;
      std::memcpy(&v, data + 4 * (i * boxW + boxW / 2), 4);
      values.push_back(Spell(v & 0xFFFFFF));
    }
  }
  std::free(r);
  return values;
}

inline bool Painted(const std::vector<std::string>& values) {
  if (values.empty()) return false;
  for (const auto& v : values)
    if (v[0] == '?') return false;
  return true;
}

}  // namespace valuestrip
