/*
 * Keeps column state in an ownership chain: the header owns one column collection, the collection
 * owns its columns, and header, collection and column each hold a reference back to what they
 * belong to, which must outlive them. A column is addressed either by its index in the collection
 * or by its display position, and PositionToIndex translates from the second to the first. Header,
 * collection and tree options derive from TVTObject, so they can act as the sender of a message.
 * Option sets are returned by value, so a change means reading the set, altering the copy and
 * writing it back through the setter.
 */
#pragma once
// The tree's header and columns as data (widths, positions, alignment, the main and the sort
// column) and the option sets that steer the tree.

#include "libraries/VirtualTrees/Source/VirtualTreesMessages.h"
#include "libraries/VirtualTrees/Source/VirtualTreesTypes.h"

#include <QString>

#include <memory>
#include <vector>

class TBaseVirtualTree;
class TVTHeader;
class TVirtualTreeColumns;

// These are 16 values, as many as the uint16_t given to TSet below has bits. If the set keeps one
// bit per value, a further option needs a wider store.
enum TVTHeaderOption : uint8_t {
  hoAutoResize,
  hoColumnResize,
  hoDblClickResize,
  hoDrag,
  hoHotTrack,
  hoOwnerDraw,
  hoRestrictDrag,
  hoShowHint,
  hoShowImages,
  hoShowSortGlyphs,
  hoVisible,
  hoAutoSpring,
  hoFullRepaintOnResize,
  hoDisableAnimatedResize,
  hoHeightResize,
  hoHeightDblClickResize,
};
using TVTHeaderOptions = TSet<TVTHeaderOption, uint16_t>;

enum TVTColumnOption : uint8_t {
  coAllowClick,
  coDraggable,
  coEnabled,
  coParentBidiMode,
  coParentColor,
  coResizable,
  coShowDropMark,
  coVisible,
  coAutoSpring,
  coFixed,
  coSmartResize,
  coAllowFocus,
  coDisableAnimatedResize,
  coWrapCaption,
  coUseCaptionAlignment,
};
using TVTColumnOptions = TSet<TVTColumnOption, uint16_t>;
// A new column starts with this set through fOptions. It can be seen, clicked, dragged, resized
// and focused, while coParentColor, coFixed and coAutoSpring are among the options left out.
inline constexpr TVTColumnOptions kDefaultColumnOptions = {
    coAllowClick, coDraggable, coEnabled, coParentBidiMode, coResizable, coVisible, coAllowFocus};

enum TVTPaintOption : uint8_t {
  toHideFocusRect,
  toHideSelection,
  toHotTrack,
  toPopupMode,
  toShowBackground,
  toShowButtons,
  toShowDropmark,
  toShowHorzGridLines,
  toShowRoot,
  toShowTreeLines,
  toShowVertGridLines,
  toThemeAware,
  toUseBlendedImages,
  toGhostedIfUnfocused,
  toFullVertGridLines,
  toAlwaysHideSelection,
  toUseBlendedSelection,
  toStaticBackground,
  // Turns the display order round: a node's children come before the node itself. It also switches
  // off the row arithmetic in NodeTop and GetNodeAt, which then walk the shown nodes one by one.
  toChildrenAbove,
  // Hit testing then takes a single indent step for every level instead of one per level.
  toFixedIndent,
  toUseExplorerTheme,
};
using TVTPaintOptions = TSet<TVTPaintOption, uint32_t>;

enum TVTAutoOption : uint8_t {
  toAutoDropExpand,
  toAutoExpand,
  toAutoScroll,
  toAutoScrollOnExpand,
  toAutoSort,
  // Lets a hit test widen the hit cell over the empty visible cells that follow it.
  toAutoSpanColumns,
  toAutoTristateTracking,
  toAutoHideButtons,
  toAutoDeleteMovedNodes,
  toDisableAutoscrollOnFocus,
  toAutoChangeScale,
  // A collapse deletes the node's children but leaves it marked as having some, so the next expand
  // creates them again.
  toAutoFreeOnCollapse,
  toDisableAutoscrollOnEdit,
  toAutoBidiColumnOrdering,
};
using TVTAutoOptions = TSet<TVTAutoOption, uint16_t>;

enum TVTSelectionOption : uint8_t {
  toDisableDrawSelection,
  toExtendedFocus,
  toFullRowSelect,
  toLevelSelectConstraint,
  toMiddleClickSelect,
  toMultiSelect,
  toRightClickSelect,
  toSiblingSelectConstraint,
  // Read when the default node height changes, to decide whether the focused node is centred.
  toCenterScrollIntoView,
  toSimpleDrawSelection,
};
using TVTSelectionOptions = TSet<TVTSelectionOption, uint16_t>;

