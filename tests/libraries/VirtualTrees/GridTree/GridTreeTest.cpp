// The tree grid over a real node tree: rows and the current cell, the columns that follow the
// header, and how a tree column paints its cells.

#include "libraries/VirtualTrees/Source/GridTree.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records fills, texts and images with the colours in force.
class TRecordingCanvas : public ICanvas {
 public:
  struct TFill {
    TRect Rect;
    TArgbColor Color;
  };
  struct TText {
    TRect Rect;
    QString Text;
    TArgbColor Color;
  };
  struct TImage {
    TRect Rect;
    int Index;
  };
  void FillRect(const TRect& rect, TArgbColor color) override {
    Fills.push_back({rect, color != kNoColor ? color : BrushColor()});
  }
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect& rect, const QString& text, TTextAlignment) override {
    Texts.push_back({rect, text, FontColor()});
  }
  TSize TextExtent(const QString& text) override { return {int(text.size()) * 7, 13}; }
  void DrawImage(const IImageList&, int index, const TRect& rect, double) override {
    Images.push_back({rect, index});
  }
  std::vector<TFill> Fills;
  std::vector<TText> Texts;
  std::vector<TImage> Images;
};

class TSixteenImages : public IImageList {
 public:
  TSixteenImages() { AddRef(); }
  int Count() const override { return 4; }
  TSize ImageSize() const override { return {16, 16}; }
  void Draw(ICanvas&, int, const TRect&, double) const override {}
};

struct TreeGridFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  TCustomVornTreeGrid grid;
  TVirtualStringTreeModel& tree = grid.Tree();
  QHash<PVirtualNode, QStringList> texts;

  TreeGridFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
    tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                            QString& text) { text = texts.value(node).value(std::max(column, 0)); };
    tree.OnNewText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column,
                            const QString& text) {
      QStringList& cells = texts[node];
      while (cells.size() <= std::max(column, 0))
        cells.append(QString());
      cells[std::max(column, 0)] = text;
    };
  }
  TVirtualTreeColumn& AddHeaderColumn(const QString& text) {
    TVirtualTreeColumn& column = tree.Header().Columns().Add();
    column.SetText(text);
    return column;
  }
  PVirtualNode Add(PVirtualNode parent, const QString& text) {
    PVirtualNode node = tree.AddChild(parent);
    texts[node] = QStringList{text, text + "-2"};
    return node;
  }
  TVornTreeGridModel& Model() { return grid.Model(); }
};

// --- Rows ---

TEST_F(TreeGridFixture, AnEmptyTreeHasNoRowsAndNoCurrentRow) {
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(Model().Row(), -1);
  EXPECT_EQ(tree.Indent(), 10u);
}

TEST_F(TreeGridFixture, RowsAreTheVisibleNodes) {
  PVirtualNode a = Add(nullptr, "a");
  Add(a, "a1");
  Add(a, "a2");
  Add(nullptr, "b");
  EXPECT_EQ(grid.RowCount(), 2);
  tree.SetExpanded(a, true);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(Model().GetValue(0, 2).AsString(), "a2");
  EXPECT_EQ(Model().NodeAt(3), a->NextSibling);
  EXPECT_EQ(Model().NodeAt(4), nullptr);
  tree.Clear();
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(Model().Row(), -1);
}

