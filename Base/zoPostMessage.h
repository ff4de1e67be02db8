#pragma once
// Numbered messages posted to the GUI thread and timers that tick as message 275.
//
// Every posted message goes through the GUI thread's Qt event queue: delivery is always
// later (also when the poster is the GUI thread itself), first posted first delivered over
// all posters and all targets, and it goes on inside modal and nested event loops. A message
// whose target has gone by the time it comes up is dropped; its release function then frees
// what its parameters point to. The message record, its event and the window handles are the
// run-time layer's (Platform/Rtl/Messages.h).

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Messages.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>

class QObject;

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

TT_DECLARE_EXCEPTION(EInvalidFmxHandle, Exception)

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
