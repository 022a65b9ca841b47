#pragma once
// The settings-dialog layout ("SBRX", id 0): caption, up to ten links on
// the logo, the logo picture and which sound controls to show.
#include "package/cPakRecord.h"

class cImage;

struct PakRect {
  std::int32_t left, top, right, bottom;
};

class cPakSettingsBRX : public cPakRecord {
 public:
  enum class Mode { Load, Build };
  cPakSettingsBRX(cPakFile& package, Mode mode);

  void Save();
  void LoadLogo(cImage& image) const;

  static constexpr std::uint32_t LinkAt(std::uint32_t link) {
    return pak::kSettingsLinks + link * pak::kSettingsLinkSize;
  }
  static constexpr std::uint32_t LinkTargetAt(std::uint32_t link) {
    return LinkAt(link) + pak::kLinkTargetRef;
  }
  static constexpr std::uint32_t LinkCaptionAt(std::uint32_t link) {
    return LinkAt(link) + pak::kLinkCaptionRef;
  }

  const char* TitleText() const { return Text(pak::kSettingsTitleRef); }
  // After loading, registry references are resolved: an empty target means
  // the link is left out.
  const char* LinkTarget(std::uint32_t link) const { return Text(LinkTargetAt(link)); }
  const char* LinkCaption(std::uint32_t link) const { return Text(LinkCaptionAt(link)); }
  PakRect LinkRect(std::uint32_t link) const;
  void SetLinkRect(std::uint32_t link, const PakRect& rect);
  std::int32_t LogoImageId() const { return pak::GetI32(Bytes(), pak::kSettingsLogoImageId); }
  void SetLogoImageId(std::int32_t id) { pak::PutI32(Bytes(), pak::kSettingsLogoImageId, id); }
  std::uint8_t SoundOptions() const { return Bytes()[pak::kSettingsSoundOptions]; }
  void SetSoundOptions(std::uint8_t v) { Bytes()[pak::kSettingsSoundOptions] = v; }
};
