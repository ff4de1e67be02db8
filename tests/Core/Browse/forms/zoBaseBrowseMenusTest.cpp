// The table window's menus on a real desktop (offscreen): a right click on a cell and on the
// header opens the right menu with the right items enabled, the header menu's sort and
// filter commands, Ctrl+W and Ctrl+H on the grid, "Cannot filter by %s", the table filter
// after the column filter's Yes, and copying to the clipboard.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Base/TaskDialogs.h"
#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Browse/zoBrowseSearch.h"
#include "Core/Browse/zoSearcher.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Filters/zoFilterBrowser.h"
#include "Core/Filters/zoFilterDialogRegistry.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Test bed shared by the tests below: one store with a three-row SECURITIES table and one group of
// context actions, with windows made through Open(). Cells are addressed as {column, row} from 0,
// and row -1 is the header. Sorted by SECBOARD,SECCODE the rows stand as 0 = EQOB OFZ1, 1 = TQBR
// GAZP, 2 = TQBR SBER, and the tests count on those positions.
class BrowseMenus : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    // The default locale belongs to the whole process, so it is set before the desk and its
    // windows are built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenDesk("MENUSTORE");
    fSecurities = fStore->Tables()->Add(S("SECURITIES"));
    fSecurities->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    fSecurities->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    TRvsColumn* note = fSecurities->Columns()->Add(S("NOTE"), dtChars);
    // The length of 300 makes NOTE the column that cannot be filtered, while 4 and 12 leave the
    // other two filterable. Several tests use column 2 for this, so shortening it would break
    // them.
    note->SetLength(300);
    // NOTE alone gets a label that differs from its name. It shows up in the "Cannot filter by
    // Note" message and in the copied header line, where the other columns appear under their
    // names.
    note->SetDisplayLabel(S("Note"));
    fSecurities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    // Inserted in an order other than the key's, so a view that ignored its sort order would show
    // SBER in row 0 instead of OFZ1.
    fSecurities->Insert({S("TQBR"), S("SBER"), S("a")});
    fSecurities->Insert({S("TQBR"), S("GAZP"), S("b")});
    fSecurities->Insert({S("EQOB"), S("OFZ1"), S("c")});

    fBuy = new TCustomAction(&fOwner);
    fBuy->SetName(S("actBuy"));
    fBuy->SetCaption(S("Buy"));
    // Counting the runs lets a test tell whether Buy was executed, not just whether its menu item
    // was enabled.
    fBuy->OnExecute = [this](TBasicAction*) { ++fBuys; };
    fInfo = new TCustomAction(&fOwner);
    fInfo->SetName(S("actInfo"));
    fInfo->SetCaption(S("Information"));
    fGroup = new TRvsActionGroup(&fOwner);
    // aoRequireRecord turns the action off when the view is empty; aoDefault makes it the bold
    // item that Enter and a double click run.
    fGroup->Items()->Add(fBuy, TRvsActionOptions{aoRequireRecord, aoDefault});
    // A null entry stands for a separator; the content menu test expects "-" between the two
    // captions.
    fGroup->Items()->Add(nullptr);
    // Added without options, so it stays enabled without a record and becomes the default only
    // through SetDefaultAction.
    fGroup->Items()->Add(fInfo);
  }
  void TearDown() override {
    // The registry outlives a test, while the handlers registered below capture locals of the test
    // body by reference. Clearing both entries here keeps a later test from calling into variables
    // that are gone.
    TFilterDialogRegistry::RegisterTableFilter(kTableFilterDialogClass, nullptr);
    TFilterDialogRegistry::RegisterColumnFilter(kColumnFilterDialogClass, nullptr);
    CloseDesk();
  }

  // Opens a window on the given table, or returns null when none could be made. The counter gives
  // every action its own name (actSecurities1, actSecurities2 and so on), so one test can open
  // several windows.
  TfrBaseBrowse* Open(TRvsBrowseOptions options = {boRowHilight}, const char* table = "SECURITIES",
                      const char* order = "SECBOARD,SECCODE") {
    TRvsBrowseAction* action = NewAction(S("actSecurities") + QString::number(++fActions),
                                         S("Securities"), S(table), options, S(order));
    // The group is attached before the window is opened, because the window takes its context
    // actions from the action it is opened with.
    action->SetActions(fGroup);
    TfrBaseBrowse* window = OpenWindow(action);
    if (window == nullptr)
      return nullptr;
    // The window as large as the desktop lets it be, so that every column and row shows.
    ShowSized(window, QSize(800, 400));
    return window;
  }

  // A right click at `local` in the grid's viewport, as the window system reports it.
  static void RightClick(TfrBaseBrowse* window, QPoint local) {
    // The event goes to the viewport because cell bounds are in viewport coordinates. sendEvent
    // delivers it before returning, so callers can check the menu on the next line without running
    // the event loop.
    QWidget* viewport = window->Grid->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
    QApplication::sendEvent(viewport, &event);
  }
  // Middle of a cell in viewport coordinates, fit to be passed to RightClick. A row of -1 gives
  // the middle of the column's header.
  static QPoint CellCenter(TfrBaseBrowse* window, TPoint cell) {
    const TRect rect = window->Grid->DataGrid().GetActualCellBounds(cell);
    return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  }
  // Captions of the visible items in menu order, with "-" for a separator. Hidden items are left
  // out, so a missing text means either that the item does not exist or that it is not shown.
  static QStringList Texts(QMenu* menu) {
    QStringList texts;
    for (QAction* item : menu->actions())
      if (item->isVisible())
        texts.append(item->isSeparator() ? S("-") : item->text());
    return texts;
  }

  TRvsTable* fSecurities = nullptr;
  TCustomAction* fBuy = nullptr;
  TCustomAction* fInfo = nullptr;
  TRvsActionGroup* fGroup = nullptr;
  // Number of times actBuy has run in the current test.
  int fBuys = 0;
};

