/*
 * Extends the base setup dialog with the currency edition's controls and moves their values to and
 * from the TGVProfile. The constructor creates the controls under object names, and the other
 * methods find them again by those names, so both sides must agree. LoadSettings fills the
 * controls, then applies visibility and builds the event rows; SaveSettings writes back. Signal
 * events are edited through EventList, whose indexes match the rows of the tree.
 * CurrencySetupFactsOf gathers the user facts that the constructor takes.
 */
#include "Currency/fqSetupDialogForm.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Currency/fqSettings.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Gives null for a profile of another class as well as for no profile, so callers must test the
// result.
TGVProfile* GVProfileOf(const TSetupEnvironment& environment) {
  return dynamic_cast<TGVProfile*>(environment.Profile);
}

} // namespace

// `environment` is moved into the base, so the body must not read the parameter; later methods use
// Environment().
TdlgSetupGV::TdlgSetupGV(TSetupEnvironment environment, TSetupFacts facts, QWidget* parent)
    : TdlgBaseSetup(std::move(environment), parent), fFacts(facts) {
  setObjectName(QStringLiteral("dlgSetupGV"));
  // Actions: the order group's short identifiers, and closing after success.
  NewCheck(findChild<QGroupBox*>(QStringLiteral("ActionOrder")), "ShortFirmID",
           tr("Short Firm ID"));
  NewCheck(Page(QStringLiteral("ActionsPage")), "CloseOnSuccess",
           tr("Close dialog after successful order entry"));

  QWidget* advanced = Page(QStringLiteral("AdvancedPage"));
  QGroupBox* dual = NewGroup(advanced, "DualDialogs", tr(" Dual order dialogs "));
  QCheckBox* dualOrders =
      NewCheck(dual, "DualOrderDialogs", tr("Dual (both Buy and Sell) order dialogs"));
  NewCheck(dual, "ShowQuantityFirst", tr("Show Lots before Price"));
  NewCheck(advanced, "DoNotHideRecvNegdeals",
           tr("Leave accepted and rejected negdeals in \"Received negdeals\" table"));
  NewCheck(advanced, "SlashInBrokerRef", tr("Add client code to \"Broker reference\" field"));
  auto* turbo = new QGroupBox(tr(" Orderbook turbo mode "), advanced);
  turbo->setObjectName(QStringLiteral("TurboMode"));
  auto* turboLayout = new QFormLayout(turbo);
  fTurboOff = new QComboBox(turbo);
  fTurboOff->setObjectName(QStringLiteral("cbTurboModeOff"));
  // The texts follow kTurboOffChoices position by position, since only the index is exchanged with
  // the profile: index 2 is "5 min" and 300 s. Change the list and the array together.
  fTurboOff->addItems(
      {tr("1 min"), tr("2 min"), tr("5 min"), tr("10 min"), tr("30 min"), tr("Never")});
  fTurboLock = new QComboBox(turbo);
  fTurboLock->setObjectName(QStringLiteral("cbTurboModeLock"));
  // Matches kTurboLockChoices in the same way, but is shifted against the list above: "5 min" is
  // index 3 here.
  fTurboLock->addItems(
      {tr("30 sec"), tr("1 min"), tr("2 min"), tr("5 min"), tr("10 min"), tr("Never")});
  turboLayout->addRow(tr("Turn off turbo mode:"), fTurboOff);
  turboLayout->addRow(tr("Lock window when inactive:"), fTurboLock);
  AddToColumn(advanced, turbo);

  QWidget* tables = Page(QStringLiteral("TablesPage"));
  NewCheck(tables, "LoadAllPositions",
           tr("Load positions for all firms, heavy traffic (activates at next logon)"));
  NewCheck(tables, "SeparateNegdeals",
           tr("Separate Sent and Received Negotiated deals (activates at next logon)"));

  QGroupBox* events =
      NewGroup(Page(QStringLiteral("SignalsPage")), "Events", tr(" Signal events "));
  fEvents = new QTreeWidget(events);
  fEvents->setObjectName(QStringLiteral("vtEvents"));
  fEvents->setHeaderLabels({tr("Event"), tr("Repeat")});
  fEvents->setRootIsDecorated(false);
  fEvents->setColumnWidth(0, 300);
  events->layout()->addWidget(fEvents);

  // toggled also fires when LoadSettings sets the box from code, so the dependent box follows then
  // too.
  connect(dualOrders, &QCheckBox::toggled, this,
          [this](bool on) { Check(QStringLiteral("ShowQuantityFirst"))->setEnabled(on); });
  // Applies the coupling rule to both combos. fCoupling stops the function from running inside
  // itself while it sets them, and the scope guard clears the flag however the lambda is left.
  const auto couple = [this](bool offChanged) {
    if (fCoupling)
      return;
    fCoupling = true;
    const auto done = qScopeGuard([this] { fCoupling = false; });
    const auto [off, lock] =
        CoupleTurboTimeouts(fTurboOff->currentIndex(), fTurboLock->currentIndex(), offChanged);
    fTurboOff->setCurrentIndex(off);
    fTurboLock->setCurrentIndex(lock);
  };
  // activated is emitted for a user's choice and not for setCurrentIndex, so loading a profile
  // shows its stored pair without coupling it. The lambda is captured by copy because `couple` is
  // gone once the constructor ends.
  connect(fTurboOff, &QComboBox::activated, this, [couple] { couple(true); });
  connect(fTurboLock, &QComboBox::activated, this, [couple] { couple(false); });
  // itemChanged reports any change to an item, so column 0, the one with the check box, is singled
  // out. The row serves as the index into EventList, hence the range test; the profile's turn
  // comes with EventList().Save() in SaveSettings.
  connect(fEvents, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int row = fEvents->indexOfTopLevelItem(item);
    if (column == 0 && row >= 0 && row < EventList().Count())
      EventList().GetEvent(row)->Enabled = item->checkState(0) == Qt::Checked;
  });
}

