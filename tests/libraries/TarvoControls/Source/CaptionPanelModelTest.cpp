// The caption panel's rules: header options and layout, least size, status changes, what
// clicks do, the flash counter and the colours.

#include "libraries/TarvoControls/Source/CaptionPanelModel.h"

#include <gtest/gtest.h>

namespace {

// The frame takes 16 pixels of each dimension, so the bars laid out below start at 8 and end 8
// short of the far side.
const TPadding kPadding{8, 8, 8, 8};

} // namespace

TEST(PanelHeader, DefaultsAndSizes) {
  TPanelHeader header;
  EXPECT_EQ(header.Buttons(), THeaderButtons{hbClose});
  EXPECT_EQ(header.Color(), 0x20000000u);
  EXPECT_TRUE(header.Enabled());
  EXPECT_EQ(header.Position(), hpTop);
  EXPECT_TRUE(header.Visible());
  EXPECT_EQ(header.HeaderSize(), 21);
  header.SetTinySize(true);
  EXPECT_EQ(header.HeaderSize(), 5);
}

TEST(PanelHeader, ChangesAreCountedAndHeldBack) {
  TPanelHeader header;
  int changes = 0;
  header.OnChange = [&] { ++changes; };
  header.SetPosition(hpLeft);
  header.SetPosition(hpLeft); // no change
  EXPECT_EQ(changes, 1);

  // While hidden only the visibility itself is announced.
  header.SetVisible(false);
  // Both setters stay silent while the header is hidden. Showing it again adds a single change,
  // not one for each value set meanwhile.
  header.SetTinySize(true);
  header.SetColor(0xFF112233);
  EXPECT_EQ(changes, 2);
  header.SetVisible(true);
  EXPECT_EQ(changes, 3);

  // Updates nest: the inner EndUpdate must stay silent, and the outer one announces both setters
  // as one change, taking the count from 3 to 4.
  header.BeginUpdate();
  header.BeginUpdate();
  header.SetButtons({hbClose, hbMinimize});
  header.SetEnabled(false);
  header.EndUpdate();
  EXPECT_EQ(changes, 3);
  header.EndUpdate();
  EXPECT_EQ(changes, 4);
  header.BeginUpdate();
  header.EndUpdate(); // nothing changed inside
  EXPECT_EQ(changes, 4);
}

TEST(PanelHeader, AssignCopiesAllButTheColourInOneChange) {
  TPanelHeader source;
  source.SetButtons({hbMaximize});
  source.SetEnabled(false);
  source.SetPosition(hpLeft);
  source.SetTinySize(true);
  source.SetColor(0xFF010203);
  TPanelHeader target;
  int changes = 0;
  target.OnChange = [&] { ++changes; };
  // Four properties differ here, yet OnChange fires once. The source's 0xFF010203 does not come
  // across: the target reads kNoColor afterwards.
  target.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.Buttons(), THeaderButtons{hbMaximize});
  EXPECT_FALSE(target.Enabled());
  EXPECT_EQ(target.Position(), hpLeft);
  EXPECT_TRUE(target.TinySize());
  EXPECT_EQ(target.Color(), TPanelHeader::kNoColor);
}

TEST(CaptionLayout, TopAndLeftBars) {
  TPanelHeader header;
  header.SetButtons({hbClose, hbMaximize, hbMinimize});
  TCaptionLayout top = LayoutCaption({200, 100}, kPadding, header, true, {10, 10});
  EXPECT_EQ(top.Header, TRect(8, 8, 192, 29));
  // Buttons are 18 x 18 and run inwards from the far end, close first: 192 - 18 = 174, then 156,
  // then 138. In the 21-pixel bar they sit one pixel down, at 8 + 1 = 9.
  EXPECT_EQ(top.Buttons[hbClose], TRect(174, 9, 192, 27));
  EXPECT_EQ(top.Buttons[hbMaximize], TRect(156, 9, 174, 27));
  EXPECT_EQ(top.Buttons[hbMinimize], TRect(138, 9, 156, 27));
  // The icon starts 4 pixels into the bar and is centred across it: 8 + (21 - 10) / 2 = 13 in
  // whole pixels. The text starts 8 pixels after the icon and ends where the innermost button
  // begins.
  EXPECT_EQ(top.Icon, TRect(12, 13, 22, 23));
  EXPECT_EQ(top.Text, TRect(30, 8, 138, 29));

  // The left bar is the top one turned: its far end, with the buttons, at the top.
  header.SetPosition(hpLeft);
  // Width and height are swapped as well, so a position x along the top bar becomes y = 200 - x:
  // the close button's 174 to 192 turns into 8 to 26, and the text's 30 to 138 into 62 to 170.
  TCaptionLayout left = LayoutCaption({100, 200}, kPadding, header, true, {10, 10});
  EXPECT_EQ(left.Header, TRect(8, 8, 29, 192));
  EXPECT_EQ(left.Buttons[hbClose], TRect(9, 8, 27, 26));
  EXPECT_EQ(left.Buttons[hbMaximize], TRect(9, 26, 27, 44));
  EXPECT_EQ(left.Icon, TRect(13, 178, 23, 188));
  EXPECT_EQ(left.Text, TRect(8, 62, 29, 170));
}

