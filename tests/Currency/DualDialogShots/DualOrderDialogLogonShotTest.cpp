// The dual order dialog as the X server shows it, opened by the order command of the main
// window logged on to the local exchange: the buy and the sell box side by side, each on its
// side's entry colour of the main window, and the quantity above the price under
// ShowQuantityFirst.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Currency/fqDualOrderDialog.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Platform/Ui/Actions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Opens the dual order dialog with the order command on a chosen security and checks its layout
// and colours on the picture taken. The profile flags are set first, then a grid row is focused,
// then a callback for the modal window is registered, and only then is the command executed. The
// callback fills both sides through the model, compares widget positions and pixels and clicks
// Cancel, which lets Execute() return. The flag shown proves afterwards that the callback ran.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Gives the row's index in the view as it stands now, or -1 when a column or the security is not
// there. Values are compared trimmed, so padding in the table does not matter.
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

} // namespace

TEST(DualOrderDialogShot, TheSidesOnTheirColoursAndTheQuantityFirst) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  ASSERT_NE(GVProfile(), nullptr);
  GVProfile()->DualOrderDialogs = true;
  GVProfile()->ShowQuantityFirst = true;
  TfrBaseBrowse* secs = BrowseWindow(core, S("Secs"));
  ASSERT_NE(secs, nullptr);
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return SecurityRow(secs, "CETS", "USD000UTSTOM") >= 0; }, 20000));
  core.MDIManager()->SelectFrame(secs->Frame());
  TCustomRvsGrid& grid = secs->Grid->DataGrid();
  // The row is searched again rather than kept, as rows may move while events are pumped. A
  // negative current column becomes 0.
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), SecurityRow(secs, "CETS", "USD000UTSTOM")},
                   true, {});

  bool shown = false;
  // Registered before the command, because the test gets control back from Execute() only when the
  // dialog has closed.
  OnModalWindow(S("TdlgDualOrder"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualOrder>();
    auto* view = qobject_cast<TfmTransDialog*>(&window);
    ASSERT_TRUE(dialog && view);
    shown = true;
    dialog->frmPriceBuy()->EdPrice()->SetText(S("80.5000"));
    dialog->frmQtyBuy()->EdQty()->SetText(S("2"));
    dialog->frmPriceSell()->EdPrice()->SetText(S("95.0000"));
    dialog->frmQtySell()->EdQty()->SetText(S("1"));
    auto* buyBox = qobject_cast<QGroupBox*>(view->WidgetOf(dialog->BuyBox()));
    auto* sellBox = qobject_cast<QGroupBox*>(view->WidgetOf(dialog->SellBox()));
    ASSERT_TRUE(buyBox && sellBox);
    const QImage shot = Screenshot(window, S("dual-order-dialog-shot"));
    // Side by side, the buy box on the left.
    EXPECT_EQ(buyBox->y(), sellBox->y());
    // right() is the last column inside the box, x + width - 1, so a box at 0 with width 100 ends
    // at 99 and the next may start at 100.
    EXPECT_LT(buyBox->geometry().right(), sellBox->x());
    // Each box on its side's entry colour: right of its "Cancel Active Orders" text.
    TfmBaseMain* main = TfmBaseMain::MainForm();
    ASSERT_NE(main, nullptr);
    struct Side {
      const char* name;
      QChar code;
      QGroupBox* box;
    };
    for (const Side& side :
         {Side{"WithdrawBuy", u'B', buyBox}, Side{"WithdrawSell", u'S', sellBox}}) {
      SCOPED_TRACE(side.name);
      auto* withdraw = side.box->findChild<QCheckBox*>(S(side.name));
      ASSERT_NE(withdraw, nullptr);
      const QRgb expected = GetEntryColor(*main, side.code, 0xFFF5F5F5);
      // The sample lies 4 pixels from the check box's right edge at half height, which needs the
      // check box to be wider than its text.
      const QRgb seen =
          PixelAt(shot, window, *withdraw, QPoint(withdraw->width() - 4, withdraw->height() / 2));
      // The style shades a group's panel a little.
      const int off = std::max({std::abs(qRed(seen) - qRed(expected)),
                                std::abs(qGreen(seen) - qGreen(expected)),
                                std::abs(qBlue(seen) - qBlue(expected))});
      EXPECT_LE(off, 8) << std::hex << seen << " against " << expected;
    }
    // The quantity stands above the price in both boxes.
    EXPECT_LT(view->WidgetOf(dialog->frmQtyBuy())->y(), view->WidgetOf(dialog->frmPriceBuy())->y());
    // y() counts from the parent widget, so quantity and price are compared within one box.
    EXPECT_LT(view->WidgetOf(dialog->frmQtySell())->y(),
              view->WidgetOf(dialog->frmPriceSell())->y());
    QTest::mouseClick(window.findChild<QPushButton*>(S("Cancel")), Qt::LeftButton);
  });
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("OrderFromMenu"));
  ASSERT_NE(command, nullptr);
  // Update() refreshes the command's state for the current window, so Enabled() is read after it.
  command->Update();
  ASSERT_TRUE(command->Enabled());
  command->Execute();
  EXPECT_TRUE(shown);
  GVProfile()->ShowQuantityFirst = false;
  // No scripted answer may be left over: the message boxes expected have come up.
  EXPECT_EQ(dialogs.Pending(), 0u);
}
