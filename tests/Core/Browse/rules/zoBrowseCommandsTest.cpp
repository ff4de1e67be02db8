// The table window's command rules: the default context action, the header menu's sort and
// fixed-column decisions, the header's minimum width, named filters in "filters.xml" and
// the column search over the data grid's display texts.

#include "Core/Browse/zoBrowseCommands.h"

#include "Base/zoSettings.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "tests/Core/Renderers/RecordingCanvas.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Checks the decisions behind the table window's commands, first as pure functions over case
// tables, then on real grids with a fake measurer and presentation. Column search is tested in
// three layers: the text matcher, the walk over row numbers, and both together on the texts a grid
// displays. Named filters go through a store and back, with counters on the change event to show
// how often a window would react. The last test puts the header painter in front of another one
// and records which cells reach each. The no-break space defined here is the group separator in
// the grid search test.
constexpr QChar kNbsp = QChar(0x00A0);

QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

// The limit depends on where the column comes from. With three fixed columns, one from outside
// becomes fixed at index 0 to 2 and not at 3, while one that was fixed already is still fixed at 3
// and is released only from 4 on.
TEST(BrowseCommands, FixedBlockFollowsAColumnMovedIntoOrOutOfIt) {
  struct Case {
    bool wasFixed;
    int newIndex;
    bool fixed;
  };
  // Three fixed columns (0..2).
  const Case cases[] = {
      {false, 1, true}, {false, 0, true}, {false, 2, true}, {false, 3, false}, {false, 6, false},
      {true, 5, false}, {true, 4, false}, {true, 3, true},  {true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wasFixed << " to " << c.newIndex);
    EXPECT_EQ(FixedAfterColumnMove(c.wasFixed, c.newIndex, 3), c.fixed);
  }
  // Without fixed columns nothing becomes fixed.
  EXPECT_FALSE(FixedAfterColumnMove(false, 0, 0));
}

