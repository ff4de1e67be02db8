#pragma once
// The rules of the caption panel without widgets: the caption bar's options and where its
// icon, text and buttons lie, the panel's least size, the moves between normal, maximised
// and minimised state, what clicks on the bar do, the flash counter and the colours.
//
// Geometry is in whole pixels: layouts in the panel's own coordinates, bounds in the
// parent's. A left caption bar is the top one turned a quarter to the left: its far end
// (where the buttons sit) is at the top, and its text reads upwards.

#include "libraries/TarvoControls/Source/BorderControlModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

using TAlphaColor = uint32_t;

// A set of the values of a small enumeration (values 0..31).
template <typename E> class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E value : values)
      fBits |= Bit(value);
  }
  constexpr bool Contains(E value) const { return (fBits & Bit(value)) != 0; }
  constexpr void Include(E value) { fBits |= Bit(value); }
  constexpr void Exclude(E value) { fBits &= ~Bit(value); }
  friend constexpr bool operator==(const TEnumSet&, const TEnumSet&) = default;

 private:
  static constexpr uint32_t Bit(E value) { return uint32_t(1) << unsigned(value); }
  uint32_t fBits = 0;
};

enum THeaderButton : uint8_t { hbClose, hbMaximize, hbMinimize };
using THeaderButtons = TEnumSet<THeaderButton>;
inline constexpr std::array<THeaderButton, 3> kHeaderButtons = {hbClose, hbMaximize, hbMinimize};

enum THeaderPosition : uint8_t { hpTop, hpLeft };
enum TPanelOption : uint8_t { poMoveable, poSizeable };
using TPanelOptions = TEnumSet<TPanelOption>;
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

// The caption bar's options. Every change raises OnChange (a change while the bar is hidden
// only when it is the visibility itself); changes inside BeginUpdate/EndUpdate are held back
// and raise one OnChange at the outermost EndUpdate.
class TPanelHeader {
 public:
  // The colour that leaves the bar unfilled (the panel's own look shows through).
  static constexpr TAlphaColor kNoColor = 0x20000000;

  THeaderButtons Buttons() const { return fButtons; }
  void SetButtons(THeaderButtons value);
  TAlphaColor Color() const { return fColor; }
  void SetColor(TAlphaColor value);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  THeaderPosition Position() const { return fPosition; }
  void SetPosition(THeaderPosition value);
  bool TinySize() const { return fTinySize; }
  void SetTinySize(bool value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);

  // The side of a caption button and the height of a full-size bar.
  int BtnSize() const { return fBtnSize; }
  int SysSize() const { return fSysSize; }
  // The bar's thickness: 5 for a tiny bar.
  int HeaderSize() const { return fTinySize ? 5 : fSysSize; }

  void BeginUpdate();
  void EndUpdate();
  // Takes the buttons, enabled state, position, size and visibility of `source` in one
  // change; the colour stays.
  void Assign(const TPanelHeader& source);

  std::function<void()> OnChange;

 private:
  void Changed();
  template <typename T> void Store(T& field, T value);

  THeaderButtons fButtons{hbClose};
  TAlphaColor fColor = kNoColor;
  bool fEnabled = true;
  THeaderPosition fPosition = hpTop;
  bool fTinySize = false;
  bool fVisible = true;
  int fBtnSize = 18;
  int fSysSize = 21;
  int fIsLocked = 0;
  int fChangeNo = 0;
};

// Where the parts of the caption bar lie in the panel; empty rectangles for hidden parts.
struct TCaptionLayout {
  TRect Header;
  std::array<TRect, 3> Buttons; // by THeaderButton
  TRect Icon;
  TRect Text;
};

// The bar's length: the panel's inner width (top bar) or height (left bar).
int BarLength(TSize panelSize, const TPadding& padding, THeaderPosition position);
// The parts in bar coordinates: X along the bar from its near end (the left end of a top
// bar, the bottom end of a left one), Y across it; Header is (0, 0, length, HeaderSize).
TCaptionLayout LayoutBar(int length, const TPanelHeader& header, bool hasIcon, TSize iconSize);
// A rectangle of the bar in the panel: the bar lies inside the padding, along the top edge
// or up the left edge.
TRect BarToPanel(const TRect& rect, TSize panelSize, const TPadding& padding,
                 THeaderPosition position);
