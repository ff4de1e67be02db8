// The main window logged on to the local exchange, driven with the mouse and the keys as a
// trader would: the child window clicked last is the one the menus, the tool bars, the
// context menus and the short cuts act on, every short cut a menu shows reaches its command,
// and a second order book opens from the securities window.

#include "tests/Currency/Demo/DemoMenus.h"
#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/InputAdapter.h"
#include "Platform/Ui/ShortcutDispatcher.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace tt_test;

namespace {

// The windows on the desktop that the action `code` opened.
QList<TfrBaseBrowse*> WindowsOf(TfmMain& core, const QString& code) {
  QList<TfrBaseBrowse*> found;
  for (TZOFrame* frame : core.MDIManager()->Frames())
    if (auto* browse = dynamic_cast<TfrBaseBrowse*>(frame->Window());
        browse && browse->LayoutCodeShort() == code)
      found << browse;
  return found;
}

TCustomRvsGrid& GridOf(TfrBaseBrowse* window) {
  return window->Grid->DataGrid();
}

// Scrolls the window's grid so that `row` is in sight, as the trader does before clicking it:
// a window whose rows keep coming may have moved on.
void ShowRow(TfrBaseBrowse* window, int row) {
  TCustomRvsGrid& grid = GridOf(window);
  const auto middle = [&] {
    const TRect cell = grid.GetActualCellBounds(TPoint{0, row});
    return TPoint{cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2};
  };
  if (grid.GetCellAtPoint(middle()).Y == row)
    return;
  grid.Model().SetViewportPosition({grid.Model().ViewportPosition().X, grid.GetRowBounds(row).Top});
  ASSERT_EQ(grid.GetCellAtPoint(middle()).Y, row);
}

// A mouse click into a data cell of the window's grid, as the trader picks a row.
void ClickRow(TfrBaseBrowse* window, int row, int col = 0) {
  ShowRow(window, row);
  const TRect cell = GridOf(window).GetActualCellBounds(TPoint{col, row});
  QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, {},
                    QPoint(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2));
}

// The event loop as the program runs it, waiting for events, so that it goes idle and the
// idle updates of the actions run.
void RunIdle() {
  QEventLoop loop;
  QTimer::singleShot(3 * ActionUpdater::kMinIntervalMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// The first line of the clipboard's text: the header of an export.
QString ClipboardHeader() {
  return QGuiApplication::clipboard()->text().section(QStringLiteral("\r\n"), 0, 0);
}

// The header an export of the window puts first.
QString ExportHeader(TfrBaseBrowse* window) {
  return GridOf(window).CopyText(true, true).section(QStringLiteral("\r\n"), 0, 0);
}

class ActiveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fRun.StartOnline(fDialogs));
    ASSERT_TRUE(PumpUntil(
        [&] {
          TfrBaseBrowse* secs = BrowseWindow(Core(), QStringLiteral("Secs"));
          TfrBaseBrowse* trades = BrowseWindow(Core(), QStringLiteral("AllTrades"));
          return secs && trades && GridOf(secs).View() && GridOf(secs).View()->Count() > 2 &&
                 GridOf(trades).View() && GridOf(trades).View()->Count() > 0;
        },
        30000));
    View().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&View()));
    fSecs = BrowseWindow(Core(), QStringLiteral("Secs"));
    fTrades = BrowseWindow(Core(), QStringLiteral("AllTrades"));
  }
  void TearDown() override {
    fDialogs.Answer(mrYes, QStringLiteral("quit"));
    View().close();
    PumpUntil([&] { return !View().isVisible(); }, 30000);
  }

  TfmMain& Core() { return fRun.Shell().Core(); }
  TfmBaseMainView& View() { return fRun.Shell().View(); }
  TBaseChild* Active() { return Core().MDIManager()->ActiveChild(); }
  TCustomAction* Action(const char* name) {
    return Core().ActionCatalogue()->FindAction(QString::fromLatin1(name));
  }

  ScriptedTaskDialogs fDialogs;
  TDemoRun fRun;
  TfrBaseBrowse* fSecs = nullptr;
  TfrBaseBrowse* fTrades = nullptr;
};

