// The currency edition's main window as a session opens on the local exchange's currency
// market: the session narrowed to the edition's market, the firm-relations table and the
// securities' currency-pair columns found with the store, the buy/sell texts' room for swap
// hints and the order book without its yield, the accounts and client codes loaded once the
// order methods are known, the investors' all-trades caption, the owner of withdrawing by
// condition, a technical centre's firm filter over its related firms, and the session's
// validator finding the security of an order.

#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/Validation/zoValidationManager.h"
#include "Currency/fqTransValidator.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/EditionLogon.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// Counts how often the firm filter is checked again.
class TStartMain : public TfmMain {
 public:
  using TfmMain::TfmMain;
  int FirmFilterChecks = 0;

 protected:
  void FirmFilterChanged() override {
    ++FirmFilterChecks;
    TfmMain::FirmFilterChanged();
  }
};

// A copy of the local exchange's data in `folder` with lines added to its files: after each
// line holding the key's text (file name, text), the value's lines; "" as the text appends
// them at the end.
std::string ExchangeWith(const tt_test::TempFolder& folder, const char* name,
                         const std::map<std::pair<std::string, std::string>, std::string>& added) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder.Path()) / name;
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(tt_test::ExchangeSim::DataDir()))
    fs::copy_file(entry.path(), target / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> byFile;
  for (const auto& [where, lines] : added)
    byFile[where.first].push_back({where.second, lines});
  for (const auto& [file, edits] : byFile) {
    std::ifstream in(target / file);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
      out << line << '\n';
      for (const auto& [after, lines] : edits)
        if (!after.empty() && line.find(after) != std::string::npos)
          out << lines;
    }
    for (const auto& [after, lines] : edits)
      if (after.empty())
        out << lines;
    in.close();
    std::ofstream(target / file, std::ios::trunc) << out.str();
  }
  return (target / "fx.conf").string();
}

// The currency market (whose securities carry their currency pairs) with the firms' relations.
std::string FxWithPairsAndRelations(const tt_test::TempFolder& folder) {
  return ExchangeWith(folder, "fx-pairs-relations",
                      {{{"trade.iface", "out EXCHANGENAME char 30"},
                        "\n"
                        "table FIRM_RELATIONS attributes=1 \"Firm relations\"\n"
                        "  in RELTYPE char 1 \"Relation\"\n"
                        "  out FIRMID char 12 key \"Firm\"\n"
                        "  out RELTYPE char 1 key \"Relation\"\n"
                        "  out STATUS char 1 \"Status\"\n"},
                       {{"fx.market", ""},
                        "row FIRM_RELATIONS FIRMID=MB0002 RELTYPE=T STATUS=A\n"
                        "row FIRM_RELATIONS FIRMID=MB0003 RELTYPE=S STATUS=A\n"}});
}

class MainFormStartTest : public tt_test::EditionLogonTest<TStartMain> {
 protected:
  MainFormStartTest()
      : EditionLogonTest("currency-main-form-start", tt_test::TTableWindows::None) {}

  TRvsTable* StoreTable(const char* name) const { return fMain->MainStore()->FindTable(Q(name)); }
};

// ---- the store

TEST_F(MainFormStartTest, TheSessionServesTheCurrencyMarketOnly) {
  // The trading system serves the currency market and its clearing.
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  EXPECT_EQ(fMain->Ulso()->MarketType(), MarketBit(mktCurrency));
}

TEST_F(MainFormStartTest, TheStoreBringsTheFirmRelationsAndTheCurrencyPairs) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.config = FxWithPairsAndRelations(fTemp);
  tt_test::ExchangeSim sim{options};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* securities = StoreTable("SECURITIES");
  ASSERT_NE(securities, nullptr);
  const TfmMain::TSecurityColumns& columns = fMain->SecurityColumns();
  EXPECT_EQ(columns.FaceUnit, securities->Columns()->FindColumn(Q("FACEUNIT")));
  EXPECT_EQ(columns.PairCode, securities->Columns()->FindColumn(Q("PAIR_CODE")));
  EXPECT_EQ(columns.PairSuffix, securities->Columns()->FindColumn(Q("PAIR_SUFFIX")));
  EXPECT_NE(columns.PairCode, nullptr);
  EXPECT_NE(columns.PairSuffix, nullptr);
  ASSERT_NE(StoreTable("FIRM_RELATIONS"), nullptr);
  EXPECT_EQ(fMain->FirmRelationsTable(), StoreTable("FIRM_RELATIONS"));

  // Without the table: no relations; the columns are bound again to the new store's.
  tt_test::ExchangeSim plain{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(plain, "MU0001", "demo1"));
  securities = StoreTable("SECURITIES");
  ASSERT_NE(securities, nullptr);
  EXPECT_EQ(fMain->SecurityColumns().FaceUnit, securities->Columns()->FindColumn(Q("FACEUNIT")));
  EXPECT_NE(fMain->SecurityColumns().FaceUnit, nullptr);
  EXPECT_EQ(fMain->SecurityColumns().PairCode, securities->Columns()->FindColumn(Q("PAIR_CODE")));
  EXPECT_EQ(fMain->FirmRelationsTable(), nullptr);
}

