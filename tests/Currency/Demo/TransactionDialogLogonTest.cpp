// A transaction dialog opened by name through the terminal logged on to the local exchange:
// the order typed into the dialog's window reaches the exchange, its reply closes the dialog
// with the order's number; a refusal keeps the dialog open with the exchange's text; an
// amendment goes out as AMEND_ORDER; the dialog's own "$" parameters never reach the wire.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormTableCommands.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The order dialog of test frames, opened by the name it is registered under; its
// "$GoOnIfError" must stay inside.
class TDemoOrderMeta : public TTestOrderMeta {
 public:
  TDemoOrderMeta() : TTestOrderMeta(S("TdlgDemoOrder")) {}
  void BeforeExecute(QString& transName, TRvsParams* params) const override {
    (void)transName;
    params->Put(S("$GoOnIfError"), Variant(true));
  }
};

std::shared_ptr<TDemoOrderMeta> DemoOrderClass() {
  static const std::shared_ptr<TDemoOrderMeta> kMeta = [] {
    auto made = std::make_shared<TDemoOrderMeta>();
    RegisterNonModalDialogs({made->ClassName()});
    RegisterTransDialogClass(made);
    return made;
  }();
  return kMeta;
}

TdlgTestOrder* OpenByName(TfmMain& core, const TRvsParams& params) {
  TExecuteRequest request;
  request.Options = TRvsExecuteOptions{eoDialog};
  request.Transaction = S("TdlgDemoOrder");
  request.Params = &params;
  const size_t before = TdlgBaseTransaction::Dialogs().size();
  core.ExecuteRequest(request);
  if (TdlgBaseTransaction::Dialogs().size() <= before)
    return nullptr;
  return dynamic_cast<TdlgTestOrder*>(TdlgBaseTransaction::Dialogs().back());
}

TfmTransDialog* WindowOf(TdlgTestOrder* dialog) {
  return dialog && dialog->View() ? dynamic_cast<TfmTransDialog*>(dialog->View()->Window())
                                  : nullptr;
}

// Types the quantity into its edit and presses OK, as a user does.
void TypeAndPressOk(TfmTransDialog* window, const QString& quantity) {
  auto* edit = window->findChild<QLineEdit*>(S("edQUANTITY"));
  ASSERT_NE(edit, nullptr);
  edit->clear();
  QTest::keyClicks(edit, quantity);
  auto* ok = window->findChild<QPushButton*>(S("Ok"));
  ASSERT_NE(ok, nullptr);
  window->Model().UpdateActions();
  ASSERT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
}

// The confirmation that follows OK: its parameter list shows `line` ("Lots=2"), and it is
// confirmed.
void ConfirmShowing(const QString& line) {
  OnConfirmation([line](TdlgTransConfirmation& confirmation) {
    QStringList lines;
    for (int i = 0; i < confirmation.ParamList()->topLevelItemCount(); ++i)
      lines << confirmation.ParamList()->topLevelItem(i)->text(0) + u'=' +
                   confirmation.ParamList()->topLevelItem(i)->text(1);
    EXPECT_TRUE(lines.join(u',').contains(line)) << lines.join(u',').toStdString();
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
}

QAction* SessionEntry(TfmBaseMainView& view, const QString& caption) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == S("SessionMenu")) {
      ActionUpdater::UpdateMenu(top->menu());
      for (QAction* entry : top->menu()->actions())
        if (entry->text() == caption)
          return entry;
    }
  return nullptr;
}

