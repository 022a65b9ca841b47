#pragma once
// The movie player control on our own engine: a child widget of the movie
// host that loads a movie file, steps it at the movie's frame rate and draws
// each frame into an image scaled to the widget ("show all": the whole stage
// visible, centred, the movie's background around it), which it then blits.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "moviehost/cFlashControl.h"

namespace player::display {
class Player;
}
namespace player::render {
class DisplayRenderer;
class QPainterRenderer;
}  // namespace player::render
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
  void LoadMovie(int layer, const std::string& path) override;
  void SetVariable(const std::string& name, const std::string& value) override;
  void Play() override;
  void Stop() override;
  void Rewind() override;
  bool IsPlaying() override;
  void SetEnabled(bool enabled) override;
  void SetFocus() override;
  void SendMessage(win::TMessage& message) override;

  // One frame as the timer runs it: the movie moves on, the frame's
  // commands go out, the picture is drawn.
  void Step();
  // The picture last drawn (null before the first).
  const QImage& Picture() const;
  // Variables handed over so far, by name as given (for the script machine).
  const std::map<std::string, std::string>& Variables() const { return variables_; }
  int FrameIntervalMs() const { return timer_.interval(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Draw();
  void StartPlayer(std::shared_ptr<const player::swf::Movie> movie);
  void SendFrameCommands();
  bool ShowsVariable(const std::string& name) const;

  std::shared_ptr<const player::swf::Movie> movie_;
  std::unique_ptr<player::display::Player> player_;
  std::unique_ptr<player::render::DisplayRenderer> renderer_;
  std::unique_ptr<player::render::QPainterRenderer> target_;
  std::map<std::string, std::string> variables_;
  QTimer timer_;
  // Frame whose commands went out last; 0 until the first step of a movie.
  int commandsFrame_ = 0;
  // Changes with every load, so a command that loads another movie ends the
  // delivery of the old one's.
  unsigned generation_ = 0;
};

// Makes the engine the movie player the host creates.
void InstallEngineFlashControl();