// The currency market with a yield in the order book.
std::string FxWithBookYield(const tt_test::TempFolder& folder) {
  return ExchangeWith(
      folder, "fx-book-yield",
      {{{"trade.iface", "table EXT_ORDERBOOK"}, "  out YIELD fixed 9 dec=4 \"Yield\"\n"}});
}

// ---- the store's columns

TEST_F(MainFormStartTest, TheBuySellInformationHoldsADescriptionAndASwapHint) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* buySell = StoreTable("ENUM_BUYSELL");
  ASSERT_NE(buySell, nullptr);
  TRvsColumn* information = buySell->Columns()->FindColumn(Q("INFORMATION"));
  TRvsColumn* description = buySell->Columns()->FindColumn(Q("DESCRIPTION"));
  ASSERT_TRUE(information && description);
  EXPECT_EQ(information->Length(), 3 * description->Length() + 4);
  EXPECT_TRUE(information->Visible());
  // The constants survive the widening, in their order, each with its own texts.
  ASSERT_EQ(buySell->Records()->Count(), 2);
  auto* buy = static_cast<TRvsRecord*>(buySell->Records()->GetItem(0));
  auto* sell = static_cast<TRvsRecord*>(buySell->Records()->GetItem(1));
  EXPECT_EQ(VarToStr(buy->GetDataN(Q("ID"))), Q("B"));
  EXPECT_EQ(VarToStr(sell->GetDataN(Q("ID"))), Q("S"));
  // Once the session's tables are in, each side's information carries its swap hint.
  for (TRvsRecord* row : {buy, sell}) {
    EXPECT_FALSE(VarToStr(row->GetDataN(Q("TEXT"))).isEmpty());
    const QString hint = ConstValue(Q("Swap") + VarToStr(row->GetDataN(Q("ID"))) + Q("Hint"));
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_EQ(VarToStr(row->GetDataC(information)),
              VarToStr(row->GetDataC(description)) + Q(" (") + hint + Q(")"));
  }
  // The swap form of the longest descriptions fits.
  const QString longest(description->Length(), QLatin1Char('x'));
  buy->Edit();
  buy->SetDataC(information, longest + Q(" (") + longest + Q(")"));
  buy->Post();
  EXPECT_EQ(VarToStr(buy->GetDataC(information)).size(), 2 * description->Length() + 3);

  // The book's sides still read their captions through the keys.
  TRvsTable* book = fMain->Ulso()->Market()->OrderBookTable->RvsTable;
  ASSERT_NE(book, nullptr);
  std::vector<Variant> values(size_t(book->Columns()->Count()));
  const auto put = [&](const char* name, const Variant& value) {
    values[size_t(book->Columns()->GetName(Q(name))->Index())] = value;
  };
  put("SECBOARD", Q("CETS"));
  put("SECCODE", Q("USD000UTSTOM"));
  put("BUYSELL", Q("S"));
  put("PRICE", Q("92.5"));
  put("QUANTITY", 3);
  TRvsRecord* quote = book->Insert(values);
  EXPECT_EQ(VarToStr(quote->GetDataN(Q("BUYSELL.TEXT"))), VarToStr(sell->GetDataN(Q("TEXT"))));
}

TEST_F(MainFormStartTest, TheCurrencyOrderBookHidesItsYield) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.config = FxWithBookYield(fTemp);
  tt_test::ExchangeSim sim{options};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* book = StoreTable("EXT_ORDERBOOK");
  ASSERT_NE(book, nullptr);
  TRvsColumn* yield = book->Columns()->FindColumn(Q("YIELD"));
  ASSERT_NE(yield, nullptr);
  EXPECT_FALSE(yield->Visible());
  EXPECT_TRUE(book->Columns()->GetName(Q("PRICE"))->Visible());
}

