#pragma once
// TWndProcHook: while it has a target control, it hears of every change of the keyboard focus
// in the application and passes each one on to OnHook. Subclasses (the activator) override
// HookMessage to react themselves.

#include <QMetaObject>
#include <QObject>
#include <cstdint>
#include <functional>

class QWidget;

// What a hook hears: the focus moving from one control to another, or a press of the mouse
// on a bordered control (delivered by that control to its own activator).
struct THookMessage {
  enum TKind : uint8_t { hmFocusChanging, hmMouseActivate };

  TKind Kind = hmFocusChanging;
  QWidget* OldFocused = nullptr;
  QWidget* NewFocused = nullptr;

  bool IsChanged() const { return OldFocused != NewFocused; }
};

// `handled` starts false; the hook does not read it back.
using THookEvent = std::function<void(QWidget* sender, const THookMessage& message, bool& handled)>;

class TWndProcHook : public QObject {
 public:
  explicit TWndProcHook(QObject* owner = nullptr);
  // Clears the target first; a subscription still active then is a programming error.
  ~TWndProcHook() override;
  TWndProcHook(const TWndProcHook&) = delete;
  TWndProcHook& operator=(const TWndProcHook&) = delete;

  QWidget* Target() const { return fTarget; }
  // Subscribes while the target is set; the same target again changes nothing. The target's
  // destruction clears it.
  virtual void SetTarget(QWidget* value);
  bool SubscriptionActive() const { return fSubscriptionToMessagesActive; }

  // A message from `sender` (the window of the newly focused control, or the pressed
  // control). Raises OnHook with the target.
  virtual void HookMessage(QObject* sender, const THookMessage& message);

  THookEvent OnHook;

 protected:
  virtual void Subscribe();
  virtual void Unsubscribe();

 private:
  QWidget* fTarget = nullptr;
  QMetaObject::Connection fFormChangingFocusControlMessageId;
  QMetaObject::Connection fTargetDestroyed;
  bool fSubscriptionToMessagesActive = false;
};
