// The trade dialogs over the main window logged on to the local exchange on a 1680x1050
// display, each opened as its command opens it: the whole dialog on the screen with its OK and
// Cancel buttons (Close for the netting dialog), no empty band below its frames, and a
// screenshot of each. The order dialog, taller than the screen, scrolls
// its frames above the buttons; it opens as a limit order, the trading account's caption
// beside its list.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Currency/zoLiquidationNettingDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

const QSize kMainWindow(1680, 1010);

// Runs `step` on the dialog once it is the active modal window, then cancels it.
void OnModal(const QString& name, std::function<void(QWidget&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [name, step = std::move(step), poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != name || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*modal);
    if (TdlgBaseTransaction* dialog = LastOpenDialog<TdlgBaseTransaction>())
      dialog->CancelClick();
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

// The dialog's window and its OK and Cancel buttons lie inside the screen's free area.
void ExpectOnScreen(QWidget& window) {
  const QRect screen = window.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window.frameGeometry()))
      << window.objectName().toStdString() << " at " << window.frameGeometry().y() << "+"
      << window.frameGeometry().height() << " on a screen " << screen.height() << " high";
  // No empty band below the frames: the window is as tall as its contents ask, or as the
  // screen allows.
  EXPECT_EQ(window.height(),
            std::min(window.sizeHint().height(),
                     screen.height() - (window.frameGeometry().height() - window.height())))
      << window.objectName().toStdString();
  for (const char* name : {"Ok", "Cancel"}) {
    SCOPED_TRACE(name);
    auto* button = window.findChild<QPushButton*>(S(name));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
  }
}

// The named widgets of the window (of its frame `frame` when named) stand on one line.
void ExpectOnOneLine(QWidget& window, const QStringList& names, const QString& frame = {}) {
  QWidget* within = frame.isEmpty() ? &window : window.findChild<QWidget*>(frame);
  ASSERT_NE(within, nullptr) << frame.toStdString();
  std::vector<int> middles;
  for (const QString& name : names) {
    auto* widget = within->findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    EXPECT_TRUE(widget->isVisible()) << name.toStdString();
    middles.push_back(widget->mapToGlobal(widget->rect().center()).y());
  }
  for (size_t i = 1; i < middles.size(); ++i)
    EXPECT_NEAR(middles[i], middles[0], 3) << names[qsizetype(i)].toStdString();
}

// Opens `name` with `params` through the main window, checks it and takes its picture.
void ShootDialog(TfmMain& core, const char* name, TRvsParams* params, const char* picture,
                 const std::function<void(QWidget&)>& check = {}) {
  bool shot = false;
  OnModal(S(name), [&](QWidget& window) {
    // The lists the frames load arrive meanwhile.
    IdleUntil([] { return false; }, 300);
    ExpectOnScreen(window);
    Screenshot(window, S(picture));
    if (check)
      check(window);
    shot = true;
  });
  core.ShowTransactionDialog(S(name), params);
  EXPECT_TRUE(shot) << name;
}

void Security(TRvsParams& params, const char* board, const char* code, const char* side) {
  params.Put(S("SECBOARD"), Variant(S(board)));
  params.Put(S("SECCODE"), Variant(S(code)));
  if (*side)
    params.Put(S("BUYSELL"), Variant(S(side)));
}

// The password `password` in a file only its owner may read, as the logon takes it.
QString PasswordFile(const TDemoRun& run, const char* password) {
  QString path = QString::fromStdString(run.Root()) + S("/password-") + S(password);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(QByteArray(password) + '\n');
  return path;
}

