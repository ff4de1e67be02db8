#pragma once
// What the headless tests of the two withdrawal dialogs (orders, and negotiated deals by
// condition) share: the trade dialogs' fixture over a facade whose ORDER and WD_ORDERS carry
// CLIENTCODE or not, the confirmations' flags kept beside their questions, and the boards,
// securities, firms and users both dialogs choose from. The order boards CETS and OTCT take
// order method 1, the deal boards CNGD, RFSM and FIXS method 4; CETS and CNGD each list an
// ordinary and a swap security of dollars, OTCT the ordinary one.

#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"

#include <vector>

namespace tt_test {

// The facade's transactions: ORDER and WD_ORDERS with or without CLIENTCODE.
class TWdPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{QStringLiteral("BUYSELL"),  QStringLiteral("SECBOARD"),
                       QStringLiteral("SECCODE"),  QStringLiteral("ACCOUNT"),
                       QStringLiteral("TRADERID"), QStringLiteral("FIRMID"),
                       QStringLiteral("PRICE"),    QStringLiteral("CONDITION")};
    if ((name == u"ORDER" && OrderClientCode) || (name == u"WD_ORDERS" && WdClientCode))
      fields << QStringLiteral("CLIENTCODE");
    return fields;
  }
  bool OrderClientCode = true;
  bool WdClientCode = true;
};

struct WdDialogFixture : TradeDialogFixture<TWdPort> {
  WdDialogFixture() {
    port.OrderMethods = {{QStringLiteral("CETS"), 1u},
                         {QStringLiteral("OTCT"), 1u},
                         {QStringLiteral("CNGD"), 4u},
                         {QStringLiteral("RFSM"), 4u},
                         {QStringLiteral("FIXS"), 4u}};
    fFlagsConfirmation = SetTransactionConfirmation([this](const TTransConfirmRequest& request) {
      questions << request.Question;
      flags.push_back(request.Flags);
      return true;
    });
    boards.Row({"CETS", "Main"})
        .Row({"OTCT", "Over the counter"})
        .Row({"CNGD", "Negotiated deals"})
        .Row({"RFSM", "Repo fixing"})
        .Row({"FIXS", "Fixing"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Key("SECBOARD,SECCODE");
    for (const char* board : {"CETS", "CNGD"}) {
      Sec(board, "USD000UTSTOM", "TOM", "C");
      Sec(board, "USD000TODTOM", "TDTM", "W");
    }
    Sec("OTCT", "USD000UTSTOM", "TOM", "C");
    firms.Row({"MB0002", "Second Bank", int32_t(1)});
    DemoTrader();
    users.Row({"MU0005", "Other Trader", "MB0001"});
  }
  ~WdDialogFixture() override { SetTransactionConfirmation(fFlagsConfirmation); }

  void Sec(const char* board, const char* code, const char* suffix, const char* type) {
    secs.Row(
        {board, code, code, true, 2.0, "USD", "RUB", "USD/RUB", suffix, type, int32_t(4), 0.0025});
  }

  std::vector<TConfirmFlags> flags;

 private:
  TTransactionConfirmation fFlagsConfirmation;
};

} // namespace tt_test
