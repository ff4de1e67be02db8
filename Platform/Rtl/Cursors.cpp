/*
 * Keeps the installed cursor service and lets a scope object save the screen cursor, set another
 * and put the saved one back, so nested scopes must end in the reverse order of their start.
 */
#include "Platform/Rtl/Cursors.h"

#include "Platform/Rtl/Exception.h"

namespace {

std::unique_ptr<ICursorService>& Installed() {
  static std::unique_ptr<ICursorService> service;
  return service;
}

} // namespace

ICursorService& CursorService() {
  ICursorService* service = Installed().get();
  check(service != nullptr, "No cursor service is installed");
  return *service;
}

// Null uninstalls the service; the caller owns the one returned.
std::unique_ptr<ICursorService> SetCursorService(std::unique_ptr<ICursorService> service) {
  std::unique_ptr<ICursorService> previous = std::move(Installed());
  Installed() = std::move(service);
  return previous;
}

TScreenCursorScope::TScreenCursorScope(TCursor cursor) : fPrevious(CursorService().ScreenCursor()) {
  CursorService().SetScreenCursor(cursor);
}

TScreenCursorScope::~TScreenCursorScope() {
  // The service may have been replaced meanwhile; only an installed one is told.
  if (Installed())
    Installed()->SetScreenCursor(fPrevious);
}
