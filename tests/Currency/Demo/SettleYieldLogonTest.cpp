// Element frames of a test-registered dialog on the real main window logged on to the local
// exchange: the settlement-code frame asks the exchange for the chosen security's codes,
// offers them, and the negotiated deal sent with the chosen code shows in NEGDEALS with it;
// the query button on a security without codes brings the warning. The dialog also holds the
// activation-time and lifetime frames, which send nothing while they are left alone.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemActivationTimeFrame.h"
#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"
#include "Repository/TransElem/zoTransElemPriceFrame.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemYieldFrame.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Three tests each start the program against the local exchange and drive a dialog made only for
// them. A dialog's class lists its frames in a lambda and must be registered before
// ShowTransactionDialog can open it by name. OpenDialog then finds the live dialog, and the board
// and security rows are handed to it from the store. Replies come through the event loop, so the
// tests wait by pumping until a condition holds and never read a result straight after asking for
// it.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A negotiated deal: the deal's fields as test fields, the settlement code, the times.
class TSettleDealMeta : public TElemTestMeta {
 public:
  explicit TSettleDealMeta(IUlsoManager* port)
      : TElemTestMeta(
            port,
            [](TdlgBaseKQ& d) {
              d.Add<TfrmTestFields>(
                  S("frmDeal"), QStringList{S("SECBOARD"), S("SECCODE"), S("BUYSELL"), S("PRICE"),
                                            S("QUANTITY"), S("ACCOUNT"), S("CPFIRMID")});
              d.Add<TfrmTransElemSettleCodeA>()->RequireValue = rvNotNull;
              d.Add<TfrmTransElemActivationTime>();
              d.Add<TfrmTransElemLifeTime>();
            },
            nullptr, S("TdlgTestSettleDeal")) {
    // The tests go on working with the dialog after ShowTransactionDialog has returned, so it must
    // not hold that call until it closes.
    Modal = false;
  }
  // The first test looks for this name in the exchange's log, as "transaction NEGDEAL fields".
  QString DefaultTransName() const override { return S("NEGDEAL"); }
};

// An order priced by yield: the price frame and the yield frame.
class TYieldOrderMeta : public TElemTestMeta {
 public:
  // No transaction name is given here, as the test cancels this dialog and sends nothing from it.
  explicit TYieldOrderMeta(IUlsoManager* port)
      : TElemTestMeta(
            port,
            [](TdlgBaseKQ& d) {
              d.Add<TfrmTestFields>(S("frmOrder"), QStringList{S("SECBOARD"), S("SECCODE")});
              d.Add<TfrmTransElemPrice>();
              d.Add<TfrmTransElemYield>();
            },
            nullptr, S("TdlgTestYieldOrder")) {
    Modal = false;
  }
};

// Walks the list from its end, so with several test dialogs open the one listed last is found.
// Transaction dialogs of other types are skipped, and null means there is none.
TdlgElemTest* OpenDialog() {
  const auto& dialogs = TdlgBaseTransaction::Dialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (auto* dialog = dynamic_cast<TdlgElemTest*>(*it))
      return dialog;
  return nullptr;
}

// The key values follow the order of the table's key: the board alone for BOARDS, the board and
// then the code for SECURITIES. A table the store does not have gives null.
TRvsRecord* Row(TfmMain& core, const char* table, const std::vector<Variant>& key) {
  TRvsTable* found = core.Store()->Tables()->FindTable(S(table));
  return found ? found->Records()->Find(key) : nullptr;
}

