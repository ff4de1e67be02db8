#pragma once
// ShortcutDispatcher: which action a key runs.
//
// Every action with a short cut belongs to the command of that short cut; within a command
// each context (the frame or window that registered the action's list, or the application)
// contributes its actions. Qt is never given the short cut, so a key two contexts share is
// never ambiguous to it. A key press goes, in this order, to:
//   1. the focused widget, when it claims the key through ShortcutOverride (a line edit's
//      Del, Ctrl+C, Home): the dispatcher stays out;
//   2. the window's IDialogKeyHandler, when it has one and takes the key;
//   3. the contexts from the focused widget's nearest one outward to its window, each with
//      its lists in registration order, then the application's lists: every action of the
//      short cut is updated and the first visible, enabled one runs.
// Only the focused window counts, and a window behind a modal one gets nothing.

#include "Platform/Rtl/Input.h"

#include <QString>
#include <vector>

class QObject;
class QWidget;

// A window that handles some keys itself before the actions see them (accelerators, page
// switching); true when it took the key.
class IDialogKeyHandler {
 public:
  virtual bool DispatchDialogKey(const KeyInput& key) = 0;

 protected:
  ~IDialogKeyHandler() = default;
};

struct CommandEntry {
  QObject* Context = nullptr; // nullptr: the application
  TCustomAction* Action = nullptr;
};

// One short cut and the actions that share it, in the order the dispatcher tries them.
struct Command {
  QString Id; // the short cut's text, e.g. "Ctrl+C"
  TShortCut ShortCut = scNone;
  std::vector<CommandEntry> Actions;
};

class ShortcutDispatcher {
 public:
  // Steps 2 and 3 for a key the focused widget did not claim; true when the window or an
  // action took it. `focus` is the widget that has the keyboard focus.
  static bool Dispatch(QWidget* focus, const KeyInput& key);
  // Step 3 alone: the action that ran, or none.
  static TCustomAction* RunShortCut(QWidget* focus, TShortCut shortCut);
  // The command of the short cut as seen from `focus`: the contexts it would try, in order.
  static Command CommandFor(QWidget* focus, TShortCut shortCut);
  // Every short cut of every registered context, ordered by short cut; the actions of each
  // in context registration order.
  static std::vector<Command> Commands();

  // The application object tells of every reparented widget, so that the focused widget's
  // window, found by a walk up its parents, can be kept between keys. Without it each key
  // walks.
  static void TrackParentChanges(bool tracked);
  static void ParentChanged();
};