void TdlgSetupGV::ApplyVisibility() {
  TSetupFacts facts = fFacts;
  // Takes the box's present state instead of the one in fFacts, so the boxes must be loaded before
  // this method runs.
  facts.DualOrderDialogsChecked = Check(QStringLiteral("DualOrderDialogs"))->isChecked();
  const TSetupVisibility visible = CurrencySetupVisibility(facts);
  // These two boxes have no field in TSetupVisibility and depend directly on the right to make
  // transactions.
  Check(QStringLiteral("NotModalOrderWindows"))->setVisible(facts.TransactionsAllowed);
  Check(QStringLiteral("ShowCpFirmName"))->setVisible(facts.TransactionsAllowed);
  findChild<QGroupBox*>(QStringLiteral("DualDialogs"))->setVisible(visible.DualDialogs);
  Check(QStringLiteral("ShowQuantityFirst"))->setEnabled(visible.ShowQuantityFirstEnabled);
  for (const auto& [name, shown] : {std::pair{"SeparateNegdeals", visible.SeparateNegdeals},
                                    std::pair{"LoadAllPositions", visible.LoadAllPositions},
                                    std::pair{"ShortFirmID", visible.ShortFirmID}}) {
    Check(QLatin1String(name))->setVisible(shown);
    Check(QLatin1String(name))->setEnabled(shown);
  }
  Check(QStringLiteral("DoNotHideRecvNegdeals"))->setVisible(visible.DoNotHideRecvNegdeals);
  QCheckBox* slash = Check(QStringLiteral("SlashInBrokerRef"));
  slash->setVisible(visible.SlashInBrokerRef);
  // Clearing the hidden box does not clear the option, because SaveSettings skips hidden boxes.
  if (!visible.SlashInBrokerRef)
    slash->setChecked(false);
  findChild<QGroupBox*>(QStringLiteral("TurboMode"))->setVisible(visible.TurboMode);
  // The tab's position is looked up from the page each time, so reordering the pages does not
  // affect this.
  const int advanced = pcSetup()->indexOf(Page(QStringLiteral("AdvancedPage")));
  pcSetup()->setTabVisible(advanced, ShowUserOptions() && visible.AdvancedPage);
  const int actions = pcSetup()->indexOf(Page(QStringLiteral("ActionsPage")));
  // Only ever hides the tab; when transactions are allowed, the visibility it already has is left
  // as it is.
  if (!visible.ActionsPage)
    pcSetup()->setTabVisible(actions, false);
}

void TdlgSetupGV::LoadSettings() {
  TdlgBaseSetup::LoadSettings();
  // Without user options, or with a profile of another class, the edition's boxes are not filled
  // and the event list is emptied.
  TGVProfile* profile = ShowUserOptions() ? GVProfileOf(Environment()) : nullptr;
  if (profile) {
    Check(QStringLiteral("ShortFirmID"))->setChecked(profile->ShortFirmID);
    Check(QStringLiteral("CloseOnSuccess"))->setChecked(profile->CloseOnSuccess);
    Check(QStringLiteral("DualOrderDialogs"))->setChecked(profile->DualOrderDialogs);
    Check(QStringLiteral("ShowQuantityFirst"))->setChecked(profile->ShowQuantityFirst);
    Check(QStringLiteral("DoNotHideRecvNegdeals"))->setChecked(profile->DoNotHideRecvNegdeals);
    Check(QStringLiteral("SlashInBrokerRef"))->setChecked(profile->SlashInBrokerRef);
    Check(QStringLiteral("LoadAllPositions"))->setChecked(profile->LoadAllPositions);
    Check(QStringLiteral("SeparateNegdeals"))->setChecked(profile->SeparateNegdeals);
    fTurboOff->setCurrentIndex(TGVProfile::TurboModeTimeoutToIndex(profile->TurboModeOffTimeout));
    fTurboLock->setCurrentIndex(
        TGVProfile::TurboModeLockTimeoutToIndex(profile->TurboModeLockTimeout));
    EventList().Load(profile->Signals().Signals());
  } else {
    EventList().Clear();
  }
  // Must follow the loading above, as it reads the DualOrderDialogs box and may clear
  // SlashInBrokerRef. FillEvents likewise needs EventList loaded or cleared first.
  ApplyVisibility();
  FillEvents();
}

