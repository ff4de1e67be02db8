/*
 * Keeps dialog places in an XML document of its own and turns a stored place, or that of an open
 * copy, into bounds that suit the present displays. Load copies the settings in, Read and the two
 * Write methods work on that copy, and Save puts it back, so a change reaches the settings only
 * with Save. RestoreDialogPlace decides where a dialog opens and passes each candidate through
 * CascadeDialogPlace. These placement rules take rectangles and displays as arguments and touch no
 * stored state.
 */
#include "Base/zoDialogPositions.h"

#include <QtMath>

namespace {

const QString kDialogs = QStringLiteral("Dialogs");
const QString kDialog = QStringLiteral("Dialog");
const QString kName = QStringLiteral("Name");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kW = QStringLiteral("w");
const QString kH = QStringLiteral("h");
const QString kMainX = QStringLiteral("mainX");
const QString kMainY = QStringLiteral("mainY");

// Copies of one kind open this far apart.
constexpr int kCascadeStep = 24;

// Values from -32767 up are real, so a dialog at x = -1500, on a display to the left, still has a
// place.
bool HasValue(int value) {
  return value >= kNoPlaceValue + 1;
}

// Widening before the multiplication avoids int overflow, also when CascadeDialogPlace multiplies
// the result by four.
long long Area(const TRect& rect) {
  return rect.IsEmpty() ? 0 : static_cast<long long>(rect.Width()) * rect.Height();
}

TPoint Centre(const TRect& rect) {
  return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2};
}

} // namespace

// --- TDialogPositions ---------------------------------------------------------------------

void TDialogPositions::Load(const TXmlNode& settings) {
  // Cleared first, so settings without the element leave no store rather than the previous one.
  fDoc = TXmlDocument();
  const TXmlNode dialogs = settings ? settings.Child(kDialogs) : TXmlNode();
  if (!dialogs)
    return;
  TXmlNode root = fDoc.SetDocumentElement(kDialogs);
  for (const TXmlNode& child : dialogs.Children())
    root.AppendCopy(child);
  for (const QString& name : dialogs.AttributeNames())
    root.SetAttribute(name, dialogs.Attribute(name));
}

void TDialogPositions::Save(TXmlNode settings) const {
  const TXmlNode store = fDoc.DocumentElement();
  if (!settings || !store)
    return;
  if (const TXmlNode old = settings.Child(kDialogs))
    settings.ReplaceChild(old, store);
  else
    settings.AppendCopy(store);
}

TXmlNode TDialogPositions::Node(const QString& name, bool create) {
  TXmlNode store = fDoc.DocumentElement();
  if (!store) {
    if (!create)
      return TXmlNode();
    store = fDoc.SetDocumentElement(kDialogs);
  }
  TXmlNode node = store.ChildByAttribute(kDialog, kName, name);
  if (!node && create) {
    node = store.AppendChild(kDialog);
    node.SetAttribute(kName, name);
  }
  return node;
}

TStoredPlace TDialogPositions::Read(const QString& name) const {
  const TXmlNode store = fDoc.DocumentElement();
  const TXmlNode node = store ? store.ChildByAttribute(kDialog, kName, name) : TXmlNode();
  TStoredPlace place;
  if (!node)
    return place;
  place.X = node.IntAttribute(kX, kNoPlaceValue);
  place.Y = node.IntAttribute(kY, kNoPlaceValue);
  place.W = node.IntAttribute(kW, kNoPlaceValue);
  place.H = node.IntAttribute(kH, kNoPlaceValue);
  place.MainX = node.IntAttribute(kMainX, kNoPlaceValue);
  place.MainY = node.IntAttribute(kMainY, kNoPlaceValue);
  return place;
}

void TDialogPositions::WritePlace(const QString& name, const TRect& bounds,
                                  const std::optional<TPoint>& mainCentre) {
  TXmlNode node = Node(name, true);
  node.SetIntAttribute(kX, bounds.Left);
  node.SetIntAttribute(kY, bounds.Top);
  node.SetIntAttribute(kW, bounds.Width());
  node.SetIntAttribute(kH, bounds.Height());
  if (mainCentre) {
    node.SetIntAttribute(kMainX, mainCentre->X);
    node.SetIntAttribute(kMainY, mainCentre->Y);
  } else {
    // Values left from an earlier write would make RestoreDialogPlace compare displays for a main
    // window that had no part in this place.
    node.RemoveAttribute(kMainX);
    node.RemoveAttribute(kMainY);
  }
}

void TDialogPositions::WriteCentred(const QString& name) {
  TXmlNode node = Node(name, false);
  if (!node)
    return;
  // Without these two RestoreDialogPlace finds no place, yet it still hands a sizeable dialog its
  // stored "w" and "h".
  node.RemoveAttribute(kX);
  node.RemoveAttribute(kY);
}

TDialogPositions& DialogPositions() {
  static TDialogPositions positions;
  return positions;
}

// --- Rules --------------------------------------------------------------------------------

