// The stylers of the styled actions: which styler each context gets, what the browse styler
// installs on a grid and gives back, and its painter's order of events.

#include "libraries/Rvs/Source/Grid/RvsStylers.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Draws nothing and measures 7 pixels a character, so no real font is involved. The bold face is
// not overridden here: the test that sets it relies on the state ICanvas keeps.
class TNullCanvas : public ICanvas {
 public:
  void FillRect(const TRect&, TArgbColor) override {}
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect&, const QString&, TTextAlignment) override {}
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 13}; }
};

// A data grid's two event slots beside the base grid.
class TDataGrid : public TCustomVornGrid, public IRvsStyledGrid {
 public:
  // Both slots are handed out by reference, so a styler can replace the handler in place and later
  // put the old one back.
  TRvsGridTextEvent& TextEvent() override { return OnGetText; }
  TRvsGridSizeEvent& SizeEvent() override { return OnOptimize; }
  // Runs a fixed text through the handler now in the slot, so the result tells whose handler it
  // is; an empty slot leaves "cell" as it is.
  QString Text() {
    QString text = QStringLiteral("cell");
    if (OnGetText)
      OnGetText(this, nullptr, nullptr, text);
    return text;
  }
  // Starts from 10, so the grid's handler gives 11 and the action's tripling one gives 30.
  int Width() {
    int width = 10;
    if (OnOptimize)
      OnOptimize(this, nullptr, width);
    return width;
  }
  TRvsGridTextEvent OnGetText;
  TRvsGridSizeEvent OnOptimize;
};

// Registers the stylers for a test and takes them away after it.
class StylersTest : public ::testing::Test {
 protected:
  StylersTest() { RegisterActionStylers(); }
  ~StylersTest() override {
    // Stylers are registered per kind for the class, not per action, so one left behind would
    // reach later tests. A null entry leaves new contexts of that kind without a styler.
    for (TRvsStylerKind kind : {skBrowse, skChart, skWebView})
      TRvsStyledAction::RegisterStyler(kind, nullptr);
  }

  // Gives null both for a context that is not styled and for a styled one without a styler. The
  // pointer is borrowed, so tests that go on using it keep the context in a variable.
  static TRvsActionStyler* StylerOf(const InterfacePtr<IRvsContext>& context) {
    auto* styled = dynamic_cast<IRvsStyledContext*>(context.get());
    return styled ? styled->GetStyler() : nullptr;
  }
};

TEST_F(StylersTest, EachStyledContextGetsItsKindOfStyler) {
  TRvsBrowseAction browse;
  browse.SetOptions({boLateBinding});
  browse.Colors()->FindOrAdd(QStringLiteral("Buy")).SetBackColor(0xFF00FF00);
  const InterfacePtr<IRvsContext> context = browse.Prepare();
  auto* styler = dynamic_cast<TRvsBrowseStyler*>(StylerOf(context));
  ASSERT_NE(styler, nullptr);
  EXPECT_EQ(styler->Action(), &browse);
  // The styler's colours borrow the action's.
  TTarvoCustomColors* buy = styler->Styles().Items().Find(QStringLiteral("Buy"));
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->Origin(), &browse.Colors()->Items(0));
  EXPECT_EQ(buy->BackColor(), 0xFF00FF00u);

  TRvsChartAction chart;
  EXPECT_NE(dynamic_cast<TBandChartStyler*>(StylerOf(chart.Prepare())), nullptr);
  TRvsWebViewAction web;
  EXPECT_NE(dynamic_cast<TWebViewStyler*>(StylerOf(web.Prepare())), nullptr);

  // A context may outlive its action: the styler keeps the colours without their origin.
  {
    auto doomed = std::make_unique<TRvsBrowseAction>();
    doomed->SetOptions({boLateBinding});
    TTarvoCustomColors& red = doomed->Colors()->FindOrAdd(QStringLiteral("Sell"));
    red.SetAvailable(Bit(tcvBackColor));
    red.SetValue(tcvBackColor, 0xFFFF0000);
    const InterfacePtr<IRvsContext> orphan = doomed->Prepare();
    auto* kept = dynamic_cast<TRvsBrowseStyler*>(StylerOf(orphan));
    ASSERT_NE(kept, nullptr);
    // Destroys the action while the context still holds its styler. The styler must clear its
    // pointers to the action and its colours, yet keep the colour value it had borrowed.
    doomed.reset();
    EXPECT_EQ(kept->Action(), nullptr);
    TTarvoCustomColors* sell = kept->Styles().Items().Find(QStringLiteral("Sell"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->Origin(), nullptr);
    EXPECT_EQ(sell->BackColor(), 0xFFFF0000u);
    TTarvoGridScheme scheme;
    kept->SetScheme(&scheme); // resolves every entry (the sanitizers watch that)
    EXPECT_EQ(sell->ResolvedBackColor(), 0xFFFF0000u);
    // The scheme is declared after the context and so is destroyed first; the styler must let go
    // of it before the block ends.
    kept->SetScheme(nullptr);
  }

  // Without a registered styler a context has none.
  TRvsStyledAction::RegisterStyler(skChart, nullptr);
  // The same action had a styler earlier in this test, so the registration is looked up at each
  // Prepare and not kept by the action.
  EXPECT_EQ(StylerOf(chart.Prepare()), nullptr);
}

