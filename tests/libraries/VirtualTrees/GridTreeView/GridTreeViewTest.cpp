// The tree grid on the screen (offscreen platform): presses on check boxes and buttons, what
// the keys do to the grid and the node tree, the cell editor's edit cycle, and probes of the
// painted pixels.

#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records what the view tells the node tree, and passes it on.
class TRecordingTreeGrid : public TStyledVornTreeGrid {
 public:
  // One recorded scroll. The position is left out, so tests compare direction and code only; the
  // defaulted comparison lets whole vectors be compared.
  struct TScroll {
    bool Horizontal;
    uint16_t Code;
    friend bool operator==(const TScroll&, const TScroll&) = default;
  };
  std::vector<TScroll> Scrolls;
  std::vector<uint16_t> Keys;
  int Presses = 0;

 protected:
  // Recorded before the call is passed on, so anything the base class triggers in turn is logged
  // after it.
  void SendTreeKey(TShiftState shift, uint16_t key, char16_t ch) override {
    Keys.push_back(key);
    TStyledVornTreeGrid::SendTreeKey(shift, key, ch);
  }
  void SendTreeScroll(bool horizontal, uint16_t code, double position) override {
    Scrolls.push_back({horizontal, code});
    TStyledVornTreeGrid::SendTreeScroll(horizontal, code, position);
  }
  void SendTreePress(TShiftState shift, double x, double y) override {
    ++Presses;
    TStyledVornTreeGrid::SendTreePress(shift, x, y);
  }
};

// The parts of a main cell that PartAt can aim at.
enum class TPart { Button, Check, Text };

// Each test gets a fresh window with 22 visible rows: a in row 0, b in row 1, then 20 plain roots.
// Under a lies a1 and under that a11, both hidden until their parents are opened. Tests act
// through Click and Key and then compare the grid, the node tree and the counters filled by the
// handlers.
struct TreeGridView : ::testing::Test {
  // What the tree's handlers write to outlives the window.
  QHash<PVirtualNode, QStringList> texts;
  std::vector<QString> newTexts;
  int edited = 0;
  int cancelled = 0;
  QWidget window;
  // Created without a parent and handed to the window in the constructor; from then on the window
  // deletes it.
  TRecordingTreeGrid* view = new TRecordingTreeGrid;
  // Somewhere for the focus to go when a test has to leave the grid.
  QLineEdit* other = new QLineEdit(&window);
  // Refers into the view, so it has to stay declared after it: members are initialised in the
  // order of declaration.
  TVirtualStringTreeModel& tree = view->Tree();
  PVirtualNode a = nullptr, a1 = nullptr, a11 = nullptr, b = nullptr;

