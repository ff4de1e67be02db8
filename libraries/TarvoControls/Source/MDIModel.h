#pragma once
// The in-window desktop without widgets: a system of boards, each an ordered list of layers
// (sheets) of which one is active, each layer a list of windows in creation and in most
// recently used order. Layer 0 of every board is the always-on-top layer. The model reaches
// the widgets only through IMDIPanel (a board's or a layer's panel) and IMDIFrameView (a
// window); both are optional, so working copies and tests run without any.
//
// Ownership: the system owns its boards, a board its layers (and the panels of layers 1..),
// a layer its windows, a window its view. Freeing an object first takes it out of its owner,
// with the owner's events. Every change is announced to the system's observers as a
// TMDIEvent.
//
// Snapping and edge anchoring are pure functions over rectangles (SnapBounds, AnchorsOf,
// AnchoredBounds); the window's adjust hook feeds them from the layer.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Input.h"
#include "libraries/TarvoControls/Source/ActiveControlModel.h"
#include "libraries/TarvoControls/Source/CaptionPanelModel.h"
#include "libraries/TarvoControls/Source/Location.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QObject;
class QPainter;
class TMDIBoard;
class TMDIFrame;
class TMDILayer;
class TMDISystem;

enum TMDIEventType : uint8_t {
  mdiBoardInsert,
  mdiBoardRemove,
  mdiBoardSwitch,
  mdiBoardUpdate,
  mdiLayerInsert,
  mdiLayerRemove,
  mdiLayerSwitch,
  mdiLayerUpdate,
  mdiFrameInsert,
  mdiFrameRemove,
  mdiFrameSwitch,
  mdiFrameOpened,
  mdiFrameClosed,
};

// Indexes are -1 where they do not apply; Frame is the new active index for mdiFrameSwitch.
struct TMDIEvent {
  TMDISystem* Owner = nullptr;
  TMDIEventType Event = mdiBoardInsert;
  int32_t Board = -1;
  int32_t Layer = -1;
  int32_t Frame = -1;
};

class IMDIObserver {
 public:
  virtual ~IMDIObserver() = default;
  virtual void MDIEvent(const TMDIEvent& event) = 0;
};

// Anything that can be shown as a window. A child may go at any time: windows and
// placeholders hold it through a TMDIChildGuard, which then reads nullptr.
class IMDIChild {
 public:
  IMDIChild(const IMDIChild&) = delete;
  IMDIChild& operator=(const IMDIChild&) = delete;
  virtual ~IMDIChild() { *fAlive = nullptr; }
  // The control shown inside the window (nullptr for a placeholder).
  virtual QObject* Interior() = 0;
  // The window hosting the child, nullptr when detached.
  virtual void SetFrame(TMDIFrame* frame) = 0;

 protected:
  IMDIChild() : fAlive(std::make_shared<IMDIChild*>(this)) {}

 private:
  friend class TMDIChildGuard;
  std::shared_ptr<IMDIChild*> fAlive;
};

class TMDIChildGuard {
 public:
  TMDIChildGuard() = default;
  explicit TMDIChildGuard(IMDIChild* child) : fCell(child ? child->fAlive : nullptr) {}
  IMDIChild* Get() const { return fCell ? *fCell : nullptr; }

 private:
  std::shared_ptr<IMDIChild*> fCell;
};

// A child that draws its own picture into the sheet previews: into `rect` of the preview
// (preview units), given the window's own size in desktop units, which the child scales from.
class IMDIChildPreview {
 public:
  virtual ~IMDIChildPreview() = default;
  virtual void DrawPreview(QPainter& canvas, const TRect& rect, TSize windowSize) = 0;
};

class IMDIDummy {
 public:
  virtual ~IMDIDummy() = default;
  virtual IMDIChild* GetChild() const = 0;
};

// Stands in a working copy of a board for a real child, so that the copy can be edited
// without touching the real windows.
class TMDIDummy final : public IMDIChild, public IMDIDummy {
 public:
  explicit TMDIDummy(IMDIChild* child) : fChild(child) {}
  ~TMDIDummy() override = default;
  IMDIChild* GetChild() const override { return fChild.Get(); }
  QObject* Interior() override { return nullptr; }
  void SetFrame(TMDIFrame*) override {}