// The 18 values here are more than 16 bits could hold one by one, hence the uint32_t given to TSet
// below.
enum TVTMiscOption : uint8_t {
  toAcceptOLEDrop,
  toCheckSupport,
  toEditable,
  toFullRepaintOnResize,
  // Makes ScrollIntoView work with the rectangle of the whole cell instead of that of its text.
  toGridExtensions,
  toInitOnSave,
  // Outside the main column a hit test then stops at hiOnItem and does not tell label from margin.
  toReportMode,
  toToggleOnDblClick,
  toWheelPanning,
  toReadOnly,
  // Reading a node's height initialises the node first when this is set.
  toVariableNodeHeight,
  toFullRowDrag,
  toNodeHeightResize,
  toNodeHeightDblClickResize,
  toEditOnClick,
  toEditOnDblClick,
  toEditHandlesArrows,
  toEditReturnMovesDown,
};
using TVTMiscOptions = TSet<TVTMiscOption, uint32_t>;

enum TVTStringOption : uint8_t { toSaveCaptions, toShowStaticText, toAutoAcceptEditChange };
using TVTStringOptions = TSet<TVTStringOption, uint8_t>;

// One column of a collection. It keeps a reference to that collection and is not copyable; Assign
// takes over the data of another column while both stay where they are.
class TVirtualTreeColumn {
 public:
  explicit TVirtualTreeColumn(TVirtualTreeColumns& collection);
  TVirtualTreeColumn(const TVirtualTreeColumn&) = delete;
  TVirtualTreeColumn& operator=(const TVirtualTreeColumn&) = delete;

  void Assign(const TVirtualTreeColumn& source);
  bool Equals(const TVirtualTreeColumn& other) const;

  int Index() const;
  TVirtualTreeColumns& Owner() const { return fCollection; }
  // The caption, or "Column <index>" when the caption has a character above 255.
  QString DisplayName() const;

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  TBiDiMode BiDiMode() const { return fBiDiMode; }
  void SetBiDiMode(TBiDiMode value);
  TAlignment CaptionAlignment() const;
  void SetCaptionAlignment(TAlignment value);
  const QString& Hint() const { return fHint; }
  void SetHint(const QString& value) { fHint = value; }
  int MaxWidth() const { return fMaxWidth; }
  void SetMaxWidth(int value);
  int MinWidth() const { return fMinWidth; }
  void SetMinWidth(int value);
  TVTColumnOptions Options() const { return fOptions; }
  void SetOptions(TVTColumnOptions value);
  // The place in display order, which is independent of Index. Moving a column on screen must keep
  // this value and the collection's fPositionToIndex in agreement.
  uint32_t Position() const { return fPosition; }
  void SetPosition(uint32_t value);
  const QString& Text() const { return fText; }
  void SetText(const QString& value);
  int Width() const { return fWidth; }
  void SetWidth(int value);
  // Left edge in client coordinates: moved by the horizontal scroll offset unless fixed.
  int Left() const;

 private:
  friend class TVirtualTreeColumns;
  void Changed();

  TVirtualTreeColumns& fCollection;
  QString fText;
  QString fHint;
  int fLeft = 0; // in content coordinates
  int fWidth = 0;
  uint32_t fPosition = 0;
  int fMinWidth = 10;
  int fMaxWidth = 10000;
  TBiDiMode fBiDiMode = bdLeftToRight;
  TAlignment fAlignment = taLeftJustify;
  TAlignment fCaptionAlignment = taLeftJustify;
  int fLastWidth = 0;
  TVTColumnOptions fOptions = kDefaultColumnOptions;
};

// The columns in collection order (Index); FPositionToIndex gives the display order.
class TVirtualTreeColumns : public TVTObject {
 public:
  explicit TVirtualTreeColumns(TVTHeader& header);
  ~TVirtualTreeColumns() override;
  TVirtualTreeColumns(const TVirtualTreeColumns&) = delete;
  TVirtualTreeColumns& operator=(const TVirtualTreeColumns&) = delete;

  TVirtualTreeColumn& Add();
  // Destroys the column at Index.
  void Delete(int index);
  void Clear();
  void Assign(const TVirtualTreeColumns& source);
  bool Equals(const TVirtualTreeColumns& other) const;
  void BeginUpdate();
  void EndUpdate();

