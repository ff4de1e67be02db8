// The main window on real widgets over a real core (offscreen, the terminal's application
// object): the desktop area and the sheets toolbar the desktop manager drives, the reserved
// Alt+digit keys reaching the manager while a grid has the focus, the status bar's indicators
// against the local exchange with the clearing engine connected and then dropped, the clock,
// the title and the quit sequence of a close request.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoBaseChildFrameView.h"
#include "Core/Desktop/zoMDISheetToolBar.h"
#include "Core/Logon/kqLogonDialog.h"
#include "Core/Logon/kqLogonRules.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormWindowStates.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ExceptionReport.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tt_test;

namespace {

// A grid that wants every key; with `claim` it also claims every key before the short cuts
// (as an editor does for the keys it types with).
class TGreedyGrid : public TTarvoGridPresentation {
 public:
  explicit TGreedyGrid(QWidget* parent) : TTarvoGridPresentation(parent) {
    setFocusPolicy(Qt::StrongFocus);
    OnKeyInput = [this](const KeyInput& key) {
      // The presses of Shift, Ctrl and Alt themselves (virtual keys 0x10 to 0x12).
      if (key.vk >= 0x10 && key.vk <= 0x12)
        return false;
      Keys.push_back(key);
      return true;
    };
  }
  bool Claim = false;
  std::vector<KeyInput> Keys;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && Claim) {
      event->accept();
      return true;
    }
    return TTarvoGridPresentation::event(event);
  }
};

class TGridWindow : public TfrBaseChild {
 public:
  TGridWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TfrBaseChild(manager), fClass(clazz) {
    auto* layout = new QVBoxLayout(this);
    Grid = new TGreedyGrid(this);
    layout->addWidget(Grid);
  }
  const TBaseChildClass& Class() const override { return fClass; }
  QString LayoutCode() const override { return {}; }
  void SetDefaultLayout() override {}

  TGreedyGrid* Grid = nullptr;

 private:
  const TBaseChildClass& fClass;
};

// On the on-top sheet: it stays in view while the sheets switch.
TBaseChildClass gGridClass = [] {
  TBaseChildClass clazz = FakeClass(QStringLiteral("Grid"), {cbAlwaysOnTop});
  return clazz;
}();

void BindGrid() {
  gGridClass.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TGridWindow>(manager, gGridClass);
  };
}

// A steady clock driven by hand.
class THandClock : public ISteadyClock {
 public:
  int64_t NowMs() const override { return Now; }
  int64_t Now = 1000;
};

constexpr uint32_t kRed = 0xFFFF2B05;
constexpr uint32_t kGreen = 0xFF00FB9E;

uint32_t Fill(const QWidget* widget) {
  return widget->palette().color(QPalette::Window).rgba();
}

} // namespace

TEST(MainWindowView, DesktopAreaAndSheetsToolbarFollowTheManager) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TSheetToolBar* bar = view.SheetsToolbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(window.Core->SheetBar(), bar);
  EXPECT_EQ(window.Core->GetSheetButtonsStart(), 1);
  ASSERT_FALSE(bar->actions().isEmpty());
  EXPECT_EQ(bar->actions().front(), view.SheetBackAction());
  EXPECT_EQ(view.SheetBackAction()->objectName(), u"miSheetBack");

  window.Manager().Empty();
  TMDIBoard* board = window.Manager().ActiveBoard();
  ASSERT_NE(board, nullptr);
  // The board's panel lies in the desktop area.
  auto* panel = dynamic_cast<QWidget*>(board->Panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), view.Desktop());
  board->Append(QStringLiteral("Trading"), -1);
  board->Append(QStringLiteral("Charts"), -1);
  ASSERT_EQ(bar->ButtonCount(), board->Count() - 1);
  // The buttons come after the back button, in sheet order.
  EXPECT_EQ(bar->widgetForAction(bar->actions().at(1)), bar->ButtonOf(board->Item(1)));
  EXPECT_EQ(bar->ButtonOf(board->Item(3))->text(), u"Charts");
  // The session's opening shows the toolbar and the title with the user part.
  EXPECT_TRUE(bar->isHidden());
  view.SessionOpened();
  EXPECT_FALSE(bar->isHidden());

  // Back leads to the sheet visited before; the clock's tick enables it once there is one.
  core_test::PumpFor(600);
  EXPECT_FALSE(view.SheetBackAction()->isEnabled());
  board->SetActive(3);
  board->SetActive(1);
  EXPECT_TRUE(core_test::PumpUntil([&] { return view.SheetBackAction()->isEnabled(); }));
  view.SheetBackAction()->trigger();
  EXPECT_EQ(board->Active(), 3);
}

// Alt+1 .. Alt+9 reach the desktop manager before the focused grid, whether the grid only
// takes keys in its key handler or claims them before the short cuts too; other keys and
// digits beyond the board's sheets go to the grid.
TEST(MainWindowView, AltDigitReachesTheManagerWhileAGridHasTheFocus) {
  BindGrid();
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TMDIManager& manager = window.Manager();
  manager.Empty();
  TMDIBoard* board = manager.ActiveBoard();
  board->Append(QStringLiteral("Two"), -1);
  board->Append(QStringLiteral("Three"), -1);
  ASSERT_EQ(board->Count(), 4);
  auto* gridWindow = dynamic_cast<TGridWindow*>(manager.AppendChild(&gGridClass, {}, {}, true));
  ASSERT_NE(gridWindow, nullptr);
  gridWindow->Display();
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  TGreedyGrid* grid = gridWindow->Grid;

  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int sheetAfter;          // -1: the sheet stays, and the grid takes the key unless windowList
    bool windowList = false; // the key opens the window list (closed here at once)
  };
  const Case cases[] = {
      {"Alt+1", Qt::Key_1, Qt::AltModifier, 1},
      {"Alt+3", Qt::Key_3, Qt::AltModifier, 3},
      {"Alt+2", Qt::Key_2, Qt::AltModifier, 2},
      {"Alt+4 beyond the sheets", Qt::Key_4, Qt::AltModifier, -1},
      {"Alt+0", Qt::Key_0, Qt::AltModifier, -1, true},
      {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, -1},
      {"Alt+Shift+1", Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier, -1},
      {"plain 1", Qt::Key_1, Qt::NoModifier, -1},
  };
  for (const bool claim : {false, true}) {
    grid->Claim = claim;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (claim ? ", the grid claims" : ""));
      board->SetActive(2);
      // The window list, closed, leaves the window to be activated again.
      if (!view.isActiveWindow()) {
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
      }
      grid->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), grid);
      grid->Keys.clear();
      QString modal;
      if (c.windowList)
        QTimer::singleShot(0, &view, [&modal] {
          if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal = dialog->windowTitle();
            dialog->reject();
          }
        });
      QTest::keyClick(grid, c.key, c.modifiers);
      if (c.windowList) {
        EXPECT_EQ(modal, QStringLiteral("Go To Window"));
        EXPECT_EQ(board->Active(), 2);
        EXPECT_TRUE(grid->Keys.empty());
      } else if (c.sheetAfter < 0) {
        EXPECT_EQ(board->Active(), 2);
        EXPECT_EQ(grid->Keys.size(), 1u);
      } else {
        EXPECT_EQ(board->Active(), c.sheetAfter);
        EXPECT_TRUE(grid->Keys.empty());
      }
    }
  }
  view.hide();
}

