// The auction packet dialog over real store tables and the fake facade: who may use it, which
// deals it lists and in what order for each side, the count that follows the edits after the
// recount's delay, the counterparty of the board without a central counterparty, and the
// swap's side texts and packet.

#include "Currency/fqAuctionPacketDialog.h"

#include "Core/Packets/zoOrderPackets.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's orders carry client codes: the dialog waits for no default account.
class TAuctionPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{S("BUYSELL"), S("SECBOARD"), S("SECCODE"), S("PRICE"), S("QUANTITY")};
    if (name == u"ORDER")
      fields << S("CLIENTCODE");
    return fields;
  }
};

struct AuctionPacketFixture : ::testing::Test {
  AuctionPacketFixture() {
    RegisterFixedVariantType();
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    port.FirmID = S("MZ0000200000");
    port.OrderMethods = {{S("ACBT"), 4u}, {S("AUCB"), 4u}, {S("CETS"), 3u}};
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"ACBT", "CB auctions"}).Row({"AUCB", "CB auctions (CCP)"}).Row({"CETS", "Sys"});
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
    Deal("2", "MB0003", "MZ0000200000", 9.90, 30, "ACBT", "O", "S");
    Deal("3", "MB0002", kPseudo, 10.10, 20, "ACBT", "O", "S");
    Deal("4", "MB0003", kPseudo, 10.00, 40, "ACBT", "O", "S");
    // Left out: withdrawn, addressed to another firm, another board, the bank's own side.
    Deal("5", "MB0002", kPseudo, 9.00, 10, "ACBT", "W", "S");
    Deal("6", "MB0002", "MB0001", 9.00, 10, "ACBT", "O", "S");
    Deal("7", "MB0002", kPseudo, 9.00, 10, "AUCB", "O", "S");
    // The buys the bank sells to.
    Deal("8", "MB0002", kPseudo, 10.20, 5, "ACBT", "O", "B");
    Deal("9", "MB0003", kPseudo, 10.40, 7, "ACBT", "O", "B");
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Row({"MZ0000200001", "MZ0000200000", "Bank", "MZ02BA01"});
    session.UserFirm = S("MZ0000200000");
    session.PseudoFirms = {S("*ЦБ"), S("*Всем")};
  }
  ~AuctionPacketFixture() override { TdlgBaseKQ::SetDefaultManager(nullptr, nullptr); }

  void Deal(const char* no, const char* firm, const char* cpFirm, double price, int quantity,
            const char* board, const char* status, const char* side) {
    deals.Row({no, firm, S(cpFirm), price, int32_t(quantity), board, "USD000UTSTOM", status, side,
               int32_t(quantity)});
  }

  std::unique_ptr<TdlgAuctionPacket> Open(const char* board, const char* side,
                                          const char* security = "USD000UTSTOM") {
    meta = std::make_unique<TAuctionPacketMeta>([this] { return session; });
    std::unique_ptr<TdlgAuctionPacket> dialog(static_cast<TdlgAuctionPacket*>(
        TdlgBaseTransaction::Create(*meta, nullptr, &store, dmPacket)));
    dialog->SaveLastUsedParams = false;
    dialog->SetPackets(&spot, &swap);
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S(board)));
    params.Put(S("SECCODE"), Variant(S(security)));
    params.Put(S("BUYSELL"), Variant(S(side)));
    dialog->RestoreParams(&params);
    return dialog;
  }

  // The listed deals' numbers.
  QStringList Listed(const TdlgAuctionPacket& dialog) {
    QStringList numbers;
    TRvsTable* table = store.FindTable(S("NEGDEALS"));
    for (uint32_t rowId : dialog.SourceList())
      numbers << VarToStr(table->Records()->FindRowID(rowId)->GetDataN(S("DEALNO"))).trimmed();
    return numbers;
  }

  static constexpr const char* kPseudo = "*ЦБ";
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TAuctionPacketSession session;
  std::unique_ptr<TAuctionPacketMeta> meta;
  TAuctionPort port;
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable deals{store, "NEGDEALS"};
  // The bank's trading accounts, for the account frame.
  TFixtureTable accounts{store, "TRDACC"};
  TOrderPacket spot{
      S("Negdeals"), S("NEGDEAL"), S("SYS_PKT_NEGDEAL"), {}, {}, nullptr, nullptr, {}, {}, {}, {}};
  TOrderPacket swap{S("Swap negdeals"),
                    S("NEGDEAL_SWAP"),
                    S("SYS_PKT_NEGDEAL_SWAP"),
                    {},
                    {},
                    nullptr,
                    nullptr,
                    {},
                    {},
                    {},
                    {}};
};

