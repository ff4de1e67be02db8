// The currency edition's main-window rules: start-up values, dialogs by instrument, order
// transactions, system notices, order-packet kinds, action presence, negotiated-deal windows,
// the row amount and the main window's place.

#include "Currency/fqMainRules.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Only a trailing upper-case R moves SupportedMarkets from 8 to 512; AccessMarkets stays 520,
// which is 8 + 512, so both markets remain reachable whatever the interface name. The empty name
// is a valid input and gives the currency values.
TEST(CurrencyStartup, ValuesAndMarketsByInterfaceName) {
  struct TCase {
    const char* Name;
    TRvsMarketTypes Supported;
  };
  const TCase cases[] = {
      {"IFC_TradeXX", 8},    // the edition's own name: the currency market
      {"IFC_TradeXXR", 512}, // upper-case R: the clearing engine
      {"IFC_TradeXXr", 8},   // lower-case r is not the clearing engine
      {"", 8},
  };
  for (const TCase& c : cases) {
    const TCurrencyStartup s = CurrencyStartupValues(QString::fromLatin1(c.Name));
    EXPECT_EQ(s.SupportedMarkets, c.Supported) << c.Name;
    EXPECT_EQ(s.AccessMarkets, 520) << c.Name;
  }
  // Without an argument the function must describe the edition's own interface, so this block also
  // pins the defaults that the loop above does not look at. The clearing interface name is the
  // trade name plus R, which is what the second row of the table relies on.
  const TCurrencyStartup s = CurrencyStartupValues();
  EXPECT_EQ(s.InterfaceName, QStringLiteral("IFC_TradeXX"));
  EXPECT_EQ(s.RiskInterfaceName, QStringLiteral("IFC_TradeXXR"));
  EXPECT_EQ(s.SoftwareIDValue, QStringLiteral("11"));
  EXPECT_EQ(s.TradeInterfaceVersion, 56);
  EXPECT_EQ(s.RiskInterfaceVersion, 56);
  EXPECT_EQ(s.TradeInterfaceFallbackVersion, 55);
  EXPECT_EQ(s.RiskInterfaceFallbackVersion, 55);
  EXPECT_TRUE(s.AlertsEnabled);
  EXPECT_EQ(s.CounterpartyFirmTypeMask, 129u);
  EXPECT_EQ(s.DefaultSelectedBoards, QStringLiteral("RFSM,CPCL,SDBP,OTCT,OTCF,FIXS"));
  EXPECT_EQ(s.ClearingHouseFirmID, QStringLiteral("Vqe000100000"));
  EXPECT_EQ(s.ClearingHouseAccount, QStringLiteral("Vqe000199999"));
  EXPECT_TRUE(s.ValidateNegdealValue);
  EXPECT_FALSE(s.ValidateTransferQuantity);
  EXPECT_TRUE(s.ValidateTransferValue);

  // The configuration is built from the start-up values, so names and versions are compared with
  // the same s rather than with a second set of literals. A changed default then shows up once, in
  // the block above.
  const TMainEditionConfig config = CurrencyEditionConfig(s);
  EXPECT_EQ(config.TradeInterface, s.InterfaceName);
  EXPECT_EQ(config.RiskInterface, s.RiskInterfaceName);
  EXPECT_EQ(config.TradeVersion, 56);
  EXPECT_EQ(config.RiskFallbackVersion, 55);
  EXPECT_EQ(config.SoftwareID, QStringLiteral("11"));
  EXPECT_EQ(config.GUIBehaviour, 2445u);
  // GUIBehaviour depends on the interface name passed at start-up: the default name gives 2445 and
  // X_R gives 367. X_R shares nothing with the edition's name except the final R, so a comparison
  // with the full clearing name would not pass here.
  EXPECT_EQ(CurrencyEditionConfig(CurrencyStartupValues(QStringLiteral("X_R"))).GUIBehaviour, 367u);
}

