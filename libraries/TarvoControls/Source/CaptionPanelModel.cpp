/*
 * Works out where a caption bar's parts lie, what bounds a change of state gives and what a click
 * asks for, without touching a widget. LayoutBar places the parts along a flat bar, and
 * LayoutCaption passes each rectangle through BarToPanel, so top and left bars share one
 * calculation. MinWinSize adds up the same lengths as LayoutBar, so the two must change together.
 * TPanelHeader and TFlashCounter hold state; the free functions work from their arguments alone.
 */
#include "libraries/TarvoControls/Source/CaptionPanelModel.h"

#include <algorithm>

// An equal value returns early and raises nothing. While the bar is hidden a new value is kept
// silently, and the later SetVisible(true) raises the change that brings it into view.
template <typename T> void TPanelHeader::Store(T& field, T value) {
  if (field == value)
    return;
  field = value;
  if (fVisible)
    Changed();
}

void TPanelHeader::SetButtons(THeaderButtons value) {
  Store(fButtons, value);
}
void TPanelHeader::SetColor(TAlphaColor value) {
  Store(fColor, value);
}
void TPanelHeader::SetEnabled(bool value) {
  Store(fEnabled, value);
}
void TPanelHeader::SetPosition(THeaderPosition value) {
  Store(fPosition, value);
}
void TPanelHeader::SetTinySize(bool value) {
  Store(fTinySize, value);
}

// Does not go through Store, which tests fVisible after writing the field and would therefore stay
// silent when the bar is being hidden.
void TPanelHeader::SetVisible(bool value) {
  if (fVisible == value)
    return;
  fVisible = value;
  Changed();
}

// Calls nest: changes are only counted until the same number of EndUpdate calls has brought
// fIsLocked back to 0.
void TPanelHeader::BeginUpdate() {
  ++fIsLocked;
}

void TPanelHeader::EndUpdate() {
  --fIsLocked;
  // A block in which no value really changed leaves fChangeNo at 0 and raises nothing.
  if (fIsLocked == 0 && fChangeNo > 0)
    Changed();
}

void TPanelHeader::Assign(const TPanelHeader& source) {
  if (&source == this)
    return;
  // The lock merges the setters into one OnChange. If this bar is hidden and the source visible,
  // the earlier setters count nothing and SetVisible alone supplies the change; between two hidden
  // bars the values are copied silently.
  BeginUpdate();
  SetButtons(source.fButtons);
  SetEnabled(source.fEnabled);
  SetPosition(source.fPosition);
  SetTinySize(source.fTinySize);
  SetVisible(source.fVisible);
  EndUpdate();
}

void TPanelHeader::Changed() {
  if (fIsLocked > 0) {
    ++fChangeNo;
    return;
  }
  // Cleared before the handler runs, so a BeginUpdate/EndUpdate pair inside the handler does not
  // raise the old changes again.
  fChangeNo = 0;
  if (OnChange)
    OnChange();
}

namespace {

// Parts of the bar in bar coordinates: S along the bar from its near end (left for a top
// bar, bottom for a left one), T across it.
constexpr int kIconGap = 8; // between the icon and the text
constexpr int kNearGap = 4; // before the icon (or the text)
constexpr int kTinyButton = 11;

int ButtonLength(const TPanelHeader& header) {
  return header.TinySize() ? kTinyButton : header.BtnSize();
}

// A tiny button fills the bar's whole thickness of 5; a full-size one of 18 is centred in the
// bar's 21.
int ButtonThickness(const TPanelHeader& header) {
  return header.TinySize() ? header.HeaderSize() : header.BtnSize();
}

// Shared by LayoutBar and MinWinSize, so that space is reserved for the icon exactly when it is
// laid out.
bool ShowsIcon(const TPanelHeader& header, bool hasIcon) {
  return hasIcon && !header.TinySize();
}

int VisibleButtons(const TPanelHeader& header) {
  int count = 0;
  for (THeaderButton button : kHeaderButtons)
    count += header.Buttons().Contains(button) ? 1 : 0;
  return count;
}

} // namespace

int HeaderExtent(const TPanelHeader& header) {
  return header.Visible() ? header.HeaderSize() : 0;
}

// Neither direction subtracts the bar's own thickness, because the bar runs the full inner length.
int BarLength(TSize panelSize, const TPadding& padding, THeaderPosition position) {
  return position == hpTop ? panelSize.Width - padding.Left - padding.Right
                           : panelSize.Height - padding.Top - padding.Bottom;
}

