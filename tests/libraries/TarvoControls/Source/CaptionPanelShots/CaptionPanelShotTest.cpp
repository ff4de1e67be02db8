// Caption panels as a user sees them: top bar active and inactive, left bar, tiny bar,
// maximised, with the red frame and in the middle of a flash. Each cell of the window is a
// framed host of its own, so that a maximised panel fills only its cell.

#include "libraries/TarvoControls/Source/CaptionPanel.h"

#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QRgb Rgb(TAlphaColor color) {
  return QColor::fromRgba(color).rgb();
}

struct TCell {
  TBorderPanel* Host = nullptr;
  TCaptionPanel* Panel = nullptr;
  QLineEdit* Edit = nullptr;
};

TCell MakeCell(QWidget& window, int column, int row, const QString& caption) {
  TCell cell;
  cell.Host = new TBorderPanel(&window);
  cell.Host->setGeometry(10 + column * 270, 10 + row * 220, 260, 210);
  cell.Host->SetColor(0xFFF4F4F4);
  cell.Panel = new TCaptionPanel(cell.Host);
  cell.Panel->SetBoundsRect({20, 20, 240, 190});
  cell.Panel->SetCaption(caption);
  cell.Panel->Header().SetButtons({hbClose, hbMaximize, hbMinimize});
  cell.Panel->SetColor(0xFFFFFFFF);
  cell.Edit = new QLineEdit(cell.Panel);
  cell.Edit->setText(caption);
  const TRect client = cell.Panel->GetClientRect();
  cell.Edit->setGeometry(client.Left + 6, client.Top + 6, 120, 22);
  return cell;
}

} // namespace

TEST(CaptionPanelShots, EachLook) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Caption panels"));
  window.resize(820, 450);
  auto* outside = new QLineEdit(&window); // holds the focus away from the panels
  outside->setGeometry(560, 420, 250, 22);

  const TCell active = MakeCell(window, 0, 0, QStringLiteral("Active, top bar"));
  const TCell inactive = MakeCell(window, 1, 0, QStringLiteral("Inactive, top bar"));
  const TCell left = MakeCell(window, 2, 0, QStringLiteral("Left bar"));
  left.Panel->Header().SetPosition(hpLeft);
  left.Edit->move(left.Panel->GetClientRect().Left + 6, 14);
  const TCell tiny = MakeCell(window, 0, 1, QStringLiteral("Tiny bar"));
  tiny.Panel->Header().SetTinySize(true);
  tiny.Edit->move(14, tiny.Panel->GetClientRect().Top + 6);
  const TCell maximised = MakeCell(window, 1, 1, QStringLiteral("Maximised"));
  const TCell red = MakeCell(window, 2, 1, QStringLiteral("Red frame"));
  red.Panel->SetRedFrame(true);
  red.Panel->setGeometry(20, 20, 220, 150);

  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  maximised.Panel->Maximize();
  active.Edit->setFocus();
  ASSERT_EQ(active.Panel->Activity(), acComplete);
  ASSERT_EQ(inactive.Panel->Activity(), acInactive);

  const QImage all = tt_test::Screenshot(window, QStringLiteral("caption-panels"));
  const QImage activeShot =
      tt_test::Screenshot(*active.Panel, QStringLiteral("caption-panel-active"));
  EXPECT_EQ(activeShot.pixel(3, 60), Rgb(kActivePanelColor));
  const QImage inactiveShot =
      tt_test::Screenshot(*inactive.Panel, QStringLiteral("caption-panel-inactive"));
  EXPECT_EQ(inactiveShot.pixel(3, 60), Rgb(kInactivePanelColor));
  // The close button is crimson, the bar unfilled (the panel's look shows through).
  const TRect close = active.Panel->Layout().Buttons[hbClose];
  EXPECT_EQ(activeShot.pixel(close.Left + 1, close.Top + 1), Rgb(0xFFDC143C));
  EXPECT_EQ(activeShot.pixel(60, 12), Rgb(kActivePanelColor));

  const QImage leftShot = tt_test::Screenshot(*left.Panel, QStringLiteral("caption-panel-left"));
  const TRect leftClose = left.Panel->Layout().Buttons[hbClose];
  EXPECT_EQ(leftShot.pixel(leftClose.Left + 1, leftClose.Top + 1), Rgb(0xFFDC143C));
  EXPECT_LT(leftClose.Bottom, 40); // at the top of the left edge

  const QImage tinyShot = tt_test::Screenshot(*tiny.Panel, QStringLiteral("caption-panel-tiny"));
  const TRect tinyMax = tiny.Panel->Layout().Buttons[hbMaximize];
  EXPECT_EQ(tinyShot.pixel(tinyMax.Left, tinyMax.Top), Rgb(0xFF008000));

  const QImage maxShot =
      tt_test::Screenshot(*maximised.Host, QStringLiteral("caption-panel-maximised"));
  EXPECT_EQ(maximised.Panel->BoundsRect(), TRect(1, 1, 259, 209));
  EXPECT_EQ(maxShot.pixel(3, 100), Rgb(kInactivePanelColor));

  const QImage redShot = tt_test::Screenshot(*red.Panel, QStringLiteral("caption-panel-red-frame"));
  EXPECT_EQ(redShot.pixel(0, 75), Rgb(kRedFrameColor));

  // Mid-flash: the active panel after its first tick looks inactive.
  active.Panel->Flash(true);
  ASSERT_FALSE(active.Panel->LooksActive());
  active.Panel->repaint();
  const QImage flashShot =
      tt_test::Screenshot(*active.Panel, QStringLiteral("caption-panel-mid-flash"));
  EXPECT_EQ(flashShot.pixel(3, 60), Rgb(kInactivePanelColor));
  active.Panel->Flash(false);
  (void)all;
}
