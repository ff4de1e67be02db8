// The data grid over real tables and views: filling, refreshes that keep focus and marks,
// sorting from the header, search and the copied text.

#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "Platform/Rtl/FormatSettings.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <map>
#include <set>

namespace {

using tt_test::ServiceScope;

constexpr QChar kNbsp = QChar(0x00A0);

QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

int IdOf(TRvsRecord* row) {
  return int(row->GetDataN(QStringLiteral("ID")).AsInt64());
}

// ID (key), NAME, QTY and a hidden NOTE.
std::unique_ptr<TRvsTable> MakeTable() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("ORDERS"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
  table->Columns()->Add(QStringLiteral("QTY"), dtInteger);
  table->Columns()->Add(QStringLiteral("NOTE"), dtWideString)->SetVisibility(viNothing);
  table->SetPrimaryKey(QStringLiteral("ID"));
  return table;
}

struct RvsGridFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  tt_test::TFakeCursorService* cursors = nullptr;
  ServiceScope<ICursorService> cursorScope{SetCursorService,
                                           cursors = new tt_test::TFakeCursorService};
  tt_test::TFakeClipboard* clipboard = nullptr;
  ServiceScope<IClipboard> clipboardScope{SetClipboard, clipboard = new tt_test::TFakeClipboard};
  std::unique_ptr<TRvsTable> table = MakeTable();
  TCustomRvsGrid grid;

  RvsGridFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&presentation);
    grid.SetClientSize({400, 200});
  }
  ~RvsGridFixture() override { grid.SetView(nullptr); }

  // A header click on display column `col` with the given modifiers.
  void ClickHeader(int col, TShiftState shift = 0) {
    grid.Model().HeaderShiftState = shift;
    grid.DoClickCell({col, -1});
  }
  int RowOfId(int id) {
    TRvsView* view = grid.View();
    for (int i = 0; i < view->Count(); ++i)
      if (IdOf(view->Records()->GetItem(i)) == id)
        return i;
    return -1;
  }
};

TEST_F(RvsGridFixture, FillsFromTheViewAndKeepsProgramColumns) {
  for (int id = 1; id <= 3; ++id)
    table->Insert({id, QStringLiteral("n%1").arg(id), id * 10, QString()});
  TRvsView* view = table->Select(QStringLiteral("ID"));
  grid.SetView(view);

  // The hidden column gets no grid column; the made ones are not clickable.
  ASSERT_EQ(grid.Columns().Count(), 3);
  EXPECT_EQ(grid.Columns().Items(1)->Mapping(), QStringLiteral("NAME"));
  EXPECT_TRUE(grid.Columns().Items(1)->AutoCreated());
  EXPECT_FALSE(grid.Columns().Items(1)->HasOption(vcoClickable));
  EXPECT_EQ(grid.Columns().Items(2)->Binding(), table->Columns()->FindColumn("QTY"));
  EXPECT_EQ(grid.Columns().Items(2)->ActualAlignment(), caRight);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.GetCellText({1, 2}), QStringLiteral("n3"));
  EXPECT_EQ(grid.Columns().Find(QStringLiteral("qty")), grid.Columns().Items(2));

  // A grid with a column of its own keeps it on every new source and only re-binds it.
  TCustomRvsGrid own;
  own.SetTextMeasurer(&measurer);
  TRvsGridColumn* mine = own.Columns().Add();
  mine->SetMapping(QStringLiteral("QTY"));
  own.SetView(view);
  ASSERT_EQ(own.Columns().Count(), 1);
  EXPECT_EQ(mine->Binding(), table->Columns()->FindColumn("QTY"));
  TRvsView* other = table->Select(QStringLiteral("QTY desc"));
  own.SetView(other);
  ASSERT_EQ(own.Columns().Count(), 1);
  EXPECT_EQ(own.GetCellText({0, 0}), QStringLiteral("30"));
  own.SetView(nullptr);
  EXPECT_EQ(mine->Binding(), nullptr);
  EXPECT_EQ(own.RowCount(), 0);
}

