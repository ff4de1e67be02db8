// Order packets from a table window's selection, over a small real ORDERS table with a
// recording packet host and scripted task dialogs.

#include "Core/MainForm/zoBaseMainFormPackets.h"

#include "TableCommandFakes.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace table_commands_test;

namespace {

struct TPacketLog : IOrderPacketHost {
  std::vector<TOrderPacketInfo> GetOrderPackets() override { return Packets; }
  QStringList EnumOrderTypes(TRvsRecord* record, const IRvsBrowser*) override {
    // By board: "CETS" orders go to the limit packet, "NEGD" to the negotiated one, "BOTH"
    // to either.
    const QString board = VarToStr(record->GetDataN(QStringLiteral("SECBOARD")));
    if (board == u"CETS")
      return {QStringLiteral("Limit")};
    if (board == u"NEGD")
      return {QStringLiteral("Negotiated")};
    return {QStringLiteral("Limit"), QStringLiteral("Negotiated")};
  }
  bool ExecuteHostAction(const QString& action, TRvsRecord* record) override {
    Actions << action;
    return Handled.count(VarToStr(record->GetDataN(QStringLiteral("ORDERNO"))).toInt()) > 0;
  }
  uint32_t BoardOrderMethods(const QString& board) override { return Methods[board]; }
  void ShowPacketDialog(const std::vector<TOrderPacketInfo>& packets, int page) override {
    DialogPages.push_back(page);
    DialogPacketCount = int(packets.size());
  }
  bool ShowAcceptDialog(const TOrderPacketInfo& packet, const TPacketSelection& selection,
                        const TRvsParams& params) override {
    AcceptPackets << packet.Name;
    Selections.push_back(selection);
    TableId = VarToStr(params.Get(QStringLiteral("$TableId")));
    TableName = VarToStr(params.Get(QStringLiteral("$TableName")));
    return AcceptOk;
  }

  std::vector<TOrderPacketInfo> Packets = {
      {0, QStringLiteral("Limit"), QStringLiteral("Limit orders"), true, true},
      {1, QStringLiteral("Negotiated"), QStringLiteral("Negotiated deals"), false, true},
  };
  std::map<int, bool> Handled;
  std::map<QString, uint32_t> Methods;
  bool AcceptOk = true;
  QStringList Actions, AcceptPackets;
  std::vector<int> DialogPages;
  int DialogPacketCount = 0;
  std::vector<TPacketSelection> Selections;
  QString TableId, TableName;
};

struct TOrder {
  int No;
  const char* Board;
  const char* Code;
  const char* Side;
  const char* Status;
};

std::unique_ptr<TRvsTable> Orders(const std::vector<TOrder>& orders) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("ORDERS"));
  table->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  table->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("BUYSELL"), dtString)->SetLength(1);
  table->Columns()->Add(QStringLiteral("STATUS"), dtString)->SetLength(1);
  table->SetPrimaryKey(QStringLiteral("ORDERNO"));
  for (const TOrder& order : orders)
    table->Insert({order.No, QString::fromLatin1(order.Board), QString::fromLatin1(order.Code),
                   QString::fromLatin1(order.Side), QString::fromLatin1(order.Status)});
  return table;
}

// A window on a table of these orders with every one of them selected.
struct TSelectedOrders {
  explicit TSelectedOrders(const std::vector<TOrder>& orders)
      : Table(Orders(orders)), Browser(Table.get(), QStringLiteral("Orders")) {
    for (int row = 0; row < int(orders.size()); ++row)
      Browser.Select({row});
  }

  std::unique_ptr<TRvsTable> Table;
  TFakeBrowser Browser;
};

class BaseMainFormPacketsTest : public ::testing::Test {
 protected:
  tt_test::ServiceScope<ICursorService> fCursors{SetCursorService, new tt_test::TFakeCursorService};
  TPacketLog fHost;
  TOrderPacketState fState;
  TRvsParams fParams;
};

} // namespace

TEST_F(BaseMainFormPacketsTest, NothingSelectedDoesNothing) {
  auto table = Orders({{1, "CETS", "USD000UTSTOM", "B", "O"}});
  TFakeBrowser browser(table.get(), QStringLiteral("Orders"));
  browser.Current = browser.Row(0);
  tt_test::ScriptedTaskDialogs dialogs;
  EXPECT_FALSE(MakeAPacket(fHost, fState, &browser, true, fParams, nullptr, QString()));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &browser, false, fParams, nullptr, QString()));
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_TRUE(fHost.Actions.isEmpty());
}

TEST_F(BaseMainFormPacketsTest, OrdersOfTwoKindsAreRefused) {
  TSelectedOrders orders(
      {{1, "CETS", "USD000UTSTOM", "B", "O"}, {2, "NEGD", "USD000UTSTOM", "B", "O"}});
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Select compatible order"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, nullptr, QString()));
  EXPECT_TRUE(fHost.AcceptPackets.isEmpty());
  // A first order that fits either packet is no kind at all.
  TSelectedOrders either({{1, "BOTH", "USD000UTSTOM", "B", "O"}});
  dialogs.Answer(mrClose, QStringLiteral("Can't create packet for selected orders"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &either.Browser, false, fParams, nullptr, QString()));
}

TEST_F(BaseMainFormPacketsTest, OnlyActiveOrdersAreAccepted) {
  TSelectedOrders orders(
      {{1, "CETS", "USD000UTSTOM", "B", "O"}, {2, "CETS", "USD000UTSTOM", "B", "M"}});
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Choose only active orders"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, true, fParams, nullptr, QString()));
  EXPECT_TRUE(fHost.AcceptPackets.isEmpty());
  // Saving does not look at the status.
  EXPECT_TRUE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, nullptr, QString()));
}