TEST_F(ActiveWindow, TheClickedWindowIsTheOneCommandsActOn) {
  ASSERT_NE(ExportHeader(fSecs), ExportHeader(fTrades));
  // The securities window chosen from the Window menu, then All Trades clicked.
  Core().MDIManager()->SelectFrame(fSecs->Frame());
  ASSERT_EQ(Active(), fSecs);
  ClickRow(fTrades, 0);
  EXPECT_EQ(Active(), fTrades);
  EXPECT_TRUE(fTrades->Frame()->View()->Activity() == acComplete);
  EXPECT_TRUE(fSecs->Frame()->View()->Activity() == acInactive);

  // Data > Save > Clipboard exports All Trades.
  QAction* clipboard = CatalogueMenuEntry(View(), QStringLiteral("ExportToClipboard"));
  ASSERT_NE(clipboard, nullptr);
  QGuiApplication::clipboard()->clear();
  ActionUpdater::UpdateMenu(qobject_cast<QMenu*>(clipboard->parent()));
  ASSERT_TRUE(clipboard->isEnabled());
  clipboard->trigger();
  EXPECT_EQ(ClipboardHeader(), ExportHeader(fTrades));

  // Clicked back, the securities window takes the same command, here by its short cut.
  ClickRow(fSecs, 1);
  EXPECT_EQ(Active(), fSecs);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ClipboardHeader(), ExportHeader(fSecs));

  // The focus moved by the keyboard or by code moves the active window too.
  fTrades->Grid->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Active(), fTrades);
}

// The row of the window whose security no open order book shows; -1 when there is none.
int RowWithoutBook(TfmMain& core, TfrBaseBrowse* window) {
  QStringList shown;
  for (TfrBaseBrowse* book : WindowsOf(core, QStringLiteral("Orderbook")))
    if (const QStringList levels = WindowRows(book); !levels.isEmpty())
      shown << levels.first();
  TRvsView* view = GridOf(window).View();
  TRvsColumn* code = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECCODE"));
  TRvsColumn* board = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  for (int i = 0; code && board && i < view->Count(); ++i) {
    TRvsRecord* record = (*view->Records())[i];
    const QString security = VarToStr(record->GetDataC(code)).trimmed();
    if (VarToStr(record->GetDataC(board)).trimmed() == u"CETS" &&
        std::none_of(shown.begin(), shown.end(),
                     [&](const QString& levels) { return levels.contains(security); }))
      return i;
  }
  return -1;
}

TEST_F(ActiveWindow, TheContextMenuActsOnTheWindowItOpensOn) {
  ASSERT_TRUE(PumpUntil([&] {
    return !WindowsOf(Core(), QStringLiteral("Orderbook")).isEmpty() &&
           !WindowRows(WindowsOf(Core(), QStringLiteral("Orderbook")).front()).isEmpty();
  }));
  // The securities window chosen from the Window menu; then the menu opened on All Trades.
  Core().MDIManager()->SelectFrame(fSecs->Frame());
  ASSERT_EQ(Active(), fSecs);
  ASSERT_TRUE(PumpUntil([&] { return RowWithoutBook(Core(), fTrades) >= 0; }));
  const int row = RowWithoutBook(Core(), fTrades);
  ShowRow(fTrades, row);
  // Trades keep coming meanwhile: the row moves, its record stays.
  TRvsView* trades = GridOf(fTrades).View();
  const TRvsRecord* chosen = (*trades->Records())[row];
  const TRect cell = GridOf(fTrades).GetActualCellBounds(TPoint{0, row});
  const QPoint at(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2);
  QTest::mouseClick(fTrades->Grid->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                              fTrades->Grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(fTrades->Grid->viewport(), &menuEvent);
  ASSERT_TRUE(PumpUntil([&] { return fTrades->ContentMenu->isVisible(); }));
  EXPECT_EQ(Active(), fTrades);
  ASSERT_GE(GridOf(fTrades).Current().Y, 0);
  ASSERT_EQ((*trades->Records())[GridOf(fTrades).Current().Y], chosen);
  // Its order book opens the book of the trade's security.
  QAction* book = nullptr;
  for (QAction* entry : fTrades->ContentMenu->actions())
    if (const ActionLink* link = ActionLink::Of(entry);
        link && link->CustomAction() && link->CustomAction()->Name() == u"OrderbookGroup")
      book = entry;
  ASSERT_NE(book, nullptr);
  ActionUpdater::UpdateMenu(fTrades->ContentMenu);
  ASSERT_TRUE(book->isEnabled());
  const qsizetype books = WindowsOf(Core(), QStringLiteral("Orderbook")).size();
  book->trigger();
  fTrades->ContentMenu->hide();
  ASSERT_TRUE(PumpUntil(
      [&] { return WindowsOf(Core(), QStringLiteral("Orderbook")).size() == books + 1; }));
}

TEST_F(ActiveWindow, CtrlCCopiesTheFocusedCell) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                        {"Ctrl+Ins", Qt::Key_Insert, Qt::ControlModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickRow(fSecs, 1, 0);
    ASSERT_EQ(GridOf(fSecs).Current().Y, 1);
    const QString cell = GridOf(fSecs).CopyText(false, false);
    ASSERT_FALSE(cell.isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    // Ctrl+Ins is the image copy's second key: a table has no image.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              c.key == Qt::Key_C ? cell : QStringLiteral("before"));
  }
  // Data > Copy Cell copies the same cell of the window clicked last.
  ClickRow(fTrades, 0, 1);
  const QString cell = GridOf(fTrades).CopyText(false, false);
  QAction* copy = CatalogueMenuEntry(View(), QStringLiteral("CopyGroup"));
  ASSERT_NE(copy, nullptr);
  QGuiApplication::clipboard()->clear();
  ActionUpdater::UpdateMenu(qobject_cast<QMenu*>(copy->parent()));
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), cell);
}