// Random inserts, deletes, updates that move records and re-sorts; after each step the rows,
// the focus and both mark sets are checked against a model of what they must be.
TEST_F(RvsGridFixture, RandomRefreshesKeepFocusAndMarks) {
  grid.SetOptions(grid.Options() | GridOptionBit(vgoMultiSelect) | GridOptionBit(vgoCheckboxes));
  TRvsView* view = table->Select(QStringLiteral("QTY,ID"));
  grid.SetView(view);
  EXPECT_EQ(grid.Model().Link().Call(), ctAlways);

  QRandomGenerator random(29);
  std::set<int> live;
  std::set<int> checked;
  std::set<int> selected;
  int focusedId = -1;
  int nextId = 1;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const int action = live.empty() ? 0 : int(random.bounded(7));
    const int pick = live.empty() ? -1 : *std::next(live.begin(), random.bounded(int(live.size())));
    const int rowBefore = grid.Current().Y;
    SCOPED_TRACE(testing::Message() << "action " << action);
    switch (action) {
    case 0:
    case 1:
      table->Insert(
          {nextId, QStringLiteral("r%1").arg(nextId), int(random.bounded(50)), QString()});
      live.insert(nextId++);
      break;
    case 2:
      table->Delete({pick});
      live.erase(pick);
      checked.erase(pick);
      selected.erase(pick);
      break;
    case 3:
      table->Upsert({pick, QStringLiteral("u%1").arg(pick), int(random.bounded(50)), QString()});
      break;
    case 4:
      grid.MoveFocusTo({0, RowOfId(pick)}, false, 0);
      focusedId = pick;
      break;
    case 5:
      grid.CheckList()->Append(RowOfId(pick));
      checked.insert(pick);
      grid.Selection()->Append(RowOfId(pick));
      selected.insert(pick);
      break;
    case 6:
      view->SetOrderBy(random.bounded(2) == 0 ? QStringLiteral("QTY desc,ID")
                                              : QStringLiteral("NAME,ID"));
      break;
    }
    if (focusedId >= 0 && live.count(focusedId) == 0)
      focusedId = -1;

    ASSERT_EQ(grid.RowCount(), int(live.size()));
    for (int row = 0; row < grid.RowCount(); ++row) {
      const int id = IdOf(grid.RecordOf(row));
      ASSERT_EQ(grid.CheckList()->Contains(row), checked.count(id) == 1) << "row " << row;
      ASSERT_EQ(grid.Selection()->Contains(row), selected.count(id) == 1) << "row " << row;
    }
    EXPECT_EQ(grid.CheckList()->Count(), int(checked.size()));
    EXPECT_EQ(grid.Selection()->Count(), int(selected.size()));
    if (focusedId >= 0) {
      ASSERT_EQ(grid.Current().Y, RowOfId(focusedId));
      ASSERT_EQ(IdOf(grid.FocusedRow()), focusedId);
    } else if (!live.empty() && grid.Current().Y >= 0) {
      // A deleted focused record leaves the focus clamped into the rows.
      ASSERT_LT(grid.Current().Y, grid.RowCount());
      if (action == 2 && rowBefore >= 0) {
        EXPECT_LE(grid.Current().Y, rowBefore);
      }
      focusedId = IdOf(grid.FocusedRow());
    }
  }
  grid.SetOptions(grid.Options() & ~GridOptionBit(vgoMultiSelect) & ~GridOptionBit(vgoCheckboxes));
  EXPECT_EQ(grid.Model().Link().Call(), ctNormal);
}

TEST_F(RvsGridFixture, ATableThatGoesIsForgotten) {
  auto other = MakeTable();
  other->Insert({1, QStringLiteral("a"), 1, QString()});
  grid.SetOptions(grid.Options() | GridOptionBit(vgoCheckboxes));
  grid.SetView(other->Select(QStringLiteral("ID")));
  grid.CheckList()->Append(0);
  grid.MoveFocusTo({0, 0}, false, 0);
  other.reset();
  EXPECT_EQ(grid.Model().Table(), nullptr);
  EXPECT_EQ(grid.FocusedRow(), nullptr);
  EXPECT_EQ(grid.CheckList()->Count(), 0);
  EXPECT_EQ(grid.View(), nullptr);
}