bool CascadeDialogPlace(TRect& rect, const std::vector<TRect>& others, const IScreens& screens) {
  // Each move passes the corner of one copy; the loop ends after at most one move per copy.
  for (bool moved = true; moved;) {
    moved = false;
    for (const TRect& other : others) {
      // Integer division forms the cells: 300 and 302 both give 100, 303 gives 101. With copies at
      // (300, 200) and (324, 224), a dialog starting at (300, 200) ends at (348, 248).
      if (rect.Left / 3 == other.Left / 3 && rect.Top / 3 == other.Top / 3) {
        rect.Offset(kCascadeStep, kCascadeStep);
        moved = true;
        // The scan starts over, since the new corner may hit a copy that was already passed.
        break;
      }
    }
  }
  const TRect work = screens.DisplayOf(rect).WorkArea;
  // A 336 x 148 dialog covers 49728 pixels, so more than 12432 must be visible; an empty rectangle
  // fails.
  return 4 * Area(rect.Intersect(work)) > Area(rect);
}

TRestoreAnswer RestoreDialogPlace(const TRestoreRequest& request, const IScreens& screens) {
  TRestoreAnswer answer;
  answer.Size = request.Size;
  TRect place;
  bool found = false;
  // An open copy takes precedence over the stored place; a dialog of fixed size borrows only its
  // corner.
  if (request.OpenCopy) {
    place = *request.OpenCopy;
    found = true;
    if (!request.Sizeable)
      place = TRect(place.TopLeft(), request.Size);
  } else {
    const TStoredPlace& stored = request.Stored;
    found = HasValue(stored.X) && HasValue(stored.Y);
    // The place is the main window's display's only while the main window is still there.
    if (found && HasValue(stored.MainX) && HasValue(stored.MainY) && request.MainBounds)
      found = screens.ScreenAt({stored.MainX, stored.MainY}).Index ==
              screens.DisplayOf(*request.MainBounds).Index;
    TSize size = request.Size;
    if (request.Sizeable) {
      if (HasValue(stored.W) && stored.W > 0)
        size.Width = stored.W;
      if (HasValue(stored.H) && stored.H > 0)
        size.Height = stored.H;
    }
    // Set before `found` is tested, so the stored size survives a place that is missing or belongs
    // to another display.
    answer.Size = size;
    place = TRect::Bounds(stored.X, stored.Y, size.Width, size.Height);
  }
  if (!found)
    return answer;
  answer.Size = place.Size();
  if (CascadeDialogPlace(place, request.OthersOfKind, screens)) {
    answer.Bounds = place;
    return answer;
  }
  if (!request.CentreReference)
    return answer;
  // The fallback centres the dialog at its own current size and drops a stored or borrowed one.
  const TPoint centre = Centre(*request.CentreReference);
  TRect centred =
      TRect::Bounds(centre.X - request.Size.Width / 2, centre.Y - request.Size.Height / 2,
                    request.Size.Width, request.Size.Height);
  answer.Size = request.Size;
  if (CascadeDialogPlace(centred, request.OthersOfKind, screens))
    answer.Bounds = centred;
  return answer;
}

// Centre() halves in integers while the reference is rounded to the nearest pixel, so exact
// centring can differ by one: for 0 to 101 on both sides, 50 against 51.
bool IsCentredOn(const TRect& bounds, const TRect& reference) {
  const int midX = qRound((reference.Left + reference.Right) / 2.0);
  const int midY = qRound((reference.Top + reference.Bottom) / 2.0);
  const TPoint centre = Centre(bounds);
  return qAbs(centre.X - midX) <= 1 && qAbs(centre.Y - midY) <= 1;
}

TRect FitRectToArea(TRect rect, const TRect& area, bool fitSize) {
  if (rect.Right > area.Right || rect.Left < area.Left) {
    // Trimming has to precede the shift. With an area from 0 to 1000, a rectangle from 900 to 2100
    // is trimmed to end at 1900 and then shifted to 0 to 1000; without `fitSize` the right edge
    // decides and it lands on -200 to 1000.
    if (fitSize && rect.Width() > area.Width())
      rect.Right = rect.Left + area.Width();
    if (rect.Right > area.Right)
      rect.Offset(area.Right - rect.Right, 0);
    else if (rect.Left < area.Left)
      rect.Offset(area.Left - rect.Left, 0);
  }
  if (rect.Bottom > area.Bottom || rect.Top < area.Top) {
    if (fitSize && rect.Height() > area.Height())
      rect.Bottom = rect.Top + area.Height();
    if (rect.Bottom > area.Bottom)
      rect.Offset(0, area.Bottom - rect.Bottom);
    else if (rect.Top < area.Top)
      rect.Offset(0, area.Top - rect.Top);
  }
  return rect;
}

TRect FitPopupToDisplay(const TRect& rect, TPoint point, bool fitSize, const IScreens& screens) {
  return FitRectToArea(rect, screens.ScreenAt(point).WorkArea, fitSize);
}