void TdlgSetupGV::SaveSettings() {
  TdlgBaseSetup::SaveSettings();
  TGVProfile* profile = ShowUserOptions() ? GVProfileOf(Environment()) : nullptr;
  // The base settings are saved by now; only the edition's own part is skipped.
  if (!profile)
    return;
  EventList().Save();
  // A hidden box keeps the option's value.
  const auto take = [this](const char* name, bool& option) {
    QCheckBox* box = Check(QLatin1String(name));
    // isHidden() is true for a box hidden itself, not for one whose tab is merely in the
    // background. isVisible() would be false there, and changes made on any tab but the current
    // one would be lost.
    if (!box->isHidden())
      option = box->isChecked();
  };
  take("ShortFirmID", profile->ShortFirmID);
  take("CloseOnSuccess", profile->CloseOnSuccess);
  take("DualOrderDialogs", profile->DualOrderDialogs);
  take("ShowQuantityFirst", profile->ShowQuantityFirst);
  take("DoNotHideRecvNegdeals", profile->DoNotHideRecvNegdeals);
  take("SlashInBrokerRef", profile->SlashInBrokerRef);
  take("LoadAllPositions", profile->LoadAllPositions);
  take("SeparateNegdeals", profile->SeparateNegdeals);
  // Written even when the turbo group is hidden; the combos then still hold what LoadSettings put
  // in them.
  profile->TurboModeOffTimeout = TGVProfile::TurboModeTimeoutFromIndex(fTurboOff->currentIndex());
  profile->TurboModeLockTimeout =
      TGVProfile::TurboModeLockTimeoutFromIndex(fTurboLock->currentIndex());
}

void TdlgSetupGV::FillEvents() {
  // Keeps the itemChanged handler from running while rows are being built; the blocker lifts when
  // the method returns.
  const QSignalBlocker blocker(fEvents);
  fEvents->clear();
  for (int i = 0; i < EventList().Count(); ++i) {
    const TSignalItemSettings& event = *EventList().GetEvent(i);
    // Constructing the item with the tree as parent appends it, so row i shows event i, as the
    // itemChanged handler expects.
    auto* item = new QTreeWidgetItem(fEvents, {event.Caption(), RepeatText(event)});
    // Setting the flags outright leaves out ItemIsEditable, so a row can be ticked but its texts
    // cannot be edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, event.Enabled ? Qt::Checked : Qt::Unchecked);
    // The repeat text is greyed for an event without a reminder.
    if (!event.Remind)
      item->setForeground(1, QColor::fromRgba(0xFF808080));
  }
}

// Collects what the access manager and the main window know about the user.
// DualOrderDialogsChecked stays false here, since ApplyVisibility takes it from the box.
TSetupFacts CurrencySetupFactsOf(TfmBaseMain& main) {
  TSetupFacts facts;
  const TAccessManager& access = AccessManager();
  // A user with an empty role gets neither transactions nor broker references, whatever MemberOf
  // would answer.
  const bool role = !access.UserRoleSafe().isEmpty();
  facts.TransactionsAllowed = role && access.MemberOf(QStringLiteral("TransactionsAllowed"));
  facts.Administrator = main.IsAdministrator();
  // An action that cannot be found counts as not accessible, and the test for null comes before it
  // is used.
  const auto accessible = [&main](const char* code) {
    TRvsContextAction* action = main.FindContextAction(QLatin1String(code));
    return action && main.ActionAccessible(action, mktAnything);
  };
  facts.ReceivedNegdealsAccessible = accessible("ReceivedNegdeals");
  // Uses TransactionsAllowed, so it must come after that fact is set; a trading admin without
  // transactions gets false.
  facts.BrokerRefsAllowed =
      role && access.MemberOf(QStringLiteral("TradingAdmins")) && facts.TransactionsAllowed;
  facts.OrderbookAccessible = accessible("Orderbook");
  facts.CurrencyMarket = true;
  return facts;
}