TEST(CaptionLayout, TinyBarHasNoTextNorIcon) {
  TPanelHeader header;
  header.SetTinySize(true);
  const TCaptionLayout layout = LayoutCaption({200, 100}, kPadding, header, true, {10, 10});
  EXPECT_EQ(layout.Header, TRect(8, 8, 192, 13));
  // A tiny bar's button fills the whole thickness and is 11 pixels long: 192 - 11 = 181. The
  // maximise rectangle is empty because the default header has only the close button.
  EXPECT_EQ(layout.Buttons[hbClose], TRect(181, 8, 192, 13));
  EXPECT_TRUE(layout.Buttons[hbMaximize].IsEmpty());
  EXPECT_TRUE(layout.Icon.IsEmpty());
  EXPECT_TRUE(layout.Text.IsEmpty());
  header.SetVisible(false);
  EXPECT_TRUE(LayoutCaption({200, 100}, kPadding, header, true, {10, 10}).Header.IsEmpty());
}

TEST(CaptionLayout, MinWinSizeAndClientRect) {
  TPanelHeader header;
  EXPECT_EQ(MinWinSize(kPadding, header, false, {10, 10}), TSize(38, 37));
  header.SetButtons({hbClose, hbMaximize, hbMinimize});
  // Across the bar the least size is 16 + 21 = 37. Along it, 92 is 16 of frame, 54 for three
  // buttons and the 22 pixels up to where the text starts after the icon. A left bar swaps the
  // two.
  EXPECT_EQ(MinWinSize(kPadding, header, true, {10, 10}), TSize(92, 37));
  header.SetPosition(hpLeft);
  EXPECT_EQ(MinWinSize(kPadding, header, true, {10, 10}), TSize(37, 92));
  // The bar's thickness comes off after the padding, on the bar's own side: 8 + 21 = 29 here, 8 +
  // 5 = 13 for the tiny top bar below.
  EXPECT_EQ(CaptionClientRect({100, 200}, kPadding, header), TRect(29, 8, 92, 192));
  header.SetPosition(hpTop);
  header.SetTinySize(true);
  EXPECT_EQ(CaptionClientRect({100, 200}, kPadding, header), TRect(8, 13, 92, 192));
  // Each dimension is raised on its own: 10 becomes 38, while 100 already suffices.
  EXPECT_EQ(LimitSize({10, 100}, {38, 37}), TSize(38, 100));
}