TEST_F(BrowseMenus, RightClickOnACellOpensTheContentMenuWithItsStates) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  // The focus is placed explicitly because the states of the items depend on the focused column
  // and record: SECCODE can be filtered, and row 0 supplies the record that Buy needs.
  window->Grid->DataGrid().MoveFocusTo({1, 0}, true, 0);
  RightClick(window, CellCenter(window, {1, 0}));
  ASSERT_TRUE(window->ContentMenu->isVisible());
  EXPECT_FALSE(window->HeaderMenu->isVisible());
  const QStringList texts = Texts(window->ContentMenu);
  ASSERT_GE(texts.size(), 4);
  // The context actions in list order above the commands; the default one in bold.
  EXPECT_EQ(texts.mid(0, 4), (QStringList{S("Buy"), S("-"), S("Information"), S("-")}));
  EXPECT_TRUE(window->ContentMenu->actions().first()->font().bold());
  EXPECT_EQ(window->DefaultAction(), fBuy);
  // No check-mark column in this table: no "Mark With"; the search item stays hidden.
  EXPECT_FALSE(texts.contains(S("Mark With")));
  EXPECT_FALSE(texts.contains(S("Find...")));
  EXPECT_TRUE(window->ContentMenu->actions().first()->isEnabled());
  EXPECT_TRUE(window->miCopy->isEnabled());
  EXPECT_TRUE(window->FilterColumn->isEnabled());
  EXPECT_FALSE(window->FilterActive->isEnabled()) << "the user's filter has no condition";
  window->ContentMenu->hide();

  // On the long column no column filter is offered.
  window->Grid->DataGrid().MoveFocusTo({2, 1}, true, 0);
  RightClick(window, CellCenter(window, {2, 1}));
  // The same menu object is opened again, so its states have to be worked out anew at each
  // opening: FilterColumn was enabled on SECCODE a moment ago.
  EXPECT_FALSE(window->FilterColumn->isEnabled());
  window->ContentMenu->hide();

  // Once every row is filtered out the action that needs a record, and copying, are off.
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("NONE"));
  // No row has SECBOARD "NONE", so the added parameter empties the view at once, without the event
  // loop being run.
  ASSERT_EQ(window->Grid->View()->Count(), 0);
  // With no rows left there is no cell to aim at, so the click goes 10 pixels above the bottom
  // edge of the viewport, well clear of the header.
  RightClick(window, QPoint(40, window->Grid->viewport()->height() - 10));
  ASSERT_TRUE(window->ContentMenu->isVisible());
  EXPECT_FALSE(window->ContentMenu->actions().first()->isEnabled());
  EXPECT_FALSE(window->miCopy->isEnabled());
  window->ContentMenu->hide();
}

