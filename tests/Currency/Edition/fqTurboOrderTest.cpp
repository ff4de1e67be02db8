// The quick order panel's rules: the walk of the book on each side, the order a click builds,
// and the turbo mode's guards, lock and switch-off, over a fake terminal and clock.

#include "Currency/fqTurboOrder.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The exact prices travel in parameters as the decimal variant.
class TFixedVariants : public ::testing::Environment {
 public:
  void SetUp() override { RegisterFixedVariantType(); }
};
const auto* const kFixedVariants = ::testing::AddGlobalTestEnvironment(new TFixedVariants);

// A quote of the book as the quotes table hands it over: side, source row, running sum of
// its side and exact price.
TQuoteItem Quote(char side, int recNo, int64_t runningSum, int64_t price, int16_t scale = 4) {
  TQuoteItem item;
  item.Side = side;
  item.RecNo = recNo;
  item.Quantity = runningSum;
  item.ExactPrice = TFixed(price, scale);
  item.Price = double(price) / 10000;
  return item;
}

// Offers from the best on (5 @ 92.5000, 10 @ 92.5025, 20 @ 92.5100), then the bids with the
// best last (30 @ 92.4800, 10 @ 92.4900, 5 @ 92.4950), as the book sorts and sums them; a
// filler item of no row between.
std::vector<TQuoteItem> Book() {
  return {Quote('S', 0, 5, 925000), Quote('S', 1, 15, 925025), Quote('S', 2, 35, 925100),
          Quote('S', -1, 0, 0),     Quote('B', 3, 45, 924800), Quote('B', 4, 15, 924900),
          Quote('B', 5, 5, 924950)};
}

const TFixed kStep(25, 4);

bool Same(const TFixed& a, const TFixed& b) {
  return a.Value == b.Value && a.Scale == b.Scale;
}