TEST(AuctionPacketAvailable, OnlyTheCentralBanksUsersWhoAreNoAdministrators) {
  struct Case {
    const char* firm;
    bool administrator;
    bool available;
  };
  const Case cases[] = {{"MZ0000200000", false, true},
                        {"MZ0000200000", true, false},
                        {"MB0001", false, false},
                        {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + (c.administrator ? " administrator" : ""));
    TAuctionPacketSession session;
    session.UserFirm = S(c.firm);
    session.Administrator = c.administrator;
    EXPECT_EQ(TdlgAuctionPacket::Available(session), c.available);
    // The command is present exactly then.
    TPresenceFacts facts;
    facts.AuctionPacketAvailable = TdlgAuctionPacket::Available(session);
    EXPECT_EQ(CurrencyActionPresence(facts).at(S("AuctionPacket")), c.available);
  }
}

TEST_F(AuctionPacketFixture, TheOtherSidesOpenDealsToTheBankBestPriceFirst) {
  auto dialog = Open("ACBT", "B");
  ASSERT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
  // The bank's firm with the session's pseudo firms, sorted.
  EXPECT_EQ(dialog->CpFirmIDList(), (QStringList{S("*Всем"), S("*ЦБ"), S("MZ0000200000")}));
  EXPECT_EQ(Listed(*dialog), (QStringList{S("2"), S("1"), S("4"), S("3")}));
  EXPECT_EQ(dialog->HintMessage()->Caption(), S("4 orders selected."));
  // The other side: the buys, dearest first.
  dialog->ToggleBuySell();
  EXPECT_EQ(dialog->GetDirection(), QLatin1Char('S'));
  EXPECT_EQ(Listed(*dialog), (QStringList{S("9"), S("8")}));
  // Under the main window's firm filter the filtered firm takes the bank's place.
  session.FirmFilter = S("MB0001");
  auto filtered = Open("ACBT", "B");
  EXPECT_EQ(filtered->CpFirmID(), S("MB0001"));
  EXPECT_EQ(Listed(*filtered), (QStringList{S("6"), S("1"), S("4"), S("3")}));
}

TEST_F(AuctionPacketFixture, TheCountFollowsTheEditsAfterTheDelay) {
  auto dialog = Open("ACBT", "B");
  // Nothing wanted yet: no deal counted and OK disabled.
  EXPECT_EQ(dialog->Count(), 0);
  EXPECT_EQ(dialog->CounterQty()->Caption(), S("0 orders to create, total lots: 0 (0 USD)"));
  EXPECT_TRUE(dialog->CounterQty()->Visible());
  EXPECT_FALSE(dialog->InputAccepted());

  dialog->frmPrice()->EdPrice()->SetText(S("10.00"));
  dialog->frmQty()->EdQty()->SetText(S("100"));
  // The recount waits for the timer.
  EXPECT_TRUE(dialog->Timer()->isActive());
  EXPECT_EQ(dialog->Timer()->interval(), 500);
  EXPECT_EQ(dialog->Count(), 0);
  dialog->TimerTimer();
  EXPECT_FALSE(dialog->Timer()->isActive());
  EXPECT_EQ(dialog->Allotment().FilteredQuantity(), 120);
  EXPECT_EQ(dialog->Count(), 3);
  EXPECT_EQ(dialog->CounterQty()->Caption(), S("3 orders to create, total lots: 100 (100000 USD)"));
  EXPECT_TRUE(dialog->InputAccepted());

  // One order.
  dialog->frmQty()->EdQty()->SetText(S("1"));
  dialog->TimerTimer();
  EXPECT_EQ(dialog->CounterQty()->Caption(), S("1 order to create, total lots: 1 (1000 USD)"));

  // The cut-off's own edit counts the filter again: at 10.10 every deal is in.
  dialog->frmPrice()->EdPrice()->SetText(S("10.10"));
  dialog->frmQty()->EdQty()->SetText(S("1000"));
  dialog->TimerTimer();
  EXPECT_EQ(dialog->Allotment().FilteredQuantity(), 140);
  EXPECT_EQ(dialog->Count(), 4);
}

TEST_F(AuctionPacketFixture, TheCounterpartyOfTheBoardWithoutCentralCounterparty) {
  for (const char* board : {"ACBT", "AUCB"}) {
    SCOPED_TRACE(board);
    auto dialog = Open(board, "B");
    // The gathering of a deal's entry.
    ASSERT_FALSE(dialog->SourceList().empty());
    TRvsParams params;
    dialog->GatherParamsFor(deals.Table()->Records()->FindRowID(dialog->SourceList().front()),
                            &params);
    const TRvsParam* cpFirm = params.Find(S("CPFIRMID"));
    if (QString::fromLatin1(board) == u"ACBT") {
      ASSERT_NE(cpFirm, nullptr);
      EXPECT_EQ(VarToStr(cpFirm->Value()), CentralBankPseudoFirm());
    } else {
      // The counterparty comes from each deal.
      EXPECT_EQ(cpFirm, nullptr);
    }
    EXPECT_EQ(VarToStr(params.Get(S("TRDACCFIRMID"))), S("MZ0000200000"));
    EXPECT_EQ(VarToStr(params.Get(S("BUYSELL"))), S("B"));
    // The cut-off and the quantity are the dialog's own names.
    EXPECT_EQ(params.Find(S("PRICE")), nullptr);
    EXPECT_EQ(params.Find(S("QUANTITY")), nullptr);
  }
}

