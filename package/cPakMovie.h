#pragma once
// A movie descriptor ("MOV", id = movie number from 1) and the movie data
// ("FLPR") it points to, which Extract writes to a file for playing.
#include "package/cPakRecord.h"

class cPakMovie : public cPakRecord {
 public:
  enum class Mode { Load, Build };
  enum KeyActionKind : std::uint8_t { kKeyNone = 0, kKeyInteractive = 1, kKeyOpenTarget = 2 };

  cPakMovie(cPakFile& package, std::int32_t id, Mode mode = Mode::Load);
  // Deletes the extracted file, if one was written.
  ~cPakMovie() override;

  std::int32_t Save(std::int32_t id);
  // Writes the movie data into `folder` under the descriptor's file name.
  // Names that could leave the folder (empty, ".", "..", or holding a path
  // separator) are refused, and a symbolic link at the path is not followed.
  void Extract(const std::string& folder);

  const char* FileName() const { return Text(pak::kMovieFileNameRef); }
  PakTag DataTag() const { return pak::GetU32(Bytes(), pak::kMovieDataTag); }
  std::int32_t DataId() const { return pak::GetI32(Bytes(), pak::kMovieDataId); }
  void SetDataId(std::int32_t id) { pak::PutI32(Bytes(), pak::kMovieDataId, id); }
  std::uint8_t KeyAction() const { return keyAction_; }
  void SetKeyAction(std::uint8_t action) {
    keyAction_ = action;
    Bytes()[pak::kMovieKeyAction] = action;
  }
  std::int32_t KeyCode() const { return pak::GetI32(Bytes(), pak::kMovieKeyCode); }
  void SetKeyCode(std::int32_t code) { pak::PutI32(Bytes(), pak::kMovieKeyCode, code); }
  // The target of key action 2 with registry references resolved.
  const std::string& Target() const { return target_; }
  const char* TargetText() const { return Text(pak::kMovieTargetRef); }

  const std::string& ExtractPath() const { return extractPath_; }
  bool Extracted() const { return extracted_; }

 private:
  std::string extractPath_;
  bool extracted_ = false;
  std::string target_;
  // The key action in force; a target that cannot be followed turns it off
  // in memory only.
  std::uint8_t keyAction_ = 0;
};
