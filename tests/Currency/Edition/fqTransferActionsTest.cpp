// Transfer actions without a main window: the enabling rules, and the counterpart of a
// transfer order found through the executed transfer trades or at the neighbouring number,
// over real SECTRANSFERS and TRADES tables; copying either order of a pair gives one entry.

#include "Currency/fqTransferActions.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks which transfer actions are enabled for a set of facts and which entry parameters result
// from copying a transfer order. The fixture builds two in-memory tables, orders and trades, and
// each copy test fills them before it copies. Copying reads an order's row into parameters, lets
// TransferCopyParams complete them from both tables, and flattens the result into one text, so
// that a single comparison covers the whole entry. The column list below sets the order of the
// values in every inserted row. The rule tests use no tables, only a facts structure or a few
// parameters.
const char* const kOrderColumns[] = {"ORDERNO",    "BUYSELL",   "USERID",   "FIRMID", "CPFIRMID",
                                     "SECBOARD",   "SECCODE",   "QUANTITY", "VALUE",  "ACCOUNT",
                                     "CLIENTCODE", "BROKERREF", "STATUS"};
// The order of these names is the order of the fields in the expected texts, so moving one means
// rewriting those texts.
const char* const kEntryParams[] = {
    "BUYSELL",   "FIRMID",      "CPFIRMID", "ACCOUNT", "CPACCOUNT", "CLIENTCODE", "CPCLIENTCODE",
    "BROKERREF", "CPBROKERREF", "SECBOARD", "SECCODE", "QUANTITY",  "VALUE"};

// Quantity comes last with a default so that a braced list of seven strings is enough; an eighth
// overrides it, as the "101" case does.
struct TOrder {
  const char* Number;
  const char* Side;
  const char* Firm;
  const char* CpFirm;
  const char* Account;
  const char* Client;
  const char* Reference;
  const char* Quantity = "100";
};

class TransferCopyTest : public ::testing::Test {
 protected:
  // Rows are inserted by position, so the order in which columns are added here has to match the
  // value lists in AddOrder and AddTrade.
  TransferCopyTest() {
    for (const char* name : kOrderColumns)
      fOrders.Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(20);
    // Find in ParamsOf passes a single value, the order number, which is this key.
    fOrders.SetPrimaryKey(QStringLiteral("ORDERNO"));
    for (const char* name :
         {"TRADENO", "ORDERNO", "CPORDERNO", "ACCOUNT", "CLIENTCODE", "BROKERREF", "TRADETYPE"})
      fTrades.Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(20);
  }

  // User, board, security, value and status are the same for each order, so two orders differ only
  // in what a test passes.
  void AddOrder(const TOrder& o) {
    fOrders.Insert({Variant(QString::fromLatin1(o.Number)), Variant(QString::fromLatin1(o.Side)),
                    Variant(QStringLiteral("MU0001")), Variant(QString::fromLatin1(o.Firm)),
                    Variant(QString::fromLatin1(o.CpFirm)), Variant(QStringLiteral("CETS")),
                    Variant(QStringLiteral("USD000UTSTOM")),
                    Variant(QString::fromLatin1(o.Quantity)), Variant(QStringLiteral("9250")),
                    Variant(QString::fromLatin1(o.Account)), Variant(QString::fromLatin1(o.Client)),
                    Variant(QString::fromLatin1(o.Reference)), Variant(QStringLiteral("O"))});
  }
  // Type "F" makes the trade count as a transfer, while "N" is passed for an ordinary one. The
  // fixed client "C-T" and reference "R-T" differ from those of the orders, so an entry shows
  // whether a value came from a trade or from an order.
  void AddTrade(const char* tradeNo, const char* orderNo, const char* cpOrderNo,
                const char* account, const char* type = "F") {
    fTrades.Insert({Variant(QString::fromLatin1(tradeNo)), Variant(QString::fromLatin1(orderNo)),
                    Variant(QString::fromLatin1(cpOrderNo)), Variant(QString::fromLatin1(account)),
                    Variant(QStringLiteral("C-T")), Variant(QStringLiteral("R-T")),
                    Variant(QString::fromLatin1(type))});
  }

  // The parameters TransferCopy gets from a transfer order's row.
  void ParamsOf(const char* number, TRvsParams& params) {
    TRvsRecord* row = fOrders.Find({Variant(QString::fromLatin1(number))});
    // A fatal assertion needs a void function, hence the output argument. It leaves only this
    // function, so a caller goes on with the parameters as they were.
    ASSERT_NE(row, nullptr);
    for (const char* name : kOrderColumns)
      if (QLatin1StringView(name) != "USERID" && QLatin1StringView(name) != "STATUS")
        params.Add(QString::fromLatin1(name), row->GetDataN(QString::fromLatin1(name)));
    // The row's USERID goes in under the name USERFIRMID; the loop above leaves out that column
    // and STATUS.
    params.Add(QStringLiteral("USERFIRMID"), row->GetDataN(QStringLiteral("USERID")));
  }

