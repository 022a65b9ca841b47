#pragma once
// What every typed record shares: the package it belongs to (not owned), the
// record's bytes in file layout, its id, and the texts its text references
// name, loaded beside the record.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "package/PakFormat.h"
#include "package/cPakFile.h"

class cPakRecord {
 public:
  cPakRecord(const cPakRecord&) = delete;
  cPakRecord& operator=(const cPakRecord&) = delete;
  virtual ~cPakRecord() = default;

  std::int32_t Id() const { return id_; }
  const PakBlock& Record() const { return record_; }
  cPakFile& Package() const { return package_; }

  // The text of the reference at byte `at`; null when it has none.
  const char* Text(std::uint32_t at) const;
  std::int32_t TextId(std::uint32_t at) const { return pak::GetI32(record_.data(), at); }

  // Replaces the text in memory only (no "PSTR" record is written): a null
  // text makes the reference name no record. Returns the id.
  std::int32_t SetText(std::uint32_t at, const char* text);
  // Writes the text as a "PSTR" record (under the reference's id when it has
  // one, else a new id) and points the reference at it.
  std::int32_t StoreText(std::uint32_t at, const std::string& text);

 protected:
  cPakRecord(cPakFile& package, PakTag tag, std::uint32_t size);
  // Loads the record (tag, id) from the package.
  void LoadRecord(std::int32_t id);
  // Makes a new zero-filled record of the kind's size.
  void BuildRecord(std::int32_t id);
  // Loads the text of the reference at `at`: none for a negative id,
  // "Pak not found." for a missing text record.
  void LoadText(std::uint32_t at);
  void SaveRecord(std::int32_t id);

  unsigned char* Bytes() { return record_.data(); }
  const unsigned char* Bytes() const { return record_.data(); }

 private:
  cPakFile& package_;
  PakTag tag_;
  std::uint32_t size_;
  PakBlock record_;
  std::int32_t id_ = 0;
  std::map<std::uint32_t, std::optional<std::string>> texts_;
};
