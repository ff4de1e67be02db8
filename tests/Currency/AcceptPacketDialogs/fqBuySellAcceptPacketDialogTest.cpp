// The Buy/Sell accept packet dialog offscreen over a fixture deal table and packet table: the
// tab the parameters ask for and the tabs each mode keeps, Ctrl+Tab switching the side only
// where both sides remain, and the side of the chosen tab in every entry of the packet.

#include "Currency/fqBuySellAcceptPacketDialog.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/Screenshot.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Needs no users or junction, because these tests look only at the side and not at the trader. The
// store is declared before its tables so that it is destroyed after them.
struct TDialogFixture {
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("MAIN")};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable deals{store, "NEGDEALS"};
  TFakeElemPort port;
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};

  TDialogFixture() {
    accounts.Chars("TRDACCID", 12)
        .Chars("FIRMID", 12)
        .Chars("TYPE", 1)
        .Chars("DESCRIPTION", 30)
        .Chars("BANKACCID", 12);
    accounts.Row({S("MB0001TA0001"), S("MB0001"), S("D"), S("Default"), S("MB0001BA0001")});
    deals.Chars("DEALNO", 10).Chars("STATUS", 1).Column("QUANTITY", dtInteger);
    deals.Row({S("101"), S("O"), Variant(int32_t(5))}).Row({S("102"), S("O"), Variant(int32_t(7))});
    packet.Chars("ACCEPTEDORDERNO", 10)
        .Chars("BUYSELL", 1)
        .Column("QUANTITY", dtInteger)
        .Chars("SYS_ENTRYSTATUS", 1);
  }

  // The dialog over both deals; `side` the BUYSELL of the action's parameters (none: null).
  std::unique_ptr<TdlgBuySellAcceptPacket> Make(TDialogMode mode, const char* side) {
    auto rules = std::make_unique<TOrderPacketFrameRules>(S("NEGDEAL"), QString(), QString());
    rules->SetupGrid(packet.Table());
    rules->SetupColumns(PacketColumnList(S("ACCEPTEDORDERNO,BUYSELL,QUANTITY")));
    auto action = std::make_unique<TRvsParams>();
    action->Put(S("QUANTITY"), Variant());
    // A null side leaves BUYSELL out of the parameters altogether, which is a different case from
    // a value the dialog does not know, such as "X".
    if (side)
      action->Put(S("BUYSELL"), Variant(S(side)));
    // `action` becomes null when it is moved into the arguments below. The object stays at the
    // same address, and this pointer is what fills the shown parameters afterwards.
    TRvsParams* seed = action.get();
    TAcceptPacketDialogArgs args;
    args.Rules = std::make_unique<TAcceptPacketRules>(
        amAccept, deals.Table(), std::vector<uint32_t>{deals.At(0)->RowID(), deals.At(1)->RowID()},
        *rules, action.get());
    args.Packet = std::move(rules);
    args.Action = std::move(action);
    args.Selected = 2;
    args.Store = &store;
    args.Manager = &port;
    // Static, so a single object is built on the first call and outlives every dialog made from
    // it.
    static const TAcceptPacketDialogMeta kMeta(S("TdlgBuySellAcceptPacket"));
    std::unique_ptr<TdlgBuySellAcceptPacket> dialog =
        TdlgBaseAcceptPacket::Make<TdlgBuySellAcceptPacket>(kMeta, std::move(args),
                                                            MainWindowAcceptSession(nullptr), mode);
    // The main window shows the action's parameters.
    TRvsParams shown;
    // The dialog gets the same values the action holds, so BUYSELL is present here only when
    // `side` was given.
    shown.Assign(*seed);
    dialog->RestoreParams(&shown);
    return dialog;
  }
};

// Tab captions from left to right. Joined with a space they give "Buy Sell" where both sides
// remain, or a single word where one was removed.
QStringList Tabs(const TdlgBuySellAcceptPacket& dialog) {
  QStringList tabs;
  const TTabControlModel& model = dialog.BuySell()->Tabs();
  for (int i = 0; i < model.Count(); ++i)
    tabs << model.TabText(i);
  return tabs;
}

} // namespace