 private:
  TMDIChildGuard fChild;
};

// The child itself, or the real child behind a placeholder (nullptr when it has gone).
IMDIChild* UnwrapChild(IMDIChild* child);

// A window as the model sees it. Bounds are in the coordinates of the panel it is on;
// SetBounds goes through the widget's bounds setter and so through the adjust hook.
class IMDIFrameView {
 public:
  virtual ~IMDIFrameView() = default;
  virtual TRect Bounds() const = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetPanel(class IMDIPanel* panel) = 0;
  virtual void SetInterior(QObject* interior) = 0; // nullptr takes the old one out
  virtual TWindowState Status() const = 0;
  virtual THeaderPosition HeaderPosition() const = 0;
  virtual bool Resizing() const = 0;
  virtual TActivity Activity() const = 0;
  virtual void SetCaption(const QString& caption) = 0;
  // The text shown when the pointer rests on the window.
  virtual void SetHint(const QString& hint) { (void)hint; }
  // Whether the window's form is the application's active window and the window can take
  // the focus; and giving it the focus unless the form's focused control already lies inside
  // it. A view without a form has neither.
  virtual bool CanFocus() const { return false; }
  virtual void Focus() {}
};

// A board's or a layer's panel.
class IMDIPanel {
 public:
  virtual ~IMDIPanel() = default;
  // The panel's own rectangle shrunk by its padding, in its own coordinates.
  virtual TRect WorkArea() const = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual TAlphaColor Color() const = 0;
  virtual void SetColor(TAlphaColor color) = 0;
  // A layer panel inside this board panel: hidden, filling it, behind its other children.
  virtual std::unique_ptr<IMDIPanel> CreateLayerPanel() = 0;
  // A hidden window on this board panel.
  virtual std::unique_ptr<IMDIFrameView> CreateFrameView(TMDIFrame& frame) = 0;
  // Set whenever the panel's size changes; read and cleared by the board's re-layout.
  bool WasResized = false;
  // Called after a size change; a board panel's board sets it while it has an owner.
  std::function<void()> OnResized;
  // Called when the panel is destroyed by something else than its board (its window going
  // first); the board's system sets it and then frees the board, which lets go of the panel.
  std::function<void()> OnDestroying;
};

// ---- Snapping and anchoring --------------------------------------------------------------

enum TEdge : uint8_t { edLeft, edTop, edRight, edBottom };
using TEdges = TEnumSet<TEdge>;
inline constexpr TEdges kAllEdges{edLeft, edTop, edRight, edBottom};

enum TSnapKey : uint8_t { skShift, skAlt, skCtrl };
using TSnapKeys = TEnumSet<TSnapKey>;

// The snapping options of a system.
class TSnapping {
 public:
  TSnapping();

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  // Sets Enabled and returns the previous value.
  bool Switch(bool enable);

  TLocation& GridSize() { return fGridSize; }
  const TLocation& GridSize() const { return fGridSize; }
  TLocation& SnapSize() { return fSnapSize; }
  const TLocation& SnapSize() const { return fSnapSize; }

  bool FriendSnap = true;
  bool ParentSnap = true;
  TSnapKeys SnapKeys;
  bool SnapToGrid = true;
  bool KeepInside = true;

  // Enabled, and Shift, Alt and Ctrl held exactly as SnapKeys asks.
  bool CanSnap(TShiftState held) const;
  void Assign(const TSnapping& source);

  std::function<void()> OnSwitch;

 private:
  bool fEnabled = true;
  TLocation fGridSize{4, 4};
  TLocation fSnapSize{12, 12};
};

struct TSnapInput {
  TRect Proposed;
  TRect Current;
  TRect WorkArea;
  // The other visible windows: the always-on-top layer's, then those of the sheet in view.
  std::span<const TRect> Others;
  TWindowState Status = wsNormal;
  THeaderPosition Position = hpTop;
};