TEST(TurboWalk, EachSidePricesTheVolumeOnTheStepGrid) {
  struct Case {
    const char* name;
    char direction;
    int64_t volume;
    bool fullAmount;
    int64_t price; // at 4 decimals
    int64_t quantity;
    int64_t average; // at 4 decimals
    bool enough;
  };
  const Case cases[] = {
      // 5 @ 92.5000 and 5 @ 92.5025: 92.50125 rounded up for a buy.
      {"buy within two levels", 'B', 10, false, 925025, 15, 925025, true},
      // 5 @ 92.5000 and 7 @ 92.5025 = 92.501458: up to 92.5025.
      {"buy average up", 'B', 12, false, 925025, 15, 925025, true},
      // 5 @ 92.4950 and 7 @ 92.4900 = 92.492083: down to 92.4900.
      {"sell average down", 'S', 12, false, 924900, 15, 924900, true},
      {"sell at the best bid", 'S', 5, false, 924950, 5, 924950, true},
      // More than the side: its farthest price, the whole side, not enough.
      {"buy above the side", 'B', 50, false, 925100, 35, 925075, false},
      {"sell above the side", 'S', 100, false, 924800, 45, 924825, false},
      // One quote alone must fill: 10 covers 8.
      {"full amount covered", 'B', 8, true, 925025, 10, 925025, true},
      // No quote covers 25: the largest one, its own volume, not enough.
      {"full amount uncovered", 'B', 25, true, 925100, 20, 925100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBuySellSide side(c.direction, c.direction == 'S' ? lrLeft : lrRight);
    ASSERT_TRUE(side.Calculate(Book(), c.volume, c.fullAmount, kStep));
    EXPECT_TRUE(Same(side.Price, TFixed(c.price, 4))) << side.Price.ToString().toStdString();
    EXPECT_EQ(side.Quantity, c.quantity);
    EXPECT_TRUE(Same(side.WaPrice, TFixed(c.average, 4))) << side.WaPrice.ToString().toStdString();
    EXPECT_EQ(side.Quantity >= c.volume, c.enough);
  }
  // A board of one quote alone passes over a later quote no larger than one seen.
  const std::vector<TQuoteItem> uneven = {Quote('S', 0, 10, 925000), Quote('S', 1, 15, 925025),
                                          Quote('S', 2, 35, 925100)};
  TBuySellSide buy('B', lrRight);
  ASSERT_TRUE(buy.Calculate(uneven, 15, true, kStep));
  EXPECT_TRUE(Same(buy.Price, TFixed(925100, 4)));
  EXPECT_EQ(buy.Quantity, 20);
  // No quotes of the side: nothing taken.
  TBuySellSide sell('S', lrLeft);
  EXPECT_FALSE(sell.Calculate({Quote('S', 0, 5, 925000)}, 5, false, kStep));
}

TEST(TurboWalk, AveragesRoundAwayFromOrTowardZero) {
  // Negative swap points: toward zero goes up, away from zero goes down.
  const __int128 sum = -3 * 105; // 3 lots at -0.0105, at 4 decimals
  EXPECT_TRUE(Same(RoundAverageToStep(sum, 4, 3, TFixed(1, 3), false), TFixed(-100, 4)));
  EXPECT_TRUE(Same(RoundAverageToStep(sum, 4, 3, TFixed(1, 3), true), TFixed(-110, 4)));
  // On the grid already: unchanged either way; no step: the prices' decimals.
  EXPECT_TRUE(Same(RoundAverageToStep(2 * 925025, 4, 2, kStep, true), TFixed(925025, 4)));
  EXPECT_TRUE(Same(RoundAverageToStep(925001 + 925002, 4, 2, TFixed(), false), TFixed(925001, 4)));
}

TEST(TurboOrderParams, TheTransactionAndItsParametersFollowTheBoardAndTheOrderType) {
  struct Case {
    bool otc, swap, vwap;
    const char* transaction;
    const char* names;
  };
  const Case cases[] = {
      {false, false, false, "ORDER",
       "BUYSELL,SECBOARD,SECCODE,PRICE,QUANTITY,MKTLIMIT,IMMCANCEL,SPLITFLAG,HIDDEN,ACCOUNT,"
       "TRDACCFIRMID,CLIENTCODE,PRICEYIELDENTERTYPE"},
      {false, true, false, "ORDER_SWAP",
       "BUYSELL,SECBOARD,SECCODE,PRICE,QUANTITY,MKTLIMIT,IMMCANCEL,SPLITFLAG,HIDDEN,ACCOUNT,"
       "TRDACCFIRMID,CLIENTCODE,PRICEYIELDENTERTYPE"},
      {false, false, true, "ORDER",
       "BUYSELL,SECBOARD,SECCODE,PRICE,QUANTITY,MKTLIMIT,IMMCANCEL,SPLITFLAG,HIDDEN,ACCOUNT,"
       "TRDACCFIRMID,CLIENTCODE,PRICEYIELDENTERTYPE"},
      {true, false, false, "NEGDEAL",
       "BUYSELL,SECBOARD,SECCODE,PRICE,QUANTITY,CPFIRMID,ACCOUNT,TRDACCFIRMID,CLIENTCODE,"
       "PRICEYIELDENTERTYPE"},
      {true, true, false, "NEGDEAL_SWAP",
       "BUYSELL,SECBOARD,SECCODE,PRICE,QUANTITY,CPFIRMID,ACCOUNT,TRDACCFIRMID,CLIENTCODE,"
       "PRICEYIELDENTERTYPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transaction + std::string(c.vwap ? " vwap" : ""));
    TTurboOrderFacts facts;
    facts.Direction = 'B';
    facts.Board = c.otc ? QStringLiteral("OTCT") : QStringLiteral("CETS");
    facts.SecCode = QStringLiteral("USD000UTSTOM");
    facts.Valid = true;
    facts.Price = TFixed(925025, 4);
    facts.Quantity = 10;
    facts.Vwap = c.vwap;
    facts.Otc = c.otc;
    facts.Swap = c.swap;
    facts.Account = QStringLiteral("MB0001000001");
    facts.FirmId = QStringLiteral("MB0001");
    facts.ClientCode = QStringLiteral("C1");
    TRvsParams params;
    EXPECT_EQ(BuildTurboOrder(facts, params), QLatin1String(c.transaction));
    QStringList names;
    for (int i = 0; i < params.Count(); ++i)
      names << params.Items(i)->Name();
    EXPECT_EQ(names.join(u','), QLatin1String(c.names));
    // The price is the exact decimal of the book, not a binary double.
    const TFixed price = VarToFixed(params.Get(QStringLiteral("PRICE")));
    EXPECT_TRUE(Same(price, TFixed(925025, 4))) << price.ToString().toStdString();
    if (!c.otc) {
      EXPECT_EQ(VarToStr(params.Get(QStringLiteral("MKTLIMIT"))), c.vwap ? u"W" : u"L");
      EXPECT_EQ(VarToStr(params.Get(QStringLiteral("IMMCANCEL"))), c.vwap ? u"N" : u" ");
      EXPECT_FALSE(params.Find(QStringLiteral("HIDDEN"))->Visible());
    } else {
      EXPECT_EQ(VarToStr(params.Get(QStringLiteral("CPFIRMID"))), kTurboOtcCounterparty);
    }
  }
  // Without a price, a quantity, a client code or a reference those stay out.
  TTurboOrderFacts bare;
  bare.Board = QStringLiteral("CETS");
  TRvsParams params;
  BuildTurboOrder(bare, params);
  for (const char* name : {"PRICE", "QUANTITY", "CLIENTCODE", "BROKERREF"})
    EXPECT_EQ(params.Find(QLatin1String(name)), nullptr) << name;
}

// The terminal as the model sees it: answers set by the test, calls recorded.
class TFakeTurboPort : public ITurboOrderPort {
 public:
  bool Admin = false;
  bool Accessible = true;
  QString Account = QStringLiteral("MB0001000001");
  int ValidateAnswer = 6;
  int32_t Clock = 100000;
  int32_t LastInput = 100000;
  int LockTimeout = 60;
  int OffTimeout = 300;
  bool WarningFired = false;
  bool WarningTicked = true;
  TTurboSecurity Security;

  int Validations = 0;
  int Confirmations = 0;
  int NoAccounts = 0;
  int Warnings = 0;
  std::vector<QString> Sent;
  std::vector<QString> Dialogs;
  TRvsParams LastParams;

  bool IsAdministrator() override { return Admin; }
  bool OrderAccessible() override { return Accessible; }
  TTurboSecurity DescribeSecurity(TRvsRecord*) override { return Security; }
  QString FirmId() override { return QStringLiteral("MB0001"); }
  QString DefaultAccount(const QString&, const QString&) override { return Account; }
  std::optional<QString> DefaultClientCode(const QString&) override { return std::nullopt; }
  std::optional<QString> BrokerRef(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  int Validate(const QString&, TRvsParams&) override {
    ++Validations;
    return ValidateAnswer;
  }
  bool ConfirmSilently(bool, QChar, const QString&, const TRvsParams&) override {
    ++Confirmations;
    return true;
  }
  void Execute(const QString& transaction, const TRvsParams& params) override {
    Sent.push_back(transaction);
    LastParams.Assign(params);
  }
  void OpenDialog(bool otc, QChar, const TRvsParams& params) override {
    Dialogs.push_back(otc ? QStringLiteral("negdeal") : QStringLiteral("order"));
    LastParams.Assign(params);
  }
  void ShowNoDefaultAccount() override { ++NoAccounts; }
  bool ShowTurboWarning() override {
    ++Warnings;
    return WarningTicked;
  }
  bool TurboWarningFired() override { return WarningFired; }
  void SetTurboWarningFired(bool value) override { WarningFired = value; }
  int TurboLockTimeout() override { return LockTimeout; }
  int TurboOffTimeout() override { return OffTimeout; }
  int32_t Now() override { return Clock; }
  int32_t LastInputTime() override { return LastInput; }
};

// Any non-null record stands for the security: the fake port describes it.
TRvsRecord* FakeRecord() {
  static int dummy = 0;
  return reinterpret_cast<TRvsRecord*>(&dummy);
}

class TurboModel : public ::testing::Test {
 protected:
  void SetUp() override {
    fPort.Security.Board = QStringLiteral("CETS");
    fPort.Security.SecCode = QStringLiteral("USD000UTSTOM");
    fPort.Security.Decimals = 4;
    fPort.Security.MinStep = kStep;
    fPort.Security.InstrType = QLatin1Char('C');
    fPort.Security.OrderMethods = 3 | TTurboOrderModel::kVwapOrderMethod;
  }
  TTurboOrderModel& Model() {
    if (!fModel) {
      fModel = std::make_unique<TTurboOrderModel>(fPort);
      fModel->SetSecurity(FakeRecord());
      fModel->SetVisible(true);
      fModel->UpdateQuotes(Book());
      fModel->SetOrderText(QStringLiteral("10"));
    }
    return *fModel;
  }
  // A click on the buy button `ms` after the previous one.
  bool BuyAfter(int32_t ms) {
    fPort.Clock += ms;
    return Model().Click(lrRight, false);
  }

  TFakeTurboPort fPort;
  std::unique_ptr<TTurboOrderModel> fModel;
};

TEST_F(TurboModel, TurboModeValidatesThenSendsAtTheShownPrice) {
  Model().TurboBoxClicked(true);
  ASSERT_TRUE(Model().TurboMode());
  EXPECT_EQ(fPort.Warnings, 1);
  EXPECT_TRUE(fPort.WarningFired);
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.Validations, 1);
  EXPECT_EQ(fPort.Confirmations, 1);
  ASSERT_EQ(fPort.Sent, std::vector<QString>{QStringLiteral("ORDER")});
  EXPECT_TRUE(fPort.Dialogs.empty());
  EXPECT_TRUE(Same(VarToFixed(fPort.LastParams.Get(QStringLiteral("PRICE"))),
                   Model().ShownPrice(Model().RightSide())));
  EXPECT_EQ(fPort.LastParams.Get(QStringLiteral("QUANTITY")).AsInt64(), 10);
  // VWAP: the average is sent, with its order type.
  Model().SetVwapChecked(true);
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(VarToStr(fPort.LastParams.Get(QStringLiteral("MKTLIMIT"))), u"W");
  EXPECT_TRUE(
      Same(VarToFixed(fPort.LastParams.Get(QStringLiteral("PRICE"))), Model().RightSide().WaPrice));
  // A validation that does not answer 6 sends nothing.
  fPort.ValidateAnswer = 7;
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.Sent.size(), 2u);
  // The warning, once ticked, is not shown again.
  Model().TurboBoxClicked(false);
  Model().TurboBoxClicked(true);
  EXPECT_EQ(fPort.Warnings, 1);
}

TEST_F(TurboModel, WithoutAnAccountOrQuantityOrTurboTheDialogOpens) {
  // Normal mode: the dialog, prefilled.
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.Dialogs, std::vector<QString>{QStringLiteral("order")});
  EXPECT_EQ(fPort.Validations, 0);
  // Turbo without a default account: told, then the dialog.
  fPort.Account.clear();
  Model().TurboBoxClicked(true);
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.NoAccounts, 1);
  EXPECT_EQ(fPort.Dialogs.size(), 2u);
  // Turbo with an empty quantity: the dialog without QUANTITY.
  fPort.Account = QStringLiteral("MB0001000001");
  Model().SetOrderText(QString());
  ASSERT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.Dialogs.size(), 3u);
  EXPECT_EQ(fPort.LastParams.Find(QStringLiteral("QUANTITY")), nullptr);
  EXPECT_TRUE(fPort.Sent.empty());
}