  // The entry that copying the order prepares.
  std::string Copy(const char* number) {
    TRvsParams params;
    ParamsOf(number, params);
    // The same parameters are input and output: the order's own values go in, and the
    // counterpart's CP values are added to them.
    TransferCopyParams(params, &fOrders, fTrades.DefaultView());
    return Entry(params);
  }

  // A missing parameter prints as "-" and an empty one as nothing, so "CPACCOUNT=-;" proves that
  // the parameter was not added at all.
  static std::string Entry(const TRvsParams& params) {
    std::string text;
    for (const char* name : kEntryParams) {
      const TRvsParam* param = params.Find(QString::fromLatin1(name));
      text += std::string(name) + "=" +
              (param ? VarToStr(param->Value()).trimmed().toStdString() : std::string("-")) + ";";
    }
    return text;
  }

  TRvsTable fOrders{QStringLiteral("SECTRANSFERS")};
  TRvsTable fTrades{QStringLiteral("TRADES")};
};

TEST_F(TransferCopyTest, EitherOrderOfAPairGivesTheFirstOrdersEntry) {
  // These numbers do not fit in 32 bits, so the neighbour has to be found with wider arithmetic.
  AddOrder({"9000000000", "S", "F1", "F2", "ACC1", "CL1", "REF1"});
  AddOrder({"9000000001", "B", "F2", "F1", "ACC2", "CL2", "REF2"});
  const std::string first = (Copy("9000000000"));
  EXPECT_EQ(first, "BUYSELL=S;FIRMID=F1;CPFIRMID=F2;ACCOUNT=ACC1;CPACCOUNT=ACC2;CLIENTCODE=CL1;"
                   "CPCLIENTCODE=CL2;BROKERREF=REF1;CPBROKERREF=REF2;SECBOARD=CETS;"
                   "SECCODE=USD000UTSTOM;QUANTITY=100;VALUE=9250;");
  // Starting from the buy order, the sides, firms, accounts, clients and references must all be
  // swapped back to match.
  EXPECT_EQ((Copy("9000000001")), first);
}

TEST_F(TransferCopyTest, ExecutedTradesNameTheCounterpartWhateverItsNumber) {
  AddOrder({"200", "S", "F1", "F2", "ACC1", "CL1", "REF1"});
  AddOrder({"305", "B", "F2", "F1", "ACC2", "CL2", "REF2"});
  // Order 201 is a perfect neighbour of 200, so "WRONG" would appear in the entry if the number
  // were tried before the trades.
  AddOrder({"201", "B", "F2", "F1", "WRONG", "WRONG", "WRONG"});
  AddTrade("1", "200", "305", "TACC1");
  AddTrade("2", "305", "200", "TACC2");
  TRvsParams params;
  ParamsOf("200", params);
  const TTransferCounterpart found =
      FindTransferCounterpart(&fOrders, fTrades.DefaultView(), 200, params);
  ASSERT_NE(found.Order, nullptr);
  EXPECT_EQ(VarToStr(found.Order->GetDataN(QStringLiteral("ORDERNO"))), QStringLiteral("305"));
  ASSERT_NE(found.Trade, nullptr);
  // The trade returned is the counterpart's own, number 2 with ORDERNO 305, not trade 1 of the
  // order asked about.
  EXPECT_EQ(VarToStr(found.Trade->GetDataN(QStringLiteral("TRADENO"))), QStringLiteral("2"));
  EXPECT_EQ((Copy("305")), (Copy("200")));
  // The account comes from order 305, although its trade carries TACC2: the order's values win
  // when both exist.
  EXPECT_NE((Copy("200")).find("CPACCOUNT=ACC2;"), std::string::npos);
}

TEST_F(TransferCopyTest, OrdinaryTradesOfTheSameNumberAreNoTransfers) {
  AddOrder({"600", "S", "F1", "F2", "ACC1", "CL1", "REF1"});
  AddOrder({"601", "B", "F2", "F1", "ACC2", "CL2", "REF2"});
  AddOrder({"777", "B", "F2", "F1", "WRONG", "WRONG", "WRONG"});
  // If the type were not checked, these two trades would lead from 600 to 777. Since they are
  // passed over, the neighbour 601 supplies ACC2.
  AddTrade("3", "600", "777", "TACC", "N");
  AddTrade("4", "777", "600", "TACC", "N");
  EXPECT_NE(Copy("600").find("CPACCOUNT=ACC2;"), std::string::npos);
}

// Order 900 is in no row, so the counterpart's account, client and reference are taken from its
// trade 8.
TEST_F(TransferCopyTest, CounterpartTradeWithoutItsOrder) {
  AddOrder({"500", "S", "F1", "F2", "ACC1", "CL1", "REF1"});
  AddTrade("7", "500", "900", "TACC9");
  AddTrade("8", "900", "500", "TACC9");
  EXPECT_EQ(Copy("500"), "BUYSELL=S;FIRMID=F1;CPFIRMID=F2;ACCOUNT=ACC1;CPACCOUNT=TACC9;"
                         "CLIENTCODE=CL1;CPCLIENTCODE=C-T;BROKERREF=REF1;CPBROKERREF=R-T;"
                         "SECBOARD=CETS;SECCODE=USD000UTSTOM;QUANTITY=100;VALUE=9250;");
}