TEST_F(BrowseMenus, HeaderMenuStatesAndSorting) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  RightClick(window, CellCenter(window, {0, -1}));
  ASSERT_TRUE(window->HeaderMenu->isVisible());
  EXPECT_FALSE(window->ContentMenu->isVisible());
  // TargetColumn holds the column whose header was clicked, and the header menu's commands work on
  // it. It does not follow the focused cell.
  EXPECT_EQ(window->TargetColumn, 0);
  EXPECT_TRUE(window->SortAscending->isChecked()) << "the window is sorted by SECBOARD";
  EXPECT_FALSE(window->SortDescending->isChecked());
  EXPECT_TRUE(window->SortAscending->isEnabled());
  // "Sort nothing" is offered just for a column that takes part in the order. SECBOARD does; NOTE,
  // checked below, does not.
  EXPECT_TRUE(window->SortNothing->isEnabled());
  EXPECT_TRUE(window->ColumnRemove->isEnabled());
  EXPECT_TRUE(window->HeaderColumnFilter->isEnabled());
  EXPECT_TRUE(window->HeaderWrap->isChecked()) << "the window wraps header words";
  EXPECT_EQ(window->ColumnAdjust->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  window->HeaderMenu->hide();

  // On the column that cannot be filtered, and on the empty space right of the columns.
  RightClick(window, CellCenter(window, {2, -1}));
  EXPECT_FALSE(window->HeaderColumnFilter->isEnabled());
  EXPECT_FALSE(window->SortNothing->isEnabled()) << "NOTE is not sorted";
  window->HeaderMenu->hide();
  const TRect last = grid.GetActualCellBounds({2, -1});
  // The next click lands 15 pixels right of the last column. This makes sure that such empty space
  // exists, since otherwise the click would miss the viewport and the checks would mean nothing.
  ASSERT_LT(last.Right + 20, window->Grid->viewport()->width());
  RightClick(window, QPoint(last.Right + 15, (last.Top + last.Bottom) / 2));
  // -1 means that no column was hit, so the commands that need a column have to be off.
  EXPECT_EQ(window->TargetColumn, -1);
  EXPECT_FALSE(window->SortAscending->isEnabled());
  EXPECT_FALSE(window->SortNothing->isEnabled());
  EXPECT_FALSE(window->ColumnRemove->isEnabled());
  window->HeaderMenu->hide();

  // Sorting descending by SECCODE reorders the view and becomes the window's order.
  RightClick(window, CellCenter(window, {1, -1}));
  window->SortDescending->trigger();
  window->HeaderMenu->hide();
  // The new order replaces the old SECBOARD,SECCODE instead of being put in front of it.
  // Descending by code gives SBER, OFZ1, GAZP, hence the texts expected in rows 0 and 2.
  EXPECT_EQ(window->BrowseContext()->GetOrder(), S("SECCODE desc"));
  EXPECT_EQ(grid.GetCellText({1, 0}), S("SBER"));
  EXPECT_EQ(grid.GetCellText({1, 2}), S("GAZP"));
  // Hiding a column leaves the others.
  RightClick(window, CellCenter(window, {0, -1}));
  ASSERT_TRUE(window->ColumnRemove->isEnabled());
  window->ColumnRemove->trigger();
  window->HeaderMenu->hide();
  // Find still returns the column after the removal: it is hidden by dropping vcoVisible, not
  // deleted from the collection.
  EXPECT_FALSE(grid.Columns().Find(S("SECBOARD"))->HasOption(vcoVisible));
}

