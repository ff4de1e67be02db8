// The signal manager headless: counting rows, the entries' order and captions, the button's
// total and blink, reminders, updates and clicks, over a recording menu.

#include "Core/Signals/zoSignals.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/QtEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The entries' clicks queue their work on the event loop.
const auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new tt_test::TQtEnvironment);

// Stands in for the window around the manager. Tests change Now, Visible and Sections directly;
// the manager sees a new value the next time it asks.
class THost : public ISignalManagerHost {
 public:
  // Time stands still at 10:00 on 2 March 2026 until a test moves it, which makes the latest
  // signal and the reminder intervals exact.
  TDateTime Now = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
  bool Visible = true;
  std::vector<QString> Markets;
  TDateTime SystemDateTime() override { return Now; }
  QStringList Sections;
  QString SignalPrefixByAction(TRvsContextAction* /*action*/) override { return QString(); }
  QStringList SignalSections(TRvsContextAction* /*action*/) override { return Sections; }
  bool SignalActionVisible(TRvsContextAction* /*action*/, uint32_t /*orderMethods*/) override {
    return Visible;
  }
  void ShowActionMarket(TRvsContextAction* action) override { Markets.push_back(action->Code()); }
};

// Entries holds just the last menu shown, while Buttons keeps each button look in turn. The
// history lets a test prove that no look was sent, by comparing the size before and after.
class TMenu : public ISignalMenuUi {
 public:
  bool ToolbarShown = true;
  std::vector<TSignalMenuEntry> Entries;
  std::vector<TSignalButtonLook> Buttons;
  // This is the button at rest. The manager builds its own looks from it: the caption gets the
  // total appended, as in "Signals: 1", and this look returns unchanged when nothing is active.
  TSignalButtonLook SavedSignalButton() override {
    TSignalButtonLook look;
    look.Caption = QStringLiteral("Signals");
    look.ImageIndex = 7;
    look.FontColor = 0xFF000000;
    return look;
  }
  bool SignalsToolbarVisible() override { return ToolbarShown; }
  void ShowSignalEntries(const std::vector<TSignalMenuEntry>& entries) override {
    Entries = entries;
  }
  void ShowSignalButton(const TSignalButtonLook& look) override { Buttons.push_back(look); }
};

class SignalsTest : public ::testing::Test {
 protected:
  SignalsTest() : fTable(QStringLiteral("NEGDEALS")) {
    fTable.Columns()->Add(QStringLiteral("ID"), dtInteger);
    for (int i = 1; i <= 3; ++i)
      fRows.push_back(fTable.Insert({i}));
    fManager.SetUi(&fMenu);
  }

  // Actions are owned by fActions and handed out as plain pointers. The vector may grow, since the
  // actions are held by unique_ptr and keep their address.
  TRvsContextAction* Action(const char* code, const char* caption, int image = -1) {
    auto action = std::make_unique<TRvsContextAction>();
    action->SetName(QLatin1String(code));
    action->SetCaption(QLatin1String(caption));
    action->SetImageIndex(image);
    fActions.push_back(std::move(action));
    return fActions.back().get();
  }

  // Flattens the menu into strings, with "-" for a separator, so that order, captions and
  // separators are compared in one go.
  QStringList Captions() const {
    QStringList list;
    for (const TSignalMenuEntry& entry : fMenu.Entries)
      list << (entry.Separator ? QStringLiteral("-") : entry.Caption);
    return list;
  }

  std::vector<std::unique_ptr<TRvsContextAction>> fActions;
  TRvsTable fTable;
  std::vector<TRvsRecord*> fRows;
  THost fHost;
  TMenu fMenu;
  // Declared last on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the host, the menu, the rows and the actions all outlive the manager that refers
  // to them.
  TSignalManager fManager{fHost};
};

