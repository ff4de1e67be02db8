// The currency edition's element frames in test-registered dialogs on the main window logged
// on to the local exchange: a quick button of the security's presets fills the quantity, the
// price and the client reference are typed in, and the order reaches the exchange and shows
// in ORDERS with that quantity, price and broker reference. A negotiated deal goes to the
// counterparty picked from the exchange's firms; the exchange's deal has neither a liability
// trade type nor an addressee alias, so neither is offered nor sent.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/CurrencyElemDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Currency/fqTransElemCpFirmFrame.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Two tests that fill a transaction dialog through its real widgets and then look for the result
// in the store's tables. Each starts a TDemoRun, waits until the session is online, opens its
// dialog with a board, security, side and account, and submits through PressOk. The dialog going
// away is taken as the end of the submission; OwnOrders or OwnDeals is then polled for one exact
// line of text. Answers to message boxes are queued in ScriptedTaskDialogs before the step that
// raises them.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Runs the action updater before each check of `done`, so a condition on a button's enabled state
// sees a fresh value. Plain PumpUntil is enough for conditions on table data.
bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

// A failed ASSERT returns from this helper only; the calling test goes on to its next line.
void Type(TfmTransDialog* window, const char* name, const QString& text) {
  auto* edit = window->findChild<QLineEdit*>(S(name));
  ASSERT_NE(edit, nullptr) << name;
  // Key clicks are inserted into the text already there, so a prefilled value has to go first.
  edit->clear();
  QTest::keyClicks(edit, text);
}

// Our own orders in ORDERS: "SIDE PRICE QUANTITY BROKERREF".
QStringList OwnOrders(TfmMain& core) {
  QStringList out;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  // A table that isn't in the store yet gives an empty list, so callers can poll before it has
  // arrived.
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    const TRvsRecordHelper cells(orders->Records()->Records(i));
    // The run also streams other traders' orders; MU0001 is the user it logs on with.
    if (cells.AsString(S("USERID")) != S("MU0001"))
      continue;
    // The price is compared as formatted text: 92.45 typed in the dialog comes back as "92.4500",
    // giving a line such as "B 92.4500 10 CL01/R7".
    out << QStringList{cells.AsString(S("BUYSELL")), FixedToStr(cells.AsFixed(S("PRICE"))),
                       cells.AsString(S("QUANTITY")), cells.AsString(S("BROKERREF")).trimmed()}
               .join(u' ');
  }
  return out;
}

// Our own deals in NEGDEALS: "SIDE PRICE QUANTITY CPFIRMID".
QStringList OwnDeals(TfmMain& core) {
  QStringList out;
  TRvsTable* deals = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; deals && i < deals->Records()->Count(); ++i) {
    const TRvsRecordHelper cells(deals->Records()->Records(i));
    if (cells.AsString(S("USERID")) != S("MU0001"))
      continue;
    // The firm code is trimmed so that padding can't break the match with a line such as "S
    // 92.5500 1 MB0002".
    out << QStringList{cells.AsString(S("BUYSELL")), FixedToStr(cells.AsFixed(S("PRICE"))),
                       cells.AsString(S("QUANTITY")), cells.AsString(S("CPFIRMID")).trimmed()}
               .join(u' ');
  }
  return out;
}

