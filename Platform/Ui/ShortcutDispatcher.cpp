#include "Platform/Ui/ShortcutDispatcher.h"

#include "Platform/Ui/Actions.h"
#include "Platform/Ui/InputAdapter.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// Whether a modal window other than the focused one (or one of its owners) blocks input.
bool BlockedByModal(const QWidget* window) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr)
    return false;
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget())
    if (w == modal)
      return false;
  return true;
}

// Calls `visit(context, action)` for the actions of the short cut in dispatch order until it
// answers true; answers whether one did. The focus chain stops at the focused window.
template <class Visit> bool ForEachCandidate(QWidget* focus, TShortCut shortCut, Visit&& visit) {
  // By index: an update handler may register or drop lists and actions.
  const auto visitContext = [&](QObject* context) {
    const std::vector<TActionList*>* lists = FindActionLists(context);
    uint64_t version = ActionListsVersion();
    for (size_t l = 0; lists != nullptr && l < lists->size(); ++l) {
      TActionList* list = (*lists)[l];
      for (int i = 0; i < list->ActionCount(); ++i) {
        TCustomAction* action = list->Actions(i)->AsCustomAction();
        if (action != nullptr && action->HasShortCut(shortCut) && visit(context, action))
          return true;
      }
      if (ActionListsVersion() != version) {
        lists = FindActionLists(context);
        version = ActionListsVersion();
      }
    }
    return false;
  };
  for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
    if (visitContext(w))
      return true;
    if (w->isWindow())
      break;
  }
  return visitContext(nullptr);
}

bool gTracked = false;
uint64_t gParentChanges = 0;

// The focused widget's window. The answer for the last focus is kept while no widget has
// been reparented since (a walk up twenty frames costs more than the rest of a dispatch).
QWidget* WindowOf(QWidget* focus) {
  static QPointer<QWidget> lastFocus;
  static QPointer<QWidget> lastWindow;
  static uint64_t lastChanges = 0;
  if (gTracked && lastChanges == gParentChanges && !lastFocus.isNull() &&
      lastFocus.data() == focus && !lastWindow.isNull())
    return lastWindow.data();
  QWidget* window = focus->window();
  lastFocus = focus;
  lastWindow = window;
  lastChanges = gParentChanges;
  return window;
}

// The window's dialog-key step. The answer for the last window asked is kept: keys come to
// one window in a row, and the cross cast is the dearest step of a dispatch.
IDialogKeyHandler* DialogKeyHandlerOf(QWidget* window) {
  static QPointer<QWidget> lastWindow;
  static IDialogKeyHandler* lastHandler = nullptr;
  if (lastWindow.isNull() || lastWindow.data() != window) {
    lastWindow = window;
    lastHandler = dynamic_cast<IDialogKeyHandler*>(window);
  }
  return lastHandler;
}

// The actions each short cut reaches from the last focus, in dispatch order (none for a key
// no action has). They hold while no list is registered or dropped, no action joins or
// leaves a list or changes its short cuts and no widget is reparented: a key then costs no
// walk over the actions of its window.
struct TCandidateCache {
  QPointer<QWidget> Focus;
  uint64_t Lists = 0;
  uint64_t ShortCuts = 0;
  uint64_t Parents = 0;
  // Counts the changes of the entries, so that a walk over one entry sees a change made by
  // an update handler.
  uint64_t Generation = 0;
  // A few dozen keys at most: a search along them costs less than hashing.
  std::vector<std::pair<TShortCut, std::vector<TCustomAction*>>> Actions;

  bool Holds(const QWidget* focus) const {
    return !Focus.isNull() && Focus.data() == focus && Lists == ActionListsVersion() &&
           ShortCuts == ActionShortCutsVersion() && Parents == gParentChanges;
  }
};

TCandidateCache& CandidateCache() {
  static TCandidateCache cache;
  return cache;
}

const std::vector<TCustomAction*>& CachedCandidates(QWidget* focus, TShortCut shortCut) {
  TCandidateCache& cache = CandidateCache();
  if (!cache.Holds(focus)) {
    cache.Actions.clear();
    ++cache.Generation;
    cache.Focus = focus;
    cache.Lists = ActionListsVersion();
    cache.ShortCuts = ActionShortCutsVersion();
    cache.Parents = gParentChanges;
  }
  for (const auto& [key, actions] : cache.Actions)
    if (key == shortCut)
      return actions;
  std::vector<TCustomAction*> actions;
  ForEachCandidate(focus, shortCut, [&actions](QObject*, TCustomAction* action) {
    actions.push_back(action);
    return false;
  });
  ++cache.Generation;
  return cache.Actions.emplace_back(shortCut, std::move(actions)).second;
}

