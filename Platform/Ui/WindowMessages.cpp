#include "Platform/Ui/WindowMessages.h"

#include "Platform/Rtl/Exception.h"

#include <QHash>
#include <QWidget>
#include <atomic>

namespace {

constexpr const char* kHandleProperty = "tt.windowHandle";

// The message handlers of one receiver, as its child and event filter.
class TMessageFilter : public QObject {
 public:
  explicit TMessageFilter(QObject* receiver) : QObject(receiver) {
    receiver->installEventFilter(this);
  }

  QHash<uint32_t, TMessageHandler> Handlers;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != TMessageEvent::EventType())
      return false;
    auto* messageEvent = static_cast<TMessageEvent*>(event);
    const auto found = Handlers.constFind(messageEvent->Message().Msg);
    if (found == Handlers.cend()) {
      // A receiver with handlers takes its messages through them alone; the rest are
      // turned down here, since a widget's own event() answers true to every custom event.
      messageEvent->Release();
      return true;
    }
    // Taken before the handler runs: what the message carries is the handler's even when
    // it throws.
    messageEvent->SetHandled();
    const TMessageHandler handler = *found;
    handler(messageEvent->Message());
    return true;
  }
};

} // namespace

TWindowHandle WindowHandleOf(QWidget* widget) {
  check(widget != nullptr, "WindowHandleOf: no widget");
  const QVariant stored = widget->property(kHandleProperty);
  if (stored.isValid())
    return stored.value<TWindowHandle>();
  // Handles are never reused, so a message for a gone widget can never reach a new one.
  static std::atomic<TWindowHandle> next{0x10000};
  const TWindowHandle handle = next.fetch_add(4);
  widget->setProperty(kHandleProperty, QVariant::fromValue(handle));
  RegisterWindowHandle(handle, widget);
  return handle;
}

void SetMessageHandler(QObject* receiver, uint32_t msg, const TMessageHandler& handler) {
  check(receiver != nullptr, "SetMessageHandler: no receiver");
  // The filter class has no meta-object of its own, so findChild would take any child
  // object for it: look for the filter itself.
  TMessageFilter* filter = nullptr;
  for (QObject* child : receiver->children()) {
    filter = dynamic_cast<TMessageFilter*>(child);
    if (filter != nullptr)
      break;
  }
  if (filter == nullptr) {
    if (!handler)
      return;
    filter = new TMessageFilter(receiver);
  }
  if (handler)
    filter->Handlers.insert(msg, handler);
  else
    filter->Handlers.remove(msg);
}