TEST_F(SignalsTest, RowsCountOnceAndSilentRowsStayPlain) {
  TRvsContextAction* deals = Action("ReceivedNegdeals", "Deals");
  ASSERT_TRUE(fManager.AppendEvent(deals, csBothActiveTotal, nullptr, 10, spNone, true));
  // An action can have one signal. The second AppendEvent is refused and leaves the first one's
  // style and position as they were.
  EXPECT_FALSE(fManager.AppendEvent(deals, csJustText, nullptr, 5, spNone, true));
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/0")});

  // The caption reads active/total. The same row signalled twice counts once, hence 1/1 and not
  // 2/2.
  fManager.SignalEvent(deals, fRows[0], false);
  fManager.SignalEvent(deals, fRows[0], false);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t1/1")});
  EXPECT_TRUE(fMenu.Entries[0].Bold);
  EXPECT_EQ(fManager.TotalActivated(), 1);
  EXPECT_EQ(fMenu.Buttons.back().Caption, QStringLiteral("Signals: 1"));

  // A silent row raises the total but not the active count: 1/1 becomes 1/2.
  fManager.SignalEvent(deals, fRows[1], true);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t1/2")});

  // A row never active: seeing it again changes nothing; forgetting it un-counts it.
  fManager.RemoveEvent(deals, fRows[1], false);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t1/2")});
  fManager.RemoveEvent(deals, fRows[1], true);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t1/1")});
  // With false the row is merely seen: it leaves the active count and stays in the total, so 1/1
  // becomes 0/1. With true, as for the row before, it leaves the total as well.
  fManager.RemoveEvent(deals, fRows[0], false);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/1")});
  EXPECT_FALSE(fMenu.Entries[0].Bold);
  EXPECT_EQ(fManager.TotalActivated(), 0);
  // Once the last active row is seen, the button goes back to the saved look as a whole, not just
  // to its caption.
  EXPECT_EQ(fMenu.Buttons.back(), fMenu.SavedSignalButton());

  // Only silent rows: counted, nothing active.
  fManager.SignalEvent(deals, fRows[2], true);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/2")});
  EXPECT_FALSE(fMenu.Entries[0].Bold);

  // Clearing empties the totals but keeps the entry itself in the menu.
  fManager.ClearEvents();
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/0")});
  // An action without a signal is ignored.
  fManager.SignalEvent(Action("Other", "Other"), fRows[0], false);
  EXPECT_EQ(fManager.TotalActivated(), 0);
}

TEST_F(SignalsTest, AnEntryIsNamedByItsActionsSignalText) {
  // The window's sections, the later overriding the earlier; an action without a text keeps
  // its caption.
  fHost.Sections = {QStringLiteral("BaseMain"), QStringLiteral("Main")};
  // The text is looked up as the action's code followed by ".Signal". Reports has one in BaseMain
  // alone and takes it; Deals has one in both sections and the later, Main, wins; Alerts has none
  // and keeps its caption.
  Translator().Replace(u"BaseMain", u"Reports.Signal", QStringLiteral("New reports"));
  Translator().Replace(u"BaseMain", u"Deals.Signal", QStringLiteral("Base deals"));
  Translator().Replace(u"Main", u"Deals.Signal", QStringLiteral("Deals offered"));
  ASSERT_TRUE(
      fManager.AppendEvent(Action("Reports", "Reports"), csJustText, nullptr, 1, spNone, true));
  ASSERT_TRUE(fManager.AppendEvent(Action("Deals", "Negotiated deals"), csTotalEventsOnly, nullptr,
                                   2, spNone, true));
  ASSERT_TRUE(
      fManager.AppendEvent(Action("Alerts", "Alerts"), csJustText, nullptr, 3, spNone, true));
  EXPECT_EQ(Captions(), (QStringList{"New reports", "Deals offered: \t0", "Alerts"}));
  // The translator is shared beyond this test, so the texts put in above are taken out again; left
  // behind, they could rename entries in other tests.
  for (const char16_t* section : {u"BaseMain", u"Main"})
    for (const char16_t* ident : {u"Reports.Signal", u"Deals.Signal"})
      Translator().Delete(section, ident);
}

