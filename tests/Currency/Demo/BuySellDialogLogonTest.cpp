// A buy/sell dialog on the real main window logged on to the local exchange: opened by its
// class name, it shows the side of the parameters in the main window's entry colour, Ctrl+Tab
// in an edit switches to the other side, and the order typed in reaches the exchange on that
// side; the reply closes the dialog, and the next dialog of the class repeats the order.
// A suspend/resume dialog shows its action in the main window's sell and buy colours; the
// buy/sell element tints its dialog in the colour of the side the user checks.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestBuySellDialog.h"

#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/TransDialogs/zoBaseSuspUnsuspDialog.h"
#include "Repository/TransElem/zoTransElemBuySellFrame.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

using namespace tt_test;

namespace {

constexpr uint32_t kNoSideColor = 0xFFF5F5F5;

// The exchange's row of our own order at that price and side, or null.
TRvsRecord* OwnOrder(TfmMain& core, const QString& side, const TFixed& price) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(QStringLiteral("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    const TRvsRecordHelper cells(row);
    if (cells.AsString(QStringLiteral("USERID")) == QStringLiteral("MU0001") &&
        cells.AsString(QStringLiteral("BUYSELL")) == side &&
        cells.AsFixed(QStringLiteral("PRICE")) == price)
      return row;
  }
  return nullptr;
}

// A suspend/resume dialog whose panel names a user.
class TdlgTestSuspUser : public TdlgBaseKQSuspUnsusp {
 public:
  using TdlgBaseKQSuspUnsusp::TdlgBaseKQSuspUnsusp;
  TTransComboBox* User = nullptr;

 protected:
  void BuildForm() override {
    TdlgBaseKQSuspUnsusp::BuildForm();
    User = SuspUnsuspPanel()->Add<TTransComboBox>(QStringLiteral("User"));
    User->SetCaption(QStringLiteral("User"));
    User->TabStop = true;
    User->SetItems({QStringLiteral("MU0001"), QStringLiteral("MU0002")});
  }
};

// The class of a test dialog over the session's manager, modal but for entering.
template <class TDialog> class TTestKQMeta : public TKQDialogMeta {
 public:
  TTestKQMeta(QString className, QString transName)
      : fClassName(std::move(className)), fTransName(std::move(transName)) {}
  QString ClassName() const override { return fClassName; }
  QString DefaultTransName() const override { return fTransName; }
  bool IsModal(TDialogMode mode) const override { return mode != dmEnter; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TDialog(*this, owner, store, mode, market, Manager, nullptr);
  }
  IUlsoManager* Manager = nullptr;

 private:
  QString fClassName;
  QString fTransName;
};

struct TTestSuspUserMeta : TTestKQMeta<TdlgTestSuspUser> {
  TTestSuspUserMeta()
      : TTestKQMeta(QStringLiteral("TdlgTestSuspUser"), QStringLiteral("SUSPEND_USER")) {}
};

// A trading-engine dialog with the buy/sell element and a quantity.
class TdlgTestSide : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  TfrmTransElemBuySell* Element = nullptr;

 protected:
  void BuildForm() override {
    Element = Add<TfrmTransElemBuySell>();
    Add<TfrmTestNumber>(QStringLiteral("QUANTITY"), true);
  }
};

struct TTestSideMeta : TTestKQMeta<TdlgTestSide> {
  TTestSideMeta() : TTestKQMeta(QStringLiteral("TdlgTestSide"), QStringLiteral("ORDER")) {}
};

} // namespace