TEST_F(BrowseMenus, CtrlWAdjustsTheColumnsAndCtrlHDropsTheColumnCondition) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  TRvsGridColumn* code = grid.ColumnByCell(1);
  // A width too narrow for the codes, so that any sensible optimal width is larger and the check
  // below can see the change.
  code->SetWidth(3);
  QTest::keyClick(window->Grid, Qt::Key_W, Qt::ControlModifier);
  EXPECT_GT(code->Width(), 3) << "Ctrl+W gives every column its optimal width";

  TRvsFilter* filter = window->BrowseContext()->GetFilter();
  // A condition in the user's filter, not in the context's own parameters as in the menu test. It
  // takes effect once the filter is active and leaves the two TQBR rows out of three.
  filter->Params()->Add(S("SECBOARD"), S("TQBR"));
  filter->SetActive(true);
  ASSERT_EQ(window->Grid->View()->Count(), 2);
  // On a column without a condition Ctrl+H changes nothing.
  grid.MoveFocusTo({1, 0}, true, 0);
  QTest::keyClick(window->Grid, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(filter->Params()->Count(), 1);
  grid.MoveFocusTo({0, 0}, true, 0);
  // Now the focus is on SECBOARD, the column that carries the condition. Dropping it brings back
  // the third row.
  QTest::keyClick(window->Grid, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(filter->Params()->Count(), 0);
  EXPECT_EQ(window->Grid->View()->Count(), 3);
}

TEST_F(BrowseMenus, ColumnFilterFromTheHeaderMenuFiltersTheView) {
  int tableFilters = 0;
  // Answers of the column filter, one per opening and used from the front: the first opening
  // closes with OK, the second with Yes. The handler takes an element each time, so another
  // opening would need another entry here.
  std::vector<int> results = {mrOk, mrYes};
  TFilterDialogRegistry::RegisterTableFilter(kTableFilterDialogClass,
                                             [&tableFilters](IRvsFilterBrowser*) {
                                               ++tableFilters;
                                               return false;
                                             });
  QString seen;
  TFilterDialogRegistry::RegisterColumnFilter(
      kColumnFilterDialogClass, [&](IRvsFilterBrowser* browser, TRvsColumn* column, const TRect&,
                                    const Variant& value, const std::function<void(int)>& closed) {
        // Records which column and starting value the window passed to the dialog.
        seen = column->Name() + S("=") + value.AsString();
        TRvsFilter* filter = browser->GetFilter();
        // Does what a confirmed dialog would do, adding the condition and activating the filter,
        // before reporting the result through the callback.
        filter->Params()->Add(column->Name(), value);
        filter->SetActive(true);
        closed(results.front());
        results.erase(results.begin());
      });
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  // The focus is on SECCODE while the click is on SECBOARD's header, so the test can tell that the
  // column comes from the click and the value from the focused row.
  grid.MoveFocusTo({1, 2}, true, 0); // TQBR SBER
  RightClick(window, CellCenter(window, {0, -1}));
  ASSERT_TRUE(window->HeaderMenu->isVisible());
  ASSERT_TRUE(window->HeaderColumnFilter->isEnabled());
  window->HeaderColumnFilter->trigger();
  window->HeaderMenu->hide();
  EXPECT_EQ(seen, S("SECBOARD=TQBR")) << "the value of the focused row's cell";
  EXPECT_EQ(window->Grid->View()->Count(), 2);
  // A caption that starts with "* " marks a window whose filter is active.
  EXPECT_TRUE(window->Caption().startsWith(S("* "))) << window->Caption().toStdString();
  // OK ends the matter; the table filter follows only the answer Yes.
  EXPECT_EQ(tableFilters, 0);

  // Yes on the column filter opens the table filter once the dialog has gone.
  grid.MoveFocusTo({1, 0}, true, 0);
  // The view now holds GAZP and SBER, so the focused row 0 is GAZP and the second condition is on
  // SECCODE.
  RightClick(window, CellCenter(window, {1, -1}));
  window->HeaderColumnFilter->trigger();
  window->HeaderMenu->hide();
  // Still 0 although the callback has already received Yes: the table filter is opened later from
  // the event loop, which the next line runs for up to 2 seconds.
  EXPECT_EQ(tableFilters, 0);
  QTRY_COMPARE_WITH_TIMEOUT(tableFilters, 1, 2000);
}

TEST_F(BrowseMenus, ALongColumnCannotBeFiltered) {
  bool opened = false;
  TFilterDialogRegistry::RegisterColumnFilter(
      kColumnFilterDialogClass,
      [&opened](IRvsFilterBrowser*, TRvsColumn*, const TRect&, const Variant&,
                const std::function<void(int)>&) { opened = true; });
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ScriptedTaskDialogs dialogs;
  // Prepares the answer for the one message expected. Pending() being 0 afterwards shows that the
  // message did come up and used the answer.
  dialogs.Answer(mrOk, S("Cannot filter by Note"));
  // Called directly because the menu item for this column is disabled and could not be triggered.
  window->ShowFieldFilter({2, 0});
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].Kind, zoWarning);
  EXPECT_FALSE(opened);
}

