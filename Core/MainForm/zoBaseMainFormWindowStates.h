#pragma once
// The main window's window and filter commands follow its active child window: the state of
// each is the rule of WindowActionStates (zoBaseMainFormRules.h) over a snapshot of the
// desktop taken when the command is updated. The actions are the catalogue's; the two
// submenus ("Move to Sheet" and "Mark With") and the window list of the Window menu belong to
// the window layer, which the core reaches through its port. GUI thread only.

#include "Core/MainForm/zoBaseMainFormRules.h"

#include <QString>

class TContainedAction;
class TCustomAction;

// The catalogue's actions whose state follows the active window, by name.
enum TWindowCommand : uint8_t {
  wcFilterActive,
  wcFilterBuilder,
  wcFilterColumn,
  wcCopyWindow,
  wcCloseWindow,
  wcDesktopLoad,
  wcRearrangeWindows,
  wcTileWindows,
  wcCascadeWindows,
  wcAlwaysOnTop,
  wcNone,
};
// The command an action of that name is; wcNone for any other name.
TWindowCommand WindowCommandOf(const QString& actionName);
// The part of the states that belongs to a command (the three arrangement commands share
// one).
const TActionState& WindowCommandState(const TWindowActionStates& states, TWindowCommand command);
// Sets what the state gives and leaves the rest of the action as it is.
void ApplyActionState(TCustomAction& action, const TActionState& state);
