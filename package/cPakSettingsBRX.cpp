/*
 * Loads or builds the settings-dialog record at id 0 and reads its link rectangles and logo.
 * Loading reads the title and each link's target and caption and swaps each target for its
 * resolved form. Building points all text references and the logo id at PakNewId, sets sound
 * options to 1 and stores the record.
 */
#include "package/cPakSettingsBRX.h"

#include "package/ResolveRegistryRef.h"
#include "package/cPakImage.h"

cPakSettingsBRX::cPakSettingsBRX(cPakFile& package, Mode mode)
    : cPakRecord(package, kTagSettings, pak::kSettingsSize) {
  if (mode == Mode::Load) {
    LoadRecord(0);
    LoadText(pak::kSettingsTitleRef);
    for (std::uint32_t i = 0; i < pak::kSettingsLinkCount; ++i) {
      LoadText(LinkTargetAt(i));
      LoadText(LinkCaptionAt(i));
      const char* target = LinkTarget(i);
      std::string resolved;
      // The result is kept whether or not resolution succeeds, and SetText changes only the text
      // in memory, so a later Save keeps the stored target record.
      ResolveRegistryRef(target ? target : "", "", resolved, 300);
      SetText(LinkTargetAt(i), resolved.c_str());
    }
    return;
  }
  BuildRecord(0);
  pak::PutI32(Bytes(), pak::kSettingsTitleRef, PakNewId);
  for (std::uint32_t i = 0; i < pak::kSettingsLinkCount; ++i) {
    pak::PutI32(Bytes(), LinkTargetAt(i), PakNewId);
    pak::PutI32(Bytes(), LinkCaptionAt(i), PakNewId);
  }
  SetLogoImageId(PakNewId);
  SetSoundOptions(1);
  Save();
}

void cPakSettingsBRX::Save() { SaveRecord(Id()); }

PakRect cPakSettingsBRX::LinkRect(std::uint32_t link) const {
  // A rectangle is four 32-bit values (left, top, right, bottom) 4 bytes apart; for link 2 they
  // start at kSettingsLinks + 2 * kSettingsLinkSize + kLinkRect.
  const std::uint32_t at = LinkAt(link) + pak::kLinkRect;
  return {pak::GetI32(Bytes(), at), pak::GetI32(Bytes(), at + 4), pak::GetI32(Bytes(), at + 8),
          pak::GetI32(Bytes(), at + 12)};
}

void cPakSettingsBRX::SetLinkRect(std::uint32_t link, const PakRect& r) {
  const std::uint32_t at = LinkAt(link) + pak::kLinkRect;
  pak::PutI32(Bytes(), at, r.left);
  pak::PutI32(Bytes(), at + 4, r.top);
  pak::PutI32(Bytes(), at + 8, r.right);
  pak::PutI32(Bytes(), at + 12, r.bottom);
}

void cPakSettingsBRX::LoadLogo(cImage& image) const {
  if (LogoImageId() < 0) return;
  const cPakImage picture(Package(), LogoImageId());
  picture.LoadInto(image);
}
