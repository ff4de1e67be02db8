/*
 * Implements the widget-free part of a desktop window: the registry that finds a window class by
 * kind and code, the caption and header rules, and the loading and saving of a window's place.
 * SetFrame ties a window to its frame, and from then on caption, display and layout work go
 * through that frame; without one, most of them do nothing. LoadLayout and SaveLayout are the
 * entry points that call the virtual LoadPosition and SavePosition. The registry, the position
 * offset and the layout error handler are shared by the whole process. A factory must be
 * registered before codes can be mapped to it.
 */
#include "Core/Desktop/zoBaseChildFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QDebug>
#include <QObject>
#include <map>
#include <new>

// Walks the Parent chain starting with the class itself, so a class inherits from itself. Records
// match by address: a copy with the same LayoutName would not count.
bool TBaseChildClass::InheritsFrom(const TBaseChildClass& other) const {
  for (const TBaseChildClass* c = this; c; c = c->Parent)
    if (c == &other)
      return true;
  return false;
}

// ---- Registry ---------------------------------------------------------------------------

namespace {

struct TFactoryInfo {
  const TBaseChildClass* Factory = nullptr;
  std::map<QString, const TBaseChildClass*> Mapping;
};

// Sorted by the folded name, which is also the comparison.
std::map<QString, TFactoryInfo>& ChildFactories() {
  // Created on first use, so registration does not depend on the order in which static objects of
  // other units are initialised.
  static std::map<QString, TFactoryInfo> factories;
  return factories;
}

[[noreturn]] void FactoryNotFound(const TBaseChildClass& factory) {
  throw EListError(QStringLiteral("Factory for %1 not found").arg(factory.LayoutName));
}

TPoint& Offset() {
  static TPoint offset;
  return offset;
}

TLayoutErrorHandler& LayoutErrorHandler() {
  static TLayoutErrorHandler handler;
  return handler;
}

} // namespace

void RegisterFactory(const TBaseChildClass& aClass) {
  if (aClass.LayoutName.isEmpty())
    return;
  // try_emplace leaves an existing entry alone, so registering a kind again keeps both its first
  // class and the codes already mapped. The map stores the record's address, so the record must
  // outlive the registry's use.
  ChildFactories().try_emplace(FoldIdentifier(aClass.LayoutName), TFactoryInfo{&aClass, {}});
}

void RegisterChild(const TBaseChildClass& factory, const QString& code,
                   const TBaseChildClass& childClass) {
  auto at = ChildFactories().find(FoldIdentifier(factory.LayoutName));
  if (at == ChildFactories().end())
    FactoryNotFound(factory);
  at->second.Mapping.try_emplace(code, &childClass);
}

const TBaseChildClass* GetChildFactory(const QString& name) {
  auto at = ChildFactories().find(FoldIdentifier(name));
  return at == ChildFactories().end() ? nullptr : at->second.Factory;
}

// Three sources are asked in order: the factory's own ChildClassFor, whose null answer means "go
// on"; the factory itself when it has no kind name; then the registry.
const TBaseChildClass& GetChildClass(const TBaseChildClass& factory, const QString& code) {
  if (factory.ChildClassFor)
    if (const TBaseChildClass* own = factory.ChildClassFor(code))
      return *own;
  if (factory.LayoutName.isEmpty())
    return factory;
  auto at = ChildFactories().find(FoldIdentifier(factory.LayoutName));
  if (at == ChildFactories().end())
    FactoryNotFound(factory);
  auto mapped = at->second.Mapping.find(code);
  // An unmapped code gives the class that was registered for the kind, which may be another record
  // than the argument if both share a LayoutName.
  return mapped == at->second.Mapping.end() ? *at->second.Factory : *mapped->second;
}

// When two factories map the same code, the one whose folded name sorts first wins, not the one
// registered first.
const TBaseChildClass& FindChildClass(const QString& code) {
  for (const auto& [name, info] : ChildFactories()) {
    auto mapped = info.Mapping.find(code);
    if (mapped != info.Mapping.end())
      return *mapped->second;
  }
  throw EAssertionFailed(QStringLiteral("Factory info with code %1 not found").arg(code));
}

void ClearChildFactories() {
  ChildFactories().clear();
}

// ---- Plain rules ------------------------------------------------------------------------

QString ChildCaptionText(const QString& caption, int instanceIndex, TChildBehaviour behaviour) {
  if (instanceIndex == 0 || behaviour.Contains(cbNoInstanceIndex))
    return caption;
  return QStringLiteral("%1: %2").arg(caption).arg(instanceIndex);
}