// Rows replaced while the table holds its events back: without a check list or selection
// the grid hears of no single delete, so the focused record it kept is gone when the table
// lets go; the focus must neither follow the freed record nor read it.
TEST_F(RvsGridFixture, RowsReplacedWhileFrozenDropTheFocusedRecord) {
  for (int id = 1; id <= 4; ++id)
    table->Insert({id, QStringLiteral("n%1").arg(id), id, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  ASSERT_EQ(grid.Model().Link().Call(), ctNormal);
  grid.MoveFocusTo({0, 2}, false, 0);
  ASSERT_EQ(IdOf(grid.FocusedRow()), 3);

  table->FreezeControls();
  table->Clear();
  for (int id = 11; id <= 13; ++id)
    table->Insert({id, QStringLiteral("m%1").arg(id), id, QString()});
  table->UnlockControls();

  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.GetCellText({1, 0}), QStringLiteral("m11"));
  ASSERT_GE(grid.Current().Y, 0);
  EXPECT_LT(grid.Current().Y, grid.RowCount()) << "the focus is clamped into the new rows";
  ASSERT_NE(grid.FocusedRow(), nullptr);
  EXPECT_EQ(grid.FocusedRow(), grid.RecordOf(grid.Current().Y));

  // A record that survives the frozen pass keeps the focus on it in its new row.
  grid.MoveFocusTo({0, 2}, false, 0);
  table->FreezeControls();
  table->Delete({11});
  table->Insert({5, QStringLiteral("k5"), 5, QString()});
  table->UnlockControls();
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(IdOf(grid.FocusedRow()), 13);
  EXPECT_EQ(grid.Current().Y, 2);
}

TEST_F(RvsGridFixture, HeaderClicksCycleAndCombineSortKeys) {
  for (int id = 1; id <= 5; ++id)
    table->Insert({id, QStringLiteral("n%1").arg(6 - id), id % 2, QString()});
  TRvsView* view = table->Select(QString());
  grid.SetView(view);
  grid.MoveFocusTo({0, 0}, false, 0);
  const int focusedId = IdOf(grid.FocusedRow());
  int rowNoChanges = 0;
  bool handlerSeenInside = true;
  grid.OnRowNoChange = [&](TCustomVornGrid&) { ++rowNoChanges; };
  view->SetOnCompare(nullptr);

  // A plain click cycles unsorted, ascending, descending, unsorted.
  const struct {
    TShiftState Shift;
    int Col;
    const char* Order;
  } kClicks[] = {
      {0, 1, "NAME"},
      {0, 1, "NAME desc"},
      {0, 1, ""},
      {0, 1, "NAME"},
      {ssCtrl, 2, "NAME,QTY"},
      {ssCtrl, 0, "NAME,QTY,ID"},
      {ssCtrl, 2, "NAME,QTY desc,ID"},
      {ssCtrl, 2, "NAME,ID"},      // a middle key removed leaves no empty item
      {ssCtrl, 0, "NAME,ID desc"}, // the last key replaced
      {ssCtrl, 0, "NAME"},         // the last key removed
      {ssCtrl, 2, "NAME,QTY"},
      {0, 0, "ID"}, // a plain click when two columns sort: that column alone, ascending
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.Order);
    grid.OnFocusCell = [&](TCustomVornGrid& sender, TPoint) {
      if (sender.OnRowNoChange)
        handlerSeenInside = false;
    };
    ClickHeader(click.Col, click.Shift);
    EXPECT_EQ(view->OrderBy(), QString::fromUtf8(click.Order));
    // The focused record keeps the focus in its new row.
    EXPECT_EQ(IdOf(grid.FocusedRow()), focusedId);
    EXPECT_EQ(grid.Current().Y, RowOfId(focusedId));
    EXPECT_EQ(grid.Current().X, click.Col);
    EXPECT_TRUE(bool(grid.OnRowNoChange));
    EXPECT_EQ(grid.LayoutNesting(), 0);
  }
  EXPECT_TRUE(handlerSeenInside) << "OnRowNoChange was not suspended during the sort";
  EXPECT_EQ(rowNoChanges, 0);
  EXPECT_EQ(cursors->ScreenCursor(), crDefault);
  EXPECT_EQ(cursors->History().front(), crAppStart);

  // With vgoHideSort, or on a data row, nothing is sorted and OnClickCell still fires.
  int clicks = 0;
  grid.OnClickCell = [&](TCustomVornGrid&, TPoint) { ++clicks; };
  grid.DoClickCell({1, 0});
  grid.SetOptions(grid.Options() | GridOptionBit(vgoHideSort));
  ClickHeader(1);
  EXPECT_EQ(view->OrderBy(), QStringLiteral("ID"));
  EXPECT_EQ(clicks, 2);
}

