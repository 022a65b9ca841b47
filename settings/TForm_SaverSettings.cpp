/*
 * Builds the settings dialog in a fixed order. LoadLayout reads the title, link labels, logo and
 * SoundOptions from the package's settings record, and FitToLogo then sizes the dialog around the
 * logo. ShowOptions picks the sound controls to show, and LoadValues fills them from
 * SaverSettings. OK writes the controls back through StoreValues and accepts, a link label's click
 * opens its target through OpenLink, and the logo box is painted through an event filter.
 */
#include "settings/TForm_SaverSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "images/BitmapTypes.h"
#include "images/qt/cQtDrawSurface.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakSettingsBRX.h"
#include "platform/ui/WebOpen.h"
#include "settings/cSaverSettings.h"
#include "ui_TForm_SaverSettings.h"

namespace {

constexpr int kOptionsWidth = 110;
constexpr int kLogoBorder = 5;

// Hidden controls are also disabled, so they take neither focus nor keyboard input.
void ShowControl(QWidget* w, bool on) {
  w->setVisible(on);
  w->setEnabled(on);
}

}  // namespace

void cLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
  // Fires only when the left button is released inside the label, so a press dragged off the label
  // opens nothing.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
    OnClick(this);
  QLabel::mouseReleaseEvent(e);
}

TForm_SaverSettings::TForm_SaverSettings(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TForm_SaverSettings>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  Panel_Logo = ui_->Panel_Logo;
  Panel_Options = ui_->Panel_Options;
  Button_OK = ui_->Button_OK;
  Button_Cancel = ui_->Button_Cancel;
  PaintBox_Logo = ui_->PaintBox_Logo;
  RadioGroup_ThreeWaySound = ui_->RadioGroup_ThreeWaySound;
  CheckBox_Sound = ui_->CheckBox_Sound;
  CheckBox_Music = ui_->CheckBox_Music;
  ShowControl(RadioGroup_ThreeWaySound, false);

  // The ids 0, 1 and 2 are the values stored as Sound3, so checkedId gives the stored value
  // directly.
  threeWay_ = new QButtonGroup(this);
  threeWay_->addButton(ui_->RadioButton_Always, 0);
  threeWay_->addButton(ui_->RadioButton_Once, 1);
  threeWay_->addButton(ui_->RadioButton_Never, 2);

  Button_OK->setDefault(true);
  connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
  PaintBox_Logo->installEventFilter(this);
  OpenLink = [](std::uintptr_t ownerWindow, const std::string& target) {
    win::OpenWebSite(ownerWindow, target);
  };

  LoadLayout();
  FitToLogo();
  ShowOptions();
  LoadValues();
}

TForm_SaverSettings::~TForm_SaverSettings() = default;

// The options panel keeps a fixed 110-pixel strip on the right, and the logo panel takes the rest,
// with the logo box inset by 5 pixels on each side and clamped at zero. For example, a 400x240
// dialog gives a 290x240 logo panel and a 280x230 box at (5,5).
void TForm_SaverSettings::Realign() {
  const int w = width();
  const int h = height();
  Panel_Options->setGeometry(w - kOptionsWidth, 0, kOptionsWidth, h);
  Panel_Logo->setGeometry(0, 0, std::max(0, w - kOptionsWidth), h);
  PaintBox_Logo->setGeometry(kLogoBorder, kLogoBorder,
                             std::max(0, Panel_Logo->width() - 2 * kLogoBorder),
                             std::max(0, h - 2 * kLogoBorder));
}

void TForm_SaverSettings::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Realign();
}

void TForm_SaverSettings::LoadLayout() {
  // Whatever fails ends the reading at that step; the dialog opens anyway.
  try {
    // Without a package everything keeps its defaults: no title, no links, no logo and
    // SoundOptions 0.
    if (!SaverPackage) return;
    cPakSettingsBRX record(*SaverPackage, cPakSettingsBRX::Mode::Load);
    const char* title = record.TitleText();
    setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
    // Link rectangles are relative to the logo box, so each one is offset by the box's position at
    // this moment.
    const QPoint box = PaintBox_Logo->pos();
    for (int i = 0; i < kLinks; ++i) {
      const auto link = static_cast<std::uint32_t>(i);
      const char* target = record.LinkTarget(link);
      LinkTargets[i] = target ? target : "";
      if (LinkTargets[i].empty()) continue;
      auto* label = new cLinkLabel(Panel_Logo, i);
      const char* caption = record.LinkCaption(link);
      label->setText(QString::fromLocal8Bit(caption ? caption : ""));
      label->setCursor(Qt::PointingHandCursor);
      label->setAttribute(Qt::WA_TranslucentBackground);
      label->setAutoFillBackground(false);
      label->OnClick = [this](cLinkLabel* sender) { LinkClick(sender); };
      const PakRect r = record.LinkRect(link);
      label->setGeometry(r.left + box.x(), r.top + box.y(), r.right - r.left, r.bottom - r.top);
      label->raise();
      label->show();
    }
    record.LoadLogo(Logo);
    SoundOptions = record.SoundOptions();
  } catch (...) {
  }
}

