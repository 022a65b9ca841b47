#include "moviehost/cEngineFlashControl.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <strings.h>
#include <variant>
#include <vector>

#include "moviehost/FrameCommands.h"
#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/swf/EngineVersion.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"
#include "support/cError.h"

namespace swf = player::swf;

namespace {

// Files larger than this are not movies a saver plays.
constexpr std::streamsize kMaxMovieFile = 256 << 20;
// A movie without a usable rate plays at the authoring tools' default.
constexpr double kDefaultFrameRate = 12.0;

std::vector<std::uint8_t> ReadMovieFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw cError("The movie file cannot be opened: " + path);
  const std::streamsize size = in.tellg();
  if (size <= 0 || size > kMaxMovieFile) throw cError("The file is not a playable movie: " + path);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.data()), size))
    throw cError("The movie file cannot be read: " + path);
  return data;
}

// A main-timeline variable as a text field names it ("SS_Year",
// "_root.SS_Year", "/:SS_Year", "_level0.SS_Year"): the bare name.
std::string BareName(std::string name) {
  for (const char* prefix : {"_root.", "_level0.", "_level0:", "/:"}) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (name.size() > n && strncasecmp(name.c_str(), prefix, n) == 0) return name.substr(n);
  }
  return name;
}

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(BareName(a).c_str(), BareName(b).c_str()) == 0;
}

int IntervalFor(double frameRate) {
  const double rate = frameRate > 0 ? frameRate : kDefaultFrameRate;
  return static_cast<int>(std::lround(1000.0 / std::clamp(rate, 1.0, 120.0)));
}

}  // namespace

cEngineFlashControl::cEngineFlashControl(QWidget* owner) : QWidget(owner) {
  // Every pixel is ours each frame: no background fill by the toolkit.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  SetEnabled(false);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

cEngineFlashControl::~cEngineFlashControl() = default;

std::uint32_t cEngineFlashControl::FlashVersion() { return swf::engineVersion(); }

void cEngineFlashControl::SetParent(QWidget* parent) {
  setParent(parent);
  show();
}

void cEngineFlashControl::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, std::max(width, 0), std::max(height, 0));
  // A hidden widget hears of its new size only when shown: draw now.
  Draw();
}

void cEngineFlashControl::LoadMovie(int layer, const std::string& path) {
  if (layer != 0) throw cError("Only layer 0 holds a movie");
  const std::vector<std::uint8_t> bytes = ReadMovieFile(path);
  std::shared_ptr<const swf::Movie> movie;
  try {
    movie = std::make_shared<const swf::Movie>(swf::parseMovie(bytes));
  } catch (const swf::SwfError& e) {
    throw cError("The movie cannot be played: " + path + ": " + e.what());
  }
  variables_.clear();
  StartPlayer(std::move(movie));
  timer_.setInterval(IntervalFor(movie_->header.frameRate));
  timer_.start();
}

void cEngineFlashControl::StartPlayer(std::shared_ptr<const swf::Movie> movie) {
  ++generation_;
  commandsFrame_ = 0;
  movie_ = std::move(movie);
  renderer_ = std::make_unique<player::render::DisplayRenderer>(movie_);
  renderer_->setImageDecoder(player::render::decodeWithQt);
  player_ = std::make_unique<player::display::Player>(movie_);
  player_->tick();  // frame 1 is on screen at once; its commands go with the first step
  Draw();
}

bool cEngineFlashControl::ShowsVariable(const std::string& name) const {
  for (const auto& [id, character] : movie_->characters)
    if (const auto* edit = std::get_if<swf::DefineEditText>(character.get()))
      if (!edit->variableName.empty() && SameName(edit->variableName, name)) return true;
  return false;
}