TEST(CurrencyDialogs, ClassesByInstrument) {
  struct TCase {
    char Instr;
    uint32_t Methods;
    bool Dual;
    const char* Order;
    const char* Negdeal;
  };
  // The instrument picks the dialog pair and Dual swaps the Trans class for the Dual one. The
  // negotiated-deal dialog also needs bit 4 in Methods: 'C' with 5 (4 + 1) has one, 'W' with 3 (2
  // + 1) has none. The order dialog never sees Methods, so 'C' with 0 still names one. An unknown
  // instrument '?' gives an empty name for both.
  const TCase cases[] = {
      {'?', 4, false, "", ""},
      {'?', 4, true, "", ""},
      {'W', 4, false, "TdlgTransOrderSwap", "TdlgTransNegdealSwap"},
      {'W', 4, true, "TdlgDualOrderSwap", "TdlgDualNegdealSwap"},
      {'W', 3, false, "TdlgTransOrderSwap", ""}, // no negotiated-deal method, even for a swap
      {'C', 5, false, "TdlgTransOrder", "TdlgTransNegdeal"},
      {'C', 4, true, "TdlgDualOrder", "TdlgDualNegdeal"},
      {'C', 0, false, "TdlgTransOrder", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CurrencyOrderDialogClass(QLatin1Char(c.Instr), c.Dual), QLatin1String(c.Order))
        << c.Instr << c.Methods << c.Dual;
    EXPECT_EQ(CurrencyNegdealDialogClass(QLatin1Char(c.Instr), c.Methods, c.Dual),
              QLatin1String(c.Negdeal))
        << c.Instr << c.Methods << c.Dual;
  }
}