// The indicators follow their clients: red while disconnected, green for both engines once
// connected, and the clearing engine's alone leaves green when its exchange goes away.
TEST(MainWindowView, IndicatorsForConnectedAndForADroppedClearingEngine) {
  TMainWindow window(true);
  TfmBaseMainView& view = *window.View;
  EXPECT_EQ(Fill(view.SysTime()), kRed);
  EXPECT_EQ(Fill(view.SecondaryState()), kRed);
  EXPECT_EQ(view.SecondaryState()->text(), u"RE");
  EXPECT_TRUE(view.SysTime()->text().isEmpty());
  EXPECT_TRUE(view.SysTime()->toolTip().isEmpty());

  ExchangeSim trading{FxMarketOptions()};
  auto clearing = std::make_unique<ExchangeSim>(FxMarketOptions());
  TempFolder logs("main-window");
  // The fixture puts off the password change the exchange's logon reports.
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(window.ConnectBoth(trading, *clearing, logs.Path()))
      << window.Core->Ulso()->Principal()->ErrorMessage().toStdString() << " / "
      << window.Core->Ulso()->Secondary()->ErrorMessage().toStdString();
  // The clock's tick redraws both.
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return Fill(view.SysTime()) == kGreen && Fill(view.SecondaryState()) == kGreen; },
      3000));
  EXPECT_EQ(view.SysTime()->Colors().Text, 0xFF000000u);
  // The server's time is shown.
  EXPECT_TRUE(core_test::PumpUntil([&] { return !view.SysTime()->text().isEmpty(); }));
  EXPECT_FALSE(view.SysTime()->toolTip().isEmpty());

  // A click shows the server's date for 2.5 s, a double click the time again at once.
  {
    auto* clock = new THandClock;
    std::unique_ptr<ISteadyClock> previous = SetSteadyClock(std::unique_ptr<ISteadyClock>(clock));
    view.UpdateSystemClock();
    const QString timeText = view.SysTime()->text();
    QTest::mouseClick(view.SysTime(), Qt::LeftButton);
    const QString dateText = view.SysTime()->text();
    EXPECT_NE(dateText, timeText);
    EXPECT_TRUE(dateText.contains(QString::number(QDate::currentDate().year() % 100)) ||
                dateText.contains(QString::number(QDate::currentDate().year())))
        << dateText.toStdString();
    clock->Now += kClockDateDisplayMs - 1;
    view.UpdateSystemClock();
    EXPECT_EQ(view.SysTime()->text(), dateText);
    clock->Now += 1;
    view.UpdateSystemClock();
    EXPECT_NE(view.SysTime()->text(), dateText);
    QTest::mouseClick(view.SysTime(), Qt::LeftButton);
    EXPECT_EQ(view.SysTime()->text(), dateText);
    QTest::mouseDClick(view.SysTime(), Qt::LeftButton);
    EXPECT_NE(view.SysTime()->text(), dateText);
    SetSteadyClock(std::move(previous));
  }

  TJxtClient* risk = window.Core->Ulso()->Secondary();
  clearing.reset();
  // The drop shows once the engine's next refresh fails: a few seconds, more on a busy machine.
  EXPECT_TRUE(core_test::PumpUntil([&] { return Fill(view.SecondaryState()) != kGreen; }, 30000));
  EXPECT_EQ(view.SecondaryState()->Colors(),
            IndicatorColors(risk->State(), risk->SystemDateTime().GWSlowdown(),
                            risk->Statistics().Stalled() || risk->Statistics().Reconnecting()));
  EXPECT_EQ(Fill(view.SysTime()), kGreen);

  // A close request while connected asks, then disconnects first; the window goes once the
  // session has closed.
  dialogs.Answer(mrYes, QStringLiteral("Are you sure you want to quit?"));
  view.show();
  EXPECT_FALSE(view.close());
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(view.isVisible());
  EXPECT_TRUE(core_test::PumpUntil([&] { return !view.isVisible(); }));
  EXPECT_EQ(window.Core->ConnectionState(), mcsDisconnected);
  EXPECT_EQ(Fill(view.SysTime()), kRed);
}

// The Window menu lists the windows, numbered, the active one checked; an entry selects its
// window. The move-to-sheet submenu offers the user sheets and a new one.
// The Window menu's list behind its last fixed item.
QList<QAction*> WindowListItems(const TfmBaseMainView& view) {
  const QList<QAction*> actions = view.WindowMenu()->actions();
  const qsizetype last = actions.indexOf(view.LastWindowMenuItem());
  return last < 0 ? QList<QAction*>() : actions.mid(last + 1);
}

QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  for (const QAction* action : actions)
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

