/*
 * Checks the Qt-backed screen, text, clipboard, keyboard and cursor services by comparing their
 * answers with what Qt itself reports. The first two tests call InstallQtServices before they use
 * a service; the last one puts a fake cursor service in place for its own scope and reads back
 * what it recorded.
 */
#include "Platform/Ui/QtServices.h"

#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <gtest/gtest.h>

TEST(QtServices, InstalledServicesReadTheWindowSystem) {
  InstallQtServices();
  ASSERT_GE(Screens().DisplayCount(), 1);
  const TDisplay primary = Screens().Primary();
  EXPECT_TRUE(primary.Primary);
  EXPECT_EQ(primary.Bounds, FromQRect(QGuiApplication::primaryScreen()->geometry()));
  EXPECT_EQ(primary.WorkArea, FromQRect(QGuiApplication::primaryScreen()->availableGeometry()));
  // A point far off the desktop still gives a display, the primary one.
  EXPECT_EQ(Screens().ScreenAt({-100000, -100000}).Index, primary.Index);

  const QFontMetrics metrics(QApplication::font());
  EXPECT_EQ(TextMeasurer().TextWidth(QStringLiteral("Bid")),
            metrics.horizontalAdvance(QStringLiteral("Bid")));
  // The line break counts: two lines of text are two line spacings high.
  EXPECT_EQ(TextMeasurer().TextExtent(QStringLiteral("a\nb")).Height, 2 * metrics.lineSpacing());

  Clipboard().SetText(QStringLiteral("Цена 101.25"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Цена 101.25"));
  EXPECT_TRUE(Clipboard().HasText());

  // Masked to the three modifiers, so other bits in the state do not matter; the test expects none
  // of them to be held.
  EXPECT_EQ(ModifierKeys().Current() & (ssShift | ssCtrl | ssAlt), 0);
}

TEST(QtServices, TheScreenCursorOverridesAndRestores) {
  InstallQtServices();
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    const TScreenCursorScope busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      // The inner scope ends first and must bring back the wait cursor of the outer one, not the
      // default.
      const TScreenCursorScope pointing(crHandPoint);
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Back to crDefault: the override is gone, not stacked.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ToQCursor(crIBeam).shape(), Qt::IBeamCursor);
  EXPECT_EQ(ToQCursor(TCursor(-99)).shape(), Qt::ArrowCursor);
}

TEST(QtServices, FakesStandInForThem) {
  auto* cursors = new tt_test::TFakeCursorService;
  const tt_test::ServiceScope<ICursorService> scope(SetCursorService, cursors);
  { const TScreenCursorScope busy(crSQLWait); }
  EXPECT_EQ(cursors->History(), (std::vector<TCursor>{crSQLWait, crDefault}));
}