TCaptionLayout LayoutBar(int length, const TPanelHeader& header, bool hasIcon, TSize iconSize) {
  TCaptionLayout layout;
  if (!header.Visible())
    return layout;
  const int thickness = header.HeaderSize();
  layout.Header = TRect(0, 0, length, thickness);

  // Buttons from the far end: close outermost, then maximise, then minimise.
  const int buttonLength = ButtonLength(header);
  const int buttonThickness = ButtonThickness(header);
  const int buttonT = (thickness - buttonThickness) / 2;
  // The far edge of the next button. With length 200 and full-size buttons, close takes 182 to 200
  // and maximise 164 to 182; a button missing from the set leaves no gap, as the next one moves
  // outwards.
  int far = length;
  for (THeaderButton button : kHeaderButtons) {
    if (!header.Buttons().Contains(button))
      continue;
    layout.Buttons[button] = TRect(far - buttonLength, buttonT, far, buttonT + buttonThickness);
    far -= buttonLength;
  }

  // The near edge of the next part. A 10-pixel icon takes 4 to 14, and the text then starts at 22.
  int near = kNearGap;
  if (ShowsIcon(header, hasIcon)) {
    const int iconT = (thickness - iconSize.Height) / 2;
    layout.Icon = TRect(near, iconT, near + iconSize.Width, iconT + iconSize.Height);
    near += iconSize.Width + kIconGap;
  }
  // The text gets what remains between icon and buttons. When nothing remains its rectangle stays
  // empty instead of turning inside out.
  if (!header.TinySize() && far > near)
    layout.Text = TRect(near, 0, far, thickness);
  return layout;
}

TRect BarToPanel(const TRect& rect, TSize panelSize, const TPadding& padding,
                 THeaderPosition position) {
  // Hidden parts must stay empty; shifting them by the padding would give them a position.
  if (rect.IsEmpty())
    return {};
  if (position == hpTop) {
    TRect moved = rect;
    moved.Offset(padding.Left, padding.Top);
    return moved;
  }
  // The bar runs upwards from the inner bottom edge, so the far end becomes the top. In a panel
  // 100 high without padding, a close button at (82, 1, 100, 19) lands at (1, 0, 19, 18).
  const int base = panelSize.Height - padding.Bottom;
  return {padding.Left + rect.Top, base - rect.Right, padding.Left + rect.Bottom, base - rect.Left};
}

TCaptionLayout LayoutCaption(TSize panelSize, const TPadding& padding, const TPanelHeader& header,
                             bool hasIcon, TSize iconSize) {
  TCaptionLayout layout =
      LayoutBar(BarLength(panelSize, padding, header.Position()), header, hasIcon, iconSize);
  const auto toPanel = [&](TRect& rect) {
    rect = BarToPanel(rect, panelSize, padding, header.Position());
  };
  toPanel(layout.Header);
  for (TRect& button : layout.Buttons)
    toPanel(button);
  toPanel(layout.Icon);
  toPanel(layout.Text);
  return layout;
}

TSize MinWinSize(const TPadding& padding, const TPanelHeader& header, bool hasIcon,
                 TSize iconSize) {
  int along = 0;
  int across = 0;
  if (header.Visible()) {
    // The caption text is not counted. With only a close button and a 10-pixel icon this is 4 + 18
    // + 18 = 40, the length at which LayoutBar leaves no room for text.
    along = kNearGap + VisibleButtons(header) * ButtonLength(header);
    if (ShowsIcon(header, hasIcon))
      along += iconSize.Width + kIconGap;
    across = header.HeaderSize();
  }
  if (header.Position() == hpTop)
    return {padding.Left + padding.Right + along, padding.Top + padding.Bottom + across};
  return {padding.Left + padding.Right + across, padding.Top + padding.Bottom + along};
}

TRect CaptionClientRect(TSize panelSize, const TPadding& padding, const TPanelHeader& header) {
  TRect client(padding.Left, padding.Top, panelSize.Width - padding.Right,
               panelSize.Height - padding.Bottom);
  if (header.Position() == hpTop)
    client.Top += HeaderExtent(header);
  else
    client.Left += HeaderExtent(header);
  return client;
}

TSize LimitSize(TSize proposed, TSize minimum) {
  return {std::max(proposed.Width, minimum.Width), std::max(proposed.Height, minimum.Height)};
}