// Every action of the catalogue does nothing in place of its command while this lives, so
// that every key can be pressed without the commands' effects (a quit, a logout); the actions
// that the window layers run are recorded, a group as the group.
class TRecordedActions {
 public:
  explicit TRecordedActions(TActionList& list)
      : fPrevious(SetActionExecutedHook(
            [this](TBasicAction& action) { Ran << static_cast<TComponent&>(action).Name(); })) {
    for (int i = 0; i < list.ActionCount(); ++i) {
      auto* action = dynamic_cast<TCustomAction*>(list.Actions(i));
      if (!action)
        continue;
      if (auto* context = dynamic_cast<TRvsContextAction*>(action)) {
        fContexts.emplace_back(context, context->OnExecute);
        context->OnExecute = [](TRvsContextAction*, const InterfacePtr<IRvsContext>&) {};
      } else {
        fPlain.emplace_back(action, action->OnExecute);
        action->OnExecute = [](TBasicAction*) {};
      }
    }
  }
  ~TRecordedActions() {
    SetActionExecutedHook(fPrevious);
    for (auto& [action, handler] : fContexts)
      action->OnExecute = handler;
    for (auto& [action, handler] : fPlain)
      action->OnExecute = handler;
  }
  TRecordedActions(const TRecordedActions&) = delete;
  TRecordedActions& operator=(const TRecordedActions&) = delete;

  QStringList Ran;

 private:
  TActionExecutedHook fPrevious;
  std::vector<std::pair<TRvsContextAction*, TRvsExecuteEvent>> fContexts;
  std::vector<std::pair<TCustomAction*, TActionEvent>> fPlain;
};

TEST_F(ActiveWindow, EveryShortCutOfTheMenusRunsItsCommandWhereEnabled) {
  ClickRow(fSecs, 1);
  ASSERT_EQ(Active(), fSecs);
  TRecordedActions recorded(*Core().ActionCatalogue()->Actions());
  QStringList pressed;
  for (QAction* entry : View().findChildren<QAction*>()) {
    const ActionLink* link = ActionLink::Of(entry);
    TCustomAction* action = link ? link->CustomAction() : nullptr;
    if (!action || action->ShortCut() == scNone || !qobject_cast<QMenu*>(entry->parent()))
      continue;
    const QString name = action->Name();
    SCOPED_TRACE(name.toStdString());
    pressed << name;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The actions of the key as the dispatcher sees them from the focused grid, updated.
    const Command command = ShortcutDispatcher::CommandFor(focus, action->ShortCut());
    QStringList enabled;
    bool reached = false;
    for (const CommandEntry& candidate : command.Actions) {
      reached = reached || candidate.Action == action;
      candidate.Action->Update();
      if (candidate.Action->Visible() && candidate.Action->Enabled())
        enabled << candidate.Action->Name();
    }
    EXPECT_TRUE(reached) << command.Id.toStdString();
    recorded.Ran.clear();
    QTest::keySequence(focus, ToQKeySequence(action->ShortCut()));
    if (action->Visible() && action->Enabled()) {
      ASSERT_FALSE(recorded.Ran.isEmpty()) << command.Id.toStdString();
      EXPECT_TRUE(enabled.contains(recorded.Ran.front()))
          << command.Id.toStdString() << " ran " << recorded.Ran.front().toStdString();
    } else if (enabled.isEmpty()) {
      EXPECT_TRUE(recorded.Ran.isEmpty()) << recorded.Ran.join(u',').toStdString();
    }
    // A command that moved the focus elsewhere leaves the grid for the next key.
    if (Active() != fSecs || QApplication::focusWidget() != focus)
      ClickRow(fSecs, 1);
  }
  // The keys of the report among them.
  for (const char* name : {"ExportToClipboard", "FilterActive", "OrderFromMenu", "CopyGroup"})
    EXPECT_TRUE(pressed.contains(QString::fromLatin1(name)))
        << name << " " << pressed.join(u',').toStdString();
  EXPECT_TRUE(pressed.contains(QStringLiteral("OrderPacket")) ||
              pressed.contains(QStringLiteral("AdminMsgPacket")));
}

