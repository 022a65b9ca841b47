// The movie player control on the engine, offscreen: what it draws for
// small movies written here, how it steps and reports a movie's commands,
// what the movie's scripts see of variables and input, and the errors of
// files that are no movies.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "OffscreenApp.h"
#include "moviehost/cEngineFlashControl.h"
#include "player/swf/Movie.h"
#include "Assembler.h"
#include "platform/ui/WinUser.h"
#include "player/swf/MovieWriter.h"
#include "support/cError.h"

namespace swf = player::swf;
namespace fs = std::filesystem;

namespace {

// Movie coordinates are in twips, 20 per pixel.
constexpr int kTwips = 20;
const swf::Rgba kGrey{60, 60, 60, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

swf::DefineShape Rectangle(std::uint16_t id, int x, int y, int w, int h, swf::Rgba color) {
  swf::DefineShape def;
  def.id = id;
  def.version = 3;
  // The bounds are in the order x min, x max, y min, y max, in twips.
  def.bounds = {x * kTwips, (x + w) * kTwips, y * kTwips, (y + h) * kTwips};
  swf::FillStyle fill;
  fill.color = color;
  def.shape.styles.fills = {fill};
  swf::StyleChange start;
  start.moveX = x * kTwips;
  start.moveY = y * kTwips;
  // Fill style 1 is the first entry of the fills list.
  start.fill1 = 1;
  // Edges are relative moves (right, down, left, up) that close the rectangle.
  def.shape.records = {start, swf::StraightEdge{w * kTwips, 0}, swf::StraightEdge{0, h * kTwips},
                       swf::StraightEdge{-w * kTwips, 0}, swf::StraightEdge{0, -h * kTwips}};
  return def;
}

swf::PlaceObject Place(std::uint16_t depth, std::uint16_t id, bool move = false) {
  swf::PlaceObject p;
  p.depth = depth;
  p.characterId = id;
  p.move = move;
  p.matrix = swf::Matrix{};
  return p;
}

// An action block of GetURL actions (url, target pairs).
swf::DoAction GetUrls(const std::vector<std::pair<std::string, std::string>>& urls) {
  swf::DoAction action;
  for (const auto& [url, target] : urls) {
    // The action length covers both strings and their zero terminators, e.g. "FSCommand:quit" and
    // "bye" give 14 + 3 + 2 = 19. It is written as two bytes, low first.
    const std::size_t length = url.size() + target.size() + 2;
    action.actions.push_back(0x83);
    action.actions.push_back(static_cast<std::uint8_t>(length & 0xFF));
    action.actions.push_back(static_cast<std::uint8_t>(length >> 8));
    action.actions.insert(action.actions.end(), url.begin(), url.end());
    action.actions.push_back(0);
    action.actions.insert(action.actions.end(), target.begin(), target.end());
    action.actions.push_back(0);
  }
  // The final zero byte ends the action block.
  action.actions.push_back(0);
  return action;
}

bool Near(QRgb pixel, swf::Rgba want) {
  // Allows 2 per channel for rounding in the rendered colours.
  return std::abs(qRed(pixel) - want.r) <= 2 && std::abs(qGreen(pixel) - want.g) <= 2 &&
         std::abs(qBlue(pixel) - want.b) <= 2;
}

class EngineControl : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    // The process id and test name keep runs and tests in folders of their own.
    dir_ = fs::temp_directory_path() /
           ("enginecontrol-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    owner_ = std::make_unique<QWidget>();
    control_ = std::make_unique<cEngineFlashControl>(owner_.get());
    control_->SetBounds(0, 0, 200, 200);
  }
  void TearDown() override {
    // The control is destroyed before its owner widget and before its files are removed.
    control_.reset();
    owner_.reset();
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // A movie with a 100 x 50 pixel stage on grey.
  std::string WriteMovie(const std::string& name, swf::TagWriter& tags, double rate = 20.0) {
    swf::MovieWriterHeader header;
    // A 100 x 50 pixel stage expressed in twips.
    header.stage = {0, 100 * kTwips, 0, 50 * kTwips};
    header.frameRate = rate;
    return Write(name, swf::writeMovie(header, tags));
  }
  // Three frames: red rectangle, blue rectangle, then the given actions.
  std::string WriteThreeFrames(const swf::DoAction& lastFrame) {
    swf::TagWriter tags;
    tags.setBackgroundColor(kGrey);
    tags.defineShape(Rectangle(1, 0, 0, 50, 50, kRed));
    tags.defineShape(Rectangle(2, 0, 0, 50, 50, kBlue));
    tags.placeObject(Place(1, 1));
    tags.showFrame();
    // Depth 1 is emptied before the blue rectangle is placed at the same depth.
    tags.removeObject({1, std::nullopt});
    tags.placeObject(Place(1, 2));
    tags.showFrame();
    tags.doAction(lastFrame);
    tags.showFrame();
    return WriteMovie("three.swf", tags);
  }
  QRgb At(int x, int y) const { return control_->Picture().pixel(x, y); }

  fs::path dir_;
  std::unique_ptr<QWidget> owner_;
  std::unique_ptr<cEngineFlashControl> control_;
  std::vector<std::pair<std::string, std::string>> commands_;
};

}  // namespace

TEST_F(EngineControl, VersionAndFactory) {
  // The high 16 bits hold the major version.
  EXPECT_EQ(control_->FlashVersion() >> 16, static_cast<std::uint32_t>(swf::kHighestSwfVersion));
  EXPECT_GE(control_->FlashVersion() >> 16, 5u);  // what packages ask for by default
  InstallEngineFlashControl();
  auto made = CreateFlashControl(owner_.get());
  EXPECT_NE(dynamic_cast<cEngineFlashControl*>(made.get()), nullptr);
  SetFlashControlFactory({});
  // With the factory cleared, creating a control raises cError.
  EXPECT_THROW(CreateFlashControl(owner_.get()), cError);
}

TEST_F(EngineControl, DrawsTheStageScaledToShowAllOnItsBackground) {
  swf::TagWriter tags;
  tags.setBackgroundColor(kGrey);
  tags.defineShape(Rectangle(1, 0, 0, 50, 50, kRed));  // the stage's left half
  tags.placeObject(Place(1, 1));
  tags.showFrame();
  control_->LoadMovie(0, WriteMovie("half.swf", tags));
  EXPECT_TRUE(control_->Picture().isNull());  // nothing is drawn before the first frame
  control_->Step();
  ASSERT_EQ(control_->Picture().size(), QSize(200, 200));
  // The 100 x 50 stage becomes 200 x 100, centred: rows 50 to 149.
  EXPECT_TRUE(Near(At(50, 100), kRed));
  // (96, 52) lies just inside the red half's right and top edges.
  EXPECT_TRUE(Near(At(99 - 3, 52), kRed));
  EXPECT_TRUE(Near(At(150, 100), kGrey));
  EXPECT_TRUE(Near(At(50, 20), kGrey));   // above the stage: the background
  EXPECT_TRUE(Near(At(50, 180), kGrey));  // below it
  // A new size draws at the new size with the same rule.
  control_->SetBounds(0, 0, 100, 300);
  ASSERT_EQ(control_->Picture().size(), QSize(100, 300));
  EXPECT_TRUE(Near(control_->Picture().pixel(25, 150), kRed));
  EXPECT_TRUE(Near(control_->Picture().pixel(75, 150), kGrey));
  EXPECT_TRUE(Near(control_->Picture().pixel(25, 110), kGrey));
}

TEST_F(EngineControl, StepsFramesAndSendsTheLastFramesCommand) {
  control_->OnFSCommand = [this](const std::string& c, const std::string& a) {
    commands_.emplace_back(c, a);
  };
  control_->LoadMovie(0, WriteThreeFrames(GetUrls({{"FSCommand:quit", "bye"}})));
  control_->Play();
  EXPECT_TRUE(control_->IsPlaying());
  // 1000 ms / 20 frames = 50 ms.
  EXPECT_EQ(control_->FrameIntervalMs(), 50);
  control_->Step();
  EXPECT_TRUE(Near(At(50, 100), kRed));
  control_->Step();
  EXPECT_TRUE(Near(At(50, 100), kBlue));
  EXPECT_TRUE(commands_.empty());
  control_->Step();
  // The "FSCommand:" prefix is removed from the URL to give the command, and the target becomes
  // its argument.
  EXPECT_EQ(commands_, (decltype(commands_){{"quit", "bye"}}));

  // Stopped, the movie stays where it is and says nothing more.
  control_->Rewind();
  // Rewind goes back to frame 1; steps taken while stopped leave it there.
  control_->Stop();
  EXPECT_FALSE(control_->IsPlaying());
  for (int i = 0; i < 4; ++i) control_->Step();
  EXPECT_TRUE(Near(At(50, 100), kRed));
  EXPECT_EQ(commands_.size(), 1u);
  // Played again it goes round once more to the command.
  control_->Play();
  // From frame 1, two steps reach frame 3 and its command.
  for (int i = 0; i < 2; ++i) control_->Step();
  EXPECT_EQ(commands_.size(), 2u);
}

TEST_F(EngineControl, RunsAtTheFrameRateOnItsOwnTimer) {
  bool quit = false;
  control_->OnFSCommand = [&](const std::string& c, const std::string&) { quit = c == "quit"; };
  control_->LoadMovie(0, WriteThreeFrames(GetUrls({{"FSCommand:quit", ""}})));
  control_->Play();
  QElapsedTimer clock;
  clock.start();
  while (!quit && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_TRUE(quit);
  // Three frames at 20 a second: about 150 ms, not instantly.
  EXPECT_GE(clock.elapsed(), 90);
}

TEST_F(EngineControl, LoadingAnotherMovieFromACommandDropsTheRestOfTheFrame) {
  const std::string path = WriteThreeFrames(GetUrls({{"FSCommand:quit", ""}, {"FSCommand:more", ""}}));
  control_->OnFSCommand = [&](const std::string& c, const std::string&) {
    commands_.emplace_back(c, "");
    // Loading from inside the handler means the frame's second command, "more", is never sent.
    if (c == "quit") control_->LoadMovie(0, path);
  };
  control_->LoadMovie(0, path);
  control_->Play();
  for (int i = 0; i < 3; ++i) control_->Step();
  EXPECT_EQ(commands_, (decltype(commands_){{"quit", ""}}));
  // The new movie starts at frame 1.
  control_->Step();
  // Step 4 shows frame 1 of the new movie, the red rectangle.
  EXPECT_TRUE(Near(At(50, 100), kRed));
}

TEST_F(EngineControl, TextBoundToAVariableShowsItsValue) {
  swf::TagWriter tags;
  tags.setBackgroundColor(kGrey);
  swf::DefineEditText field;
  field.id = 1;
  field.bounds = {0, 100 * kTwips, 0, 50 * kTwips};
  field.fontHeight = 40 * kTwips;
  field.textColor = swf::Rgba{255, 255, 255, 255};
  field.readOnly = true;
  field.variableName = "_root.SS_Year";
  tags.defineEditText(field);
  tags.placeObject(Place(1, 1));
  tags.showFrame();
  const std::string path = WriteMovie("field.swf", tags);
  const auto lightPixels = [this] {
    int n = 0;
    const QImage& p = control_->Picture();
    for (int y = 50; y < 150; ++y)
      for (int x = 0; x < 200; ++x) n += qRed(p.pixel(x, y)) > 160;
    return n;
  };
  control_->LoadMovie(0, path);
  // No field is bound to SS_Month, so nothing light appears.
  control_->SetVariable("SS_Month", "7");  // not shown anywhere
  control_->Step();
  EXPECT_EQ(lightPixels(), 0);
  // The field names "_root.SS_Year" yet shows the value set under the bare name.
  control_->SetVariable("SS_Year", "2003");
  control_->Step();
  EXPECT_GT(lightPixels(), 50);
  EXPECT_EQ(control_->Variables().at("SS_Year"), "2003");
  EXPECT_EQ(control_->Variables().at("SS_Month"), "7");
  // A new movie starts without the old one's variables.
  control_->LoadMovie(0, path);
  EXPECT_TRUE(control_->Variables().empty());
  control_->Step();
  EXPECT_EQ(lightPixels(), 0);
}

TEST_F(EngineControl, FilesThatAreNoMoviesRaiseAClearErrorAndKeepThePlayingMovie) {
  control_->LoadMovie(0, WriteThreeFrames(GetUrls({})));
  control_->Play();
  // A compressed movie whose compressed data is not.
  const std::vector<std::uint8_t> badZlib{'C', 'W', 'S', 8, 40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty.swf", {}},
      {"short.swf", {'F', 'W', 'S'}},
      {"text.swf", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"zlib.swf", badZlib},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    try {
      control_->LoadMovie(0, path);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const cError& e) {
      // The error text must contain the file's path.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(control_->LoadMovie(0, (dir_ / "missing.swf").string()), cError);
  // A first argument of 1 raises cError as well, here for a path the earlier loads did not remove.
  EXPECT_THROW(control_->LoadMovie(1, (dir_ / "three.swf").string()), cError);
  // The movie loaded before still plays.
  EXPECT_TRUE(control_->IsPlaying());
  control_->Step();
  control_->Step();
  // Two steps from the start reach frame 2, so the failed loads neither replaced nor rewound the
  // playing movie.
  EXPECT_TRUE(Near(At(50, 100), kBlue));
}

// Frame 1's script: fscommand("seen", SS_Year + "/" + SS_Sound).
TEST_F(EngineControl, ScriptsSeeVariablesSetBeforeTheFirstFrame) {
  swf::TagWriter tags;
  tags.setBackgroundColor(kGrey);
  tags.doAction({avm1test::assemble(R"(
      Push "FSCommand:seen"
      Push "SS_Year"
      GetVariable
      Push "/"
      Add2
      Push "SS_Sound"
      GetVariable
      Add2
      GetURL2 0  // fscommand's arguments travel as the target
      Stop
  )")});
  tags.showFrame();
  control_->OnFSCommand = [this](const std::string& c, const std::string& a) {
    commands_.emplace_back(c, a);
  };
  control_->LoadMovie(0, WriteMovie("script.swf", tags));
  // The variables are set after loading but before the first Step, which runs frame 1's script.
  control_->SetVariable("SS_Year", "2026");
  control_->SetVariable("SS_Sound", "1");
  control_->Play();
  control_->Step();
  // Add2 joins the three strings into "2026/1".
  EXPECT_EQ(commands_, (decltype(commands_){{"seen", "2026/1"}}));
}

// A button over the stage's left half answers a release with "pressed" and
// the key "k" with "key"; presses reach it only through the control.
TEST_F(EngineControl, PressesAndCharactersReachTheMovie) {
  swf::TagWriter tags;
  tags.setBackgroundColor(kGrey);
  tags.defineShape(Rectangle(1, 0, 0, 50, 50, kRed));
  swf::DefineButton button;
  button.id = 2;
  swf::ButtonRecord look;
  // All four states include the rectangle, so the rectangle is also the button's hit area.
  look.states = swf::kButtonUp | swf::kButtonOver | swf::kButtonDown | swf::kButtonHitTest;
  look.characterId = 1;
  look.depth = 1;
  button.records = {look};
  // This action runs on a release over the button that follows a press over it.
  button.actions.push_back({swf::kOverDownToOverUp, 0, avm1test::assemble(R"(
      Push "FSCommand:pressed", ""
      GetURL2 0
  )")});
  // This action runs on the character 'k'.
  button.actions.push_back({0, 'k', avm1test::assemble(R"(
      Push "FSCommand:key", ""
      GetURL2 0
  )")});
  tags.defineButton(button);
  tags.placeObject(Place(1, 2));
  tags.showFrame();
  control_->OnFSCommand = [this](const std::string& c, const std::string& a) {
    commands_.emplace_back(c, a);
  };
  control_->LoadMovie(0, WriteMovie("button.swf", tags));
  control_->Step();
  EXPECT_TRUE(Near(At(50, 100), kRed));
  // The stage's left half is x 0..99 of the 200-pixel control; a press and
  // release there, then one on the right half, then a typed "k".
  const auto click = [this](int x, int y) {
    // The point is in control pixels, packed by MakePointParam.
    win::TMessage down{win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MakePointParam(x, y), 0};
    win::TMessage up{win::WM_LBUTTONUP, 0, win::MakePointParam(x, y), 0};
    control_->SendMessage(down);
    control_->SendMessage(up);
  };
  click(40, 100);
  // The right half is outside the button, so this click sends no command.
  click(150, 100);
  win::TMessage typed{win::WM_CHAR, 'k', 0, 0};
  control_->SendMessage(typed);
  EXPECT_EQ(commands_, (decltype(commands_){{"pressed", ""}, {"key", ""}}));
}
