// The main window's signals menu and its schedule of reminders.

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoUlso.h"
#include "Core/Signals/zoSchedule.h"
#include "Core/Signals/zoSignals.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

// What the signal manager asks of the main window.
class TMainSignalHost : public ISignalManagerHost {
 public:
  explicit TMainSignalHost(TfmBaseMain& main) : fMain(main) {}

  TDateTime SystemDateTime() override { return fMain.SystemDateTime(); }
  // The terminal names no markets of its own yet: the entries go without a market prefix.
  QString SignalPrefixByAction(TRvsContextAction* /*action*/) override { return QString(); }
  // An empty user role hides every signal action; otherwise the access manager decides from the
  // role, the supported markets and the order methods.
  bool SignalActionVisible(TRvsContextAction* action, uint32_t orderMethods) override {
    const TAccessManager& access = AccessManager();
    return !access.UserRoleSafe().isEmpty() &&
           access.Accessible(action, access.UserRoleSafe(), SupportedMarkets(), orderMethods);
  }
  // The window's actions and the modules' are translated from the window's sections.
  QStringList SignalSections(TRvsContextAction* /*action*/) override {
    return fMain.fActionCatalogue ? fMain.fActionCatalogue->LocaleSections() : QStringList();
  }
  // Actions valid for any market leave the current market as it is.
  void ShowActionMarket(TRvsContextAction* action) override {
    if (fMain.fMDIManager && action->Market() != mktAnything)
      fMain.fMDIManager->SwitchToMarket(action->Market());
  }

 private:
  TfmBaseMain& fMain;
};

namespace {

const QString kScheduleAction = QStringLiteral("Schedule");

} // namespace

// Deleting before appending keeps a single schedule entry however often this is called. If the
// present catalogue has no such action, the old entry is still removed and none is added.
void TfmBaseMain::AppendScheduleSignal() {
  if (!fSignalManager)
    return;
  // The old catalogue's action may be gone: its signal is dropped by code alone.
  fSignalManager->DeleteEventByCode(kScheduleAction);
  auto* schedule =
      fActionCatalogue
          ? dynamic_cast<TRvsContextAction*>(fActionCatalogue->FindAction(kScheduleAction))
          : nullptr;
  if (schedule)
    fSignalManager->AppendEvent(schedule, csBothActiveTotal, nullptr, 20, spAfter, true);
}

// The order matters: the manager is built on a reference to the host, and the schedule signal can
// be appended only once the manager exists. The fired callback captures this window, so the
// schedule manager must not call it after the window is gone.
void TfmBaseMain::CreateSignalManagers() {
  fSignalHost = std::make_shared<TMainSignalHost>(*this);
  fSignalManager = std::make_shared<TSignalManager>(*fSignalHost);
  AppendScheduleSignal();
  fScheduleManager = std::make_shared<TScheduleManager>();
  fScheduleManager->OnFired = [this](TRvsRecord* row) { ScheduleEventFired(row); };
}

TDateTime TfmBaseMain::SystemDateTime() {
  return fUlso ? fUlso->SystemDateTime() : TDateTime();
}

ISignalManager* TfmBaseMain::GetSignalManager() {
  return fSignalManager.get();
}

// Brings one action's signal in line with its settings and the user's access. An action that is
// inaccessible or switched off loses its event; otherwise the event is appended and, if
// resignalling is allowed, rows already in the table are replayed through the handler.
void TfmBaseMain::SetupSignal(TRvsBrowseAction* action, TSignalItemSettings* settings,
                              const std::function<bool(TRvsRecord* row)>& rowFilter,
                              const TRowUpdateEvent& handler, bool allowResignal, int position,
                              TSignalSeparator separator) {
  if (!action || !settings || !fSignalManager)
    return;
  // Visible is overwritten here in the caller's settings object, whatever it held before.
  settings->Visible = ActionAccessible(action);
  if (!settings->Visible || !settings->Enabled) {
    fSignalManager->DeleteEvent(action);
    return;
  }
  const bool added =
      fSignalManager->AppendEvent(action, csBothActiveTotal, settings, position, separator, true);
  // The replay depends on AppendEvent returning true, and also needs a handler and a store.
  if (!added || !allowResignal || !handler || !fStore)
    return;
  TRvsTable* table = fStore->FindTable(action->Table());
  if (!table)
    return;
  TRvsTableRecordList* records = table->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    // Existing rows are presented as inserts from the cache, so the handler treats them through
    // its usual row path. Without a filter every row is passed on.
    if (!rowFilter || rowFilter(row))
      handler(row, urInsert, umCache);
  }
}

// The flag lets only the first call of a batch reach BeginUpdate. Three events before a flush thus
// cause one BeginUpdate, matched by one EndUpdate.
void TfmBaseMain::SignalManagerBeginUpdate() {
  if (fSignalManagerChanged || !fSignalManager)
    return;
  fSignalManagerChanged = true;
  fSignalManager->BeginUpdate();
}

void TfmBaseMain::FlushSignalUpdates() {
  if (!fSignalManagerChanged)
    return;
  // Clearing the flag before EndUpdate means that a signal raised during that call opens a new
  // batch instead of being taken for part of the old one.
  fSignalManagerChanged = false;
  if (fSignalManager)
    fSignalManager->EndUpdate();
}

// An urgent event is shown directly and returns early, without the highlight or the menu signal.
// Any other event has its row highlighted and is signalled inside an update batch that stays open
// until the next flush.
void TfmBaseMain::ScheduleEventFired(TRvsRecord* event) {
  if (VarToStr(event->GetDataN(QStringLiteral("Urgent"))) == u"Y") {
    fUi.ShowScheduleEvent(event);
    return;
  }
  TRvsRecordFlags flags = event->RowFlags();
  event->SetRowFlags(flags.Include(rfHighlight));
  SignalManagerBeginUpdate();
  if (fSignalManager && fActionCatalogue)
    fSignalManager->SignalEvent(
        dynamic_cast<TRvsContextAction*>(fActionCatalogue->FindAction(kScheduleAction)), event,
        false);
}

// The clock is advanced first, so a batch opened by events firing during SetClock is closed by the
// flush in the same tick, before the menu is updated.
void TfmBaseMain::SignalsTimerTick() {
  if (fScheduleManager && fUlso) {
    // A zero time means no server time yet: the schedule keeps its clock.
    const TDateTime now = fUlso->SystemDateTime();
    if (now.Value != 0)
      fScheduleManager->SetClock(now);
  }
  FlushSignalUpdates();
  if (fSignalManager)
    fSignalManager->UpdateMenu(false);
}