TEST(CurrencyOrderTypes, MethodsPrefixSuffixAndFilter) {
  struct TCase {
    uint32_t Methods;
    char Instr;
    bool Admin;
    QStringList Expected;
  };
  // A name is put together as prefix, base, suffix: methods 1 | 4 with 'W' and an administrator
  // give OPR_ + ORDER + _SWAP, then OPR_ + NEGDEAL + _SWAP. Bits 1, 2 and 16777216 each give ORDER
  // on their own, so a test of the lowest bit alone would miss two of them. The lists are compared
  // in order: order, negotiated deal, transfer. No method gives an empty list even with the
  // administrator's prefix.
  const TCase cases[] = {
      {1, 'C', false, {"ORDER"}},
      {2, 'C', false, {"ORDER"}},
      {16777216, 'C', false, {"ORDER"}},
      {4, 'C', false, {"NEGDEAL"}},
      {8, 'C', false, {"COMPLEX_TRANSFER"}},
      {1 | 4 | 8, 'C', true, {"OPR_ORDER", "OPR_NEGDEAL", "OPR_COMPLEX_TRANSFER"}},
      {1 | 4, 'W', true, {"OPR_ORDER_SWAP", "OPR_NEGDEAL_SWAP"}},
      {1 | 4, 'W', false, {"ORDER_SWAP", "NEGDEAL_SWAP"}},
      {0, 'C', true, {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CurrencyOrderTypes(c.Methods, QLatin1Char(c.Instr), c.Admin), c.Expected)
        << c.Methods << c.Instr << c.Admin;
  // A filter passing only the received negotiated deals lets NEGDEAL in and nothing else.
  const auto onlyReceived = [](const QString& action) {
    return action == QLatin1String("ReceivedNegdeals");
  };
  EXPECT_EQ(CurrencyOrderTypes(1 | 4 | 8, QLatin1Char('C'), false, onlyReceived),
            QStringList{QStringLiteral("NEGDEAL")});
}

TEST(CurrencySystemNotice, OnlyTheSystemSender) {
  struct TCase {
    const char* Sender;
    const char* Text;
    int Kind;
  };
  // Kind 1 needs both words, in either order: "сессия Завершена" counts, "Завершена загрузка" does
  // not. Kind 2 is the new risk-parameter text and 0 is any text without a notice. The sender is
  // compared with its case, so "system" gives 0 for a text that "System" turns into 1.
  const TCase cases[] = {
      {"System", "Завершена торговая сессия", 1},
      {"System", "сессия Завершена", 1},
      {"System", "Завершена загрузка", 0},
      {"System", "Новые значения риск-параметров получены", 2},
      {"System", "Hello", 0},
      {"Trader1", "Завершена торговая сессия", 0},
      {"system", "Завершена торговая сессия", 0},
      {"Trader1", "Новые значения риск-параметров", 0},
  };
  // The literals hold Cyrillic text, so they are read as UTF-8; fromLatin1 would make a separate
  // character of every byte and no text would match.
  for (const TCase& c : cases)
    EXPECT_EQ(CurrencySystemNoticeKind(QString::fromUtf8(c.Sender), QString::fromUtf8(c.Text)),
              c.Kind)
        << c.Sender << " " << c.Text;
}

TEST(CurrencyOrderPackets, KindsFieldsAndAdministrator) {
  const auto all = [](const QString&) { return true; };
  // Flags 0 and a filter that accepts every action give the full list. The size is asserted before
  // the elements are indexed, because a shorter vector would be read past its end below.
  const std::vector<TOrderPacketKind> plain = CurrencyOrderPackets(false, 0, all);
  ASSERT_EQ(plain.size(), 5u);
  const int ids[] = {1000, 1100, 1200, 1300, 1400};
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(plain[i].Id, ids[i]);
  EXPECT_EQ(plain[0].Transaction, QStringLiteral("ORDER"));
  EXPECT_EQ(plain[0].PacketTable, QStringLiteral("SYS_PKT_ORDER"));
  EXPECT_EQ(plain[0].DialogClass, QStringLiteral("TdlgTransOrder"));
  EXPECT_EQ(plain[1].DialogClass, QStringLiteral("TdlgTransOrderSwap"));
  EXPECT_EQ(plain[2].DialogClass, QStringLiteral("TdlgTransNegdeal"));
  EXPECT_EQ(plain[3].DialogClass, QStringLiteral("TdlgTransNegdealSwap"));
  EXPECT_EQ(plain[2].AcceptAction, QStringLiteral("NegdealAccept"));
  EXPECT_TRUE(plain[0].AcceptAction.isEmpty());
  // This full text fixes the field order as well as the field set. With flags 0 the account part
  // shrinks to BROKERREF, which sits between LIFETIME and CCPTRADETYPE.
  EXPECT_EQ(plain[0].Fields, QStringLiteral("SECCODE,SECBOARD,BUYSELL,PRICE,QUANTITY,HIDDEN,"
                                            "MKTLIMIT,SPLITFLAG,IMMCANCEL,PRICEYIELDENTERTYPE,"
                                            "LIFETIME,BROKERREF,CCPTRADETYPE"));

  struct TCase {
    uint32_t Flags;
    const char* OrderAccount;
    const char* NegdealAccount;
  };
  // Bit 2 puts the three trading-account fields before BROKERREF in orders and negotiated deals
  // alike. Bit 4 adds SETTLECODE to negotiated deals only. The bits combine, with the settlement
  // code first: 6 = 2 + 4 gives SETTLECODE,TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF for a deal,
  // while the order part is the same as with 2.
  const TCase cases[] = {
      {0, "BROKERREF", "BROKERREF"},
      {2, "TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF", "TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF"},
      {4, "BROKERREF", "SETTLECODE,BROKERREF"},
      {6, "TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF",
       "SETTLECODE,TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF"},
  };
  for (const TCase& c : cases) {
    // The swap kinds 1 and 3 are checked against the whole field text, with the account part set
    // into %1. The swap order has a shorter list than the ordinary one: no MKTLIMIT, SPLITFLAG,
    // IMMCANCEL or PRICEYIELDENTERTYPE.
    const auto kinds = CurrencyOrderPackets(false, c.Flags, all);
    EXPECT_EQ(kinds[1].Fields, QStringLiteral("SECCODE,SECBOARD,BUYSELL,PRICE,QUANTITY,HIDDEN,"
                                              "LIFETIME,%1,CCPTRADETYPE")
                                   .arg(QLatin1String(c.OrderAccount)))
        << c.Flags;
    EXPECT_EQ(kinds[3].Fields, QStringLiteral("ACCEPTEDORDERNO,SECCODE,SECBOARD,BUYSELL,CPFIRMID,"
                                              "PRICE,BASEPRICE,QUANTITY,%1,MATCHREF,CCPTRADETYPE")
                                   .arg(QLatin1String(c.NegdealAccount)))
        << c.Flags;
    // The transfer kind has no account part to fill.
    EXPECT_FALSE(kinds[4].Fields.contains(QLatin1Char('%'))) << c.Flags;
  }

  // For an administrator OPR_ goes into both the transaction and the table name, after SYS_PKT_ in
  // the latter, and the order's fields start with USERFIRMID.
  const auto admin = CurrencyOrderPackets(true, 2, all);
  EXPECT_EQ(admin[0].Transaction, QStringLiteral("OPR_ORDER"));
  EXPECT_EQ(admin[0].PacketTable, QStringLiteral("SYS_PKT_OPR_ORDER"));
  EXPECT_TRUE(admin[0].Fields.startsWith(QLatin1String("USERFIRMID,SECCODE,")));
  EXPECT_EQ(admin[4].PacketTable, QStringLiteral("SYS_PKT_OPR_COMPLEX_TRANSFER"));

  // A kind whose menu action is not accessible is left out; the order stays.
  const auto noSwaps = [](const QString& action) {
    return action != QLatin1String("OrderSwapMenu") && action != QLatin1String("NegdealSwapMenu");
  };
  // Dropping two of five kinds leaves three, and each keeps its own id: the negotiated deal moves
  // from index 2 to index 1 but stays 1200. Code that looks up a kind must therefore go by Id and
  // not by position.
  const auto some = CurrencyOrderPackets(false, 0, noSwaps);
  ASSERT_EQ(some.size(), 3u);
  EXPECT_EQ(some[0].Id, 1000);
  EXPECT_EQ(some[1].Id, 1200);
  EXPECT_EQ(some[2].Id, 1400);
}

TEST(CurrencyActionPresence, PositionsBankAccountsAndAdministrator) {
  struct TCase {
    const char* Name;
    TPresenceFacts Facts;
    std::set<QString> Present;
    std::set<QString> Absent;
  };
  TPresenceFacts noGroup;
  TPresenceFacts group;
  group.PositionsHavePosnGroup = true;
  TPresenceFacts adminOwnFirm;
  adminOwnFirm.Administrator = true;
  adminOwnFirm.LoadAllPositions = false;
  // Copied after both administrator settings are made, so this case differs from adminOwnFirm by
  // the position group alone; swapFirm is built from group in the same way.
  TPresenceFacts adminGroup = adminOwnFirm;
  adminGroup.PositionsHavePosnGroup = true;
  TPresenceFacts bank;
  bank.HasBankAcc = true;
  TPresenceFacts swapFirm = group;
  swapFirm.SpecialFirm = true;
  // Each row lists only the actions its facts decide. The group column exchanges the plain
  // position windows for the ones by limits, assets and securities. The firm-wide FirmPosBySwap is
  // there for an administrator with the group even without SpecialFirm, while PosBySwap needs
  // SpecialFirm.
  const TCase cases[] = {
      {"no POSNGROUP",
       noGroup,
       {"Positions", "SecPos", "FirmPositions", "FirmSecPos", "RmPosn", "RmHold", "Provision"},
       {"PosByLimits", "PosByAssets", "PosBySecs", "FirmPosByLimits", "PosBySwap", "BankAcc",
        "CalcPlannedOps"}},
      {"POSNGROUP",
       group,
       {"PosByLimits", "PosByAssets", "PosBySecs", "FirmPosByLimits", "RmPriceRange"},
       {"Positions", "SecPos", "FirmPositions", "FirmSecPos", "PosBySwap", "FirmPosBySwap"}},
      {"administrator not loading all positions",
       adminOwnFirm,
       {"SecPos", "FirmRmPosn"},
       {"Positions", "RmPosn", "RmHold", "FirmRmHold"}},
      {"administrator with POSNGROUP",
       adminGroup,
       {"FirmPosByLimits", "FirmPosBySwap"},
       {"PosByLimits", "PosBySwap"}},
      {"BANKACC",
       bank,
       {"BankAcc", "FirmBankAcc", "CalcPlannedOps", "CalcWdAssetsMultipleCurrs",
        "CalcWdAssetsSingleCurr"},
       {}},
      {"swap firm", swapFirm, {"PosBySwap", "FirmPosBySwap"}, {}},
  };
  for (const TCase& c : cases) {
    const std::map<QString, bool> presence = CurrencyActionPresence(c.Facts);
    for (const QString& action : c.Present) {
      // The key is asserted first because map::at throws for a missing one, which would end the
      // test without naming the action.
      ASSERT_TRUE(presence.count(action)) << c.Name << " " << action.toStdString();
      EXPECT_TRUE(presence.at(action)) << c.Name << " " << action.toStdString();
    }
    for (const QString& action : c.Absent) {
      // An absent action must still be in the map, with false as its value. A key that is simply
      // left out fails here, so the function has to decide on every action listed.
      ASSERT_TRUE(presence.count(action)) << c.Name << " " << action.toStdString();
      EXPECT_FALSE(presence.at(action)) << c.Name << " " << action.toStdString();
    }
  }
  EXPECT_TRUE(CurrencySwapPositionsFirm(QStringLiteral("MB0350000000")));
  EXPECT_TRUE(CurrencySwapPositionsFirm(QStringLiteral("MB0777700000")));
  EXPECT_FALSE(CurrencySwapPositionsFirm(QStringLiteral("MU0001")));
}

TEST(CurrencyNegdealWindows, SeparateForEveryoneButAnAdministratorWhoChoosesOne) {
  // The one combination with a single window: an administrator who did not ask for separate ones.
  // The combined window and the sent/received pair exclude each other, so all three flags are
  // checked in both branches.
  const TNegdealWindows adminOne = CurrencyNegdealWindows(true, false);
  EXPECT_TRUE(adminOne.Negdeals);
  EXPECT_FALSE(adminOne.SentNegdeals);
  EXPECT_FALSE(adminOne.ReceivedNegdeals);
  for (const auto& [admin, separate] :
       {std::pair{true, true}, std::pair{false, false}, std::pair{false, true}}) {
    const TNegdealWindows w = CurrencyNegdealWindows(admin, separate);
    EXPECT_FALSE(w.Negdeals);
    EXPECT_TRUE(w.SentNegdeals);
    EXPECT_TRUE(w.ReceivedNegdeals);
  }
}

TEST(CurrencyRecvNegdealsRule, AppliesOnlyOnChange) {
  TRecvNegdealsRule rule;
  // The first application always sets the parameter: hidden by status while the option is off.
  EXPECT_EQ(rule.Apply(false), std::optional<bool>(true));
  // The rule remembers the last option it applied, so the calls must stay in this order on one
  // object. A repeated option gives nullopt, meaning there is nothing to set, and a changed one
  // gives the inverted value: option on, parameter false.
  EXPECT_EQ(rule.Apply(false), std::nullopt);
  EXPECT_EQ(rule.Apply(true), std::optional<bool>(false));
  EXPECT_EQ(rule.Apply(true), std::nullopt);
  EXPECT_EQ(rule.Apply(false), std::optional<bool>(true));
}

TEST(CurrencyRowAmount, ExactProductAndKeptAmount) {
  // 0.1 lots of 1000 would not be exact in binary; the decimal product is.
  const auto amount = CurrencyRowAmount(true, TFixed::Parse(QStringLiteral("3.3")),
                                        TFixed::Parse(QStringLiteral("0.1")));
  // Asserted before the dereference, since reading an empty optional is undefined. 3.3 × 0.1 must
  // come out as 0.33 both as a value and as text, without trailing digits.
  ASSERT_TRUE(amount);
  EXPECT_EQ(*amount, TFixed::Parse(QStringLiteral("0.33")));
  EXPECT_EQ(amount->ToString(), QStringLiteral("0.33"));
  // With the flag off there is no new amount, even though both factors are usable; nullopt tells
  // the caller to leave the row's amount as it is.
  EXPECT_EQ(CurrencyRowAmount(false, TFixed(5), TFixed(1000)), std::nullopt);
}

} // namespace

TEST(CurrencyMainBounds, TextReadsBackAndOtherTextsAreRefused) {
  // The second rectangle has a negative left and top, as a window on a display left of the main
  // one has, so a sign must survive the round trip together with the maximized flag.
  for (const TMainBounds& bounds : {TMainBounds{TRect::Bounds(120, 60, 1024, 700), false},
                                    TMainBounds{TRect::Bounds(-1800, -20, 1600, 900), true}}) {
    const QString text = MainBoundsText(bounds);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ReadMainBounds(text), bounds);
  }
  // The text is left, top, width, height and the maximized flag as 0 or 1. The third and fourth
  // numbers are sizes, not the right and bottom edges. Blanks around a number are accepted on
  // reading though never written.
  EXPECT_EQ(MainBoundsText({TRect::Bounds(120, 60, 1024, 700), true}),
            QStringLiteral("120,60,1024,700,1"));
  EXPECT_EQ(ReadMainBounds(QStringLiteral(" 5, 6 ,7,8 , 0")),
            TMainBounds({TRect::Bounds(5, 6, 7, 8), false}));

  // Exactly five whole numbers are accepted, with a flag of 0 or 1 and a width and height above
  // zero. Large values are refused too: 120 + 2147483647 would overflow a 32-bit right edge,
  // 99999999999 does not fit 32 bits at all, and 100001 fits but is still out of range as a
  // coordinate. A refused text gives no value rather than a partly filled one.
  for (const char* text :
       {"", "120,60,1024,700", "120,60,1024,700,1,2", "120,60,wide,700,0", "120,60,1024,700,2",
        "120,60,1024,700,yes", "120,60,0,700,0", "120,60,1024,-5,0", "1.5,60,1024,700,0",
        "100001,60,1024,700,0", "120,60,2147483647,700,0", "120,60,99999999999,700,0",
        "<Bounds x=\"1\"/>"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadMainBounds(QString::fromLatin1(text)).has_value());
  }
}