// The second input carries the sort in its sign: 1 checks ascending, -2 checks descending and 0
// neither. The "indicator" case also has 1 there but checks nothing, because its first value says
// that no column was hit. With the sort hidden, the mark stays checked while the sort and
// "nothing" items are disabled.
TEST(BrowseCommands, HeaderMenuStates) {
  struct Case {
    const char* what;
    THeaderMenuInput in;
    // checked asc, desc; enabled sort, nothing, remove, filter
    std::array<bool, 6> out;
  };
  const Case cases[] = {
      {"indicator", {false, 1, false, 3, true, false}, {false, false, false, false, false, true}},
      {"ascending", {true, 1, false, 3, true, false}, {true, false, true, true, true, true}},
      {"descending", {true, -2, false, 3, false, false}, {false, true, true, true, true, false}},
      {"unsorted", {true, 0, false, 1, true, true}, {false, false, true, false, false, false}},
      {"sort hidden", {true, 1, true, 2, true, false}, {true, false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const THeaderMenuState state = HeaderMenuStateOf(c.in);
    EXPECT_EQ(state.AscendingChecked, c.out[0]);
    EXPECT_EQ(state.DescendingChecked, c.out[1]);
    EXPECT_EQ(state.AscendingEnabled, c.out[2]);
    EXPECT_EQ(state.NothingEnabled, c.out[3]);
    EXPECT_EQ(state.RemoveEnabled, c.out[4]);
    EXPECT_EQ(state.ColumnFilterEnabled, c.out[5]);
  }
  // A second group of inputs, for the check marks of the view items. Everything not set keeps its
  // default, so WrapChecked and CollapseChecked can only come from the two flags set here.
  THeaderMenuInput options;
  options.WordWrap = true;
  options.TinySize = true;
  const THeaderMenuState state = HeaderMenuStateOf(options);
  EXPECT_FALSE(state.FitAllChecked);
  EXPECT_TRUE(state.WrapChecked);
  EXPECT_TRUE(state.CollapseChecked);
}

// The result is the width of the widest piece after splitting at blanks, since a wrapped header
// needs no more than that. A one-letter word is not left alone on a line but goes with the wider
// of its neighbours. In "Qty of a lot" the pieces are "Qty", "of" and "a lot", so five characters
// of seven pixels give 35.
TEST(BrowseCommands, HeaderTextWidthJoinsOneLetterWordsToANeighbour) {
  // Seven pixels a character, a blank included.
  const auto measure = [](const QString& text) { return int(text.size()) * 7; };
  struct Case {
    const char* caption;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"Bid", 21},
      {"X", 7},                // one word alone stays as it is
      {"A Price", 7 * 7},      // first word: joined to the following one
      {"Price A", 7 * 7},      // last word: joined to the preceding one
      {"Qty of a lot", 5 * 7}, // "of" is narrower than "lot": "a lot"
      {"Total a of", 7 * 7},   // "Total" is wider than "of": "Total a"
      {"Open  interest", 8 * 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(HeaderTextWidth(QString::fromLatin1(c.caption), measure), c.width);
  }
}

// Eight pixels are added to the second argument, so 50 gives 58. The result is capped at 100, and
// only then do ten more pixels for the sort mark follow, which is why 300 ends at 110 and not at
// 100. The mark's room needs both flags. The first argument is a lower bound: 150 beats 68 and is
// returned as it is.
TEST(BrowseCommands, OptimizedWidthIsCappedAndMakesRoomForTheSortMark) {
  EXPECT_EQ(OptimizedColumnWidth(20, 50, false, false), 58);
  EXPECT_EQ(OptimizedColumnWidth(20, 50, true, false), 58);
  EXPECT_EQ(OptimizedColumnWidth(20, 50, false, true), 58);
  EXPECT_EQ(OptimizedColumnWidth(20, 50, true, true), 68);
  EXPECT_EQ(OptimizedColumnWidth(20, 300, false, false), 100);
  EXPECT_EQ(OptimizedColumnWidth(20, 300, true, true), 110);
  EXPECT_EQ(OptimizedColumnWidth(150, 50, true, true), 150);
}

TEST(BrowseCommands, DefaultActionAndItsEnabling) {
  using E = TCtxActionEntry;
  // {HasAction, Shown, Visible, IsDefault}
  EXPECT_EQ(DefaultCtxActionIndex({}), -1);
  // An ordinary item before the default one shows that the flag decides, not the position. An
  // empty list above gives -1, which callers have to treat as no default action.
  EXPECT_EQ(DefaultCtxActionIndex({E{true, true, true, false}, E{true, true, true, true}}), 1);
  // The walk runs from the last item: of two defaults the later one wins.
  EXPECT_EQ(DefaultCtxActionIndex({E{true, true, true, true}, E{true, true, true, true}}), 1);
  // A hidden, not shown or missing action is passed over.
  EXPECT_EQ(DefaultCtxActionIndex({E{true, true, true, true}, E{true, true, false, true},
                                   E{true, false, true, true}, E{false, true, true, true}}),
            0);

  // All three conditions are needed; each of the calls below takes away a different one.
  EXPECT_TRUE(RequireRecordItemEnabled(true, true, true));
  EXPECT_FALSE(RequireRecordItemEnabled(true, true, false));
  EXPECT_FALSE(RequireRecordItemEnabled(false, true, true));
  EXPECT_FALSE(RequireRecordItemEnabled(true, false, true));

  // Without aoRequireRecord the action decides; with it the menu item.
  EXPECT_TRUE(DefaultActionRuns(false, true, true, false));
  // In each of these calls the arguments that should be ignored hold the opposite of the expected
  // result, so a rule that reads the wrong one fails at once.
  EXPECT_FALSE(DefaultActionRuns(false, true, false, true));
  EXPECT_TRUE(DefaultActionRuns(true, false, false, true));
  EXPECT_FALSE(DefaultActionRuns(true, true, true, false));
}

// A sort item turns into an order text for the view: the bare column name for ascending, the name
// with " desc" for descending, and an empty text to remove the sort.
TEST(BrowseCommands, SortItemsAndShortNames) {
  EXPECT_EQ(SortItemOrder(siAscending, QStringLiteral("PRICE")), QStringLiteral("PRICE"));
  EXPECT_EQ(SortItemOrder(siDescending, QStringLiteral("PRICE")), QStringLiteral("PRICE desc"));
  EXPECT_EQ(SortItemOrder(siNothing, QStringLiteral("PRICE")), QString());

  const QString name35(35, QLatin1Char('n'));
  // The tail "bcde" differs from the 32 letters before it, so a cut one character too late would
  // show. 32 characters and three dots make 35, the longest name that is kept whole.
  const QString name36 = QString(32, QLatin1Char('a')) + QStringLiteral("bcde");
  EXPECT_EQ(ShortMenuName(name35), name35);
  EXPECT_EQ(ShortMenuName(name36), QString(32, QLatin1Char('a')) + QStringLiteral("..."));
}

// Both the search text and the cell are normalized before they are compared. For numeric columns
// blanks and no-break spaces are dropped on both sides, so "12 34" finds "1 234" because both
// become 1234. For text a no-break space only turns into a blank, and "abc" does not find "Ab cd".
TEST(BrowseCommands, MatcherFoldsCaseAndDropsGroupSpacesInNumbers) {
  struct Case {
    QString search;
    bool numeric;
    bool startsWith;
    QString cell;
    bool matches;
  };
  const Case cases[] = {
      // Digits with a blank against a no-break thousands separator, and the other way round.
      {QStringLiteral("1 234"), true, true, U(u"1\u00A0234\u00A0567"), true},
      {QStringLiteral("12 34"), true, true, QStringLiteral("1 234"), true},
      {QStringLiteral("1234"), true, true, U(u"1\u00A0234,50"), true},
      {QStringLiteral("234"), true, true, U(u"1\u00A0234"), false},
      {QStringLiteral("234"), true, false, U(u"1\u00A0234"), true},
      // Text keeps its blanks; a no-break space counts as one.
      {QStringLiteral("ab c"), false, true, U(u"Ab\u00A0cd"), true},
      {QStringLiteral("abc"), false, true, QStringLiteral("Ab cd"), false},
      // Full Unicode folding.
      {U(u"STRA\u00DF"), false, true, QStringLiteral("Strasse"), true},
      {U(u"\u0451\u043B"), false, true, U(u"\u0401\u043B\u043A\u0430"), true},
      {QStringLiteral("SBER"), false, false, QStringLiteral("xsberx"), true},
      {QStringLiteral("SBER"), false, true, QStringLiteral("xsberx"), false},
      {QString(), false, false, QStringLiteral("x"), false},
      {QStringLiteral("x"), false, false, QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.search + QStringLiteral(" / ") + c.cell).toStdString());
    const TColumnSearchMatcher matcher(c.search, c.numeric, c.startsWith);
    EXPECT_EQ(matcher.Matches(c.cell), c.matches);
  }
  // A blank alone vanishes in a numeric search and leaves an empty matcher. An empty search text
  // matches no cell, as the case above with an empty QString shows, so a caller can test Empty
  // before walking the rows.
  EXPECT_TRUE(TColumnSearchMatcher(QStringLiteral(" "), true, true).Empty());
  EXPECT_TRUE(TColumnSearchMatcher::IsNumericType(dtFixed));
  EXPECT_FALSE(TColumnSearchMatcher::IsNumericType(dtDateTime));
}

// The walk visits each row at most once, wraps at either end and stops at the first hit. Starting
// from the next row does not leave out the start row but moves it to the end, so repeating a
// search with a single hit finds the same row again.
TEST(BrowseCommands, SearchWalkWrapsAndStopsAtItsStart) {
  struct Case {
    int start;
    bool backward;
    bool fromNext;
    std::vector<int> hits;
    int found;
    std::vector<int> tested;
  };
  // The last case starts at 9 in a grid of five rows: the start is pulled back to row 4 and the
  // walk goes on from there, as it may when rows have gone since the last search.
  const Case cases[] = {
      // Backwards from row 0 wraps to the last row.
      {0, true, false, {}, -1, {0, 4, 3, 2, 1}},
      {0, true, true, {3}, 3, {4, 3}},
      {0, true, true, {}, -1, {4, 3, 2, 1, 0}},
      // Forwards wraps to row 0; a search from the next row tests its start last.
      {3, false, false, {1}, 1, {3, 4, 0, 1}},
      {3, false, true, {3}, 3, {4, 0, 1, 2, 3}},
      {3, false, false, {3}, 3, {3}},
      {9, false, false, {}, -1, {4, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << c.backward << c.fromNext);
    std::vector<int> tested;
    // The callback records each row before answering, so the test checks the order of visits and
    // the early stop, not just the row found.
    const int found = ColumnSearchRow(5, c.start, c.backward, c.fromNext, [&](int row) {
      tested.push_back(row);
      return std::find(c.hits.begin(), c.hits.end(), row) != c.hits.end();
    });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(tested, c.tested);
  }
  // The callback would accept any row, so -1 shows that with no rows it decides nothing.
  EXPECT_EQ(ColumnSearchRow(0, 0, false, true, [](int) { return true; }), -1);
}

// Joins matcher and walk on a real grid. The search must see the text after the display hook has
// changed it, because that is what the user reads and types.
TEST(BrowseCommands, GridSearchReadsTheTextsTheGridShows) {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
  table->Columns()->Add(QStringLiteral("QTY"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  table->Insert({1, QStringLiteral("Alpha"), 1234567});
  table->Insert({2, QStringLiteral("beta"), 7});
  table->Insert({3, QStringLiteral("Gamma"), 1234});
  TCustomRvsGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&presentation);
  grid.SetClientSize({400, 200});
  grid.SetView(table->Select(QStringLiteral("ID")));
  // The window's text hook puts no-break group separators into the quantities.
  grid.OnGetText = [](void*, TRvsGridColumn* column, TRvsRecord*, QString& text) {
    // One separator goes in before the last three characters, so 1234567 reads as 1234 and 567
    // with a gap. Texts of up to three characters, such as 7, stay as they are.
    if (column->Mapping() == QStringLiteral("QTY") && text.size() > 3)
      text.insert(text.size() - 3, kNbsp);
  };
  const int qty = grid.CellByColumn(grid.Columns().Find(QStringLiteral("QTY")));
  const int name = grid.CellByColumn(grid.Columns().Find(QStringLiteral("NAME")));
  // The search text shrinks to 1234, which begins both 1234567 in row 0 and 1234 in row 2. From
  // row 0 the first hit is row 0 itself; from the row after it the walk passes 7 and stops at row
  // 2, and from there it wraps back to row 0.
  const TColumnSearchMatcher digits(QStringLiteral("1 234"), true, true);
  EXPECT_EQ(GridColumnSearch(grid, qty, 0, false, false, digits), 0);
  EXPECT_EQ(GridColumnSearch(grid, qty, 0, false, true, digits), 2);
  EXPECT_EQ(GridColumnSearch(grid, qty, 2, false, true, digits), 0);
  const TColumnSearchMatcher beta(QStringLiteral("BE"), false, true);
  // Backwards from row 0 the walk tests Alpha, then wraps to Gamma and reaches "beta" third. "BE"
  // finds it only because case is folded.
  EXPECT_EQ(GridColumnSearch(grid, name, 0, true, false, beta), 1);
  const TColumnSearchMatcher none(QStringLiteral("zz"), false, false);
  EXPECT_EQ(GridColumnSearch(grid, name, 0, true, false, none), -1);
  grid.SetView(nullptr);
}

// Saving writes all parameters, and the window's restriction applies on loading. A stored filter
// can therefore hold columns that one window drops and another may take.
TEST(BrowseCommands, NamedFiltersDropColumnsTheWindowCannotFilter) {
  TTarvoFilters store;
  TRvsFilter filter;
  filter.Params()->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("SBER")));
  filter.Params()->Add(QStringLiteral("BOARD"), Variant(QStringLiteral("TQBR")));
  filter.Params()->Add(QStringLiteral("NOTINWINDOW"), Variant(7));
  SaveNamedFilter(store, QStringLiteral("sec"), QStringLiteral("Mine"), filter);
  const TXmlNode entry = store.Find(QStringLiteral("sec"), QStringLiteral("Mine"));
  ASSERT_TRUE(entry);
  // Saving does not write whether the filter is active. A reader has to supply the default, which
  // the unforced load further down takes as true.
  EXPECT_FALSE(entry.HasAttribute(QStringLiteral("Active")));

  // Saving over an entry replaces what it held.
  SaveNamedFilter(store, QStringLiteral("sec"), QStringLiteral("Mine"), filter);
  EXPECT_EQ(store.Enum(QStringLiteral("sec")), QStringList{QStringLiteral("Mine")});

  TRvsFilter loaded;
  int changes = 0;
  loaded.OnChange = [&](TRvsFilter*) { ++changes; };
  loaded.Params()->Add(QStringLiteral("OLD"), Variant(1));
  // Adding OLD has already fired the event, so the counter is set back to count the load alone.
  changes = 0;
  const auto canFilter = [](const QString& column) {
    return column != QStringLiteral("NOTINWINDOW");
  };
  // The forced load activates the filter whatever is stored. It replaces the parameters instead of
  // merging them: OLD goes, SECCODE and BOARD come in and NOTINWINDOW is refused, all within a
  // single change event.
  EXPECT_TRUE(LoadNamedFilter(entry, QString(), loaded, true, canFilter));
  EXPECT_TRUE(loaded.Active());
  ASSERT_EQ(loaded.Params()->Count(), 2);
  EXPECT_EQ(loaded.Params()->Get(QStringLiteral("SECCODE")).AsString(), QStringLiteral("SBER"));
  EXPECT_EQ(loaded.Params()->Get(QStringLiteral("BOARD")).AsString(), QStringLiteral("TQBR"));
  EXPECT_EQ(loaded.Params()->Find(QStringLiteral("OLD")), nullptr);
  EXPECT_EQ(changes, 1); // one change bracket

  // Not forced: the stored "Active" decides, true when absent.
  TRvsFilter byAttribute;
  EXPECT_TRUE(LoadNamedFilter(entry, QString(), byAttribute, false, canFilter));
  EXPECT_TRUE(byAttribute.Active());
  // The entry is const, so a temporary copy of the node sets the attribute. Both refer to the same
  // element, as the next load shows by reading false.
  TXmlNode(entry).SetBoolAttribute(QStringLiteral("Active"), false);
  EXPECT_TRUE(LoadNamedFilter(entry, QString(), byAttribute, false, canFilter));
  EXPECT_FALSE(byAttribute.Active());
  // A missing child loads nothing and keeps the filter.
  EXPECT_FALSE(LoadNamedFilter(entry, QStringLiteral("Nope"), byAttribute, true, canFilter));
  EXPECT_FALSE(byAttribute.Active());
  EXPECT_EQ(byAttribute.Params()->Count(), 2);

  // A filter without parameters stores nothing, and empties what the name held.
  TRvsFilter empty;
  SaveNamedFilter(store, QStringLiteral("sec"), QStringLiteral("Mine"), empty);
  // The entry itself stays and only its content is gone. Loading it below still succeeds and
  // clears the parameters, which differs from the missing child above, where the load returns
  // false.
  EXPECT_EQ(store.Find(QStringLiteral("sec"), QStringLiteral("Mine")).ChildCount(), 0);
  TRvsFilter fromEmpty;
  fromEmpty.Params()->Add(QStringLiteral("SECCODE"), Variant(1));
  EXPECT_TRUE(LoadNamedFilter(store.Find(QStringLiteral("sec"), QStringLiteral("Mine")), QString(),
                              fromEmpty, true, canFilter));
  EXPECT_EQ(fromEmpty.Params()->Count(), 0);
}

// Removing a parameter that is not there returns false and fires no event, so the window has no
// reason to filter again. The column name is compared without case: "seccode" removes SECCODE.
TEST(BrowseCommands, ResettingAColumnWithoutParameterChangesNothing) {
  TRvsFilter filter;
  filter.SetActive(true);
  filter.Params()->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("SBER")));
  filter.Params()->Add(QStringLiteral("BOARD"), Variant(QStringLiteral("TQBR")));
  int changes = 0;
  filter.OnChange = [&](TRvsFilter*) { ++changes; };
  EXPECT_FALSE(ResetColumnFilter(filter, QStringLiteral("PRICE")));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(filter.Params()->Count(), 2);
  EXPECT_TRUE(ResetColumnFilter(filter, QStringLiteral("seccode")));
  // Only a lower bound is checked, as the number of events for one removal is not part of the
  // rule.
  EXPECT_GE(changes, 1);
  ASSERT_EQ(filter.Params()->Count(), 1);
  EXPECT_NE(filter.Params()->Find(QStringLiteral("BOARD")), nullptr);
}