TEST(BuySellDialogLogon, CtrlTabSellsAndTheOrderReachesTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  RegisterSessionDialogClass<TTestBuySellMeta>(core);
  // The confirmation is not what this test is about: every transaction goes.
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });

  TRvsParams params;
  PutOrderPlace(params);
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  EXPECT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestBuySellOrder"), &params), 15);
  QPointer<TdlgTestBuySellOrder> dialog = LastOpenDialog<TdlgTestBuySellOrder>();
  TfmTransDialog* window = ShownWindow(dialog);
  ASSERT_TRUE(window);
  const uint32_t buyColor = GetEntryColor(core, u'B', kNoSideColor);
  const uint32_t sellColor = GetEntryColor(core, u'S', kNoSideColor);
  EXPECT_NE(buyColor, sellColor);
  EXPECT_EQ(dialog->GetDirection(), QChar(u'B'));
  EXPECT_EQ(dialog->BuySellPanel()->FillColor(), buyColor);
  EXPECT_TRUE(dialog->WindowMenuCaption().endsWith(QStringLiteral(" - Buy")));

  // Ctrl+Tab in the price edit: the side, the colour and the tab bar follow.
  auto* price = qobject_cast<QLineEdit*>(window->WidgetOf(dialog->Price()));
  auto* quantity = qobject_cast<QLineEdit*>(window->WidgetOf(dialog->Quantity()));
  auto* bar = window->findChild<TTarvoTabControl*>();
  ASSERT_TRUE(price && quantity && bar);
  price->setFocus();
  QTest::keyClick(price, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  EXPECT_EQ(bar->currentIndex(), 1);
  EXPECT_EQ(dialog->BuySellPanel()->FillColor(), sellColor);
  EXPECT_TRUE(price->hasFocus());

  QTest::keyClicks(price, QStringLiteral("92.90"));
  QTest::keyClicks(quantity, QStringLiteral("3"));
  auto* ok = qobject_cast<QPushButton*>(window->WidgetOf(dialog->Ok()));
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 5000));
  // The exchange's answer is reported to the user.
  dialogs.Answer(mrOk, QStringLiteral("is registered"));
  QTest::mouseClick(ok, Qt::LeftButton);
  // The reply closes the dialog; the exchange has the order on the sell side.
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000));
  EXPECT_TRUE(PumpUntil(
      [&] {
        return OwnOrder(core, QStringLiteral("S"), StrToFixed(QStringLiteral("92.9"))) != nullptr;
      },
      20000));

  // The next dialog of the class offers the order again.
  TRvsParams fresh;
  EXPECT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestBuySellOrder"), &fresh), 15);
  dialog = LastOpenDialog<TdlgTestBuySellOrder>();
  ASSERT_TRUE(dialog);
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->RepeatLink()->Enabled());
  dialog->RepeatLink()->Click();
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  EXPECT_EQ(dialog->Quantity()->Text(), QStringLiteral("3"));
  dialog->CancelClick();
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
  SetTransactionConfirmation(previous);
}

TEST(BuySellDialogLogon, SuspendAndResumeInTheMainWindowsColours) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  RegisterSessionDialogClass<TTestSuspUserMeta>(core);

  TRvsParams params;
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestSuspUser"), &params), 15);
  QPointer<TdlgTestSuspUser> dialog = LastOpenDialog<TdlgTestSuspUser>();
  TfmTransDialog* window = ShownWindow(dialog);
  ASSERT_TRUE(window);
  const uint32_t buyColor = GetEntryColor(core, u'B', 0xFFD3D3D3);
  const uint32_t sellColor = GetEntryColor(core, u'S', 0xFFD3D3D3);
  dialog->User->SetItemIndex(1);
  dialog->RestoreParams(&params);
  EXPECT_EQ(dialog->SuspUnsuspPanel()->FillColor(), sellColor);
  EXPECT_TRUE(dialog->WindowMenuCaption().endsWith(QStringLiteral(" - Suspend MU0002")));

  QWidget* user = window->WidgetOf(dialog->User);
  ASSERT_TRUE(user);
  user->setFocus();
  QTest::keyClick(user, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog->SuspUnsusp()->TabIndex(), 1);
  EXPECT_EQ(dialog->SuspUnsuspPanel()->FillColor(), buyColor);
  EXPECT_TRUE(dialog->WindowMenuCaption().endsWith(QStringLiteral(" - Unsuspend MU0002")));
  auto* bar = window->findChild<TTarvoTabControl*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->currentIndex(), 1);
  dialog->CancelClick();
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
}

TEST(BuySellDialogLogon, TheElementTintsItsDialogInTheCheckedSidesColour) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  RegisterSessionDialogClass<TTestSideMeta>(core);

  TRvsParams params;
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestSide"), &params), 15);
  QPointer<TdlgTestSide> dialog = LastOpenDialog<TdlgTestSide>();
  TfmTransDialog* window = ShownWindow(dialog);
  ASSERT_TRUE(window);
  const uint32_t buyColor = GetEntryColor(core, u'B', kNoSideColor);
  const uint32_t sellColor = GetEntryColor(core, u'S', kNoSideColor);
  EXPECT_EQ(dialog->Element->BuySell()->ItemIndex(), 1);
  EXPECT_EQ(dialog->FillColor(), sellColor);
  EXPECT_EQ(window->palette().color(QPalette::Window).rgba(), sellColor);

  // The user checks Buy: the dialog follows, and BUYSELL is gathered as "B".
  auto* buy = qobject_cast<QRadioButton*>(window->WidgetOf(dialog->Element->OptionBuy()));
  ASSERT_TRUE(buy);
  QTest::mouseClick(buy, Qt::LeftButton);
  EXPECT_EQ(dialog->FillColor(), buyColor);
  EXPECT_EQ(window->palette().color(QPalette::Window).rgba(), buyColor);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("BUYSELL")).AsString(), QStringLiteral("B"));
  dialog->CancelClick();
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
}