TEST_F(TreeGridFixture, CollapsingOverTheCurrentRowKeepsItsNumberOrTakesTheLastRow) {
  struct Case {
    const char* name;
    int roots;    // after the first root, which has three children
    int current;  // before the collapse
    int expected; // after it
  };
  AddHeaderColumn("main");
  const Case cases[] = {
      {"still a row", 3, 2, 2},
      {"past the end", 1, 3, 1},
      {"the parent itself", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Clear();
    PVirtualNode first = Add(nullptr, "first");
    for (int child = 0; child < 3; ++child)
      Add(first, QString("child %1").arg(child));
    for (int root = 0; root < c.roots; ++root)
      Add(nullptr, QString("root %1").arg(root));
    tree.SetExpanded(first, true);
    grid.MoveFocusTo({0, c.current}, false, 0);
    ASSERT_EQ(Model().Row(), c.current);
    tree.SetExpanded(first, false);
    EXPECT_EQ(grid.RowCount(), 1 + c.roots);
    EXPECT_EQ(Model().Row(), c.expected);
  }
}

TEST_F(TreeGridFixture, AFocusChangeTheGridCausedMovesTheCurrentRowOnce) {
  AddHeaderColumn("main");
  for (int i = 0; i < 5; ++i)
    Add(nullptr, QString::number(i));
  std::vector<TPoint> focused;
  grid.OnFocusCell = [&](TCustomVornGrid&, TPoint cell) { focused.push_back(cell); };
  grid.MoveFocusTo({0, 3}, false, 0);
  EXPECT_EQ(focused, std::vector<TPoint>{TPoint(0, 3)});
  ASSERT_NE(tree.FocusedNode(), nullptr);
  EXPECT_EQ(tree.FocusedNode()->VisibleIndex, 3u);
  EXPECT_TRUE(tree.GetSelected(tree.FocusedNode()));
}

TEST_F(TreeGridFixture, MovingTheTreesFocusMovesTheCurrentCell) {
  AddHeaderColumn("one");
  AddHeaderColumn("two");
  for (int i = 0; i < 5; ++i)
    Add(nullptr, QString::number(i));
  PVirtualNode third = tree.GetNode(2);
  tree.SetFocusedNode(third);
  EXPECT_EQ(grid.Current(), TPoint(0, 2));

  // Another column of the focused node: the same row.
  tree.SetFocusedColumn(1);
  EXPECT_EQ(grid.Current(), TPoint(1, 2));

  // The node on the current row: nothing moves.
  int moves = 0;
  grid.OnFocusCell = [&](TCustomVornGrid&, TPoint) { ++moves; };
  tree.SetFocusedNode(nullptr);
  EXPECT_EQ(Model().Row(), -1);
  moves = 0;
  grid.MoveFocusTo({0, 4}, false, 0);
  tree.SetFocusedNode(tree.GetNode(4));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(grid.Current(), TPoint(0, 4));
}

TEST_F(TreeGridFixture, CellsOutsideTheMainColumnNeedExtendedFocusAndGridExtensions) {
  AddHeaderColumn("main");
  AddHeaderColumn("other");
  Add(nullptr, "a");
  Add(nullptr, "b");
  struct Case {
    const char* name;
    bool extendedFocus;
    bool gridExtensions;
    bool moves;
  };
  const Case cases[] = {
      {"neither", false, false, false},
      {"extended focus only", true, false, false},
      {"grid extensions only", false, true, false},
      {"both", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringTreeOptions& options = tree.TreeOptions();
    TVTSelectionOptions selection = options.SelectionOptions();
    TVTMiscOptions misc = options.MiscOptions();
    c.extendedFocus ? selection.Include(toExtendedFocus) : selection.Exclude(toExtendedFocus);
    c.gridExtensions ? misc.Include(toGridExtensions) : misc.Exclude(toGridExtensions);
    options.SetSelectionOptions(selection);
    options.SetMiscOptions(misc);
    grid.MoveFocusTo({0, 0}, false, 0);
    grid.MoveFocusTo({1, 1}, false, 0);
    EXPECT_EQ(grid.Current(), c.moves ? TPoint(1, 1) : TPoint(0, 0));
    EXPECT_EQ(tree.FocusedColumn(), c.moves ? 1 : 0);
  }
}

TEST_F(TreeGridFixture, ValuesWrittenWithMovedColumnsReadBackFromTheSameCell) {
  AddHeaderColumn("one");
  AddHeaderColumn("two");
  PVirtualNode node = Add(nullptr, "a");
  Model().MoveColumn(0, 1);
  ASSERT_EQ(grid.TreeColumn(0)->OriginalIndex(), 1);
  Model().SetValue(0, 0, Variant(QString("moved")));
  EXPECT_EQ(Model().GetValue(0, 0).AsString(), "moved");
  EXPECT_EQ(Model().GetValue(1, 0).AsString(), "a");
  EXPECT_EQ(texts[node].value(1), "moved");
  ASSERT_NE(Model().CachedValue({0, 0}), nullptr);
  EXPECT_EQ(Model().CachedValue({0, 0})->AsString(), "moved");
}

TEST_F(TreeGridFixture, RowHeightSetsTheNodeHeightRoundedUpPlusTheRowLine) {
  view.LineWidth = 1;
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowHorzGridLines);
  tree.TreeOptions().SetPaintOptions(paint);
  Model().SetRowHeight(20.3);
  EXPECT_EQ(Model().RowHeight(), 21);
  EXPECT_EQ(tree.DefaultNodeHeight(), 22u);
  grid.SetPresentation(nullptr);
  Model().SetRowHeight(24);
  EXPECT_EQ(tree.DefaultNodeHeight(), 24u);
}

// --- Columns ---

TEST_F(TreeGridFixture, EachHeaderColumnMakesOneGridColumnWithItsSettings) {
  TVirtualTreeColumns& header = tree.Header().Columns();
  header.BeginUpdate();
  TVirtualTreeColumn& plain = header.Add();
  TVirtualTreeColumn& special = header.Add();
  plain.SetText("Plain");
  plain.SetWidth(80);
  special.SetText("Special");
  special.SetWidth(120);
  special.SetAlignment(taRightJustify);
  special.SetCaptionAlignment(taCenter);
  TVTColumnOptions options = special.Options();
  options.Exclude(coEnabled);
  options.Exclude(coVisible);
  options.Exclude(coAllowFocus);
  options.Include(coUseCaptionAlignment);
  special.SetOptions(options);
  EXPECT_EQ(grid.Columns().Count(), 0);
  header.EndUpdate();

  ASSERT_EQ(grid.Columns().Count(), 2);
  TTreeColumn* first = grid.TreeColumn(0);
  TTreeColumn* second = grid.TreeColumn(1);
  EXPECT_EQ(first->OriginalIndex(), 0);
  EXPECT_EQ(first->Caption(), "Plain");
  EXPECT_EQ(first->Width(), 80);
  EXPECT_EQ(first->Alignment(), caLeft);
  EXPECT_TRUE(first->Enabled());
  EXPECT_TRUE(first->HasOption(vcoVisible));
  EXPECT_TRUE(first->CanFocus());
  EXPECT_EQ(first->GridModelColumn()->HeaderAlign(), taLeftJustify);

  EXPECT_EQ(second->OriginalIndex(), 1);
  EXPECT_EQ(second->Caption(), "Special");
  EXPECT_EQ(second->Width(), 120);
  EXPECT_EQ(second->Alignment(), caRight);
  EXPECT_FALSE(second->Enabled());
  EXPECT_FALSE(second->HasOption(vcoVisible));
  EXPECT_FALSE(second->CanFocus());
  EXPECT_EQ(second->GridModelColumn()->HeaderAlign(), taCenter);

  // A later change of the header column reaches its grid column.
  plain.SetText("Renamed");
  EXPECT_EQ(first->Caption(), "Renamed");
  EXPECT_EQ(plain.Width(), 80);
}

TEST_F(TreeGridFixture, RemovingAndClearingHeaderColumnsRemovesGridColumns) {
  AddHeaderColumn("one");
  AddHeaderColumn("two");
  AddHeaderColumn("three");
  tree.Header().Columns().Delete(0);
  ASSERT_EQ(grid.Columns().Count(), 2);
  EXPECT_EQ(grid.TreeColumn(0)->Caption(), "two");
  EXPECT_EQ(grid.TreeColumn(0)->OriginalIndex(), 0);
  EXPECT_EQ(grid.TreeColumn(1)->OriginalIndex(), 1);
  tree.Header().Columns().Items(1).SetText("third");
  EXPECT_EQ(grid.TreeColumn(1)->Caption(), "third");

  tree.Header().Columns().Clear();
  EXPECT_EQ(grid.Columns().Count(), 0);
  EXPECT_EQ(Model().ColumnCount(), 0);
}

TEST_F(TreeGridFixture, AColumnAddedDirectlyIsRefused) {
  AddHeaderColumn("one");
  try {
    grid.Columns().Add();
    FAIL() << "the column was added";
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(error.Message(), "Using Header.Columns property for add new Column");
  }
  EXPECT_EQ(grid.Columns().Count(), 1);
  EXPECT_EQ(Model().ColumnCount(), 1);
}

TEST_F(TreeGridFixture, AResizeIsWrittenBackRoundedUp) {
  TVirtualTreeColumn& header = AddHeaderColumn("one");
  header.SetWidth(60);
  TTreeColumn* column = grid.TreeColumn(0);
  column->Resized(100.4);
  EXPECT_EQ(header.Width(), 101);
  EXPECT_EQ(column->Width(), 101);
  column->SetWidth(90);
  EXPECT_EQ(header.Width(), 90);
}

class TCountingObserver : public ITreeGridObserver {
 public:
  void HeaderOptionsCopied() override { ++Header; }
  void RowLinesChanged() override { ++RowLines; }
  int Header = 0;
  int RowLines = 0;
};

TEST_F(TreeGridFixture, HeaderOptionsMapOntoTheGridsOptions) {
  TCountingObserver observer;
  grid.SetObserver(&observer);
  const TVornGridBaseOptions others =
      GridBaseOptionBit(gboRowLines) | GridBaseOptionBit(gboHeaderClick);
  Model().SetOptions(Model().Options() | others);
  struct Case {
    const char* name;
    TVTHeaderOptions header;
    TVornGridBaseOptions expected;
  };
  const Case cases[] = {
      {"none", {hoShowSortGlyphs}, 0},
      {"resize", {hoColumnResize}, GridBaseOptionBit(gboColumnResize)},
      {"drag", {hoDrag}, GridBaseOptionBit(gboColumnMove)},
      {"visible", {hoVisible}, GridBaseOptionBit(gboHeader)},
      {"all",
       {hoColumnResize, hoDrag, hoVisible},
       GridBaseOptionBit(gboColumnResize) | GridBaseOptionBit(gboColumnMove) |
           GridBaseOptionBit(gboHeader)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int heard = observer.Header;
    tree.Header().SetOptions(c.header);
    const TVornGridBaseOptions mapped = GridBaseOptionBit(gboColumnResize) |
                                        GridBaseOptionBit(gboColumnMove) |
                                        GridBaseOptionBit(gboHeader);
    EXPECT_EQ(Model().Options() & mapped, c.expected);
    EXPECT_EQ(Model().Options() & others, others);
    EXPECT_EQ(observer.Header, heard + 1);
  }
}

TEST_F(TreeGridFixture, TreeOptionsMapOntoTheGridsSettings) {
  TCountingObserver observer;
  grid.SetObserver(&observer);
  Model().SetOptions(Model().Options() | GridBaseOptionBit(gboHeaderClick));
  TStringTreeOptions& options = tree.TreeOptions();
  options.SetMiscOptions({toEditable, toReadOnly});
  EXPECT_TRUE(grid.Editing());
  EXPECT_TRUE(grid.ReadOnly());
  options.SetMiscOptions({});
  EXPECT_FALSE(grid.Editing());
  EXPECT_FALSE(grid.ReadOnly());

  observer.RowLines = 0;
  options.SetPaintOptions({toShowHorzGridLines, toShowVertGridLines});
  EXPECT_TRUE(Model().HasOption(gboRowLines));
  EXPECT_TRUE(Model().HasOption(gboColLines));
  EXPECT_TRUE(Model().HasOption(gboAlwaysShowSelection));
  EXPECT_EQ(observer.RowLines, 1); // switched on
  options.SetPaintOptions({toShowHorzGridLines, toHideSelection});
  EXPECT_FALSE(Model().HasOption(gboColLines));
  EXPECT_FALSE(Model().HasOption(gboAlwaysShowSelection));
  EXPECT_EQ(observer.RowLines, 1); // stayed on
  options.SetSelectionOptions({toFullRowSelect});
  EXPECT_TRUE(Model().HasOption(gboRowSelect));
  options.SetPaintOptions({});
  EXPECT_FALSE(Model().HasOption(gboRowLines));
  EXPECT_EQ(observer.RowLines, 2); // off
  EXPECT_TRUE(Model().HasOption(gboHeaderClick));
}

// --- Cells ---

TEST(TreeColumnBlend, EachChannelIsTheHalfSumRoundedDown) {
  EXPECT_EQ(TTreeColumn::Blend(0xFFFFFFFF, 0xFF5DA9F2), 0xFFAED4F8u);
  EXPECT_EQ(TTreeColumn::Blend(0x00000000, 0xFFAAD5FF), 0x7F556A7Fu);
  EXPECT_EQ(TTreeColumn::Blend(0x01030507, 0x00000000), 0x00010203u);
}

TEST_F(TreeGridFixture, SelectedCellsAreFilledWithTheBlendedSelectionColour) {
  constexpr TArgbColor kWhite = 0xFFFFFFFF;
  const TArgbColor focusedBlend = TTreeColumn::Blend(kWhite, TTreeColumn::kFocusedSelectionColor);
  const TArgbColor otherBlend = TTreeColumn::Blend(kWhite, TTreeColumn::kSelectionColor);
  AddHeaderColumn("main");
  AddHeaderColumn("other");
  Add(nullptr, "a");
  Add(nullptr, "b");
  struct Case {
    const char* name;
    TVTSelectionOptions selection;
    TVTPaintOptions paint;
    int col;
    int row;
    bool gridFocused;
    TRectF bounds;
    TArgbColor expected;
  };
  const TRectF cell(0, 0, 64, 20);
  const Case cases[] = {
      {"focused node, current column", {}, {}, 0, 1, true, cell, focusedBlend},
      {"focused node, unfocused grid", {}, {}, 0, 1, false, cell, otherBlend},
      {"selected, not focused", {toMultiSelect}, {}, 0, 0, true, cell, otherBlend},
      {"another column", {}, {}, 1, 1, true, cell, kWhite},
      {"another column, full row", {toFullRowSelect}, {}, 1, 1, true, cell, focusedBlend},
      {"hidden selection", {}, {toHideSelection}, 0, 1, true, cell, kWhite},
      {"hidden selection, full row, unfocused",
       {toFullRowSelect},
       {toHideSelection},
       0,
       1,
       false,
       cell,
       focusedBlend},
      {"one unit wide", {}, {}, 0, 1, true, TRectF(0, 0, 1, 20), kWhite},
      {"one unit high", {}, {}, 0, 1, true, TRectF(0, 0, 64, 1), kWhite},
      {"no node", {}, {}, 0, 5, true, cell, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringTreeOptions& options = tree.TreeOptions();
    options.SetSelectionOptions(c.selection);
    TVTPaintOptions paint = c.paint;
    paint.Include(toShowRoot);
    options.SetPaintOptions(paint);
    tree.ClearSelection();
    if (c.selection.Contains(toMultiSelect)) {
      tree.SetSelected(tree.GetNode(0), true);
      tree.SetSelected(tree.GetNode(1), true);
    }
    grid.MoveFocusTo({0, 1}, false, 0);
    tree.SetSelected(tree.GetNode(1), true);
    grid.SetInputFocus(c.gridFocused);
    TRecordingCanvas canvas;
    canvas.SetBrushColor(kWhite);
    grid.TreeColumn(c.col)->PaintCellBackground(canvas, c.bounds, c.row);
    ASSERT_EQ(canvas.Fills.size(), 1u);
    EXPECT_EQ(canvas.Fills[0].Color, c.expected);
    EXPECT_EQ(canvas.BrushColor(), kWhite);
  }
}

TEST_F(TreeGridFixture, BeforeCellPaintSeesTheRoundedCellOfSizableCells) {
  AddHeaderColumn("main");
  AddHeaderColumn("other");
  Add(nullptr, "a");
  Model().MoveColumn(0, 1);
  struct Call {
    PVirtualNode Node;
    TColumnIndex Column;
    TRect Cell;
  };
  std::vector<Call> calls;
  Model().OnBeforeCellPaint = [&](TBaseVirtualTree*, ICanvas&, PVirtualNode node,
                                  TColumnIndex column, TVTCellPaintMode mode, const TRect& cellRect,
                                  TRect& contentRect) {
    EXPECT_EQ(mode, cpmPaint);
    EXPECT_EQ(contentRect, cellRect);
    calls.push_back({node, column, cellRect});
  };
  TRecordingCanvas canvas;
  grid.TreeColumn(0)->PaintCellBackground(canvas, TRectF(0.4, 20.6, 64.5, 40), 0);
  grid.TreeColumn(0)->PaintCellBackground(canvas, TRectF(0, 0, 1, 20), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Node, tree.GetNode(0));
  EXPECT_EQ(calls[0].Column, 1);
  EXPECT_EQ(calls[0].Cell, TRect(0, 21, 65, 40));
}

TEST_F(TreeGridFixture, TheTreeMeasuresTextWithTheGridsMeasurer) {
  TGetTextWidthMessage message(QString("abc"));
  tree.SendMessage(&tree, message);
  EXPECT_EQ(message.Width(), 3.0f * tt_test::TFakeTextMeasurer::kCharWidth);
}

TEST_F(TreeGridFixture, ImagesAreCentredWithoutTextAndSitBeforeIt) {
  AddHeaderColumn("main");
  Add(nullptr, "a");
  TSixteenImages images;
  Model().Images = &images;
  std::vector<TColumnIndex> asked;
  Model().OnGetImageIndex = [&](TBaseVirtualTree*, PVirtualNode, TVTImageKind kind,
                                TColumnIndex column, bool&, int& index) {
    EXPECT_EQ(kind, ikNormal);
    asked.push_back(column);
    index = 2;
  };
  TTreeColumn* column = grid.TreeColumn(0);
  const TRectF bounds(10, 0, 110, 20);
  {
    TRecordingCanvas canvas;
    column->DefaultDrawCell(canvas, bounds, 0, Variant());
    ASSERT_EQ(canvas.Images.size(), 1u);
    EXPECT_EQ(canvas.Images[0].Rect, TRect(52, 2, 68, 18));
    EXPECT_EQ(canvas.Images[0].Index, 2);
    EXPECT_TRUE(canvas.Texts.empty());
  }
  {
    TRecordingCanvas canvas;
    column->DefaultDrawCell(canvas, bounds, 0, Variant(QString("text")));
    ASSERT_EQ(canvas.Images.size(), 1u);
    EXPECT_EQ(canvas.Images[0].Rect, TRect(12, 2, 28, 18));
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Rect, TRect(32, 0, 110, 20));
    EXPECT_EQ(canvas.Texts[0].Text, "text");
  }
  EXPECT_EQ(asked, (std::vector<TColumnIndex>{0, 0}));

  // No list, or a negative index: no image and the text keeps the whole cell.
  Model().Images = nullptr;
  TRecordingCanvas canvas;
  column->DefaultDrawCell(canvas, bounds, 0, Variant(QString("text")));
  EXPECT_TRUE(canvas.Images.empty());
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].Rect, TRect(10, 0, 110, 20));

  // A column the view draws with a control of its own is left alone.
  column->SetHasCellControl(true);
  TRecordingCanvas untouched;
  column->DefaultDrawCell(untouched, bounds, 0, Variant(QString("text")));
  EXPECT_TRUE(untouched.Texts.empty());
}

