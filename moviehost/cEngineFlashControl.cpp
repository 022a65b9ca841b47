#include "moviehost/cEngineFlashControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "moviehost/FlashKeyCodes.h"
#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/sound/qt/LiveOutput.h"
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
  setMouseTracking(true);
  SetEnabled(false);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

cEngineFlashControl::~cEngineFlashControl() {
  // The player reports to the sound output until it is gone.
  player_.reset();
}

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
  ++generation_;
  player_.reset();
  sound_.reset();
  commands_.clear();
  variables_.clear();
  started_ = false;
  movie_ = std::move(movie);
  player_ = std::make_unique<player::display::Player>(movie_);
  // The renderer draws the movie as played, with what it imports.
  renderer_ = std::make_unique<player::render::DisplayRenderer>(player_->dictionary().shared());
  renderer_->setImageDecoder(player::render::decodeWithQt);
  player_->setFsCommandHandler([this](const std::string& command, const std::string& args) {
    commands_.emplace_back(command, args);
  });
  player_->setWarningHandler([](const std::string& message) {
    std::fprintf(stderr, "movie script: %s\n", message.c_str());
  });
  sound_ = std::make_unique<player::sound::qt::LiveOutput>(movie_);
  player_->setSounds(&sound_->sounds());
  player_->setSoundControl(&sound_->sounds());
  sync_ = std::make_unique<player::sound::StreamSync>(movie_->header.frameRate);
  timer_.setInterval(IntervalFor(movie_->header.frameRate));
  timer_.start();
}

void cEngineFlashControl::SetVariable(const std::string& name, const std::string& value) {
  if (name.empty()) throw cError("A movie variable needs a name");
  if (!player_) throw cError("No movie is loaded");
  variables_[name] = value;
  player_->setVariable(name, value);
}

void cEngineFlashControl::Play() {
  if (!player_) throw cError("No movie is loaded");
  player_->play();
}

void cEngineFlashControl::Stop() {
  if (player_) player_->stop();
}

void cEngineFlashControl::Rewind() {
  if (!player_ || !started_) return;
  player_->rewind();
  Draw();
}

bool cEngineFlashControl::IsPlaying() { return player_ && player_->isPlaying(); }

void cEngineFlashControl::SetEnabled(bool enabled) {
  setEnabled(enabled);
  // Switched off, the pointer goes straight through to the host window,
  // whose rules decide what a movement or a click means.
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void cEngineFlashControl::SetFocus() { setFocus(Qt::OtherFocusReason); }

void cEngineFlashControl::SendMessage(win::TMessage& message) {
  message.Result = 0;
  if (!player_ || !started_) return;
  switch (message.Msg) {
    case win::WM_LBUTTONDOWN: {
      const auto x = static_cast<std::int16_t>(message.LParam & 0xFFFF);
      const auto y = static_cast<std::int16_t>((message.LParam >> 16) & 0xFFFF);
      PointerAt(x, y);
      player_->mouseDown();
      break;
    }
    case win::WM_LBUTTONUP:
      player_->mouseUp();
      break;
    case win::WM_CHAR: {
      const auto character = static_cast<unsigned>(message.WParam);
      const int code = FlashKeyCodeOfCharacter(character);
      player_->keyDown(code, static_cast<int>(character));
      player_->keyUp(code, static_cast<int>(character));
      break;
    }
    default:
      return;
  }
  SendCommands();
}

void cEngineFlashControl::Step() {
  if (!player_) return;
  // A movie with a stream sound follows its sound: frames are dropped
  // when drawing lags, and the pictures wait when they run ahead.
  const void* root = &player_->root();
  const int frames = started_ ? sync_->framesToRun(sound_->sounds().streamPlayedSeconds(root),
                                                   sound_->sounds().streamBufferedSeconds(root))
                              : 1;
  const unsigned generation = generation_;
  for (int i = 0; i < frames; ++i) {
    player_->tick();
    started_ = true;
    SendCommands();
    // A command may have loaded another movie or ended this one.
    if (!player_ || generation != generation_) return;
  }
  sync_->ran(frames);
  if (frames > 0) Draw();
}

void cEngineFlashControl::SendCommands() {
  const unsigned generation = generation_;
  auto pending = std::move(commands_);
  commands_.clear();
  for (const auto& [command, args] : pending) {
    // A handler may load another movie (or stop this one for good); the
    // rest of these commands then belong to nobody.
    if (!OnFSCommand || generation != generation_) break;
    OnFSCommand(command, args);
  }
}

void cEngineFlashControl::Draw() {
  if (!player_ || !started_ || width() <= 0 || height() <= 0) return;
  if (!target_ || target_->width() != width() || target_->height() != height())
    target_ = std::make_unique<player::render::QPainterRenderer>(width(), height());
  renderer_->render(*player_, *target_);
  // Only what changed goes to the screen again.
  QRegion changed;
  for (const auto& r : renderer_->changedAreas())
    changed += QRect(QPoint(r.x0, r.y0), QPoint(r.x1 - 1, r.y1 - 1));
  if (!changed.isEmpty()) update(changed);
}

const QImage& cEngineFlashControl::Picture() const {
  static const QImage none;
  return target_ ? target_->image() : none;
}

void cEngineFlashControl::PointerAt(double x, double y) {
  // The player fits the stage into the window the way the picture is drawn.
  player_->setViewport(width(), height());
  player_->mouseMove(x, y);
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

void cEngineFlashControl::mouseMoveEvent(QMouseEvent* event) {
  if (!player_ || !started_) return;
  PointerAt(event->position().x(), event->position().y());
  SendCommands();
}

void cEngineFlashControl::mousePressEvent(QMouseEvent* event) {
  if (!player_ || !started_ || event->button() != Qt::LeftButton) return;
  PointerAt(event->position().x(), event->position().y());
  player_->mouseDown();
  SendCommands();
}

void cEngineFlashControl::mouseReleaseEvent(QMouseEvent* event) {
  if (!player_ || !started_ || event->button() != Qt::LeftButton) return;
  PointerAt(event->position().x(), event->position().y());
  player_->mouseUp();
  SendCommands();
}

void cEngineFlashControl::keyPressEvent(QKeyEvent* event) {
  if (!player_ || !started_) return;
  const QString text = event->text();
  const int character = text.isEmpty() ? 0 : static_cast<int>(text.at(0).unicode());
  player_->keyDown(FlashKeyCode(event->key()), character);
  SendCommands();
}

void cEngineFlashControl::keyReleaseEvent(QKeyEvent* event) {
  if (!player_ || !started_) return;
  const QString text = event->text();
  const int character = text.isEmpty() ? 0 : static_cast<int>(text.at(0).unicode());
  player_->keyUp(FlashKeyCode(event->key()), character);
  SendCommands();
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