TEST(BuySellAcceptPacketDialog, TheParametersChooseTheSideAndOnlyEnterAndPacketModesKeepBoth) {
  struct TCase {
    TDialogMode mode;
    const char* side;
    QChar direction;
    const char* tabs;
    // Whether the side can be switched. It is true exactly in the cases that keep two tabs.
    bool toggles;
  };
  const std::vector<TCase> cases = {
      {dmPacket, "S", u'S', "Buy Sell", true},
      {dmEnter, nullptr, u'B', "Buy Sell", true},
      // Anything but "S" asks for the buy side.
      {dmPacket, "X", u'B', "Buy Sell", true},
      {dmAccept, "S", u'S', "Sell", false},
      {dmEdit, "B", u'B', "Buy", false},
  };
  for (const TCase& c : cases) {
    // Every case gets a fresh store and packet table, so nothing carries over from the case
    // before.
    TDialogFixture f;
    std::unique_ptr<TdlgBuySellAcceptPacket> dialog = f.Make(c.mode, c.side);
    // Label for failure messages: the mode's number followed by the side, or by "-" when there is
    // none. The null test is required, since a null pointer must not be appended to a string.
    const std::string name = std::to_string(int(c.mode)) + (c.side ? c.side : "-");
    EXPECT_EQ(dialog->GetDirection(), c.direction) << name;
    EXPECT_EQ(dialog->GetDirectionColorCode(), c.direction) << name;
    EXPECT_EQ(Tabs(*dialog).join(u' '), S(c.tabs)) << name;
    EXPECT_EQ(dialog->CanToggleBuySell(), c.toggles) << name;
    // Called even where switching is not allowed, and there it must change nothing. Packet mode
    // with "S" ends on B, while accept mode with "S" stays on S.
    dialog->ToggleBuySell();
    const QChar other = c.direction == u'B' ? QChar(u'S') : QChar(u'B');
    EXPECT_EQ(dialog->GetDirection(), c.toggles ? other : c.direction) << name;
  }
}

TEST(BuySellAcceptPacketDialog, CtrlTabSwitchesTheSideOfEveryEntry) {
  // The dialog on the screen, in its window.
  InstallTransDialogViews();
  Translator().Replace(u"Variables", u"bankacc", S("Bank"));
  // Removes the view factory on every way out, including an early return from a failed ASSERT. It
  // is declared before the fixture and the dialogs, so it runs after they are destroyed.
  struct TRestore {
    ~TRestore() { SetTransDialogViewFactory(nullptr); }
  } restore;
  TDialogFixture f;
  std::unique_ptr<TdlgBuySellAcceptPacket> dialog = f.Make(dmPacket, "B");
  dialog->View()->ShowNonModal();
  auto* window = qobject_cast<QWidget*>(dialog->View()->Window());
  ASSERT_NE(window, nullptr);
  // The window has to be active first, because the key press below goes to whichever widget has
  // the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* focus = QApplication::focusWidget();
  // Falls back to the window itself when no widget has the focus.
  QTest::keyClick(focus ? focus : window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  // Tabs are counted from 0 in the order Buy, Sell, so 1 is the sell side.
  EXPECT_EQ(dialog->BuySell()->TabIndex(), 1);
  tt_test::Screenshot(*window, S("hacc-buysell-accept-packet"));

  // Taken after the switch: the parameters asked for "B", so "S" in both entries can come only
  // from the chosen tab.
  ASSERT_EQ(dialog->Rules().Take(), 2);
  for (int i = 0; i < f.packet.Count(); ++i)
    EXPECT_EQ(VarToStr(f.packet.At(i)->GetDataN(S("BUYSELL"))), S("S")) << i;
  dialog->View()->HideView();

  // In accept mode the one side stays.
  std::unique_ptr<TdlgBuySellAcceptPacket> accept = f.Make(dmAccept, "B");
  accept->View()->ShowNonModal();
  auto* acceptWindow = qobject_cast<QWidget*>(accept->View()->Window());
  ASSERT_NE(acceptWindow, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(acceptWindow));
  QTest::keyClick(acceptWindow, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(accept->GetDirection(), QChar(u'B'));
  accept->View()->HideView();
}