// A log that cannot be opened reads as empty text. A check that something is absent would then
// pass, so it needs a check beside it that something is present.
QString SimLog(TDemoRun& run) {
  QFile file(QString::fromStdString(run.Sim().LogPath()));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the action updates before each test of the condition, so that a wait on a button's enabled
// state sees a fresh value.
bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

// Our deal in NEGDEALS with that settlement code, or null.
TRvsRecord* OwnDeal(TfmMain& core, const QString& settleCode) {
  TRvsTable* deals = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  // A missing table ends the loop at once and gives null, so callers can poll before the table
  // exists. The two firms are the logged-on one and the CPFIRMID that Open fills in.
  for (int i = 0; deals && i < deals->Records()->Count(); ++i) {
    TRvsRecord* row = deals->Records()->Records(i);
    const TRvsRecordHelper cells(row);
    if (cells.AsString(S("FIRMID")) == S("MB0001") &&
        cells.AsString(S("CPFIRMID")) == S("MB0002") &&
        cells.AsString(S("SETTLECODE")) == settleCode)
      return row;
  }
  return nullptr;
}

// Members are destroyed in reverse order, so the scripted answers go before the run that was
// started with them in place. The shell is only pointed to here.
struct TLoggedOn {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  TCurrencyShell* shell = nullptr;
  std::shared_ptr<TSettleDealMeta> meta;

  TLoggedOn() {
    // Lined up before Start, so the answer is already waiting when the logon notice appears.
    dialogs.Answer(mrCancel, S("logged on"));
    shell = &run.Start();
  }
  TfmMain& Core() const { return shell->Core(); }
  // Logs on, registers the dialog and opens it on the security.
  TdlgElemTest* Open(const char* board, const char* code) {
    // Start returns before the logon is complete, and the store's rows and the Ulso manager are
    // used only after it.
    if (!PumpUntil([&] { return run.Online(); }, 60000))
      return nullptr;
    // Registered once per logon, however often Open is called.
    if (!meta) {
      meta = std::make_shared<TSettleDealMeta>(Core().Ulso());
      RegisterTransDialogClass(meta);
    }
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S(board)));
    params.Put(S("SECCODE"), Variant(S(code)));
    params.Put(S("BUYSELL"), Variant(S("B")));
    params.Put(S("PRICE"), Variant(S("92.5")));
    params.Put(S("QUANTITY"), Variant(S("2")));
    params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
    params.Put(S("CPFIRMID"), Variant(S("MB0002")));
    if (Core().ShowTransactionDialog(S("TdlgTestSettleDeal"), &params) != 15)
      return nullptr;
    TdlgElemTest* dialog = OpenDialog();
    if (!dialog)
      return nullptr;
    // The security the dialog's fields name, as a security frame tells it.
    dialog->BoardChanged(Row(Core(), "BOARDS", {Variant(S(board))}));
    // The dialog has no security frame to announce the choice, so this call does it, after the
    // board.
    dialog->SecurityChanged(Row(Core(), "SECURITIES", {Variant(S(board)), Variant(S(code))}));
    return dialog;
  }
};

TEST(SettleYieldLogon, TheChosenSettlementCodeReachesTheExchange) {
  TLoggedOn logon;
  // QPointer becomes null when the dialog is destroyed, which is how the waits below notice that
  // it has closed.
  QPointer<TdlgElemTest> dialog = logon.Open("CNGD", "USD000UTSTOM");
  ASSERT_TRUE(dialog);
  TfmMain& core = logon.Core();
  auto* frame = dialog->FindFrame<TfrmTransElemSettleCodeA>();
  ASSERT_NE(frame, nullptr);
  // The exchange's codes of the security arrive: T0 and T1, by date.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return frame->lcSettleCode()->Items() == QStringList({S("T0"), S("T1")});
      },
      20000));
  EXPECT_TRUE(frame->QuerySecSettleCodes()->Enabled());
  EXPECT_FALSE(dialog->FindFrame<TfrmTransElemActivationTime>()->Enabled());

  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* combo = qobject_cast<QComboBox*>(window->WidgetOf(frame->lcSettleCode()));
  ASSERT_TRUE(combo);
  // The user's choice in the list: the widget reports it as activated.
  const int t0 = combo->findText(S("T0"));
  // findText gives -1 for a missing text, and setting that index would clear the choice.
  ASSERT_GE(t0, 0);
  combo->setCurrentIndex(t0);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand.
  emit combo->activated(t0);
  EXPECT_EQ(frame->lcSettleCode()->KeyValue().AsString(), S("T0"));
  EXPECT_EQ(frame->ShownDate(), EncodeDate(2026, 12, 31));
  const QImage shot = Screenshot(*window, S("settle-code-deal-dialog"));
  EXPECT_FALSE(shot.isNull());

  // Every confirmation request is accepted, so the sending does not stop at a question.
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });
  auto* ok = qobject_cast<QPushButton*>(window->WidgetOf(dialog->Ok()));
  ASSERT_TRUE(ok);
  // A click on a disabled button does nothing, so the wait comes first.
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 5000));
  logon.dialogs.Answer(mrOk);
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000));
  // The exchange's deals, as a table window would open them.
  core.Ulso()->LoadTable(S("NEGDEALS"), nullptr, true, TTarvoJobDoneEvent(), tltLoad, 0);
  // The rows arrive some time after the load is requested, so the lookup is repeated.
  EXPECT_TRUE(PumpUntil([&] { return OwnDeal(core, S("T0")) != nullptr; }, 20000));
  const QString log = SimLog(logon.run);
  EXPECT_TRUE(log.contains(S("transaction NEGDEAL fields")) && log.contains(S("SETTLECODE")));
  // The two frames were left alone, so neither field may be among those sent.
  EXPECT_FALSE(log.contains(S("LIFETIME")) || log.contains(S("ACTIVATIONTIME")));
  SetTransactionConfirmation(previous);
}