// Example without keepInside: a frame of 800 by 416 has an area of 332800. With a strip 200 wide
// inside, four times 83200 equals that area and the window still counts as visible; with 199 it is
// out of view.
bool IsRectOutOfView(const TRect& frame, const TRect& parent, bool keepInside) {
  const TRect common = frame.Intersect(parent);
  if (common.IsEmpty())
    return true;
  if (keepInside)
    return common != frame;
  // Widened to 64 bits before multiplying, so that large rectangles do not overflow int.
  const int64_t frameArea = int64_t(frame.Width()) * frame.Height();
  const int64_t commonArea = int64_t(common.Width()) * common.Height();
  return frameArea > 4 * commonArea;
}

TPoint PositionOffset() {
  return Offset();
}

void SetPositionOffset(TPoint offset) {
  Offset() = offset;
}

THeaderChecks CaptionMenuChecks(const TZOFrame& frame) {
  THeaderChecks checks;
  checks.Top = frame.HeaderVisible && frame.HeaderPosition == hpTop;
  checks.Left = frame.HeaderVisible && frame.HeaderPosition == hpLeft;
  checks.Tiny = frame.HeaderTiny;
  checks.Hide = !frame.HeaderVisible;
  return checks;
}

void ApplyHeaderChoice(TZOFrame& frame, THeaderChoice choice) {
  switch (choice) {
  case hcHide:
    frame.HeaderVisible = false;
    break;
  case hcTiny:
    // Tiny is a toggle, while the other choices set a fixed state. Choosing it also brings back a
    // hidden header.
    frame.HeaderTiny = !frame.HeaderTiny;
    frame.HeaderVisible = true;
    break;
  case hcTop:
  case hcLeft: {
    const THeaderPosition position = choice == hcTop ? hpTop : hpLeft;
    // A minimized frame is restored before its header changes sides. The test must come before the
    // assignment below, which makes both positions equal. Choosing the current side leaves a
    // minimized frame minimized.
    if (position != frame.HeaderPosition && frame.Status() == wsMinimized)
      frame.SetStatus(wsNormal);
    frame.HeaderPosition = position;
    frame.HeaderVisible = true;
    break;
  }
  }
}

void SetLayoutErrorHandler(TLayoutErrorHandler handler) {
  LayoutErrorHandler() = std::move(handler);
}

// ---- The window -------------------------------------------------------------------------

namespace {

// Switches the manager's snapping off for its lifetime and restores it.
class TSnappingOff {
 public:
  // Switch returns the former setting, and the destructor puts that back rather than plain "on".
  // Nested uses therefore leave snapping off until the outermost one ends.
  explicit TSnappingOff(TMDIManager& manager)
      : fManager(manager), fPrevious(manager.Snapping().Switch(false)) {}
  ~TSnappingOff() { fManager.Snapping().Switch(fPrevious); }
  TSnappingOff(const TSnappingOff&) = delete;
  TSnappingOff& operator=(const TSnappingOff&) = delete;

 private:
  TMDIManager& fManager;
  bool fPrevious;
};

TRect ParentRect(const TMDIFrame& frame) {
  const TMDILayer* layer = frame.Layer();
  if (layer && layer->Panel())
    return layer->Panel()->WorkArea();
  return {};
}

} // namespace

TBaseChild::TBaseChild(TMDIManager& manager) : fManager(manager) {}

TBaseChild::~TBaseChild() {
  fDestroying = true;
}

// Created on the first call and kept, so later calls return the same object. The window owns it.
QObject* TBaseChild::Interior() {
  if (!fStandIn)
    fStandIn = std::make_unique<QObject>();
  return fStandIn.get();
}

InterfacePtr<IRvsContext> TBaseChild::Context() {
  IRvsDisplay* display = DisplayInterface();
  return display ? display->GetContext() : InterfacePtr<IRvsContext>();
}

// A frame that is not a TZOFrame counts as no frame. fFrame is set before FrameChanged runs, and
// FrameChanged is called only for a non-null frame, so overrides may use it without a test. The
// caption follows because it may have been set while there was no frame to show it.
void TBaseChild::SetFrame(TMDIFrame* frame) {
  auto* zoFrame = dynamic_cast<TZOFrame*>(frame);
  if (zoFrame == fFrame)
    return;
  fFrame = zoFrame;
  if (fFrame) {
    FrameChanged();
    UpdateCaption();
  }
}

void TBaseChild::FrameChanged() {
  fFrame->RequestSize(fDesignWidth, fDesignHeight);
}

void TBaseChild::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  fCaption = value;
  UpdateCaption();
}

void TBaseChild::SetInstanceIndex(int value) {
  if (value == fInstanceIndex)
    return;
  fInstanceIndex = value;
  UpdateCaption();
}