TEST(MainWindowView, WindowMenuListsAndSelectsWindows) {
  BindGrid();
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TMDIManager& manager = window.Manager();
  manager.Empty();
  manager.ActiveBoard()->Append(QStringLiteral("Two"), -1);
  std::vector<TGridWindow*> windows;
  for (const char* caption : {"Quotes", "Trades"}) {
    auto* opened = dynamic_cast<TGridWindow*>(manager.AppendChild(&gGridClass, {}, {}, true));
    ASSERT_NE(opened, nullptr);
    opened->SetCaption(QString::fromLatin1(caption));
    opened->Display();
    windows.push_back(opened);
  }
  manager.SelectFrame(windows[1]->Frame());
  QMenu* menu = view.WindowMenu();
  emit menu->aboutToShow();
  const QList<QAction*> list = WindowListItems(view);
  ASSERT_GE(list.size(), 3);
  EXPECT_EQ(list[0]->text(), u"&1. Quotes");
  EXPECT_EQ(list[1]->text(), u"&2. Trades");
  EXPECT_FALSE(list[0]->isChecked());
  EXPECT_TRUE(list[1]->isChecked());
  EXPECT_TRUE(view.LastWindowMenuItem()->isVisible());
  list[0]->trigger();
  EXPECT_EQ(manager.ActiveFrame(), windows[0]->Frame());
  QMenu* move = view.MoveToSheetMenu();
  ASSERT_NE(move, nullptr);
  // Without a session the submenu is hidden; its entries are still those of the desktop.
  EXPECT_FALSE(move->menuAction()->isVisible());
  emit move->aboutToShow();
  EXPECT_EQ(
      Texts(move->actions()),
      (QStringList{
          manager.ActiveBoard()->Item(1)->Caption(), QStringLiteral("Two"), QStringLiteral("-"),
          TranslateMDIConst(QStringLiteral("AddNewSheet"), QStringLiteral("New Window..."))}))
      << Texts(move->actions()).join(u',').toStdString();
}

// While the Window menu is open the session timer's ticks keep its list in step with the
// windows opened and closed and the transaction dialogs shown and closed, rebuilding it only
// when it changed; a dialog's item brings it to the front while it is open and does nothing
// once it has closed. A closed menu is left alone until it opens.
TEST(MainWindowView, WindowMenuFollowsWindowsAndDialogsOnTheTimer) {
  BindGrid();
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TMDIManager& manager = window.Manager();
  manager.Empty();
  view.show();
  QMenu* menu = view.WindowMenu();
  const auto openMenu = [&] {
    if (!menu->isVisible())
      menu->popup(view.mapToGlobal(QPoint(10, 10)));
    return core_test::PumpUntil([&] { return menu->isVisible(); }, 2000);
  };
  const auto open = [&](const char* caption) {
    auto* opened = dynamic_cast<TGridWindow*>(manager.AppendChild(&gGridClass, {}, {}, true));
    opened->SetCaption(QString::fromLatin1(caption));
    opened->Display();
    return opened;
  };
  const auto listed = [&](const QStringList& texts) {
    return core_test::PumpUntil([&] { return Texts(WindowListItems(view)) == texts; }, 3000);
  };
  // The last entry is the Go to Window command, with its short cut.
  const QString goTo = QStringLiteral("&Go to Window...\tAlt+0");
  ASSERT_TRUE(openMenu());
  TGridWindow* quotes = open("Quotes");
  ASSERT_TRUE(listed({QStringLiteral("&1. Quotes"), goTo}))
      << Texts(WindowListItems(view)).join(u',').toStdString();
  QAction* first = WindowListItems(view)[0];
  // Nothing changed: the next ticks keep the items.
  core_test::PumpUntil([] { return false; }, 1200);
  ASSERT_FALSE(WindowListItems(view).isEmpty());
  EXPECT_EQ(WindowListItems(view)[0], first);

  open("Trades");
  ASSERT_TRUE(listed({QStringLiteral("&1. Quotes"), QStringLiteral("&2. Trades"), goTo}))
      << Texts(WindowListItems(view)).join(u',').toStdString();
  quotes->Frame()->Free();
  ASSERT_TRUE(listed({QStringLiteral("&1. Trades"), goTo}))
      << Texts(WindowListItems(view)).join(u',').toStdString();

  // Transaction dialogs follow a separator, the latest first; other windows are not listed.
  QDialog order;
  order.setWindowTitle(QStringLiteral("New Order"));
  order.setProperty(kTransactionDialogProperty, true);
  auto* withdraw = new QDialog;
  withdraw->setWindowTitle(QStringLiteral("Withdraw Orders"));
  withdraw->setProperty(kTransactionDialogProperty, true);
  QDialog other;
  other.setWindowTitle(QStringLiteral("Other"));
  order.show();
  other.show();
  // A dialog that opens takes the activation, which closes the menu.
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(listed(
      {QStringLiteral("&1. Trades"), goTo, QStringLiteral("-"), QStringLiteral("New Order")}))
      << Texts(WindowListItems(view)).join(u',').toStdString();
  withdraw->show();
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(listed({QStringLiteral("&1. Trades"), goTo, QStringLiteral("-"),
                      QStringLiteral("Withdraw Orders"), QStringLiteral("New Order")}))
      << Texts(WindowListItems(view)).join(u',').toStdString();
  // A click closes the menu before the item runs.
  QAction* orderItem = WindowListItems(view).back();
  QAction* withdrawItem = WindowListItems(view)[3];
  const auto closeMenu = [&] {
    menu->hide();
    return core_test::PumpUntil([&] { return !menu->isVisible(); }, 2000);
  };
  ASSERT_TRUE(closeMenu());
  orderItem->trigger();
  EXPECT_TRUE(core_test::PumpUntil([&] { return QApplication::activeWindow() == &order; }));

  // Closed and gone after the list was built: its item does nothing, and the list drops it.
  delete withdraw;
  withdrawItem->trigger();
  EXPECT_EQ(QApplication::activeWindow(), &order);
  ASSERT_TRUE(openMenu());
  ASSERT_TRUE(listed(
      {QStringLiteral("&1. Trades"), goTo, QStringLiteral("-"), QStringLiteral("New Order")}))
      << Texts(WindowListItems(view)).join(u',').toStdString();
  // With modal dialogs none is listed, and the separator goes with them.
  view.SetModalDialogs(true);
  ASSERT_TRUE(listed({QStringLiteral("&1. Trades"), goTo}))
      << Texts(WindowListItems(view)).join(u',').toStdString();

  // Closed, the menu keeps its list through the ticks; opening it shows the desktop again.
  ASSERT_TRUE(closeMenu());
  open("Quotes");
  core_test::PumpUntil([] { return false; }, 1200);
  EXPECT_EQ(Texts(WindowListItems(view)), (QStringList{QStringLiteral("&1. Trades"), goTo}));
  ASSERT_TRUE(openMenu());
  EXPECT_EQ(Texts(WindowListItems(view)),
            (QStringList{QStringLiteral("&1. Trades"), QStringLiteral("&2. Quotes"), goTo}));
  menu->hide();

  // Without a session the states free the list (and its separator hides) until it is built
  // again.
  TWindowActionStates offline;
  offline.FreeWindowItems = true;
  view.ShowWindowStates(offline);
  EXPECT_TRUE(WindowListItems(view).isEmpty());
  EXPECT_FALSE(view.LastWindowMenuItem()->isVisible());
  view.hide();
}

