#include "moviehost/cFlashControl.h"

#include <cstdlib>
#include <utility>

#include "support/cError.h"

namespace {

FlashControlFactory& Factory() {
  static FlashControlFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<cFlashControl> CreateFlashControl(QWidget* owner) {
  if (!Factory()) throw cError("The movie player is not available");
  return Factory()(owner);
}

void SetFlashControlFactory(FlashControlFactory factory) { Factory() = std::move(factory); }

std::string PlayerDownloadAddress() {
  // A deployment may point its users elsewhere.
  if (const char* a = std::getenv("SWFSAVER_PLAYER_DOWNLOAD"); a && *a) return a;
  return "https://swfsaver.example.org/player";
}
