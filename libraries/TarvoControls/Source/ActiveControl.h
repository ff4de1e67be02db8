#pragma once
// Whether the keyboard focus of a window lies inside a control.
//
// TFocusMonitor tells its listeners, in registration order, which control holds the focus of
// a window that has just been activated. TActivator watches one target control: it keeps the
// target's activity (TActivity), remembers the target's last focused descendant and gives the
// focus back to it when the target itself is clicked or focused. TCustomActiveControl is a
// bordered control with an activator watching itself; it comes to the front when it becomes
// active.

#include "libraries/TarvoControls/Source/ActiveControlModel.h"
#include "libraries/TarvoControls/Source/BorderControl.h"
#include "libraries/TarvoControls/Source/WndProcHook.h"

#include <QPointer>
#include <functional>
#include <memory>

class IFocusListener {
 public:
  IFocusListener() = default;
  virtual ~IFocusListener() = default;
  IFocusListener(const IFocusListener&) = delete;
  IFocusListener& operator=(const IFocusListener&) = delete;

  // `activated`: the focused control of the window just activated, or null.
  virtual void FocusChanged(QWidget* activated) = 0;
};

// One application event filter exists exactly while at least one listener is registered.
// Listeners are not owned.
class TFocusMonitor {
 public:
  // Appends the listener (a listener registered twice is told twice).
  static void RegisterFocusListener(IFocusListener* listener);
  // Removes its first occurrence; the monitor goes with the last listener.
  static void WithdrawFocusListener(IFocusListener* listener);
  static bool Exists();
  static int ListenerCount();
  // What the filter does when `form` (a window, or null) is activated.
  static void FormActivated(QObject* form);
};

// The control to take the focus after `current` among the tab stops inside `container`, in
// the order of the focus chain, going round; with `current` null, the first (forward) or the
// last (backward) one. Null when the container holds none.
QWidget* FindNextFocusControl(QWidget* container, QWidget* current, bool forward);

class TActivator : public TWndProcHook, public IFocusListener {
 public:
  explicit TActivator(QObject* owner = nullptr);
  ~TActivator() override;

  TActivity Activity() const { return fActivity; }
  // The last focused descendant of the target; null when none is or it was destroyed.
  QWidget* Selected() const { return fSelected; }

  void SetTarget(QWidget* value) override;
  void HookMessage(QObject* sender, const THookMessage& message) override;
  void FocusChanged(QWidget* activated) override;

  // Raised with the target when the activity changes.
  std::function<void(QWidget* sender)> OnChange;

 private:
  bool RestoreSelection(QWidget* form);
  void RestoreOrFocusTarget();
  void UpdateActivity();
  void SetActivity(TActivity value);

  TActivity fActivity = acInactive;
  QPointer<QWidget> fSelected;
  bool fDestroying = false;
};

class TCustomActiveControl : public TCustomBorderedControl {
 public:
  explicit TCustomActiveControl(QWidget* parent = nullptr);
  ~TCustomActiveControl() override;

  TActivity Activity() const { return fActivator->Activity(); }
  TActivator& Activator() const { return *fActivator; }

 protected:
  // Brings an active control to the front; repaints in any case.
  virtual void ActivityChanged();
  void MouseActivate() override;
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<TActivator> fActivator;
};