  int Count() const { return static_cast<int>(fItems.size()); }
  // An index outside the collection throws std::out_of_range. A negative one does too, because the
  // cast turns it into a huge unsigned value, so test kNoColumn and kInvalidColumn before calling.
  TVirtualTreeColumn& Items(int index) const { return *fItems.at(static_cast<size_t>(index)); }
  TVTHeader& Header() const { return fHeader; }
  int DefaultWidth() const { return fDefaultWidth; }
  void SetDefaultWidth(int value) { fDefaultWidth = value; }
  TColumnIndex TrackIndex() const { return fTrackIndex; }
  TColumnIndex ClickIndex() const { return fClickIndex; }
  // Walk this to visit columns from first to last on display; the hit test does so to find the
  // column under a point.
  const std::vector<TColumnIndex>& PositionToIndex() const { return fPositionToIndex; }

  TColumnIndex ColumnFromPosition(uint32_t positionIndex) const;
  void GetColumnBounds(TColumnIndex column, int& left, int& right) const;
  TColumnIndex GetFirstVisibleColumn(bool considerAllowFocus = false) const;
  TColumnIndex GetLastVisibleColumn(bool considerAllowFocus = false) const;
  TColumnIndex GetNextColumn(TColumnIndex column) const;
  TColumnIndex GetNextVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
  TColumnIndex GetPreviousColumn(TColumnIndex column) const;
  TColumnIndex GetPreviousVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
  int GetScrollWidth() const;
  int GetVisibleFixedWidth() const;
  bool IsValidColumn(TColumnIndex column) const;
  int TotalWidth() const;

 private:
  friend class TVirtualTreeColumn;
  enum TAddPopupNotification : uint8_t { canNone, canAdd, canDelete };

  void FixPositions();
  void AdjustPositions(bool force);
  void ItemChanged(TVirtualTreeColumn* item);
  void Update(TVirtualTreeColumn* item);
  void SendToTree(TMessageBase& message);
  // True between BeginUpdate and the matching EndUpdate; a count instead of a flag lets such pairs
  // nest.
  bool Updating() const { return fUpdateCount > 0; }

  TVTHeader& fHeader;
  // Held by pointer, so a column keeps its address when the vector grows and references handed out
  // by Items stay valid until that column is destroyed.
  std::vector<std::unique_ptr<TVirtualTreeColumn>> fItems;
  TColumnIndex fDownIndex = kNoColumn;
  TColumnIndex fTrackIndex = kNoColumn;
  TColumnIndex fClickIndex = kNoColumn;
  // Display position to collection index. With {2, 0, 1} the column with index 2 is shown first,
  // then 0, then 1.
  std::vector<TColumnIndex> fPositionToIndex;
  int fDefaultWidth = 50;
  bool fNeedPositionsFix = false;
  bool fClearing = false;
  TAddPopupNotification fColumnNotification = canNone;
  int fActionNotificationCount = 0;
  int fUpdateCount = 0;
};

// The header of one tree: owner of the columns and keeper of the main column, the sort column and
// the sort direction. The collection and its columns are friends and can reach its private
// members.
class TVTHeader : public TVTObject {
 public:
  explicit TVTHeader(TBaseVirtualTree& owner);
  ~TVTHeader() override;
  TVTHeader(const TVTHeader&) = delete;
  TVTHeader& operator=(const TVTHeader&) = delete;

  void Assign(const TVTHeader& source);
  // True for a valid column that allows the focus.
  bool AllowFocus(TColumnIndex columnIndex) const;
  void Invalidate(TColumnIndex, bool) {}

  TBaseVirtualTree& TreeView() const { return fOwner; }
  TVirtualTreeColumns& Columns() const { return *fColumns; }
  // Without columns the tree is one wide cell: its horizontal range then comes from the widest row
  // on screen instead of the total column width.
  bool UseColumns() const { return fColumns->Count() > 0; }