TEST_F(TreeGridFixture, PaintTextColoursTheTextThroughTheBrush) {
  AddHeaderColumn("main");
  Add(nullptr, "a");
  PVirtualNode second = Add(nullptr, "b");
  constexpr TArgbColor kRed = 0xFFFF0000;
  std::vector<TArgbColor> brushAtCall;
  Model().OnPaintText = [&](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node, TColumnIndex,
                            TVTTextType) {
    brushAtCall.push_back(canvas.BrushColor());
    if (node == second)
      canvas.SetBrushColor(kRed);
  };
  TTreeColumn* column = grid.TreeColumn(0);
  TRecordingCanvas canvas;
  canvas.SetBrushColor(0xFFFFFFFF);
  canvas.SetFontColor(0xFF202020);
  column->DefaultDrawCell(canvas, TRectF(0, 0, 64, 20), 0, Variant(QString("a")));
  column->DefaultDrawCell(canvas, TRectF(0, 20, 64, 40), 1, Variant(QString("b")));
  column->DefaultDrawCell(canvas, TRectF(0, 0, 64, 20), 0, Variant(QString("a")));
  ASSERT_EQ(canvas.Texts.size(), 3u);
  EXPECT_EQ(canvas.Texts[0].Color, 0xFF000000u);
  EXPECT_EQ(canvas.Texts[1].Color, kRed);
  EXPECT_EQ(canvas.Texts[2].Color, 0xFF000000u);
  EXPECT_EQ(brushAtCall, (std::vector<TArgbColor>{0xFF000000, 0xFF000000, 0xFF000000}));
  EXPECT_EQ(canvas.BrushColor(), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.FontColor(), 0xFF202020u);
}

// --- The hub ---

TEST_F(TreeGridFixture, TheHubDeliversByClassInOrder) {
  std::vector<QString> heard;
  const uint64_t first = Model().SubscribeToMessage<TToggleMessage>(
      [&](TVTObject*, TToggleMessage&) { heard.push_back("first"); });
  Model().SubscribeToMessage<TToggleMessage>(
      [&](TVTObject*, TToggleMessage&) { heard.push_back("second"); });
  Model().SubscribeToMessage<TFocusChangedMessage>(
      [&](TVTObject*, TFocusChangedMessage&) { heard.push_back("focus"); });
  PVirtualNode a = Add(nullptr, "a");
  Add(a, "a1");
  tree.SetExpanded(a, true);
  EXPECT_EQ(heard, (std::vector<QString>{"first", "second"}));
  Model().Unsubscribe(typeid(TToggleMessage), first);
  heard.clear();
  tree.SetExpanded(a, false);
  EXPECT_EQ(heard, (std::vector<QString>{"second"}));
}

} // namespace
