/*
 * Turns plain inputs such as flags, captions, indexes and cell texts into the answers the table
 * window acts on, so most functions here keep no state and can be called in any order. Column
 * search runs from GridColumnSearch through the wrapping row walk of ColumnSearchRow to
 * TColumnSearchMatcher, which folds the search text once and then each tested cell. Named filters
 * move between XML entries and a filter's parameter list. The painter at the end does hold state:
 * Install remembers the painter it displaces, Paint shares the work with it, and Restore hands the
 * grid back.
 */
#include "Core/Browse/zoBrowseCommands.h"

#include "Base/zoSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

constexpr QChar kNoBreakSpace(0x00A0);
constexpr int kHeaderPadding = 8;
constexpr int kHeaderLimit = 100;
constexpr int kSortMarkWidth = 10;
// The limit exceeds the kept length plus the three dots, so a shortened name is shorter than the
// one it replaces.
constexpr int kLongName = 36;
constexpr int kShortName = 32;

} // namespace

int DefaultCtxActionIndex(const std::vector<TCtxActionEntry>& entries) {
  // The counter is signed because it must reach -1 to end the walk; an empty list starts there and
  // skips the loop.
  for (int i = int(entries.size()) - 1; i >= 0; --i) {
    const TCtxActionEntry& entry = entries[std::size_t(i)];
    if (entry.HasAction && entry.Shown && entry.IsDefault && entry.Visible)
      return i;
  }
  return -1;
}

bool RequireRecordItemEnabled(bool actionEnabled, bool actionVisible, bool hasFocusedRow) {
  return actionEnabled && actionVisible && hasFocusedRow;
}

bool DefaultActionRuns(bool requireRecord, bool actionEnabled, bool actionVisible,
                       bool menuItemEnabled) {
  // The action's own flags are ignored here, since the item state already combines them with the
  // focused row.
  if (requireRecord)
    return menuItemEnabled;
  return actionEnabled && actionVisible;
}

QString SortItemOrder(TSortItem item, const QString& columnName) {
  switch (item) {
  case siAscending:
    return columnName;
  case siDescending:
    return columnName + QStringLiteral(" desc");
  case siNothing:
    break;
  }
  return {};
}

THeaderMenuState HeaderMenuStateOf(const THeaderMenuInput& input) {
  THeaderMenuState state;
  // Away from a column the sort and hide states keep their false defaults, whatever SortMode
  // holds.
  if (input.OverColumn) {
    state.AscendingChecked = input.SortMode > 0;
    state.DescendingChecked = input.SortMode < 0;
    state.AscendingEnabled = !input.HideSort;
    state.NothingEnabled = !input.HideSort && input.SortMode != 0;
    // The last remaining column cannot be hidden.
    state.RemoveEnabled = input.GridColumns > 1;
  }
  state.ColumnFilterEnabled = !input.NoFilters && input.CanFilter;
  state.FitAllChecked = input.FitWidth;
  state.WrapChecked = input.WordWrap;
  state.CollapseChecked = input.TinySize;
  return state;
}

bool FixedAfterColumnMove(bool wasFixed, int newIndex, int fixedCount) {
  // With two fixed columns, a fixed one moved to index 3 is released and an unfixed one moved to
  // index 1 becomes fixed. At index 2 neither test holds and the column keeps its state.
  if (wasFixed && newIndex > fixedCount)
    return false;
  if (!wasFixed && newIndex < fixedCount)
    return true;
  return wasFixed;
}

int HeaderTextWidth(const QString& caption, const std::function<int(const QString&)>& measure) {
  const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const std::size_t count = std::size_t(words.size());
  std::vector<int> widths(count);
  for (std::size_t i = 0; i < count; ++i)
    widths[i] = measure(words[qsizetype(i)]);
  if (count > 1) {
    const int blank = measure(QStringLiteral(" "));
    for (std::size_t i = 0; i < count; ++i) {
      if (words[qsizetype(i)].size() != 1)
        continue;
      // With "Price A Long" measuring 30, 6 and 25 and a blank of 3, 30 is not below 25, so "A"
      // joins "Price" and the result is 39. The first word takes the following one, so i - 1 is
      // not evaluated for it. Widths change in place, so later words compare against sums already
      // merged.
      const bool toFollowing = i + 1 < count && (i == 0 || widths[i - 1] < widths[i + 1]);
      const std::size_t target = toFollowing ? i + 1 : i - 1;
      widths[target] += widths[i] + blank;
      widths[i] = 0;
    }
  }
  int result = 0;
  for (const int width : widths)
    result = std::max(result, width);
  return result;
}