  TreeGridView() {
    view->setParent(&window);
    view->setGeometry(0, 0, 400, 200);
    other->setGeometry(0, 210, 100, 20);
    tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                            QString& text) { text = texts.value(node).value(std::max(column, 0)); };
    tree.OnNewText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column,
                            const QString& text) {
      newTexts.push_back(text);
      // The list is padded with empty cells up to the column, because writing by index past its
      // end is not allowed. Column -1 is stored as column 0.
      QStringList& cells = texts[node];
      while (cells.size() <= std::max(column, 0))
        cells.append(QString());
      cells[std::max(column, 0)] = text;
    };
    tree.OnEdited = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) { ++edited; };
    tree.OnEditCancelled = [this](TBaseVirtualTree*, TColumnIndex) { ++cancelled; };
    TVirtualTreeColumn& name = tree.Header().Columns().Add();
    name.SetText("Name");
    name.SetWidth(180);
    TVirtualTreeColumn& value = tree.Header().Columns().Add();
    value.SetText("Value");
    value.SetWidth(120);
    a = Add(nullptr, "alpha");
    a1 = Add(a, "alpha one");
    a11 = Add(a1, "alpha one one");
    b = Add(nullptr, "beta");
    // More rows than 200 pixels can show, which gives the scrolling tests something to scroll.
    for (int i = 0; i < 20; ++i)
      Add(nullptr, QString("root %1").arg(i));
    window.resize(420, 240);
    window.show();
    // A constructor cannot use the ASSERT macros, since they return a value-less result from the
    // function; a failure here is reported and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    QApplication::processEvents();
  }
  // Gives the node a text for each of the two columns, for example "beta" and "beta value".
  PVirtualNode Add(PVirtualNode parent, const QString& text) {
    PVirtualNode node = tree.AddChild(parent);
    texts[node] = QStringList{text, text + " value"};
    return node;
  }
  // Changes one option and keeps the rest: the whole set is read, altered and written back.
  void SetMisc(TVTMiscOption option, bool on) {
    TVTMiscOptions misc = tree.TreeOptions().MiscOptions();
    on ? misc.Include(option) : misc.Exclude(option);
    tree.TreeOptions().SetMiscOptions(misc);
  }
  TCustomVornGrid& Grid() { return view->Grid(); }
  // Looked up anew on each call, because the row moves when nodes above it open: b is in row 1 at
  // first and in row 2 once a is expanded.
  int Row(PVirtualNode node) { return int(node->VisibleIndex); }
  // The centre of a part of a node's main cell in the viewport's pixels.
  QPoint PartAt(PVirtualNode node, TPart part) {
    TTreeColumn* column = view->TreeGrid().TreeColumn(0);
    // The item cell is pointed at the column before it is asked for a layout or a style. The
    // cell's bounds then lose the column's padding, LayoutFor applies indent and visibility, and
    // the parts are cut from what is left, so the tests need no fixed pixel numbers.
    view->ItemCell().SetColumn(column);
    const TRect cell = Grid().GetActualCellBounds({0, Row(node)});
    const TRect& padding = column->GridModelColumn()->Padding();
    const QRectF padded(cell.Left + padding.Left, cell.Top + padding.Top,
                        cell.Width() - padding.Left - padding.Right,
                        cell.Height() - padding.Top - padding.Bottom);
    const TTreeItemCellLayout layout = view->ItemCell().LayoutFor(node, padded);
    const TTreeItemPartRects parts = LayOutTreeItemParts(
        view->ItemCell().CellStyle(),
        QRectF(QPointF(layout.Left, layout.Top), QPointF(layout.Right, layout.Bottom)),
        layout.ButtonVisible, layout.CheckVisible, false);
    // For the text only the first 8 pixels are taken, so the point lies 4 pixels into the text
    // however wide the cell is.
    const QRectF rect = part == TPart::Button ? parts.Button
                        : part == TPart::Check
                            ? parts.Check
                            : parts.Text.adjusted(0, 0, -parts.Text.width() + 8, 0);
    // A part that is not shown has no rectangle. Asking for one fails the test here, though a
    // point is still returned.
    EXPECT_FALSE(rect.isNull());
    return rect.center().toPoint();
  }
  void Click(QPoint at) {
    // Mouse input goes to the viewport, the child widget that covers the scrolled area, so the
    // points are in its coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  // Goes to the view unless another widget is named; the editor tests pass the editor.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
    QTest::keyClick(to != nullptr ? to : static_cast<QWidget*>(view), Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  TTreeItemCellsEditor* Editor() { return view->Editor(); }
  // Makes the row of `node` current and opens the editor over its main cell.
  void OpenEditor(PVirtualNode node) {
    SetMisc(toEditable, true);
    Click(PartAt(node, TPart::Text));
    // The click has to make the row current first, since Return opens the editor over the current
    // cell. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(Grid().Current().Y, Row(node));
    Key(Qt::Key_Return);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(Editor()->isVisible());
    ASSERT_TRUE(tree.IsEditing());
  }
};

// --- The item cell: button and check box ---

TEST_F(TreeGridView, ButtonPressExpandsAndCollapsesAndTheRowsFollow) {
  // Counts are compared with this one. Opening a adds one row, as a1 is still closed; opening a1
  // adds a11; closing a takes both away again.
  const int rows = Grid().RowCount();
  Click(PartAt(a, TPart::Button));
  EXPECT_TRUE(tree.GetExpanded(a));
  EXPECT_EQ(Grid().RowCount(), rows + 1);
  Click(PartAt(a1, TPart::Button));
  EXPECT_EQ(Grid().RowCount(), rows + 2);
  EXPECT_EQ(view->Model().NodeAt(Row(a) + 2), a11);
  Click(PartAt(a, TPart::Button));
  EXPECT_FALSE(tree.GetExpanded(a));
  EXPECT_EQ(Grid().RowCount(), rows);
  // The text only makes the row current.
  Click(PartAt(b, TPart::Text));
  EXPECT_EQ(Grid().Current().Y, Row(b));
  EXPECT_EQ(tree.FocusedNode(), b);
  EXPECT_FALSE(tree.GetExpanded(b));
}

TEST_F(TreeGridView, ButtonPressTogglesOnceWhenTheTreeShowsButtons) {
  // The tree's own idea of where its button lies is not taken as a second toggle.
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowButtons);
  tree.TreeOptions().SetPaintOptions(paint);
  Click(PartAt(a, TPart::Button));
  // A second toggle for the same press would have closed the node again, so the expanded state
  // alone proves that there was just one.
  EXPECT_TRUE(tree.GetExpanded(a));
}