TEST_F(StylersTest, AttachSwapsAndDetachGivesBackExactlyWhatItTook) {
  TDataGrid grid;
  // Keeps the grid's first painter, so the checks can tell that the very same object comes back
  // and not an equal one.
  const std::shared_ptr<TVornGridPainter> own = grid.Painter();
  grid.OnGetText = [](void*, TRvsGridColumn*, TRvsRecord*, QString& text) { text += "+grid"; };
  grid.OnOptimize = [](void*, TRvsGridColumn*, int& width) { width += 1; };

  TRvsBrowseAction action;
  action.OnGetText = [](void*, TRvsGridColumn*, TRvsRecord*, QString& text) { text += "+action"; };
  // Held by pointer so that the test can destroy it while it is still bound to the grid.
  auto styler = std::make_unique<TRvsBrowseStyler>(&action);
  TVornGridStyleTarget target(grid);
  styler->SetTarget(&target);
  EXPECT_EQ(grid.Painter(), std::static_pointer_cast<TVornGridPainter>(styler->Painter()));
  EXPECT_EQ(styler->Chained(), own);
  // The action's handler replaces the grid's and is not run after it; otherwise the text would be
  // "cell+grid+action".
  EXPECT_EQ(grid.Text(), QStringLiteral("cell+action"));
  EXPECT_EQ(grid.Width(), 11) << "the action has no OnOptimize: the grid keeps its own";

  styler->SetTarget(nullptr);
  EXPECT_EQ(grid.Painter(), own);
  EXPECT_EQ(styler->Chained(), nullptr);
  EXPECT_EQ(grid.Text(), QStringLiteral("cell+grid"));
  EXPECT_EQ(grid.Width(), 11);

  // A grid without events of its own gets them back empty; a styler that goes while bound
  // gives everything back too.
  grid.OnGetText = nullptr;
  action.OnOptimize = [](void*, TRvsGridColumn*, int& width) { width *= 3; };
  styler->SetTarget(&target);
  EXPECT_EQ(grid.Text(), QStringLiteral("cell+action"));
  // 10 times 3: the grid's own handler is not run first, which would have made it 33.
  EXPECT_EQ(grid.Width(), 30);
  styler.reset();
  EXPECT_EQ(grid.Painter(), own);
  // The empty slot has to come back empty, or the action's handler would stay in the grid after
  // the styler is gone.
  EXPECT_FALSE(grid.OnGetText);
  EXPECT_EQ(grid.Width(), 11);
}