TEST_F(BaseMainFormPacketsTest, OrdersTakenByAModuleAreLeftOutAfterTheQuestion) {
  TSelectedOrders orders({{1, "CETS", "USD000UTSTOM", "B", "O"},
                          {2, "CETS", "USD000UTSTOM", "B", "O"},
                          {3, "CETS", "USD000UTSTOM", "B", "O"}});
  fHost.Handled[2] = true;
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("Can't save 1 order: unable to handle in batch mode."));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, nullptr, QString()));
  EXPECT_EQ(dialogs.Questions()[0].MainInstruction,
            QStringLiteral("Save not all selected orders?"));
  EXPECT_EQ(fHost.Actions, QStringList(3, QStringLiteral("SavePacket")));
  EXPECT_TRUE(fHost.AcceptPackets.isEmpty());
  // Yes: the two others go, by their view rows.
  dialogs.Answer(mrYes);
  EXPECT_TRUE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, nullptr, QString()));
  ASSERT_EQ(fHost.Selections.size(), 1u);
  EXPECT_EQ(fHost.Selections[0].Indexes, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(fHost.Selections[0].KeyColumn, QStringLiteral("ORDERNO"));
  EXPECT_TRUE(fHost.Selections[0].SameSide);
  // Every one taken by modules: nothing to save.
  fHost.Handled = {{1, true}, {2, true}, {3, true}};
  dialogs.Answer(mrClose, QStringLiteral("There are no orders that can be saved"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, nullptr, QString()));
}

TEST_F(BaseMainFormPacketsTest, DifferentSecuritiesAskOnBoardsOfPartialNegotiation) {
  TSelectedOrders orders(
      {{1, "CETS", "USD000UTSTOM", "B", "O"}, {2, "CETS", "EUR_RUB__TOM", "B", "E"}});
  tt_test::ScriptedTaskDialogs dialogs;
  // No such method on the board: no question.
  EXPECT_TRUE(MakeAPacket(fHost, fState, &orders.Browser, true, fParams, nullptr, QString()));
  EXPECT_FALSE(fHost.Selections.back().SameSide);
  fHost.Methods[QStringLiteral("CETS")] = kPartialNegotiationMethod;
  dialogs.Answer(mrNo, QStringLiteral("Create accept packet for different security?"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, true, fParams, nullptr, QString()));
  dialogs.Answer(mrYes);
  EXPECT_TRUE(MakeAPacket(fHost, fState, &orders.Browser, true, fParams, nullptr, QString()));
  EXPECT_EQ(fHost.Selections.size(), 2u);
}

TEST_F(BaseMainFormPacketsTest, TheAcceptDialogGetsTheTableAndOpensThePacketPage) {
  TRvsStore mainStore(QStringLiteral("Main"));
  TRvsStore other(QStringLiteral("Clearing"));
  TSelectedOrders orders({{1, "NEGD", "USD000UTSTOM", "S", "O"}});
  tt_test::ScriptedTaskDialogs dialogs;
  // The negotiated packet has no accept direction.
  dialogs.Answer(mrClose, QStringLiteral("Order packet for selected orders is not supported"));
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, true, fParams, &mainStore, QString()));

  EXPECT_TRUE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, &mainStore,
                          QStringLiteral("ORDERS")));
  EXPECT_EQ(fHost.TableId, QStringLiteral("ORDERS"));
  EXPECT_EQ(fHost.TableName, QStringLiteral("ORDERS"));
  EXPECT_EQ(fHost.DialogPages, std::vector<int>{1});
  EXPECT_EQ(fState.LastPage, 1);

  EXPECT_EQ(PacketTableId(orders.Table.get(), &mainStore), QStringLiteral("ORDERS"));
  TRvsTable* stored = other.Tables()->Add(QStringLiteral("TRADES"));
  EXPECT_EQ(PacketTableId(stored, &mainStore), QStringLiteral("Clearing:TRADES"));

  // Cancelled in the accept dialog: the packet dialog stays closed.
  fHost.AcceptOk = false;
  EXPECT_FALSE(MakeAPacket(fHost, fState, &orders.Browser, false, fParams, &mainStore, QString()));
  EXPECT_EQ(fHost.DialogPages.size(), 1u);
}

TEST_F(BaseMainFormPacketsTest, ThePacketDialogOpensOnTheRequestedPage) {
  EXPECT_TRUE(OrderPacketExecute(fHost, fState));
  fState.RequestedPacket = QStringLiteral("Negotiated");
  EXPECT_TRUE(OrderPacketExecute(fHost, fState));
  // A request for a packet that is gone is dropped; the last page stays.
  fState.RequestedPacket = QStringLiteral("Gone");
  EXPECT_TRUE(OrderPacketExecute(fHost, fState));
  EXPECT_TRUE(fState.RequestedPacket.isEmpty());
  EXPECT_EQ(fHost.DialogPages, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(fHost.DialogPacketCount, 2);
  fHost.Packets.clear();
  EXPECT_FALSE(OrderPacketExecute(fHost, fState));
  EXPECT_EQ(fHost.DialogPages.size(), 3u);
}

TEST_F(BaseMainFormPacketsTest, ATableWithoutASideColumnRaises) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("TRADES"));
  table->Columns()->Add(QStringLiteral("TRADENO"), dtInteger);
  table->Insert({1});
  TFakeBrowser browser(table.get(), QStringLiteral("Trades"));
  browser.Select({0});
  EXPECT_ANY_THROW(CheckPacketSelection(fHost, &browser, false));
}
