// The terminal's run against the local exchange as scripts/run starts it, in-process and
// offscreen: settings from the demo preparation, the automatic logon to both engines over
// verified TLS, the live session, and the quit sequence.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include "Base/zoKQSettings.h"
#include "Currency/fqSettings.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"

#include <sys/stat.h>

using namespace tt_test;

namespace {

constexpr uint32_t kGreen = 0xFF00FB9E;

// Every file below `folder` with its modification time: what a run may have written there.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    files << it.filePath() + u' ' + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
  }
  files.sort();
  return files;
}

// The windows open on the desktop, on every sheet.
int OpenWindows(TfmMain& core) {
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  int count = 0;
  for (int i = 0; board && i < board->Count(); ++i)
    count += board->Item(i)->Count();
  return count;
}

// The table windows on the desktop by the code of the action that opened them.
QStringList WindowCodes(TfmMain& core) {
  QStringList codes;
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  for (int i = 0; board && i < board->Count(); ++i)
    for (int j = 0; j < board->Item(i)->Count(); ++j)
      if (auto* frame = dynamic_cast<TZOFrame*>(board->Item(i)->Item(j)); frame && frame->Window())
        codes << frame->Window()->LayoutCodeShort();
  codes.sort();
  return codes;
}

int RowsOf(TfmMain& core, const char* table) {
  TRvsTable* found = core.Store()->Tables()->FindTable(QString::fromLatin1(table));
  return found ? found->DefaultView()->Count() : -1;
}

} // namespace

// The user's home for one run: a folder of the test's own, so that other tests writing to the
// machine's real home at the same time cannot disturb the check that the run leaves it alone.
class TUserHome {
 public:
  TUserHome() : fHome(qgetenv("HOME")), fConfig(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", QByteArray::fromStdString(fFolder.Path()));
    qunsetenv("XDG_CONFIG_HOME");
  }
  ~TUserHome() {
    qputenv("HOME", fHome);
    if (fConfig.isEmpty())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", fConfig);
  }
  TUserHome(const TUserHome&) = delete;
  TUserHome& operator=(const TUserHome&) = delete;

 private:
  tt_test::TempFolder fFolder{"demo-user-home"};
  QByteArray fHome;
  QByteArray fConfig;
};

