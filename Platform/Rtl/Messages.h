#pragma once
// The message record of the posted messages, the event that carries one to a QObject, and the
// registry of window handles. Posting itself, listeners and timers are in Base/zoPostMessage.h.

#include <QEvent>
#include <QPointer>
#include <cstdint>

class QObject;

// The message record handed to a target. Every delivery builds a fresh record with Result 0;
// what a handler leaves in Result is discarded.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// The timer tick.
inline constexpr uint32_t WM_TIMER = 275;

// Frees what a message's parameters point to when the message reaches no handler: its target
// went before delivery, an object target did not handle it, or the application ended first.
// A handler that takes a message takes over what it carries.
using TMessageRelease = void (*)(const TMessage& message);

// Release function for a message whose LParam owns a `T` made with new.
template <class T> void ReleaseLParam(const TMessage& message) {
  delete reinterpret_cast<T*>(message.LParam); // NOLINT(performance-no-int-to-ptr)
}

// The event that carries a message to a QObject target. Its receiver handles it in its
// event() override and returns true; an unhandled message is released.
class TMessageEvent : public QEvent {
 public:
  TMessageEvent(const TMessage& message, TMessageRelease release);
  ~TMessageEvent() override;
  TMessageEvent(const TMessageEvent&) = delete;
  TMessageEvent& operator=(const TMessageEvent&) = delete;

  // The Qt event type of every message event.
  static QEvent::Type EventType();

  TMessage& Message() { return fMessage; }

  // Marks the message as taken by a handler: nothing is released.
  void SetHandled() { fRelease = nullptr; }
  // Releases what the message carries now, for a receiver that turns it down; nothing is
  // released later.
  void Release();

 private:
  TMessage fMessage;
  TMessageRelease fRelease;
};

// A window handle as the window layers hand it out.
using TWindowHandle = uintptr_t;

// The window-handle registry that the window layers fill. Thread-safe. A registered window
// is removed by itself when it is destroyed.
void RegisterWindowHandle(TWindowHandle handle, QObject* form);
void UnregisterWindowHandle(TWindowHandle handle);
QObject* FindWindowByHandle(TWindowHandle handle);
// The window of the handle as a guard of the caller's own, null when the handle is unknown or
// its window has gone. The guard is made while the registry holds the window, so another
// thread may keep it and post through it.
QPointer<QObject> WindowGuardByHandle(TWindowHandle handle);