TEST(CurrencyMainBounds, PlacedOnTheWorkAreaItSharesMost) {
  // A landscape display with a task bar at the bottom, a second one to its right whose work
  // area starts below a top bar.
  tt_test::TFakeScreens screens;
  // Each display is given as its full rectangle and then its work area, in edges rather than
  // sizes. The first is marked as the main one and has 40 pixels less at the bottom; the second
  // loses 30 at the top.
  screens.Add({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true)
      .Add({1920, 0, 3200, 1024}, {1920, 30, 3200, 1024});
  struct TCase {
    const char* name;
    TRect saved;
    TRect placed;
  };
  // The window is moved inside the chosen work area and shrunk only if it does not fit. Over the
  // task bar, 700 + 600 = 1300 passes 1040, so top becomes 1040 - 600 = 440. At left 1800 with
  // width 900, 120 columns lie on the first display and 780 on the second, so it goes to 1920, 30.
  // One shared pixel is enough to choose a display. A window only on the task bar shares nothing
  // with a work area and takes the main display's whole one, as one off every display does.
  const TCase cases[] = {
      {"inside the first", TRect::Bounds(100, 50, 800, 600), TRect::Bounds(100, 50, 800, 600)},
      {"inside the second", TRect::Bounds(2000, 100, 900, 700), TRect::Bounds(2000, 100, 900, 700)},
      {"over the task bar", TRect::Bounds(100, 700, 800, 600), TRect::Bounds(100, 440, 800, 600)},
      {"above and left", TRect::Bounds(-300, -40, 800, 600), TRect::Bounds(0, 0, 800, 600)},
      {"mostly on the second", TRect::Bounds(1800, 0, 900, 700), TRect::Bounds(1920, 30, 900, 700)},
      {"larger than the work area", TRect::Bounds(-10, -10, 2500, 1500),
       TRect::Bounds(0, 0, 1920, 1040)},
      {"a pixel on the second", TRect::Bounds(3199, 1023, 400, 300),
       TRect::Bounds(2800, 724, 400, 300)},
      {"off every display", TRect::Bounds(5000, 5000, 400, 300), TRect(0, 0, 1920, 1040)},
      {"only on a task bar", TRect::Bounds(100, 1040, 400, 40), TRect(0, 0, 1920, 1040)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The maximized flag must pass through unchanged and must not alter the normal rectangle,
    // which is the place the window returns to when restored.
    for (const bool maximized : {false, true}) {
      const TMainBounds placed = PlaceMainBounds({c.saved, maximized}, screens);
      EXPECT_EQ(placed.Normal, c.placed);
      EXPECT_EQ(placed.Maximized, maximized);
    }
  }

  // Without any display the saved place stays.
  tt_test::TFakeScreens none;
  // The same rectangle went to the main work area in the table above, so this shows that the
  // fallback needs at least one display.
  const TMainBounds saved{TRect::Bounds(5000, 5000, 400, 300), false};
  EXPECT_EQ(PlaceMainBounds(saved, none), saved);
}