TEST_F(TreeGridView, CheckBoxPressFlipsCheckedAndUncheckedAndLeavesMixed) {
  SetMisc(toCheckSupport, true);
  struct Case {
    TCheckState before, after;
  };
  const Case cases[] = {
      {csUncheckedNormal, csCheckedNormal},   {csCheckedNormal, csUncheckedNormal},
      {csUncheckedPressed, csCheckedPressed}, {csCheckedPressed, csUncheckedPressed},
      {csMixedNormal, csMixedNormal},         {csMixedPressed, csMixedPressed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.before));
    // Set directly on the node, so that the pressed and mixed states can be tried without going
    // through a click.
    b->CheckState = c.before;
    // Apart in time, so that the presses do not make a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    Click(PartAt(b, TPart::Check));
    EXPECT_EQ(b->CheckState, c.after);
  }
  // Without check boxes the same place changes nothing.
  const QPoint place = PartAt(b, TPart::Check);
  // The place was worked out while the check box was still shown; with the option off PartAt would
  // find no rectangle for it.
  SetMisc(toCheckSupport, false);
  b->CheckState = csUncheckedNormal;
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  Click(place);
  EXPECT_EQ(b->CheckState, csUncheckedNormal);
}

TEST_F(TreeGridView, OnlyTheLeftButtonReachesTheTree) {
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, PartAt(b, TPart::Text));
  QTest::mouseClick(view->viewport(), Qt::MiddleButton, Qt::NoModifier, PartAt(b, TPart::Text));
  EXPECT_EQ(view->Presses, 0);
  // Keeps the left press that follows from being joined with the earlier ones into a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  Click(PartAt(b, TPart::Text));
  EXPECT_EQ(view->Presses, 1);
  // The tree counts y from behind the lead of the grid's row axis, so the lead is taken off the
  // viewport's y.
  EXPECT_EQ(tree.LastClickPos().Y, PartAt(b, TPart::Text).y() - Grid().RowAxis().Lead);
}

TEST_F(TreeGridView, HeaderAndCellClicksReachTheTreesHandlers) {
  struct THeaderClick {
    TColumnIndex column;
    TMouseButton button;
    int x, y;
  };
  std::vector<THeaderClick> headerClicks;
  std::vector<TColumnIndex> columnClicks, columnDblClicks;
  int dblClicks = 0;
  TVornTreeGridModel& model = view->Model();
  model.OnHeaderClick = [&](TVTHeader& header, TColumnIndex column, TMouseButton button,
                            TShiftState, int x, int y) {
    // The handler must get the tree's own header object, not a copy, so the addresses are
    // compared.
    EXPECT_EQ(&header, &tree.Header());
    headerClicks.push_back({column, button, x, y});
  };
  model.OnColumnClick = [&](TBaseVirtualTree* sender, TColumnIndex column, TShiftState) {
    EXPECT_EQ(sender, &tree);
    columnClicks.push_back(column);
  };
  model.OnColumnDblClick = [&](TBaseVirtualTree*, TColumnIndex column, TShiftState) {
    columnDblClicks.push_back(column);
  };
  model.OnDblClick = [&](TBaseVirtualTree* sender) {
    EXPECT_EQ(sender, &tree);
    ++dblClicks;
  };
  // Row -1 is the header; the point lies 10 and 5 pixels inside the header cell of the second
  // column.
  const TRect header = Grid().GetActualCellBounds({1, -1});
  const QPoint headerPoint(header.Left + 10, header.Top + 5);
  Click(headerPoint);
  ASSERT_EQ(headerClicks.size(), 1u);
  EXPECT_EQ(headerClicks[0].column, 1);
  EXPECT_EQ(headerClicks[0].button, mbLeft);
  EXPECT_EQ(headerClicks[0].x, headerPoint.x());
  EXPECT_EQ(headerClicks[0].y, headerPoint.y());
  // A header click is reported as such only and does not count as a click on the column.
  EXPECT_TRUE(columnClicks.empty());
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  const QPoint text = PartAt(b, TPart::Text);
  Click(text);
  EXPECT_EQ(columnClicks, std::vector<TColumnIndex>{0});
  // A simulated double click contains ordinary presses as well, so the list of single clicks may
  // have grown after this.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, text);
  EXPECT_EQ(columnDblClicks, std::vector<TColumnIndex>{0});
  EXPECT_EQ(dblClicks, 1);
}

