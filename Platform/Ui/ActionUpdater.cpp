/*
 * Calls Update on actions so that their state is current, from the event loop, on request or when
 * a menu opens. The idle signal and a one-shot timer both lead to Idle, which applies the minimum
 * interval before handing over to Pass. Pass gathers the target windows and sends each through
 * UpdateInside, where the action lists are walked first and the windows' own steps follow.
 * UpdateForm and UpdateMenu serve one root or one menu and leave the pass state alone.
 */
#include "Platform/Ui/ActionUpdater.h"

#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/ExceptionReport.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace {

// Set by the first updater and cleared by that one alone; another updater alive then does not take
// its place.
ActionUpdater* gInstance = nullptr;

// Whether `object` is `root` or lies inside it without crossing into another window.
bool Inside(const QObject* root, const QObject* object) {
  // The comparison with root comes before the window test, so a root that is a window still
  // contains its frames. A dialog whose parent is the main window ends the climb at itself and
  // counts as outside.
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    if (o == root)
      return true;
    const auto* widget = qobject_cast<const QWidget*>(o);
    if (widget != nullptr && widget->isWindow())
      return false;
  }
  return false;
}

int Depth(const QObject* object) {
  int depth = 0;
  for (const QObject* o = object; o != nullptr; o = o->parent())
    ++depth;
  return depth;
}

void UpdateLists(const QObject* context) {
  // By index: an update handler may change the lists.
  const std::vector<TActionList*>* lists = FindActionLists(context);
  uint64_t version = ActionListsVersion();
  for (size_t l = 0; lists != nullptr && l < lists->size(); ++l) {
    TActionList* list = (*lists)[l];
    for (int i = 0; i < list->ActionCount(); ++i)
      list->Actions(i)->Update();
    // A handler that adds or drops a list may have moved or freed the vector, so the pointer is
    // fetched again before the next index is read. It turns null, ending the loop, when the
    // context has no lists left.
    if (ActionListsVersion() != version) {
      lists = FindActionLists(context);
      version = ActionListsVersion();
    }
  }
}

// Updates the contexts inside `root` that `done` does not hold yet and adds them to it.
void UpdateInside(QObject* root, std::vector<QObject*>& done) {
  if (root == nullptr || std::find(done.begin(), done.end(), root) != done.end())
    return;
  std::vector<QObject*> inside;
  for (const QObject* context : ActionContextOrder())
    if (context != nullptr && Inside(root, context) &&
        std::find(done.begin(), done.end(), context) == done.end())
      inside.push_back(const_cast<QObject*>(context));
  // A root without lists of its own still gets its UpdateActions step and a place in done.
  if (std::find(inside.begin(), inside.end(), root) == inside.end())
    inside.push_back(root);
  const QPointer<QObject> guard(root);
  for (QObject* context : inside)
    UpdateLists(context);
  // Inner ones first: a window's own step sees the states of its frames' actions.
  std::stable_sort(inside.begin(), inside.end(),
                   [](const QObject* a, const QObject* b) { return Depth(a) > Depth(b); });
  for (QObject* context : inside) {
    if (guard.isNull())
      break;
    if (auto* updates = dynamic_cast<IActionUpdates*>(context))
      updates->UpdateActions();
  }
  done.insert(done.end(), inside.begin(), inside.end());
}

} // namespace

ActionUpdater::ActionUpdater(QObject* parent) : QObject(parent) {
  if (gInstance == nullptr)
    gInstance = this;
  fLater.setSingleShot(true);
  // The idle signal comes from the event dispatcher, outside any event delivery: a fault of
  // an update handler is reported here.
  const auto idle = [this] {
    try {
      Idle();
    } catch (...) {
      ReportCurrentException(this, QStringLiteral("the update of actions"));
    }
  };
  connect(&fLater, &QTimer::timeout, this, idle);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, idle);
}

ActionUpdater::~ActionUpdater() {
  if (gInstance == this)
    gInstance = nullptr;
}

ActionUpdater* ActionUpdater::Instance() {
  return gInstance;
}

void ActionUpdater::RegisterClient(QObject* client) {
  if (client == nullptr)
    return;
  fClients.erase(std::remove(fClients.begin(), fClients.end(), nullptr), fClients.end());
  if (std::find(fClients.begin(), fClients.end(), client) == fClients.end())
    fClients.emplace_back(client);
}

void ActionUpdater::UnregisterClient(QObject* client) {
  fClients.erase(
      std::remove_if(fClients.begin(), fClients.end(),
                     [client](const QPointer<QObject>& c) { return c.isNull() || c == client; }),
      fClients.end());
}

bool ActionUpdater::Idle() {
  // A handler that runs a nested event loop can bring control back here; the flag keeps passes
  // from nesting.
  if (fInPass)
    return false;
  const int64_t now = SteadyClock().NowMs();
  const int64_t since = now - fLastPass;
  // After a pass that ended at 1000, an idle signal at 1030 gives since = 30 and a timer of 70 ms;
  // further idle signals leave that timer running. fPassed lets the first pass through whatever
  // the clock reads.
  if (fPassed && since < kMinIntervalMs) {
    if (!fLater.isActive())
      fLater.start(int(kMinIntervalMs - since));
    return false;
  }
  Pass();
  return true;
}

bool ActionUpdater::UpdateAll() {
  if (fInPass)
    return false;
  Pass();
  return true;
}

void ActionUpdater::Pass() {
  fInPass = true;
  fLater.stop();
  ++fPasses;
  // The interval counts from the end of a pass, so that a slow pass cannot take the whole
  // loop; a handler that throws ends the pass all the same.
  struct TEnd {
    ActionUpdater& Updater;
    ~TEnd() {
      Updater.fInPass = false;
      Updater.fLastPass = SteadyClock().NowMs();
      Updater.fPassed = true;
    }
  } end{*this};
  std::vector<QObject*> done;
  // Handlers may destroy a window still waiting its turn, so targets are held weakly and tested
  // just before use. The shared done list keeps a main window that is also the active one from
  // being updated twice.
  std::vector<QPointer<QObject>> targets;
  targets.emplace_back(QApplication::activeWindow());
  targets.emplace_back(fMainForm.data());
  targets.insert(targets.end(), fClients.begin(), fClients.end());
  for (const QPointer<QObject>& target : targets)
    if (!target.isNull())
      UpdateInside(target.data(), done);
}

// Starts with an empty done list and checks neither fInPass nor the interval, so it runs at once
// even during a pass.
void ActionUpdater::UpdateForm(QObject* root) {
  std::vector<QObject*> done;
  UpdateInside(root, done);
}

void ActionUpdater::UpdateMenu(const QMenu* menu) {
  if (menu == nullptr)
    return;
  const QPointer<const QMenu> guard(menu);
  const QList<QAction*> entries = menu->actions();
  for (const QPointer<QAction> entry : entries) {
    if (guard.isNull())
      return;
    // Entries without a link, such as separators, are passed over, and so are links whose action
    // is gone.
    if (const ActionLink* link = ActionLink::Of(entry.data()))
      if (TCustomAction* action = link->CustomAction())
        action->Update();
  }
}

void ActionUpdater::WatchMenu(QMenu* menu) {
  static const char* const kWatched = "tt.actionsWatched";
  if (menu == nullptr || menu->property(kWatched).toBool())
    return;
  menu->setProperty(kWatched, true);
  connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateMenu(menu); });
}
