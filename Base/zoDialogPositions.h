#pragma once
// Where dialogs open and what they remember of it: the position store kept in the settings
// ("Dialogs" with one "Dialog" element per kind), the rules that restore a dialog's place
// and size from it, cascade copies of one kind, keep a place on its display, tell whether a
// dialog was left centred, and move popups into a display. Headless: the dialog view
// gathers the rectangles (screen pixels) and applies the answer. GUI thread only.
//
//   <Dialogs>
//     <Dialog Name="TdlgOrder" x="310" y="200" w="336" h="148" mainX="500" mainY="400"/>
//   </Dialogs>
// "x" and "y" are absent when the dialog was left centred; "mainX" and "mainY" (the main
// window's centre when the place was stored) when there was no main window.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include <QString>
#include <optional>
#include <vector>

// A missing attribute of the store.
constexpr int kNoPlaceValue = -32768;

struct TStoredPlace {
  int X = kNoPlaceValue;
  int Y = kNoPlaceValue;
  int W = kNoPlaceValue;
  int H = kNoPlaceValue;
  int MainX = kNoPlaceValue;
  int MainY = kNoPlaceValue;
};

// The program's position store.
class TDialogPositions {
 public:
  // The store becomes a copy of the child "Dialogs" of `settings`; none when either is
  // missing.
  void Load(const TXmlNode& settings);
  // Puts the store into `settings` as its "Dialogs" child, replacing an old one; nothing
  // without a store or an element.
  void Save(TXmlNode settings) const;
  bool HasStore() const { return bool(fDoc.DocumentElement()); }

  // The "Dialog" element of the kind; with `create` the store and the element are made
  // when missing, otherwise none.
  TXmlNode Node(const QString& name, bool create);
  TStoredPlace Read(const QString& name) const;
  // A dialog left where the user put it: "x", "y", "w", "h", and the main window's centre
  // (removed without a main window).
  void WritePlace(const QString& name, const TRect& bounds,
                  const std::optional<TPoint>& mainCentre);
  // A dialog left centred: "x" and "y" go from an existing element; the size stays.
  void WriteCentred(const QString& name);

 private:
  TXmlDocument fDoc;
};

TDialogPositions& DialogPositions();

// What a dialog's first show knows about its place.
struct TRestoreRequest {
  TSize Size;            // the dialog's current size
  bool Sizeable = false; // its border lets the user resize it
  // The bounds of another visible dialog of the same kind, when one is open.
  std::optional<TRect> OpenCopy;
  TStoredPlace Stored;
  // The main window's bounds, when there is one.
  std::optional<TRect> MainBounds;
  // Every other visible dialog of the same kind.
  std::vector<TRect> OthersOfKind;
  // What the dialog is centred on when the stored place cannot be used.
  std::optional<TRect> CentreReference;
};

struct TRestoreAnswer {
  // The bounds to take; none: the place was not restored and the dialog is placed as
  // usual (with Size).
  std::optional<TRect> Bounds;
  // The size to take either way: the stored one for a sizeable dialog.
  TSize Size;
};

TRestoreAnswer RestoreDialogPlace(const TRestoreRequest& request, const IScreens& screens);

// Moves `rect` by 24 pixels right and down while its top-left corner falls into the same
// 3-pixel cell as one of `others`, then answers whether more than a quarter of it lies on
// the work area of its display.
bool CascadeDialogPlace(TRect& rect, const std::vector<TRect>& others, const IScreens& screens);

// Whether the centre of `bounds` is within one pixel of the rounded centre of `reference`
// on both axes.
bool IsCentredOn(const TRect& bounds, const TRect& reference);

// Moves `rect` into `area`: left to end at its right edge, else right to start at its left
// edge, and the same vertically. The size stays, except that with `fitSize` a rectangle that
// has to move gets at most the area's extent on that axis.
TRect FitRectToArea(TRect rect, const TRect& area, bool fitSize);
// The same into the work area of the display that holds `point`.
TRect FitPopupToDisplay(const TRect& rect, TPoint point, bool fitSize, const IScreens& screens);