QString SimLog(TDemoRun& run) {
  QFile file(QString::fromStdString(run.Sim().LogPath()));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(TransactionDialogLogon, AnOrderDialogOpenedByNameTradesWithTheExchange) {
  DemoOrderClass();
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  // The order: the window of the dialog is a transaction dialog of the Window menu.
  TRvsParams params;
  PutOrderPlace(params);
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("PRICE"), Variant(S("92.1")));
  QPointer<TdlgTestOrder> dialog = OpenByName(core, params);
  ASSERT_NE(dialog, nullptr);
  TfmTransDialog* window = WindowOf(dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->property(kTransactionDialogProperty).toBool());
  EXPECT_EQ(dialog->Security()->Edit(S("SECCODE"))->Text(), S("USD000UTSTOM"));

  QString number;
  QObject::connect(dialog, &TdlgBaseTransaction::ModalResultChanged, dialog,
                   [&] { number = VarToStr(dialog->LastResultNumber()); });
  ConfirmShowing(S("Lots=2"));
  dialogs.Answer(mrOk, S("registered"));
  TypeAndPressOk(window, S("2"));
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }))
      << "executing " << dialog->Executing() << ", result " << dialog->ModalResult()
      << ", answers left " << dialogs.Pending() << ", reply "
      << dialog->LastReplyText().toStdString();
  EXPECT_FALSE(number.isEmpty());
  EXPECT_GT(number.toLongLong(), 0);

  // A refusal keeps the dialog open with the exchange's text.
  params.Put(S("SECCODE"), Variant(S("HKDRUB_TOM")));
  params.Put(S("PRICE"), Variant(S("11.5")));
  QPointer<TdlgTestOrder> refused = OpenByName(core, params);
  ASSERT_NE(refused, nullptr);
  ConfirmShowing(S("Code=HKDRUB_TOM"));
  dialogs.Answer(mrOk, S("suspended"));
  TypeAndPressOk(WindowOf(refused), S("1"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return !refused || !refused->Executing(); }, 20000));
  ASSERT_FALSE(refused.isNull());
  EXPECT_EQ(refused->ModalResult(), 0);
  EXPECT_TRUE(refused->LastReplyText().contains(S("suspended")))
      << refused->LastReplyText().toStdString();
  EXPECT_TRUE(WindowOf(refused)->isVisible());
  refused->CloseDialog(mrCancel);
  ASSERT_TRUE(IdleUntil([&] { return refused.isNull(); }));

  // The order again with a new price: AMEND_ORDER through the amend mode.
  auto meta = DemoOrderClass();
  meta->Manager = core.Ulso();
  auto* amend =
      static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(*meta, &core, core.Store(), dmAmend));
  QPointer<TdlgTestOrder> amending(amend);
  TRvsParams order;
  order.Put(S("ORDERNO"), Variant(number));
  order.Put(S("PRICE"), Variant(S("92.15")));
  order.Put(S("QUANTITY"), Variant(S("3")));
  amend->RestoreParams(&order);
  EXPECT_EQ(amend->Caption(), S("Amend order # ") + number);
  QString amended;
  QObject::connect(amend, &TdlgBaseTransaction::ModalResultChanged, amend,
                   [&] { amended = amend->LastReplyText(); });
  ConfirmShowing(S("Price=92.15"));
  dialogs.Answer(mrOk, S("amended"));
  amend->OkClick();
  ASSERT_TRUE(core_test::PumpUntil([&] { return !amend->Executing(); }, 20000));
  EXPECT_TRUE(amended.contains(S("amended"))) << amended.toStdString();
  delete amend;
  meta->Manager = nullptr;

  // The exchange saw the transactions by their fields' names, and never a "$" one.
  const QString log = SimLog(run);
  EXPECT_TRUE(log.contains(S("transaction ORDER fields "))) << log.right(2000).toStdString();
  EXPECT_TRUE(log.contains(S("transaction AMEND_ORDER fields ORDERNO,PRICE,QUANTITY")))
      << log.right(2000).toStdString();
  EXPECT_FALSE(log.contains(u'$'));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// "Details..." on the transaction log's row of a sent order shows its name, parameters and
// outcome.
TEST(TransactionDialogLogon, TheTransactionLogShowsARowsDetails) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();
  TfmMain& core = shell.Core();
  QAction* log = SessionEntry(shell.View(), S("&Transaction Log"));
  ASSERT_NE(log, nullptr);
  log->trigger();
  TfrBaseBrowse* window = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return (window = BrowseWindow(core, S("TransLog"))) != nullptr; }));

  TRvsParams order;
  order.Add(S("SECBOARD"), Variant(S("CETS")));
  order.Add(S("SECCODE"), Variant(S("USD000UTSTOM")));
  order.Add(S("BUYSELL"), Variant(S("B")));
  order.Add(S("PRICE"), VarFixedCreate(StrToFixed(S("50.0000"))));
  order.Add(S("QUANTITY"), Variant(1));
  core.Ulso()->Execute(S("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        const QStringList rows = WindowRows(window);
        return rows.size() == 1 && rows[0].contains(u"|Y|");
      },
      20000))
      << WindowRows(window).join(u'\n').toStdString();

  std::vector<std::pair<QString, int>> shown;
  QString quantity;
  SetTransactionDetailsView([&](const TTransactionDetails& details) {
    shown.emplace_back(details.Transaction, details.Status);
    if (details.Params)
      quantity = VarToStr(details.Params->Get(S("QUANTITY")));
  });
  TCustomAction* details = core.ActionCatalogue()->FindAction(S("ViewTransParams"));
  ASSERT_NE(details, nullptr);
  ASSERT_TRUE(IdleUntil([&] {
    details->Update();
    return details->Enabled();
  }));
  details->Execute();
  SetTransactionDetailsView({});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].first.endsWith(S("ORDER"))) << shown[0].first.toStdString();
  EXPECT_EQ(shown[0].second, 1);
  EXPECT_EQ(quantity, S("1"));

  // The main window's own opening by class: a missing class says so and cancels; the order
  // dialog stays open without modality.
  dialogs.Answer(mrOk, S("No suitable boards"));
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgNoSuchDialog"), nullptr), mrCancel);
  DemoOrderClass();
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgDemoOrder"), &order, S("Quick order")), 15);
  TdlgBaseTransaction* open = TdlgBaseTransaction::Dialogs().back();
  EXPECT_EQ(open->Caption(), S("Quick order"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  delete open;
}
