/*
 * Works out whether the focus lies in a control or its children and whether their window is
 * active, and reports when that changes. A TActivator is listed with the shared focus monitor
 * while it has a target; the monitor's application-wide event filter turns window activations into
 * FocusChanged calls, while focus changes and mouse activation arrive through HookMessage. Both
 * routes end in UpdateActivity, which computes the state afresh. TCustomActiveControl owns an
 * activator aimed at itself while it has a parent.
 */
#include "libraries/TarvoControls/Source/ActiveControl.h"

#include "Platform/Rtl/Exception.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

namespace {

// Hears window activations for the monitor.
class TActivationFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      // Qt passes the activation on to every child; the window itself is the one that counts.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow())
        TFocusMonitor::FormActivated(widget);
    }
    // The filter only listens; returning false lets the event go on to its receiver.
    return false;
  }
};

struct TMonitorState {
  std::vector<IFocusListener*> List;
  TActivationFilter Filter;
};

// The state lives only while listeners are registered: the first registration creates it and the
// last withdrawal destroys it. The pointer is returned by reference so that both can replace it.
std::unique_ptr<TMonitorState>& Monitor() {
  static std::unique_ptr<TMonitorState> monitor;
  return monitor;
}

// Stricter than CanFocus: a widget with Qt::ClickFocus can take the focus but is no tab stop.
bool IsTabStop(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->isVisible();
}

bool CanFocus(const QWidget* widget) {
  return widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && widget->isVisible();
}

// A null widget counts as outside. QWidget::isAncestorOf stops at window borders, so a child shown
// as a window of its own is outside too.
bool IsSelfOrChild(const QWidget* container, const QWidget* widget) {
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

} // namespace

void TFocusMonitor::RegisterFocusListener(IFocusListener* listener) {
  auto& monitor = Monitor();
  if (monitor == nullptr) {
    monitor = std::make_unique<TMonitorState>();
    if (QCoreApplication* application = QCoreApplication::instance())
      application->installEventFilter(&monitor->Filter);
  }
  // Duplicates are not filtered: a listener registered twice is told twice and has to withdraw
  // twice.
  monitor->List.push_back(listener);
}

void TFocusMonitor::WithdrawFocusListener(IFocusListener* listener) {
  auto& monitor = Monitor();
  if (monitor == nullptr)
    return;
  auto& list = monitor->List;
  if (auto it = std::find(list.begin(), list.end(), listener); it != list.end())
    list.erase(it);
  if (list.empty())
    monitor.reset(); // the filter removes itself from the application as it goes
}

bool TFocusMonitor::Exists() {
  return Monitor() != nullptr;
}

int TFocusMonitor::ListenerCount() {
  return Monitor() != nullptr ? int(Monitor()->List.size()) : 0;
}

void TFocusMonitor::FormActivated(QObject* form) {
  auto* window = qobject_cast<QWidget*>(form);
  check(form == nullptr || (window != nullptr && window->isWindow()),
        "Unexpected Sender class type (ActiveControl)");
  // The widget that holds the focus within the window, possibly null; a null form also reaches the
  // listeners as null.
  QWidget* activated = window != nullptr ? window->focusWidget() : nullptr;
  // A listener may withdraw (or others register) while it is told: tell those of now, each
  // as long as it is still registered.
  const std::vector<IFocusListener*> listeners =
      Monitor() != nullptr ? Monitor()->List : std::vector<IFocusListener*>();
  for (IFocusListener* listener : listeners) {
    // The listener just told may have been the last one, and its withdrawal then destroyed the
    // state.
    if (Monitor() == nullptr)
      break;
    const auto& list = Monitor()->List;
    if (std::find(list.begin(), list.end(), listener) != list.end())
      listener->FocusChanged(activated);
  }
}

// Qt's focus chain is a ring through the whole window, so one trip round from the container visits
// its children among others, and the ancestor test keeps only those inside it.
QWidget* FindNextFocusControl(QWidget* container, QWidget* current, bool forward) {
  if (container == nullptr)
    return nullptr;
  std::vector<QWidget*> stops;
  for (QWidget* widget = container->nextInFocusChain(); widget != nullptr && widget != container;
       widget = widget->nextInFocusChain()) {
    if (container->isAncestorOf(widget) && IsTabStop(widget))
      stops.push_back(widget);
  }
  if (stops.empty())
    return nullptr;
  const auto at = std::find(stops.begin(), stops.end(), current);
  // Without a starting point among the stops, the search enters at the end that fits its
  // direction.
  if (current == nullptr || at == stops.end())
    return forward ? stops.front() : stops.back();
  const auto count = std::ptrdiff_t(stops.size());
  const std::ptrdiff_t index = at - stops.begin();
  // Stepping back adds count - 1 so that the remainder is never negative: with three stops, going
  // back from index 0 gives (0 + 2) % 3 = 2, the last one.
  return stops[size_t((index + (forward ? 1 : count - 1)) % count)];
}