// The tree's own handlers: clicks after the grid's, images when the grid has no image
// handler, the height of a node as it is initialised, and the typed search.
TEST_F(TreeGridView, TheTreesOwnEventsAreRaised) {
  std::vector<TColumnIndex> headerClicks, columnClicks, columnDblClicks;
  tree.OnHeaderClick = [&](TVTHeader& header, TColumnIndex column, TMouseButton, TShiftState, int,
                           int) {
    EXPECT_EQ(&header, &tree.Header());
    headerClicks.push_back(column);
  };
  tree.OnColumnClick = [&](TBaseVirtualTree* sender, TColumnIndex column, TShiftState) {
    EXPECT_EQ(sender, &tree);
    columnClicks.push_back(column);
  };
  tree.OnColumnDblClick = [&](TBaseVirtualTree*, TColumnIndex column, TShiftState) {
    columnDblClicks.push_back(column);
  };
  // The grid's model has its own click handler next to the tree's. One click has to reach both,
  // and neither replaces the other.
  int gridClicks = 0;
  view->Model().OnColumnClick = [&](TBaseVirtualTree*, TColumnIndex, TShiftState) { ++gridClicks; };
  const TRect header = Grid().GetActualCellBounds({1, -1});
  Click(QPoint(header.Left + 10, header.Top + 5));
  EXPECT_EQ(headerClicks, std::vector<TColumnIndex>{1});
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  const QPoint text = PartAt(b, TPart::Text);
  Click(text);
  EXPECT_EQ(columnClicks, std::vector<TColumnIndex>{0});
  EXPECT_EQ(gridClicks, 1) << "the grid's handler as well";
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, text);
  EXPECT_EQ(columnDblClicks, std::vector<TColumnIndex>{0});

  std::vector<PVirtualNode> imagesAsked;
  // With no image handler on the grid yet, painting asks the tree's. The answer -1 stands for no
  // image.
  tree.OnGetImage = [&](TBaseVirtualTree*, PVirtualNode node, TVTImageKind kind, TColumnIndex,
                        bool&, int& index) {
    EXPECT_EQ(kind, ikNormal);
    imagesAsked.push_back(node);
    index = -1;
  };
  // Grabbing paints the viewport at once, so the handler has been called for the visible rows when
  // the line returns.
  view->viewport()->grab();
  EXPECT_NE(std::find(imagesAsked.begin(), imagesAsked.end(), b), imagesAsked.end());
  const TVornTreeGridModel& model = view->Model();
  const IImageList* images = nullptr;
  bool gridAsked = false;
  view->Model().OnGetImageIndex = [&](TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex,
                                      bool&, int& index) {
    gridAsked = true;
    index = 3;
  };
  // Emptied because the painting above has filled it; otherwise the check that the tree is not
  // asked could not hold.
  imagesAsked.clear();
  EXPECT_EQ(model.ImageIndexOf(b, 0, images), 3);
  EXPECT_TRUE(gridAsked);
  EXPECT_TRUE(imagesAsked.empty()) << "the grid's handler comes first";

  // Set before the node is added: the height is asked for when the node is initialised, which the
  // first request for its text brings about.
  tree.OnMeasureItem = [&](TBaseVirtualTree* sender, PVirtualNode, uint32_t& height) {
    EXPECT_EQ(sender, &tree);
    height = 40;
  };
  PVirtualNode tall = Add(nullptr, "tall");
  EXPECT_EQ(tree.GetText(tall, 0), QStringLiteral("tall")); // which initialises the node
  EXPECT_EQ(tree.GetNodeHeight(tall), 40u);

  TCustomVornTreeGrid& grid = view->TreeGrid();
  // Without a handler the search ignores case and matches the beginning of the text, so "BE" finds
  // "beta"; no match gives -1.
  EXPECT_EQ(grid.IncrementalSearch(grid.TreeColumn(0), QStringLiteral("BE")), Row(b));
  EXPECT_EQ(grid.IncrementalSearch(grid.TreeColumn(0), QStringLiteral("gamma")), -1);
  tree.OnIncrementalSearch = [&](TBaseVirtualTree*, PVirtualNode node, const QString& search,
                                 int& result) {
    // The handler answers like a comparison: 0 is a match, anything else here is not.
    result = tree.GetText(node, 0).endsWith(search) ? 0 : 1;
  };
  // "root 5" ends with "t 5", while "root 15" does not. The sibling after b is "root 0", so the
  // match lies five rows below it.
  EXPECT_EQ(grid.IncrementalSearch(grid.TreeColumn(0), QStringLiteral("t 5")),
            Row(tree.GetNextSibling(b)) + 5);
}