TEST_F(BrowseMenus, CopyPutsTheCellOrTheWholeViewOnTheClipboard) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  grid.MoveFocusTo({1, 0}, true, 0);
  // Emptied first, so that text left by an earlier copy cannot satisfy the check.
  Clipboard().SetText(QString());
  RightClick(window, CellCenter(window, {1, 0}));
  window->miCopy->trigger();
  window->ContentMenu->hide();
  EXPECT_EQ(Clipboard().Text(), S("OFZ1"));

  // With true the whole view is copied in its sort order: a header line, then one line per row,
  // with tabs between cells and CR LF after each line, the last one included.
  window->CopyToClipboard(true);
  EXPECT_EQ(Clipboard().Text(), S("SECBOARD\tSECCODE\tNote\r\n"
                                  "EQOB\tOFZ1\tc\r\n"
                                  "TQBR\tGAZP\tb\r\n"
                                  "TQBR\tSBER\ta\r\n"));
}

TEST_F(BrowseMenus, NamedFiltersInTheFiltersSubmenu) {
  TTarvoFilters store;
  // The store is set for the class, not for one window, and it is in place before the window
  // opens.
  TfrBaseBrowse::SetFilterStore(&store);
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TRvsFilter* filter = window->BrowseContext()->GetFilter();
  // A filter without conditions stores no condition.
  window->SaveNamedFilter(S("Nothing"));
  EXPECT_TRUE(store.Find(window->LayoutCode(), S("Nothing")).Children().empty());
  store.Drop(window->LayoutCode(), S("Nothing"));

  // One condition on a column that can be filtered and one on a column that cannot, so that
  // loading has something to keep and something to drop.
  filter->Params()->Add(S("SECBOARD"), S("TQBR"));
  filter->Params()->Add(S("NOTE"), S("a"));
  const QString longName = S("Main board shares of the first level list");
  window->SaveNamedFilter(longName);
  // The window's own filter is emptied after saving, so whatever it holds after the item is
  // triggered must have come from the store.
  filter->Params()->Clear();
  filter->SetActive(false);
  // The store is read once the requests have stopped for a while (200 ms).
  const auto findItem = [&]() -> QAction* {
    // Looked up by tooltip, which keeps the full name; the item's text is shortened.
    for (QAction* entry : window->FiltersMenu->actions())
      if (entry->toolTip() == longName)
        return entry;
    return nullptr;
  };
  TfrBaseDisplay::UpdateAllPopups(window->LayoutCode(), 4);
  TfrBaseDisplay::UpdateAllPopups(window->LayoutCode(), 4);
  EXPECT_EQ(findItem(), nullptr);
  // 100 ms is well inside the 200 ms pause, so the submenu must still be without the item although
  // the event loop has run.
  QTest::qWait(100);
  EXPECT_EQ(findItem(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return findItem() != nullptr; }, 1000));
  QAction* item = findItem();
  ASSERT_NE(item, nullptr);
  // The name has 41 characters; the text keeps the first 32 and adds three dots.
  EXPECT_EQ(item->text(), S("Main board shares of the first l..."));
  EXPECT_TRUE(window->FilterSep1->isVisible());
  EXPECT_TRUE(window->FilterList->isEnabled());
  EXPECT_EQ(window->Grid->View()->Count(), 3);
  item->trigger();
  // Loaded active; the condition on the column the window cannot filter is dropped.
  EXPECT_TRUE(filter->Active());
  EXPECT_EQ(filter->Params()->Count(), 1);
  EXPECT_NE(filter->Params()->Find(S("SECBOARD")), nullptr);
  // Two rows prove that the NOTE condition is gone: together with SECBOARD = TQBR, NOTE = "a"
  // would have left just SBER.
  EXPECT_EQ(window->Grid->View()->Count(), 2);
  TfrBaseBrowse::SetFilterStore(nullptr);
}

