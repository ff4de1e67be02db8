// An order dialog of the price, quantity, hidden-quantity and value element frames on the
// terminal logged on to the local exchange, opened by its class name: a price off the
// security's step is asked about and then goes out exactly as typed; an order entered by
// value gets its quantity from the value button; an iceberg order carries its hidden part.
// Each order shows in the exchange's ORDERS table.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TransElemDialog.h"

#include "Core/MainForm/zoBaseMainFormTableCommands.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Upper limit in milliseconds for the logon wait in the test; the wait ends as soon as the run
// reports itself online.
constexpr int kLogonMs = 60000;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The static local builds and registers the class once per process, on the first call, and later
// calls return the same object. Registration has to come before OpenByName, which finds the dialog
// by this class name alone.
std::shared_ptr<TTransElemMeta> ElementsClass() {
  static const std::shared_ptr<TTransElemMeta> kMeta = [] {
    auto made = std::make_shared<TTransElemMeta>(S("TdlgDemoElements"));
    made->Frames = {true, true, true, true, false};
    made->Frames.Account = true;
    made->Modal = false;
    RegisterNonModalDialogs({made->ClassName()});
    RegisterTransDialogClass(made);
    return made;
  }();
  return kMeta;
}

TdlgTestElements* OpenByName(TfmMain& core) {
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  TExecuteRequest request;
  request.Options = TRvsExecuteOptions{eoDialog};
  request.Transaction = S("TdlgDemoElements");
  // The request keeps only a pointer, so the local params must stay alive until ExecuteRequest
  // returns.
  request.Params = &params;
  // The list size before the request tells a newly opened dialog from one left open earlier: if
  // the list has not grown, the result is null instead of an older dialog.
  const size_t before = TdlgBaseTransaction::Dialogs().size();
  core.ExecuteRequest(request);
  if (TdlgBaseTransaction::Dialogs().size() <= before)
    return nullptr;
  return dynamic_cast<TdlgTestElements*>(TdlgBaseTransaction::Dialogs().back());
}

// Runs the action updates before each check, so a condition such as a button being enabled is
// tested against freshly updated state. Returns false if the condition does not hold within `ms`.
bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

void Type(TfmTransDialog* window, const char* name, const QString& text) {
  auto* edit = window->findChild<QLineEdit*>(S(name));
  ASSERT_NE(edit, nullptr) << name;
  // Typing adds to whatever the edit holds, so a prefilled value must go first.
  edit->clear();
  QTest::keyClicks(edit, text);
}

// Our own buy order of the exchange at that price; null when there is none.
TRvsRecord* OwnOrder(TfmMain& core, const TFixed& price) {
  // A missing table is treated like an empty one: the loop condition stops at once and the result
  // is null, which lets callers poll before the table exists.
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    const TRvsRecordHelper cells(row);
    // The price is compared as a fixed number, not as text, so 92.3 matches however many decimals
    // are shown. The first match wins, which is why the test gives each order its own price.
    if (cells.AsString(S("USERID")) == S("MU0001") && cells.AsString(S("BUYSELL")) == S("B") &&
        cells.AsFixed(S("PRICE")) == price)
      return row;
  }
  return nullptr;
}

