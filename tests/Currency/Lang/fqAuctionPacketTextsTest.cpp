// The auction packet dialog's texts in the edition's Russian pack: the caption, the group, the
// labels, the tabs, and the hint and counter with their plural forms.

#include "Core/Packets/zoOrderPackets.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/EditionStart.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Checks the Russian texts of the auction packet dialog, with the counts that choose their plural
// forms. The fixture starts the edition once, fills a store with boards, securities, accounts and
// deals, and installs a fake port as the dialogs' default manager. The test switches the language
// before it creates the dialog, enters a cut-off price and a quantity, and lets one timer call
// refresh the hint and the counter. The destructor puts back English and removes the manager, as
// both outlive the fixture.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's orders carry client codes: the dialog waits for no default account.
class TAuctionPort : public TFakeElemPort {
 public:
  // CLIENTCODE is listed for ORDER alone; other transactions get just the five common fields.
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{S("BUYSELL"), S("SECBOARD"), S("SECCODE"), S("PRICE"), S("QUANTITY")};
    if (name == u"ORDER")
      fields << S("CLIENTCODE");
    return fields;
  }
};

struct AuctionPacketTexts : ::testing::Test {
  static void SetUpTestSuite() { StartEditionOnce(); }
  AuctionPacketTexts() {
    RegisterFixedVariantType();
    // The port is a member and so exists already, but the manager keeps a bare pointer to it. The
    // destructor must clear that pointer before the members are destroyed.
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    port.FirmID = S("MZ0000200000");
    port.OrderMethods = {{S("ACBT"), 4u}, {S("AUCB"), 4u}, {S("CETS"), 3u}};
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Row({"MZ0000200001", "MZ0000200000", "Bank", "MZ02BA01"});
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"ACBT", "CB auctions"}).Row({"AUCB", "CB auctions (CCP)"}).Row({"CETS", "Sys"});
    // CurrencyPairColumns supplies the first nine columns, and the four added here take the last
    // four values of each row: type, decimals, price step and lot size. A change of columns must
    // be matched in the rows below.
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("LOTSIZE", dtInteger)
        .Key("SECBOARD,SECCODE");
    for (const char* board : {"ACBT", "AUCB", "CETS"})
      secs.Row({board, "USD000UTSTOM", "USDRUB_TOM", true, 2.0, "USD", "RUB", "USD/RUB", "TOM", "C",
                int32_t(4), 0.0001, int32_t(1000)});
    secs.Row({"AUCB", "USD000TODTOM", "USDRUB_TODTOM", true, 2.0, "USD", "RUB", "USD/RUB", "TDTM",
              "W", int32_t(4), 0.0001, int32_t(1000)});
    deals.Chars("DEALNO", 10)
        .Chars("FIRMID", 12)
        .Chars("CPFIRMID", 12)
        .Column("PRICE", dtDouble)
        .Column("QUANTITY", dtInteger)
        .Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("STATUS", 1)
        .Chars("BUYSELL", 1)
        .Column("BALANCE", dtInteger)
        .Key("DEALNO");
    // The bank buys on ACBT: the sells to the bank's pseudo firm or to the bank, in no order.
    Deal("1", "MB0002", kPseudo, 10.00, 50, "ACBT", "O", "S");
    // Addressed to the bank by its own code instead of a pseudo firm, and the cheapest of the four
    // sells.
    Deal("2", "MB0003", "MZ0000200000", 9.90, 30, "ACBT", "O", "S");
    Deal("3", "MB0002", kPseudo, 10.10, 20, "ACBT", "O", "S");
    Deal("4", "MB0003", kPseudo, 10.00, 40, "ACBT", "O", "S");
    // Left out: withdrawn, addressed to another firm, another board, the bank's own side.
    Deal("5", "MB0002", kPseudo, 9.00, 10, "ACBT", "W", "S");
    // Like the other left-out sells it is priced at 9.00, below the cut-off, so one let in by
    // mistake would change the counts.
    Deal("6", "MB0002", "MB0001", 9.00, 10, "ACBT", "O", "S");
    Deal("7", "MB0002", kPseudo, 9.00, 10, "AUCB", "O", "S");
    // The buys the bank sells to.
    Deal("8", "MB0002", kPseudo, 10.20, 5, "ACBT", "O", "B");
    // Deals on the buy side must not be counted here, since the test's packet is itself a buy.
    Deal("9", "MB0003", kPseudo, 10.40, 7, "ACBT", "O", "B");
    session.UserFirm = S("MZ0000200000");
    // The deals use only the first of these two names, the one in kPseudo.
    session.PseudoFirms = {S("*ЦБ"), S("*Всем")};
  }
  ~AuctionPacketTexts() override {
    Translator().SetLanguage(S("English"));
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
  }

  // The quantity is written twice, the second time as BALANCE, so each deal starts wholly
  // unfilled. `cpFirm` goes through S because it can hold Cyrillic letters in UTF-8.
  void Deal(const char* no, const char* firm, const char* cpFirm, double price, int quantity,
            const char* board, const char* status, const char* side) {
    deals.Row({no, firm, S(cpFirm), price, int32_t(quantity), board, "USD000UTSTOM", status, side,
               int32_t(quantity)});
  }

  static constexpr const char* kPseudo = "*ЦБ";
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TAuctionPacketSession session;
  TAuctionPort port;
  // Declared before the tables, which are built on it and are therefore destroyed first.
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable deals{store, "NEGDEALS"};
  // The bank's trading accounts, for the account frame.
  TFixtureTable accounts{store, "TRDACC"};
};