void TForm_SaverSettings::FitToLogo() {
  const int logoWidth = std::abs(Logo.Header.biWidth);
  const int logoHeight = std::abs(Logo.Header.biHeight);
  if (Logo.HasPixels() && logoWidth != 0 && logoHeight != 0) {
    // The dialog changes by the difference between the logo size and the current box size, so the
    // box becomes exactly logo-sized, with a floor of 200x240. For example, 400x240 with a 280x230
    // box and a 320x200 logo gives 440 wide, and 240+200-230=210 rises to 240.
    const int w = std::max(200, width() + logoWidth - PaintBox_Logo->width());
    const int h = std::max(240, height() + logoHeight - PaintBox_Logo->height());
    setFixedSize(w, h);
  } else {
    setFixedSize(400, 240);
  }
  // Applied at once, because a hidden dialog gets its resize event only when it is shown.
  Realign();
}

void TForm_SaverSettings::ShowOptions() {
  // 0 shows no sound controls, 1 sound only, 2 sound and music, and 3 only the three-way group;
  // any other value leaves the controls as the form description made them.
  switch (SoundOptions) {
    case 0:
      ShowControl(CheckBox_Sound, false);
      ShowControl(CheckBox_Music, false);
      ShowControl(RadioGroup_ThreeWaySound, false);
      break;
    case 1:
      ShowControl(CheckBox_Sound, true);
      ShowControl(CheckBox_Music, false);
      ShowControl(RadioGroup_ThreeWaySound, false);
      break;
    case 2:
      ShowControl(CheckBox_Sound, true);
      ShowControl(CheckBox_Music, true);
      ShowControl(RadioGroup_ThreeWaySound, false);
      break;
    case 3:
      ShowControl(CheckBox_Sound, false);
      ShowControl(CheckBox_Music, false);
      ShowControl(RadioGroup_ThreeWaySound, true);
      RadioGroup_ThreeWaySound->move(RadioGroup_ThreeWaySound->x(), CheckBox_Sound->y());
      break;
    default:
      break;  // as designed
  }
}

int TForm_SaverSettings::ThreeWayIndex() const { return threeWay_->checkedId(); }

void TForm_SaverSettings::SetThreeWayIndex(int index) {
  if (index < 0) {
    // An exclusive group never lets go of its last choice by itself.
    threeWay_->setExclusive(false);
    for (QAbstractButton* b : threeWay_->buttons()) b->setChecked(false);
    threeWay_->setExclusive(true);
    return;
  }
  threeWay_->button(std::min(index, 2))->setChecked(true);
}

void TForm_SaverSettings::LoadValues() {
  try {
    SaverSettings.Load();
    CheckBox_Sound->setChecked(SaverSettings.Sound != 0);
    CheckBox_Music->setChecked(SaverSettings.Music != 0);
    SetThreeWayIndex(SaverSettings.Sound3);
  } catch (...) {
  }
}

void TForm_SaverSettings::StoreValues() {
  try {
    SaverSettings.Sound = CheckBox_Sound->isChecked() ? 1 : 0;
    SaverSettings.Music = CheckBox_Music->isChecked() ? 1 : 0;
    // All three values are stored whatever the layout shows, so hidden controls write back what
    // LoadValues put in them; with no radio button checked, Sound3 becomes -1.
    SaverSettings.Sound3 = ThreeWayIndex();
    SaverSettings.Save();
  } catch (...) {
  }
}

void TForm_SaverSettings::Button_OKClick() {
  StoreValues();
  accept();
}

void TForm_SaverSettings::Button_CancelClick() { reject(); }

void TForm_SaverSettings::LinkClick(cLinkLabel* sender) {
  const int index = sender->Tag;
  // The tag is checked against the link array, and nothing happens once OpenLink has been cleared.
  if (index < 0 || index >= kLinks || !OpenLink) return;
  OpenLink(static_cast<std::uintptr_t>(winId()), LinkTargets[index]);
}

bool TForm_SaverSettings::eventFilter(QObject* watched, QEvent* e) {
  // Returning true keeps the box's own paint handling from running after the logo is drawn.
  if (watched == PaintBox_Logo && e->type() == QEvent::Paint) {
    PaintBox_LogoPaint();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TForm_SaverSettings::PaintBox_LogoPaint() {
  QPainter painter(PaintBox_Logo);
  if (!Logo.HasPixels()) return;  // the face colour shows
  cQtDrawSurface surface(painter, logoCache_);
  Logo.Draw(surface, 0, 0, SRCCOPY);
}