// ---- the tables loaded with the order methods

TEST_F(MainFormStartTest, AccountsAndClientCodesLoadWithTheOrderMethods) {
  struct Case {
    const char* Name;
    const char* User;
    const char* Config;
    bool ClientCodes;
  };
  const Case cases[] = {
      {"trader", "MU0001", nullptr, true},
      // The firms' client codes are the administrators' own window.
      {"technical administrator", "MA0001",
       "user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (c.Config)
      options.extraConfig.push_back(c.Config);
    tt_test::ExchangeSim sim{options};
    ASSERT_TRUE(LogOn(sim, c.User, c.Config ? "pw" : "demo1"));
    PumpUntil([&] { return Opened("BANKACC") && Opened("TRDACC"); }, 3000);
    EXPECT_TRUE(Opened("BANKACC"));
    EXPECT_TRUE(Opened("TRDACC"));
    TRvsTable* accounts = StoreTable("TRDACC");
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return accounts->Records()->Count() > 0; }));
    // The own firm's codes, whose load the table's own view keeps.
    TRvsTable* codes = StoreTable("CLIENTCODES");
    ASSERT_NE(codes, nullptr);
    ASSERT_NE(codes->CurrentDefaultView(), nullptr);
    EXPECT_EQ(codes->CurrentDefaultView()->Info() != 0, c.ClientCodes);
    if (c.ClientCodes) {
      EXPECT_TRUE(Opened("CLIENTCODES"));
      EXPECT_TRUE(PumpUntil([&] { return codes->Records()->Count() == 2; }))
          << codes->Records()->Count();
    }
    CloseMain();
  }
}

TEST_F(MainFormStartTest, AnInvestorsAllTradesAreItsTrades) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("user MI0001 pw firm=MB0001 role=Investor");
  tt_test::ExchangeSim sim{options};
  UseExchange(sim);
  fMain = MakeMain<TStartMain>(fUi);
  fMain->MDIManager()->Empty();
  TRvsContextAction* allTrades = fMain->FindContextAction(Q("AllTrades"));
  TRvsContextAction* trades = fMain->FindContextAction(Q("Trades"));
  ASSERT_TRUE(allTrades && trades);
  const QString designed = allTrades->Caption();
  ASSERT_NE(designed, trades->Caption());

  ASSERT_TRUE(OpenSession(*fMain, fUi, Q("MI0001"), Q("pw")));
  EXPECT_EQ(allTrades->Caption(), trades->Caption());
  // The next user of the same window, a trader, gets the designed caption back.
  fMain->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
  fUi.sessionsOpened = 0;
  ASSERT_TRUE(OpenSession(*fMain, fUi, Q("MU0001"), Q("demo1")));
  EXPECT_EQ(allTrades->Caption(), designed);
}

// ---- the order methods' parameters

TEST_F(MainFormStartTest, WithdrawingByConditionNamesTheRowsOwnerForAnAdministrator) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin");
  tt_test::ExchangeSim sim{options};
  UseExchange(sim);
  fMain = MakeMain<TStartMain>(fUi);
  fMain->MDIManager()->Empty();
  TRvsContextAction* withdraw = fMain->FindContextAction(Q("WdOrdersCondition"));
  ASSERT_NE(withdraw, nullptr);
  const auto owner = [&] {
    return (VarToStr(withdraw->Params()->Find(Q("FIRMID"))->Value()) + u',' +
            VarToStr(withdraw->Params()->Find(Q("TRADERID"))->Value()))
        .toStdString();
  };
  struct Case {
    const char* User;
    const char* Password;
    bool Administrator;
    const char* Owner;
  };
  // The same window for each session: a trader after the administrator gets the own firm
  // and user back.
  const Case cases[] = {{"MA0001", "pw", true, "%FIRMID,%USERID"},
                        {"MU0001", "demo1", false, "%%FIRMID,%%USERID"},
                        {"MA0001", "pw", true, "%FIRMID,%USERID"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.User);
    fUi.sessionsOpened = 0;
    ASSERT_TRUE(OpenSession(*fMain, fUi, Q(c.User), Q(c.Password)));
    EXPECT_EQ(fMain->IsAdministrator(), c.Administrator);
    EXPECT_EQ(owner(), c.Owner);
    fMain->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
  }
}

// ---- a technical centre's firm filter