TEST_F(RvsGridFixture, AFailedSortRestoresHandlerCursorAndLayout) {
  table->Insert({1, QStringLiteral("a"), 1, QString()});
  TRvsView* view = table->Select(QStringLiteral("ID"));
  grid.SetView(view);
  TRvsGridColumn* bad = grid.Columns().Add();
  bad->SetMapping(QStringLiteral("NOPE")); // no such column: the order cannot be set
  grid.OnRowNoChange = [](TCustomVornGrid&) {};
  EXPECT_ANY_THROW(ClickHeader(grid.CellByColumn(bad)));
  EXPECT_TRUE(bool(grid.OnRowNoChange));
  EXPECT_EQ(cursors->ScreenCursor(), crDefault);
  EXPECT_EQ(grid.LayoutNesting(), 0);
}

TEST_F(RvsGridFixture, GridSearchFoldsCaseAndIgnoresGroupSpaces) {
  table->Insert({1, QStringLiteral("Strasse"), 1234567, QString()});
  table->Insert({2, U(u"Ab") + kNbsp + QStringLiteral("cd"), 7, QString()});
  table->Insert({3, U(u"\u0401\u043B\u043A\u0430"), 12, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  grid.OnGetText = [](void*, TRvsGridColumn* column, TRvsRecord*, QString& text) {
    if (column->Mapping() == QStringLiteral("QTY") && text.size() > 3)
      text = text.left(1) + kNbsp + text.mid(1, 3) + u' ' + text.mid(4);
  };
  TRvsGridColumn* name = grid.Columns().Items(1);
  TRvsGridColumn* qty = grid.Columns().Items(2);
  EXPECT_EQ(grid.GetCellText({2, 0}), U(u"1\u00A0234 567"));
  EXPECT_EQ(grid.IncrementalSearch(qty, QStringLiteral("1234567")), 0);
  EXPECT_EQ(grid.IncrementalSearch(qty, QStringLiteral("12")), 0);
  EXPECT_EQ(grid.IncrementalSearch(name, QStringLiteral("ab c")), 1);
  EXPECT_EQ(grid.IncrementalSearch(name, U(u"STRA\u00DF")), 0);
  EXPECT_EQ(grid.IncrementalSearch(name, U(u"\u0073tr\u0041SS")), 0);
  EXPECT_EQ(grid.IncrementalSearch(name, U(u"\u0451\u043B")), 2);
  EXPECT_EQ(grid.IncrementalSearch(name, QStringLiteral("zz")), -1);
  // The walk starts at the current row and wraps.
  grid.MoveFocusTo({0, 2}, false, 0);
  EXPECT_EQ(grid.IncrementalSearch(qty, QStringLiteral("1")), 2);
  EXPECT_EQ(grid.IncrementalSearch(qty, QStringLiteral("7")), 1);

  grid.SearchMode = rsmView;
  EXPECT_EQ(grid.IncrementalSearch(qty, QStringLiteral("12")), -1);
  EXPECT_EQ(grid.IncrementalSearch(name, QStringLiteral("str")), 0);
}

TEST_F(RvsGridFixture, CopiesTextAsShownWithoutGroupSeparators) {
  table->Columns()->FindColumn("NAME")->SetDisplayLabel(U(u"\u0418\u043C\u044F"));
  table->Insert({1, U(u"\u0401\u043B\u043A\u0430 \u20AC"), 1234567, QString()});
  table->Insert({2, QStringLiteral("plain"), 5, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  grid.OnGetText = [](void*, TRvsGridColumn* column, TRvsRecord*, QString& text) {
    if (column->Mapping() == QStringLiteral("QTY") && text.size() > 3)
      text = text.left(1) + kNbsp + text.mid(1, 3) + kNbsp + text.mid(4);
  };
  clipboard->SetText(QStringLiteral("before"));

  // Without a current cell a plain copy copies nothing.
  grid.CopyToClipboard(false, false);
  EXPECT_EQ(clipboard->Text(), QStringLiteral("before"));

  grid.MoveFocusTo({2, 0}, false, 0);
  grid.CopyToClipboard(false, false);
  EXPECT_EQ(clipboard->Text(), QStringLiteral("1234567"));
  grid.MoveFocusTo({1, 0}, false, 0);
  grid.CopyToClipboard(false, false);
  EXPECT_EQ(clipboard->Text(), U(u"\u0401\u043B\u043A\u0430 \u20AC"));

  grid.CopyToClipboard(true, true);
  EXPECT_EQ(clipboard->Text(),
            U(u"ID\t\u0418\u043C\u044F\tQTY\r\n1\t\u0401\u043B\u043A\u0430 \u20AC\t1234567\r\n"
              u"2\tplain\t5\r\n"));
  EXPECT_EQ(grid.CopyText(false, true).section(QStringLiteral("\r\n"), 0, 0),
            QStringLiteral("ID\tNAME\tQTY"));
  // The display keeps its grouping.
  EXPECT_EQ(grid.GetCellText({2, 0}), U(u"1\u00A0234\u00A0567"));
  // A hidden column is not copied, and the names are the captions the header shows.
  for (int i = 0; i < grid.Columns().Count(); ++i) {
    TRvsGridColumn* column = grid.Columns().Items(i);
    if (column->Mapping() == QStringLiteral("ID"))
      column->SetOptions(column->Options() & ~ColumnOptionBit(vcoVisible));
    if (column->Mapping() == QStringLiteral("QTY"))
      column->SetCaption(QStringLiteral("Lots\nleft"));
  }
  EXPECT_EQ(grid.CopyText(true, true),
            U(u"\u0418\u043C\u044F\tLots left\r\n\u0401\u043B\u043A\u0430 \u20AC\t1234567\r\n"
              u"plain\t5\r\n"));
  EXPECT_EQ(grid.CopyText(false, true).section(QStringLiteral("\r\n"), 0, 0),
            QStringLiteral("NAME\tQTY"));

  grid.SetView(nullptr);
  EXPECT_TRUE(grid.CopyText(true, true).isEmpty());
}

TEST_F(RvsGridFixture, WidthsFollowTheTextAndTheBudget) {
  for (int id = 1; id <= 300; ++id)
    table->Insert({id, QString(id == 250 ? 30 : 3, u'x'), id, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  TRvsGridColumn* name = grid.Columns().Items(1);
  name->SetMaxWidth(1000);
  // The widest text is far below the displayed rows: found while time is left.
  EXPECT_EQ(name->OptimalWidth(1000), 30 * tt_test::TFakeTextMeasurer::kCharWidth + 8);

  // A clock that jumps past the budget at every look stops the walk after 64 rows.
  class TJumpingClock : public ISteadyClock {
   public:
    int64_t NowMs() const override { return fNow += 100; }
    mutable int64_t fNow = 0;
  };
  ServiceScope<ISteadyClock> clockScope(SetSteadyClock, new TJumpingClock);
  EXPECT_EQ(name->OptimalWidth(10), 3 * tt_test::TFakeTextMeasurer::kCharWidth + 8);

  int seen = 0;
  grid.OnOptimize = [&](void*, TRvsGridColumn*, int& width) {
    seen = width;
    width = 5;
  };
  EXPECT_EQ(name->OptimalWidth(10), name->MinWidth());
  EXPECT_EQ(seen, 29);
}

} // namespace

// A browse styler bound to the data grid turns its cell texts and widths through the
// action's events, and gives the grid's own back when it lets go.
TEST_F(RvsGridFixture, AStylerSwapsTheGridsEventsAndGivesThemBack) {
  table->Insert({1, QStringLiteral("a"), 7, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  grid.OnGetText = [](void*, TRvsGridColumn*, TRvsRecord*, QString& text) { text += "+grid"; };
  TRvsBrowseAction action;
  action.OnGetText = [this](void* sender, TRvsGridColumn* column, TRvsRecord* row, QString& text) {
    EXPECT_EQ(sender, static_cast<void*>(&grid));
    EXPECT_EQ(IdOf(row), 1);
    text += "+" + column->Mapping();
  };
  action.OnOptimize = [](void*, TRvsGridColumn*, int& width) { width = 77; };
  {
    TRvsBrowseStyler styler(&action);
    TVornGridStyleTarget target(grid);
    styler.SetTarget(&target);
    EXPECT_EQ(grid.GetCellText({1, 0}), QStringLiteral("a+NAME"));
    EXPECT_EQ(grid.Columns().Items(1)->OptimalWidth(5), 77);
    styler.SetTarget(nullptr);
  }
  EXPECT_EQ(grid.GetCellText({1, 0}), QStringLiteral("a+grid"));
  EXPECT_FALSE(grid.OnOptimize);
}

namespace {

// 7 pixels a character; keeps what is drawn.
class TTextCanvas : public ICanvas {
 public:
  void FillRect(const TRect&, TArgbColor) override {}
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect&, const QString& text, TTextAlignment alignment) override {
    Texts.push_back(text);
    Alignments.push_back(alignment);
  }
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 13}; }
  std::vector<QString> Texts;
  std::vector<TTextAlignment> Alignments;
};

} // namespace

// An overflowing number shows asterisks, an overflowing text an ellipsis; what fits stands.
TEST_F(RvsGridFixture, OverflowingCellsAreShortenedByType) {
  table->Insert({1, QStringLiteral("abcdefghij"), 1234567, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  TTextCanvas canvas;
  const TRect narrow{0, 0, 35, 20}; // five characters
  grid.RenderCell(canvas, narrow, {2, 0}, 0);
  grid.RenderCell(canvas, narrow, {1, 0}, 0);
  grid.RenderCell(canvas, {0, 0, 200, 20}, {1, 0}, 0);
  grid.Columns().Items(1)->Shorten = tsAsterisk;
  grid.RenderCell(canvas, narrow, {1, 0}, 0);
  grid.Columns().Items(2)->Shorten = tsEllipsis;
  grid.RenderCell(canvas, narrow, {2, 0}, 0);
  ASSERT_EQ(canvas.Texts.size(), 5u);
  EXPECT_EQ(canvas.Texts[0], QStringLiteral("*******"));
  EXPECT_EQ(canvas.Texts[1], U(u"abcd\u2026"));
  EXPECT_EQ(canvas.Texts[2], QStringLiteral("abcdefghij"));
  EXPECT_EQ(canvas.Texts[3], QStringLiteral("**********"));
  EXPECT_EQ(canvas.Texts[4], U(u"1234\u2026"));
  EXPECT_EQ(canvas.Alignments[0], taRightJustify);
  EXPECT_EQ(canvas.Alignments[1], taLeftJustify);
}

namespace {

// Draws cells itself when told to; counts what it was asked.
class TCountingRender : public IRvsRender {
 public:
  void Adjust(int& width) override { width += 100; }
  bool Format(ICanvas&, TRvsColumn*, TRvsRecord*, const TRect&) override {
    ++Formats;
    return Accept;
  }
  bool Render(ICanvas&, TRvsColumn*, TRvsRecord*, TRect&) override {
    ++Renders;
    return Handles;
  }
  int Formats = 0;
  int Renders = 0;
  bool Accept = true;
  bool Handles = true;
};

} // namespace

// A column's renderer formats and draws its cells unless rendering is switched off, which
// caAlwaysRender overrides; it also widens the optimal width.
TEST_F(RvsGridFixture, RenderersDrawTheirColumnsUnlessSwitchedOff) {
  table->Insert({1, QStringLiteral("abc"), 5, QString()});
  auto* render = new TCountingRender;
  const InterfacePtr<IInterface> held(render);
  TRvsColumn* nameColumn = table->Columns()->FindColumn(QStringLiteral("NAME"));
  nameColumn->SetRenderer(held);
  grid.SetView(table->Select(QStringLiteral("ID")));
  TTextCanvas canvas;
  const TRect cell{0, 0, 200, 20};

  EXPECT_TRUE(grid.FormatCell(canvas, cell, {1, 0}, 0));
  grid.RenderCell(canvas, cell, {1, 0}, 0);
  EXPECT_EQ(render->Formats, 1);
  EXPECT_EQ(render->Renders, 1);
  EXPECT_TRUE(canvas.Texts.empty()) << "a cell the renderer drew gets no text";
  render->Handles = false;
  render->Accept = false;
  EXPECT_FALSE(grid.FormatCell(canvas, cell, {1, 0}, 0));
  grid.RenderCell(canvas, cell, {1, 0}, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(grid.Columns().Items(1)->OptimalWidth(50), 3 * 7 + 8 + 100);

  grid.SetOptionsEx(RvsGridOptionBit(egoSkipRendering));
  EXPECT_TRUE(grid.FormatCell(canvas, cell, {1, 0}, 0));
  EXPECT_EQ(render->Formats, 2);
  nameColumn->SetAttributes(TRvsAttributes{caAlwaysRender});
  EXPECT_FALSE(grid.FormatCell(canvas, cell, {1, 0}, 0));
  EXPECT_EQ(render->Formats, 3);
}

// Every visible column gets its optimal width; fitting to the width is switched off.
TEST_F(RvsGridFixture, OptimizeColumnsSizesEveryVisibleColumn) {
  table->Insert({1, QString(12, u'x'), 5, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  grid.SetOptions(grid.Options() | GridOptionBit(vgoFitWidth));
  grid.Columns().Items(2)->SetOptions(grid.Columns().Items(2)->Options() &
                                      ~ColumnOptionBit(vcoVisible));
  const int before = grid.Columns().Items(2)->Width();
  grid.OptimizeColumns();
  EXPECT_FALSE(grid.HasOption(vgoFitWidth));
  EXPECT_EQ(grid.Columns().Items(1)->Width(), 12 * 7 + 8);
  EXPECT_EQ(grid.Columns().Items(0)->Width(), std::max(7 + 8, grid.Columns().Items(0)->MinWidth()));
  EXPECT_EQ(grid.Columns().Items(2)->Width(), before);
  EXPECT_EQ(grid.LayoutNesting(), 0);
}

// The default-width hook decides the automatic width of every column at each layout; a
// width the user gave stays.
TEST_F(RvsGridFixture, TheDefaultWidthHookSetsTheAutomaticWidths) {
  table->Insert({1, QStringLiteral("x"), 5, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  TRvsGridColumn* name = grid.Columns().Items(1);
  TRvsGridColumn* qty = grid.Columns().Items(2);
  const int typeWidth = name->DefaultWidth();
  std::vector<int> offered;
  grid.OnDefaultWidth = [&](void*, TRvsGridColumn* column, int& width) {
    if (column == name)
      offered.push_back(width);
    width = column == name ? 33 : 44;
  };
  qty->SetWidth(90);
  grid.Relayout();
  EXPECT_EQ(name->DefaultWidth(), 33);
  EXPECT_EQ(name->ActualWidth(), 33);
  EXPECT_EQ(qty->ActualWidth(), 90);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), typeWidth);
  grid.OnDefaultWidth = nullptr;
  grid.Relayout();
  EXPECT_EQ(name->ActualWidth(), typeWidth);
}

namespace {

// 7 pixels a character; keeps the rectangles texts are drawn in.
class TRectCanvas : public ICanvas {
 public:
  void FillRect(const TRect&, TArgbColor) override {}
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect& rect, const QString& text, TTextAlignment) override {
    Rects.push_back(rect);
    Texts.push_back(text);
  }
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 13}; }
  std::vector<TRect> Rects;
  std::vector<QString> Texts;
};

} // namespace

// The render event's rectangle is where the text goes: a handler that moves its left edge
// moves the text and narrows what it must fit in; without a handler the cell's rectangle.
TEST_F(RvsGridFixture, TheRenderRectEventPlacesTheText) {
  table->Insert({1, QStringLiteral("abc"), 1234567, QString()});
  grid.SetView(table->Select(QStringLiteral("ID")));
  const TRect cell{10, 0, 110, 20};
  TRectCanvas plain;
  grid.RenderCell(plain, cell, {2, 0}, 0);
  ASSERT_EQ(plain.Rects.size(), 1u);
  EXPECT_EQ(plain.Rects[0], cell);
  EXPECT_EQ(plain.Texts[0], QStringLiteral("1234567"));

  struct Case {
    int left;     // the handler's left edge
    QString text; // the text drawn
  };
  const Case cases[] = {{30, QStringLiteral("1234567")}, {70, QStringLiteral("*******")}};
  for (const Case& c : cases) {
    TPoint seen{-1, -1};
    grid.OnRenderCellRect = [&](TCustomRvsGrid&, ICanvas&, TRect& rect, TPoint at,
                                TTarvoDrawStates) {
      seen = at;
      rect.Left = c.left;
    };
    TRectCanvas canvas;
    grid.RenderCell(canvas, cell, {2, 0}, 0);
    EXPECT_EQ(seen, (TPoint{2, 0}));
    ASSERT_EQ(canvas.Rects.size(), 1u) << c.left;
    EXPECT_EQ(canvas.Rects[0], (TRect{c.left, 0, 110, 20}));
    EXPECT_EQ(canvas.Texts[0], c.text) << c.left;
  }
  grid.OnRenderCellRect = nullptr;
}

// Prices and amounts show their thousands grouped in the locale's way; counts and numbers (of
// orders, say) show as they are; copies and searches read the plain number.
TEST_F(RvsGridFixture, AmountsGroupTheirThousands) {
  auto amounts = std::make_unique<TRvsTable>(QStringLiteral("AMOUNTS"));
  amounts->Columns()->Add(QStringLiteral("ID"), dtInteger);
  amounts->Columns()->Add(QStringLiteral("VALUE"), dtCurrency)->SetDecimals(2);
  amounts->Columns()->Add(QStringLiteral("QTY"), dtInt64);
  amounts->SetPrimaryKey(QStringLiteral("ID"));
  struct Case {
    int id;
    double value;
    const char* digits; // the text with "," for the group and "." for the decimal separator
  };
  const Case cases[] = {{1, 1234567.5, "1,234,567.50"},
                        {2, -98765.25, "-98,765.25"},
                        {3, 999.99, "999.99"},
                        {4, 0, "0.00"},
                        {5, 1000, "1,000.00"}};
  for (const Case& c : cases)
    amounts->Insert(
        {c.id, Variant(Currency::FromScaled(std::llround(c.value * 10000))), 12345678LL});
  grid.SetView(amounts->Select(QStringLiteral("ID")));
  const FormatSettings& settings = EngineFormatSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    QString expected = QString::fromLatin1(c.digits);
    expected.replace(u',', u'\x01').replace(u'.', settings.DecimalSeparator);
    expected.replace(u'\x01', settings.ThousandSeparator);
    const int row = c.id - 1;
    EXPECT_EQ(grid.GetCellText({1, row}), expected);
    EXPECT_EQ(grid.GetCellText({2, row}), QStringLiteral("12345678"));
    grid.MoveFocusTo({1, row}, false, 0);
    grid.CopyToClipboard(false, false);
    EXPECT_EQ(clipboard->Text(), QString(expected).remove(settings.ThousandSeparator));
  }
  EXPECT_EQ(grid.IncrementalSearch(grid.Columns().Items(1), QStringLiteral("1234567")), 0);
  grid.SetView(nullptr);
}

namespace {

// A renderer whose hint names the record's NAME, none for the record with ID 2.
class THintRender : public IRvsRender, public IHintProvider {
 public:
  void Adjust(int&) override {}
  bool Format(ICanvas&, TRvsColumn*, TRvsRecord*, const TRect&) override { return true; }
  bool Render(ICanvas&, TRvsColumn*, TRvsRecord*, TRect&) override { return false; }
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override {
    return IdOf(row) == 2 ? QString() : QStringLiteral("drawn ") + row->GetDataC(column).AsString();
  }
};

// A formatter whose hint is the cell's whole text.
class THintFormat : public IRvsFormat, public IHintProvider {
 public:
  QString FormatValue(TRvsColumn*, TRvsRecord*, const Variant& value) override {
    return value.AsString().left(2);
  }
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override {
    return QStringLiteral("whole ") + row->GetDataC(column).AsString();
  }
};

} // namespace

// A cell's hint comes from its column's renderer, else from its formatter; a column with
// neither, the header and cells without a record have none, and a renderer switched off is
// not asked.
TEST_F(RvsGridFixture, CellHintsComeFromTheRendererThenTheFormatter) {
  table->Insert({1, QStringLiteral("abc"), 5, QString()});
  table->Insert({2, QStringLiteral("def"), 6, QString()});
  TRvsColumn* name = table->Columns()->FindColumn(QStringLiteral("NAME"));
  name->SetRenderer(InterfacePtr<IInterface>(new THintRender));
  name->SetFormatter(InterfacePtr<IRvsFormat>(new THintFormat));
  TRvsColumn* qty = table->Columns()->FindColumn(QStringLiteral("QTY"));
  qty->SetRenderer(InterfacePtr<IInterface>(new TCountingRender));
  grid.SetView(table->Select(QStringLiteral("ID")));
  ASSERT_EQ(grid.ColumnByCell(1)->Mapping(), QStringLiteral("NAME"));
  ASSERT_EQ(grid.ColumnByCell(2)->Mapping(), QStringLiteral("QTY"));

  const struct {
    TPoint Cell;
    const char* Hint;
  } cases[] = {
      {{1, 0}, "drawn abc"}, {{1, 1}, "whole def"}, {{0, 0}, ""},
      {{2, 0}, ""},          {{1, -1}, ""},         {{1, 2}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Cell.X << "," << c.Cell.Y);
    EXPECT_EQ(grid.GetCellHint(c.Cell), QString::fromUtf8(c.Hint));
  }
  grid.SetOptionsEx(RvsGridOptionBit(egoSkipRendering));
  EXPECT_EQ(grid.GetCellHint({1, 0}), QStringLiteral("whole abc"));
}