TEST_F(ActiveWindow, CtrlSpaceSwitchesTheFilterOfTheClickedWindow) {
  ClickRow(fSecs, 0);
  TRvsFilter* filter = fSecs->BrowseContext()->GetFilter();
  ASSERT_NE(filter, nullptr);
  // A filter the trader made: one condition that every row passes.
  TRvsParam* condition = filter->Params()->Add(QStringLiteral("SECBOARD"), QString());
  (void)condition;
  filter->SetActive(false);
  TCustomAction* action = Action("FilterActive");
  action->Update();
  ASSERT_TRUE(action->Enabled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(filter->Active());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(filter->Active());
}

TEST_F(ActiveWindow, OrderbookOpensASecondBookForACetsSecurity) {
  ASSERT_EQ(WindowsOf(Core(), QStringLiteral("Orderbook")).size(), 1);
  TfrBaseBrowse* firstBook = WindowsOf(Core(), QStringLiteral("Orderbook")).front();
  const QStringList firstLevels = WindowRows(firstBook);
  ASSERT_FALSE(firstLevels.isEmpty());
  // A CETS security of the securities window that the open book does not show.
  TRvsView* view = GridOf(fSecs).View();
  TRvsColumn* board = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* code = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECCODE"));
  ASSERT_TRUE(board && code);
  int row = -1;
  QString security;
  for (int i = 0; i < view->Count() && row < 0; ++i) {
    TRvsRecord* record = (*view->Records())[i];
    const QString text = VarToStr(record->GetDataC(code)).trimmed();
    if (VarToStr(record->GetDataC(board)).trimmed() == u"CETS" &&
        !firstLevels.first().contains(text)) {
      row = i;
      security = text;
    }
  }
  ASSERT_GE(row, 0);
  // The command, which an order book window disables, and its tool bar button follow the window
  // clicked by the idle updates alone.
  QAction* button = nullptr;
  for (QToolBar* bar : View().CatalogueToolbars())
    for (QAction* entry : bar->actions())
      if (const ActionLink* link = ActionLink::Of(entry);
          link && link->CustomAction() && link->CustomAction()->Name() == u"OrderbookGroup")
        button = entry;
  ASSERT_NE(button, nullptr);
  ClickRow(firstBook, 0);
  ASSERT_EQ(Active(), firstBook);
  RunIdle();
  EXPECT_FALSE(Action("Orderbook")->Enabled());
  ClickRow(fSecs, row);
  RunIdle();
  EXPECT_TRUE(Action("Orderbook")->Enabled());
  EXPECT_TRUE(button->isEnabled());
  ASSERT_EQ(GridOf(fSecs).Current().Y, row);
  ASSERT_EQ(Active(), fSecs);
  for (const char* name : {"Orderbook", "SecOrders"}) {
    SCOPED_TRACE(name);
    TCustomAction* action = Action(name);
    ASSERT_NE(action, nullptr);
    action->Update();
    EXPECT_TRUE(action->Enabled());
  }
  // Return runs the context menu's default, the order book.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(
      PumpUntil([&] { return WindowsOf(Core(), QStringLiteral("Orderbook")).size() == 2; }));
  TfrBaseBrowse* secondBook = WindowsOf(Core(), QStringLiteral("Orderbook")).back();
  EXPECT_EQ(Active(), secondBook);
  ASSERT_TRUE(PumpUntil([&] { return !WindowRows(secondBook).isEmpty(); }));
  EXPECT_TRUE(WindowRows(secondBook).first().contains(security))
      << WindowRows(secondBook).first().toStdString();

  // A double click on another security's row opens its book too.
  const int other = RowWithoutBook(Core(), fSecs);
  ASSERT_GE(other, 0);
  ClickRow(fSecs, other);
  const TRect cell = GridOf(fSecs).GetActualCellBounds(TPoint{0, other});
  QTest::mouseDClick(fSecs->Grid->viewport(), Qt::LeftButton, {},
                     QPoint(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2));
  EXPECT_TRUE(
      PumpUntil([&] { return WindowsOf(Core(), QStringLiteral("Orderbook")).size() == 3; }));
}

} // namespace