TEST(DemoRun, LogsOnShowsTheFirstStartDesktopLiveAndQuitsDisconnected) {
  const TUserHome userHome;
  // The user's own settings folders, as the run finds them before it points HOME elsewhere.
  const QString ownConfig = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config") +
                            QStringLiteral("/TARVO");
  const QStringList ownBefore = FilesBelow(ownConfig);
  TDemoRun run;
  const QString root = QString::fromStdString(run.Root()) + u'/';

  // The password only in a file of its owner's.
  struct stat info {};
  ASSERT_EQ(::lstat(run.PasswordFile().toLocal8Bit().constData(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(run.ConfigFile().startsWith(root)) << run.ConfigFile().toStdString();

  // The exchange reports the days left of the password at every logon; the trader puts the
  // change off. Nothing else is asked.
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  EXPECT_EQ(shell.SettingsFolder(), QFileInfo(run.ConfigFile()).path() + u'/');
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000))
      << "state " << int(shell.Core().ConnectionState()) << ", initialization "
      << int(shell.Core().InitState());
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  // The password notice is shown over the main window.
  EXPECT_EQ(dialogs.Parents().front(), static_cast<const void*>(&shell.View()));
  TfmMain& core = shell.Core();
  TfmBaseMainView& view = shell.View();
  EXPECT_EQ(core.LastLogon().Profile, kDemoProfileName);
  EXPECT_EQ(core.LastLogon().Password, QString());
  // The windows' drawing was prepared over the session's tables: own orders and trades are
  // known by their USERID columns.
  EXPECT_NE(core.TableHandlers().Columns.OrdersUserId.Column, nullptr);
  EXPECT_NE(core.TableHandlers().Columns.TradesUserId.Column, nullptr);

  // The status bar: the server clock running, both engines connected; the user in the title.
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen && !view.SysTime()->text().isEmpty();
      },
      10000));
  EXPECT_TRUE(view.windowTitle().startsWith(QStringLiteral("MU0001 - ")))
      << view.windowTitle().toStdString();
  // The local exchange is a test system.
  EXPECT_TRUE(view.windowTitle().endsWith(QStringLiteral(" [test data]")))
      << view.windowTitle().toStdString();
  EXPECT_GT(RowsOf(core, "SYSTIME"), 0);
  // The profile logged on through knows the user's firm.
  EXPECT_FALSE(core.Ulso()->FirmID().isEmpty());
  EXPECT_EQ(GVSettings()->Globals()->Connections().Current()->FirmID, core.Ulso()->FirmID());

  // The first start's desktop from the "Layouts" folder: its securities and all-trades
  // windows load their tables, and the other traders' stream brings new trades.
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return RowsOf(core, "SECURITIES") > 0 && RowsOf(core, "ALL_TRADES") > 0; }, 20000))
      << OpenWindows(core) << " windows";
  EXPECT_EQ(OpenWindows(core), 5);
  EXPECT_EQ(WindowCodes(core), QStringList({QStringLiteral("AllTrades"),
                                            QStringLiteral("Orderbook"), QStringLiteral("Orders"),
                                            QStringLiteral("Secs"), QStringLiteral("Trades")}));

  // The securities window shows the market: a user without value sets of his own sees
  // every security.
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  ASSERT_NE(securities, nullptr);
  EXPECT_TRUE(core_test::PumpUntil([&] { return !WindowRows(securities).isEmpty(); }, 20000));
  EXPECT_EQ(WindowRows(securities).size(), RowsOf(core, "SECURITIES"));

  // The order book of USD000UTSTOM shows its levels, and the stream's orders change them.
  TfrBaseBrowse* book = BrowseWindow(core, QStringLiteral("Orderbook"));
  ASSERT_TRUE(dynamic_cast<TfrBrowseOrderbook*>(book));
  // "Setup Quotes..." opens the book's properties on the book's own page.
  auto* orderbook = dynamic_cast<TfrBrowseOrderbook*>(book);
  bool setupShown = false;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      setupShown = orderbook->PropertySheet() != nullptr;
      dialog->reject();
    }
  });
  ASSERT_NE(orderbook->SetupQuotes, nullptr);
  orderbook->SetupQuotes->trigger();
  EXPECT_TRUE(setupShown);
  EXPECT_EQ(orderbook->PropertySheet(), nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return !WindowRows(book).isEmpty(); }, 20000));
  const QStringList levels = WindowRows(book);
  // The book shows the desktop's columns: the bid and offer quantities beside the price.
  QStringList bookColumns;
  for (int i = 0; i < book->Grid->DataGrid().Columns().Count(); ++i)
    bookColumns << book->Grid->DataGrid().Columns().Items(i)->Mapping();
  EXPECT_EQ(bookColumns, QStringList({QStringLiteral("QUANTITYB"), QStringLiteral("PRICE"),
                                      QStringLiteral("QUANTITYS")}));
  // Sized by what they show, the three fit the desktop's narrow book: the offers' lots are in
  // sight beside their prices.
  EXPECT_LE(book->Grid->DataGrid().ColumnAxis().Extent, book->Grid->viewport()->width());
  EXPECT_TRUE(levels.first().contains(QStringLiteral("USD000UTSTOM")))
      << levels.first().toStdString();
  EXPECT_TRUE(core_test::PumpUntil([&] { return WindowRows(book) != levels; }, 60000))
      << levels.join(u'\n').toStdString();
  const int trades = RowsOf(core, "ALL_TRADES");
  EXPECT_TRUE(core_test::PumpUntil([&] { return RowsOf(core, "ALL_TRADES") > trades; }, 60000));

  // Closing the window asks once, then disconnects both engines before the window goes.
  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return core.ConnectionState() == mcsDisconnected &&
               core.Ulso()->Secondary()->State() == mcsDisconnected && !view.isVisible();
      },
      20000));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(run.SessionReports(), QStringList({QStringLiteral("MU0001"), QString()}));
  run.Close();

  // The run wrote below its own folder only; the user's own settings are untouched.
  EXPECT_EQ(FilesBelow(ownConfig), ownBefore);
  const QStringList written = FilesBelow(root);
  EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const QString& file) {
    return file.startsWith(run.ConfigFile() + u' ');
  }));
}
