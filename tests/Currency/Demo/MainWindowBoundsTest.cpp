// The main window on the local exchange, offscreen, opens where the trader left it: the place
// it had when it closed is in config.xml, and the next start in the same home folder brings it
// back, maximized again when it was. A place partly off the display is moved onto its work
// area; one on no display, or a text the terminal cannot read, opens the window over the work
// area as a first start does.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The main window as the program opens it, logged on.
TfmBaseMainView& StartOnline(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  EXPECT_TRUE(run.StartOnline(dialogs, QSize()));
  return run.Shell().View();
}

QString StoredBounds(const TDemoRun& run) {
  QFile file(run.ConfigFile());
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("no config.xml");
  const QRegularExpression element(QStringLiteral("<Bounds>([^<]*)</Bounds>"));
  return element.match(QString::fromLatin1(file.readAll())).captured(1);
}

// Puts `text` in place of the stored bounds in config.xml.
void StoreBounds(const TDemoRun& run, const QString& text) {
  QFile file(run.ConfigFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString config = QString::fromLatin1(file.readAll());
  file.close();
  config.remove(QRegularExpression(QStringLiteral("<Bounds>[^<]*</Bounds>")));
  const qsizetype options = config.indexOf(QStringLiteral("</options>"));
  ASSERT_GE(options, 0);
  config.insert(options, QStringLiteral("<Bounds>") + text + QStringLiteral("</Bounds>"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(config.toLatin1());
}

} // namespace

TEST(MainWindowBounds, ReopensWhereTheTraderLeftIt) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;

  // A first start opens over the work area; the trader moves and sizes the window.
  TfmBaseMainView& first = StartOnline(run, dialogs);
  const QRect area = first.screen()->availableGeometry();
  EXPECT_EQ(first.size(), area.size());
  const QRect moved(area.left() + 40, area.top() + 30, 700, 420);
  first.setGeometry(moved);
  ASSERT_TRUE(core_test::PumpUntil([&] { return first.geometry() == moved; }));
  run.Quit(dialogs);
  EXPECT_EQ(StoredBounds(run), QStringLiteral("40,30,700,420,0"));

  // It comes back there, and is maximized this time.
  TfmBaseMainView& second = StartOnline(run, dialogs);
  EXPECT_EQ(second.geometry(), moved);
  EXPECT_FALSE(second.isMaximized());
  second.showMaximized();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return second.isMaximized() && second.width() > moved.width(); }));
  run.Quit(dialogs);
  EXPECT_EQ(StoredBounds(run), QStringLiteral("40,30,700,420,1"));

  // Maximized again, and restoring it gives back the place it had before.
  TfmBaseMainView& third = StartOnline(run, dialogs);
  EXPECT_TRUE(third.isMaximized());
  EXPECT_TRUE(core_test::PumpUntil([&] { return third.width() > moved.width(); }));
  EXPECT_EQ(third.normalGeometry(), moved);
  third.showNormal();
  EXPECT_TRUE(core_test::PumpUntil([&] { return third.geometry() == moved; }))
      << third.geometry().x() << ',' << third.geometry().y() << ' ' << third.width() << 'x'
      << third.height();
  run.Quit(dialogs);
  EXPECT_EQ(StoredBounds(run), QStringLiteral("40,30,700,420,0"));
}

TEST(MainWindowBounds, APlaceOffTheWorkAreaComesBackOnIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Over the right and bottom edges: moved back in whole, at its own size.
  const QRect inside(area.right() + 1 - 700, area.bottom() + 1 - 420, 700, 420);
  const QString overTheEdges =
      QStringLiteral("%1,%2,700,420,0").arg(area.right() - 200).arg(area.bottom() - 100);
  struct TCase {
    const char* name;
    QString stored;
    QRect expected; // empty: the whole work area
  };
  const TCase cases[] = {
      {"partly beyond the right and bottom edges", overTheEdges, inside},
      {"off every display", QStringLiteral("9000,8000,700,420,0"), QRect()},
      {"larger than the display, beside it", QStringLiteral("-5000,-4000,2400,1600,0"), QRect()},
      {"not a place", QStringLiteral("wide,30,700,420,0"), QRect()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDemoRun run;
    StoreBounds(run, c.stored);
    ScriptedTaskDialogs dialogs;
    TfmBaseMainView& view = StartOnline(run, dialogs);
    if (c.expected.isEmpty())
      EXPECT_EQ(view.size(), area.size());
    else
      EXPECT_EQ(view.geometry(), c.expected);
    EXPECT_FALSE(view.isMaximized());
    run.Quit(dialogs);
  }
}
