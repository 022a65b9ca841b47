#pragma once
// The movie player control on our own engine: a child widget of the movie
// host that loads a movie file, runs it (frames, scripts, sound) at the
// movie's frame rate and draws each frame into an image scaled to the widget
// ("show all": the whole stage visible, centred, the movie's background
// around it), which it then blits. Switched on, the pointer and the keyboard
// reach the movie.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "moviehost/cFlashControl.h"
#include "player/sound/StreamSync.h"

namespace player::display {
class Player;
}
namespace player::render {
class DisplayRenderer;
class QPainterRenderer;
}  // namespace player::render
namespace player::sound::qt {
class LiveOutput;
}
namespace player::swf {
struct Movie;
}

class cEngineFlashControl : public QWidget, public cFlashControl {
 public:
  explicit cEngineFlashControl(QWidget* owner);
  ~cEngineFlashControl() override;

  std::uint32_t FlashVersion() override;
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  // The movie is read at once; its first frame runs with the next step, so
  // variables set before then are seen by the first frame's scripts.
  void LoadMovie(int layer, const std::string& path) override;
  void SetVariable(const std::string& name, const std::string& value) override;
  void Play() override;
  void Stop() override;
  void Rewind() override;
  bool IsPlaying() override;
  void SetEnabled(bool enabled) override;
  void SetFocus() override;
  // Mouse-button presses (at the message's point) and typed characters.
  void SendMessage(win::TMessage& message) override;

  // One frame as the timer runs it: the movie moves on, the commands its
  // scripts sent go out, the picture is drawn.
  void Step();
  // The picture last drawn (null before the first).
  const QImage& Picture() const;
  // Variables handed over since the movie was loaded, by name as given.
  const std::map<std::string, std::string>& Variables() const { return variables_; }
  int FrameIntervalMs() const { return timer_.interval(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Draw();
  void SendCommands();
  void PointerAt(double x, double y);

  std::shared_ptr<const player::swf::Movie> movie_;
  // Declared before the player: the player reports to it until it is gone.
  std::unique_ptr<player::sound::qt::LiveOutput> sound_;
  std::unique_ptr<player::sound::StreamSync> sync_;
  std::unique_ptr<player::display::Player> player_;
  std::unique_ptr<player::render::DisplayRenderer> renderer_;
  std::unique_ptr<player::render::QPainterRenderer> target_;
  std::map<std::string, std::string> variables_;
  // Commands the movie's scripts sent during the last step; they go out
  // once the step is over, so a handler may load another movie safely.
  std::vector<std::pair<std::string, std::string>> commands_;
  QTimer timer_;
  bool started_ = false;
  // Changes with every load, so a command that loads another movie ends the
  // delivery of the old one's.
  unsigned generation_ = 0;
};

// Makes the engine the movie player the host creates.
void InstallEngineFlashControl();