TEST(TradeDialogsOnScreen, OrderWithdrawalAndDealDialogsOfTheTrader) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs, kMainWindow));
  TfmMain& core = run.Shell().Core();

  TRvsParams order;
  Security(order, "CETS", "USD000UTSTOM", "B");
  ShootDialog(core, "TdlgTransOrder", &order, "on-screen-order", [](QWidget& window) {
    auto* frames = window.findChild<QScrollArea*>();
    ASSERT_NE(frames, nullptr);
    EXPECT_GT(frames->verticalScrollBar()->maximum(), 0);
    // Opened at the top, nothing cut at the side.
    EXPECT_EQ(frames->verticalScrollBar()->value(), 0);
    EXPECT_GE(frames->viewport()->width(), frames->widget()->minimumSizeHint().width());
    EXPECT_EQ(frames->widget()->width(), frames->viewport()->width());
    auto* limit = window.findChild<QRadioButton*>(S("OptionLimit"));
    ASSERT_NE(limit, nullptr);
    EXPECT_TRUE(limit->isChecked());
    // The account's caption stands on the row of its list.
    auto* account = window.findChild<QComboBox*>(S("lcTrdAcc"));
    ASSERT_NE(account, nullptr);
    auto* rows = qobject_cast<QFormLayout*>(account->parentWidget()->layout());
    ASSERT_NE(rows, nullptr);
    auto* caption = qobject_cast<QLabel*>(rows->labelForField(account));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), S("Trading account:"));
    ExpectOnOneLine(window, {S("Client"), S("lcClient")});
    ExpectOnOneLine(window, {S("Firm"), S("lcFirm")}, S("frmTrdAccFirm"));
    // The weighted-average price is a link beside its check box, explained by its hint.
    ExpectOnOneLine(window, {S("WaPrice"), S("lbWaPrice")});
    auto* waPrice = window.findChild<QLabel*>(S("lbWaPrice"));
    ASSERT_NE(waPrice, nullptr);
    EXPECT_EQ(waPrice->text(), S("-"));
    EXPECT_EQ(waPrice->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(waPrice->toolTip().startsWith(S("Weighted average price")));
    // The bottom of the frames, scrolled into sight.
    frames->verticalScrollBar()->setValue(frames->verticalScrollBar()->maximum());
    Screenshot(window, S("on-screen-order-bottom"));
  });
  TRvsParams withdrawal;
  Security(withdrawal, "CETS", "USD000UTSTOM", "");
  ShootDialog(core, "TdlgTransWdOrders", &withdrawal, "on-screen-withdraw-orders",
              [](QWidget& window) {
                ExpectOnOneLine(window, {S("Price"), S("cbRelation"), S("nePrice")});
                ExpectOnOneLine(window, {S("Trader"), S("lcTrader")});
              });
  TRvsParams deal;
  Security(deal, "CNGD", "USD000UTSTOM", "S");
  ShootDialog(core, "TdlgTransNegdeal", &deal, "on-screen-negdeal", [](QWidget& window) {
    ExpectOnOneLine(window, {S("CpFirm"), S("lcCpFirm")});
  });
  run.Quit(dialogs);
}

TEST(TradeDialogsOnScreen, TransferDialogsOfTheFirmsManager) {
  TDemoRun run({"user MF0001 manager1 firm=MB0001 name=\"Firm Manager\" lang=E role=FirmManager"});
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TfmMain& core = run.Start(kMainWindow, {S("tradeterm"), S("-user"), S("MF0001"), S("-password"),
                                          u'@' + PasswordFile(run, "manager1"), S("-nss"),
                                          S("-layout"), S(TT_LAYOUTS_FOLDER "/Trader.xml")})
                      .Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TRvsParams transfer;
  Security(transfer, "TRAN", "USD000UTSTOM", "");
  ShootDialog(core, "TdlgTransTransfer", &transfer, "on-screen-transfer");
  TRvsParams complex;
  Security(complex, "TRAN", "USD000UTSTOM", "");
  ShootDialog(core, "TdlgTransTransferComplex", &complex, "on-screen-transfer-complex");
  run.Quit(dialogs);
}

TEST(TradeDialogsOnScreen, LiquidationNettingOfTheClearingAdministrator) {
  TDemoRun run({"user MC0001 clear1 firm=MB0001 name=\"Clearing Administrator\" lang=E "
                "role=CLEARADMIN"});
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TfmMain& core = run.Start(kMainWindow, {S("tradeterm"), S("-user"), S("MC0001"), S("-password"),
                                          u'@' + PasswordFile(run, "clear1"), S("-nss"),
                                          S("-layout"), S(TT_LAYOUTS_FOLDER "/Trader.xml")})
                      .Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TCustomAction* netting = core.ActionCatalogue()->FindAction(S("LiqNetting"));
  ASSERT_NE(netting, nullptr);
  netting->Update();
  ASSERT_TRUE(netting->Enabled());
  bool shot = false;
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    auto* dialog = qobject_cast<TdlgLiquidationNetting*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    IdleUntil([] { return false; }, 300);
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
    dialog->Firms()->SetKeyValue(Variant(S("MB0002")));
    dialog->UpdateActions();
    EXPECT_TRUE(dialog->TurnOnButton()->isEnabled());
    Screenshot(*dialog, S("on-screen-liquidation-netting"));
    shot = true;
    *poll = nullptr;
    dialog->reject();
  };
  QTimer::singleShot(0, *poll);
  netting->Execute();
  EXPECT_TRUE(shot);
  run.Quit(dialogs);
}

} // namespace
