// The Buy/Sell accept packet dialog offscreen over a fixture deal table and packet table: the
// tab the parameters ask for and the tabs each mode keeps, Ctrl+Tab switching the side only
// where both sides remain, and the side of the chosen tab in every entry of the packet.

#include "Currency/fqBuySellAcceptPacketDialog.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/Screenshot.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct TDialogFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable deals{store, "NEGDEALS"};
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};

  TDialogFixture() {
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
    if (side)
      action->Put(S("BUYSELL"), Variant(S(side)));
    TAcceptPacketDialogArgs args;
    args.Rules = std::make_unique<TAcceptPacketRules>(
        amAccept, deals.Table(), std::vector<uint32_t>{deals.At(0)->RowID(), deals.At(1)->RowID()},
        *rules, action.get());
    args.Packet = std::move(rules);
    args.Action = std::move(action);
    args.Selected = 2;
    return std::make_unique<TdlgBuySellAcceptPacket>(std::move(args),
                                                     MainWindowAcceptSession(nullptr), mode);
  }
};

QStringList Tabs(const TdlgBuySellAcceptPacket& dialog) {
  QStringList tabs;
  for (int i = 0; i < dialog.BuySell()->count(); ++i)
    tabs << dialog.BuySell()->tabText(i);
  return tabs;
}

} // namespace

TEST(BuySellAcceptPacketDialog, TheParametersChooseTheSideAndOnlyEnterAndPacketModesKeepBoth) {
  struct TCase {
    TDialogMode mode;
    const char* side;
    QChar direction;
    const char* tabs;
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
    TDialogFixture f;
    std::unique_ptr<TdlgBuySellAcceptPacket> dialog = f.Make(c.mode, c.side);
    const std::string name = std::to_string(int(c.mode)) + (c.side ? c.side : "-");
    EXPECT_EQ(dialog->GetDirection(), c.direction) << name;
    EXPECT_EQ(dialog->GetDirectionColorCode(), c.direction) << name;
    EXPECT_EQ(Tabs(*dialog).join(u' '), S(c.tabs)) << name;
    EXPECT_EQ(dialog->CanToggleBuySell(), c.toggles) << name;
    dialog->ToggleBuySell();
    const QChar other = c.direction == u'B' ? QChar(u'S') : QChar(u'B');
    EXPECT_EQ(dialog->GetDirection(), c.toggles ? other : c.direction) << name;
  }
}

TEST(BuySellAcceptPacketDialog, CtrlTabSwitchesTheSideOfEveryEntry) {
  TDialogFixture f;
  std::unique_ptr<TdlgBuySellAcceptPacket> dialog = f.Make(dmPacket, "B");
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : dialog.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  EXPECT_EQ(dialog->BuySell()->currentIndex(), 1);
  tt_test::Screenshot(*dialog, S("hacc-buysell-accept-packet"));

  ASSERT_EQ(dialog->Rules().Take(), 2);
  for (int i = 0; i < f.packet.Count(); ++i)
    EXPECT_EQ(VarToStr(f.packet.At(i)->GetDataN(S("BUYSELL"))), S("S")) << i;

  // In accept mode the one side stays.
  std::unique_ptr<TdlgBuySellAcceptPacket> accept = f.Make(dmAccept, "B");
  accept->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(accept.get()));
  QTest::keyClick(accept.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(accept->GetDirection(), QChar(u'B'));
}