// The painter the grid had before the window's: it records what reaches it.
class TRecordingPainter : public TVornGridPainter {
 public:
  std::vector<std::pair<int, int>> Cells;
  // Only the position is noted and nothing is drawn, so every call found on the canvas comes from
  // the painter under test.
  void Paint(const TVornGridDrawItem& item) override { Cells.emplace_back(item.Col, item.Row); }
};

// Install keeps the painter it finds as the previous one and puts itself in front. Header cells,
// row -1, of existing columns are painted by the new painter and not passed on; everything else is
// forwarded. The earlier painter has to be set before Install, or there would be nothing to
// forward to.
TEST(BrowseCommands, HeaderMarkPainterStandsBeforeThePreviousOne) {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("PRICE"), dtInteger);
  table.Insert({1, 10});
  TCustomRvsGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&presentation);
  grid.SetClientSize({400, 200});
  grid.SetView(table.Select(QStringLiteral("ID")));
  ASSERT_EQ(grid.ColCount(), 2);

  auto previous = std::make_shared<TRecordingPainter>();
  grid.SetPainter(previous);
  const std::shared_ptr<TBrowseGridPainter> painter = TBrowseGridPainter::Install(grid);
  EXPECT_EQ(grid.Painter(), painter);
  EXPECT_EQ(painter->Previous(), previous);
  // The callback receives the base column type. The cast holds because the grid is a
  // TCustomRvsGrid, whose columns carry the Mapping compared here.
  painter->IsMarked = [](TVornGridColumn* column) {
    return static_cast<TRvsGridColumn*>(column)->Mapping() == QStringLiteral("PRICE");
  };

  TRecordingCanvas canvas;
  const auto item = [&](int col, int row) {
    TVornGridDrawItem result;
    result.Grid = &grid;
    result.Canvas = &canvas;
    result.Col = col;
    result.Row = row;
    result.Rect = TRect{0, 0, 60, 18};
    return result;
  };
  // The recording canvas notes each call as text, so the veil is recognized by its rectangle, its
  // color and the exact wording. A change in that format would make the count zero without any
  // change in the painter.
  const std::string veil = "fill 0,0,60,18 " + std::to_string(TBrowseGridPainter::kMarkColor);
  const auto veiled = [&] { return std::count(canvas.calls.begin(), canvas.calls.end(), veil); };
  // The header cells of existing columns are its own; only the filtered one is veiled.
  painter->Paint(item(0, -1));
  EXPECT_EQ(veiled(), 0);
  painter->Paint(item(1, -1));
  EXPECT_EQ(veiled(), 1);
  EXPECT_TRUE(previous->Cells.empty());
  // Everything else goes to the previous painter.
  painter->Paint(item(1, 0));
  painter->Paint(item(-1, -1));
  painter->Paint(item(2, -1));
  // The three forwarded cells are a data cell, the header cell before the first column and one
  // past the last of the two columns. The veil count stays at 1, so none of them was marked on the
  // way, not even the data cell of the marked column.
  EXPECT_EQ(previous->Cells, (std::vector<std::pair<int, int>>{{1, 0}, {-1, -1}, {2, -1}}));
  EXPECT_EQ(veiled(), 1);

  EXPECT_THROW(painter->DrawMark(2, TRect{0, 0, 1, 1}), EAssertionFailed);
  // Restore hands the grid back to the painter found by Install, so the window can leave the grid
  // as it was.
  painter->Restore(grid);
  EXPECT_EQ(grid.Painter(), previous);
  grid.SetView(nullptr);
}

} // namespace