// Updates the action; whether it takes the key.
bool Takes(TCustomAction* action) {
  action->Update();
  return action->Visible() && action->Enabled();
}

// The first action of the short cut that takes the key, from the cache while it holds.
TCustomAction* ChooseAction(QWidget* focus, TShortCut shortCut) {
  if (gTracked) {
    const std::vector<TCustomAction*>& actions = CachedCandidates(focus, shortCut);
    const TCandidateCache& cache = CandidateCache();
    const uint64_t generation = cache.Generation;
    bool changed = false;
    for (size_t i = 0; i < actions.size() && !changed; ++i) {
      if (Takes(actions[i]))
        return actions[i];
      // An update handler that changed the lists, the short cuts or the widgets leaves the
      // rest to the walk (and `actions` may have gone with the cache's entries).
      changed = cache.Generation != generation || !cache.Holds(focus);
    }
    if (!changed)
      return nullptr;
  }
  TCustomAction* chosen = nullptr;
  ForEachCandidate(focus, shortCut, [&chosen](QObject*, TCustomAction* action) {
    if (!Takes(action))
      return false;
    chosen = action;
    return true;
  });
  return chosen;
}

// Step 3 for a focus whose window takes input.
TCustomAction* RunUnblocked(QWidget* focus, TShortCut shortCut) {
  TCustomAction* chosen = ChooseAction(focus, shortCut);
  // The key is spent on the chosen action even when its own update disables it again; the
  // update that chose it stands for the one its execution would run.
  if (chosen != nullptr) {
    const THandlingShortCutScope fromKey;
    const TUpdatedActionScope updated(chosen);
    ExecuteAction(*chosen);
  }
  return chosen;
}

} // namespace

bool ShortcutDispatcher::Dispatch(QWidget* focus, const KeyInput& key) {
  if (focus == nullptr)
    return false;
  QWidget* window = WindowOf(focus);
  if (BlockedByModal(window))
    return false;
  if (IDialogKeyHandler* handler = DialogKeyHandlerOf(window)) {
    const QPointer<QWidget> guard(focus);
    if (handler->DispatchDialogKey(key))
      return true;
    if (guard.isNull())
      return true;
  }
  const TShortCut shortCut = ShortCutOf(key);
  return shortCut != scNone && RunUnblocked(focus, shortCut) != nullptr;
}

TCustomAction* ShortcutDispatcher::RunShortCut(QWidget* focus, TShortCut shortCut) {
  if (focus == nullptr || shortCut == scNone || BlockedByModal(WindowOf(focus)))
    return nullptr;
  return RunUnblocked(focus, shortCut);
}

void ShortcutDispatcher::TrackParentChanges(bool tracked) {
  gTracked = tracked;
  ++gParentChanges;
}

void ShortcutDispatcher::ParentChanged() {
  ++gParentChanges;
}

Command ShortcutDispatcher::CommandFor(QWidget* focus, TShortCut shortCut) {
  Command command;
  command.Id = ShortCutToText(shortCut);
  command.ShortCut = shortCut;
  if (focus == nullptr || shortCut == scNone)
    return command;
  ForEachCandidate(focus, shortCut, [&command](QObject* context, TCustomAction* action) {
    command.Actions.push_back({context, action});
    return false;
  });
  return command;
}

std::vector<Command> ShortcutDispatcher::Commands() {
  std::map<TShortCut, Command> commands;
  for (QObject* context : ActionContexts())
    for (TActionList* list : ActionListsOf(context))
      for (int i = 0; i < list->ActionCount(); ++i) {
        TCustomAction* action = list->Actions(i)->AsCustomAction();
        if (action == nullptr)
          continue;
        const auto add = [&](TShortCut shortCut) {
          Command& command = commands[shortCut];
          if (command.ShortCut == scNone) {
            command.ShortCut = shortCut;
            command.Id = ShortCutToText(shortCut);
          }
          // A key listed twice for one action is one entry of its command.
          if (command.Actions.empty() || command.Actions.back().Action != action ||
              command.Actions.back().Context != context)
            command.Actions.push_back({context, action});
        };
        if (action->ShortCut() != scNone)
          add(action->ShortCut());
        for (TShortCut secondary : action->SecondaryShortCuts())
          if (secondary != scNone)
            add(secondary);
      }
  std::vector<Command> result;
  result.reserve(commands.size());
  for (auto& [shortCut, command] : commands)
    result.push_back(std::move(command));
  return result;
}