// The parts in the panel's coordinates.
TCaptionLayout LayoutCaption(TSize panelSize, const TPadding& padding, const TPanelHeader& header,
                             bool hasIcon, TSize iconSize);
// The bar's thickness across the panel: HeaderSize, 0 while the bar is hidden.
int HeaderExtent(const TPanelHeader& header);
// The least size of the panel: its padding and a bar that shows its buttons and icon.
TSize MinWinSize(const TPadding& padding, const TPanelHeader& header, bool hasIcon, TSize iconSize);
// The client area: the inner rectangle less the bar.
TRect CaptionClientRect(TSize panelSize, const TPadding& padding, const TPanelHeader& header);
// A proposed size raised to the least one.
TSize LimitSize(TSize proposed, TSize minimum);

// A change of state. Bounds, Available (the parent's client area), NormalRect in the
// parent's coordinates; extents along the header axis (heights for a top bar, widths for a
// left one).
struct TStatusChange {
  TWindowState From = wsNormal;
  TWindowState To = wsNormal;
  TRect Bounds;
  TRect Available;
  int ClientExtent = 0; // of the client area
  int BarExtent = 0;    // of the caption bar
  THeaderPosition Position = hpTop;
  TSize MinSize;
  TRect NormalRect; // saved when the panel left the normal state
  int ClientSize = 0;
};

struct TStatusResult {
  TRect Bounds;
  TRect NormalRect;
  int ClientSize = 0;
};

// Leaving the normal state saves the bounds and the client and bar extent; maximising takes
// the available space; minimising shrinks to the bar and frame (not below MinSize); restoring
// from minimised gives back the saved extent, from maximised the saved bounds. A panel whose
// bottom edge (right edge with a left bar) lies on that edge of the available space keeps
// that edge while it shrinks or grows; otherwise its top-left corner stays.
TStatusResult ChangeStatus(const TStatusChange& change);
// The bounds the panel has in the normal state: for a minimised panel its bounds with the
// extent along the header axis that restoring gives back (`normalExtent`: the saved client
// and bar extent and the frame).
TRect NormalBounds(TWindowState status, const TRect& bounds, const TRect& normalRect,
                   int normalExtent, THeaderPosition position);

// What a click on the caption bar asks for.
enum THeaderAction : uint8_t { haNone, haClose, haMaximize, haMinimize, haRestore };

THeaderAction ButtonAction(THeaderButton button, bool headerEnabled, TWindowState status);
// A double click on the icon closes (unless the icon click has its own handler); elsewhere
// it maximises a normal panel that has the maximise button and restores any other.
THeaderAction DoubleClickAction(bool onIcon, const TPanelHeader& header, bool hasIconClickHandler,
                                TWindowState status);

// The ticks of a flash: 5, or 6 when the panel holds the focus of the active window, so that
// the look alternates and ends where it started.
class TFlashCounter {
 public:
  void Start(bool complete) { fCount = complete ? 6 : 5; }
  // One tick; false when the flash is over.
  bool Tick();
  // Ends a flash; true when one was running.
  bool Stop();
  int Count() const { return fCount; }
  // The panel looks active when holding the active focus differs from an odd count.
  bool LooksActive(bool complete) const { return complete != (fCount % 2 == 1); }

 private:
  int fCount = 0;
};

inline constexpr TAlphaColor kActivePanelColor = 0xFF87CEFA;   // light sky blue
inline constexpr TAlphaColor kInactivePanelColor = 0xFFADD8E6; // light blue
inline constexpr TAlphaColor kRedFrameColor = 0xFFFF0000;

enum TButtonState : uint8_t { bsNormal, bsHot, bsPressed, bsDisabled };

struct TButtonColors {
  TAlphaColor Background = 0;
  TAlphaColor Foreground = 0;

  friend constexpr bool operator==(const TButtonColors&, const TButtonColors&) = default;
};

TButtonColors CaptionButtonColors(THeaderButton button, TButtonState state, bool looksActive,
                                  bool tinySize);
// The text a caption button shows as its name: "x", "\u25A2", "_".
QString CaptionButtonText(THeaderButton button);
