/*
 * Holds the one installed clipboard service; SetClipboard moves the previous one out to the
 * caller, who then owns it, and accepts null to uninstall.
 */
#include "Platform/Rtl/Clipboard.h"

#include "Platform/Rtl/Exception.h"

namespace {

std::unique_ptr<IClipboard>& Installed() {
  static std::unique_ptr<IClipboard> clipboard;
  return clipboard;
}

} // namespace

IClipboard& Clipboard() {
  IClipboard* clipboard = Installed().get();
  check(clipboard != nullptr, "No clipboard service is installed");
  return *clipboard;
}

std::unique_ptr<IClipboard> SetClipboard(std::unique_ptr<IClipboard> clipboard) {
  std::unique_ptr<IClipboard> previous = std::move(Installed());
  Installed() = std::move(clipboard);
  return previous;
}