TEST_F(SignalsTest, EntriesFollowTheirPositionsWithTheirSeparators) {
  // Entries are added in the order 10, 30, 20, 20 and shown by position. The two at 20 keep the
  // order in which they were added.
  ASSERT_TRUE(fManager.AppendEvent(Action("A", "Ten"), csJustText, nullptr, 10, spNone, true));
  ASSERT_TRUE(
      fManager.AppendEvent(Action("B", "Thirty"), csTotalEventsOnly, nullptr, 30, spBefore, true));
  TRvsContextAction* twenty = Action("C", "Twenty");
  ASSERT_TRUE(fManager.AppendEvent(twenty, csJustText, nullptr, 20, spAfter, true));
  ASSERT_TRUE(
      fManager.AppendEvent(Action("D", "Twenty too"), csJustText, nullptr, 20, spNone, true));
  // The first separator belongs to Twenty (spAfter), the second to Thirty (spBefore). That is why
  // deleting Twenty below takes one separator with it and leaves the other.
  EXPECT_EQ(Captions(), (QStringList{"Ten", "Twenty", "-", "Twenty too", "-", "Thirty: \t0"}));
  // Codes are found whatever their case.
  EXPECT_NE(fManager.ItemByCode(QStringLiteral("c")), nullptr);

  fManager.DeleteEvent(twenty);
  EXPECT_EQ(Captions(), (QStringList{"Ten", "Twenty too", "-", "Thirty: \t0"}));

  fHost.Visible = false;
  // The host's answer alone changes nothing on screen; after SetOrderMethods the entries carry the
  // new visibility, separators included.
  fManager.SetOrderMethods(1);
  for (const TSignalMenuEntry& entry : fMenu.Entries)
    EXPECT_FALSE(entry.Visible);
}

TEST_F(SignalsTest, TheButtonShowsTheLatestAndBlinksOnlyWithItsToolbar) {
  TRvsContextAction* deals = Action("ReceivedNegdeals", "Deals", 3);
  TRvsContextAction* trades = Action("Trades", "Trades", 4);
  fManager.AppendEvent(deals, csBothActiveTotal, nullptr, 10, spNone, true);
  fManager.AppendEvent(trades, csBothActiveTotal, nullptr, 20, spNone, true);
  fManager.SignalEvent(trades, fRows[0], false);
  // One minute as a fraction of a day. Without it both signals would have the same time and the
  // latest would not be defined by the clock.
  fHost.Now.Value += 1.0 / kMinsPerDay;
  fManager.SignalEvent(deals, fRows[0], false);
  EXPECT_EQ(fManager.LastActiveItem(), fManager.Item(deals));
  // The total adds up the active rows of all entries. The same row is signalled under two actions
  // and counts for each, giving 2, while the image is that of deals, signalled at 10:01.
  EXPECT_EQ(fMenu.Buttons.back().Caption, QStringLiteral("Signals: 2"));
  EXPECT_EQ(fMenu.Buttons.back().ImageIndex, 3);
  EXPECT_EQ(fManager.State(), ssOnDown);

  // Each UpdateMenu flips the blink between ssOnDown and ssOnUp while something is active. The up
  // phase has its own font and highlight colours; the down phase shows the saved font colour
  // again.
  fManager.UpdateMenu(false);
  EXPECT_EQ(fManager.State(), ssOnUp);
  EXPECT_EQ(fMenu.Buttons.back().FontColor, 0xFFFFFFFFU);
  EXPECT_TRUE(fMenu.Buttons.back().Highlight);
  EXPECT_EQ(fMenu.Buttons.back().HighlightColor, 0xFFFF2B05U);
  fManager.UpdateMenu(false);
  EXPECT_EQ(fManager.State(), ssOnDown);
  EXPECT_EQ(fMenu.Buttons.back().FontColor, 0xFF000000U);
  EXPECT_FALSE(fMenu.Buttons.back().Highlight);

  fMenu.ToolbarShown = false;
  // With the toolbar hidden neither the blink nor a new signal sends a look to the button, and the
  // state stays where it was.
  const size_t shown = fMenu.Buttons.size();
  fManager.UpdateMenu(false);
  fManager.SignalEvent(trades, fRows[1], false);
  EXPECT_EQ(fMenu.Buttons.size(), shown);
  EXPECT_EQ(fManager.State(), ssOnDown);
}

