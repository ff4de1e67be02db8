#include "Base/zoPostMessage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

Q_LOGGING_CATEGORY(lcPostMessage, "tradeterm.post")

namespace {

// One message on its way: it waits in the GUI thread's event queue, addressed to the one
// dispatcher object, so that the queue's order is the order of delivery over every target.
class TPostedMessage : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
  }

  TPostedMessage(const TMessage& message, TMessageRelease release)
      : QEvent(EventType()), fMessage(message), fRelease(release) {}
  ~TPostedMessage() override {
    if (fRelease != nullptr)
      fRelease(fMessage);
  }
  TPostedMessage(const TPostedMessage&) = delete;
  TPostedMessage& operator=(const TPostedMessage&) = delete;

  TMessage fMessage;
  TMessageRelease fRelease;
  std::shared_ptr<TListenerToken> fListener;
  QPointer<QObject> fReceiver;
  // Stored (release) by the poster last, loaded (acquire) by the dispatcher first: the queue
  // already orders the two, but inside Qt, where ThreadSanitizer cannot see it; this makes
  // what the poster wrote before posting (the message and what it points to) visibly ordered
  // before what the handler reads.
  std::atomic<bool> fPublished{false};
};

void Report(const char* where, const TMessage& message, const char* what) {
  qCCritical(lcPostMessage, "%s: message %u failed: %s", where, message.Msg, what);
}

// Hands a message to a listener; an exception stays here so that the event queue goes on.
void DeliverToListener(IPostMessageListener& listener, const TMessage& posted, const char* where) {
  TMessage message{posted.Msg, posted.WParam, posted.LParam, 0};
  try {
    listener.HandleMessage(message);
  } catch (const std::exception& error) {
    Report(where, posted, error.what());
  } catch (...) {
    Report(where, posted, "unknown exception");
  }
}

// Hands a message to an object as a TMessageEvent; what it carries is released unless the
// object's event() took it (returned true).
void DeliverToObject(QObject& receiver, const TMessage& posted, TMessageRelease release,
                     const char* where) {
  TMessageEvent event(TMessage{posted.Msg, posted.WParam, posted.LParam, 0}, release);
  try {
    if (QCoreApplication::sendEvent(&receiver, &event))
      event.SetHandled();
  } catch (const std::exception& error) {
    Report(where, posted, error.what());
  } catch (...) {
    Report(where, posted, "unknown exception");
  }
}

class TPostDispatcher : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != TPostedMessage::EventType())
      return QObject::event(event);
    auto& posted = *static_cast<TPostedMessage*>(event);
    (void)posted.fPublished.load(std::memory_order_acquire);
    if (posted.fListener) {
      if (IPostMessageListener* listener = posted.fListener->Listener()) {
        posted.fRelease = nullptr;
        DeliverToListener(*listener, posted.fMessage, "PostMessage");
      }
    } else if (QObject* receiver = posted.fReceiver.data()) {
      if (receiver->thread() == thread()) {
        const TMessageRelease release = posted.fRelease;
        posted.fRelease = nullptr;
        DeliverToObject(*receiver, posted.fMessage, release, "PostMessage");
      } else {
        qCWarning(lcPostMessage, "message %u dropped: its receiver is not on the GUI thread",
                  posted.fMessage.Msg);
      }
    }
    return true;
  }
};

std::atomic<TPostDispatcher*> gDispatcher{nullptr};
QBasicMutex gDispatcherMutex;

// The dispatcher lives on the application's thread and goes with the application; messages
// still queued then are released.
TPostDispatcher& Dispatcher() {
  if (TPostDispatcher* dispatcher = gDispatcher.load(std::memory_order_acquire))
    return *dispatcher;
  const QMutexLocker lock(&gDispatcherMutex);
  if (TPostDispatcher* dispatcher = gDispatcher.load(std::memory_order_acquire))
    return *dispatcher;
  QCoreApplication* app = QCoreApplication::instance();
  check(app != nullptr, "Messages can be posted only while the application object exists");
  auto* dispatcher = new TPostDispatcher;
  if (dispatcher->thread() != app->thread())
    dispatcher->moveToThread(app->thread());
  QObject::connect(
      app, &QObject::destroyed, dispatcher,
      [dispatcher] {
        gDispatcher.store(nullptr, std::memory_order_release);
        delete dispatcher;
      },
      Qt::DirectConnection);
  gDispatcher.store(dispatcher, std::memory_order_release);
  return *dispatcher;
}

void Post(std::unique_ptr<TPostedMessage> posted) {
  TPostDispatcher& dispatcher = Dispatcher();
  posted->fPublished.store(true, std::memory_order_release);
  QCoreApplication::postEvent(&dispatcher, posted.release());
}

void PostToObject(const QPointer<QObject>& receiver, uint32_t aMsg, uintptr_t wParam,
                  intptr_t lParam, TMessageRelease release) {
  auto posted = std::make_unique<TPostedMessage>(TMessage{aMsg, wParam, lParam, 0}, release);
  posted->fReceiver = receiver;
  Post(std::move(posted));
}

} // namespace

IPostMessageListener::IPostMessageListener() : fToken(std::make_shared<TListenerToken>(this)) {}

IPostMessageListener::~IPostMessageListener() {
  fToken->Clear();
}

void PostMessage(IPostMessageListener* aListener, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release) {
  auto posted = std::make_unique<TPostedMessage>(TMessage{aMsg, wParam, lParam, 0}, release);
  check(aListener != nullptr, "PostMessage: no listener");
  posted->fListener = aListener->ListenerToken();
  Post(std::move(posted));
}

void PostMessage(QObject* aReceiver, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release) {
  if (aReceiver == nullptr) {
    // Nothing can ever take the message: free what it carries now.
    if (release != nullptr)
      release(TMessage{aMsg, wParam, lParam, 0});
    throw EAssertionFailed(QStringLiteral("PostMessage: no receiver"));
  }
  PostToObject(QPointer<QObject>(aReceiver), aMsg, wParam, lParam, release);
}

void PostMessage(TWindowHandle handle, uint32_t aMsg, uintptr_t wParam, intptr_t lParam,
                 TMessageRelease release) {
  const QPointer<QObject> window = WindowGuardByHandle(handle);
  if (window.isNull())
    throw EInvalidFmxHandle(QStringLiteral("Form not found for Handle"));
  PostToObject(window, aMsg, wParam, lParam, release);
}

TListenTimer::TListenTimer(IPostMessageListener* listener, QObject* receiver, int nIDEvent)
    : QTimer(nullptr), fCode(nIDEvent), fReceiver(receiver) {
  if (listener != nullptr)
    fListener = listener->ListenerToken();
  connect(this, &QTimer::timeout, this, &TListenTimer::Tick);
}

void TListenTimer::SetEnabled(bool enabled) {
  if (enabled)
    start();
  else
    stop();
}

void TListenTimer::Tick() {
  const TMessage message{WM_TIMER, static_cast<uintptr_t>(fCode), 0, 0};
  if (fListener) {
    if (IPostMessageListener* listener = fListener->Listener())
      DeliverToListener(*listener, message, "Timer");
  } else if (QObject* receiver = fReceiver.data()) {
    DeliverToObject(*receiver, message, nullptr, "Timer");
  }
}

std::unique_ptr<TListenTimer> SetTimer(QObject* aReceiver, int nIDEvent, unsigned interval,
                                       bool enabled) {
  auto timer = std::make_unique<TListenTimer>(nullptr, aReceiver, nIDEvent);
  timer->setInterval(static_cast<int>(std::min<unsigned>(interval, INT32_MAX)));
  timer->SetEnabled(enabled);
  return timer;
}