// The close request asks first (Yes and No, No the default, with the check box); No keeps
// the window, Yes with the box ticked closes it at once while disconnected and stops the
// question for later runs.
TEST(MainWindowView, TitleAndCloseRequest) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  EXPECT_EQ(view.windowTitle(), u"Trading Terminal");
  // Without the clearing engine its indicator has nothing to show.
  view.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.SecondaryState()->isVisible());
  EXPECT_TRUE(view.SysTime()->isVisible());
  view.hide();
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, QStringLiteral("Are you sure you want to quit?"));
  view.show();
  EXPECT_FALSE(view.close());
  EXPECT_TRUE(view.isVisible());
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  const TTaskDialogRequest& question = dialogs.Questions()[0];
  EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrYes, mrNo}));
  EXPECT_EQ(question.DefaultButton, mrNo);
  EXPECT_TRUE(question.CheckBox);
  EXPECT_TRUE(window.Core->Settings().ConfirmQuit);

  dialogs.Answer(mrYes, QStringLiteral("Are you sure you want to quit?"), true);
  EXPECT_TRUE(view.close());
  EXPECT_FALSE(view.isVisible());
  EXPECT_FALSE(window.Core->Settings().ConfirmQuit);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
}

// The logon dialog answered by the command line: the window reads the user, the password of
// the file and the profile from it without showing it, and the dialog keeps no password. A
// password file others may read is refused and told, its password never.
TEST(MainWindowView, LogonThroughTheDialogAnsweredByTheCommandLine) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  RegisterKQLogonDialog();
  TempFolder folder("main-window-logon");
  const std::string good = folder.File("good");
  const std::string open = folder.File("open");
  for (const std::string& path : {good, open}) {
    FILE* file = fopen(path.c_str(), "w");
    fputs("demo1\n", file);
    fclose(file);
  }
  ::chmod(good.c_str(), 0600);
  ::chmod(open.c_str(), 0644);
  const QStringList previous = LogonCommandLine().Arguments;

  SetLogonCommandLine({QStringLiteral("tradeterm"), QStringLiteral("-user"),
                       QStringLiteral("MU0001"), QStringLiteral("-password"),
                       u'@' + QString::fromStdString(good)});
  TConnectLogon logon;
  ASSERT_TRUE(view.AskLogon(logon));
  EXPECT_EQ(logon.User, u"MU0001");
  EXPECT_EQ(logon.Password, u"demo1");
  TdlgKQLogon* dialog = LogonDialog(false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Password()->text().isEmpty());
  EXPECT_NE(dialog->ModalResult(), mrOk);
  view.LogonSucceeded();
  EXPECT_EQ(LogonDialog(false), nullptr);

  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("may be read or changed by others"));
  SetLogonCommandLine({QStringLiteral("tradeterm"), QStringLiteral("-user"),
                       QStringLiteral("MU0001"), QStringLiteral("-password"),
                       u'@' + QString::fromStdString(open)});
  // The refused file leaves the dialog to ask: it is cancelled here.
  QTimer::singleShot(0, [] {
    if (TdlgKQLogon* shown = LogonDialog(false))
      shown->Cancel()->click();
  });
  logon = TConnectLogon();
  EXPECT_FALSE(view.AskLogon(logon));
  EXPECT_TRUE(logon.Password.isEmpty());
  EXPECT_EQ(dialogs.Pending(), 0u);
  FreeLogonDialog();
  SetLogonCommandLine(previous);
}

// The core's questions and notices through the window: no change-password dialog yet, errors
// with their caption, the status text, the board choice until its dialog exists, no splash,
// and the closed session taking the sheets toolbar and the user's title part away.
TEST(MainWindowView, QuestionsAndNoticesOfTheCore) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("You are not permitted to connect"));
  view.ShowTaskError(QStringLiteral("Logon"), QStringLiteral("You are not permitted to connect"),
                     QStringLiteral("User ID is suspended"));
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_EQ(dialogs.Questions().back().Caption, u"Logon");
  EXPECT_EQ(dialogs.Questions().back().Kind, zoError);
  EXPECT_EQ(dialogs.Pending(), 0u);

  view.ShowStatusText(QStringLiteral("Selecting boards..."));
  EXPECT_EQ(view.StatusText()->text(), u"Selecting boards...");

  // The proposed boards stand; none proposed takes every board of the session.
  QStringList boards{QStringLiteral("CETS")};
  const QStringList available{QStringLiteral("CETS"), QStringLiteral("FUTS")};
  EXPECT_TRUE(view.SelectBoards(boards, available));
  EXPECT_EQ(boards, QStringList{QStringLiteral("CETS")});
  boards.clear();
  EXPECT_TRUE(view.SelectBoards(boards, available));
  EXPECT_EQ(boards, available);
  boards.clear();
  EXPECT_FALSE(view.SelectBoards(boards, QStringList()));

  // The splash form stays for its time, then lets the core go on.
  bool splashClosed = false;
  EXPECT_TRUE(view.ShowSplash(2500, [&] { splashClosed = true; }));
  EXPECT_FALSE(splashClosed);
  EXPECT_TRUE(core_test::PumpUntil([&] { return splashClosed; }, 10000));

  view.SessionOpened();
  EXPECT_FALSE(view.SheetsToolbar()->isHidden());
  view.SessionClosed(true);
  EXPECT_TRUE(view.SheetsToolbar()->isHidden());
  EXPECT_EQ(view.windowTitle(), u"Trading Terminal");
}