TEST_F(AuctionPacketTexts, TheDialogSpeaksRussian) {
  // Must come before the dialog is created, so that texts set during its construction are already
  // Russian.
  Translator().SetLanguage(S("Russian"));
  // The session is handed over as a function that returns the fixture's current values, so
  // `session` must be filled and alive whenever the dialog asks.
  const TAuctionPacketMeta meta([this] { return session; });
  std::unique_ptr<TdlgAuctionPacket> dialog(static_cast<TdlgAuctionPacket*>(
      TdlgBaseTransaction::Create(meta, nullptr, &store, dmPacket)));
  dialog->SaveLastUsedParams = false;
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("ACBT")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  dialog->RestoreParams(&params);
  dialog->frmPrice()->EdPrice()->SetText(S("10.00"));
  dialog->frmQty()->EdQty()->SetText(S("100"));
  // Called directly in place of a timer tick, so the texts are refreshed without an event loop.
  dialog->TimerTimer();
  EXPECT_EQ(dialog->Caption(), S("Пакет заявок аукциона РЕПО"));
  EXPECT_EQ(dialog->MatchOrders()->Caption(), S(" Подбор заявок "));
  EXPECT_EQ(dialog->frmPrice()->PriceLabel()->Caption(), S("Цена отсечения:"));
  EXPECT_EQ(dialog->frmQty()->QtyLabel()->Caption(), S("Общее количество:"));
  EXPECT_EQ(dialog->BuySell()->Tabs().TabText(0), S("Покупка"));
  EXPECT_EQ(dialog->BuySell()->Tabs().TabText(1), S("Продажа"));
  EXPECT_EQ(dialog->SaveToFile()->Caption(), S("Сохранить в файл..."));
  // Deals 1 to 4 are the matching sells, including the one at 10.10 above the cut-off. Russian
  // uses the same noun form for 2, 3 and 4, so this text and the counter both test that form.
  EXPECT_EQ(dialog->HintMessage()->Caption(), S("Выбрано: 4 заявки."));
  // At 10.00 or less there are 30 lots at 9.90 and 50 and 40 at 10.00, 120 in all. The 100 asked
  // for need all three deals, the last one in part, and 100 lots of 1000 make 100000 USD.
  EXPECT_EQ(dialog->CounterQty()->Caption(),
            S("Будет создано: 3 заявки, всего лотов: 100 (100000 USD)"));
}

} // namespace
