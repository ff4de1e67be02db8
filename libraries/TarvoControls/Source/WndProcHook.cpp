/*
 * Setting a target connects the hook to the application's focus signal, and clearing it
 * disconnects; each focus change in between runs through the virtual HookMessage to OnHook.
 * SetTarget drives Subscribe and Unsubscribe, and one flag keeps the two in strict alternation.
 */
#include "libraries/TarvoControls/Source/WndProcHook.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ExceptionReport.h"

#include <QApplication>
#include <QWidget>

TWndProcHook::TWndProcHook(QObject* owner) : QObject(owner) {}

TWndProcHook::~TWndProcHook() {
  // A destructor must not throw: a fault here is reported, not raised.
  try {
    // The qualified name fixes the call to this class's version; by now any subclass part is
    // already destroyed.
    TWndProcHook::SetTarget(nullptr);
  } catch (...) {
    ReportCurrentException(this, QStringLiteral("window hook destruction"));
  }
  if (fSubscriptionToMessagesActive)
    qCritical("Subscription to messages is still Active (WndProcHook)");
}

void TWndProcHook::SetTarget(QWidget* value) {
  if (value == fTarget)
    return;
  // The old target's link goes first, or its later destruction would clear the new target.
  disconnect(fTargetDestroyed);
  fTarget = value;
  if (fTarget != nullptr)
    fTargetDestroyed = connect(fTarget, &QObject::destroyed, this, [this] { SetTarget(nullptr); });
  if (fTarget != nullptr && !fSubscriptionToMessagesActive)
    Subscribe();
  else if (fTarget == nullptr && fSubscriptionToMessagesActive)
    Unsubscribe();
}

void TWndProcHook::Subscribe() {
  check(!fSubscriptionToMessagesActive, "Subscription to messages is already Active (WndProcHook)");
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  check(application != nullptr, "Focus changes need a QApplication (WndProcHook)");
  fFormChangingFocusControlMessageId =
      connect(application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Exceptions stop here because they must not travel through Qt's signal dispatch.
        try {
          // When no widget of the application has the focus, `now` is null and so is the sender.
          QObject* form = now != nullptr ? now->window() : nullptr;
          HookMessage(form, {THookMessage::hmFocusChanging, old, now});
        } catch (...) {
          ReportCurrentException(this, QStringLiteral("focus change"));
        }
      });
  fSubscriptionToMessagesActive = true;
}

void TWndProcHook::Unsubscribe() {
  check(fSubscriptionToMessagesActive, "Subscription to messages is not Active yet (WndProcHook)");
  disconnect(fFormChangingFocusControlMessageId);
  fSubscriptionToMessagesActive = false;
}

void TWndProcHook::HookMessage(QObject* /*sender*/, const THookMessage& message) {
  if (!OnHook)
    return;
  bool handled = false;
  OnHook(fTarget, message, handled);
}