namespace {

QAction* EntryOf(const QWidget* owner, const TCustomAction* action) {
  for (QAction* entry : owner->actions())
    if (ActionLink* link = ActionLink::Of(entry); link && link->CustomAction() == action)
      return entry;
  return nullptr;
}

QMenu* TopMenu(TfmBaseMainView& view, const QString& name) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == name)
      return top->menu();
  return nullptr;
}

} // namespace

// The menu bar holds the catalogue's menus in its order with the window's own Window menu in
// the catalogue's place for it; an entry runs its action and follows the action's state; an
// action whose command is still to come has no entry.
TEST(MainWindowView, MainMenuAndToolbarsFromTheCatalogue) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TBaseMainFormActions& catalogue = *window.Core->ActionCatalogue();
  QStringList names;
  for (QAction* top : view.menuBar()->actions()) {
    ASSERT_NE(top->menu(), nullptr);
    names << top->menu()->objectName();
  }
  // Menus whose every entry waits for its command are left out; Help keeps its About entry.
  EXPECT_EQ(names, (QStringList{QStringLiteral("SessionMenu"), QStringLiteral("ViewMenu"),
                                QStringLiteral("AdminMenu"), QStringLiteral("ActionMenu"),
                                QStringLiteral("ClassicTableMenu"), QStringLiteral("ToolsMenu"),
                                QStringLiteral("DataMenu"), QStringLiteral("WindowMenu"),
                                QStringLiteral("HelpMenu")}))
      << names.join(u',').toStdString();
  EXPECT_EQ(TopMenu(view, QStringLiteral("WindowMenu")), view.WindowMenu());
  EXPECT_EQ(TopMenu(view, QStringLiteral("SessionMenu"))->title(), u"&Session");

  QMenu* session = TopMenu(view, QStringLiteral("SessionMenu"));
  ASSERT_NE(session, nullptr);
  TCustomAction* disconnect = catalogue.FindAction(QStringLiteral("Disconnect"));
  ASSERT_NE(disconnect, nullptr);
  QAction* entry = EntryOf(session, disconnect);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->text().startsWith(u"L&ogout")) << entry->text().toStdString();
  // Login beside Logout: after a logout the trader logs on again from here.
  EXPECT_NE(EntryOf(session, catalogue.FindAction(QStringLiteral("Connect"))), nullptr);
  EXPECT_NE(EntryOf(session, catalogue.FindAction(QStringLiteral("Quit"))), nullptr);

  const TActionEvent bound = disconnect->OnExecute;
  // Without a session Logout's own update disables it before it runs; here the entry only
  // follows the action's state.
  const TActionEvent boundUpdate = disconnect->OnUpdate;
  disconnect->OnUpdate = nullptr;
  disconnect->SetEnabled(true);
  int runs = 0;
  disconnect->OnExecute = [&](TBasicAction*) { ++runs; };
  entry->trigger();
  EXPECT_EQ(runs, 1);
  disconnect->SetEnabled(false);
  EXPECT_FALSE(entry->isEnabled());
  entry->trigger();
  EXPECT_EQ(runs, 1);
  disconnect->SetEnabled(true);
  EXPECT_TRUE(entry->isEnabled());
  disconnect->OnExecute = bound;
  disconnect->OnUpdate = boundUpdate;

  // The standard tool bar shows the same action.
  const std::vector<QToolBar*>& bars = view.CatalogueToolbars();
  auto standard = std::find_if(bars.begin(), bars.end(), [](const QToolBar* bar) {
    return bar->objectName() == u"StandardToolbar";
  });
  ASSERT_NE(standard, bars.end());
  EXPECT_NE(EntryOf(*standard, disconnect), nullptr);
}

namespace {

// The entries of a menu as they show: visible captions (without the short cut), "-" for a
// visible separator, a submenu's title.
QStringList ShownEntries(const QMenu& menu) {
  QStringList shown;
  for (QAction* entry : menu.actions()) {
    if (!entry->isVisible())
      continue;
    shown << (entry->isSeparator() ? QStringLiteral("-") : entry->text().section(u'\t', 0, 0));
  }
  return shown;
}

QStringList ShownMenus(TfmBaseMainView& view) {
  QStringList shown;
  for (QAction* top : view.menuBar()->actions())
    if (top->isVisible() && top->menu())
      shown << top->menu()->objectName();
  return shown;
}

} // namespace

