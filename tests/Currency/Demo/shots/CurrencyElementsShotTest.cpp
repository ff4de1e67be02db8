// The currency edition's element frames in a test-registered deal dialog over the main window
// logged on to the local exchange, on a virtual X display: the security, the side, the price,
// the quantity with the market's quick presets, the client reference, the counterparty from
// the exchange's firms with the member switch, the limit check, the liability trade type, the
// addressee's alias and the commission box.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/CurrencyElemDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemIDSwitcherFrame.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(CurrencyElementsShot, TheFramesOfADealOnTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  static const auto kDeal = RegisterCurrencyElemClass(S("TdlgCurrencyDealShot"), S("NEGDEAL"),
                                                      [](TdlgCurrencyElements& d) {
                                                        d.Add<TfrmTransElemFqFirm>();
                                                        d.Add<TfrmTransElemIDSwitcher>();
                                                        d.Add<TfrmTransElemRmCheck>();
                                                        d.Add<TfrmTransElemCcpTradeType>();
                                                        d.Add<TfrmTransElemCpUserAlias>();
                                                        d.Add<TfrmTransElemCommission>();
                                                      });
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CNGD")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("PRICE"), Variant(S("92.5")));
  params.Put(S("QUANTITY"), Variant(S("10")));
  params.Put(S("BROKERREF"), Variant(S("CL01/R7")));
  params.Put(S("CPFIRMID"), Variant(S("MB0002")));
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgCurrencyDealShot"), &params), 15);
  QPointer<TdlgCurrencyElements> dialog = OpenCurrencyElements(S("TdlgCurrencyDealShot"));
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  auto* counterparty = dialog->FindFrame<TfrmTransElemFqFirm>();
  ASSERT_TRUE(PumpUntil([&] { return counterparty->lcCpFirm()->HasRow(); }, 20000));
  auto* first = window->findChild<QPushButton*>(S("QtyButton"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), S("1K"));
  const QImage shot = Screenshot(*window, S("currency-elements"));
  EXPECT_FALSE(shot.isNull());
  dialog->CancelClick();
  // A non-modal dialog closes at the next idle update, before the session's store goes.
  EXPECT_TRUE(PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return dialog.isNull();
      },
      kPumpMs));
}