struct TSnapResult {
  TRect Rect;
  TEdges Fixed;
  TEdges Snapped;
  // The snapped edges right after the sheet snap, when it ran (anchoring follows them).
  std::optional<TEdges> SheetSnapped;
};

// The proposed rectangle snapped by the options' steps (keep inside, sheet, windows, grid).
// The caller checks CanSnap and that the rectangle moved.
TSnapResult SnapBounds(const TSnapInput& input, const TSnapping& options);

// Which edges of its sheet a window follows.
struct TAnchors {
  bool Maximized = false;
  bool Right = false;
  bool Bottom = false;
  bool FullWidth = false;
  bool FullHeight = false;
  friend constexpr bool operator==(const TAnchors&, const TAnchors&) = default;
};

// Anchoring read from the window's bounds against the work area (exact edges).
TAnchors AnchorsOf(const TRect& bounds, const TRect& area, bool maximized);
// Where an anchored window goes in a resized work area.
TRect AnchoredBounds(const TRect& bounds, const TRect& area, const TAnchors& anchors);

// ---- Windows, layers, boards, system -----------------------------------------------------

class TMDIFrame {
 public:
  TMDIFrame();
  virtual ~TMDIFrame();
  TMDIFrame(const TMDIFrame&) = delete;
  TMDIFrame& operator=(const TMDIFrame&) = delete;

  IMDIChild* Child() const { return fChild.Get(); }
  TMDILayer* Layer() const { return fLayer; }
  // Leaves the old layer and joins the end of the new one.
  void SetLayer(TMDILayer* layer);
  int Index() const;

  IMDIFrameView* View() const { return fView.get(); }
  TRect Bounds() const;
  void SetBounds(const TRect& bounds);
  bool Visible() const;
  TAnchors Anchors() const { return fAnchors; }

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& caption);
  const QString& Hint() const { return fHint; }
  void SetHint(const QString& hint);
  int ImageIndex = -1;

  // Positions (stored location or the next cascade step) and shows the window; a window
  // that was hidden sends mdiFrameOpened.
  void Display();
  TPoint GetLocation() const;
  void SetLocation(int x, int y);
  void ResetLocation() { fLocation.reset(); }
  bool HasLocation() const { return fLocation.has_value(); }
  void RequestSize(int width, int height);

  // The adjust hook: run on every proposed rectangle before it applies.
  void Adjust(TRect& proposed);
  // Recomputes the anchoring from the current bounds.
  void UpdateAnchors();

  // Frees the window: hidden (mdiFrameClosed when it was visible), out of its layer, gone.
  void Free();

  // The keyboard focus went into the window's view, whatever moved it there (a click, a key,
  // code): the window becomes the active one of its layer.
  virtual void ViewFocused();

 protected:
  virtual void SetChild(IMDIChild* child);

 private:
  friend class TMDILayer;
  friend class TMDIBoard;
  TRect WorkArea() const;

  TMDIChildGuard fChild;
  std::unique_ptr<IMDIChild> fOwnedChild; // a placeholder of a working copy
  TMDILayer* fLayer = nullptr;
  std::unique_ptr<IMDIFrameView> fView;
  std::optional<TLocation> fLocation;
  TRect fBounds{0, 0, 200, 100}; // without a view
  bool fVisible = false;         // without a view
  TAnchors fAnchors;
  QString fCaption;
  QString fHint;
};

class TMDILayer {
 public:
  TMDILayer();
  virtual ~TMDILayer();
  TMDILayer(const TMDILayer&) = delete;
  TMDILayer& operator=(const TMDILayer&) = delete;

  // A hidden window for the child, at the end of the layer.
  virtual TMDIFrame* Append(IMDIChild* child);
  virtual void Clear();