TEST_F(TurboModel, ClicksWithin500msOfTheLastAreIgnored) {
  ASSERT_TRUE(BuyAfter(0));
  EXPECT_FALSE(BuyAfter(500));
  // 500 more since the taken click... the ignored one does not count.
  EXPECT_TRUE(BuyAfter(1));
  EXPECT_FALSE(BuyAfter(499));
  EXPECT_TRUE(BuyAfter(2));
  EXPECT_EQ(fPort.Dialogs.size(), 3u);
}

TEST_F(TurboModel, IdleTimeLocksAndALockedBookSendsNothing) {
  std::vector<bool> locks;
  Model().OnTurboLockedChanged = [&](bool locked) { locks.push_back(locked); };
  Model().TurboBoxClicked(true);
  fPort.Clock += 59999;
  Model().TimerTick();
  EXPECT_FALSE(Model().TurboLocked());
  fPort.Clock += 1;
  Model().TimerTick();
  ASSERT_TRUE(Model().TurboLocked());
  // Whatever reaches the button, nothing is sent or opened.
  EXPECT_TRUE(BuyAfter(1000));
  EXPECT_TRUE(fPort.Sent.empty());
  EXPECT_TRUE(fPort.Dialogs.empty());
  // Unlocked (the caption glyph), the order goes.
  Model().SetTurboLocked(false);
  EXPECT_TRUE(BuyAfter(1000));
  EXPECT_EQ(fPort.Sent.size(), 1u);
  EXPECT_EQ(locks, (std::vector<bool>{true, false}));
}