TEST_F(AuctionPacketFixture, ASwapTakesARateAndTheSwapPacket) {
  auto spotDialog = Open("AUCB", "B");
  EXPECT_EQ(spotDialog->Packet(), &spot);
  EXPECT_FALSE(spotDialog->frmPrice()->NegativeAllowed);
  EXPECT_EQ(spotDialog->frmPrice()->RequireValue, rvNotNullOrZero);
  EXPECT_EQ(spotDialog->BuySell()->Tabs().TabText(0), S("Buy"));
  EXPECT_EQ(spotDialog->frmPrice()->PriceLabel()->Caption(), S("Cut-off price:"));

  auto dialog = Open("AUCB", "B", "USD000TODTOM");
  ASSERT_EQ(dialog->CurrentSec(), S("USD000TODTOM"));
  EXPECT_EQ(dialog->Packet(), &swap);
  EXPECT_TRUE(dialog->frmPrice()->NegativeAllowed);
  EXPECT_EQ(dialog->frmPrice()->RequireValue, rvNotNull);
  EXPECT_EQ(dialog->BuySell()->Tabs().TabText(0), S("Sell/Buy"));
  EXPECT_EQ(dialog->BuySell()->Tabs().TabText(1), S("Buy/Sell"));
  // The cut-off of a swap is a rate.
  EXPECT_EQ(dialog->frmPrice()->PriceLabel()->Caption(), S("Cut-off rate, %:"));
}

} // namespace

namespace {

// The packet of negotiated deals with its table and the accept action's references.
struct AuctionPacketFileFixture : AuctionPacketFixture {
  AuctionPacketFileFixture() {
    packetTable.Chars("ACCEPTEDORDERNO", 10)
        .Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("BUYSELL", 1)
        .Chars("CPFIRMID", 12)
        .Column("PRICE", dtDouble)
        .Column("QUANTITY", dtInteger)
        .Chars("TRDACCFIRMID", 12);
    TRvsParams templates;
    templates.Put(S("SECBOARD"), Variant(S("%SECBOARD")));
    templates.Put(S("SECCODE"), Variant(S("%SECCODE")));
    templates.Put(S("CPFIRMID"), Variant(S("%FIRMID")));
    templates.Put(S("PRICE"), Variant(S("%PRICE")));
    templates.Put(S("QUANTITY"), Variant(S("%BALANCE")));
    accept.SetParams(templates);
    kind = std::make_unique<TOrderPacket>(
        S("Negdeals"), S("NEGDEAL"), S("SYS_PKT_NEGDEAL"), QString(), QString(), &accept, nullptr,
        QString(), QString(),
        S("ACCEPTEDORDERNO,SECBOARD,SECCODE,BUYSELL,CPFIRMID,PRICE,QUANTITY,TRDACCFIRMID"),
        QString());
  }
  ~AuctionPacketFileFixture() override { TdlgBaseAcceptPacket::SetFileDialog(nullptr); }

  TFixtureTable packetTable{store, "SYS_PKT_NEGDEAL"};
  TRvsContextAction accept;
  std::unique_ptr<TOrderPacket> kind;
  ScriptedTaskDialogs dialogs;
  TempFolder folder{"auction-packet"};
};

TEST_F(AuctionPacketFileFixture, SaveToFileWritesTheAllotmentAndLeavesThePacket) {
  const QString path = QString::fromStdString(folder.File("auction.txt"));
  TdlgBaseAcceptPacket::SetFileDialog(
      [&path](QObject*, const QString&, const QString&, QString& fileName, int& filterIndex) {
        fileName = path;
        filterIndex = 2;
        return true;
      });
  auto dialog = Open("ACBT", "B");
  dialog->SetPackets(kind.get(), &swap);
  dialog->frmPrice()->EdPrice()->SetText(S("10.00"));
  dialog->frmQty()->EdQty()->SetText(S("100"));
  dialog->TimerTimer();
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->SaveToFile()->Enabled());
  dialogs.Answer(mrOk, S("3 orders"));
  dialog->SaveToFileClick();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(dialog->ModalResult(), mrClose);
  // The packet's table is as it was.
  EXPECT_EQ(packetTable.Table()->Records()->Count(), 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // One line a counter deal: the accepted deal, the allotted lots and the bank's pseudo firm
  // in the file's Windows-1251 bytes.
  const QList<QByteArray> lines = text.split('\n');
  for (const auto& [number, lots] : {std::pair{"2", "30"}, {"1", "39"}, {"4", "31"}}) {
    SCOPED_TRACE(number);
    const QByteArray start = QByteArray(number) + '\t';
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&start](const QByteArray& l) { return l.startsWith(start); });
    ASSERT_NE(line, lines.end()) << text.toStdString();
    EXPECT_TRUE(line->contains('\t' + QByteArray(lots) + '\t')) << line->toStdString();
    EXPECT_TRUE(line->contains("\t\x2A\xD6\xC1\t")) << line->toStdString();
  }
  // The deal above the cut-off is not in it.
  EXPECT_FALSE(text.contains("\n3\t")) << text.toStdString();
}

} // namespace
