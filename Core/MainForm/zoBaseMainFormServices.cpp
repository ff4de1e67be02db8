/*
 * Connects the main window with code that does not know it: callbacks for the renderers, messages
 * on the broadcast bus, settings notices and access checks for actions. The renderer callbacks
 * live in one shared service object, so a file-level pointer remembers which window installed each
 * of them, and only that window can remove it. Host actions are wrapped in a message whose Handled
 * state, read after the broadcast, is the answer. The presence checks compare an action with the
 * store's tables or the session's transactions and pass the verdict to the access manager.
 */
#include "Core/MainForm/zoBaseMainFormServices.h"

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// The window whose colours the renderers use.
const TfmBaseMain* gEntryColorsOwner = nullptr;
// The window whose session gives the renderers their lot sizes.
const TfmBaseMain* gLotSizesOwner = nullptr;

// Without a bus nobody receives the message, and the result is its unchanged Handled state.
bool Deliver(TfmBaseMain& form, TExecuteActionBroadcast& message) {
  if (TBroardcastManager* bus = form.BroadcastManager())
    bus->Broadcast(message);
  return message.Handled();
}

TRvsTable* ActionTable(TfmBaseMain& form, const TRvsBrowseAction& action) {
  TRvsStore* store = form.MainStore();
  return store && !action.Table().isEmpty() ? store->FindTable(action.Table()) : nullptr;
}

} // namespace

const TTarvoCustomColors* GetEntryColors(TfmBaseMain& form, QChar side) {
  const QString name = side == u'B'   ? QStringLiteral("Buy")
                       : side == u'S' ? QStringLiteral("Sell")
                                      : QString();
  // A side other than "B" or "S" leaves the name empty, so the scheme is not even asked for.
  TTarvoSimpleScheme* scheme = name.isEmpty() ? nullptr : form.ColorSchemes().EntryScheme();
  return scheme ? scheme->Styles().Items().Find(name) : nullptr;
}

uint32_t GetEntryColor(TfmBaseMain& form, QChar side, uint32_t defaultColor) {
  const TTarvoCustomColors* entry = GetEntryColors(form, side);
  return entry && entry->HasBackColor() ? entry->BackColor() : defaultColor;
}

void NotifySettingsObservers(TfmBaseMain& form) {
  // A window may close others as it hears: each is looked up again before it is told.
  if (TMDIManager* manager = form.MDIManager()) {
    // The list is copied because a window closing during the loop would change the manager's own
    // list and invalidate the iteration. Each frame from the copy is dereferenced only after it is
    // found in the present list.
    const std::vector<TZOFrame*> frames = manager->Frames();
    for (TZOFrame* frame : frames) {
      const std::vector<TZOFrame*>& now = manager->Frames();
      if (std::find(now.begin(), now.end(), frame) != now.end() && frame->Window())
        frame->Window()->SettingsChanged();
    }
  }
  // QPointer turns null when its object is destroyed, so a form deleted by an earlier observer is
  // skipped in the second loop.
  std::vector<QPointer<QObject>> forms;
  for (QObject* window : form.TopLevelForms())
    forms.emplace_back(window);
  for (const QPointer<QObject>& window : forms)
    if (auto* observer = window ? dynamic_cast<ISettingsObserver*>(window.data()) : nullptr)
      observer->SettingsChanged();
}

void InstallEntryColors(TfmBaseMain& form) {
  gEntryColorsOwner = &form;
  // The callback holds the window by reference, so RemoveEntryColors has to run before the window
  // is destroyed. It returns false without touching the outputs when the side has no entry; an
  // entry lacking one of the colours reports kNoColor for it.
  KqRenderServices().EntryColors = [&form](QChar entry, TArgbColor& background, TArgbColor& text) {
    const TTarvoCustomColors* colors = GetEntryColors(form, entry);
    if (!colors)
      return false;
    background = colors->HasBackColor() ? colors->BackColor() : kNoColor;
    text = colors->HasForeColor() ? colors->ForeColor() : kNoColor;
    return true;
  };
}

// If window A installs and then window B does, removing A changes nothing and B's callback stays;
// removing B then clears it.
void RemoveEntryColors(const TfmBaseMain& form) {
  if (gEntryColorsOwner != &form)
    return;
  gEntryColorsOwner = nullptr;
  KqRenderServices().EntryColors = nullptr;
}