TEST_F(SignalsTest, UpdatesDeferCaptionsUntilTheLastEnd) {
  TRvsContextAction* deals = Action("ReceivedNegdeals", "Deals");
  fManager.AppendEvent(deals, csBothActiveTotal, nullptr, 10, spNone, true);
  // Updates nest. Two begins need two ends, so the caption still reads 0/0 after the first
  // EndUpdate and jumps to 2/2 at the second.
  fManager.BeginUpdate();
  fManager.BeginUpdate();
  fManager.SignalEvent(deals, fRows[0], false);
  fManager.SignalEvent(deals, fRows[1], false);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/0")});
  fManager.EndUpdate();
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/0")});
  fManager.EndUpdate();
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t2/2")});
  // An unbalanced end is ignored.
  fManager.EndUpdate();
  // Had the extra end been counted, the nesting would be out of step here; instead a signal
  // outside an update shows at once, 3/3.
  fManager.SignalEvent(deals, fRows[2], false);
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t3/3")});
}

TEST_F(SignalsTest, AReminderTurnsASeenEntryBoldAgainAfterItsInterval) {
  TSignalItemSettings settings(QStringLiteral("SignalNegdeals"), QStringLiteral("Deals"),
                               QString());
  settings.Remind = true;
  settings.Startup = QTime(9, 0);
  // The interval is in seconds: 900, a quarter of an hour.
  settings.Interval = 15 * 60;
  TRvsContextAction* deals = Action("ReceivedNegdeals", "Deals");
  fManager.AppendEvent(deals, csBothActiveTotal, &settings, 10, spNone, true);
  fManager.SignalEvent(deals, fRows[0], false);
  fManager.ResetEvents(deals); // the user looked at 10:00
  EXPECT_FALSE(fMenu.Entries[0].Bold);

  // One second short of the interval the entry stays plain. At 10:15:00, 900 seconds after it was
  // seen, it turns bold and counts as active again, with no new row signalled.
  fHost.Now = EncodeDateTime(2026, 3, 2, 10, 14, 59, 0);
  fManager.UpdateMenu(false);
  EXPECT_FALSE(fMenu.Entries[0].Bold);
  fHost.Now = EncodeDateTime(2026, 3, 2, 10, 15, 0, 0);
  // The reminder is checked here, during UpdateMenu; moving the clock alone would not turn the
  // entry bold.
  fManager.UpdateMenu(false);
  EXPECT_TRUE(fMenu.Entries[0].Bold);
  EXPECT_EQ(fManager.TotalActivated(), 1);
}

TEST_F(SignalsTest, ClickingAnEntryOpensItsActionAndThenSeesItsRows) {
  int executed = 0;
  TRvsContextAction* deals = Action("ReceivedNegdeals", "Deals");
  deals->OnExecute = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>&) { ++executed; };
  fManager.AppendEvent(deals, csBothActiveTotal, nullptr, 10, spNone, true);
  fManager.SignalEvent(deals, fRows[0], false);

  // A click on the button goes to the entry with the active signal. The action runs and the host
  // is told of it before the call returns.
  fManager.ButtonClicked();
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(fHost.Markets, std::vector<QString>{QStringLiteral("ReceivedNegdeals")});
  // The rows are seen once the action has run, on the next turn of the event loop.
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t1/1")});
  // Until the queued work runs the row is still active, so the caption goes from 1/1 to 0/1 only
  // here. This needs the application object set up at the top.
  QCoreApplication::processEvents();
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("Deals: \t0/1")});

  // A hidden entry does nothing.
  fHost.Visible = false;
  fManager.SetOrderMethods(3);
  // The entry is hidden by the host's answer, and executed staying at 1 shows that a click by code
  // does not get round that.
  fManager.ItemClicked(QStringLiteral("ReceivedNegdeals"));
  EXPECT_EQ(executed, 1);
}

} // namespace
