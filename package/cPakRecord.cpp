#include "package/cPakRecord.h"

#include "support/cError.h"

cPakRecord::cPakRecord(cPakFile& package, PakTag tag, std::uint32_t size)
    : package_(package), tag_(tag), size_(size) {}

void cPakRecord::LoadRecord(std::int32_t id) {
  id_ = id;
  record_ = package_.Get(tag_, id);
  // A record shorter than its kind's layout would be read past its end;
  // the missing bytes read as zero.
  if (record_.size() < size_) record_.resize(size_, 0);
}

void cPakRecord::BuildRecord(std::int32_t id) {
  id_ = id;
  record_ = cPakFile::Allocate(size_);
}

void cPakRecord::SaveRecord(std::int32_t id) {
  id_ = package_.Put(tag_, id, record_.data(), size_, 0, 0);
}

void cPakRecord::LoadText(std::uint32_t at) {
  const std::int32_t textId = TextId(at);
  if (textId < 0) {
    texts_[at].reset();
    return;
  }
  const PakBlock block = package_.Get(kTagText, textId);
  // The text ends at its terminator, or at the block's end when the record
  // lacks one.
  std::string text(reinterpret_cast<const char*>(block.data()), block.size());
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  texts_[at] = std::move(text);
}

const char* cPakRecord::Text(std::uint32_t at) const {
  const auto it = texts_.find(at);
  if (it == texts_.end() || !it->second) return nullptr;
  return it->second->c_str();
}

std::int32_t cPakRecord::SetText(std::uint32_t at, const char* text) {
  if (text == nullptr) {
    texts_[at].reset();
    pak::PutI32(record_.data(), at, PakNewId);
  } else {
    texts_[at] = std::string(text);
  }
  return TextId(at);
}

std::int32_t cPakRecord::StoreText(std::uint32_t at, const std::string& text) {
  const std::int32_t current = TextId(at);
  const std::int32_t id = package_.Put(kTagText, current < 0 ? PakNewId : current, text.c_str(),
                                       static_cast<std::uint32_t>(text.size() + 1));
  pak::PutI32(record_.data(), at, id);
  texts_[at] = text;
  return id;
}
