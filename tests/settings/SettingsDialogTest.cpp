/*
 * Drives TForm_SaverSettings against packages whose settings record is built per test. The
 * sound-option code picks which of the sound, music and three-way controls show. OK writes the
 * controls back to the registry, while Cancel and Escape write nothing. Links become clickable
 * labels over the logo, and the logo's size sets the dialog's size. Because MakeSettings starts
 * AppMan, a loop over cases deletes it before the next one.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include "OffscreenApp.h"
#include "SaverFixture.h"
#include "settings/TForm_SaverSettings.h"
#include "settings/cSaverSettings.h"

namespace {

struct LinkSpec {
  const char* target;
  const char* caption;
  PakRect rect;
};

class SettingsDialog : public SaverFixture {
 protected:
  void SetUp() override {
    OffscreenApp();
    SaverFixture::SetUp();
  }

  // A package whose settings record has the given options, links and logo.
  void MakeSettings(int soundOptions, const std::vector<LinkSpec>& links = {},
                    const std::vector<unsigned char>* logo = nullptr) {
    MakePackage([&](cPakFile_Saver& pak) {
      cPakSettingsBRX s(pak, cPakSettingsBRX::Mode::Build);
      s.StoreText(pak::kSettingsTitleRef, "Waves Settings");
      for (std::size_t i = 0; i < links.size(); ++i) {
        const auto at = static_cast<std::uint32_t>(i);
        // A null target or caption leaves that text out, but the link still gets its rectangle;
        // the options are cast to a byte, so 9 stays 9.
        if (links[i].target) s.StoreText(cPakSettingsBRX::LinkTargetAt(at), links[i].target);
        if (links[i].caption) s.StoreText(cPakSettingsBRX::LinkCaptionAt(at), links[i].caption);
        s.SetLinkRect(at, links[i].rect);
      }
      if (logo) s.SetLogoImageId(PutImage(pak, *logo));
      s.SetSoundOptions(static_cast<std::uint8_t>(soundOptions));
      s.Save();
    });
    StartAppMan();
  }

  static std::vector<cLinkLabel*> Labels(TForm_SaverSettings& d) {
    std::vector<cLinkLabel*> labels;
    // Only link labels count; any other QLabel child of the logo panel fails the dynamic_cast.
    for (QLabel* l : d.Panel_Logo->findChildren<QLabel*>())
      if (auto* link = dynamic_cast<cLinkLabel*>(l)) labels.push_back(link);
    return labels;
  }
};

bool Shown(QWidget* w) { return !w->isHidden() && w->isEnabled(); }

}  // namespace

TEST_F(SettingsDialog, SoundOptionsChooseTheControls) {
  // Codes 1 and 2 show the check boxes, 3 shows only the three-way group, 0 shows nothing, and 9
  // acts like 2.
  struct Case {
    int options;
    bool sound, music, radio;
  } cases[] = {
      {0, false, false, false}, {1, true, false, false}, {2, true, true, false},
      {3, false, false, true},  {9, true, true, false},
  };
  for (const Case& c : cases) {
    MakeSettings(c.options);
    TForm_SaverSettings d;
    EXPECT_EQ(d.windowTitle(), "Waves Settings");
    EXPECT_EQ(Shown(d.CheckBox_Sound), c.sound) << c.options;
    EXPECT_EQ(Shown(d.CheckBox_Music), c.music) << c.options;
    EXPECT_EQ(Shown(d.RadioGroup_ThreeWaySound), c.radio) << c.options;
    // The three-way group moves up to 72 when it is the only sound control and sits at 108
    // otherwise.
    EXPECT_EQ(d.RadioGroup_ThreeWaySound->y(), c.options == 3 ? 72 : 108);
    delete AppMan;
    AppMan = nullptr;
  }
}

TEST_F(SettingsDialog, AcceleratorsKeepTheirMarks) {
  MakeSettings(2);
  TForm_SaverSettings d;
  EXPECT_EQ(d.Button_OK->text(), "&OK");
  EXPECT_EQ(d.Button_Cancel->text(), "&Cancel");
  EXPECT_EQ(d.CheckBox_Sound->text(), "&Sound");
  EXPECT_EQ(d.CheckBox_Music->text(), "&Music");
  EXPECT_EQ(d.RadioGroup_ThreeWaySound->title(), "&Sound");
}

TEST_F(SettingsDialog, OkStoresAllValuesEvenHiddenOnes) {
  MakeSettings(0);
  WriteUserNumber("Sound", 5);
  WriteUserNumber("Music", 0);
  WriteUserNumber("Sound3", 7);
  TForm_SaverSettings d;
  // Options 0 hide every control, yet stored values still set them: Sound 5 checks the box and
  // Sound3 7 selects item 2.
  EXPECT_TRUE(d.CheckBox_Sound->isChecked());
  EXPECT_EQ(d.ThreeWayIndex(), 2);  // above 2 selects the last item
  d.show();
  QTest::keyClick(&d, Qt::Key_Return);  // Enter is OK
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // OK writes each control back in its own range, so the checked box becomes 1 and the selected
  // last item 2.
  EXPECT_EQ(UserNumber("Sound"), 1);
  EXPECT_EQ(UserNumber("Music"), 0);
  EXPECT_EQ(UserNumber("Sound3"), 2);
}

TEST_F(SettingsDialog, NegativeThreeWayChoiceSelectsNothingAndStoresMinusOne) {
  MakeSettings(3);
  WriteUserNumber("Sound3", -1);
  TForm_SaverSettings d;
  // A stored -1 selects no item, and OK writes the same -1 back.
  EXPECT_EQ(d.ThreeWayIndex(), -1);
  d.Button_OK->click();
  EXPECT_EQ(UserNumber("Sound3"), -1);
}

TEST_F(SettingsDialog, CancelAndEscapeStoreNothing) {
  MakeSettings(2);
  WriteUserNumber("Sound", 1);
  {
    TForm_SaverSettings d;
    d.CheckBox_Sound->setChecked(false);
    d.Button_Cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  {
    TForm_SaverSettings d;
    d.show();
    d.CheckBox_Sound->setChecked(false);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(UserNumber("Sound"), 1);
  EXPECT_EQ(UserNumber("Music"), -999);  // never written
}

TEST_F(SettingsDialog, LinksBecomeClickableLabelsOverTheLogo) {
  MakeSettings(1, {
                      {"http://acme.example/", "Home", {10, 20, 110, 40}},
                      {"", "No target", {0, 0, 50, 50}},
                      {"mailto:x@acme.example", nullptr, {200, 100, 260, 130}},
                  });
  TForm_SaverSettings d;
  const auto labels = Labels(d);
  // The link with an empty target gets no label. The one with no caption gets a label with empty
  // text that still opens its target.
  ASSERT_EQ(labels.size(), 2u);
  // Tag holds the link's index in the record, so labels are matched by it, not by child order.
  cLinkLabel* home = labels[0]->Tag == 0 ? labels[0] : labels[1];
  cLinkLabel* hidden = labels[0]->Tag == 2 ? labels[0] : labels[1];
  // Rect {10, 20, 110, 40} gives width 110 - 10 = 100 and height 40 - 20 = 20.
  EXPECT_EQ(home->geometry(), QRect(15, 25, 100, 20));  // moved by the logo box's 5, 5
  EXPECT_EQ(home->text(), "Home");
  EXPECT_EQ(home->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(hidden->text(), "");
  EXPECT_EQ(hidden->geometry(), QRect(205, 105, 60, 30));

  std::vector<std::string> opened;
  // OpenLink is replaced so that clicks record the target instead of opening it; a click leaves
  // the dialog open.
  d.OpenLink = [&](std::uintptr_t, const std::string& t) { opened.push_back(t); };
  d.show();
  QTest::mouseClick(hidden, Qt::LeftButton);
  QTest::mouseClick(home, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:x@acme.example", "http://acme.example/"}));
  EXPECT_TRUE(d.isVisible());
}

TEST_F(SettingsDialog, DialogSizeFollowsTheLogo) {
  // A 600 by 300 logo gets a box of its own size in a 720 by 310 dialog, while a 50 by 50 logo
  // still gets an 80 by 230 box in a 200 by 240 dialog.
  struct Case {
    int w, h;
    QSize dialog;
    QSize box;
  } cases[] = {
      {600, 300, QSize(720, 310), QSize(600, 300)},
      {50, 50, QSize(200, 240), QSize(80, 230)},
  };
  for (const Case& c : cases) {
    const auto logo = SolidBitmapFile(c.w, c.h, 200, 10, 20);
    MakeSettings(1, {}, &logo);
    TForm_SaverSettings d;
    EXPECT_EQ(d.size(), c.dialog) << c.w;
    EXPECT_EQ(d.PaintBox_Logo->size(), c.box) << c.w;
    EXPECT_EQ(d.SoundOptions, 1);
    // The logo is drawn 1:1 at the box's corner.
    const QImage shot = d.grab().toImage();
    // The logo's middle, offset by the box's corner at 5, 5, holds the bitmap's colour.
    EXPECT_EQ(QColor(shot.pixel(5 + c.w / 2, 5 + c.h / 2)), QColor(200, 10, 20));
    delete AppMan;
    AppMan = nullptr;
  }
}

TEST_F(SettingsDialog, WithoutLogoOrRecord) {
  MakeSettings(2);
  {
    TForm_SaverSettings d;
    EXPECT_EQ(d.size(), QSize(400, 240));
  }
  delete AppMan;
  AppMan = nullptr;
  MakePackage();  // no settings record
  StartAppMan();
  TForm_SaverSettings d;
  // Without a settings record, the title falls back to Settings, the options to 0, and no link
  // labels are made.
  EXPECT_EQ(d.windowTitle(), "Settings");
  EXPECT_EQ(d.SoundOptions, 0);
  EXPECT_TRUE(d.CheckBox_Sound->isHidden());
  EXPECT_TRUE(Labels(d).empty());
}

TEST_F(SettingsDialog, UnreadableLogoKeepsLinksButDropsTheOptions) {
  const std::vector<unsigned char> junk{'B', 'M', 1, 2, 3};
  MakeSettings(2, {{"http://acme.example/", "Home", {0, 0, 10, 10}}}, &junk);
  TForm_SaverSettings d;
  EXPECT_EQ(Labels(d).size(), 1u);
  // The unreadable logo drops the sound options to 0, while the link label stays.
  EXPECT_EQ(d.SoundOptions, 0);
  EXPECT_TRUE(d.CheckBox_Sound->isHidden());
}
