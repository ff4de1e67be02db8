/*
 * Turns the state of the desktop into the look of the window and filter commands. A snapshot of
 * the connection, the active child, its browser's filter and the active frame goes through the
 * rule WindowActionStates, and the result is written onto the catalogue's actions. One name table
 * serves both ways in: the full pass looks its names up in the catalogue, the update of a single
 * action maps that action's name back to a command. No snapshot is kept, so a command's state is
 * as recent as its last update.
 */
#include "Core/MainForm/zoBaseMainFormWindowStates.h"

#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <array>

namespace {

struct TCommandName {
  QStringView Name; // its length counted once, when compiled
  TWindowCommand Command;
};

// A new command needs its row here and its case in WindowCommandState; without the case it would
// take the state of AlwaysOnTop.
constexpr std::array<TCommandName, 10> kCommands = {{
    {u"FilterActive", wcFilterActive},
    {u"FilterBuilder", wcFilterBuilder},
    {u"FilterColumn", wcFilterColumn},
    {u"CopyWindow", wcCopyWindow},
    {u"CloseWindow", wcCloseWindow},
    {u"DesktopLoad", wcDesktopLoad},
    {u"RearrangeWindows", wcRearrangeWindows},
    {u"TileWindows", wcTileWindows},
    {u"CascadeWindows", wcCascadeWindows},
    {u"AlwaysOnTop", wcAlwaysOnTop},
}};

// The action whose table the "Mark With" entries mark.
constexpr char16_t kSecuritiesAction[] = u"Secs";

} // namespace

TWindowCommand WindowCommandOf(const QString& actionName) {
  // Every action of the list comes here on each update: the length turns most away at once.
  for (const TCommandName& entry : kCommands) {
    if (entry.Name.size() == actionName.size() &&
        actionName.compare(entry.Name, Qt::CaseInsensitive) == 0)
      return entry.Command;
  }
  return wcNone;
}

const TActionState& WindowCommandState(const TWindowActionStates& states, TWindowCommand command) {
  switch (command) {
  case wcFilterActive:
    return states.FilterActive;
  case wcFilterBuilder:
    return states.FilterBuilder;
  case wcFilterColumn:
    return states.FilterColumn;
  case wcCopyWindow:
    return states.CopyWindow;
  case wcCloseWindow:
    return states.CloseWindow;
  case wcDesktopLoad:
    return states.DesktopLoad;
  case wcRearrangeWindows:
  case wcTileWindows:
  case wcCascadeWindows:
    return states.Rearrange;
  case wcAlwaysOnTop:
  case wcNone:
    break;
  }
  // wcNone ends here too, so a caller has to rule it out first, as UpdateWindowActionState does.
  return states.AlwaysOnTop;
}

void ApplyActionState(TCustomAction& action, const TActionState& state) {
  // The tests ask whether a value was given, not whether it is true: a given false still hides,
  // disables or unchecks.
  if (state.Visible)
    action.SetVisible(*state.Visible);
  if (state.Enabled)
    action.SetEnabled(*state.Enabled);
  if (state.Checked)
    action.SetChecked(*state.Checked);
}

// ---- TfmBaseMain

TWindowStateSnapshot TfmBaseMain::WindowStateSnapshot() {
  TWindowStateSnapshot s;
  s.Online = ConnectionState() == mcsConnected && fInitState == isInitialized;
  s.OfflineMode = fOfflineMode;
  // A null is passed on from step to step: without a manager there is no child, display or
  // context, and the fields drawn from them come out false.
  TBaseChild* child = fMDIManager ? fMDIManager->ActiveChild() : nullptr;
  IRvsDisplay* display = child ? child->DisplayInterface() : nullptr;
  const InterfacePtr<IRvsContext> context = display ? display->GetContext() : nullptr;
  s.ChartActive = dynamic_cast<IRvsChartContext*>(context.get()) != nullptr;
  if (auto* browser = dynamic_cast<IRvsBrowser*>(display)) {
    s.BrowserActive = true;
    const auto* browse = dynamic_cast<IRvsBrowseContext*>(context.get());
    TRvsFilter* filter = browse ? browse->GetFilter() : nullptr;
    s.HasFilterObject = filter != nullptr;
    // Filled and active are separate facts: a filter with two parameters that is switched off
    // gives FilterFilled true and FilterActive false.
    s.FilterFilled = filter && filter->Params()->Count() > 0;
    s.FilterActive = filter && filter->Active();
    // A filter is found only through a browse context, so testing it also covers the use of browse
    // here.
    s.ColumnFilterPossible =
        filter && !browse->GetOptions().Contains(boNoFilters) && fUi.ActiveColumnFilterable();
    const auto* securitiesBrowse = dynamic_cast<const TRvsBrowseAction*>(
        fActionCatalogue ? fActionCatalogue->FindAction(QString::fromUtf16(kSecuritiesAction))
                         : nullptr);
    TRvsView* view = browser->GetDataSet();
    // The empty name stands for a missing view or table and is turned away below, so it cannot
    // match.
    const QString shown = view && view->Table() ? view->Table()->Name() : QString();
    s.ShowsSecurities = securitiesBrowse && !shown.isEmpty() &&
                        shown.compare(securitiesBrowse->Table(), Qt::CaseInsensitive) == 0;
    s.HasSelection = SelectedRowCount(browser) > 0;
  }
  // The frame is taken only when IsActiveForm answers true, the child regardless, so ChildActive
  // can be true with FrameActive false.
  TZOFrame* frame = fMDIManager && fUi.IsActiveForm() ? fMDIManager->ActiveFrame() : nullptr;
  s.FrameActive = frame != nullptr;
  // Every frame of the desktop may be closed by the user.
  s.FrameClosable = frame != nullptr;
  s.FrameOnTopSheet = frame && frame->Layer() && frame->Layer()->Index() == 0;
  s.ChildActive = child != nullptr;
  s.ChildDuplicatable = child && child->Behaviour().Contains(cbDuplicatable);
  return s;
}

void TfmBaseMain::UpdateWindowActionStates() {
  const TWindowActionStates states = WindowActionStates(WindowStateSnapshot());
  if (fActionCatalogue)
    for (const TCommandName& entry : kCommands)
      if (TCustomAction* action = fActionCatalogue->FindAction(entry.Name.toString()))
        ApplyActionState(*action, WindowCommandState(states, entry.Command));
  fUi.ShowWindowStates(states);
}

bool TfmBaseMain::UpdateWindowActionState(TContainedAction* action) {
  TCustomAction* custom = action ? action->AsCustomAction() : nullptr;
  const TWindowCommand command = custom ? WindowCommandOf(custom->Name()) : wcNone;
  // False tells the caller that the action is not one of these commands and was left as it is.
  if (command == wcNone)
    return false;
  ApplyActionState(*custom, WindowCommandState(WindowActionStates(WindowStateSnapshot()), command));
  return true;
}

void TfmBaseMain::RefreshTimedMenus() {
  fUi.RefreshTimedMenus();
}