// Three fixed columns of six: a column moved into the block is fixed, a fixed one moved
// behind it is not; the header's filter combo is offered for the filterable columns.
TEST_F(BrowseMenus, ColumnsMovedIntoAndOutOfTheFixedBlock) {
  TRvsTable* wide = fStore->Tables()->Add(S("WIDE"));
  for (const char* name : {"A", "B", "C", "D", "E", "F"})
    wide->Columns()->Add(S(name), dtChars)->SetLength(4);
  wide->SetPrimaryKey(S("A"));
  wide->Insert({S("1"), S("2"), S("3"), S("4"), S("5"), S("6")});
  TfrBaseBrowse* window = Open({boRowHilight}, "WIDE", "A");
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  TRvsGridColumns& columns = grid.Columns();
  // The bit is added to the present options, so visibility and the other flags of the column stay
  // as they are.
  for (int i = 0; i < 3; ++i)
    columns.Items(i)->SetOptions(columns.Items(i)->Options() | ColumnOptionBit(vcoFixed));
  // Names of the fixed columns in their present order, so one string checks both the flag and the
  // position.
  const auto fixed = [&columns] {
    QString names;
    for (int i = 0; i < columns.Count(); ++i)
      if (columns.Items(i)->HasOption(vcoFixed))
        names += columns.Items(i)->Mapping();
    return names;
  };
  ASSERT_EQ(fixed(), S("ABC"));
  // ABCDEF becomes ADBCEF. D now stands between fixed columns and must take on the flag.
  grid.Model().MoveColumn(3, 1); // D into the block
  EXPECT_EQ(fixed(), S("ADBC"));
  // ADBCEF becomes DBCEFA. A has left the block and must lose the flag, while D, B and C keep it.
  grid.Model().MoveColumn(0, 5); // A behind every other column
  EXPECT_EQ(fixed(), S("DBC"));

  bool allow = false;
  // The handler is called directly and answers through the reference. allow starts as false, so
  // the check passes only if the handler sets it; column 0 is D by now.
  grid.OnCanColCombo(grid, 0, allow);
  EXPECT_TRUE(allow);
}

TEST_F(BrowseMenus, TheCheckMarkColumnAndItsMenu) {
  TRvsTable* marked = fStore->Tables()->Add(S("MARKED"));
  marked->Columns()->Add(S("A"), dtChars)->SetLength(4);
  marked->Columns()->Add(S("B"), dtChars)->SetLength(4);
  marked->Columns()->Add(S("SYS_CHECKMARK"), dtInteger);
  marked->Columns()->Add(S("SYS_CHECKMARK.TEXT"), dtChars)->SetLength(4);
  marked->SetPrimaryKey(S("A"));
  marked->Insert({S("1"), S("2"), 0, S("")});
  TfrBaseBrowse* window = Open({boRowHilight}, "MARKED", "A");
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  TRvsGridColumn* mark = grid.Columns().Find(S("SYS_CHECKMARK.TEXT"));
  ASSERT_NE(mark, nullptr);
  // Hidden beforehand, so that ShowCheckMarkColumn has to bring the column back. "Mark With" is
  // expected even while it is hidden.
  mark->SetOptions(mark->Options() & ~ColumnOptionBit(vcoVisible));
  grid.MoveFocusTo({1, 0}, true, 0);
  RightClick(window, CellCenter(window, {1, 0}));
  EXPECT_TRUE(Texts(window->ContentMenu).contains(S("Mark With")));
  EXPECT_TRUE(window->CheckMarkMenu->menuAction()->isEnabled());
  window->ContentMenu->hide();

  window->ShowCheckMarkColumn();
  EXPECT_TRUE(mark->HasOption(vcoVisible));
  EXPECT_TRUE(mark->HasOption(vcoFixed));
  EXPECT_EQ(mark->Width(), 50);
  // The focus was on B, so the mark column is inserted there and B moves one place to the right.
  EXPECT_EQ(mark->Index(), grid.Columns().Find(S("B"))->Index() - 1)
      << "placed where the focused column was";
}

