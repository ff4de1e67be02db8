// Cell hints of the real main window logged on to the local exchange: after a packet run in
// which the exchange refuses one entry, the entry stays in the packet with its status in
// words, and a tooltip over that status cell gives the status's description; in the Orders
// window the entered order's balance hints the security's lot size.

#include "tests/Currency/Demo/DialogSteps.h"
#include "tests/Currency/Demo/PacketSteps.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoPacketTables.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Two buy orders, tab-separated; the second has no lots, which the exchange refuses.
QByteArray TwoOrders(TRvsTable* table) {
  const char* names[] = {
      "SECBOARD", "SECCODE",  "BUYSELL", "MKTLIMIT", "SPLITFLAG", "PRICEYIELDENTERTYPE",
      "PRICE",    "QUANTITY", "ACCOUNT", "TRDACCID", "BROKERREF", "CLIENTCODE"};
  // An empty client code keeps the reference whole.
  const char* values[2][12] = {{"CETS", "USD000UTSTOM", "B", "L", "S", "P", "90.10", "1",
                                "MB0001TA0001", "MB0001TA0001", "HINTS", ""},
                               {"CETS", "USD000UTSTOM", "B", "L", "S", "P", "90.11", "0",
                                "MB0001TA0001", "MB0001TA0001", "HINTS", ""}};
  QByteArray header;
  QByteArray lines[2];
  for (size_t i = 0; i < std::size(names); ++i) {
    if (!table->Columns()->FindColumn(QLatin1String(names[i])))
      continue;
    header += (header.isEmpty() ? "" : "\t") + QByteArray(names[i]);
    for (int line = 0; line < 2; ++line)
      lines[line] += (lines[line].isEmpty() ? "" : "\t") + QByteArray(values[line][i]);
  }
  return header + "\n" + lines[0] + "\r\n" + lines[1] + "\r\n";
}

// Sends a tooltip event to the middle of the grid's cell; true when the grid showed a hint.
bool HelpOnCell(TRvsGrid& grid, TPoint cell) {
  const TRect rect = grid.DataGrid().GetActualCellBounds(cell);
  const QPoint at(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2);
  QHelpEvent event(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid.viewport(), &event);
  return event.isAccepted();
}

// A PNG of the tooltip on the screen, taken at once: the tip hides and deletes itself on its
// own timer, which a loaded machine can reach within any wait for paints.
void ShootTip(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QTipLabel") && window->isVisible()) {
      QDir().mkpath(ScreenshotDir());
      EXPECT_TRUE(window->grab().save(ScreenshotDir() + u'/' + name + QStringLiteral(".png")));
      return;
    }
}

} // namespace

TEST(CellHintsLogon, ARefusedEntryHintsItsStatusAndABalanceItsLotSize) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  TfrmBaseOrderPacket* frame = OpenPacketPage(core, "ORDER");
  ASSERT_NE(frame, nullptr);
  TdlgOrderPacket* dialog = frame->ParentDialog();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(frame->Rules().LoadPacket(TwoOrders(packet), S("hints.txt"), 2,
                                      FormatSettings::fromLocale(), nullptr, mktAnything),
            irSuccess);
  ASSERT_EQ(frame->RowCount(), 2);

  // The status column comes first; entries not sent yet have no status and no hint.
  TRvsGrid& grid = *frame->Grid();
  TCustomRvsGrid& data = grid.DataGrid();
  TRvsGridColumn* status = data.Columns().Find(kEntryStatusColumn + S(".TEXT"));
  ASSERT_NE(status, nullptr);
  const int statusCell = data.CellByColumn(status);
  EXPECT_EQ(statusCell, 0);
  EXPECT_EQ(status->Width(), 50);
  EXPECT_EQ(data.GetCellHint({statusCell, 0}), QString());

  dialogs.Answer(mrOk, S("Quantity must be positive"));
  ASSERT_TRUE(RunWholePacket(dialog));
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The entered entry left the packet; the refused one shows its status and hints it.
  ASSERT_EQ(packet->Records()->Count(), 1);
  ASSERT_EQ(frame->RowCount(), 1);
  EXPECT_EQ(VarToStr(data.RecordOf(0)->GetDataN(kEntryStatusColumn)), S("N"));
  EXPECT_EQ(data.GetCellText({statusCell, 0}), S("Failed"));
  Screenshot(*dialog, S("order-packet-refused-entry"));
  EXPECT_TRUE(HelpOnCell(grid, {statusCell, 0}));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), S("Entry failed"));
  ShootTip(S("order-packet-status-hint"));

  // A plain cell of the same entry has no hint.
  TRvsGridColumn* price = data.Columns().Find(S("PRICE"));
  ASSERT_NE(price, nullptr);
  ASSERT_TRUE(price->HasOption(vcoVisible));
  EXPECT_FALSE(HelpOnCell(grid, {data.CellByColumn(price), 0}));
  dialog->close();

  // The order of one lot in the Orders window: its balance cell gives the lot size and the
  // number of securities.
  TfrBaseBrowse* orders = ShowBrowseWindow(core, "Orders");
  ASSERT_NE(orders, nullptr);
  TCustomRvsGrid& ordersGrid = orders->Grid->DataGrid();
  int row = -1;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        for (int i = 0; i < ordersGrid.RowCount() && row < 0; ++i)
          if (VarToStr(ordersGrid.RecordOf(i)->GetDataN(S("BROKERREF"))).trimmed() == u"HINTS")
            row = i;
        return row >= 0;
      },
      30000));
  TRvsGridColumn* balance = ordersGrid.Columns().Find(S("BALANCE"));
  ASSERT_NE(balance, nullptr);
  ASSERT_TRUE(balance->HasOption(vcoVisible));
  core.MDIManager()->SelectFrame(orders->Frame());
  ordersGrid.ScrollIntoView({ordersGrid.CellByColumn(balance), row});
  EXPECT_TRUE(HelpOnCell(*orders->Grid, {ordersGrid.CellByColumn(balance), row}));
  EXPECT_EQ(QToolTip::text(), S("Lot size: 1000\nSecurities: 1000"));
  ShootTip(S("orders-balance-hint"));
}
