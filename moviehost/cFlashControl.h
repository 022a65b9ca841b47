#pragma once
// What the movie host needs of a movie player: a child control covering the
// host window that loads a movie file, takes variables, plays, stops and
// reports the commands a movie sends. Every refused call raises an error
// carrying a message.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/WinUser.h"

class cFlashControl {
 public:
  virtual ~cFlashControl() = default;

  // High 16 bits: the player's major version.
  virtual std::uint32_t FlashVersion() = 0;
  virtual void SetParent(QWidget* parent) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual void LoadMovie(int layer, const std::string& path) = 0;
  virtual void SetVariable(const std::string& name, const std::string& value) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Rewind() = 0;
  virtual bool IsPlaying() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetFocus() = 0;
  // Delivers a window message to the control's window (a click, a character).
  virtual void SendMessage(win::TMessage& message) = 0;

  // Called on the user-interface thread when a movie sends a command.
  std::function<void(const std::string& command, const std::string& args)> OnFSCommand;
};

// Creates a control owned by `owner`; raises when no player is available.
std::unique_ptr<cFlashControl> CreateFlashControl(QWidget* owner);

// Where controls come from (the player installs its own; tests install
// theirs). Without one, creation fails as with no player installed.
using FlashControlFactory = std::function<std::unique_ptr<cFlashControl>(QWidget* owner)>;
void SetFlashControlFactory(FlashControlFactory factory);