int OptimizedColumnWidth(int width, int headerTextWidth, bool sortMarks, bool sorted) {
  // The cap comes before the sort mark: a text of 50 needs 58, or 68 when sorted, while a text of
  // 200 needs 100, or 110 when sorted.
  int minimum = std::min(headerTextWidth + kHeaderPadding, kHeaderLimit);
  if (sortMarks && sorted)
    minimum += kSortMarkWidth;
  return std::max(width, minimum);
}

void SaveNamedFilter(TTarvoFilters& store, const QString& code, const QString& name,
                     const TRvsFilter& filter) {
  TXmlNode entry = store.Find(code, name, true);
  if (!entry)
    return;
  // Old children go first, so saving under an existing name replaces its parameters instead of
  // mixing both sets.
  for (const TXmlNode& child : entry.Children())
    entry.RemoveChild(child);
  if (filter.Params()->Count() > 0)
    XmlSaveParams(entry, QString(), *filter.Params());
}

bool LoadNamedFilter(const TXmlNode& node, const QString& childName, TRvsFilter& filter,
                     bool forceActive, const std::function<bool(const QString&)>& canFilter) {
  if (!node)
    return false;
  const TXmlNode element = childName.isEmpty() ? node : node.Child(childName);
  if (!element)
    return false;
  TRvsParams* params = filter.Params();
  // Every path after this call must reach LeaveChanges, which is why the handler below closes the
  // bracket before rethrowing.
  filter.EnterChanges();
  try {
    params->Clear();
    XmlLoadParams(element, QString(), *params, true);
    filter.SetActive(forceActive || element.BoolAttribute(QStringLiteral("Active"), true));
    // Deleting shrinks the list, so the walk runs from the end and the indexes still to visit stay
    // valid.
    for (int i = params->Count() - 1; i >= 0; --i) {
      const QString name = params->Items(i)->Name();
      // An empty canFilter counts as a refusal for every parameter, so all of them are removed.
      if (!canFilter || !canFilter(name))
        params->Delete(name);
    }
  } catch (...) {
    filter.LeaveChanges();
    throw;
  }
  filter.LeaveChanges();
  return true;
}

bool ResetColumnFilter(TRvsFilter& filter, const QString& columnName) {
  if (filter.Params()->Find(columnName) == nullptr)
    return false;
  filter.Params()->Delete(columnName);
  return true;
}

QString ShortMenuName(const QString& name) {
  // A name of 35 characters stays whole; one of 36 becomes 32 plus three dots, 35 in all.
  if (name.size() >= kLongName)
    return name.left(kShortName) + QStringLiteral("...");
  return name;
}

TColumnSearchMatcher::TColumnSearchMatcher(const QString& searchText, bool numeric, bool startsWith)
    : fNumeric(numeric), fStartsWith(startsWith) {
  // Normalized reads fNumeric, and fText is declared before it, so the text is set in the body,
  // once the flags hold their values.
  fText = FoldUserText(Normalized(searchText));
}

bool TColumnSearchMatcher::IsNumericType(TRvsDataType type) {
  return IsGridNumericType(type);
}

QString TColumnSearchMatcher::Normalized(const QString& text) const {
  QString result = text;
  if (fNumeric) {
    // A numeric "1 234" becomes "1234", so a search finds the number with or without its group
    // separators.
    result.remove(QLatin1Char(' '));
    result.remove(kNoBreakSpace);
  } else {
    result.replace(kNoBreakSpace, QLatin1Char(' '));
  }
  return result;
}