// Confirms the order and answers the exchange's success message, then presses OK.
void Send(TfmTransDialog* window, ScriptedTaskDialogs& dialogs) {
  // The confirmation handler and the scripted answer are both set before the click, because the
  // click is what brings up the windows they respond to.
  OnConfirmation([](TdlgTransConfirmation& confirmation) {
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk, S("registered"));
  auto* ok = window->findChild<QPushButton*>(S("Ok"));
  ASSERT_NE(ok, nullptr);
  // A disabled button ignores mouse clicks, so the order would never be sent without this wait.
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
  QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

TEST(TransElemLogon, PriceQuantityValueAndIcebergOrdersReachTheExchange) {
  ElementsClass();
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  // Queued before Start so that the answer is ready when the logon message appears.
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();

  // A price off the step of 0.0025: asked about, then sent exactly as typed.
  QPointer<TdlgTestElements> dialog = OpenByName(core);
  ASSERT_NE(dialog, nullptr);
  auto* window = dynamic_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
  EXPECT_EQ(dialog->PriceFrame()->EdPrice()->Increment, StrToFixed(S("0.0025")));
  // 92.5010 lies 0.0010 above 92.5000, which is 37000 whole steps of 0.0025, so the step question
  // must appear.
  Type(window, "edPrice", S("92.5010"));
  Type(window, "edQty", S("2"));
  EXPECT_TRUE(dialog->QtyFrame()->LotSize()->Caption().contains(S("Secs: 2")));
  // Queued ahead of the success answer that Send adds, matching the order in which the two
  // messages come.
  dialogs.Answer(mrYes, S("not a multiple of min. price step"));
  Send(window, dialogs);
  // The QPointer turns null when the dialog is destroyed, so this waits for the dialog to close by
  // itself after the reply.
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000)) << dialogs.Pending();
  ASSERT_TRUE(
      PumpUntil([&] { return OwnOrder(core, StrToFixed(S("92.5010"))) != nullptr; }, 20000));
  EXPECT_EQ(TRvsRecordHelper(OwnOrder(core, StrToFixed(S("92.5010")))).AsInt64(S("QUANTITY")), 2);

  // By value: 2 769 000 at 92.30 buys 30 lots of 1 000.
  QPointer<TdlgTestElements> byValue = OpenByName(core);
  ASSERT_NE(byValue, nullptr);
  window = dynamic_cast<TfmTransDialog*>(byValue->View()->Window());
  // 92.3 is exactly 36920 steps, so no step question is scripted here; the same goes for 92.2
  // below, at 36880 steps.
  Type(window, "edPrice", S("92.3"));
  auto* value = window->findChild<QLineEdit*>(S("edValue"));
  ASSERT_TRUE(IdleUntil([&] { return value->isEnabled(); }));
  Type(window, "edValue", S("2769000"));
  auto* toQty = window->findChild<QPushButton*>(S("ValueToQty"));
  ASSERT_TRUE(IdleUntil([&] { return toQty->isEnabled(); }));
  EXPECT_EQ(toQty->text(), S("-> qty"));
  QTest::mouseClick(toQty, Qt::LeftButton);
  // One lot costs 92.3 x 1000 = 92300, and 2769000 / 92300 is exactly 30, so the value stays the
  // same and only gains its two decimals.
  EXPECT_EQ(window->findChild<QLineEdit*>(S("edQty"))->text(), S("30"));
  EXPECT_EQ(value->text(), S("2769000.00"));
  Send(window, dialogs);
  ASSERT_TRUE(IdleUntil([&] { return byValue.isNull(); }, 20000)) << dialogs.Pending();
  ASSERT_TRUE(PumpUntil([&] { return OwnOrder(core, StrToFixed(S("92.3"))) != nullptr; }, 20000));
  EXPECT_EQ(TRvsRecordHelper(OwnOrder(core, StrToFixed(S("92.3")))).AsInt64(S("QUANTITY")), 30);

  // An iceberg order: 2 lots shown, 8 hidden.
  QPointer<TdlgTestElements> iceberg = OpenByName(core);
  ASSERT_NE(iceberg, nullptr);
  window = dynamic_cast<TfmTransDialog*>(iceberg->View()->Window());
  Type(window, "edPrice", S("92.2"));
  Type(window, "edQty", S("2"));
  Type(window, "edHidden", S("8"));
  EXPECT_TRUE(iceberg->HiddenFrame()->Total()->Caption().startsWith(S("Total quantity: 10")));
  Send(window, dialogs);
  ASSERT_TRUE(IdleUntil([&] { return iceberg.isNull(); }, 20000)) << dialogs.Pending();
  ASSERT_TRUE(PumpUntil([&] { return OwnOrder(core, StrToFixed(S("92.2"))) != nullptr; }, 20000));
  const TRvsRecordHelper row(OwnOrder(core, StrToFixed(S("92.2"))));
  // The row's quantity is the shown part alone, not the total of 10 in the dialog's caption.
  EXPECT_EQ(row.AsInt64(S("QUANTITY")), 2);
  EXPECT_EQ(row.AsInt64(S("HIDDEN")), 8);
  // Nothing left pending means that each scripted message was really shown and answered.
  EXPECT_EQ(dialogs.Pending(), 0u);
}
