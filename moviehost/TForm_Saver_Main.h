#pragma once
// The window of the full-screen run and of the preview: plays the package's
// movies one after another in the full-screen run, shows the preview
// picture and plays the logo chime in the preview.
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "images/cImage.h"
#include "images/qt/cQImageCache.h"
#include "moviehost/cFlashControl.h"
#include "saverwindow/TForm_Saver.h"

class cPakMovie;
#include <QDialog>

class TForm_Saver_Main : public TForm_Saver {
 public:
  static constexpr int MaxMovies = 30;

  explicit TForm_Saver_Main(QWidget* owner = nullptr);
  ~TForm_Saver_Main() override;

  // Before the window is shown: movies take input, input does not end the saver.
  void SetInteractive() { FInteractive = true; }

  void BuildPlaylist();
  void PlayCurrentMovie();
  void AdvanceMovie();
  void StopWithError(const char* message);

  void Timer_MainTimer();
  void Timer_RestartTimer();
  void FlashMovieFSCommand(const std::string& command, const std::string& args);

  // What tests look at.
  bool Interactive() const { return FInteractive; }
  std::int32_t MovieId() const { return FMovieId; }
  std::int32_t MovieCount() const { return FMovieCount; }
  std::uint32_t RunCount() const { return FRunCount; }
  int PlaylistCount() const { return FPlaylistCount; }
  std::int32_t PlaylistEntry(int i) const { return FPlaylist[static_cast<std::size_t>(i)]; }
  cPakMovie* Movie() const { return FMovie.get(); }
  cFlashControl* Flash() const { return FFlash.get(); }
  QTimer* TimerMain() const { return Timer_Main; }
  QTimer* TimerRestart() const { return Timer_Restart; }
  const cImage& PreviewImage() const { return FPreviewImage; }
  QDialog* CloseDialog() const { return FCloseDialog; }

 protected:
  bool WndProc(win::TMessage& message) override;
  bool ConsumeMouse(win::UINT msg) override;
  bool ConsumeKey(win::UINT msg, win::WPARAM key) override;
  void ErrorScrolled() override;
  void FormShow() override;
  void FormClose(CloseAction& action) override;

  void PaintBox_MainPaint(QPainter& painter);
  void ExecuteTarget(const std::string& target, const std::string& parameters);
  bool SuspendForLaunch();
  QDialog* ShowCloseDialog();

 private:
  std::string RequiresPlayerText() const;
  void SetStayOnTop(bool onTop);
  // Destroys the control, later when it is the one calling us.
  void DestroyFlash();
  bool inFlashCallback_ = false;

  QTimer* Timer_Main = nullptr;
  QTimer* Timer_Restart = nullptr;

  bool FInteractive = false;
  bool FShown = false;
  std::unique_ptr<cPakMovie> FMovie;
  std::uint32_t FRunCount = 0;
  std::int32_t FMovieId = 1;
  std::int32_t FMovieCount = 0;
  int FPlaylistCount = 0;
  std::array<std::int32_t, MaxMovies> FPlaylist{};
  std::unique_ptr<cFlashControl> FFlash;
  cImage FPreviewImage;
  cQImageCache previewCache_;
  QPointer<QDialog> FCloseDialog;
};