void PressOk(TfmTransDialog* window, ScriptedTaskDialogs& dialogs) {
  // The confirmation handler and the "registered" answer are set before the click, because both
  // dialogs come up as a consequence of it.
  OnConfirmation([](TdlgTransConfirmation& confirmation) {
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk, S("registered"));
  auto* ok = window->findChild<QPushButton*>(S("Ok"));
  ASSERT_NE(ok, nullptr);
  // A mouse click on a disabled button does nothing, so the click waits until OK is enabled.
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
  QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

TEST(CurrencyElementsLogon, AnOrderOfTheCurrencyFramesReachesTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  // Queued before the start, so that the note shown after logging on finds its answer.
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  // Online also requires a filled SECURITIES table if there is one, which the dialog over a
  // security relies on.
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  CurrencyElemClass();

  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgCurrencyElements"), &params), 15);
  // QPointer turns null when the dialog is destroyed; the wait after PressOk uses that to see it
  // close.
  QPointer<TdlgCurrencyElements> dialog = OpenCurrencyElements(S("TdlgCurrencyElements"));
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));

  // The lot of 1 000: the buttons offer thousands of dollars; the second is 10 lots. The
  // exchange's session has no positions module: no maximum is offered.
  auto* second = window->findChild<QPushButton*>(S("QtyButton2"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(), S("10K"));
  ASSERT_TRUE(IdleUntil([&] { return second->isEnabled(); }));
  EXPECT_FALSE(dialog->Qty->CalcMaxQty()->Visible());
  QTest::mouseClick(second, Qt::LeftButton);
  // The button's caption counts dollars but the field counts lots: 10 000 / 1 000 = 10.
  EXPECT_EQ(window->findChild<QLineEdit*>(S("edQty"))->text(), S("10"));
  Type(window, "edPrice", S("92.45"));
  Type(window, "edClient", S("CL01"));
  Type(window, "edReference", S("R7"));

  PressOk(window, dialogs);
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000)) << dialogs.Pending();
  // The expected reference joins the two typed fields, client "CL01" and reference "R7", with a
  // slash.
  EXPECT_TRUE(PumpUntil([&] { return OwnOrders(core).contains(S("B 92.4500 10 CL01/R7")); }, 20000))
      << OwnOrders(core).join(u'\n').toStdString();
  // Nothing pending means that both queued answers, "logged on" and "registered", were used.
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(CurrencyElementsLogon, ADealGoesToTheCounterpartyPickedFromTheExchangesFirms) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  // Being static, the registration runs once per process, even when the test is repeated.
  static const auto kDeal =
      RegisterCurrencyElemClass(S("TdlgCurrencyDeal"), S("NEGDEAL"), [](TdlgCurrencyElements& d) {
        d.Add<TfrmTransElemFqFirm>();
        d.Add<TfrmTransElemCcpTradeType>();
        d.Add<TfrmTransElemCpUserAlias>();
      });

  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CNGD")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("S")));
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgCurrencyDeal"), &params), 15);
  QPointer<TdlgCurrencyElements> dialog = OpenCurrencyElements(S("TdlgCurrencyDeal"));
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(dialog->CurrentBoard(), S("CNGD"));

  auto* counterparty = dialog->FindFrame<TfrmTransElemFqFirm>();
  // The firms may arrive after the dialog opens, so the choice waits for at least two rows.
  ASSERT_TRUE(PumpUntil([&] { return counterparty->lcCpFirm()->RowCount() >= 2; }, 20000));
  EXPECT_TRUE(counterparty->lcCpFirm()->Enabled());
  auto* firms = qobject_cast<QComboBox*>(window->WidgetOf(counterparty->lcCpFirm()));
  ASSERT_NE(firms, nullptr);
  // Matches part of the entry's text, so an entry may show more than the code; -1 means no such
  // firm.
  const int second = firms->findText(S("MB0002"), Qt::MatchContains);
  ASSERT_GE(second, 0);
  firms->setCurrentIndex(second);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
  // to imitate the pick.
  emit firms->activated(second);
  EXPECT_EQ(VarToStr(counterparty->lcCpFirm()->KeyValue()).trimmed(), S("MB0002"));
  // The exchange's deals may be addressed to a user by alias.
  EXPECT_TRUE(dialog->FindFrame<TfrmTransElemCpUserAlias>()->edCpUserAlias()->Enabled());
  EXPECT_EQ(dialog->FindFrame<TfrmTransElemCcpTradeType>()->lcList()->RowCount(), 0);

  auto* first = window->findChild<QPushButton*>(S("QtyButton"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return first->isEnabled(); }));
  // The first preset is one lot, hence the quantity 1 in the expected deal.
  QTest::mouseClick(first, Qt::LeftButton);
  Type(window, "edPrice", S("92.55"));
  PressOk(window, dialogs);
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000)) << dialogs.Pending();
  // The test requests NEGDEALS itself once the dialog has closed. The completion event is empty,
  // so the polling below is what notices the loaded rows.
  core.Ulso()->LoadTable(S("NEGDEALS"), nullptr, true, TTarvoJobDoneEvent(), tltLoad, 0);
  EXPECT_TRUE(PumpUntil([&] { return OwnDeals(core).contains(S("S 92.5500 1 MB0002")); }, 20000))
      << OwnDeals(core).join(u'\n').toStdString();
  EXPECT_EQ(dialogs.Pending(), 0u);
}