TEST_F(TreeGridView, AContextClickOpensThePopupMenu) {
  QMenu menu;
  menu.addAction("Expand all");
  view->SetPopupMenu(&menu);
  const QPoint at = PartAt(b, TPart::Text);
  // The event carries the place twice, in viewport and in screen coordinates. That control returns
  // with the menu still visible shows that opening it does not block.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

// --- Keys ---

TEST_F(TreeGridView, KeysScrollTheTreeOrGoToItsNavigation) {
  using TScroll = TRecordingTreeGrid::TScroll;
  // What one key should cause: scrolls sent to the tree, keys sent to its navigation, and the row
  // that is current afterwards. The Ctrl combinations and PageUp leave the row at 0; Down moves it
  // by one, and End goes to 21, the last of the 22 rows, where the grid scrolls along and reports
  // that too.
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<TScroll> scrolls;
    std::vector<uint16_t> keys;
    int rowAfter; // from row 0
  };
  const Case cases[] = {
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, {{false, SB_TOP}}, {}, 0},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, {{false, SB_BOTTOM}}, {}, 0},
      {"Ctrl+Up at the top", Qt::Key_Up, Qt::ControlModifier, {}, {}, 0},
      {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, {{false, SB_LINEDOWN}}, {}, 0},
      {"Ctrl+Left at the left", Qt::Key_Left, Qt::ControlModifier, {}, {}, 0},
      {"Ctrl+Right, nothing sticks out", Qt::Key_Right, Qt::ControlModifier, {}, {}, 0},
      {"PageUp", Qt::Key_PageUp, Qt::NoModifier, {{false, SB_PAGEUP}}, {}, 0},
      {"Down", Qt::Key_Down, Qt::NoModifier, {}, {VK_DOWN}, 1},
      {"End (the grid follows)", Qt::Key_End, Qt::NoModifier, {{false, SB_LINEDOWN}}, {VK_END}, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the top and to row 0 before each case. This can itself scroll the view, so the
    // waiting events are handled first and only then are the records cleared.
    Grid().ScrollIntoView({0, 0});
    tree.SetFocusedNode(a);
    ASSERT_EQ(Grid().Current().Y, 0);
    QTest::qWait(1);
    view->Scrolls.clear();
    view->Keys.clear();
    Key(c.key, c.modifiers);
    EXPECT_EQ(view->Scrolls, c.scrolls);
    EXPECT_EQ(view->Keys, c.keys);
    EXPECT_EQ(Grid().Current().Y, c.rowAfter);
    // The grid's current row and the tree's focused node have to name the same node after every
    // key.
    EXPECT_EQ(tree.FocusedNode(), view->Model().NodeAt(c.rowAfter));
  }
}

TEST_F(TreeGridView, CtrlHomeAndEndScrollTheGridButKeepTheCurrentRow) {
  tree.SetFocusedNode(b);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_GT(Grid().Model().ViewportPosition().Y, 0);
  // The two sides count in opposite directions: a grid scrolled down by some pixels is a tree
  // offset of minus that many.
  EXPECT_EQ(tree.OffsetY(), -Grid().Model().ViewportPosition().Y);
  EXPECT_EQ(Grid().Current().Y, Row(b));
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Grid().Model().ViewportPosition().Y, 0);
  EXPECT_EQ(Grid().Current().Y, Row(b));
}

TEST_F(TreeGridView, ScrollingTheGridScrollsTheTreeAndStaysWhereItWent) {
  // A jump of 100 pixels is one step for the tree: it gets a single line-down code and ends at
  // offset -100.
  view->verticalScrollBar()->setValue(100);
  QApplication::processEvents();
  // The tree repaints after a scroll; the rows it rebuilds keep the grid where it went.
  EXPECT_EQ(view->Scrolls, (std::vector<TRecordingTreeGrid::TScroll>{{false, SB_LINEDOWN}}));
  EXPECT_EQ(Grid().Model().ViewportPosition().Y, 100);
  EXPECT_EQ(view->verticalScrollBar()->value(), 100);
  EXPECT_EQ(tree.OffsetY(), -100);
}

TEST_F(TreeGridView, AKeyZeroedByTheHandlerStillReachesTheTree) {
  std::vector<uint16_t> seen;
  // The handler sees the key and sets it to 0. The tree is still sent the original code, so the
  // row moves from 0 to 1.
  view->Model().OnKeyDown = [&](TVornTreeGridModel&, uint16_t& key, TShiftState) {
    seen.push_back(key);
    key = 0;
  };
  tree.SetFocusedNode(a);
  Key(Qt::Key_Down);
  EXPECT_EQ(seen, std::vector<uint16_t>{VK_DOWN});
  EXPECT_EQ(view->Keys, std::vector<uint16_t>{VK_DOWN});
  EXPECT_EQ(Grid().Current().Y, 1);
}

