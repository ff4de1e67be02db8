#include "Platform/Rtl/Messages.h"

#include "Platform/Rtl/Exception.h"

#include <QHash>
#include <QObject>
#include <mutex>

namespace {

struct TWindowRegistry {
  std::mutex fMutex;
  QHash<TWindowHandle, QPointer<QObject>> fWindows;
};

TWindowRegistry& Windows() {
  static TWindowRegistry registry;
  return registry;
}

} // namespace

TMessageEvent::TMessageEvent(const TMessage& message, TMessageRelease release)
    : QEvent(EventType()), fMessage(message), fRelease(release) {}

TMessageEvent::~TMessageEvent() {
  if (fRelease != nullptr)
    fRelease(fMessage);
}

void TMessageEvent::Release() {
  const TMessageRelease release = fRelease;
  fRelease = nullptr;
  if (release != nullptr)
    release(fMessage);
}

QEvent::Type TMessageEvent::EventType() {
  static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  return kType;
}

void RegisterWindowHandle(TWindowHandle handle, QObject* form) {
  check(form != nullptr, "RegisterWindowHandle: no window");
  TWindowRegistry& registry = Windows();
  {
    const std::lock_guard lock(registry.fMutex);
    registry.fWindows.insert(handle, QPointer<QObject>(form));
  }
  QObject::connect(form, &QObject::destroyed, [handle, form] {
    TWindowRegistry& windows = Windows();
    const std::lock_guard lock(windows.fMutex);
    const auto found = windows.fWindows.find(handle);
    // A destroyed window's guard is already null; a handle given to another window since
    // keeps that one.
    if (found != windows.fWindows.end() && (found->isNull() || found->data() == form))
      windows.fWindows.erase(found);
  });
}

void UnregisterWindowHandle(TWindowHandle handle) {
  TWindowRegistry& registry = Windows();
  const std::lock_guard lock(registry.fMutex);
  registry.fWindows.remove(handle);
}

QObject* FindWindowByHandle(TWindowHandle handle) {
  TWindowRegistry& registry = Windows();
  const std::lock_guard lock(registry.fMutex);
  return registry.fWindows.value(handle).data();
}

QPointer<QObject> WindowGuardByHandle(TWindowHandle handle) {
  TWindowRegistry& registry = Windows();
  // The lock keeps the window from leaving the registry, and so from being destroyed, until
  // the copy holds its own guard.
  const std::lock_guard lock(registry.fMutex);
  return registry.fWindows.value(handle);
}