TEST_F(BrowseMenus, TheChosenDefaultActionInTheLayout) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TXmlDocument plain(S("Table"));
  window->SaveLayout(plain.DocumentElement(), lmTemplate);
  EXPECT_TRUE(plain.DocumentElement().Child(S("ContextMenu")).IsNull())
      << "the designated default is not written";

  // Choosing another action also takes the bold font off Buy, which is still the first item of the
  // menu.
  window->SetDefaultAction(fInfo);
  EXPECT_EQ(window->DefaultAction(), fInfo);
  EXPECT_FALSE(window->ContentMenu->actions().first()->font().bold());
  TXmlDocument chosen(S("Table"));
  window->SaveLayout(chosen.DocumentElement(), lmTemplate);
  // The choice is stored under the action's name, not its caption, and is looked up by that name
  // when the layout is loaded.
  EXPECT_EQ(chosen.DocumentElement().Child(S("ContextMenu")).Attribute(S("DefaultAction")),
            S("actInfo"));

  TfrBaseBrowse* other = Open();
  other->LoadLayout(chosen.DocumentElement(), lmTemplate);
  EXPECT_EQ(other->DefaultAction(), fInfo);
  QTest::keyClick(other->Grid, Qt::Key_Return);
  // actInfo has no handler, so the test can only show that Buy, the designated default, did not
  // run.
  EXPECT_EQ(fBuys, 0) << "Enter runs the chosen action";
  // An unknown name keeps the present default; no element restores the designated one.
  const TXmlDocument unknown =
      TXmlDocument::LoadFromString(S("<Table><ContextMenu DefaultAction=\"ACTNONE\"/></Table>"));
  other->LoadLayout(unknown.DocumentElement(), lmTemplate);
  EXPECT_EQ(other->DefaultAction(), fInfo);
  // This layout was saved while the designated default was in force and has no ContextMenu
  // element. Loading it therefore undoes the choice of actInfo and makes Buy the default again.
  other->LoadLayout(plain.DocumentElement(), lmTemplate);
  EXPECT_EQ(other->DefaultAction(), fBuy);
}

TEST_F(BrowseMenus, EnterAndDoubleClickRunTheDefaultActionOnlyWithARecord) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  window->Grid->DataGrid().MoveFocusTo({1, 0}, true, 0);
  QTest::keyClick(window->Grid, Qt::Key_Return);
  EXPECT_EQ(fBuys, 1);
  // Double-clicks row 1 while the focus is on row 0; the default action runs from the mouse as it
  // does from Enter.
  QTest::mouseDClick(window->Grid->viewport(), Qt::LeftButton, {}, CellCenter(window, {1, 1}));
  EXPECT_EQ(fBuys, 2);
  // "Buy" needs a record: with every row filtered out it does not run.
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("NONE"));
  ASSERT_EQ(window->Grid->View()->Count(), 0);
  QTest::keyClick(window->Grid, Qt::Key_Return);
  EXPECT_EQ(fBuys, 2);
}

TEST_F(BrowseMenus, ATypedCharacterStartsTheColumnSearch) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  window->Grid->DataGrid().MoveFocusTo({1, 0}, true, 0);
  QTest::keyClick(window->Grid, Qt::Key_G);
  ASSERT_NE(window->Searcher(), nullptr);
  ASSERT_NE(window->Searcher()->Box(), nullptr);
  EXPECT_TRUE(window->Searcher()->Box()->isVisible());
  EXPECT_EQ(window->Searcher()->Box()->Edit()->text(), S("g"));
  // The search moves the focus a little later, so the test waits. From row 0 (OFZ1), "g" finds
  // GAZP in row 1, which also shows that case is ignored.
  QTRY_COMPARE_WITH_TIMEOUT(window->Grid->DataGrid().Current().Y, 1, 2000); // TQBR GAZP
  QTest::keyClick(window->Searcher()->Box()->Edit(), Qt::Key_Escape);
  // With Ctrl the key is not a search.
  QTest::keyClick(window->Grid, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  // Either outcome is accepted, a box that is gone or one that is hidden, since both mean that no
  // search was started.
  EXPECT_TRUE(window->Searcher()->Box() == nullptr || !window->Searcher()->Box()->isVisible());
}