void TBaseChild::UpdateCaption() {
  if (!fFrame)
    return;
  const QString text = ChildCaptionText(fCaption, fInstanceIndex, Behaviour());
  fFrame->SetCaption(text);
  fFrame->SetHint(text);
}

// The board that holds the window decides, even when another board is active. Only a window
// without such a board takes the active board's market, and mktAnything remains when there is no
// board at all. The count is tested before ActiveBoard is asked.
TRvsMarketType TBaseChild::Market() const {
  if (fFrame && fFrame->Layer())
    if (auto* board = dynamic_cast<TZOBoard*>(fFrame->Layer()->Owner()))
      return board->Market();
  const TZOBoard* board = fManager.Count() > 0 ? fManager.ActiveBoard() : nullptr;
  return board ? board->Market() : mktAnything;
}

bool TBaseChild::IsOutOfView() const {
  if (!fFrame)
    return false;
  // The position comes from GetLocation and only the size from Bounds; the combined rectangle is
  // compared with the panel's work area.
  const TPoint location = fFrame->GetLocation();
  const TRect bounds = fFrame->Bounds();
  const TRect rect = TRect::Bounds(location.X, location.Y, bounds.Width(), bounds.Height());
  return IsRectOutOfView(rect, ParentRect(*fFrame), fManager.Snapping().KeepInside);
}

void TBaseChild::Display() {
  if (fFrame) {
    if (IsOutOfView())
      fFrame->ResetLocation();
    fFrame->Display();
    // Focus is taken only on the first display and only in the regular state, so windows shown
    // while a desktop loads do not take it in turn. The count rises even without a frame, so such
    // a call uses up the first display.
    if (fDisplayCount == 0 && fManager.Status() == mdiRegular)
      fFrame->SetFocus();
  }
  ++fDisplayCount;
}

void TBaseChild::Activate(const InterfacePtr<IRvsContext>& context) {
  (void)context;
  check(fFrame != nullptr, "Window without a frame");
  // Off for the whole method, so that snapping does not alter the bounds set below; it returns to
  // its former setting on leaving, also through an exception.
  TSnappingOff snapping(fManager);
  // Restored first, since the checks below look at the size and place of the window as it will be
  // seen.
  if (fFrame->Status() == wsMinimized)
    fFrame->SetStatus(wsNormal);
  const TRect bounds = fFrame->Bounds();
  // A frame without area could not be seen or grasped, so it gets 200 by 100 at its present
  // corner.
  if (bounds.IsEmpty())
    fFrame->SetBounds(TRect::Bounds(bounds.Left, bounds.Top, 200, 100));
  // A top edge above zero would put the header out of reach. Only the top moves: a frame at (30,
  // -12) goes to (30, 0) with its size kept.
  if (fFrame->Bounds().Top < 0) {
    const TRect now = fFrame->Bounds();
    fFrame->SetBounds(TRect::Bounds(now.Left, 0, now.Width(), now.Height()));
  }
  if (IsOutOfView()) {
    fFrame->ResetLocation();
    fFrame->Display();
  }
  ++fFrame->Flashes;
  fFrame->SetFocus();
}

// A faulty layout does not stop the caller from loading further windows: the failure goes to the
// handler or the log. Whatever LoadPosition had applied before it failed stays in force.
void TBaseChild::LoadLayout(const TXmlNode& source, TLayoutMode mode) {
  TSnappingOff snapping(fManager);
  try {
    LoadPosition(source, mode);
  } catch (const std::bad_alloc&) {
    // Out of memory is not a layout fault: the caller must see it.
    throw;
  } catch (const std::exception& error) {
    if (LayoutErrorHandler())
      LayoutErrorHandler()(error);
    else
      qWarning().noquote() << "Window layout not loaded:" << error.what();
  }
}

void TBaseChild::SaveLayout(TXmlNode target, TLayoutMode mode) {
  if (IsPlacingMode(mode)) {
    XmlClearNode(target);
    const QString code = LayoutCodeShort();
    if (!code.isEmpty())
      target.SetAttribute(QStringLiteral("Code"), code);
  } else {
    target.RemoveChildren();
  }
  SavePosition(target, mode);
}

