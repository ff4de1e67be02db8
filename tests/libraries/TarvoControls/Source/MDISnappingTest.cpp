// Snapping of a moved or resized window and the edge anchoring, as pure functions.

#include "libraries/TarvoControls/Source/MDIModel.h"

#include <gtest/gtest.h>

namespace {

// Feeds plain rectangles to SnapBounds, AnchorsOf and AnchoredBounds and compares what comes back.
// The snapping tests pass a proposed rectangle together with the current one, and the edges that
// differ between the two tell a move from a resize. By default an edge less than 12 px from the
// sheet's edge lands on it, and a position that snaps to nothing goes to a 4 px grid. The last
// test classifies windows against this sheet and then lays them out in a larger one.
const TRect kSheet{0, 0, 800, 600};
const TRect kOther{300, 200, 400, 300};

// Callers that leave out the options get a default TSnapping, so their expected values depend on
// its default distances and switches.
TSnapResult Snap(const TRect& proposed, const TRect& current, const TRect& area,
                 std::span<const TRect> others = {}, const TSnapping& options = TSnapping(),
                 TWindowState status = wsNormal, THeaderPosition position = hpTop) {
  TSnapInput input;
  input.Proposed = proposed;
  input.Current = current;
  input.WorkArea = area;
  input.Others = others;
  input.Status = status;
  input.Position = position;
  return SnapBounds(input, options);
}

// The current rectangle of a plain move: same size, somewhere else.
TRect Before(const TRect& proposed) {
  // Both offsets are non-zero, so all four edges differ from the proposed ones. An edge left equal
  // would count as undragged and turn the case into a resize.
  TRect r = proposed;
  r.Offset(37, 41);
  return r;
}

} // namespace

TEST(Snapping, MovesAgainstTheSheetAndOtherWindows) {
  struct Case {
    const char* name;
    TRect area;
    TRect proposed;
    TRect expected;
  };
  // The snap distance is exclusive: a gap of 11 snaps, a gap of 12 does not. On the 210 px wide
  // sheet, 5..205 leaves 5 px on both sides and goes left, while 6..206 leaves 6 and 4 and goes
  // right to 10..210. A window wider than its sheet cannot fit, so its left edge wins and the
  // right one hangs over.
  const Case cases[] = {
      {"11 px from the left edge lands on it", kSheet, {11, 100, 211, 200}, {0, 100, 200, 200}},
      {"12 px stays (on the grid)", kSheet, {12, 100, 212, 200}, {12, 100, 212, 200}},
      {"13 px goes to the grid", kSheet, {13, 100, 213, 200}, {12, 100, 212, 200}},
      {"near the bottom edge", kSheet, {100, 491, 200, 591}, {100, 500, 200, 600}},
      {"narrow sheet, a tie goes left", {0, 0, 210, 600}, {5, 100, 205, 200}, {0, 100, 200, 200}},
      {"narrow sheet, right is nearer", {0, 0, 210, 600}, {6, 100, 206, 200}, {10, 100, 210, 200}},
      {"past the right edge stops there", kSheet, {700, 100, 900, 200}, {600, 100, 800, 200}},
      {"past the top-left corner", kSheet, {-50, -7, 150, 93}, {0, 0, 200, 100}},
      {"wider than the sheet ends at its left",
       {0, 0, 150, 600},
       {40, 100, 240, 200},
       {0, 100, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Snap(c.proposed, Before(c.proposed), c.area).Rect, c.expected);
  }
}

TEST(Snapping, WindowToWindowOnEachSide) {
  struct Case {
    const char* name;
    TRect proposed;
    TRect expected;
  };
  // A side snap needs the two windows to overlap on the other axis. In the first case 252..352
  // overlaps 200..300, so the right edge goes from 295 to 300. In the last one 400..500 does not,
  // and the left edge falls to the grid, which rounds down: 195 becomes 192, not the nearer 196.
  const Case cases[] = {
      {"right edge to the other's left", {195, 252, 295, 352}, {200, 252, 300, 352}},
      {"left edge to the other's right", {405, 252, 505, 352}, {400, 252, 500, 352}},
      {"bottom edge to the other's top", {352, 95, 452, 195}, {352, 100, 452, 200}},
      {"top edge to the other's bottom", {352, 305, 452, 405}, {352, 300, 452, 400}},
      {"side by side, tops and bottoms line up", {195, 205, 295, 305}, {200, 200, 300, 300}},
      {"stacked, sides line up", {305, 95, 405, 195}, {300, 100, 400, 200}},
      {"no vertical overlap, no side snap", {195, 400, 295, 500}, {192, 400, 292, 500}},
  };
  const TRect others[] = {kOther};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Snap(c.proposed, Before(c.proposed), kSheet, others).Rect, c.expected);
  }
}