void InstallLotSizes(TfmBaseMain& form) {
  gLotSizesOwner = &form;
  // The session and its market are fetched on each call, not when installing, so the callback
  // follows a session that starts or ends later. It also captures the window by reference and must
  // be removed before the window goes.
  KqRenderServices().LotSize = [&form](TRvsRecord* row, TFixed& lotSize) {
    TUlsoManager* ulso = form.Ulso();
    TTarvoIface* model = ulso ? ulso->Market() : nullptr;
    TRvsColumnList* columns = row ? row->Table()->Columns() : nullptr;
    TRvsColumn* board = columns ? columns->FindColumn(QStringLiteral("SECBOARD")) : nullptr;
    TRvsColumn* code = columns ? columns->FindColumn(QStringLiteral("SECCODE")) : nullptr;
    if (!model || !board || !code)
      return false;
    TRvsRecord* security = model->FindSecurity(VarToStr(row->GetDataC(board)).trimmed(),
                                               VarToStr(row->GetDataC(code)).trimmed());
    if (!security)
      return false;
    // The lot size is read through a temporary wrapper around the table that holds the found
    // security, which need not be the table of the row being drawn.
    lotSize = TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
                  .LotSize(security);
    return true;
  };
}

void RemoveLotSizes(const TfmBaseMain& form) {
  if (gLotSizesOwner != &form)
    return;
  gLotSizesOwner = nullptr;
  KqRenderServices().LotSize = nullptr;
}

bool ExecuteHostAction(TfmBaseMain& form, const QString& action, TRvsParams* params) {
  TExecuteActionBroadcast message(action, params, nullptr);
  return Deliver(form, message);
}

bool ExecuteHostAction(TfmBaseMain& form, const QString& action, TRvsRecord* record) {
  TExecuteActionBroadcast message(action, nullptr, record);
  return Deliver(form, message);
}

bool HostActionEnabled(TfmBaseMain& form, const QString& action) {
  TActionEnabledBroadcast message(action);
  if (TBroardcastManager* bus = form.BroadcastManager())
    bus->Broadcast(message);
  return message.Handled();
}

namespace {

// The server transaction of the dialog class registered under `name` (with several markets
// the current market's own class first); empty without a transaction dialog class.
QString DialogTransaction(const TfmBaseMain& form, const QString& name) {
  // The market-specific class is tried only when at least two markets are supported; if it is not
  // registered, the plain name is used as the fallback.
  std::shared_ptr<TTransactionDialogClass> dialog;
  if (SupportedMarketCount() >= 2)
    dialog = GetClassAs<TTransactionDialogClass>(name + MarketSuffix(form.CurrentMarket()));
  if (!dialog)
    dialog = GetClassAs<TTransactionDialogClass>(name);
  return dialog ? dialog->TransactionName() : QString();
}

} // namespace

void CheckActionPresence(TfmBaseMain& form, TBasicAction* action, bool present) {
  if (!action)
    return;
  // When present is false no lookup takes place and the action is made inaccessible. Actions that
  // are neither browse nor execute actions keep the value passed in.
  bool accessible = present;
  if (present) {
    if (const auto* browse = dynamic_cast<const TRvsBrowseAction*>(action)) {
      accessible = ActionTable(form, *browse) != nullptr;
    } else if (const auto* execute = dynamic_cast<const TRvsExecuteAction*>(action)) {
      // A dialog action's Transaction names the dialog's class, and the class its server
      // transaction; without such a class (or transaction) nothing is known against it.
      QString transaction = execute->Transaction();
      if (execute->Options().Contains(eoDialog))
        transaction = DialogTransaction(form, execute->Transaction());
      // A dialog action without a known transaction skips this block and stays accessible. A plain
      // execute action with an empty transaction enters it and becomes inaccessible, as does any
      // action whose transaction the session lacks or that is checked without a session.
      if (!transaction.isEmpty() || !execute->Options().Contains(eoDialog)) {
        TUlsoManager* ulso = form.Ulso();
        accessible =
            ulso && !transaction.isEmpty() && ulso->FindTransaction(transaction) != nullptr;
      }
    }
  }
  AccessManager().UpdateAccessible(action, accessible);
}

void CheckActionPresence(TfmBaseMain& form, TBasicAction* action, const QStringList& fields) {
  if (!action)
    return;
  const auto* browse = dynamic_cast<const TRvsBrowseAction*>(action);
  TRvsTable* table = browse ? ActionTable(form, *browse) : nullptr;
  // The result starts false without a table, and the loop tests it before using the table pointer,
  // so a null table is never dereferenced. An empty field list requires the table alone.
  bool accessible = table != nullptr;
  for (const QString& field : fields)
    if (accessible && !table->Columns()->FindColumn(field))
      accessible = false;
  AccessManager().UpdateAccessible(action, accessible);
}