TEST_F(TreeGridView, RightOpensANodeAndLeftClosesIt) {
  tree.SetFocusedNode(a);
  // The focus stays on a throughout, so the same node is opened by Right and closed by Left, and
  // the row count goes up by one and back.
  const int rows = Grid().RowCount();
  Key(Qt::Key_Right);
  EXPECT_TRUE(tree.GetExpanded(a));
  EXPECT_EQ(Grid().RowCount(), rows + 1);
  Key(Qt::Key_Left);
  EXPECT_FALSE(tree.GetExpanded(a));
  EXPECT_EQ(Grid().RowCount(), rows);
}

TEST_F(TreeGridView, WithoutRowsKeysAreIgnored) {
  // The fixture's node pointers must not be used after this; the test sends only keys and checks
  // that nothing is passed on.
  tree.Clear();
  ASSERT_EQ(Grid().RowCount(), 0);
  for (int key : {int(Qt::Key_Down), int(Qt::Key_PageDown), int(Qt::Key_End)}) {
    Key(key);
    Key(key, Qt::ControlModifier);
  }
  EXPECT_TRUE(view->Scrolls.empty());
  EXPECT_TRUE(view->Keys.empty());
}

// --- The cell editor ---

TEST_F(TreeGridView, EnterEndsTheEditAndTheTextReachesTheNode) {
  OpenEditor(b);
  // The typed text replaces the old one because everything is selected first.
  Editor()->selectAll();
  QTest::keyClicks(Editor(), "gamma");
  Key(Qt::Key_Return, Qt::NoModifier, Editor());
  EXPECT_FALSE(Editor()->isVisible());
  EXPECT_FALSE(tree.IsEditing());
  EXPECT_EQ(edited, 1);
  EXPECT_EQ(texts[b].value(0), "gamma");
  // Reads the value back by the grid's own route, which shows that the new text went through the
  // tree's handler into the store and out again.
  EXPECT_EQ(view->Model().GetValue(0, Row(b)).AsString(), "gamma");
}

TEST_F(TreeGridView, EscapeCancelsTheEdit) {
  OpenEditor(b);
  QTest::keyClicks(Editor(), "zzz");
  Key(Qt::Key_Escape, Qt::NoModifier, Editor());
  EXPECT_FALSE(Editor()->isVisible());
  EXPECT_FALSE(tree.IsEditing());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(edited, 0);
  // The typed characters stay in the editor: the tree hands over no new text, and the end is
  // counted as a cancel and not as an edit.
  EXPECT_EQ(texts[b].value(0), "beta");
}

TEST_F(TreeGridView, LeavingAfterAModificationEndsUnlessCancelledByDefault) {
  struct Case {
    // The three rows: a changed text is kept when the focus leaves, or dropped if cancelling is
    // the default; with nothing changed, leaving counts as a cancel in either counter.
    bool cancelByDefault;
    bool modify;
    int edited, cancelled;
  };
  const Case cases[] = {{false, true, 1, 0}, {true, true, 0, 1}, {false, false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cancelByDefault << c.modify);
    edited = cancelled = 0;
    // The cases edit the same node, so the text of the last one has to be put back.
    texts[b][0] = "beta";
    view->TreeGrid().SetCancelEditingByDefault(c.cancelByDefault);
    // The previous case left the focus in the other field. The wait then keeps the click in
    // OpenEditor from making a double click with the earlier one.
    view->setFocus();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    OpenEditor(b);
    if (c.modify)
      QTest::keyClicks(Editor(), "X");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(tree.IsEditing());
    EXPECT_EQ(edited, c.edited);
    EXPECT_EQ(cancelled, c.cancelled);
    // The stored text differs from "beta" exactly when the edit was ended and not cancelled.
    EXPECT_EQ(texts[b].value(0) != "beta", c.edited == 1);
  }
}

TEST_F(TreeGridView, TabEndsTheEditOnlyWithTheTabsSetting) {
  for (bool tabs : {false, true}) {
    SCOPED_TRACE(tabs);
    edited = cancelled = 0;
    view->TreeGrid().SetTabs(tabs);
    view->setFocus();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    OpenEditor(b);
    Key(Qt::Key_Tab, Qt::NoModifier, Editor());
    EXPECT_FALSE(tree.IsEditing());
    // Nothing is typed here. With the setting on, Tab commits even an unchanged text; with it off
    // the edit is cancelled, just as when the focus leaves an untouched editor.
    EXPECT_EQ(edited, tabs ? 1 : 0);
    EXPECT_EQ(cancelled, tabs ? 0 : 1);
  }
}