TEST(Snapping, ResizeKeepsTheUndraggedEdges) {
  const TRect current{100, 100, 300, 200};
  // By the right edge: the left stays, the right goes to the grid.
  TSnapResult result = Snap({100, 100, 343, 200}, current, kSheet);
  EXPECT_EQ(result.Rect, TRect(100, 100, 340, 200));
  // The left edge is 100 in both rectangles, so it is reported as not dragged.
  EXPECT_TRUE(result.Fixed.Contains(edLeft));
  // Minimised with a left header: the right edge is left where it was dragged.
  result = Snap({100, 100, 343, 200}, current, kSheet, {}, TSnapping(), wsMinimized, hpLeft);
  EXPECT_EQ(result.Rect, TRect(100, 100, 343, 200));
  // A maximised window with a top header still snaps its right edge.
  result = Snap({100, 100, 343, 200}, current, kSheet, {}, TSnapping(), wsMaximized, hpTop);
  EXPECT_EQ(result.Rect, TRect(100, 100, 340, 200));
  // By the left edge near the sheet's: the right stays.
  result = Snap({9, 100, 300, 200}, current, kSheet);
  EXPECT_EQ(result.Rect, TRect(0, 100, 300, 200));
  // Resizing past the right edge with KeepInside stops there.
  result = Snap({100, 100, 900, 200}, current, kSheet);
  // Only the dragged edge is pulled back, so the window gets narrower. A plain move past the same
  // edge keeps the width and shifts the whole window instead.
  EXPECT_EQ(result.Rect, TRect(100, 100, 800, 200));
}

TEST(Snapping, SheetSnapReportsTheEdgesForAnchoring) {
  // The proposed right edge is 100 px past the sheet, far beyond the snap distance, and still
  // counts as snapped to that edge.
  TSnapResult result = Snap({700, 100, 900, 200}, {500, 100, 700, 200}, kSheet);
  ASSERT_TRUE(result.SheetSnapped.has_value());
  EXPECT_TRUE(result.SheetSnapped->Contains(edRight));
  EXPECT_FALSE(result.SheetSnapped->Contains(edLeft));

  // With ParentSnap off the optional stays empty, even for a rectangle that reaches past the
  // sheet.
  TSnapping noSheet;
  noSheet.ParentSnap = false;
  result = Snap({700, 100, 900, 200}, {500, 100, 700, 200}, kSheet, {}, noSheet);
  EXPECT_FALSE(result.SheetSnapped.has_value());
}

TEST(Snapping, OptionsSwitchStepsOff) {
  TSnapping options;
  options.SnapToGrid = false;
  options.KeepInside = false;
  // The sheet's edges still attract when the grid and KeepInside are off. At 30 px nothing is in
  // reach and the position stays as proposed, and at 900 the window may remain outside.
  EXPECT_EQ(Snap({11, 100, 211, 200}, {50, 50, 250, 150}, kSheet, {}, options).Rect,
            TRect(0, 100, 200, 200));
  EXPECT_EQ(Snap({30, 100, 230, 200}, {50, 50, 250, 150}, kSheet, {}, options).Rect,
            TRect(30, 100, 230, 200));
  EXPECT_EQ(Snap({900, 100, 1100, 200}, {50, 50, 250, 150}, kSheet, {}, options).Rect,
            TRect(900, 100, 1100, 200));
  // The same 30 px gap that was left alone above is now within reach.
  options.SnapSize().SetX(40);
  EXPECT_EQ(Snap({30, 100, 230, 200}, {50, 50, 250, 150}, kSheet, {}, options).Rect,
            TRect(0, 100, 200, 200));
}

