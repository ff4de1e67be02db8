/*
 * Turns the state of a table window into text and saved layouts, and keeps its filters. The
 * caption functions build on each other, from parameter texts and row counts up to the marked
 * window caption. The layout functions write columns and options to XML as sparse differences and
 * read them back over the values the caller supplies. TBrowseFilters holds filters in a list that
 * owns them, with one raw pointer per slot for finding them again, so list and slots must change
 * together.
 */
#include "Core/Browse/zoBaseBrowseRules.h"

#include "Core/ValueSets/zoSecurityProperties.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

constexpr int kShortNameLimit = 36;
constexpr int kShortNameKept = 32;
const QString kTextEnding = QStringLiteral(".TEXT");

TRvsColumn* ColumnOf(TRvsTable* table, const QString& name) {
  return table != nullptr ? table->Columns()->FindColumn(name) : nullptr;
}

// A name may list several columns separated by semicolons; "A; B" gives "A".
QString FirstName(const QString& name) {
  return name.section(u';', 0, 0).trimmed();
}

// The column's position in `grid` by name (ASCII case ignored), -1 when none.
int FindLayoutColumn(const std::vector<TLayoutColumn>& grid, const QString& name) {
  for (size_t i = 0; i < grid.size(); ++i)
    if (grid[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

} // namespace

// A 36-character name becomes 32 characters plus three dots, 35 in all, while a 35-character name
// stays whole, so the result never exceeds 35.
QString ShortTemplateName(const QString& name) {
  if (name.size() >= kShortNameLimit)
    return name.left(kShortNameKept) + QStringLiteral("...");
  return name;
}

// With two or more items just the label and the count are shown, such as "Currency (3)". A single
// item takes precedence over the parameter's own value, which is used when there are no items. The
// column must not be null.
QString FormatParamText(TRvsColumn* column, const TRvsParam* param) {
  const int count = param->Items()->Count();
  if (count >= 2)
    return QStringLiteral("%1 (%2)").arg(column->DisplayLabel()).arg(count);
  const Variant value = count == 1 ? param->Items()->Items(0)->Value() : param->Value();
  // A Null value (the form a saved parameter without a value takes) shows as empty.
  if (param->Options().Contains(poNoLookup))
    return VarToStr(value);
  return VarToStr(column->LookupValue(value));
}

QString MakeParamsCaption(TRvsTable* table, const TRvsParams* params, TParamsSeparator separator,
                          bool namesInsteadOfIds) {
  QString result;
  if (params == nullptr)
    return result;
  for (int i = 0; i < params->Count(); ++i) {
    const TRvsParam* param = params->Items(i);
    if (!param->Enabled() || !param->Visible())
      continue;
    TRvsColumn* column = ColumnOf(table, FirstName(param->Name()));
    QString text;
    if (column != nullptr) {
      if (param->Options().Contains(poFirmId)) {
        const QString raw = VarToStr(param->Value());
        const QString looked = VarToStr(column->LookupValue(param->Value()));
        text = namesInsteadOfIds ? looked : raw;
      } else {
        text = FormatParamText(column, param);
      }
    } else if (param->Options().Contains(poFirmId) || param->Options().Contains(poAuxiliary)) {
      text = VarToStr(param->Value());
    } else {
      // With neither a column nor one of these options the parameter adds nothing, not even a
      // separator.
      continue;
    }
    text = text.trimmed();
    // For texts A and B, psAfter gives "A - B - ", psBefore gives " - A - B" and psNone gives
    // "AB". An empty text still adds its separator.
    switch (separator) {
    case psAfter:
      result += text + QStringLiteral(" - ");
      break;
    case psBefore:
      result += QStringLiteral(" - ") + text;
      break;
    case psNone:
      result += text;
      break;
    }
  }
  return result;
}

QString FormatRowCount(int64_t count, const QLocale& locale) {
  QLocale shown = locale;
  // Clearing this option forces digit grouping even when the caller's locale omits it: 1234567
  // becomes 1,234,567 in US English.
  shown.setNumberOptions(shown.numberOptions() & ~QLocale::OmitGroupSeparator);
  return shown.toString(qlonglong(count));
}

QString PrintableBrowseCaption(const TBrowseCaptionState& state, const QLocale& locale) {
  if (state.NoRowCount)
    return state.Body;
  return QStringLiteral("%1 - %2").arg(FormatRowCount(state.RowCount, locale), state.Body);
}

QString BrowseCaption(const TBrowseCaptionState& state, const QLocale& locale) {
  // Marks go on from the inside out. Body "Bonds" with 1200 rows, value sets, a user filter and
  // overflow gives "* [1,200 - Bonds] - " followed by OverflowText. Value sets win over custom
  // parameters, and overflow wins over low memory.
  QString text = PrintableBrowseCaption(state, locale);
  if (state.ValueSetsOn)
    text = u'[' + text + u']';
  else if (state.CustomParams)
    text = u'{' + text + u'}';
  if (state.UserFilterOn)
    text = QStringLiteral("* ") + text;
  if (state.Overflow)
    text = QStringLiteral("%1 - %2").arg(text, state.OverflowText);
  else if (state.LowMemory)
    text = QStringLiteral("%1 - %2").arg(text, state.LowMemoryText);
  return text;
}

// In lmTemplate mode the node itself holds the content; otherwise its "Template" child does. That
// child is requested with NeedChild just when saving, while loading merely looks for it.
TXmlNode LayoutContentNode(TXmlNode node, TLayoutMode mode, bool forSaving) {
  if (node.IsNull() || mode == lmTemplate)
    return node;
  const QString name = QStringLiteral("Template");
  return forSaving ? node.NeedChild(name) : node.Child(name);
}

// The order of the elements is the order of the grid. Hidden columns are left out, which
// LoadLayoutColumns reads back as hidden.
void SaveLayoutColumns(TXmlNode columns, const std::vector<TLayoutColumn>& grid) {
  columns.RemoveChildren();
  for (const TLayoutColumn& column : grid) {
    if (!column.Visible)
      continue;
    TXmlNode item = columns.AppendChild(QStringLiteral("Column"));
    item.SetAttribute(QStringLiteral("Name"), column.Name);
    if (column.Fixed)
      item.SetBoolAttribute(QStringLiteral("Fixed"), true);
    // Without a Width attribute the column gets its DefaultWidth on loading, so a later change of
    // the default reaches it.
    if (column.CustomWidth)
      item.SetIntAttribute(QStringLiteral("Width"), column.Width);
  }
}

bool LoadLayoutColumns(const TXmlNode& columns, std::vector<TLayoutColumn>& grid) {
  const std::vector<TXmlNode> items = columns.Children(QStringLiteral("Column"));
  // A layout without columns leaves the grid untouched rather than hiding everything.
  if (items.empty())
    return false;
  for (TLayoutColumn& column : grid) {
    column.Visible = false;
    column.Fixed = false;
  }
  // Counts the columns placed so far; those before this position are already in saved order. With
  // grid A, B, C and saved C, A, the first step gives C, A, B and the second leaves A at position
  // 1, so the unlisted B ends up last and hidden.
  size_t next = 0;
  for (const TXmlNode& item : items) {
    QString name = item.Attribute(QStringLiteral("Name"));
    int index = FindLayoutColumn(grid, name);
    if (index < 0) {
      // Retries with the ending toggled, so a layout that names "X.TEXT" finds column "X" and the
      // other way round.
      if (name.endsWith(kTextEnding, Qt::CaseInsensitive))
        name.chop(kTextEnding.size());
      else
        name += kTextEnding;
      index = FindLayoutColumn(grid, name);
    }
    // A column placed already (a repeated name) keeps its first place.
    if (index < 0 || size_t(index) < next)
      continue;
    // Copied out before the erase destroys it. As index is not below next, the erase leaves the
    // placed columns where they are and next stays a valid insert position.
    TLayoutColumn column = grid[size_t(index)];
    grid.erase(grid.begin() + index);
    column.Visible = true;
    column.Fixed = item.BoolAttribute(QStringLiteral("Fixed"));
    column.CustomWidth = item.HasAttribute(QStringLiteral("Width"));
    column.Width =
        column.CustomWidth ? item.IntAttribute(QStringLiteral("Width")) : column.DefaultWidth;
    grid.insert(grid.begin() + qsizetype(next), column);
    ++next;
  }
  return true;
}

void SaveLayoutOptions(TXmlNode options, const TLayoutOptions& present,
                       const TLayoutOptions& defaults) {
  // Old elements go first, so options equal to the defaults leave the node empty.
  options.RemoveChildren();
  if (!present.SameHeader(defaults)) {
    TXmlNode header = options.AppendChild(QStringLiteral("Header"));
    if (!present.HeaderVisible)
      header.SetBoolAttribute(QStringLiteral("Hidden"), true);
    if (present.HeaderWordWrap)
      header.SetBoolAttribute(QStringLiteral("WordWrap"), true);
    if (present.HeaderTiny)
      header.SetBoolAttribute(QStringLiteral("Tiny"), true);
  }
  const bool gridDiffers =
      present.ColLines != defaults.ColLines || present.RowLines != defaults.RowLines ||
      present.Indicator != defaults.Indicator || present.FitWidth != defaults.FitWidth ||
      present.RowHilight != defaults.RowHilight;
  const bool extendedDiffers = present.SkipRendering != defaults.SkipRendering;
  if (!gridDiffers && !extendedDiffers)
    return;
  TXmlNode global = options.AppendChild(QStringLiteral("Global"));
  if (!present.ColLines)
    global.SetBoolAttribute(QStringLiteral("ColLines"), false);
  if (!present.RowLines)
    global.SetBoolAttribute(QStringLiteral("RowLines"), false);
  if (present.Indicator)
    global.SetBoolAttribute(QStringLiteral("Indicator"), true);
  if (present.FitWidth)
    global.SetBoolAttribute(QStringLiteral("FitWidth"), true);
  // Row highlighting is not stored together with multiple selection; LoadLayoutOptions likewise
  // ignores it when the defaults have MultiSelect set.
  if (present.RowHilight && !present.MultiSelect)
    global.SetBoolAttribute(QStringLiteral("RowHilight"), true);
  if (extendedDiffers && present.SkipRendering)
    global.SetBoolAttribute(QStringLiteral("SkipRendering"), true);
}

TLayoutOptions LoadLayoutOptions(const TXmlNode& options, const TLayoutOptions& defaults) {
  // Starts from the defaults, and each attribute can move its option in one direction only: header
  // and grid lines off, the others on. An absent element or attribute therefore leaves the default
  // standing.
  TLayoutOptions result = defaults;
  const TXmlNode header = options.IsNull() ? TXmlNode() : options.Child(QStringLiteral("Header"));
  if (!header.IsNull()) {
    if (header.BoolAttribute(QStringLiteral("Hidden")))
      result.HeaderVisible = false;
    if (header.BoolAttribute(QStringLiteral("WordWrap")))
      result.HeaderWordWrap = true;
    if (header.BoolAttribute(QStringLiteral("Tiny")))
      result.HeaderTiny = true;
  }
  const TXmlNode global = options.IsNull() ? TXmlNode() : options.Child(QStringLiteral("Global"));
  if (!global.IsNull()) {
    if (global.BoolAttribute(QStringLiteral("Indicator")))
      result.Indicator = true;
    if (global.BoolAttribute(QStringLiteral("FitWidth")))
      result.FitWidth = true;
    if (global.BoolAttribute(QStringLiteral("RowHilight")) && !result.MultiSelect)
      result.RowHilight = true;
    if (!global.BoolAttribute(QStringLiteral("ColLines"), true))
      result.ColLines = false;
    if (!global.BoolAttribute(QStringLiteral("RowLines"), true))
      result.RowLines = false;
    if (global.BoolAttribute(QStringLiteral("SkipRendering")))
      result.SkipRendering = true;
  }
  return result;
}

// Rewrites a comma-separated sort order so that it names just columns that exist and are shown. A
// null list of shown columns lets every column pass, and a null table returns the text unchanged.
QString ResolveOrder(TRvsTable* table, const QString& text, const QStringList* shown,
                     bool dontResolve) {
  if (table == nullptr)
    return text;
  const auto isShown = [shown](const QString& name) {
    return shown == nullptr || shown->contains(name, Qt::CaseInsensitive);
  };
  QStringList kept;
  const QStringList items = text.split(u',', Qt::SkipEmptyParts);
  // Walking backwards and prepending keeps the items in their original order.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    QStringList words = items[i].simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
      continue;
    TRvsColumn* column = ColumnOf(table, words.front());
    if (column == nullptr)
      continue;
    const bool noLook = words.contains(QStringLiteral("nolook"), Qt::CaseInsensitive);
    // Sorting moves from a lookup key to its target field when that field can be seen: "ID desc"
    // becomes "NAME desc" if NAME is the target of ID. The word nolook in the item, or dontResolve
    // for the whole call, keeps the key.
    if (!noLook && !dontResolve && column->IsLookupKey() && column->TargetField() != nullptr &&
        column->TargetField()->Visible() && isShown(column->TargetField()->Name()))
      column = column->TargetField();
    // Tested after the replacement, so a key that is not shown itself still counts through its
    // shown target.
    if (!isShown(column->Name()))
      continue;
    // Only the name is replaced; the words after it, nolook included, are kept.
    words.front() = column->Name();
    kept.prepend(words.join(u' '));
  }
  return kept.join(u',');
}

// Splits at the first CR LF, which is dropped; later breaks stay in the second part. Text without
// one goes entirely into the first part.
TSheetQuestion SplitSheetQuestion(const QString& text) {
  const qsizetype split = text.indexOf(QLatin1String("\r\n"));
  if (split < 0)
    return {text, QString()};
  return {text.left(split), text.mid(split + 2)};
}

// Returns false when the slot had no live filter and none was added. The table argument matters
// just for creating a filter, as an existing one keeps its own.
bool TBrowseFilters::SetParamsFilter(TSlot slot, TRvsTable* table, const TRvsParams* params,
                                     bool enable) {
  TCustomFilter* filter = fSlots[slot];
  if (filter != nullptr && filter->Table() == nullptr) {
    // Its table has gone: the filter tests nothing any longer.
    Drop(slot);
    filter = nullptr;
  }
  if (filter != nullptr) {
    // The cast is unchecked, so slot must be one that holds a TParamsFilter, never fsSets, where
    // SetValueSetsFilter puts another type.
    auto* paramsFilter = static_cast<TParamsFilter*>(filter);
    if (enable)
      paramsFilter->Setup(params);
    else
      paramsFilter->Clear();
    // A filter left with nothing to test is removed, whether it was cleared or set up with
    // parameters that yield no test.
    if (!paramsFilter->Active())
      Drop(slot);
    return true;
  }
  if (!enable || table == nullptr)
    return false;
  auto created = std::make_unique<TParamsFilter>(table);
  created->Setup(params);
  if (!created->Active())
    return false;
  // The raw pointer is taken before the move, which empties created.
  fSlots[slot] = created.get();
  fList.Add(std::move(created));
  return true;
}

// Returns true only when the filter was added or removed; asking for the state already in force
// changes nothing.
bool TBrowseFilters::SetValueSetsFilter(TRvsTable* table, bool enabled) {
  if (enabled && fSlots[fsSets] == nullptr && table != nullptr) {
    auto created = std::make_unique<TValueSetsFilter>(table);
    fSlots[fsSets] = created.get();
    fList.Add(std::move(created));
    return true;
  }
  if (!enabled && fSlots[fsSets] != nullptr) {
    Drop(fsSets);
    return true;
  }
  return false;
}

bool TBrowseFilters::LinkTests(const TRvsColumn* column) const {
  return fSlots[fsLink] != nullptr && fSlots[fsLink]->Contains(column);
}

void TBrowseFilters::Clear() {
  fList.Clear();
  // The slots point into the list just emptied, so they must be reset with it.
  std::fill(std::begin(fSlots), std::end(fSlots), nullptr);
}

void TBrowseFilters::Drop(TSlot slot) {
  for (int i = 0; i < fList.Count(); ++i)
    if (fList.Items(i) == fSlots[slot]) {
      fList.Delete(i);
      break;
    }
  // Cleared after the search, which needs the pointer to find the filter in the list.
  fSlots[slot] = nullptr;
}