  TColumnIndex AutoSizeIndex() const { return fAutoSizeIndex; }
  void SetAutoSizeIndex(TColumnIndex value) { fAutoSizeIndex = value; }
  int DefaultHeight() const { return fDefaultHeight; }
  void SetDefaultHeight(int value);
  int Height() const { return fHeight; }
  void SetHeight(int value);
  TColumnIndex MainColumn() const;
  void SetMainColumn(TColumnIndex value);
  TVTHeaderOptions Options() const { return fOptions; }
  void SetOptions(TVTHeaderOptions value);
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool value) { fParentFont = value; }
  TColumnIndex SortColumn() const { return fSortColumn; }
  void SetSortColumn(TColumnIndex value);
  TSortDirection SortDirection() const { return fSortDirection; }
  void SetSortDirection(TSortDirection value);

 private:
  friend class TVirtualTreeColumns;
  friend class TVirtualTreeColumn;
  void ApplySortColumn(TColumnIndex value);
  void SendUpdate();

  TBaseVirtualTree& fOwner;
  std::unique_ptr<TVirtualTreeColumns> fColumns;
  int fHeight = 17;
  TVTHeaderOptions fOptions = {hoColumnResize, hoDrag, hoShowSortGlyphs};
  // The main column carries the indentation and the buttons. In hit tests a negative column counts
  // as the main one, which covers a tree without columns.
  TColumnIndex fMainColumn = kNoColumn;
  int fMaxHeight = 10000;
  int fMinHeight = 10;
  int fDefaultHeight = 17;
  TColumnIndex fAutoSizeIndex = kNoColumn;
  bool fParentFont = false;
  TColumnIndex fSortColumn = kNoColumn;
  TSortDirection fSortDirection = sdAscending;
};

// Plain values with no link to a tree, so the default copy assignment is enough for Assign. It is
// not a TVTObject and its setters only store.
class TScrollBarOptions {
 public:
  void Assign(const TScrollBarOptions& source) { *this = source; }

  bool AlwaysVisible() const { return fAlwaysVisible; }
  void SetAlwaysVisible(bool value) { fAlwaysVisible = value; }
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value) { fScrollBars = value; }
  uint16_t HorizontalIncrement() const { return fIncrementX; }
  void SetHorizontalIncrement(uint16_t value) { fIncrementX = value; }
  uint16_t VerticalIncrement() const { return fIncrementY; }
  void SetVerticalIncrement(uint16_t value) { fIncrementY = value; }

 private:
  bool fAlwaysVisible = false;
  TScrollStyle fScrollBars = ssBoth;
  uint16_t fIncrementX = 20;
  uint16_t fIncrementY = 20;
};

// Option sets of one tree. The owner reference rules out copying, so sets travel from one object
// to another through AssignTo.
class TCustomVirtualTreeOptions : public TVTObject {
 public:
  explicit TCustomVirtualTreeOptions(TBaseVirtualTree& owner) : fOwner(owner) {}
  TCustomVirtualTreeOptions(const TCustomVirtualTreeOptions&) = delete;
  TCustomVirtualTreeOptions& operator=(const TCustomVirtualTreeOptions&) = delete;

  // Writes this object's option sets into Dest through its property writes.
  virtual void AssignTo(TCustomVirtualTreeOptions& dest) const;

  TBaseVirtualTree& Owner() const { return fOwner; }
  TVTPaintOptions PaintOptions() const { return fPaintOptions; }
  void SetPaintOptions(TVTPaintOptions value);
  TVTAutoOptions AutoOptions() const { return fAutoOptions; }
  // Stores without telling the tree; the new value counts from the next time the set is read.
  void SetAutoOptions(TVTAutoOptions value) { fAutoOptions = value; }
  TVTSelectionOptions SelectionOptions() const { return fSelectionOptions; }
  void SetSelectionOptions(TVTSelectionOptions value);
  TVTMiscOptions MiscOptions() const { return fMiscOptions; }
  void SetMiscOptions(TVTMiscOptions value);

 private:
  TBaseVirtualTree& fOwner;
  // toShowRoot adds one indent step in front of top-level nodes.
  TVTPaintOptions fPaintOptions = {toShowRoot};
  TVTAutoOptions fAutoOptions = {toAutoDropExpand};
  TVTSelectionOptions fSelectionOptions;
  TVTMiscOptions fMiscOptions;
};

// Adds the string options. AssignTo is virtual, so a copy made through a base reference still
// reaches this class.
class TCustomStringTreeOptions : public TCustomVirtualTreeOptions {
 public:
  using TCustomVirtualTreeOptions::TCustomVirtualTreeOptions;
  void AssignTo(TCustomVirtualTreeOptions& dest) const override;

  TVTStringOptions StringOptions() const { return fStringOptions; }
  void SetStringOptions(TVTStringOptions value) { fStringOptions = value; }

 private:
  TVTStringOptions fStringOptions = {toSaveCaptions, toAutoAcceptEditChange};
};

class TStringTreeOptions : public TCustomStringTreeOptions {
 public:
  using TCustomStringTreeOptions::TCustomStringTreeOptions;
};
