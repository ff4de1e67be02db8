#include "Platform/Rtl/Input.h"

#include "Platform/Rtl/Exception.h"

namespace {

std::unique_ptr<IModifierKeys>& Installed() {
  static std::unique_ptr<IModifierKeys> keys;
  return keys;
}

} // namespace

TShortCut ShortCutOf(const KeyInput& key) {
  if (key.vk == 0 || key.vk > 0xFF)
    return scNone;
  TShortCut shortCut = key.vk;
  if (key.shift & ssShift)
    shortCut |= scShift;
  if (key.shift & ssCtrl)
    shortCut |= scCtrl;
  if (key.shift & ssAlt)
    shortCut |= scAlt;
  return shortCut;
}

uint16_t ShortCutKey(TShortCut shortCut) {
  return shortCut & 0xFF;
}

TShiftState ShortCutShift(TShortCut shortCut) {
  TShiftState shift = 0;
  if (shortCut & scShift)
    shift |= ssShift;
  if (shortCut & scCtrl)
    shift |= ssCtrl;
  if (shortCut & scAlt)
    shift |= ssAlt;
  return shift;
}

IModifierKeys& ModifierKeys() {
  IModifierKeys* keys = Installed().get();
  check(keys != nullptr, "No modifier-key service is installed");
  return *keys;
}

std::unique_ptr<IModifierKeys> SetModifierKeys(std::unique_ptr<IModifierKeys> keys) {
  std::unique_ptr<IModifierKeys> previous = std::move(Installed());
  Installed() = std::move(keys);
  return previous;
}

namespace {
bool gHandlingShortCut = false;
} // namespace

bool HandlingShortCut() {
  return gHandlingShortCut;
}

THandlingShortCutScope::THandlingShortCutScope() : fPrevious(gHandlingShortCut) {
  gHandlingShortCut = true;
}

THandlingShortCutScope::~THandlingShortCutScope() {
  gHandlingShortCut = fPrevious;
}