  int Count() const { return int(fItems.size()); }
  TMDIFrame* Item(int index) const { return fItems.at(size_t(index)).get(); }
  TMDIFrame* MRU(int index) const { return fOrder.at(size_t(index)); }
  int IndexOf(const TMDIFrame* frame) const;
  IMDIPanel* Panel() const { return fPanel; }
  TMDIBoard* Owner() const { return fOwner; }
  // Moves the layer, with its windows, from its board to the end of `board` (with the
  // removal's and the insertion's events). The windows move onto a new layer panel of that
  // board's panel. The always-on-top layer stays, and a layer with windows cannot go to a
  // board without a panel (EAssertionFailed either way).
  void SetOwner(TMDIBoard* board);
  int Index() const;

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& value);
  int Icon() const { return fImage; }
  void SetIcon(int value);
  QUuid LayerID() const { return fLayerID; }
  bool AutoID() const { return fAutoID; }
  QString FileName;
  // The caption, cut to 32 characters and "..." from 36 characters on.
  QString DisplayName() const;

  int Active() const { return fActive; }
  TMDIFrame* ActiveFrame() const { return fActive >= 0 ? Item(fActive) : nullptr; }
  void SetActiveFrame(TMDIFrame* frame);

  bool Aligning() const { return fAligning; }
  // Moves every anchored window to follow the edges of the work area.
  void Realign();
  void UpdateAnchors();
  // The next cascade position: 16 px steps, eight of them, then from (0, 0) again.
  TPoint NextPosition();

  // The rectangles the window snaps to, in the order snapping tries them.
  std::vector<TRect> SnapTargets(const TMDIFrame* frame) const;

  void Insert(int index, std::unique_ptr<TMDIFrame> frame);
  // Takes the window out (with its events); nullptr when it is not here.
  std::unique_ptr<TMDIFrame> Remove(TMDIFrame* frame);

 protected:
  void Notify(TMDIEventType event, int frame);

 private:
  friend class TMDIBoard;
  friend class TMDIFrame;

  IMDIPanel* fPanel = nullptr;
  std::unique_ptr<IMDIPanel> fOwnPanel; // layers 1..; layer 0 uses the board panel
  TMDIBoard* fOwner = nullptr;
  QString fCaption;
  int fImage = 0;
  QUuid fLayerID;
  bool fAutoID = true;
  int fActive = -1;
  std::vector<std::unique_ptr<TMDIFrame>> fItems;
  std::vector<TMDIFrame*> fOrder; // most recent first
  bool fAligning = false;
  int fAutoCount = 0;
};

// A history of left layers, oldest first, at most 1000.
class TVisitList {
 public:
  static constexpr size_t kCapacity = 1000;
  void Add(TMDILayer* layer);
  void Remove(TMDILayer* layer);
  bool Pop(TMDILayer*& layer);
  void Clear() { fList.clear(); }
  size_t Count() const { return fList.size(); }

 private:
  std::vector<TMDILayer*> fList;
};

class TMDIBoard {
 public:
  TMDIBoard();
  virtual ~TMDIBoard();
  TMDIBoard(const TMDIBoard&) = delete;
  TMDIBoard& operator=(const TMDIBoard&) = delete;

  // Sets the board up with its panel (may be null) and the always-on-top layer.
  virtual void CreateEmpty(std::unique_ptr<IMDIPanel> panel);
  // Sets this board up as a detached working copy of `source`: same layers, placeholder
  // windows, no panel, no history.
  virtual void CreateCopy(const TMDIBoard& source);
  virtual std::unique_ptr<TMDILayer> CloneLayer(const TMDILayer& source);
  virtual bool CanAdd(bool showWarning) { return (void)showWarning, true; }
  virtual void Clear();

  int Count() const { return int(fItems.size()); }
  TMDILayer* Item(int index) const { return fItems.at(size_t(index)).get(); }
  int IndexOf(const TMDILayer* layer) const;
  IMDIPanel* Panel() const { return fPanel.get(); }
  TMDISystem* Owner() const { return fOwner; }
  int Index() const;

  TAlphaColor Color() const;
  void SetColor(TAlphaColor value);
  int Active() const { return fActive; }
  void SetActive(int value);
  TMDILayer* ActiveLayer() const;

