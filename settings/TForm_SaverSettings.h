#pragma once
// The settings dialog: the saver's logo with clickable links laid over it,
// and the sound choices the saver's settings layout offers. Everything
// saver-specific comes from the package's settings record.
#include <QDialog>
#include <QLabel>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "images/cImage.h"
#include "images/qt/cQImageCache.h"

namespace Ui {
class TForm_SaverSettings;
}
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;

// A transparent, clickable area over the logo that refers to its link by tag.
class cLinkLabel : public QLabel {
 public:
  cLinkLabel(QWidget* parent, int tag) : QLabel(parent), Tag(tag) {}
  const int Tag;
  std::function<void(cLinkLabel*)> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TForm_SaverSettings : public QDialog {
 public:
  explicit TForm_SaverSettings(QWidget* owner = nullptr);
  ~TForm_SaverSettings() override;

  static constexpr int kLinks = 10;

  // The controls of the form description.
  QFrame* Panel_Logo = nullptr;
  QFrame* Panel_Options = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QWidget* PaintBox_Logo = nullptr;
  QGroupBox* RadioGroup_ThreeWaySound = nullptr;
  QCheckBox* CheckBox_Sound = nullptr;
  QCheckBox* CheckBox_Music = nullptr;

  std::array<std::string, kLinks> LinkTargets;
  cImage Logo;
  std::uint8_t SoundOptions = 0;

  // The radio group's selected index, -1 for none; selecting a negative
  // index clears it, one above 2 selects the last item.
  int ThreeWayIndex() const;
  void SetThreeWayIndex(int index);

  void LoadLayout();
  void FitToLogo();
  void ShowOptions();
  void LoadValues();
  void StoreValues();

  void Button_OKClick();
  void Button_CancelClick();
  void LinkClick(cLinkLabel* sender);

  // How a link is opened (tests replace it).
  std::function<void(std::uintptr_t owner, const std::string& target)> OpenLink;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PaintBox_LogoPaint();
  void Realign();

  std::unique_ptr<Ui::TForm_SaverSettings> ui_;
  QButtonGroup* threeWay_ = nullptr;
  cQImageCache logoCache_;
};