TEST(SettleYieldLogon, TheQueryButtonWarnsOfASecurityWithoutCodes) {
  TLoggedOn logon;
  QPointer<TdlgElemTest> dialog = logon.Open("CNGD", "EUR_RUB__TOM");
  ASSERT_TRUE(dialog);
  auto* frame = dialog->FindFrame<TfrmTransElemSettleCodeA>();
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(IdleUntil(
      [&] {
        // The code list is empty before the reply as well as after it, so the wait is on the
        // state, which tells "none defined" from "not answered yet".
        return frame->Service()->GetSettleCodesState(dialog->CurrentSecRow()) == scNotDefined;
      },
      20000));
  EXPECT_TRUE(frame->lcSettleCode()->Items().isEmpty());
  auto* query = qobject_cast<QAbstractButton*>(window->WidgetOf(frame->QuerySecSettleCodes()));
  ASSERT_TRUE(query);
  ASSERT_TRUE(query->isEnabled());
  logon.dialogs.Answer(mrClose, S("No settlement codes defined for security."));
  QTest::mouseClick(query, Qt::LeftButton);
  // No answer pending means that the warning was shown and took its answer.
  EXPECT_TRUE(PumpUntil([&] { return logon.dialogs.Pending() == 0; }, 20000));
  dialog->CancelClick();
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
}

TEST(SettleYieldLogon, AYieldTypedIsConvertedIntoThePriceByTheExchange) {
  TLoggedOn logon;
  // TLoggedOn::Open is not used here because it would open the deal dialog, so the wait for the
  // logon is repeated.
  ASSERT_TRUE(PumpUntil([&] { return logon.run.Online(); }, 60000));
  TfmMain& core = logon.Core();
  auto meta = std::make_shared<TYieldOrderMeta>(core.Ulso());
  RegisterTransDialogClass(meta);
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgTestYieldOrder"), &params), 15);
  QPointer<TdlgElemTest> dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  dialog->BoardChanged(Row(core, "BOARDS", {Variant(S("CETS"))}));
  dialog->SecurityChanged(
      Row(core, "SECURITIES", {Variant(S("CETS")), Variant(S("USD000UTSTOM"))}));
  auto* yield = dialog->FindFrame<TfrmTransElemYield>();
  TTransNumberEdit* price = dialog->FindFrame<TfrmTransElemPrice>()->EdPrice();
  ASSERT_FALSE(yield->FrameDisabled());
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  auto* edit = qobject_cast<QLineEdit*>(window->WidgetOf(yield->edYield()));
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, S("5"));
  // 200 ms later the exchange is asked; its answer: 100 / 1.05.
  ASSERT_TRUE(PumpUntil([&] { return price->Valid(); }, 20000));
  // 100 / 1.05 is 95.238095..., which is 95.2381 at four decimals.
  EXPECT_EQ(price->FixedValue(), StrToFixed(S("95.2381")));
  EXPECT_EQ(yield->Requests(), 1);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  // The price field now holds a value too, but the order must still say that the yield was the one
  // entered.
  EXPECT_EQ(gathered.Get(S("PRICEYIELDENTERTYPE")).AsString(), S("Y"));
  // The same yield again comes from the frame's cache.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, S("5"));
  // Fires the delayed update directly instead of waiting for the timer, so the count can be
  // checked at once. It stays at 1 because 5 was already answered.
  yield->UpdateTimerFired();
  EXPECT_EQ(yield->Requests(), 1);
  dialog->CancelClick();
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
}

} // namespace