TEST_F(StylersTest, ThePainterRunsTheActionAroundTheGrid) {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  TDataGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&view);
  grid.Columns().Add();
  grid.SetClientSize({200, 100});
  grid.SetupRows(3, false);

  std::vector<std::string> calls;
  grid.OnFormatCell = [&](TCustomVornGrid&, ICanvas&, const TRect&, TPoint, TTarvoDrawStates) {
    calls.push_back("grid format");
  };
  grid.OnRenderCell = [&](TCustomVornGrid&, ICanvas&, const TRect&, TPoint, TTarvoDrawStates) {
    calls.push_back("grid render");
  };
  // Captured by reference, so a later change also reaches the copy of the render handler that the
  // styler holds.
  bool handle = false;
  auto action = std::make_unique<TRvsBrowseAction>();
  TTarvoCustomStyles* seenStyles = nullptr;
  action->OnFormat = [&](void*, TTarvoCustomStyles& styles, ICanvas&, TRect&, TPoint cell,
                         TTarvoDrawStates) {
    seenStyles = &styles;
    calls.push_back("action format " + std::to_string(cell.Y));
  };
  action->OnRender = [&](void*, TTarvoCustomStyles&, ICanvas&, TRect&, TPoint, TTarvoDrawStates,
                         bool& handled) {
    calls.push_back("action render");
    handled = handle;
  };
  TRvsBrowseStyler styler(action.get());
  TVornGridStyleTarget target(grid);
  styler.SetTarget(&target);

  TNullCanvas canvas;
  // Hands one cell straight to whichever painter the grid has installed, without a full repaint,
  // so the recorded calls belong to that cell alone.
  const auto paint = [&](int row) {
    TVornGridDrawItem item;
    item.Grid = &grid;
    item.Canvas = &canvas;
    item.Part = kDrawPartCell;
    item.Col = 0;
    item.Row = row;
    item.Rect = grid.GetActualCellBounds({0, row});
    grid.Painter()->Paint(item);
  };
  // Formatting runs the grid first and the action second, so the action has the last word.
  // Rendering runs the action first, because its answer decides whether the grid draws at all.
  paint(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid format", "action format 1", "action render",
                                             "grid render"}));
  EXPECT_EQ(seenStyles, &styler.Styles());

  // A renderer that handles the cell leaves the grid's rendering out; the events were
  // copied, so the action may go first.
  calls.clear();
  handle = true;
  action.reset();
  EXPECT_EQ(styler.Action(), nullptr);
  paint(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid format", "action format 2", "action render"}));
  // The target is declared after the styler and is destroyed before it, so the styler has to be
  // unbound while the target still exists.
  styler.SetTarget(nullptr);
}

// A format handler's bold face holds for its own cell only: the next cell starts regular.
TEST_F(StylersTest, BoldFromTheFormatHandlerStaysInItsCell) {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  TDataGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&view);
  grid.Columns().Add();
  grid.SetClientSize({200, 100});
  grid.SetupRows(3, false);
  auto action = std::make_unique<TRvsBrowseAction>();
  action->OnFormat = [](void*, TTarvoCustomStyles&, ICanvas& canvas, TRect&, TPoint cell,
                        TTarvoDrawStates) {
    if (cell.Y == 1)
      canvas.SetFontBold(true);
  };
  std::vector<bool> bold;
  // Rendering comes after formatting in each cell, so this records the face the format handler
  // left behind.
  action->OnRender = [&](void*, TTarvoCustomStyles&, ICanvas& canvas, TRect&, TPoint,
                         TTarvoDrawStates, bool&) { bold.push_back(canvas.FontBold()); };
  TRvsBrowseStyler styler(action.get());
  TVornGridStyleTarget target(grid);
  styler.SetTarget(&target);
  // Both rows share this one canvas. With a canvas for each row, a bold face carried over from row
  // 1 could not show.
  TNullCanvas canvas;
  // Row 1 turns the bold face on and must come first; row 2 never sets it, so true there would
  // mean it leaked.
  for (int row : {1, 2}) {
    TVornGridDrawItem item;
    item.Grid = &grid;
    item.Canvas = &canvas;
    item.Part = kDrawPartCell;
    item.Col = 0;
    item.Row = row;
    item.Rect = grid.GetActualCellBounds({0, row});
    grid.Painter()->Paint(item);
  }
  EXPECT_EQ(bold, (std::vector<bool>{true, false}));
  styler.SetTarget(nullptr);
}

} // namespace