void cEngineFlashControl::SetVariable(const std::string& name, const std::string& value) {
  if (name.empty()) throw cError("A movie variable needs a name");
  variables_[name] = value;
  // Until the script machine drives the display, text fields bound to a
  // main-timeline variable show it from the start of the movie: before the
  // movie has taken its first step it is started again with the values.
  if (!player_ || commandsFrame_ != 0 || !ShowsVariable(name)) return;
  auto bound = std::make_shared<swf::Movie>(*movie_);
  for (auto& [id, character] : bound->characters) {
    const auto* edit = std::get_if<swf::DefineEditText>(character.get());
    if (!edit || edit->variableName.empty()) continue;
    for (const auto& [var, text] : variables_) {
      if (!SameName(edit->variableName, var)) continue;
      swf::DefineEditText changed = *edit;
      changed.initialText = text;
      changed.html = false;
      character = std::make_shared<const swf::Character>(std::move(changed));
      break;
    }
  }
  const bool wasPlaying = player_->root().isPlaying();
  StartPlayer(std::move(bound));
  if (!wasPlaying) player_->root().stop();
}

void cEngineFlashControl::Play() {
  if (!player_) throw cError("No movie is loaded");
  player_->root().play();
}

void cEngineFlashControl::Stop() {
  if (player_) player_->root().stop();
}

void cEngineFlashControl::Rewind() {
  if (!player_) return;
  player_->root().gotoFrame(1);
  commandsFrame_ = 0;  // frame 1's commands go out again with the next step
  Draw();
}

bool cEngineFlashControl::IsPlaying() { return player_ && player_->root().isPlaying(); }

void cEngineFlashControl::SetEnabled(bool enabled) {
  setEnabled(enabled);
  // Switched off, the pointer goes straight through to the host window,
  // whose rules decide what a movement or a click means.
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void cEngineFlashControl::SetFocus() { setFocus(Qt::OtherFocusReason); }

void cEngineFlashControl::SendMessage(win::TMessage& message) {
  // The engine has no buttons or key listeners yet: clicks and characters
  // are accepted and have nothing to reach.
  message.Result = 0;
}

void cEngineFlashControl::Step() {
  if (!player_) return;
  if (commandsFrame_ != 0) player_->tick();
  SendFrameCommands();
  if (player_) Draw();
}

void cEngineFlashControl::SendFrameCommands() {
  const int frame = player_->root().currentFrame();
  if (frame == commandsFrame_ || frame < 1) {
    commandsFrame_ = std::max(frame, 1);
    return;
  }
  commandsFrame_ = frame;
  std::vector<cFrameCommand> commands;
  const auto& frames = movie_->timeline.frames;
  if (static_cast<std::size_t>(frame) <= frames.size())
    for (const auto& tag : frames[static_cast<std::size_t>(frame - 1)].tags)
      if (const auto* action = std::get_if<swf::DoAction>(&tag)) {
        auto found = FrameCommandsOf(action->actions);
        commands.insert(commands.end(), found.begin(), found.end());
      }
  const unsigned generation = generation_;
  for (const auto& c : commands) {
    // A handler may load another movie (or stop this one for good); the
    // rest of this frame's commands then belong to nobody.
    if (!OnFSCommand || generation != generation_) break;
    OnFSCommand(c.command, c.args);
  }
}

void cEngineFlashControl::Draw() {
  if (!player_ || width() <= 0 || height() <= 0) return;
  if (!target_ || target_->width() != width() || target_->height() != height())
    target_ = std::make_unique<player::render::QPainterRenderer>(width(), height());
  renderer_->render(*player_, *target_);
  update();
}

const QImage& cEngineFlashControl::Picture() const {
  static const QImage none;
  return target_ ? target_->image() : none;
}

void cEngineFlashControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (target_)
    painter.drawImage(event->rect().topLeft(), target_->image(), event->rect());
  else
    painter.fillRect(event->rect(), Qt::black);
}

void cEngineFlashControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Draw();
}

void InstallEngineFlashControl() {
  SetFlashControlFactory(
      [](QWidget* owner) -> std::unique_ptr<cFlashControl> {
        // Widgets cannot exist without the window system's application.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
          throw cError("The movie player cannot start without the window system");
        return std::make_unique<cEngineFlashControl>(owner);
      });
}