TEST_F(TurboModel, TheOffTimeoutEndsTurboModeAndZeroMeansNever) {
  struct Case {
    int lock, off;
    int32_t after;
    bool on, locked;
  };
  const Case cases[] = {
      {60, 300, 300000, true, true},
      {60, 300, 300001, false, false},
      {0, 0, 100000000, true, false},
      {0, 300, 299000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    fModel.reset();
    fPort.LockTimeout = c.lock;
    fPort.OffTimeout = c.off;
    fPort.Clock = fPort.LastInput = 5000;
    Model().TurboBoxClicked(true);
    fPort.Clock += c.after;
    Model().TimerTick();
    EXPECT_EQ(Model().TurboMode(), c.on);
    EXPECT_EQ(Model().TurboLocked(), c.locked);
  }
}

TEST_F(TurboModel, HidingSwitchesOffAndAdministratorsGetNoTurbo) {
  Model().TurboBoxClicked(true);
  Model().SetTurboLocked(true);
  Model().SetVisible(false);
  EXPECT_FALSE(Model().TurboMode());
  EXPECT_FALSE(Model().TurboLocked());
  fModel.reset();
  fPort.Admin = true;
  EXPECT_FALSE(Model().TurboAllowed());
  Model().TurboBoxClicked(true);
  EXPECT_FALSE(Model().TurboMode());
  fModel.reset();
  fPort.Admin = false;
  fPort.Accessible = false;
  EXPECT_FALSE(Model().TurboAllowed());
  EXPECT_FALSE(Model().ButtonEnabled(Model().RightSide()));
}

TEST_F(TurboModel, TheSpreadAndTheSecurityFlags) {
  // 92.5025 - 92.4925 (the averages of 10 lots each side).
  EXPECT_TRUE(Model().SpreadVisible());
  EXPECT_EQ(Model().SpreadText(), QStringLiteral("0.0100"));
  EXPECT_EQ(Model().SpreadColor(), TTurboOrderModel::kSpreadEnough);
  Model().SetOrderText(QStringLiteral("40"));
  EXPECT_EQ(Model().SpreadText(), QStringLiteral(">0.0250"));
  EXPECT_EQ(Model().SpreadColor(), TTurboOrderModel::kSpreadShort);
  EXPECT_FALSE(Model().RightSide().Enough);
  EXPECT_TRUE(Model().LeftSide().Enough);
  // Not a number: no side, no spread.
  Model().SetOrderText(QStringLiteral("1x"));
  EXPECT_FALSE(Model().SpreadVisible());
  EXPECT_FALSE(Model().RightSide().Valid);
  // Nothing changed, nothing to repaint.
  Model().SetOrderText(QStringLiteral("10"));
  EXPECT_FALSE(Model().UpdateSides());
  EXPECT_TRUE(Model().VwapOrderSupported());
  // A swap takes no VWAP; OTCF fills from one quote; the over-the-counter boards hide the
  // average.
  struct Case {
    const char* board;
    QChar type;
    bool vwap, full, info;
  };
  const Case cases[] = {{"CETS", QLatin1Char('W'), false, false, true},
                        {"OTCF", QLatin1Char('C'), true, true, false},
                        {"OTCT", QLatin1Char('C'), true, false, false},
                        {"SDBP", QLatin1Char('C'), true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    fModel.reset();
    fPort.Security.Board = QLatin1String(c.board);
    fPort.Security.InstrType = c.type;
    EXPECT_EQ(Model().VwapOrderSupported(), c.vwap);
    EXPECT_EQ(Model().FullAmount(), c.full);
    EXPECT_EQ(Model().ShowVwapInfo(), c.info);
  }
}

TEST(TurboLotSize, TheLineShowsTheLotTheTotalAndTheCurrency) {
  TFakeTurboPort port;
  port.Security.LotSize = TFixed(1000);
  port.Security.FaceUnit = QStringLiteral("USD");
  TTurboOrderModel model(port);
  EXPECT_TRUE(model.LotSizeCaption(QStringLiteral("Lot size: %s, total: %s %s")).isEmpty());
  model.SetSecurity(FakeRecord());
  model.SetOrderText(QStringLiteral("12"));
  EXPECT_EQ(model.LotSizeCaption(QStringLiteral("Lot size: %s, total: %s %s")),
            QStringLiteral("Lot size: 1000, total: 12000 USD"));
}

} // namespace