TEST_F(TreeGridView, ADisabledGridStartsNoEdit) {
  // Editing is allowed by the option, so the refusal below comes from the disabled state, which
  // the tree takes over from the widget.
  SetMisc(toEditable, true);
  view->setEnabled(false);
  EXPECT_FALSE(tree.Enabled());
  EXPECT_FALSE(tree.EditNode(b, 0));
  view->setEnabled(true);
  EXPECT_TRUE(tree.Enabled());
}

TEST_F(TreeGridView, TheColumnDropsCharactersItDoesNotTake) {
  view->TreeGrid().TreeColumn(0)->OnValidChar = [](char16_t ch) {
    return ch >= u'0' && ch <= u'9';
  };
  OpenEditor(b);
  // The old text goes first, so what remains is just what the column let through: "a1b2" becomes
  // "12".
  Editor()->clear();
  QTest::keyClicks(Editor(), "a1b2");
  EXPECT_EQ(Editor()->text(), "12");
}

TEST_F(TreeGridView, GridKeysInTheEditorGoToTheGrid) {
  OpenEditor(a);
  Editor()->setText("alpha");
  // Three characters in, so a plain Left can be seen as a step from 3 to 2. With Alt the caret
  // stays at 2 and the key goes to the tree.
  Editor()->setCursorPosition(3);
  Key(Qt::Key_Left, Qt::NoModifier, Editor());
  EXPECT_EQ(Editor()->cursorPosition(), 2); // plain Left moves the caret
  // Return, which opened the editor, was not sent on as a tree key either.
  EXPECT_TRUE(view->Keys.empty());
  Key(Qt::Key_Left, Qt::AltModifier, Editor());
  EXPECT_EQ(Editor()->cursorPosition(), 2);
  EXPECT_EQ(view->Keys, std::vector<uint16_t>{VK_LEFT});
  view->Keys.clear();
  Key(Qt::Key_Down, Qt::NoModifier, Editor());
  EXPECT_EQ(view->Keys, std::vector<uint16_t>{VK_DOWN});
  // Down leaves the editor for good: the edit ends and the next row becomes current.
  EXPECT_FALSE(tree.IsEditing());
  EXPECT_EQ(Grid().Current().Y, Row(a) + 1);
}

TEST_F(TreeGridView, TheTreesOwnEditorFactoryHasTheFirstSay) {
  // Counts how often an edit begins and accepts each one. The counter comes in by pointer, because
  // a local class cannot use the test's local variables.
  struct TOwnLink : TBaseStringEditLink {
    int* begun;
    explicit TOwnLink(int* b) : begun(b) {}
    bool BeginEdit() override {
      ++*begun;
      return true;
    }
  };
  int begun = 0;
  int asked = 0;
  // Switched off for the second edit; the factory is then still asked but leaves the link empty.
  bool supply = true;
  // Set before the view makes its editor: the editor keeps it and asks it first.
  tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex,
                            std::shared_ptr<IVTEditLink>& link) {
    ++asked;
    if (supply)
      link = std::make_shared<TOwnLink>(&begun);
  };
  SetMisc(toEditable, true);
  Click(PartAt(b, TPart::Text));
  Key(Qt::Key_Return);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(begun, 1);
  // The first edit is closed in the tree and in the view, so the next Return starts a new one and
  // asks the factory again.
  tree.CancelEditNode();
  view->HideEditor();
  supply = false;
  view->setFocus();
  Key(Qt::Key_Return);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(tree.IsEditing()); // the default link took over
}

// --- Painted pixels ---

QRgb Blend(QRgb fill, TAlphaColor selection) {
  // Uses the column's own blending, so the expected pixels follow its rule and its colours.
  return QRgb(TTreeColumn::Blend(TAlphaColor(fill), selection));
}

TEST_F(TreeGridView, TheFocusedSelectedCellShowsTheBlendedSelection) {
  // The focused colour depends on the window being active, so the test waits for that before it
  // draws.
  view->activateWindow();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  tree.SetFocusedNode(b);
  tree.SetSelected(b, true);
  QApplication::processEvents();
  // In this format every pixel reads as opaque, which allows a plain comparison with 0xFFFFFFFF.
  const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TRect cell = Grid().GetActualCellBounds({1, Row(b)});
  const TRect main = Grid().GetActualCellBounds({0, Row(b)});
  const QRgb white = 0xFFFFFFFF;
  // The current column only: the other cell of the selected row keeps the fill.
  EXPECT_EQ(shot.pixel(main.Right - 3, main.Top + 2),
            Blend(white, TTreeColumn::kFocusedSelectionColor));
  EXPECT_EQ(shot.pixel(cell.Right - 3, cell.Top + 2), white);
  // The row stays selected and only the focus moves away; the same pixel must now show the
  // unfocused colour.
  other->setFocus();
  QApplication::processEvents();
  const QImage unfocused = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(unfocused.pixel(main.Right - 3, main.Top + 2),
            Blend(white, TTreeColumn::kSelectionColor));
}

