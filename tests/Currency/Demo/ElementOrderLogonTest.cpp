// An order dialog assembled from the element frames on the real main window logged on to the
// local exchange: the security element lists the boards the dialog's order methods allow and
// the board's securities, under the edition's rule that a single row is not offered for a
// change; the order conditions follow the board; a limit order and a market order reach the
// exchange with their letters, the market order without a price. The multi-board levels list
// the session's markets, boards and unique securities.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ElementOrderDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemIdMBISecFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

TdlgElementOrder* OpenDialog() {
  const auto& dialogs = TdlgBaseTransaction::Dialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (auto* dialog = dynamic_cast<TdlgElementOrder*>(*it))
      return dialog;
  return nullptr;
}

bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

// Our own orders in ORDERS: "SIDE MKTLIMIT PRICE QUANTITY IMMCANCEL".
QStringList OwnOrders(TfmMain& core) {
  QStringList out;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    const TRvsRecordHelper cells(orders->Records()->Records(i));
    if (cells.AsString(S("USERID")) != S("MU0001"))
      continue;
    out << QStringList{cells.AsString(S("BUYSELL")), cells.AsString(S("MKTLIMIT")),
                       FixedToStr(cells.AsFixed(S("PRICE"))), cells.AsString(S("QUANTITY"))}
               .join(u' ');
  }
  return out;
}

// The fields of the exchange's last ORDER.
QString LastOrderFields(TDemoRun& run) {
  QFile file(QString::fromStdString(run.Sim().LogPath()));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QString fields;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    if (const qsizetype at = line.indexOf(S("transaction ORDER fields ")); at >= 0)
      fields = line.mid(at + 25).trimmed();
  return fields;
}

// Types the quantity as a user does and presses OK.
void TypeAndPressOk(TfmTransDialog* window, TdlgElementOrder* dialog, const QString& quantity) {
  auto* edit = qobject_cast<QLineEdit*>(window->WidgetOf(dialog->Quantity->Edit()));
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, quantity);
  auto* ok = qobject_cast<QPushButton*>(window->WidgetOf(dialog->Ok()));
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 5000));
  QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

TEST(ElementOrderLogon, TheSecurityAndConditionElementsTradeWithTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ElementOrderClass();
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });

  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("MKTLIMIT"), Variant(S("L")));
  params.Put(S("PRICE"), Variant(S("92.1")));
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgElementOrder"), &params), 15);
  QPointer<TdlgElementOrder> dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // The exchange's three boards, the chosen one's eight securities, the chosen security with
  // its settlement code; the edition offers no change of a combo with a single row.
  TfrmTransElemSecSettl* sec = dialog->Sec;
  EXPECT_FALSE(SingleSecurityLookupEnabled());
  EXPECT_EQ(sec->lcBoard()->RowCount(), 3);
  EXPECT_EQ(VarToStr(sec->lcBoard()->KeyValue()), S("CETS"));
  EXPECT_TRUE(sec->lcBoard()->Enabled());
  EXPECT_EQ(sec->lcSec()->RowCount(), 8);
  EXPECT_EQ(sec->edSettlecode()->Text(), S("T1"));
  // Limit and market orders, neither weighted-average orders nor a queue for the remainder.
  EXPECT_EQ(dialog->CurrentOrderMethods() & 0x01002003u, 3u);
  auto* securities = qobject_cast<QComboBox*>(window->WidgetOf(sec->lcSec()));
  ASSERT_TRUE(securities);
  EXPECT_EQ(securities->count(), 8);
  EXPECT_TRUE(securities->currentText().startsWith(S("USDRUB_TOM")))
      << securities->currentText().toStdString();
  // The board allows limit and market orders only.
  EXPECT_TRUE(dialog->Type->OptionLimit()->Checked());
  EXPECT_FALSE(dialog->Type->OptionWaPrice()->Enabled());
  EXPECT_FALSE(dialog->Remainder->OptionQueue()->Enabled());

  // The user picks the negotiated-deals board in the window: its securities follow.
  auto* boards = qobject_cast<QComboBox*>(window->WidgetOf(sec->lcBoard()));
  ASSERT_TRUE(boards);
  const int negotiated = boards->findText(S("Currency: negotiated deals"), Qt::MatchStartsWith);
  ASSERT_GE(negotiated, 0);
  boards->setCurrentIndex(negotiated);
  emit boards->activated(negotiated);
  EXPECT_EQ(dialog->CurrentBoard(), S("CNGD"));
  EXPECT_EQ(sec->lcSec()->RowCount(), 4);
  // Security first: with no board, leaving the security box offers the boards that trade it.
  sec->lcBoard()->ClearRow();
  EXPECT_EQ(sec->lcSec()->RowCount(), 8);
  const int yuan = securities->findText(S("CNYRUB_TOM"), Qt::MatchStartsWith);
  ASSERT_GE(yuan, 0);
  securities->setFocus();
  securities->setCurrentIndex(yuan);
  emit securities->activated(yuan);
  EXPECT_EQ(sec->SelectionMode(), smSecThenBoard);
  EXPECT_EQ(sec->lcBoard()->RowCount(), 2);
  auto* quantityEdit = qobject_cast<QLineEdit*>(window->WidgetOf(dialog->Quantity->Edit()));
  ASSERT_TRUE(quantityEdit);
  quantityEdit->setFocus();
  EXPECT_TRUE(sec->lcBoard()->Dropped());
  boards->hidePopup();
  const int system = boards->findText(S("Currency: system trades"), Qt::MatchStartsWith);
  boards->setCurrentIndex(system);
  emit boards->activated(system);
  sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ(dialog->CurrentBoard(), S("CETS"));

  dialogs.Answer(mrOk);
  TypeAndPressOk(window, dialog, S("2"));
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000)) << dialogs.Pending();
  EXPECT_TRUE(PumpUntil([&] { return OwnOrders(core).contains(S("B L 92.1000 2")); }, 20000))
      << OwnOrders(core).join(u'\n').toStdString();
  EXPECT_TRUE(LastOrderFields(run).contains(S("PRICE")));

  // A market order: no price; withdrawing the remainder is not offered for it.
  TRvsParams market;
  market.Put(S("SECBOARD"), Variant(S("CETS")));
  market.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  market.Put(S("BUYSELL"), Variant(S("S")));
  market.Put(S("MKTLIMIT"), Variant(S("M")));
  market.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgElementOrder"), &market), 15);
  dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  EXPECT_TRUE(dialog->Type->OptionMarket()->Checked());
  EXPECT_FALSE(dialog->Remainder->OptionWithdraw()->Enabled());
  dialogs.Answer(mrOk);
  TypeAndPressOk(window, dialog, S("1"));
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000)) << dialogs.Pending();
  const QString fields = LastOrderFields(run);
  EXPECT_TRUE(fields.contains(S("MKTLIMIT"))) << fields.toStdString();
  EXPECT_FALSE(fields.split(u',').contains(S("PRICE"))) << fields.toStdString();
  EXPECT_EQ(dialogs.Pending(), 0u);
  SetTransactionConfirmation(previous);
}

