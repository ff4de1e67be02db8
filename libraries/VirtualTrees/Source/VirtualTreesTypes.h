#pragma once
// Types shared by every unit of the virtual tree: flag sets, enumerations and the node record.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Input.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A set over the enumeration E stored in the integer Bits (bit number = enumeration value).
template <class E, class Bits> class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E item : items)
      fBits |= Bit(item);
  }

  static constexpr Bits Bit(E item) { return static_cast<Bits>(Bits(1) << static_cast<int>(item)); }
  static constexpr TSet FromBits(Bits bits) {
    TSet result;
    result.fBits = bits;
    return result;
  }

  constexpr bool Contains(E item) const { return (fBits & Bit(item)) != 0; }
  constexpr void Include(E item) { fBits |= Bit(item); }
  constexpr void Exclude(E item) { fBits &= static_cast<Bits>(~Bit(item)); }
  constexpr void Include(TSet other) { fBits |= other.fBits; }
  constexpr void Exclude(TSet other) { fBits &= static_cast<Bits>(~other.fBits); }
  constexpr bool Empty() const { return fBits == 0; }
  constexpr bool Intersects(TSet other) const { return (fBits & other.fBits) != 0; }
  constexpr Bits Value() const { return fBits; }

  constexpr TSet operator|(TSet other) const { return FromBits(fBits | other.fBits); }
  constexpr TSet operator&(TSet other) const { return FromBits(fBits & other.fBits); }
  constexpr TSet operator-(TSet other) const {
    return FromBits(static_cast<Bits>(fBits & ~other.fBits));
  }
  constexpr bool operator==(const TSet& other) const = default;

 private:
  Bits fBits = 0;
};

enum TVirtualNodeState : uint8_t {
  vsInitialized,
  vsChecking,
  vsCutOrCopy,
  vsDisabled,
  vsDeleting,
  vsExpanded,
  vsHasChildren,
  vsVisible,
  vsSelected,
  vsInitialUserData,
  vsAllChildrenHidden,
  vsClearing,
  vsMultiline,
  vsHeightMeasured,
  vsToggling,
};
using TVirtualNodeStates = TSet<TVirtualNodeState, uint16_t>;

enum TVirtualNodeInitState : uint8_t {
  ivsDisabled,
  ivsExpanded,
  ivsHasChildren,
  ivsMultiline,
  ivsSelected,
};
using TVirtualNodeInitStates = TSet<TVirtualNodeInitState, uint8_t>;

enum TCheckState : uint8_t {
  csUncheckedNormal,
  csUncheckedPressed,
  csCheckedNormal,
  csCheckedPressed,
  csMixedNormal,
  csMixedPressed,
};

enum TCheckType : uint8_t {
  ctNone,
  ctTriStateCheckBox,
  ctCheckBox,
  ctRadioButton,
  ctButton,
};

enum TVirtualTreeState : uint8_t {
  tsCancelHintAnimation,
  tsChangePending,
  tsCheckPropagation,
  tsCollapsing,
  tsToggleFocusedSelection,
  tsClearPending,
  tsClipboardFlushing,
  tsCopyPending,
  tsCutPending,
  tsDrawSelPending,
  tsDrawSelecting,
  tsEditing,
  tsEditPending,
  tsExpanding,
  tsNodeHeightTracking,
  tsNodeHeightTrackPending,
  tsHint,
  tsInAnimation,
  tsIncrementalSearching,
  tsIncrementalSearchPending,
  tsIterating,
  tsKeyCheckPending,
  tsLeftButtonDown,
  tsLeftDblClick,
  tsMouseCheckPending,
  tsMiddleButtonDown,
  tsMiddleDblClick,
  tsNeedScale,
  tsNeedRootCountUpdate,
  tsOLEDragging,
  tsOLEDragPending,
  tsPainting,
  tsRightButtonDown,
  tsRightDblClick,
  tsPopupMenuShown,
  tsScrolling,
  tsScrollPending,
  tsSizing,
  tsStopValidation,
  tsStructureChangePending,
  tsSynchMode,
  tsThumbTracking,
  tsToggling,
  tsUpdateHiddenChildrenNeeded,
  tsUpdating,
  tsUseCache,
  tsUserDragObject,
  tsUseThemes,
  tsValidating,
  tsValidationNeeded,
  tsVCLDragging,
  tsVCLDragPending,
  tsWheelPanning,
  tsWheelScrolling,
  tsWindowCreating,
};
using TVirtualTreeStates = TSet<TVirtualTreeState, uint64_t>;

enum TChangeReason : uint8_t {
  crIgnore,
  crAccumulated,
  crChildAdded,
  crChildDeleted,
  crNodeAdded,
  crNodeCopied,
  crNodeMoved,
};

enum TVTNodeAttachMode : uint8_t {
  amNoWhere,
  amInsertBefore,
  amInsertAfter,
  amAddChildFirst,
  amAddChildLast,
};

enum TVTUpdateState : uint8_t { usBegin, usBeginSynch, usSynch, usUpdate, usEnd, usEndSynch };

enum TSortDirection : uint8_t { sdAscending, sdDescending };

// The run-time layer's text alignment, so that the tree and the grid drawing it share one.
using TAlignment = TTextAlignment;

enum TBiDiMode : uint8_t {
  bdLeftToRight,
  bdRightToLeft,
  bdRightToLeftNoAlign,
  bdRightToLeftReadingOnly,
};

// The framework's scroll style, in its order: ssVertical (2) and ssBoth (3) are the values
// with a vertical bar.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TVTTextType : uint8_t { ttNormal, ttStatic };

// Shift keys are the run-time layer's TShiftState (Input.h): bit 0 Shift, bit 1 Alt, bit 2 Ctrl.

// Column number: -1 = no column, -2 = invalid column.
using TColumnIndex = int32_t;
inline constexpr TColumnIndex kNoColumn = -1;
inline constexpr TColumnIndex kInvalidColumn = -2;

// One block per node: these fixed fields, then the internal data areas reserved by tree
// classes, then the user data area. The record is aligned for any type so that the user data
// behind it is too.
struct alignas(std::max_align_t) TVirtualNode {
  uint32_t Index = 0;      // position among the siblings, from 0
  uint32_t ChildCount = 0; // children that exist
  uint16_t NodeHeight = 0; // own height in pixels
  TVirtualNodeStates States;
  uint8_t Align = 50;
  TCheckState CheckState = csUncheckedNormal;
  TCheckType CheckType = ctNone;
  uint8_t Dummy = 0;
  uint32_t TotalCount = 1;         // this node and all its descendants
  uint32_t TotalHeight = 0;        // NodeHeight plus, when expanded, the visible children's
  uint32_t ExpandedTotalCount = 0; // shown nodes below while expanded, else 0
  uint32_t VisibleIndex = 0;       // row among all shown nodes, from 0
  TVirtualNode* Parent = nullptr;  // null only for the hidden root
  TVirtualNode* PrevSibling = nullptr;
  TVirtualNode* NextSibling = nullptr;
  TVirtualNode* FirstChild = nullptr;
  TVirtualNode* LastChild = nullptr;
};
using PVirtualNode = TVirtualNode*;
using TNodeArray = std::vector<PVirtualNode>;

// The image a node's cell asks for.
enum TVTImageKind : uint8_t { ikNormal, ikSelected, ikState, ikOverlay };