bool TColumnSearchMatcher::Matches(const QString& cellText) const {
  // Qt finds an empty string in any text, so without this test every row would match. Blanks alone
  // in a numeric column end up here too.
  if (fText.isEmpty())
    return false;
  // The usual cell is plain ASCII (with no-break group separators): it is normalised and
  // lowered into a buffer on the stack, which is all the folding it needs. Anything else
  // goes the full way.
  QVarLengthArray<QChar, 128> buffer;
  for (const QChar c : cellText) {
    const char16_t code = c.unicode();
    // The no-break space is itself above 0x7F, so it must be handled before the ASCII test below.
    if (code == u' ' || code == kNoBreakSpace.unicode()) {
      if (!fNumeric)
        buffer.append(QLatin1Char(' '));
      continue;
    }
    if (code >= 0x80) {
      // The slow path starts again from the whole cell text and drops what the buffer has
      // gathered.
      const QString text = FoldUserText(Normalized(cellText));
      return fStartsWith ? text.startsWith(fText) : text.contains(fText);
    }
    buffer.append(code >= u'A' && code <= u'Z' ? QChar(code + (u'a' - u'A')) : c);
  }
  const QStringView text(buffer.constData(), buffer.size());
  return fStartsWith ? text.startsWith(fText) : text.contains(fText);
}

int ColumnSearchRow(int rowCount, int startRow, bool backward, bool fromNext,
                    const std::function<bool(int row)>& matches) {
  // This must precede the clamp, whose upper bound would be below its lower one with no rows.
  if (rowCount <= 0)
    return -1;
  const int start = std::clamp(startRow, 0, rowCount - 1);
  const auto step = [&](int row) {
    if (backward)
      return row == 0 ? rowCount - 1 : row - 1;
    return row + 1 == rowCount ? 0 : row + 1;
  };
  // With 4 rows, start 2, forward and fromNext, the order is 3, 0, 1, 2; without fromNext it is 2,
  // 3, 0, 1.
  int row = fromNext ? step(start) : start;
  for (int tested = 0; tested < rowCount; ++tested) {
    if (matches(row))
      return row;
    row = step(row);
  }
  return -1;
}

int GridColumnSearch(TCustomRvsGrid& grid, int col, int startRow, bool backward, bool fromNext,
                     const TColumnSearchMatcher& matcher) {
  // An empty matcher rejects every row anyway, so stopping here spares fetching all the cell
  // texts.
  if (matcher.Empty())
    return -1;
  return ColumnSearchRow(grid.RowCount(), startRow, backward, fromNext, [&](int row) {
    return matcher.Matches(grid.GetCellText(TPoint{col, row}));
  });
}

std::shared_ptr<TBrowseGridPainter> TBrowseGridPainter::Install(TCustomVornGrid& grid) {
  auto painter = std::make_shared<TBrowseGridPainter>();
  // Read before SetPainter: afterwards the grid would return the new painter, and Paint would end
  // up calling itself.
  painter->fPrevious = grid.Painter();
  grid.SetPainter(painter);
  return painter;
}

void TBrowseGridPainter::Restore(TCustomVornGrid& grid) {
  // If another painter has since taken the place, it stays.
  if (grid.Painter().get() == this)
    grid.SetPainter(fPrevious);
}

void TBrowseGridPainter::Paint(const TVornGridDrawItem& item) {
  // A header cell passed to fPrevious would go through that painter's own methods and miss the
  // override below that adds the mark.
  const bool ownHeader = item.Part == kDrawPartCell && item.Row == -1 && item.Col >= 0 &&
                         item.Grid != nullptr && item.Col < item.Grid->ColCount();
  if (fPrevious == nullptr || ownHeader)
    TVornGridPainter::Paint(item);
  else
    fPrevious->Paint(item);
}

void TBrowseGridPainter::PaintColumnHeader(const TRect& rect, int col) {
  // The mark is translucent and has to go over the finished header, so the standard painting comes
  // first.
  TVornGridPainter::PaintColumnHeader(rect, col);
  TVornGridColumn* column = Grid().ColumnByCell(col);
  if (column != nullptr && IsMarked && IsMarked(column))
    DrawMark(kFilterMark, rect);
}

void TBrowseGridPainter::DrawMark(int kind, const TRect& rect) {
  check(kind == kFilterMark, "Unknown header mark");
  Canvas().FillRect(rect, kMarkColor);
}