TEST(Snapping, KeysMustMatchExactly) {
  struct Case {
    TSnapKeys keys;
    TShiftState held;
    bool snaps;
  };
  // An empty key set means that snapping works only while no modifier is held, not that the
  // modifiers are ignored.
  const Case cases[] = {
      {{}, 0, true},
      {{}, ssShift, false},
      {{skCtrl}, ssCtrl, true},
      {{skCtrl}, TShiftState(ssCtrl | ssShift), false},
      {{skCtrl}, 0, false},
      {{skCtrl}, TShiftState(ssCtrl | ssLeft), true}, // mouse buttons do not count
      {{skShift, skAlt}, TShiftState(ssShift | ssAlt), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    TSnapping options;
    options.SnapKeys = c.keys;
    EXPECT_EQ(options.CanSnap(c.held), c.snaps);
    // Disabling wins over the keys, even where they match.
    options.SetEnabled(false);
    EXPECT_FALSE(options.CanSnap(c.held));
  }
}

TEST(Snapping, OptionsSwitchAndAssign) {
  TSnapping options;
  int switches = 0;
  options.OnSwitch = [&] { ++switches; };
  EXPECT_TRUE(options.Switch(false));
  // Switching to the state it already has returns false and does not call OnSwitch.
  EXPECT_FALSE(options.Switch(false));
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(options.GridSize().AsPoint(), TPoint(4, 4));
  EXPECT_EQ(options.SnapSize().AsPoint(), TPoint(12, 12));
  // The size is capped, so 500 is stored as 128.
  options.SnapSize().SetX(500);
  EXPECT_EQ(options.SnapSize().X(), 128);

  TSnapping source;
  source.FriendSnap = false;
  source.SnapKeys = {skAlt};
  source.GridSize().SetAsPoint({8, 16});
  // Assign also takes over the enabled state. The options were switched off above and the source
  // is on by default, so this counts as a second switch and calls OnSwitch again.
  options.Assign(source);
  EXPECT_TRUE(options.Enabled());
  EXPECT_EQ(switches, 2);
  EXPECT_FALSE(options.FriendSnap);
  EXPECT_EQ(options.SnapKeys, TSnapKeys{skAlt});
  EXPECT_EQ(options.GridSize().AsPoint(), TPoint(8, 16));
}

TEST(Anchoring, ClassifiesAndFollowsTheSheet) {
  struct Case {
    const char* name;
    TRect bounds;
    bool maximized;
    TAnchors anchors;
    TRect after; // in the sheet grown to 1000 x 700
  };
  const TRect grown{0, 0, 1000, 700};
  // The flags stand for maximised, right, bottom, full width and full height, in that order. A
  // right-anchored window keeps its width and follows the edge: 600..800 becomes 800..1000. A
  // full-width one stretches from 0..800 to 0..1000 and is not flagged as right as well, though it
  // touches that edge.
  const Case cases[] = {
      {"free", {10, 10, 110, 110}, false, {}, {10, 10, 110, 110}},
      {"right",
       {600, 10, 800, 110},
       false,
       {false, true, false, false, false},
       {800, 10, 1000, 110}},
      {"bottom",
       {10, 500, 110, 600},
       false,
       {false, false, true, false, false},
       {10, 600, 110, 700}},
      {"full width",
       {0, 10, 800, 110},
       false,
       {false, false, false, true, false},
       {0, 10, 1000, 110}},
      {"full height and right",
       {700, 0, 800, 600},
       false,
       {false, true, false, false, true},
       {900, 0, 1000, 700}},
      {"maximised", {5, 5, 50, 50}, true, {true, false, false, false, false}, grown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The anchors have to be taken against the old sheet. In the grown one a right edge at 800 no
    // longer touches the sheet's edge at 1000.
    const TAnchors anchors = AnchorsOf(c.bounds, kSheet, c.maximized);
    EXPECT_EQ(anchors, c.anchors);
    EXPECT_EQ(AnchoredBounds(c.bounds, grown, anchors), c.after);
  }
}
