#pragma once
// Numbered messages posted to the GUI thread and timers that tick as message 275.
//
// Every posted message goes through the GUI thread's Qt event queue: delivery is always
// later (also when the poster is the GUI thread itself), first posted first delivered over
// all posters and all targets, and it goes on inside modal and nested event loops. A message
// whose target has gone by the time it comes up is dropped; its release function then frees
// what its parameters point to.

#include "Platform/Rtl/Exception.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>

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

class TListenerToken;

// A receiver of posted messages that is not looked up as a window. Messages still queued
// for a listener when it is destroyed are dropped (and released). A listener lives on the
// GUI thread and is destroyed there.
class IPostMessageListener {
 public:
  virtual void HandleMessage(TMessage& message) = 0;

  // The token that pending messages and timers hold to see whether the listener still lives.
  const std::shared_ptr<TListenerToken>& ListenerToken() const { return fToken; }

 protected:
  IPostMessageListener();
  IPostMessageListener(const IPostMessageListener&) = delete;
  IPostMessageListener& operator=(const IPostMessageListener&) = delete;
  virtual ~IPostMessageListener();

 private:
  std::shared_ptr<TListenerToken> fToken;
};

class TListenerToken {
 public:
  explicit TListenerToken(IPostMessageListener* listener) : fListener(listener) {}
  IPostMessageListener* Listener() const { return fListener.load(std::memory_order_acquire); }
  void Clear() { fListener.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<IPostMessageListener*> fListener;
};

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

TT_DECLARE_EXCEPTION(EInvalidFmxHandle, Exception)

// A window handle as the window layers hand it out.
using TWindowHandle = uintptr_t;

// Posts to a listener; returns at once. Any thread.
void PostMessage(IPostMessageListener* aListener, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release = nullptr);
// Posts to an object living on the GUI thread; it receives a TMessageEvent. Any thread; the
// caller must know the object is alive at the call (it may go before delivery).
void PostMessage(QObject* aReceiver, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release = nullptr);
// Looks the window of the handle up at once and posts to it as an object. An unknown handle
// raises EInvalidFmxHandle "Form not found for Handle" and queues nothing (release is then
// not called: the caller still owns what it meant to send).
void PostMessage(TWindowHandle handle, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release = nullptr);

// The window-handle registry that the window layers fill. Thread-safe. A registered window
// is removed by itself when it is destroyed.
void RegisterWindowHandle(TWindowHandle handle, QObject* form);
void UnregisterWindowHandle(TWindowHandle handle);
QObject* FindWindowByHandle(TWindowHandle handle);

// A timer whose ticks are handled synchronously, on the GUI thread, as message WM_TIMER with
// the identifier in WParam and 0 in LParam: by the listener when there is one, else by the
// receiver as a TMessageEvent. A tick for a listener or receiver that has gone is skipped.
class TListenTimer : public QTimer {
 public:
  TListenTimer(IPostMessageListener* listener, QObject* receiver, int nIDEvent);

  int Code() const { return fCode; }
  bool Enabled() const { return isActive(); }
  void SetEnabled(bool enabled);

 private:
  void Tick();

  int fCode;
  std::shared_ptr<TListenerToken> fListener;
  QPointer<QObject> fReceiver;
};

// A receiver timer with the given identifier and interval, enabled or not; the caller owns it.
std::unique_ptr<TListenTimer> SetTimer(QObject* aReceiver, int nIDEvent, unsigned interval,
                                       bool enabled);
