#pragma once
// What the display and browse windows decide, without widgets: the caption texts, the node
// of a layout that carries a window's content, the columns, order and options of the saved
// layout, the resolved sort order, and the record filters a table window applies.
//
// The windows (zoBaseDisplayFrame, zoBaseBrowseFrame) forward to these; everything here
// works over the engine's tables and parameter lists alone, so it is tested over a real
// store. GUI thread only.

#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TRvsColumn;
class TRvsParam;
class TRvsParams;
class TRvsRecord;
class TRvsTable;

// Told when the user's value sets are switched on or off, or one of the kinds changed.
class IValueSetObserver {
 public:
  virtual ~IValueSetObserver() = default;
  virtual void ValueSetChanged(bool enabled, const std::vector<TValueSetType>& kinds) = 0;
};

// ---- Captions ---------------------------------------------------------------------------

// How parameter texts are joined into a caption.
enum TParamsSeparator : uint8_t { psAfter, psBefore, psNone };

// Names of 36 characters or more become their first 32 characters and "...".
QString ShortTemplateName(const QString& name);

// A parameter's caption text: "%s (%d)" of the column's display label and the count for
// two or more values; otherwise the single value (or the parameter's own value) as it is
// with poNoLookup, else through the column's lookup.
QString FormatParamText(TRvsColumn* column, const TRvsParam* param);

// The enabled, visible parameters of `params` as caption texts, each trimmed and joined by
// `separator`. A parameter whose first name (names split at ";") is not a column of `table`
// appears only with poFirmId or poAuxiliary, as its raw value. `namesInsteadOfIds` puts
// the looked-up text of a firm column first.
QString MakeParamsCaption(TRvsTable* table, const TRvsParams* params, TParamsSeparator separator,
                          bool namesInsteadOfIds = false);

// The record count with the locale's group separators and no decimals.
QString FormatRowCount(int64_t count, const QLocale& locale = QLocale());

struct TBrowseCaptionState {
  QString Body;              // the parameters' captions and the context caption
  int64_t RowCount = 0;      // records of the grid's view (0 without a view)
  bool NoRowCount = false;   // the action has boNoRowCount
  bool ValueSetsOn = false;  // the table takes value sets and their filter is attached
  bool CustomParams = false; // the window reports parameters of its own
  bool UserFilterOn = false; // the user's filter is active
  bool Overflow = false;     // the loaded table's entry overflowed
  bool LowMemory = false;    // ... or ran short of memory
  QString OverflowText = QStringLiteral("overflow");
  QString LowMemoryText = QStringLiteral("low memory");
};
// The count and body ("%s - %s"; the body alone with NoRowCount), the printable caption.
QString PrintableBrowseCaption(const TBrowseCaptionState& state, const QLocale& locale = QLocale());
// The window caption: the printable caption in "[%s]" with value sets, else "{%s}" with
// custom parameters; "* " in front for an active user filter; the overflow or low-memory
// mark appended.
QString BrowseCaption(const TBrowseCaptionState& state, const QLocale& locale = QLocale());

// ---- Layout -----------------------------------------------------------------------------

// The node that carries the window's content: the child "Template" in lmComplete and
// lmLastUsed (made on saving when missing; null on loading when missing), the node itself
// in lmTemplate.
TXmlNode LayoutContentNode(TXmlNode node, TLayoutMode mode, bool forSaving);
// Whether "Params" belongs to a layout of the mode (only the desktop's).
inline bool LayoutHasParams(TLayoutMode mode) {
  return mode == lmComplete;
}

// One grid column as the layout sees it.
struct TLayoutColumn {
  QString Name; // the mapped table column
  bool Visible = false;
  bool Fixed = false;
  int Width = 0;
  bool CustomWidth = false;
  int DefaultWidth = 64;
};