// The main window's refresh command is offered for refreshable tables only.
TEST_F(BrowseMenus, RefreshableTablesOfferTheMainWindowsRefresh) {
  TCustomAction refresh(&fOwner);
  refresh.SetName(S("actRefreshTable"));
  refresh.SetCaption(S("&Refresh"));
  int refreshes = 0;
  refresh.OnExecute = [&refreshes](TBasicAction*) { ++refreshes; };
  TfrBaseBrowse::SetRefreshAction(&refresh);
  // Takes the class-wide pointer back even when an ASSERT leaves the test early. It is declared
  // after the action, so it is destroyed first and the pointer is cleared while the action still
  // exists.
  struct TRestore {
    ~TRestore() { TfrBaseBrowse::SetRefreshAction(nullptr); }
  } restore;

  TfrBaseBrowse* plain = Open();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->RefreshTable->isVisible());
  EXPECT_FALSE(Texts(plain->ContentMenu).contains(S("&Refresh")));

  TfrBaseBrowse* refreshable = Open({boRowHilight, boRefreshable});
  ASSERT_NE(refreshable, nullptr);
  EXPECT_TRUE(refreshable->RefreshTable->isVisible());
  const QStringList texts = Texts(refreshable->ContentMenu);
  ASSERT_TRUE(texts.contains(S("&Refresh")));
  EXPECT_EQ(texts.at(texts.indexOf(S("&Refresh")) + 1), S("Properties..."));
  // The window's item passes the command on to the main window's action, whose handler counts the
  // run.
  refreshable->RefreshTable->trigger();
  EXPECT_EQ(refreshes, 1);
  // No separator stands first, last or beside another.
  for (qsizetype i = 0; i < texts.size(); ++i)
    EXPECT_FALSE(texts[i] == S("-") && (i == 0 || i + 1 == texts.size() || texts[i - 1] == S("-")))
        << i;
}

// With the profile's "ShowCtxActions" turned off, a change of settings rebuilds the context
// actions without those named "...Actions..."; unchanged settings leave the menu as it is.
TEST_F(BrowseMenus, SettingsChangedFollowsTheContextActionsOption) {
  tt_test::TempFolder folder{"browse-menus-profile"};
  SetSettingsManagerFactory([&folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr,
                                                QString::fromStdString(folder.Path()),
                                                QStringList{QStringLiteral("tradeterm")});
  });
  struct TRestore {
    // The manager is freed before its factory is withdrawn. Both happen while the folder still
    // exists, because the folder was declared earlier and the factory holds a reference to it.
    ~TRestore() {
      FreeSettingsManager();
      SetSettingsManagerFactory({});
    }
  } restore;
  // Asking for the settings creates the manager through the factory above; the profile is
  // dereferenced further down, so it must exist.
  ASSERT_NE(KQSettings()->Profile(), nullptr);
  auto* more = new TCustomAction(&fOwner);
  more->SetName(S("actMoreActions"));
  more->SetCaption(S("More"));
  // Added before the window is opened, so the first menu already contains it.
  fGroup->Items()->Add(more);
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Texts(window->ContentMenu).contains(S("More")));
  // The items of a rebuild are new ones.
  const QPointer<QAction> firstItem = window->ContentMenu->actions().first();

  window->SettingsChanged();
  // A QPointer becomes null when its object is deleted, so a live pointer means that the menu was
  // not rebuilt.
  EXPECT_FALSE(firstItem.isNull());

  KQSettings()->Profile()->ShowCtxActions = false;
  window->SettingsChanged();
  QStringList texts = Texts(window->ContentMenu);
  EXPECT_FALSE(texts.contains(S("More")));
  EXPECT_TRUE(texts.contains(S("Buy")));
  EXPECT_TRUE(texts.contains(S("Information")));
  // The old first item is gone although a "Buy" item is there again, so the menu was rebuilt and
  // not just trimmed. Pointers to menu items must not be kept across a change of settings.
  EXPECT_TRUE(firstItem.isNull());

  KQSettings()->Profile()->ShowCtxActions = true;
  window->SettingsChanged();
  EXPECT_TRUE(Texts(window->ContentMenu).contains(S("More")));
}

} // namespace