TEST_F(TransferCopyTest, NeighbourThatDisagreesIsNoCounterpart) {
  struct Case {
    TOrder Neighbour;
  };
  const Case cases[] = {
      {{"401", "B", "F2", "F1", "ACC2", "CL2", "REF2", "101"}}, // another quantity
      {{"401", "S", "F2", "F1", "ACC2", "CL2", "REF2"}},        // the same side
      {{"401", "B", "F3", "F1", "ACC2", "CL2", "REF2"}},        // another firm than CPFIRMID
      {{"402", "B", "F2", "F1", "ACC2", "CL2", "REF2"}},        // two numbers away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Neighbour.Number);
    // Order 400 is added again on each pass, and the previous neighbour must not remain to be
    // matched.
    fOrders.Clear();
    AddOrder({"400", "S", "F1", "F2", "ACC1", "CL1", "REF1"});
    AddOrder(c.Neighbour);
    EXPECT_EQ(Copy("400"), "BUYSELL=S;FIRMID=F1;CPFIRMID=F2;ACCOUNT=ACC1;CPACCOUNT=-;"
                           "CLIENTCODE=CL1;CPCLIENTCODE=-;BROKERREF=REF1;CPBROKERREF=-;"
                           "SECBOARD=CETS;SECCODE=USD000UTSTOM;QUANTITY=100;VALUE=9250;");
  }
}

TEST_F(TransferCopyTest, NoNumberNoCounterpart) {
  // Order 1 lies next to zero and has the opposite side, so it could be picked if "X" were read as
  // number 0.
  AddOrder({"1", "B", "F2", "F1", "ACC2", "CL2", "REF2"});
  TRvsParams params;
  params.Add(QStringLiteral("ORDERNO"), Variant(QStringLiteral("X")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  TransferCopyParams(params, &fOrders, fTrades.DefaultView());
  // Still the two parameters put in: without a usable number nothing is added.
  EXPECT_EQ(params.Count(), 2);
  // The trades view may be null here, and number 0 gives no order.
  EXPECT_EQ(FindTransferCounterpart(&fOrders, nullptr, 0, params).Order, nullptr);
}

TEST(TransferActionRules, WindowsStatusAndMethods) {
  // The same facts are changed step by step, so each check depends on the assignments before it.
  TOrderActionFacts f;
  f.Browser = true;
  f.HasCurrent = true;
  f.Sources = TSecuritiesSource{ssFoundInRvs, ssSingleRec};
  f.Methods = kOrderMethodsTransfers;
  f.Code = QStringLiteral("Secs");
  EXPECT_TRUE(TransferEnabled(f));
  f.Methods = kOrderMethodsOrders;
  EXPECT_FALSE(TransferEnabled(f));

  f.Code = QStringLiteral("TransferOrders");
  f.Methods = kOrderMethodsTransfers;
  for (const char* status : {"O", "M", "W", ""}) {
    SCOPED_TRACE(status);
    f.Status = QString::fromLatin1(status);
    EXPECT_EQ(TransferWdEnabled(f), f.Status == u"O");
  }
  // The methods still allow transfers, so it is the TransferOrders window that rules out a new
  // one.
  EXPECT_FALSE(TransferEnabled(f));
  // The status is empty after the loop, so copying, unlike withdrawal, does not need "O".
  EXPECT_TRUE(TransferCopyEnabled(f));
  f.Selected = 2;
  EXPECT_FALSE(TransferCopyEnabled(f));
  f.Selected = 1;
  f.Methods = 0;
  EXPECT_FALSE(TransferCopyEnabled(f));

  f.HasTranInfo = true;
  // Methods are still 0 here: transaction info depends on HasTranInfo and the second argument
  // instead.
  EXPECT_TRUE(TransferInfoEnabled(f, true));
  EXPECT_FALSE(TransferInfoEnabled(f, false));
  f.Code = QStringLiteral("Transfers");
  EXPECT_TRUE(TransferInfoEnabled(f, true));
  f.HasTranInfo = false;
  EXPECT_FALSE(TransferInfoEnabled(f, true));
}

// The counterpart MB0002 is another member for firm MB0001, but not for MB0002 itself.
TEST(TransferActionRules, MemberTransferForAnotherFirm) {
  TRvsParams params;
  params.Add(QStringLiteral("CPFIRMID"), Variant(QStringLiteral("MB0002")));
  EXPECT_TRUE(TransferToOtherMember(params, QStringLiteral("MB0001")));
  EXPECT_FALSE(TransferToOtherMember(params, QStringLiteral("MB0002")));
}

} // namespace