  TMDILayer* Append(const QString& caption, int iconIndex, const QString& sid = {});
  TMDILayer* Insert(int index, const QString& caption, int iconIndex, const QString& sid = {});
  void Delete(int index);
  void MoveTo(int oldIndex, int newIndex);
  TMDIFrame* FindFrame(IMDIChild* child) const;
  void GoBack();
  bool CanGoBack() const { return fVisits && fVisits->Count() > 0; }
  const TVisitList* Visits() const { return fVisits.get(); }
  int IndexOfLayerID(const QUuid& id) const;
  int FindLayerID(const QString& text) const;

  // Merges an edited working copy back (layers matched by id).
  void Assign(const TMDIBoard& value);
  // Re-lays out every layer when the panel was resized.
  void PanelResized();

 protected:
  std::unique_ptr<TMDILayer> CreateLayer(const QString& caption, const QUuid& id, bool autoID,
                                         int icon);

 private:
  friend class TMDILayer;
  friend class TMDISystem;
  static constexpr uint8_t kNoSwitch = 1;
  static constexpr uint8_t kNoVisits = 2;

  void InsertLayer(int index, std::unique_ptr<TMDILayer> layer);
  std::unique_ptr<TMDILayer> RemoveLayer(TMDILayer* layer);
  void FreeLayers();
  void Notify(TMDIEventType event, int layer, int frame);

  TAlphaColor fColor = 0;
  std::unique_ptr<IMDIPanel> fPanel;
  TMDISystem* fOwner = nullptr;
  int fActive = 0;
  std::vector<std::unique_ptr<TMDILayer>> fItems;
  std::unique_ptr<TVisitList> fVisits;
  uint8_t fLocks = 0;
};

// Creates the system's boards, layers and windows; the desktop shell registers its own.
struct TMDIFactory {
  std::function<std::unique_ptr<TMDIBoard>()> CreateBoard;
  std::function<std::unique_ptr<TMDILayer>()> CreateLayer;
  std::function<std::unique_ptr<TMDIFrame>()> CreateFrame;

  static const TMDIFactory& Instance();
  // An unset function falls back to the base class; Register({}) restores the base.
  static void Register(TMDIFactory factory);
};

class TMDISystem {
 public:
  TMDISystem();
  virtual ~TMDISystem();
  TMDISystem(const TMDISystem&) = delete;
  TMDISystem& operator=(const TMDISystem&) = delete;

  // A new board at the end, on the given panel (none for a panel-less board).
  TMDIBoard* Append(std::unique_ptr<IMDIPanel> panel);
  // Frees the board, taking it out first.
  void FreeBoard(TMDIBoard* board);
  // A panel is going away: every board on it, and every board without a panel, is freed,
  // the last first; the going panel itself is left to whoever destroys it.
  void PanelRemoved(const IMDIPanel* panel);
  int Count() const { return int(fItems.size()); }
  TMDIBoard* Item(int index) const { return fItems.at(size_t(index)).get(); }
  int IndexOf(const TMDIBoard* board) const;
  void SetItem(int index, const TMDIBoard& value) { Item(index)->Assign(value); }
  int Active() const { return fActive; }
  void SetActive(int value);

  TSnapping& Snapping() { return fSnapping; }
  void SetSnapping(const TSnapping& value) { fSnapping.Assign(value); }

  // Observers are not owned; one attached twice is called twice.
  void Attach(IMDIObserver* observer);
  void Detach(IMDIObserver* observer);
  bool HasObservers() const { return fObservers != nullptr; }

  void Notify(TMDIEventType event, int board, int layer, int frame);

 protected:
  virtual void DoNotify(const TMDIEvent& event) { (void)event; }

 private:
  std::unique_ptr<TMDIBoard> RemoveBoard(TMDIBoard* board);
  void SnappingSwitched();
  bool fDestroying = false;

  TSnapping fSnapping;
  std::unique_ptr<std::vector<IMDIObserver*>> fObservers;
  int fActive = -1;
  std::vector<std::unique_ptr<TMDIBoard>> fItems;
};