TEST_F(MainFormStartTest, ATechnicalCentreFiltersByItsRelatedFirmsOnly) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.config = FxWithPairsAndRelations(fTemp);
  options.extraConfig.push_back("user MT0001 pw firm=MB0001 role=TechCenter");
  tt_test::ExchangeSim sim{options};
  // Firm rows to ask about.
  TRvsStore firms(Q("firms"));
  TRvsTable* firmTable = firms.Tables()->Add(Q("FIRMS"));
  firmTable->Columns()->Add(Q("FIRMID"), dtChars)->SetLength(12);
  firmTable->SetPrimaryKey(Q("FIRMID"));
  std::map<std::string, TRvsRecord*> firm;
  for (const char* id : {"MB0001", "MB0002", "MB0003"})
    firm[id] = firmTable->Upsert({Variant(Q(id))});

  ASSERT_TRUE(LogOn(sim, "MT0001", "pw"));
  ASSERT_TRUE(AccessManager().AmI(Q("TechCenter")));
  TRvsTable* relations = StoreTable("FIRM_RELATIONS");
  ASSERT_NE(relations, nullptr);
  // Only the relations of the window's kind arrive.
  ASSERT_TRUE(PumpUntil([&] { return relations->Records()->Count() == 1; }))
      << relations->Records()->Count();
  EXPECT_TRUE(PumpUntil([&] { return fMain->FirmFilterChecks > 0; }));
  EXPECT_FALSE(fMain->FirmAcceptedForFilter(firm["MB0001"]));
  EXPECT_TRUE(fMain->FirmAcceptedForFilter(firm["MB0002"]));
  EXPECT_FALSE(fMain->FirmAcceptedForFilter(firm["MB0003"]));

  // A trader loads no relations and may filter by any firm.
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(Opened("FIRM_RELATIONS"));
  EXPECT_EQ(fMain->FirmFilterChecks, 0);
  for (const char* id : {"MB0001", "MB0002", "MB0003"})
    EXPECT_TRUE(fMain->FirmAcceptedForFilter(firm[id])) << id;
}

// ---- the validator of a session

TEST_F(MainFormStartTest, TheValidatorFindsTheSecurityOfAnOrder) {
  // The program's start registers the edition's validators.
  static const bool kRegistered = [] {
    RegisterCurrencyValidators();
    return true;
  }();
  ASSERT_TRUE(kRegistered);
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* securities = StoreTable("SECURITIES");
  ASSERT_NE(securities, nullptr);
  fMain->Ulso()->LoadTable(Q("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return securities->Records()->Count() > 0; }));
  TValidationManager* validator = fMain->Ulso()->Validator();
  ASSERT_NE(validator, nullptr);
  ASSERT_NE(validator->RulesTable(), nullptr);
  std::vector<QString> errors;
  validator->LoadParamsFromBytes(
      "SECBOARD\tSECCODE\tPARAMETER\tVALIDATION\tVALUE\tPERCENT\tMINIMUM\tMAXIMUM\n"
      "CETS\tUSD000UTSTOM\tQTY\tMAX\t\t\t\t10\r\n",
      Q("validation.csv"), imSilent, {}, &errors);
  ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
  ASSERT_EQ(validator->RulesTable()->Records()->Count(), 1);

  struct Case {
    int Quantity;
    int32_t Answer;
    bool Asked;
  };
  // 12 lots of 1000 USD break the rule of 10 lots; 5 lots do not.
  const Case cases[] = {{12, mrNo, true}, {12, mrYes, true}, {5, mrYes, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Quantity);
    tt_test::ScriptedTaskDialogs dialogs;
    if (c.Asked)
      dialogs.Answer(c.Answer);
    TRvsParams params;
    params.Add(Q("SECBOARD"), Q("CETS"));
    params.Add(Q("SECCODE"), Q("USD000UTSTOM"));
    params.Add(Q("BUYSELL"), Q("B"));
    params.Add(Q("PRICE"), Q("92.5"));
    params.Add(Q("QUANTITY"), c.Quantity);
    // The order validator takes part in the checks of a batch, such as an order packet's.
    EXPECT_EQ(validator->ValidateTransaction(nullptr, Q("ORDER"), &params, tvmBatch, false),
              c.Asked ? c.Answer : mrYes);
    ASSERT_EQ(dialogs.Questions().size(), c.Asked ? 1U : 0U);
    if (c.Asked) {
      // The edition's question, which reads the lot size and face unit of the security.
      EXPECT_TRUE(dialogs.Questions()[0].Text.contains(Q("with quantity 12000 USD")))
          << dialogs.Questions()[0].Text.toStdString();
    }
  }
}

} // namespace