namespace {

// A firm suspension's levels: the firm or trader, then market, board, instrument group and
// security, each optional.
class TdlgLevels : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  TfrmTransElemIdMBISec* Levels = nullptr;

 protected:
  void BuildForm() override { Levels = Add<TfrmTransElemIdMBISec>(); }
};

class TLevelsMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgLevels"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgLevels(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(), nullptr);
  }
};

} // namespace

TEST(ElementOrderLogon, TheMultiBoardLevelsListTheSessionsTables) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  const TLevelsMeta meta;
  std::unique_ptr<TdlgLevels> dialog(
      static_cast<TdlgLevels*>(TdlgBaseTransaction::Create(meta, &core, core.Store(), dmEnter)));
  TRvsParams params;
  params.Put(S("FIRMID"), Variant(S("MB0002")));
  params.Put(S("BOARDID"), Variant(S("CNGD")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  dialog->RestoreParams(&params);
  TfrmTransElemIdMBISec* levels = dialog->Levels;
  EXPECT_EQ(levels->lcId()->Caption(), S("Firm:"));
  EXPECT_EQ(VarToStr(levels->lcId()->KeyValue()).trimmed(), S("MB0002"));
  EXPECT_GE(levels->lcId()->RowCount(), 2);
  EXPECT_EQ(levels->lcMarket()->RowCount(), 1);
  EXPECT_EQ(levels->lcBoard()->RowCount(), 3);
  // This market has no instrument groups: the level is not offered.
  EXPECT_FALSE(levels->lcInstr()->Visible());
  EXPECT_FALSE(levels->lcInstr()->Enabled());
  TRvsTable* secUniq = core.Store()->Tables()->FindTable(S("SECUNIQ"));
  EXPECT_EQ(levels->lcSec()->RowCount(), secUniq ? secUniq->Records()->Count() : 0);
  // Board and security only: one SECUNIQ value for the suspension.
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  PackSecUniq(&gathered);
  EXPECT_EQ(VarToStr(gathered.Get(S("FIRMID"))).trimmed(), S("MB0002"));
  if (secUniq && secUniq->Records()->Count() > 0)
    EXPECT_EQ(VarToStr(gathered.Get(S("SECUNIQ"))), S("0CNGDUSD000UTSTOM"));
  // The market alone clears the board and security.
  levels->lcMarket()->SelectRow(0);
  EXPECT_FALSE(levels->lcBoard()->HasRow());
  EXPECT_FALSE(levels->lcSec()->HasRow());
}