// Writes one "Column" child per visible column, in order, into `columns` (cleared first).
void SaveLayoutColumns(TXmlNode columns, const std::vector<TLayoutColumn>& grid);
// Reads a "Columns" element back: without "Column" children nothing changes (false).
// Otherwise every column is hidden and unfixed, then each named column in order is moved
// to the next free position, shown, fixed when "Fixed" is true and given its "Width" (the
// default width without one). A name not found is tried without its ".TEXT" ending, or
// with ".TEXT" appended; names still unknown are left out; a repeated name keeps its first
// place.
bool LoadLayoutColumns(const TXmlNode& columns, std::vector<TLayoutColumn>& grid);

// The options the layout's "Options" element records, against the defaults of the window.
struct TLayoutOptions {
  bool HeaderVisible = true;
  bool HeaderWordWrap = false;
  bool HeaderTiny = false;
  bool ColLines = true;
  bool RowLines = true;
  bool Indicator = false;
  bool FitWidth = false;
  bool RowHilight = false;
  bool MultiSelect = false;
  bool SkipRendering = false;
  bool operator==(const TLayoutOptions&) const = default;
  bool SameHeader(const TLayoutOptions& other) const {
    return HeaderVisible == other.HeaderVisible && HeaderWordWrap == other.HeaderWordWrap &&
           HeaderTiny == other.HeaderTiny;
  }
};
// "Header" when the header differs from the defaults; "Global" when the rest does.
void SaveLayoutOptions(TXmlNode options, const TLayoutOptions& present,
                       const TLayoutOptions& defaults);
// From the defaults, changed by what the element says; a missing element gives the defaults.
TLayoutOptions LoadLayoutOptions(const TXmlNode& options, const TLayoutOptions& defaults);

// The question a table window's setup dialog asks when a page may not be left without
// applying its changes: the title is the text's first line, the message what follows the
// first "\r\n" (nothing without one).
inline const QString kCantSwitchSheetText = QStringLiteral(
    "You must Apply your changes before you can switch to another tab\r\nApply changes?");
struct TSheetQuestion {
  QString Title;
  QString Message;
};
TSheetQuestion SplitSheetQuestion(const QString& text);

// ---- Order ------------------------------------------------------------------------------

// The order text kept to what the table (and, when `shown` is given, the grid) has: items
// naming other columns are dropped. Unless `dontResolve` or the item says "nolook", a
// lookup-key column with a shown lookup column is replaced by that lookup column. The text
// is kept as it is without a table.
QString ResolveOrder(TRvsTable* table, const QString& text, const QStringList* shown,
                     bool dontResolve);

// ---- Record filters ---------------------------------------------------------------------

// The record filters of a table window: from the context parameters, the user's filter,
// the value sets and the master window's link parameters. A record is shown when every
// attached filter matches it.
class TBrowseFilters {
 public:
  // fsViewId: the rows of the window's own server view of a table that holds several
  // ("SYS_VIEWID").
  enum TSlot : uint8_t { fsMain, fsUser, fsSets, fsLink, fsViewId, kSlotCount };

  TBrowseFilters() = default;
  TBrowseFilters(const TBrowseFilters&) = delete;
  TBrowseFilters& operator=(const TBrowseFilters&) = delete;

  // Attaches, changes or drops the filter of `slot`: with Enable it is set up from
  // `params`; a filter left without tests is dropped. True when the filter list changed
  // in a way that needs a refresh (nothing happens for a slot without filter and
  // Enable false).
  bool SetParamsFilter(TSlot slot, TRvsTable* table, const TRvsParams* params, bool enable);
  // Attaches or drops the value-set filter; true when that changed anything.
  bool SetValueSetsFilter(TRvsTable* table, bool enabled);

  TCustomFilter* Filter(TSlot slot) const { return fSlots[slot]; }
  bool Attached(TSlot slot) const { return fSlots[slot] != nullptr; }
  // Some filter of the link slot tests the column.
  bool LinkTests(const TRvsColumn* column) const;
  int Count() const { return fList.Count(); }
  bool Match(TRvsRecord* row) const { return fList.Match(row); }
  void Clear();

 private:
  void Drop(TSlot slot);
  TFilterList fList;
  TCustomFilter* fSlots[kSlotCount] = {};
};