// The left-most pixel of the row's main cell that is darker than the background.
int FirstInk(const QImage& shot, const TRect& cell) {
  // Goes column by column from the left, so the first hit is the left-most one. An empty cell
  // gives -1.
  for (int x = cell.Left; x < cell.Right; ++x)
    for (int y = cell.Top; y < cell.Bottom; ++y)
      if (qGray(shot.pixel(x, y)) < 128)
        return x;
  return -1;
}

// Whether the row's main cell shows any strongly red pixel.
bool HasRed(const QImage& shot, const TRect& cell) {
  for (int x = cell.Left; x < cell.Right; ++x)
    for (int y = cell.Top; y < cell.Bottom; ++y) {
      const QRgb pixel = shot.pixel(x, y);
      // The limits leave room for smoothed edges: pure red passes, but red mixed half with white,
      // about 255, 128, 128, does not.
      if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
        return true;
    }
  return false;
}

TEST_F(TreeGridView, APaintHandlerColoursOneRowsText) {
  view->Model().OnPaintText = [&](TBaseVirtualTree* sender, ICanvas& canvas, PVirtualNode node,
                                  TColumnIndex, TVTTextType) {
    EXPECT_EQ(sender, &tree);
    // Checked on every call, so a colour set for one cell must not still be there when the next
    // one is painted.
    EXPECT_EQ(canvas.BrushColor(), 0xFF000000u); // the cell's own text colour
    if (node == b)
      canvas.SetBrushColor(0xFFFF0000);
  };
  view->viewport()->update();
  QApplication::processEvents();
  const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(HasRed(shot, Grid().GetActualCellBounds({0, Row(b)})));
  EXPECT_FALSE(HasRed(shot, Grid().GetActualCellBounds({0, Row(b) + 1})));
  EXPECT_FALSE(HasRed(shot, Grid().GetActualCellBounds({0, Row(a)})));
}

// Counts dark pixels by the same limit as FirstInk, as a measure of how heavy the text is.
int InkCount(const QImage& shot, const TRect& cell) {
  int count = 0;
  for (int x = cell.Left; x < cell.Right; ++x)
    for (int y = cell.Top; y < cell.Bottom; ++y)
      count += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
  return count;
}

TEST_F(TreeGridView, APaintHandlerSetsOneRowsFont) {
  bool large = false;
  view->Model().OnPaintText = [&](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node,
                                  TColumnIndex, TVTTextType) {
    // The font is not reached through the canvas interface here but through the painter behind it,
    // hence the cast.
    auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
    ASSERT_NE(painterCanvas, nullptr);
    // The flag lets one handler serve both pictures: the first is drawn without a change, the
    // second with a larger bold font in this row only.
    if (node == b && large) {
      QFont font = painterCanvas->Painter()->font();
      font.setBold(true);
      font.setPixelSize(16);
      painterCanvas->Painter()->setFont(font);
    }
  };
  const auto shoot = [&] {
    view->viewport()->update();
    QApplication::processEvents();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const TRect row = Grid().GetActualCellBounds({0, Row(b)});
  const TRect next = Grid().GetActualCellBounds({0, Row(b) + 1});
  const QImage plain = shoot();
  large = true;
  const QImage styled = shoot();
  // More than half as much ink again: a plain count of 100 would need at least 151.
  EXPECT_GT(InkCount(styled, row), InkCount(plain, row) * 3 / 2);
  // The next row keeps the cell's own font, in every column.
  EXPECT_EQ(InkCount(styled, next), InkCount(plain, next));
  const TRect nextValue = Grid().GetActualCellBounds({1, Row(b) + 1});
  EXPECT_EQ(InkCount(styled, nextValue), InkCount(plain, nextValue));
}

TEST_F(TreeGridView, AThirdLevelRowIsIndentedTwiceTheIndent) {
  tree.FullExpand();
  QApplication::processEvents();
  const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Both are leaves: no button, text right after the indent.
  const int leaf = FirstInk(shot, Grid().GetActualCellBounds({0, Row(b)}));
  // The rows are looked up after the tree is opened, when a11 has become visible and b has moved
  // down.
  const int third = FirstInk(shot, Grid().GetActualCellBounds({0, Row(a11)}));
  // Without any ink FirstInk gives -1, and the difference below would mean nothing.
  ASSERT_GE(leaf, 0);
  EXPECT_EQ(third - leaf, 20);
}

} // namespace