TEST(StatusChanges, EachStateToEachWithTopAndLeftBars) {
  const TRect available(0, 0, 400, 300);
  const TSize minSize{38, 37};
  constexpr int kBar = 21;
  constexpr int kFrame = 16;
  struct Case {
    const char* name;
    THeaderPosition position;
    TWindowState from, to;
    TRect bounds, normalRect;
    int clientSize;
    TRect expectedBounds, expectedNormal;
    int expectedClientSize;
  };
  const TRect normal(50, 40, 250, 190);
  const TRect none;
  // Leaving the normal state saves the bounds and client size; leaving the other states passes the
  // saved values through, so the maximised 400 x 300 does not replace them. Minimising keeps the
  // top or left edge, unless the far edge touches that of the available area: then the far edge
  // stays, giving 300 - 37 = 263 or 400 - 38 = 362. A change to the same state saves nothing.
  const Case cases[] = {
      {"top normal to maximised", hpTop, wsNormal, wsMaximized, normal, none, 0, available, normal,
       134},
      {"top normal to minimised",
       hpTop,
       wsNormal,
       wsMinimized,
       normal,
       none,
       0,
       {50, 40, 250, 77},
       normal,
       134},
      {"top maximised to normal", hpTop, wsMaximized, wsNormal, available, normal, 134, normal,
       normal, 134},
      {"top maximised to minimised keeps the bottom",
       hpTop,
       wsMaximized,
       wsMinimized,
       available,
       normal,
       134,
       {0, 263, 400, 300},
       normal,
       134},
      {"top minimised to normal",
       hpTop,
       wsMinimized,
       wsNormal,
       {50, 40, 250, 77},
       normal,
       134,
       normal,
       normal,
       134},
      {"top minimised to maximised",
       hpTop,
       wsMinimized,
       wsMaximized,
       {50, 40, 250, 77},
       normal,
       134,
       available,
       normal,
       134},
      {"top same state", hpTop, wsNormal, wsNormal, normal, none, 0, normal, none, 0},
      {"top on the bottom edge",
       hpTop,
       wsNormal,
       wsMinimized,
       {50, 150, 250, 300},
       none,
       0,
       {50, 263, 250, 300},
       {50, 150, 250, 300},
       134},
      {"top back on the bottom edge",
       hpTop,
       wsMinimized,
       wsNormal,
       {50, 263, 250, 300},
       {50, 150, 250, 300},
       134,
       {50, 150, 250, 300},
       {50, 150, 250, 300},
       134},
      {"left normal to maximised", hpLeft, wsNormal, wsMaximized, normal, none, 0, available,
       normal, 184},
      {"left normal to minimised",
       hpLeft,
       wsNormal,
       wsMinimized,
       normal,
       none,
       0,
       {50, 40, 88, 190},
       normal,
       184},
      {"left maximised to normal", hpLeft, wsMaximized, wsNormal, available, normal, 184, normal,
       normal, 184},
      {"left maximised to minimised keeps the right",
       hpLeft,
       wsMaximized,
       wsMinimized,
       available,
       normal,
       184,
       {362, 0, 400, 300},
       normal,
       184},
      {"left minimised to normal",
       hpLeft,
       wsMinimized,
       wsNormal,
       {50, 40, 88, 190},
       normal,
       184,
       normal,
       normal,
       184},
      {"left minimised to maximised",
       hpLeft,
       wsMinimized,
       wsMaximized,
       {50, 40, 88, 190},
       normal,
       184,
       available,
       normal,
       184},
      {"left on the right edge",
       hpLeft,
       wsNormal,
       wsMinimized,
       {200, 40, 400, 190},
       none,
       0,
       {362, 40, 400, 190},
       {200, 40, 400, 190},
       184},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStatusChange change;
    change.From = c.from;
    change.To = c.to;
    change.Bounds = c.bounds;
    change.Available = available;
    const int extent = c.position == hpTop ? c.bounds.Height() : c.bounds.Width();
    // The normal rectangle with a top bar gives 150 - 16 - 21 = 113, and the expected client size
    // of 134 is that plus the bar. A minimised one gives 37 - 16 - 21 = 0.
    change.ClientExtent = std::max(0, extent - kFrame - kBar);
    change.BarExtent = kBar;
    change.Position = c.position;
    // A left bar's least width is its thickness and frame, one more than the bar itself.
    change.MinSize = c.position == hpTop ? minSize : TSize(kFrame + kBar + 1, 38);
    change.NormalRect = c.normalRect;
    change.ClientSize = c.clientSize;
    const TStatusResult result = ChangeStatus(change);
    EXPECT_EQ(result.Bounds, c.expectedBounds);
    EXPECT_EQ(result.NormalRect, c.expectedNormal);
    EXPECT_EQ(result.ClientSize, c.expectedClientSize);
  }
}

TEST(StatusChanges, NormalBoundsOfEachState) {
  const TRect bounds(50, 40, 250, 77);
  const TRect saved(1, 2, 3, 4);
  EXPECT_EQ(NormalBounds(wsNormal, bounds, saved, 134, hpTop), bounds);
  EXPECT_EQ(NormalBounds(wsMaximized, bounds, saved, 134, hpTop), saved);
  // For a minimised control the saved rectangle is not used: the current bounds keep their left
  // top corner and take the saved client size as their extent, 40 + 134 = 174 downwards, or 50 +
  // 100 = 150 across for a left bar.
  EXPECT_EQ(NormalBounds(wsMinimized, bounds, saved, 134, hpTop), TRect(50, 40, 250, 174));
  EXPECT_EQ(NormalBounds(wsMinimized, bounds, saved, 100, hpLeft), TRect(50, 40, 150, 77));
}

