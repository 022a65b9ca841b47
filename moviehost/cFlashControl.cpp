/*
 * Keeps one process-wide factory, built empty on first use; CreateFlashControl raises cError until
 * SetFlashControlFactory has installed a non-empty one.
 */
#include "moviehost/cFlashControl.h"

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