TStatusResult ChangeStatus(const TStatusChange& change) {
  TStatusResult result{change.Bounds, change.NormalRect, change.ClientSize};
  if (change.From == change.To)
    return result;
  const bool top = change.Position == hpTop;
  const TRect& bounds = change.Bounds;
  const int extent = top ? bounds.Height() : bounds.Width();
  // The frame is whatever the extent holds besides client area and bar: 200 high with a client
  // area of 170 and a bar of 21 gives 9.
  const int frame = extent - change.ClientExtent - change.BarExtent;
  const int minimum = top ? change.MinSize.Height : change.MinSize.Width;
  // Saved only on leaving the normal state, so going from minimised to maximised does not
  // overwrite the normal bounds with minimised ones.
  if (change.From == wsNormal) {
    result.NormalRect = bounds;
    result.ClientSize = change.ClientExtent + change.BarExtent;
  }

  if (change.To == wsMaximized) {
    result.Bounds = change.Available;
    return result;
  }
  if (change.From == wsMaximized && change.To == wsNormal) {
    result.Bounds = result.NormalRect;
    return result;
  }
  // Minimising, or restoring a minimised panel: only the extent along the header axis.
  const int newExtent = change.To == wsMinimized ? std::max(change.BarExtent + frame, minimum)
                                                 : std::max(result.ClientSize + frame, minimum);
  TRect next = bounds;
  if (top) {
    // The edges must match exactly. A panel from 100 to 300 in a space ending at 300 shrinks to
    // 270 to 300; ending at 299 it would stay at the top, 100 to 130.
    if (bounds.Bottom == change.Available.Bottom)
      next.Top = bounds.Bottom - newExtent;
    else
      next.Bottom = bounds.Top + newExtent;
  } else {
    if (bounds.Right == change.Available.Right)
      next.Left = bounds.Right - newExtent;
    else
      next.Right = bounds.Left + newExtent;
  }
  result.Bounds = next;
  return result;
}

TRect NormalBounds(TWindowState status, const TRect& bounds, const TRect& normalRect,
                   int normalExtent, THeaderPosition position) {
  switch (status) {
  case wsMaximized:
    return normalRect;
  // Starts from the current bounds, not the saved rectangle, as ChangeStatus does when it restores
  // a minimised panel.
  case wsMinimized: {
    TRect rect = bounds;
    if (position == hpTop)
      rect.Bottom = rect.Top + normalExtent;
    else
      rect.Right = rect.Left + normalExtent;
    return rect;
  }
  case wsNormal:
    break;
  }
  return bounds;
}

// A button whose state is already reached restores instead, so maximise and minimise act as
// toggles.
THeaderAction ButtonAction(THeaderButton button, bool headerEnabled, TWindowState status) {
  if (!headerEnabled)
    return haNone;
  switch (button) {
  case hbClose:
    return haClose;
  case hbMaximize:
    return status == wsMaximized ? haRestore : haMaximize;
  case hbMinimize:
    return status == wsMinimized ? haRestore : haMinimize;
  }
  return haNone;
}

THeaderAction DoubleClickAction(bool onIcon, const TPanelHeader& header, bool hasIconClickHandler,
                                TWindowState status) {
  // The icon is decided here completely: a double click on it never goes on to maximise or
  // restore.
  if (onIcon) {
    const bool closes = header.Visible() && header.Enabled() &&
                        header.Buttons().Contains(hbClose) && !hasIconClickHandler;
    return closes ? haClose : haNone;
  }
  if (status != wsNormal)
    return haRestore;
  return header.Buttons().Contains(hbMaximize) ? haMaximize : haNone;
}

// Returns false on the tick that reaches 0, and the count stays there on further ticks. From 5,
// four ticks return true and the fifth false.
bool TFlashCounter::Tick() {
  if (fCount > 0)
    --fCount;
  return fCount > 0;
}

// At a count of 0, LooksActive simply follows the focus, so stopping halfway leaves no inverted
// look behind.
bool TFlashCounter::Stop() {
  if (fCount <= 0)
    return false;
  fCount = 0;
  return true;
}

// The tables are indexed by the enum values, so their order must follow THeaderButton and
// TButtonState. Tiny buttons are told apart by colour alone and ignore the state; on the larger
// maximise and minimise buttons, hot borrows the panel colour of the opposite activity.
TButtonColors CaptionButtonColors(THeaderButton button, TButtonState state, bool looksActive,
                                  bool tinySize) {
  constexpr TAlphaColor kDisabled = 0xFF808080;
  constexpr TAlphaColor kDimGray = 0xFF696969;
  if (tinySize) {
    constexpr std::array<TAlphaColor, 3> kTiny = {0xFFFF0000, 0xFF008000, 0xFF0000FF};
    return {kTiny[button], 0xFFFFFFFF};
  }
  if (button == hbClose) {
    constexpr std::array<TAlphaColor, 4> kClose = {0xFFDC143C, 0xFFFF0000, 0xFFDC143C, kDisabled};
    return {kClose[state], state == bsDisabled ? kDimGray : 0xFFD3D3D3};
  }
  const TAlphaColor base = looksActive ? kActivePanelColor : kInactivePanelColor;
  const TAlphaColor hot = looksActive ? kInactivePanelColor : kActivePanelColor;
  const std::array<TAlphaColor, 4> kOther = {base, hot, base, kDisabled};
  return {kOther[state], kDimGray};
}

QString CaptionButtonText(THeaderButton button) {
  switch (button) {
  case hbClose:
    return QStringLiteral("x");
  case hbMaximize:
    return QString(QChar(0x25A2));
  case hbMinimize:
    return QStringLiteral("_");
  }
  return {};
}