void TBaseChild::SavePosition(TXmlNode target, TLayoutMode mode) {
  if (!fFrame)
    return;
  TXmlNode position = target.AppendChild(QStringLiteral("Position"));
  // The normal rectangle is stored, so a minimized or maximized window keeps the size it returns
  // to.
  TRect r = fFrame->NormalRect();
  const TPoint offset = PositionOffset();
  // Moves the rectangle without resizing it: with an offset of (16, 16), a window at (100, 50) is
  // written at (116, 66).
  r.Offset(offset.X, offset.Y);
  XmlSaveBounds(position, TXmlRect{r.Left, r.Top, r.Right, r.Bottom}, IsPlacingMode(mode));
  if (IsPlacingMode(mode)) {
    if (fFrame->Status() == wsMinimized)
      position.SetBoolAttribute(QStringLiteral("minimized"), true);
    else if (fFrame->Status() == wsMaximized)
      position.SetBoolAttribute(QStringLiteral("maximized"), true);
    // The header attributes are written only when they differ from a visible, top, full-size
    // header.
    if (!fFrame->HeaderVisible)
      position.SetAttribute(QStringLiteral("header"), QStringLiteral("hide"));
    if (fFrame->HeaderPosition != hpTop)
      position.SetAttribute(QStringLiteral("align"), QStringLiteral("left"));
    if (fFrame->HeaderTiny)
      position.SetBoolAttribute(QStringLiteral("tiny"), true);
  }
  if (mode == lmComplete && fInstanceIndex != 0)
    target.NeedChild(QStringLiteral("Instance")).SetText(QString::number(fInstanceIndex));
}

void TBaseChild::LoadPosition(const TXmlNode& source, TLayoutMode mode) {
  // Without a "Position" element or a frame nothing is read, not even the instance number at the
  // end.
  const TXmlNode position = source.Child(QStringLiteral("Position"));
  if (!position || !fFrame)
    return;
  const bool placing = IsPlacingMode(mode);
  // Most windows store only their rectangle: the optional attributes are read only when
  // present, found in place without building any text, which keeps loading a large desktop
  // cheap.
  auto flag = [&](const QString& name) {
    return position.HasAttribute(name) && position.BoolAttribute(name, false);
  };
  // An absent "align" or "header" leaves the frame as it is, while an absent "tiny" switches the
  // tiny header off.
  if (placing) {
    if (position.HasAttribute(QStringLiteral("align")) &&
        position.Attribute(QStringLiteral("align")) == QStringLiteral("left"))
      fFrame->HeaderPosition = hpLeft;
    if (position.HasAttribute(QStringLiteral("header")) &&
        position.Attribute(QStringLiteral("header")) == QStringLiteral("hide"))
      fFrame->HeaderVisible = false;
    fFrame->HeaderTiny = flag(QStringLiteral("tiny"));
  }
  // A desktop loading onto a sheet smaller than the one it was saved on is read in its stored
  // units (the sheet's edges mapped into them, so that "snapright" and "snapbottom" still reach
  // them) and then shrunk onto the sheet.
  const TLoadFit fit = placing && fManager.Status() == mdiLoading ? fManager.LoadFit() : TLoadFit();
  // Reading starts from the present bounds, converted to stored units so that they match the
  // numbers in the element.
  const TRect r = fit.ToStored(fFrame->Bounds());
  const TRect pr = ParentRect(*fFrame);
  const TRect storedArea = fit.ToStored(pr);
  TXmlRect read{r.Left, r.Top, r.Right, r.Bottom};
  const TXmlRect snapArea{storedArea.Left, storedArea.Top, storedArea.Right, storedArea.Bottom};
  XmlLoadBounds(position, read, placing, &snapArea);
  TRect rect = fit.FromStored(TRect{read.Left, read.Top, read.Right, read.Bottom});
  // Scaling may round an edge off the sheet's border. An edge that met the border in stored units
  // is therefore set to the real one: if both were 1900 and the sheet now ends at 1000, the right
  // edge becomes exactly 1000.
  if (fit.Scales()) {
    if (read.Right == snapArea.Right)
      rect.Right = pr.Right;
    if (read.Bottom == snapArea.Bottom)
      rect.Bottom = pr.Bottom;
  }
  if (placing)
    fFrame->SetLocation(rect.Left, rect.Top);
  // Bounds are read again after the move, so resizing keeps the corner the frame really has. In
  // template mode there was no move: a stored size of 300 by 200 is applied where the window
  // already stands.
  const TRect now = fFrame->Bounds();
  fFrame->SetBounds(TRect::Bounds(now.Left, now.Top, rect.Width(), rect.Height()));
  if (placing) {
    if (flag(QStringLiteral("minimized")))
      fFrame->SetStatus(wsNormal);
    else if (flag(QStringLiteral("maximized")))
      fFrame->SetStatus(wsMaximized);
  }
  // The present number is the fallback for a missing "Instance". SetInstanceIndex also refreshes
  // the caption.
  if (mode == lmComplete)
    SetInstanceIndex(XmlReadInteger(source.Child(QStringLiteral("Instance")), fInstanceIndex));
}