// The user's rights in the menus and tool bars: before a logon every menu is there; a trader
// loses the administration and classic table menus, an administrator of the exchange the
// action menu, the classic table menu and the order validation submenu; separators left between
// hidden entries go, and everything is back after the logout.
TEST(MainWindowView, MenusFollowTheUsersRights) {
  const QStringList before{QStringLiteral("SessionMenu"),      QStringLiteral("ViewMenu"),
                           QStringLiteral("AdminMenu"),        QStringLiteral("ActionMenu"),
                           QStringLiteral("ClassicTableMenu"), QStringLiteral("ToolsMenu"),
                           QStringLiteral("DataMenu"),         QStringLiteral("WindowMenu"),
                           QStringLiteral("HelpMenu")};
  struct Case {
    const char* what;
    const char* user;
    const char* password;
    QStringList menus;
    bool validation;
  };
  const Case cases[] = {
      {"trader",
       "MU0001",
       "demo1",
       {QStringLiteral("SessionMenu"), QStringLiteral("ViewMenu"), QStringLiteral("ActionMenu"),
        QStringLiteral("ToolsMenu"), QStringLiteral("DataMenu"), QStringLiteral("WindowMenu"),
        QStringLiteral("HelpMenu")},
       true},
      // The classic table menu is for the roles of its group, not for administrators.
      {"administrator",
       "MA0001",
       "demoa",
       {QStringLiteral("SessionMenu"), QStringLiteral("ViewMenu"), QStringLiteral("AdminMenu"),
        QStringLiteral("ToolsMenu"), QStringLiteral("DataMenu"), QStringLiteral("WindowMenu"),
        QStringLiteral("HelpMenu")},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMainWindow window;
    TfmBaseMainView& view = *window.View;
    EXPECT_EQ(ShownMenus(view), before);
    ExchangeSimOptions options = FxMarketOptions();
    options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                           "type=32768 firmtype=8 role=TechAdmin"};
    ExchangeSim trading{options};
    TempFolder logs("main-window-rights");
    ASSERT_TRUE(window.LogOn(trading, logs.Path(), QString::fromLatin1(c.user),
                             QString::fromLatin1(c.password)));
    EXPECT_EQ(ShownMenus(view), c.menus) << ShownMenus(view).join(u',').toStdString();

    QMenu* tools = TopMenu(view, QStringLiteral("ToolsMenu"));
    ASSERT_NE(tools, nullptr);
    QMetaObject::invokeMethod(tools, "aboutToShow");
    const QStringList shown = ShownEntries(*tools);
    EXPECT_EQ(shown.contains(QStringLiteral("Order &Validation Parameters ")), c.validation)
        << shown.join(u'|').toStdString();
    // No separator leads, trails or follows another.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_NE(shown.front(), u"-");
    EXPECT_NE(shown.back(), u"-");
    for (qsizetype i = 1; i < shown.size(); ++i)
      EXPECT_FALSE(shown[i] == u"-" && shown[i - 1] == u"-") << shown.join(u'|').toStdString();

    window.Core->Disconnect();
    ASSERT_TRUE(core_test::PumpUntil(
        [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
    ASSERT_TRUE(core_test::PumpUntil([&] { return ShownMenus(view) == before; }))
        << ShownMenus(view).join(u',').toStdString();
  }
}

// The setup dialog's table-menu choice applies at once: the exchange's administrator, whose role
// has the new table menu, gets the classic one while the profile asks for it, and loses it
// again with the choice.
TEST(MainWindowView, TheProfilesTableMenuChoiceAppliesWhenTheSettingsChange) {
  TempFolder profiles("main-window-table-menu");
  const QString folder = QString::fromStdString(profiles.Path());
  SetSettingsManagerFactory([folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                QStringList{QStringLiteral("tradeterm")});
  });
  {
    TMainWindow window;
    TfmBaseMainView& view = *window.View;
    ExchangeSimOptions options = FxMarketOptions();
    options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                           "type=32768 firmtype=8 role=TechAdmin"};
    ExchangeSim trading{options};
    TempFolder logs("main-window-table-menu-logs");
    ASSERT_TRUE(
        window.LogOn(trading, logs.Path(), QStringLiteral("MA0001"), QStringLiteral("demoa")));
    const QString classic = QStringLiteral("ClassicTableMenu");
    EXPECT_FALSE(ShownMenus(view).contains(classic)) << ShownMenus(view).join(u',').toStdString();

    TKQProfile& profile = *dynamic_cast<TKQSettingsManager*>(SettingsManager())->Profile();
    profile.SimpleTablesMenu = true;
    window.Core->NotifySettingsChanged();
    EXPECT_TRUE(ShownMenus(view).contains(classic)) << ShownMenus(view).join(u',').toStdString();

    profile.SimpleTablesMenu = false;
    window.Core->NotifySettingsChanged();
    EXPECT_FALSE(ShownMenus(view).contains(classic)) << ShownMenus(view).join(u',').toStdString();

    window.Core->Disconnect();
    ASSERT_TRUE(core_test::PumpUntil(
        [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
  }
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

// The View menu's toggles show and hide their bars, their check marks following the bars; the
// Toolbars submenu offers existing bars only.
TEST(MainWindowView, ToolbarTogglesShowAndHideTheirBars) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  QMenu* viewMenu = TopMenu(view, QStringLiteral("ViewMenu"));
  ASSERT_NE(viewMenu, nullptr);
  QMenu* toolbars = viewMenu->findChild<QMenu*>(QStringLiteral("ToolbarsMenu"));
  ASSERT_NE(toolbars, nullptr);
  auto entry = [](QMenu* menu, const char* toolbar) -> QAction* {
    for (QAction* action : menu->actions())
      if (action->property("tt.toolbar").toString() == QLatin1String(toolbar))
        return action;
    return nullptr;
  };
  QAction* statusToggle = viewMenu->findChild<QAction*>(QStringLiteral("ViewStatusBar"));
  ASSERT_NE(statusToggle, nullptr);
  QMetaObject::invokeMethod(viewMenu, "aboutToShow");
  EXPECT_TRUE(statusToggle->isChecked());
  statusToggle->trigger();
  EXPECT_TRUE(view.statusBar()->isHidden());
  QMetaObject::invokeMethod(viewMenu, "aboutToShow");
  EXPECT_FALSE(statusToggle->isChecked());
  statusToggle->trigger();
  EXPECT_FALSE(view.statusBar()->isHidden());

  // The base's tool-bar menu names only bars the catalogue hides or leaves without items, so
  // the Toolbars submenu has nothing to offer and does not show.
  QMetaObject::invokeMethod(viewMenu, "aboutToShow");
  for (const char* absent : {"StatusToolbar", "StandardToolbar", "ChartsToolbar", "QmvToolbar"})
    EXPECT_EQ(entry(toolbars, absent), nullptr) << absent;
  EXPECT_FALSE(toolbars->menuAction()->isVisible());
}

// Table windows link through the window's relations, ask it about links from its firm master
// (a session's "Firms" over "FIRMID") and offer its refresh command; all of it goes with the
// window.
TEST(MainWindowView, TableWindowsLinkThroughTheWindowsRelations) {
  {
    TMainWindow window;
    EXPECT_EQ(TfrBaseBrowse::RelationsManager(), window.Core->RelationsManager());
    ASSERT_NE(TfrBaseBrowse::RefreshAction(), nullptr);
    EXPECT_EQ(TfrBaseBrowse::RefreshAction()->Name(), u"RefreshTable");
    IFirmMasterCheck* check = TfrBaseBrowse::GetFirmMasterCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(window.Core->FirmMaster(), nullptr);
    EXPECT_FALSE(check->IsFirmMaster(nullptr));

    ExchangeSim trading{FxMarketOptions()};
    TempFolder logs("main-window-links");
    ASSERT_TRUE(
        window.LogOn(trading, logs.Path(), QStringLiteral("MU0001"), QStringLiteral("demo1")));
    TMasterPeer* master = window.Core->FirmMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(check->IsFirmMaster(master));
    EXPECT_FALSE(check->AcceptsFirmLink(nullptr));

    window.Core->Disconnect();
    ASSERT_TRUE(core_test::PumpUntil(
        [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
    EXPECT_EQ(window.Core->FirmMaster(), nullptr);
  }
  EXPECT_EQ(TfrBaseBrowse::RelationsManager(), nullptr);
  EXPECT_EQ(TfrBaseBrowse::GetFirmMasterCheck(), nullptr);
  EXPECT_EQ(TfrBaseBrowse::RefreshAction(), nullptr);
}

// The clearing engine's result and signals in the clearing indicator's hint, the update
// reminder without an update check, and the transaction confirmation: its question, its
// parameters (a password's value withheld), both answers, the double confirmation, and the
// profile that confirms nothing unless forced.
TEST(MainWindowView, ClearingNoticesReminderAndTransactionConfirmation) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  ScriptedTaskDialogs dialogs;

  TTarvoSimpleJob result(tjtConnect);
  result.SetResult(false, -5, QStringLiteral("Risk System is temporarily unavailable"),
                   QStringLiteral("Connection refused"), QString());
  view.ShowClearingState(result);
  EXPECT_EQ(view.SecondaryState()->toolTip(),
            u"Risk System is temporarily unavailable\nConnection refused");
  view.ShowClearingSignal(QStringLiteral("SecondaryUnavail"));
  EXPECT_EQ(view.ClearingSignal(), u"SecondaryUnavail");
  EXPECT_EQ(view.SecondaryState()->toolTip(),
            u"Risk System is temporarily unavailable\nConnection refused\n"
            u"Clearing System temporarily  unavailable");
  view.ShowClearingSignal(QString());
  EXPECT_EQ(view.SecondaryState()->toolTip(),
            u"Risk System is temporarily unavailable\nConnection refused");

  // No update check ran: nothing to remind of.
  view.RemindUpdate();
  EXPECT_TRUE(dialogs.Questions().empty());

  TRvsParams params;
  params.Add(QStringLiteral("ORDERNO"), Variant(QStringLiteral("1234")));
  params.Add(QStringLiteral("PASSWORD"), Variant(QStringLiteral("secret")));
  struct Case {
    const char* what;
    int32_t answer;
    bool force;
    bool doubleConfirm;
    bool confirmAll;
    bool asked;
    bool result;
  };
  const Case cases[] = {
      {"yes", mrYes, false, false, true, true, true},
      {"no", mrNo, false, false, true, true, false},
      {"double", mrYes, false, true, true, true, true},
      {"profile confirms nothing", mrNo, false, false, false, false, true},
      {"forced", mrNo, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = dialogs.Questions().size();
    if (c.asked)
      dialogs.Answer(c.answer, QStringLiteral("Withdraw order #1234"));
    view.SetConfirmTransactions(c.confirmAll);
    EXPECT_EQ(view.ConfirmTransaction(QStringLiteral("withdraw order #1234"),
                                      QStringLiteral("WD_ORDER_BY_NUMBER"), &params, c.force,
                                      c.doubleConfirm, QStringLiteral("Own order")),
              c.result);
    ASSERT_EQ(dialogs.Questions().size(), before + (c.asked ? 1 : 0));
    EXPECT_EQ(dialogs.Pending(), 0u);
    if (!c.asked)
      continue;
    const TTaskDialogRequest& question = dialogs.Questions().back();
    EXPECT_EQ(question.MainInstruction, u"Withdraw order #1234?");
    EXPECT_EQ(question.Caption, u"WD_ORDER_BY_NUMBER");
    EXPECT_TRUE(question.Text.contains(u"Own order"));
    EXPECT_TRUE(question.Text.contains(u"ORDERNO = 1234"));
    EXPECT_FALSE(question.Text.contains(u"secret"));
    EXPECT_EQ(question.Kind, c.doubleConfirm ? zoDoubleConfirm : zoConfirmation);
    EXPECT_EQ(question.DefaultButton, mrNo);
  }
  // Without parameters to show only the detail stands in the body.
  dialogs.Answer(mrYes);
  EXPECT_TRUE(view.ConfirmTransaction(QStringLiteral("delete all records"),
                                      QStringLiteral("SYS_VALIDATION"), nullptr, true, false,
                                      QString()));
  EXPECT_TRUE(dialogs.Questions().back().Text.isEmpty());
}

// The clearing indicator holds its caption in the bar's font, normal and large, and keeps off
// the window's edge by the gap the bar leaves between its panels.
TEST(MainWindowView, TheClearingIndicatorHoldsItsCaption) {
  const QFont previous = QApplication::font();
  for (const int points : {0, 20}) {
    SCOPED_TRACE(points);
    if (points > 0) {
      QFont large = previous;
      large.setPointSize(points);
      QApplication::setFont(large);
    }
    {
      TMainWindow window(true);
      TfmBaseMainView& view = *window.View;
      view.resize(1280, 800);
      view.show();
      QCoreApplication::processEvents();
      const QLabel* clock = view.SysTime();
      const QLabel* clearing = view.SecondaryState();
      ASSERT_EQ(clearing->text(), u"RE");
      EXPECT_GE(clearing->contentsRect().width(),
                QFontMetrics(clearing->font()).horizontalAdvance(clearing->text()) +
                    2 * clearing->margin());
      EXPECT_GE(clearing->height(), QFontMetrics(clearing->font()).height());
      const int gap = clearing->x() - (clock->x() + clock->width());
      EXPECT_GT(gap, 0);
      EXPECT_EQ(view.statusBar()->width() - (clearing->x() + clearing->width()), gap);
      view.hide();
    }
    QApplication::setFont(previous);
  }
}
namespace {

QStringList gFaultLog;
void RecordFault(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg && context.category &&
      QLatin1String(context.category) == "tradeterm.fault")
    gFaultLog << message;
}

// Reports a fault of `receiver` as a boundary of the window layers does.
void RaiseAndReport(const void* receiver, const QString& message) {
  try {
    throw Exception(message);
  } catch (...) {
    ReportCurrentException(receiver, QStringLiteral("a test's event"));
  }
}

} // namespace

// While the window lives an exception that reaches a boundary is written to the fault log with
// its time stamp, and then goes on to the hook in place before the window's; once the window
// has gone that hook has it alone again.
TEST(MainWindowView, ExceptionReportsGoThroughTheWindowFirst) {
  QStringList before;
  const TExceptionReportHook testHook = [&before](const TExceptionReport& report) {
    before << report.Message;
  };
  const TExceptionReportHook previous = SetExceptionReportHook(testHook);
  gFaultLog.clear();
  const QtMessageHandler handler = qInstallMessageHandler(RecordFault);
  int receivers[3] = {};
  {
    TMainWindow window;
    RaiseAndReport(&receivers[0], QStringLiteral("Invalid floating point operation"));
    ASSERT_EQ(before, QStringList{QStringLiteral("Invalid floating point operation")});
    const QStringList stamped = gFaultLog.filter(QStringLiteral("Invalid floating point"));
    ASSERT_EQ(stamped.size(), 1) << gFaultLog.join(u'\n').toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"
                                          "\\r\\nInvalid floating point operation$"))
            .match(stamped[0])
            .hasMatch())
        << stamped[0].toStdString();
    // The core goes before its window: the window's hook only passes reports on from then.
    gFaultLog.clear();
    window.Core.reset();
    RaiseAndReport(&receivers[2], QStringLiteral("between the two"));
    EXPECT_EQ(before.size(), 2);
    EXPECT_TRUE(gFaultLog.filter(QStringLiteral("between the two")).isEmpty());
  }
  gFaultLog.clear();
  RaiseAndReport(&receivers[1], QStringLiteral("after the window"));
  qInstallMessageHandler(handler);
  EXPECT_EQ(before.size(), 3);
  EXPECT_TRUE(gFaultLog.filter(QStringLiteral("after the window")).isEmpty());
  SetExceptionReportHook(previous);
}

// Once a session is open the title carries the enabled constants' values in their order (an
// unknown key adds nothing), the current market following the active board; the boards
// shown are those of the session's markets. The server clock's next second sends the queued
// table loads.
TEST(MainWindowView, TitleFollowsTheSessionAndTheClockSendsQueuedLoads) {
  TMainWindow window(true);
  TfmBaseMainView& view = *window.View;
  view.SetTitleParts({{QStringLiteral("UserId"), true},
                      {QStringLiteral("UserName"), false},
                      {QStringLiteral("Unknown"), true},
                      {QStringLiteral("UserRole"), true},
                      {QStringLiteral("MarketName"), true}},
                     QStringLiteral("Trading Terminal"));
  TMDIManager& manager = window.Manager();
  ASSERT_NE(manager.FindBoard(mktCurrency), nullptr);
  ASSERT_NE(manager.FindBoard(mktClearing), nullptr);
  ExchangeSim trading{FxMarketOptions()};
  auto clearing = std::make_unique<ExchangeSim>(FxMarketOptions());
  TempFolder logs("main-window-title");
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(window.ConnectBoth(trading, *clearing, logs.Path()));
  ASSERT_TRUE(core_test::PumpUntil([&] { return window.Core->SessionIsOpen(); }, 20000));
  TUlsoManager& ulso = *window.Core->Ulso();

  // Both engines' markets have their boards.
  for (TRvsMarketType market : {mktCurrency, mktClearing}) {
    bool visible = false;
    window.Core->BoardVisible(market, visible);
    EXPECT_TRUE(visible) << int(market);
  }
  bool visible = true;
  window.Core->BoardVisible(mktEquities, visible);
  EXPECT_FALSE(visible);
  visible = false;
  window.Core->BoardVisible(mktAnything, visible);
  EXPECT_TRUE(visible);

  QString role = AccessManager().UserRoleSafe();
  ASSERT_FALSE(role.isEmpty());
  if (const TUserRole* known = AccessManager().Roles().Find(role))
    if (!known->Description.isEmpty())
      role = known->Description;
  const auto expected = [&](TRvsMarketType market) {
    return ulso.Principal()->UserId() + QStringLiteral(" - ") + role + QStringLiteral(" - ") +
           MarketTypeText(market) + QStringLiteral(" - Trading Terminal");
  };
  manager.SwitchToMarket(mktCurrency);
  ASSERT_EQ(window.Core->CurrentMarket(), mktCurrency);
  EXPECT_TRUE(view.windowTitle().startsWith(expected(mktCurrency)))
      << view.windowTitle().toStdString();
  manager.SwitchToMarket(mktClearing);
  ASSERT_EQ(window.Core->CurrentMarket(), mktClearing);
  EXPECT_TRUE(view.windowTitle().startsWith(expected(mktClearing)))
      << view.windowTitle().toStdString();
  EXPECT_NE(MarketTypeText(mktClearing), MarketTypeText(mktCurrency));

  // A load put off until the next second of the server clock: the settlement codes, which
  // nothing else loads.
  const auto settleCodes = [&] {
    TRvsTable* table = ulso.FindRvsTable(QStringLiteral("SETTLECODES"));
    return table ? table->Records()->Count() : 0;
  };
  ASSERT_EQ(settleCodes(), 0);
  window.Core->PendingTables() << QStringLiteral("SETTLECODES");
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->PendingTables().isEmpty() && settleCodes() == 3; }, 5000))
      << settleCodes();
}