TActivator::TActivator(QObject* owner) : TWndProcHook(owner) {}

TActivator::~TActivator() {
  // Set before the target is dropped, so that SetActivity records acInactive without calling
  // OnChange.
  fDestroying = true;
  TActivator::SetTarget(nullptr);
}

void TActivator::SetTarget(QWidget* value) {
  if (value == Target())
    return;
  // Withdrawing before the switch and registering after it keeps a single entry in the monitor
  // when one target replaces another.
  if (Target() != nullptr)
    TFocusMonitor::WithdrawFocusListener(this);
  TWndProcHook::SetTarget(value);
  if (Target() != nullptr)
    TFocusMonitor::RegisterFocusListener(this);
  UpdateActivity();
}

void TActivator::FocusChanged(QWidget* /*activated*/) {
  UpdateActivity();
}

void TActivator::HookMessage(QObject* sender, const THookMessage& message) {
  QWidget* target = Target();
  if (target != nullptr) {
    if (message.Kind == THookMessage::hmMouseActivate) {
      if (sender == target) {
        RestoreOrFocusTarget();
        UpdateActivity();
      }
    } else if (message.IsChanged()) {
      // Remembers which child had the focus, so that RestoreSelection can return to it. The target
      // itself is not remembered.
      QWidget* focused = message.NewFocused;
      if (focused != nullptr && focused != target && target->isAncestorOf(focused))
        fSelected = focused;
      // Focus that landed on the target is passed to a child if one can take it. If a focusable
      // child already has it, RestoreSelection leaves it there.
      if (IsSelfOrChild(target, focused))
        RestoreOrFocusTarget();
      UpdateActivity();
    }
  }
  TWndProcHook::HookMessage(sender, message);
}

void TActivator::RestoreOrFocusTarget() {
  QWidget* target = Target();
  QWidget* form = target->window();
  if (!RestoreSelection(form) && (form == nullptr || CanFocus(target)))
    target->setFocus(Qt::MouseFocusReason);
}

bool TActivator::RestoreSelection(QWidget* form) {
  if (form == nullptr)
    return false;
  QWidget* candidate = fSelected;
  if (candidate == nullptr || !CanFocus(candidate)) {
    // With no usable remembered child, a null current and a backward search pick the last tab
    // stop. If there is none either, the next test fails and the caller tries the target itself.
    if (QWidget* next = FindNextFocusControl(Target(), nullptr, false))
      candidate = next;
  }
  if (candidate == nullptr || !CanFocus(candidate))
    return false;
  if (!candidate->hasFocus())
    candidate->setFocus(Qt::OtherFocusReason);
  return true;
}

void TActivator::UpdateActivity() {
  QWidget* target = Target();
  if (fDestroying || target == nullptr) {
    SetActivity(acInactive);
    return;
  }
  QWidget* form = target->window();
  // A window keeps its focus widget while it is inactive, so the focus can be inside the target
  // although the window is not active; the two are therefore asked separately.
  const bool inside = form != nullptr && IsSelfOrChild(target, form->focusWidget());
  const bool active = form != nullptr && QApplication::activeWindow() == form;
  SetActivity(ActivityOf(true, form != nullptr, inside, active));
}

void TActivator::SetActivity(TActivity value) {
  // Several events may lead here for one change; an equal value ends the call, so OnChange hears
  // of it once.
  if (value == fActivity)
    return;
  fActivity = value;
  if (OnChange && !fDestroying)
    OnChange(Target());
}

TCustomActiveControl::TCustomActiveControl(QWidget* parent)
    : TCustomBorderedControl(parent), fActivator(std::make_unique<TActivator>()) {
  fActivator->OnChange = [this](QWidget* /*sender*/) { ActivityChanged(); };
  // This class's event() cannot run during the base constructor, so a parent given there is picked
  // up here, after OnChange is set.
  if (parentWidget() != nullptr)
    fActivator->SetTarget(this);
}

TCustomActiveControl::~TCustomActiveControl() {
  fActivator.reset();
}

bool TCustomActiveControl::event(QEvent* event) {
  // Detached before a new parent is set, attached again once it is: the activator watches
  // the control only while it has a parent. Qt announces only a coming parent, not the
  // loss of one, so the change itself detaches too.
  if (event->type() == QEvent::ParentAboutToChange && fActivator != nullptr)
    fActivator->SetTarget(nullptr);
  const bool result = TCustomBorderedControl::event(event);
  if (event->type() == QEvent::ParentChange && fActivator != nullptr)
    fActivator->SetTarget(parentWidget() != nullptr ? this : nullptr);
  return result;
}

void TCustomActiveControl::MouseActivate() {
  // The control names itself as sender because HookMessage acts on a mouse activation only when it
  // comes from the target.
  fActivator->HookMessage(this, {THookMessage::hmMouseActivate, nullptr, nullptr});
}

void TCustomActiveControl::ActivityChanged() {
  // Becoming inactive leaves the stacking order alone and only repaints.
  if (Activity() != acInactive)
    raise();
  update();
}
