// The negotiated-deal dialog on the terminal logged on to the local exchange, opened by the
// deal command on a negotiated-deal security of the securities window: the deal typed in by
// MU0001 to MU0002's firm reaches the exchange and shows in NEGDEALS with the trader's
// account.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The deals of NEGDEALS as "USERID SECBOARD SECCODE BUYSELL CPFIRMID ACCOUNT STATUS" lines.
QStringList Deals(TfmMain& core) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    QStringList fields;
    for (const char* name :
         {"USERID", "SECBOARD", "SECCODE", "BUYSELL", "CPFIRMID", "ACCOUNT", "STATUS"})
      fields << row.AsString(S(name));
    deals << fields.join(u' ');
  }
  deals.sort();
  return deals;
}

// The row of the securities window that shows `board` `code`; -1 when none does.
int SecurityRow(TfrBaseBrowse* window, const char* board, const char* code) {
  TRvsView* view = window->Grid->DataGrid().View();
  TRvsColumn* secCode = view->ViewTable()->Columns()->FindColumn(S("SECCODE"));
  TRvsColumn* secBoard = view->ViewTable()->Columns()->FindColumn(S("SECBOARD"));
  for (int i = 0; secCode && secBoard && i < view->Count(); ++i) {
    TRvsRecord* record = (*view->Records())[i];
    if (VarToStr(record->GetDataC(secBoard)).trimmed() == S(board) &&
        VarToStr(record->GetDataC(secCode)).trimmed() == S(code))
      return i;
  }
  return -1;
}

std::string SimLog(TDemoRun& run) {
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  if (!log.open(QIODevice::ReadOnly))
    return {};
  return log.readAll().right(1500).toStdString();
}

} // namespace

TEST(NegdealDialogLogon, ADealTypedInReachesTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // Registered at start-up as a deal dialog under the name the deal commands open.
  auto registered =
      std::dynamic_pointer_cast<TNegdealDialogClass>(FindClass(S("TdlgTransNegdeal")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("NEGDEAL"));

  // The deal command on the negotiated-deal row of the securities window.
  TfrBaseBrowse* secs = BrowseWindow(core, S("Secs"));
  ASSERT_NE(secs, nullptr);
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return SecurityRow(secs, "CNGD", "USD000UTSTOM") >= 0; }, 20000));
  const int row = SecurityRow(secs, "CNGD", "USD000UTSTOM");
  core.MDIManager()->SelectFrame(secs->Frame());
  TCustomRvsGrid& grid = secs->Grid->DataGrid();
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, {});
  ASSERT_EQ(grid.Current().Y, row);
  TCustomAction* enter = core.ActionCatalogue()->FindAction(S("NegdealFromMenu"));
  ASSERT_NE(enter, nullptr);

  bool clientCodes = false;
  QString security;
  OnModalWindow(S("TdlgTransNegdeal"), [&](QWidget& window) {
    TdlgTransNegdeal* dialog = LastOpenDialog<TdlgTransNegdeal>();
    ASSERT_NE(dialog, nullptr);
    // The exchange's orders carry client codes: the account group chooses the account.
    clientCodes = dialog->ClientCodes() && dialog->frmTrdAcc() && !dialog->frmClientRef();
    security = dialog->CurrentBoard() + u' ' + dialog->CurrentSec();
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    dialog->frmPrice()->EdPrice()->SetText(S("92.5000"));
    dialog->frmQty()->EdQty()->SetText(S("3"));
    // The firm has more than one account: the trader picks one.
    ASSERT_NE(dialog->frmTrdAcc(), nullptr);
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    Screenshot(window, S("negdeal-dialog"));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("is registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  enter->Update();
  ASSERT_TRUE(enter->Enabled());
  enter->Execute();
  EXPECT_TRUE(clientCodes);
  EXPECT_EQ(security, S("CNGD USD000UTSTOM"));
  // The deals table, as the deals window asks for it.
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList expected{S("MU0001 CNGD USD000UTSTOM B MB0002 MB0001TA0001 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return Deals(core) == expected; }, 20000))
      << Deals(core).join(u',').toStdString() << " pending " << dialogs.Pending() << SimLog(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