TEST(HeaderActions, ButtonsAndDoubleClicks) {
  EXPECT_EQ(ButtonAction(hbClose, true, wsNormal), haClose);
  EXPECT_EQ(ButtonAction(hbClose, false, wsNormal), haNone);
  EXPECT_EQ(ButtonAction(hbMaximize, true, wsNormal), haMaximize);
  EXPECT_EQ(ButtonAction(hbMaximize, true, wsMaximized), haRestore);
  // Each button restores only from its own state, so maximise on a minimised control goes straight
  // to maximised.
  EXPECT_EQ(ButtonAction(hbMaximize, true, wsMinimized), haMaximize);
  EXPECT_EQ(ButtonAction(hbMinimize, true, wsMinimized), haRestore);
  EXPECT_EQ(ButtonAction(hbMinimize, true, wsMaximized), haMinimize);

  TPanelHeader header;
  EXPECT_EQ(DoubleClickAction(true, header, false, wsNormal), haClose);
  EXPECT_EQ(DoubleClickAction(true, header, true, wsNormal), haNone);   // the icon has its handler
  EXPECT_EQ(DoubleClickAction(false, header, false, wsNormal), haNone); // no maximise button
  // Restoring from minimised needs no maximise button, unlike the maximising refused just above.
  EXPECT_EQ(DoubleClickAction(false, header, false, wsMinimized), haRestore);
  header.SetButtons({hbMaximize});
  EXPECT_EQ(DoubleClickAction(true, header, false, wsNormal), haNone); // no close button
  EXPECT_EQ(DoubleClickAction(false, header, false, wsNormal), haMaximize);
  EXPECT_EQ(DoubleClickAction(false, header, false, wsMaximized), haRestore);
  header.SetButtons({hbClose});
  // The close button is back, so the haNone that follows comes from the disabled header alone.
  header.SetEnabled(false);
  EXPECT_EQ(DoubleClickAction(true, header, false, wsNormal), haNone);
}

// In both runs the look after the first tick is inactive and then alternates. Five ticks therefore
// end inactive; a complete control needs a sixth to end active again.
TEST(FlashCounter, FiveTicksOrSixWhenComplete) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    TFlashCounter flash;
    EXPECT_EQ(flash.LooksActive(complete), complete);
    flash.Start(complete);
    int ticks = 0;
    std::vector<bool> looks;
    bool running = true;
    while (running) {
      running = flash.Tick();
      ++ticks;
      looks.push_back(flash.LooksActive(complete));
    }
    EXPECT_EQ(ticks, complete ? 6 : 5);
    // The look alternates from the first tick on and ends as it began.
    for (size_t i = 1; i < looks.size(); ++i)
      EXPECT_NE(looks[i], looks[i - 1]);
    EXPECT_EQ(looks.back(), complete);
    // Stop tells whether a flash was still running: false here, after it ran out, but true below
    // after one tick, where it also returns the count to 0.
    EXPECT_FALSE(flash.Stop());
  }
  TFlashCounter flash;
  flash.Start(false);
  flash.Tick();
  EXPECT_TRUE(flash.Stop());
  EXPECT_EQ(flash.Count(), 0);
}

TEST(CaptionButtonColours, ByStateLookAndSize) {
  struct Case {
    THeaderButton button;
    TButtonState state;
    bool active, tiny;
    TButtonColors expected;
  };
  // For maximise and minimise, activity swaps the normal and hot fills: hot is 0xFF87CEFA when
  // inactive and 0xFFADD8E6 when active. Pressed rows use the fill of the normal state. Disabled
  // greys out a full-size button, but the tiny minimise button keeps its own colour even then.
  const Case cases[] = {
      {hbClose, bsNormal, false, false, {0xFFDC143C, 0xFFD3D3D3}},
      {hbClose, bsHot, true, false, {0xFFFF0000, 0xFFD3D3D3}},
      {hbClose, bsPressed, false, false, {0xFFDC143C, 0xFFD3D3D3}},
      {hbClose, bsDisabled, false, false, {0xFF808080, 0xFF696969}},
      {hbMaximize, bsNormal, false, false, {0xFFADD8E6, 0xFF696969}},
      {hbMaximize, bsHot, false, false, {0xFF87CEFA, 0xFF696969}},
      {hbMinimize, bsNormal, true, false, {0xFF87CEFA, 0xFF696969}},
      {hbMinimize, bsHot, true, false, {0xFFADD8E6, 0xFF696969}},
      {hbMinimize, bsPressed, true, false, {0xFF87CEFA, 0xFF696969}},
      {hbMinimize, bsDisabled, true, false, {0xFF808080, 0xFF696969}},
      {hbClose, bsHot, false, true, {0xFFFF0000, 0xFFFFFFFF}},
      {hbMaximize, bsNormal, true, true, {0xFF008000, 0xFFFFFFFF}},
      {hbMinimize, bsDisabled, false, true, {0xFF0000FF, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.button) << int(c.state) << c.active << c.tiny);
    EXPECT_EQ(CaptionButtonColors(c.button, c.state, c.active, c.tiny), c.expected);
  }
  EXPECT_EQ(CaptionButtonText(hbMaximize), QString(QChar(0x25A2)));
}
