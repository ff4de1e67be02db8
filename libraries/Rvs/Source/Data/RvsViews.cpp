/*
 * Keeps each view of a table filtered, ordered and searchable, and tells its links what moved.
 * Prepare parses filter and order, fills the storage and sorts it; later table notifications reach
 * HandleEvent, which places one record at a time and queues an event that DeliverEvent hands out
 * afterwards. Searches go through RowLocate and Locate, which put the key and its columns into
 * view fields that CompareRows reads, so the comparison state is shared by sorts and searches. A
 * view ordered by one integer key can also answer look-ups from a hash table that is built on
 * demand and dropped at the first contradiction.
 */
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include "libraries/Rvs/Source/Data/OpenHashSet.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

bool ComputedOnRead(const TRvsColumn* column) {
  return column->Occurences().Contains(coCalculated) && column->Occurences().Contains(coDontStore);
}

// Columns whose value is not a plain read of their cell.
bool IndirectColumn(const TRvsColumn* column) {
  // The key buffer of a search carries no value for these columns, so CompareColumns takes both
  // sides through KeyValue instead of reading cells.
  return ComputedOnRead(column) || column->IsReference() ||
         column->Occurences().Contains(coVirtualKey);
}

// Fixed-width integers, the usual order columns, are read and compared in place; the result
// is the one CompareData gives (the compare options do not apply to them).
bool IsFixedInteger(TRvsDataType type) {
  return type == dtInteger || type == dtDate || type == dtInt64 || type == dtUInt64 ||
         type == dtCurrency;
}

// Two of the types are stored in four bytes and the others in eight, so the load width must follow
// the type. The result comes from comparisons and not from a subtraction, which could overflow for
// values far apart.
int CompareFixedIntegers(TRvsDataType type, const uint8_t* cell1, const uint8_t* cell2) {
  if (type == dtInteger || type == dtDate) {
    const int32_t a = LoadCell<int32_t>(cell1);
    const int32_t b = LoadCell<int32_t>(cell2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const int64_t a = LoadCell<int64_t>(cell1);
  const int64_t b = LoadCell<int64_t>(cell2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Values computed on read, compared as the stored form of the column's type would compare
// them: two nulls are equal and a null orders after every value.
int CompareComputed(const TRvsColumn* column, const Variant& a, const Variant& b,
                    TRvsCompareOptions options) {
  // An empty variant counts as null. With a null and b holding 5 the result is 1 - 0 = 1, so a
  // goes after b.
  const bool nullA = a.IsNull() || a.IsEmpty();
  const bool nullB = b.IsNull() || b.IsEmpty();
  if (nullA || nullB)
    return (nullA ? 1 : 0) - (nullB ? 1 : 0);
  const TRvsDataType type = column->DataType();
  // A value that does not convert to text is no error here: the exception is swallowed and the
  // variants themselves are compared below.
  try {
    if (IsAnsiStringType(type)) {
      const QByteArray x = VariantToAnsi(a);
      const QByteArray y = VariantToAnsi(b);
      return CompareData(dtString, x.constData(), y.constData(), int(x.size()), int(y.size()),
                         options);
    }
    if (type == dtWideString) {
      const QString x = VariantToWide(a);
      const QString y = VariantToWide(b);
      return CompareData(dtWideString, x.utf16(), y.utf16(), int(x.size()), int(y.size()), options);
    }
  } catch (const ERvsError&) {
  }
  switch (VarCompareValue(a, b)) {
  case vrLessThan:
    return -1;
  case vrGreaterThan:
    return 1;
  case vrEqual:
    return 0;
  default:
    RvsError("CantCompareRecords");
  }
}

// Counts in units of 100 nanoseconds from a steady clock, so a change of the system time cannot
// make a measured span negative.
int64_t Ticks() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

const QString kDesc = QStringLiteral(" desc");
const QString kNoCase = QStringLiteral(" nocase");
const QString kNoLook = QStringLiteral(" nolook");

// Cuts spaces and control characters, all code units below 33, from both ends and leaves the
// inside as it is. A text made only of such characters gives an empty string.
QString TrimControls(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].unicode() < 33)
    ++first;
  while (last > first && text[last - 1].unicode() < 33)
    --last;
  return text.mid(first, last - first);
}

struct TOrderItem {
  QString Name;
  bool NoCase = false;
  bool Desc = false;
  bool NoLook = false;
};

// Peels the option words off the end until a whole pass finds none, so they may come in any order
// and letter case. "Name desc nocase" loses " nocase" and then " desc" and leaves "Name". The
// words start with a space, so a column called "Namedesc" keeps its full name.
TOrderItem ParseItem(const QString& text) {
  TOrderItem item;
  QString rest = TrimControls(text);
  for (bool matched = true; matched;) {
    matched = false;
    for (const QString* word : {&kDesc, &kNoCase, &kNoLook}) {
      if (rest.endsWith(*word, Qt::CaseInsensitive)) {
        (word == &kDesc ? item.Desc : word == &kNoCase ? item.NoCase : item.NoLook) = true;
        rest = TrimControls(rest.left(rest.size() - word->size()));
        matched = true;
      }
    }
  }
  item.Name = rest;
  return item;
}

// A blank text is no order; otherwise every item counts, an empty one too, so that resolving
// the order refuses it instead of ordering by fewer columns than were written.
std::vector<TOrderItem> ParseItems(const QString& text) {
  std::vector<TOrderItem> items;
  if (TrimControls(text).isEmpty())
    return items;
  // "A,,B" gives three items, the middle one with an empty name, which ParseOrderText refuses.
  for (const QString& itemText : text.split(QLatin1Char(',')))
    items.push_back(ParseItem(itemText));
  return items;
}

// Writes a search value into a key buffer in the column's stored form. Reference cells take
// a counted reference, which the buffer's release gives back.
void WriteKeyCell(TRvsTable* table, uint8_t* buffer, TRvsColumn* column, const Variant& value) {
  // For a null value, a column without a cell or an indirect column, the cell and its has-value
  // mark stay as the buffer had them. The comparison takes indirect columns from fKeyValues.
  if (value.IsNull() || value.IsEmpty() || column->ActualSize() <= 0 || IndirectColumn(column))
    return;
  uint8_t* cell = buffer + column->DataOffset();
  const TRvsDataType type = column->DataType();
  switch (type) {
  case dtChars:
  case dtString:
  case dtPooledString: {
    const QByteArray bytes = VariantToAnsi(value);
    const int size = int(bytes.size());
    // The length is checked before anything is written, since the cell has room for the column's
    // length only. A pooled string is exempt because its cell holds just a pointer to the interned
    // item.
    if (type != dtPooledString && size > column->Length())
      RvsErrorFmt("DataBufferOverflow", table->Name(), column->Name());
    if (type != dtPooledString) {
      StoreTextCell(buffer, column, bytes.constData(), size);
    } else {
      TRvsHashItem* item = column->Vocabulary()->Intern(bytes.constData(), size);
      TRvsDictionary::AddRef(item);
      StoreCell(cell, 0, item);
    }
    break;
  }
  case dtWideString: {
    const QString text = VariantToWide(value);
    if (text.size() > column->Length())
      RvsErrorFmt("DataBufferOverflow", table->Name(), column->Name());
    StoreTextCell(buffer, column, text.utf16(), int(text.size()));
    break;
  }
  case dtCustom: {
    InterfacePtr<IInterface> reference = value.AsInterface();
    IInterface* object = reference.get();
    // The smart pointer gives up its own reference at the end of this block, so the cell needs one
    // of its own.
    if (object)
      object->AddRef();
    StoreCell(cell, 0, object);
    break;
  }
  default: {
    // The scratch space is zeroed, so a conversion that writes fewer bytes than the cell holds
    // leaves zeros in the rest. DataSize must not exceed these 16 bytes for a type that gets here.
    alignas(8) unsigned char scratch[16] = {};
    int size = 0;
    VariantToData(type, value, scratch, int(sizeof(scratch)), size);
    std::memcpy(cell, scratch, size_t(column->DataSize()));
    break;
  }
  }
  SetCellHasValue(buffer, column, true);
}

// A zero-filled buffer of the table's layout for search keys, given back on every way out.
class TKeyBuffer {
 public:
  // Owns the buffer for one search. Copying is forbidden because two owners would release the same
  // buffer twice, along with the references in its cells.
  explicit TKeyBuffer(TRvsTable* table) : fTable(table), fBuffer(table->NewBuffer()) {}
  ~TKeyBuffer() { fTable->ReleaseBuffer(fBuffer); }
  TKeyBuffer(const TKeyBuffer&) = delete;
  TKeyBuffer& operator=(const TKeyBuffer&) = delete;
  uint8_t* Data() const { return fBuffer; }

 private:
  TRvsTable* fTable;
  uint8_t* fBuffer;
};

// NewPlace passes both options itself when it looks for the place of a record; the public Find
// methods turn them away before any search starts.
void CheckFindOptions(TRvsLocateOptions options) {
  if (options.Contains(loNoKeyRow) || options.Contains(loUseRowID))
    throw EAssertionFailed(QStringLiteral("loNoKeyRow and loUseRowID are not allowed in Find"));
}

} // namespace

// The records of a unique view ordered by one fixed-width integer column, by that column's
// value: an open-addressing table, so that a key look-up costs one probe run instead of a
// binary search that reads a record at every step. A record with a null key is not held.
class TRvsKeyIndex {
 public:
  explicit TRvsKeyIndex(size_t expected) { Rehash(expected); }

  // The table reports a miss as a position equal to its capacity, which must not be read. A
  // missing key gives null.
  TRvsRecord* Get(int64_t key) const {
    const size_t position = fTable.Find(key);
    return position < fTable.Capacity() ? fTable.At(position).Row : nullptr;
  }

  // False when another record holds the key.
  bool Put(int64_t key, TRvsRecord* row) {
    // Keeps the table at most three quarters full, so that probe runs stay short and end at a free
    // slot. With 12 records in 16 slots the next one gives 52 > 48, and Rehash(26) then picks 64
    // slots.
    if ((fTable.Count() + 1) * 4 > fTable.Capacity() * 3)
      Rehash(fTable.Count() * 2 + 2);
    const auto [position, stored] = fTable.Insert({key, row});
    // Putting a record again under the key it already holds counts as success; only a different
    // record under that key is a conflict.
    return stored || fTable.At(position).Row == row;
  }

  // False when the key is not held by `row`.
  bool Remove(int64_t key, const TRvsRecord* row) {
    // The record is compared as well as the key, so a stale key cannot take away the entry of
    // another record.
    const size_t position = fTable.Find(key);
    if (position == fTable.Capacity() || fTable.At(position).Row != row)
      return false;
    fTable.Erase(position);
    return true;
  }

 private:
  // A null Row is what marks a slot free, so every key value can be held, 0 included, but a null
  // record must never be put.
  struct TSlot {
    int64_t Key = 0;
    TRvsRecord* Row = nullptr;
  };

  // Capacities are powers of two, so the home is the top bits of a Fibonacci hash.
  struct TTraits {
    using Slot = TSlot;
    using Key = int64_t;
    static bool IsFree(const TSlot& slot) { return !slot.Row; }
    static int64_t KeyOf(const TSlot& slot) { return slot.Key; }
    // For capacity 16, countl_zero gives 59 with a 64-bit size_t, and the shift by 60 leaves the
    // top four bits, a home from 0 to 15. Rehash never goes below 16 slots, which keeps the shift
    // under 64.
    static size_t Home(int64_t key, size_t capacity) {
      return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ULL) >> (std::countl_zero(capacity) + 1));
    }
  };

  // Picks the smallest power of two, from 16 up, that takes `expected` records and one more
  // without passing the load limit in Put. An index built for the view's count therefore does not
  // grow while it is filled.
  void Rehash(size_t expected) {
    size_t size = 16;
    while (size * 3 < expected * 4 + 4)
      size *= 2;
    fTable.Rehash(size);
  }

  TOpenHashSet<TTraits> fTable;
};

// True in the short phase when a record has left the editing state and its update is being
// announced: the posted values are active already and the former ones can still be read.
bool ConfirmingUpdate(const TRvsRecord* row) {
  return row->RowState() == rsRegular && row->OldState() == rsEditing && row->Proposed();
}

// During that phase the proposed buffer holds the values from before the update, while
// ActiveBuffer gives the posted ones. The result means this only while ConfirmingUpdate is true.
const uint8_t* FormerValues(const TRvsRecord* row) {
  return row->Proposed();
}

// ----- order texts --------------------------------------------------------------------------

QString NormalizeOrderText(const QString& text) {
  // Brings the option words into one order and spelling, so that two texts with the same meaning
  // compare equal and cause no rebuild: " Name DESC nocase , Id" becomes "Name nocase desc,Id".
  // The letter case of column names is kept.
  QStringList parts;
  for (const TOrderItem& item : ParseItems(text)) {
    QString part = item.Name;
    if (item.NoCase)
      part += kNoCase;
    if (item.Desc)
      part += kDesc;
    if (item.NoLook)
      part += kNoLook;
    parts << part;
  }
  return parts.join(QLatin1Char(','));
}

void ParseOrderText(const QString& text, TRvsTable* table, TRvsOrderColumnList& columns) {
  // The list is emptied first and filled item by item, so an error on a later item leaves the
  // earlier columns in it.
  columns.Clear();
  for (const TOrderItem& item : ParseItems(text)) {
    if (item.Name.isEmpty())
      RvsErrorFmt("NameNotFound", table->Columns()->DisplayName(item.Name));
    TRvsColumn* column = table->Columns()->GetName(item.Name);
    const bool noCase = item.NoCase || column->Occurences().Contains(coCaseless);
    // Caseless is recorded for text columns only. An integer column written with nocase thus still
    // matches the same column without it in MatchOrder, which compares these marks.
    columns.Add(column, noCase && IsStringType(column->DataType()), item.Desc);
  }
}

// Tells whether the first n columns of b are also the leading columns of a, in the same or in
// exactly the opposite direction; -1 takes all of b. Order "A,B desc" matches "A desc,B" as
// reverse, but "A,B" does not match "A,B desc" because only one column turns round. An empty order
// matches nothing.
TRvsIndexMatch MatchOrder(const TRvsOrderColumnList& a, const TRvsOrderColumnList& b, int n) {
  if (n == -1)
    n = b.Count();
  if (n < 1 || n > a.Count() || n > b.Count())
    return imNothing;
  TRvsIndexMatch result = imDirect;
  for (int i = 0; i < n; ++i) {
    if (a.Items(i) != b.Items(i) || a.Caseless(i) != b.Caseless(i))
      return imNothing;
    const bool same = a.Descends(i) == b.Descends(i);
    // The first column settles the direction and each later one has to agree with it.
    if (i == 0)
      result = same ? imDirect : imReverse;
    else if (same != (result == imDirect))
      return imNothing;
  }
  return result;
}

// The three vectors run in parallel: one index names the column, its caseless mark and its
// direction, so they must always grow and shrink together.
void TRvsOrderColumnList::Add(TRvsColumn* column, bool caseless, bool descends) {
  fItems.push_back(column);
  fCaseless.push_back(caseless);
  fDescends.push_back(descends);
}

void TRvsOrderColumnList::Clear() {
  fItems.clear();
  fCaseless.clear();
  fDescends.clear();
}

int TRvsOrderColumnList::IndexOf(const TRvsColumn* column) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i] == column)
      return int(i);
  return -1;
}

// ----- links --------------------------------------------------------------------------------

TRvsViewLink::~TRvsViewLink() {
  // Leaves the view's list and its count of always-links as SetView does, but raises no event,
  // since the link is already going away.
  if (fView) {
    auto& links = fView->fLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (fCall == ctAlways)
      --fView->fAlwaysCount;
  }
}

// Leaves the old view, joins the new one and only then hears evSourceChange, so the handler sees
// the link fully attached. The event goes straight to this link, not through the view's queue, and
// comes for a null view too.
void TRvsViewLink::SetView(TRvsView* view) {
  if (view == fView)
    return;
  if (fView) {
    auto& links = fView->fLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (fCall == ctAlways)
      --fView->fAlwaysCount;
  }
  fView = view;
  if (fView) {
    fView->fLinks.push_back(this);
    if (fCall == ctAlways)
      ++fView->fAlwaysCount;
  }
  TRvsEvent event;
  event.Reason = evSourceChange;
  HandleEvent(&event);
}

void TRvsViewLink::SetCall(TRvsCallTime value) {
  if (value == fCall)
    return;
  // The values differ at this point, and the step assumes that every change goes either to or from
  // ctAlways. RaiseEvent relies on the count to decide whether anybody wants events while the
  // table is not regular.
  if (fView)
    fView->fAlwaysCount += value == ctAlways ? 1 : -1;
  fCall = value;
}

// ----- TRvsAccept ---------------------------------------------------------------------------

TRvsAccept::~TRvsAccept() = default;

// Does nothing unless the filter is both enabled and bound to a table. The setters therefore call
// it once with the old state and once with the new one.
void TRvsAccept::Register(bool on) {
  if (!fEnabled || !fTable)
    return;
  // The table holds a counted reference; registering never takes the last one away.
  if (on)
    fTable->AppendFilter(InterfacePtr<IRvsAccept>(this));
  else
    fTable->RemoveFilter(InterfacePtr<IRvsAccept>(this));
}

void TRvsAccept::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  // The table's reference may be the last one, and Register(false) gives it back; the extra
  // reference keeps this object alive until the end. Unregistering has to come before the field
  // changes, because Register does nothing once fEnabled is false. Nothing may touch the object
  // after Release.
  AddRef();
  Register(false);
  fEnabled = value;
  Register(true);
  Release();
}

void TRvsAccept::SetTable(TRvsTable* value) {
  if (value == fTable)
    return;
  // The same guard as in SetEnabled: the filter must leave the old table while fTable still points
  // to it, and dropping that reference must not destroy the object midway.
  AddRef();
  Register(false);
  fTable = value;
  Register(true);
  Release();
}

bool TRvsAccept::Accept(TRvsView* sender, TRvsRecord* row) {
  bool accept = fEnabled && fTable;
  // The handler receives the default answer and can turn it either way.
  if (OnAccept)
    OnAccept(sender, row, accept);
  return accept;
}

// ----- TRvsView -----------------------------------------------------------------------------

int TRvsViewComparer::operator()(void* a, void* b) const {
  return View->CompareRows(static_cast<TRvsRecord*>(a), static_cast<TRvsRecord*>(b));
}

TRvsView::TRvsView(TRvsTable* aTable, const QString& aName)
    : TRvsActiveItem(nullptr, aName), fViewTable(aTable),
      fStorage(aTable->StorageFactory()->CreateStorage(aTable)), fCompareColumnList(&fColumns) {
  // The storage needs its owner before it holds records, since it compares them through the view.
  // A negative slot means that this view has no link word in the records, and the storage then
  // finds them by its own means.
  fStorage->SetOwner(this);
  fLinkSlots = aTable->ViewLinkSlots();
  fLinkSlot = fLinkSlots->Take();
  if (fLinkSlot >= 0)
    fStorage->UseRecordLinks(aTable, fLinkSlot);
  fStats.CreateTime = Now();
}

TRvsView::~TRvsView() {
  // SetView(nullptr) takes the link out of fLinks, which is what ends the loop. The links are told
  // while the view is still whole, before it is switched off.
  while (!fLinks.empty())
    fLinks.back()->SetView(nullptr);
  SetActive(false);
  AnnounceDestroy();
  fLinkSlots->Give(fLinkSlot);
}

bool TRvsView::HasTableFilters() const {
  return !fViewTable->Filters().empty();
}

// Looks at the columns of the comparison in force, which during a search may be another list or
// only the leading part of one.
bool TRvsView::HasSlowColumns() const {
  const TRvsOrderColumnList& columns = *fCompareColumnList;
  const int count =
      fCompareColumnCount < 0 ? columns.Count() : std::min(fCompareColumnCount, columns.Count());
  for (int i = 0; i < count; ++i) {
    const TRvsColumn* column = columns.Items(i);
    if (IndirectColumn(column) || column->Occurences().Contains(coDelayedCalc))
      return true;
  }
  return false;
}

// The argument says whether the new setting is one that a primary or default view must not have;
// callers pass false when a setting is being removed. It runs before the field is assigned, so a
// refused value leaves the view as it was.
void TRvsView::CheckChange(bool refused) const {
  if (!refused)
    return;
  if (this == fViewTable->PrimaryView())
    RvsError("PrimaryViewChange");
  if (this == fViewTable->CurrentDefaultView())
    RvsError("DefaultViewChange");
}

// Rebuilds with one part held fast: vlOrderBy keeps the parsed order columns, vlFilters keeps the
// records already chosen. The former locks come back after an error too, or later rebuilds would
// go on skipping that part.
void TRvsView::RebuildWith(TRvsViewLock lock) {
  if (!Actual())
    return;
  const TRvsViewLocking saved = fLocking;
  fLocking.Include(lock);
  try {
    TRvsActiveItem::Refresh();
  } catch (...) {
    fLocking = saved;
    throw;
  }
  fLocking = saved;
}

void TRvsView::Refresh() {
  if (!Actual())
    return;
  // With no lock set, a refresh chooses the records again but keeps the parsed order columns. When
  // a lock is set already, as in RebuildWith, it goes straight to the base class.
  if (fLocking.Empty()) {
    RebuildWith(vlOrderBy);
    return;
  }
  TRvsActiveItem::Refresh();
}

void TRvsView::SetFilter(const QString& value) {
  if (value == fFilter)
    return;
  CheckChange(!value.isEmpty());
  fFilter = value;
  RebuildWith(vlOrderBy);
}

void TRvsView::SetOnAccept(TRvsAcceptRecordEvent value) {
  CheckChange(bool(value));
  fOnAccept = std::move(value);
  RebuildWith(vlOrderBy);
}

void TRvsView::SetOnCompare(TRvsComparer value) {
  CheckChange(bool(value));
  // Both settings work through fOnCompare, so setting one clears the other. The order does not
  // decide which records belong to the view, hence the rebuild under vlFilters.
  fOrderFirst = nullptr;
  fOnCompare = std::move(value);
  RebuildWith(vlFilters);
}

void TRvsView::SetOrderFirst(TRvsOrderFirst value) {
  CheckChange(bool(value));
  fOrderFirst = std::move(value);
  fOnCompare = nullptr;
  if (fOrderFirst)
    fOnCompare = [this](TRvsRecord* row1, TRvsRecord* row2) {
      // A record that comes first against one that does not gives 0 - 1 = -1 and goes ahead. Two
      // records of the same kind give 0, and CompareRows goes on to the order columns.
      return int(fOrderFirst(row2)) - int(fOrderFirst(row1));
    };
  RebuildWith(vlFilters);
}

// Texts are compared in normalized form, so another spacing or word order changes nothing. The
// primary view takes a new order only while the table is empty, and the current default view only
// the order of the table's primary key.
void TRvsView::SetOrderBy(const QString& value) {
  const QString order = NormalizeOrderText(value);
  if (order == fOrderBy)
    return;
  if (this == fViewTable->PrimaryView()) {
    if (fViewTable->Records()->Count() > 0)
      RvsError("PrimaryViewChange");
  } else if (this == fViewTable->CurrentDefaultView()) {
    if (order != NormalizeOrderText(fViewTable->PrimaryKey()))
      RvsError("DefaultViewChange");
  }
  fOrderBy = order;
  RebuildWith(vlFilters);
}

TRvsViewComparer TRvsView::GetComparer(TRvsCompareOptions options) const {
  // The options are kept in the view, not in the comparer. Asking for a new comparer therefore
  // changes the behaviour of every comparer obtained from this view before.
  fCompareOptions = options;
  return TRvsViewComparer{this};
}

// The one-based place of the column in the order, negative when descending: for "A,B desc" column
// A gives 1 and B gives -2. Zero means the view is not ordered by it.
int TRvsView::GetSortMode(const TRvsColumn* column) const {
  if (fSorting != omOrder)
    return 0;
  const int index = fColumns.IndexOf(column);
  if (index < 0)
    return 0;
  return fColumns.Descends(index) ? -(index + 1) : index + 1;
}

// Picks the values by which a record stands in the view. The search key comes first, because
// NewPlace searches with the record itself under its new values. A record being edited, or whose
// update is being confirmed, still counts with its former values, as the storage has not moved it
// yet.
const uint8_t* TRvsView::BufferOf(TRvsRecord* row) const {
  if (row == fKeyRow && fKeyBuffer)
    return fKeyBuffer;
  if (row->RowState() == rsEditing)
    return row->Original();
  if (ConfirmingUpdate(row))
    return FormerValues(row);
  return row->ActiveBuffer();
}

int TRvsView::CompareColumns(TRvsRecord* row1, TRvsRecord* row2) const {
  const TRvsOrderColumnList& columns = *fCompareColumnList;
  const int count =
      fCompareColumnCount < 0 ? columns.Count() : std::min(fCompareColumnCount, columns.Count());
  // Only these two options concern single values; coUseRowID is left to CompareRows, which applies
  // it after all columns tie.
  const TRvsCompareOptions base = fCompareOptions & TRvsCompareOptions{coNoCase, coPartial};
  const uint8_t* buffer1 = nullptr;
  const uint8_t* buffer2 = nullptr;
  for (int i = 0; i < count; ++i) {
    TRvsColumn* column = columns.Items(i);
    TRvsCompareOptions options = base;
    if (columns.Caseless(i))
      options.Include(coNoCase);
    int result;
    if (IndirectColumn(column)) {
      const Variant value1 = KeyValue(row1, i);
      const Variant value2 = KeyValue(row2, i);
      result = CompareComputed(column, value1, value2, options);
    } else {
      // The buffers are fetched once, and only when a column is read from its cell; an order made
      // of indirect columns never needs them.
      if (!buffer1) {
        buffer1 = BufferOf(row1);
        buffer2 = BufferOf(row2);
      }
      const TRvsDataType type = column->DataType();
      if (IsFixedInteger(type)) {
        const bool present1 = CellHasValue(buffer1, column);
        const bool present2 = CellHasValue(buffer2, column);
        if (present1 && present2) {
          const int offset = column->DataOffset();
          result = CompareFixedIntegers(type, buffer1 + offset, buffer2 + offset);
        } else {
          // A null counts 1 and a value 0, so a null in the first row against a value gives 1 and
          // orders after it, while two nulls tie.
          result = (present1 ? 0 : 1) - (present2 ? 0 : 1);
        }
      } else {
        const void* data1 = nullptr;
        const void* data2 = nullptr;
        int size1 = 0, size2 = 0;
        const bool present1 = ReadCellValue(buffer1, column, data1, size1);
        const bool present2 = ReadCellValue(buffer2, column, data2, size2);
        if (present1 && present2)
          result = CompareData(type, data1, data2, size1, size2, options);
        else
          result = (present1 ? 0 : 1) - (present2 ? 0 : 1);
      }
    }
    // The sign is turned for nulls as well, so in a descending column they come first. OrderPrefix
    // has to follow the same rule.
    if (result != 0)
      return columns.Descends(i) ? -result : result;
  }
  return 0;
}

// True when cell reads of the compared columns decide the order, with no handler and no indirect
// or delayed column involved.
bool TRvsView::PlainComparison() const {
  if (fOnCompare || fSorting != omOrder || !fCompareColumnList)
    return false;
  const TRvsOrderColumnList& columns = *fCompareColumnList;
  const int count =
      fCompareColumnCount < 0 ? columns.Count() : std::min(fCompareColumnCount, columns.Count());
  for (int i = 0; i < count; ++i) {
    const TRvsColumn* column = columns.Items(i);
    if (IndirectColumn(column) || column->Occurences().Contains(coDelayedCalc))
      return false;
  }
  return true;
}

// True when the comparison in force covers the view's whole own order; a foreign column list or a
// shorter count makes it false.
bool TRvsView::ComparesOwnKey() const {
  return fCompareColumnList == &fColumns &&
         (fCompareColumnCount < 0 || fCompareColumnCount >= fColumns.Count());
}

Variant TRvsView::KeyValue(TRvsRecord* row, int index) const {
  // The values of a search by value are not in the key buffer for indirect columns, so they come
  // from the caller's list. An index past the end of that list falls back to reading the record.
  if (row == fKeyRow && fKeyValues && size_t(index) < fKeyValues->size())
    return (*fKeyValues)[size_t(index)];
  return row->GetDataC(fCompareColumnList->Items(index));
}

// The handler decides first, then the order columns, then the row id. Two records with equal
// columns and ids 7 and 9 compare as 0 without coUseRowID, which is how duplicates are seen, and
// as -1 with it. In a view without order columns the row id always breaks the tie.
int TRvsView::CompareRows(TRvsRecord* row1, TRvsRecord* row2) const {
  if (row1 == row2)
    return 0;
  if (fOnCompare) {
    const int result = fOnCompare(row1, row2);
    if (result != 0)
      return result;
  }
  if (fSorting == omOrder) {
    const int result = CompareColumns(row1, row2);
    if (result != 0 || !fCompareOptions.Contains(coUseRowID))
      return result;
  }
  const uint32_t id1 = row1->RowID();
  const uint32_t id2 = row2->RowID();
  return id1 < id2 ? -1 : (id1 > id2 ? 1 : 0);
}

// True when no filter of any kind can refuse a record, so PlaceUpdate need not look whether the
// record still belongs here.
bool TRvsView::AcceptsEveryRecord() const {
  if (this == fViewTable->PrimaryView())
    return true;
  return fViewTable->Filters().empty() && fFilter.isEmpty() && !fEvaluator && !fOnAccept;
}

// Every table filter has to agree, and the first refusal ends the matter. The view's own
// expression follows, where a null result refuses the record, and the handler comes last and can
// overrule the expression but not the table filters.
bool TRvsView::AcceptRecord(TRvsRecord* row) {
  if (this == fViewTable->PrimaryView())
    return true;
  for (const InterfacePtr<IRvsAccept>& filter : fViewTable->Filters())
    if (!filter->Accept(this, row))
      return false;
  bool accept = true;
  if (fEvaluator) {
    fEvaluator->Position(row);
    const Variant value = fEvaluator->Get_Value();
    accept = !value.IsNull() && !value.IsEmpty() && value.AsBoolean();
  }
  if (fOnAccept)
    fOnAccept(this, row, accept);
  return accept;
}

void TRvsView::Locate(TRvsRecord* key, const uint8_t* keyBuffer, const TRvsOrderColumnList* columns,
                      int count, TRvsLocateOptions options, int& index, bool& found) {
  index = options.Contains(loNearest) ? 0 : -1;
  found = false;
  // The storage's search requires at least one record, so an empty view answers here: 0 under
  // loNearest, otherwise -1.
  if (Count() == 0)
    return;
  TRvsCompareOptions comparison;
  if (options.Contains(loNoCase))
    comparison.Include(coNoCase);
  if (options.Contains(loPartial))
    comparison.Include(coPartial);
  if (options.Contains(loUseRowID))
    comparison.Include(coUseRowID);
  // The comparison reads the key and its columns from these view fields, so they have to go back
  // to the view's own order on every way out, errors included. As there is one set of them, a
  // search started inside a comparison would clear the key of the outer one.
  struct TRestore {
    TRvsView* view;
    ~TRestore() {
      view->fCompareColumnList = &view->fColumns;
      view->fCompareColumnCount = -1;
      view->fKeyRow = nullptr;
      view->fKeyBuffer = nullptr;
    }
  } restore{this};
  fCompareColumnList = columns ? columns : &fColumns;
  fCompareColumnCount = count;
  fKeyRow = key;
  fKeyBuffer = keyBuffer;
  fStorage->Search(key, options, comparison, index, found);
}

// Takes the binary search when the wanted columns lead the view's order in either direction.
// Otherwise a stored record is looked up by itself, and any other key is compared with the records
// one after another.
int TRvsView::RowLocate(TRvsRecord* key, const uint8_t* keyBuffer,
                        const TRvsOrderColumnList* columns, int count, TRvsLocateOptions options) {
  const TRvsOrderColumnList& list = columns ? *columns : fColumns;
  TRvsIndexMatch match = imNothing;
  // With a handler in force the records do not follow the columns alone, so a binary search by
  // columns could miss them.
  if (fSorting == omOrder && !fOnCompare)
    match = columns ? MatchOrder(fColumns, *columns, count) : imDirect;
  if (match == imNothing) {
    if (key->Table() == fViewTable && key->RowID() != 0 && key != fViewTable->Locator() &&
        !columns) {
      const int at = fStorage->Find(key);
      return at >= 0 ? at : (options.Contains(loNearest) ? Count() : -1);
    }
    const int n = count < 0 ? list.Count() : std::min(count, list.Count());
    if (n > 0) {
      struct TRestore {
        TRvsView* view;
        ~TRestore() {
          view->fCompareColumnList = &view->fColumns;
          view->fCompareColumnCount = -1;
          view->fKeyRow = nullptr;
          view->fKeyBuffer = nullptr;
        }
      } restore{this};
      fCompareColumnList = &list;
      fCompareColumnCount = n;
      fKeyRow = key;
      fKeyBuffer = keyBuffer;
      TRvsCompareOptions comparison;
      if (options.Contains(loNoCase))
        comparison.Include(coNoCase);
      if (options.Contains(loPartial))
        comparison.Include(coPartial);
      // CompareColumns is called directly here, not through a comparer, so the options have to be
      // set by hand.
      fCompareOptions = comparison;
      const int total = Count();
      for (int i = 0; i < total; ++i) {
        TRvsRecord* row = fStorage->Item(i);
        if (row == key && options.Contains(loNoKeyRow))
          continue;
        if (row == key || CompareColumns(row, key) == 0)
          return i;
      }
    }
    // No record matched, and without a usable order there is no nearest place, so loNearest gives
    // the end of the view.
    return options.Contains(loNearest) ? Count() : -1;
  }
  TRvsOrderColumnList reversed;
  const TRvsOrderColumnList* search = columns;
  // The search must compare the way the records lie. If the view is ordered by "A" and the caller
  // asks for "A desc", the flipped list is "A" again and the binary search works.
  if (match == imReverse) {
    const int n = count < 0 ? list.Count() : std::min(count, list.Count());
    for (int i = 0; i < n; ++i)
      reversed.Add(list.Items(i), list.Caseless(i), !list.Descends(i));
    search = &reversed;
  }
  int index;
  bool found;
  Locate(key, keyBuffer, search, count, options, index, found);
  return index;
}

// A stored record is found by itself. One with row id 0 is looked up by its key values, which
// names a single record only in a unique view ordered by columns; elsewhere the answer is -1.
int TRvsView::IndexOf(TRvsRecord* row) {
  if (row->Table() != fViewTable)
    return -1;
  if (row->RowID() != 0)
    return fStorage->Find(row);
  if (IsUnique() && fSorting == omOrder) {
    int index;
    bool found;
    Locate(row, row->ActiveBuffer(), nullptr, -1, {}, index, found);
    return found ? index : -1;
  }
  return -1;
}

int TRvsView::Find(TRvsRecord* row, TRvsLocateOptions options) {
  CheckFindOptions(options);
  if (!Actual() || row->Table() != fViewTable)
    return -1;
  return RowLocate(row, row->ActiveBuffer(), nullptr, -1, options);
}

// The table's locator record stands for the key, and its values come from the key buffer and
// fKeyValues. With fewer values than columns only the leading columns are compared. The view's own
// list is passed as null, which lets RowLocate skip the matching.
int TRvsView::FindByValues(const std::vector<Variant>& values, const TRvsOrderColumnList& columns,
                           TRvsLocateOptions options) {
  const int n = std::min(int(values.size()), columns.Count());
  TKeyBuffer key(fViewTable);
  for (int i = 0; i < n; ++i)
    WriteKeyCell(fViewTable, key.Data(), columns.Items(i), values[size_t(i)]);
  const TRvsOrderColumnList* list = &columns == &fColumns ? nullptr : &columns;
  // This points into the caller's vector, so it has to be cleared on every way out before that
  // vector can go.
  fKeyValues = &values;
  struct TForget {
    TRvsView* view;
    ~TForget() { view->fKeyValues = nullptr; }
  } forget{this};
  return RowLocate(fViewTable->Locator(), key.Data(), list, n < columns.Count() ? n : -1, options);
}

int TRvsView::Find(const std::vector<Variant>& values, TRvsLocateOptions options) {
  CheckFindOptions(options);
  if (!Actual())
    return -1;
  return FindByValues(values, fColumns, options);
}

int TRvsView::Find(const std::vector<Variant>& values, const QString& columns,
                   TRvsLocateOptions options) {
  CheckFindOptions(options);
  if (!Actual())
    return -1;
  TRvsOrderColumnList list;
  ParseOrderText(TrimControls(columns), fViewTable, list);
  return FindByValues(values, list, options);
}

int TRvsView::FindRow(TRvsRecord* values, const std::vector<TRvsColumn*>& columns,
                      TRvsLocateOptions options) {
  CheckFindOptions(options);
  if (!Actual())
    return -1;
  // Columns pair up by position: the first given column supplies the value for the view's first
  // order column, and so on until the shorter list ends.
  const int n = std::min(int(columns.size()), fColumns.Count());
  std::vector<Variant> keyValues;
  keyValues.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    keyValues.push_back(values->GetDataC(columns[size_t(i)]));
  return FindByValues(keyValues, fColumns, options);
}

// Rebuilds the view in a fixed sequence: filter, order, prefix, records, sort. Each step reads the
// results of the ones before it, and the locks tell which results of the last rebuild are kept.
void TRvsView::Prepare() {
  struct TFlags {
    TRvsView* view;
    ~TFlags() {
      view->fRebuilds = false;
      view->fPreparing = false;
    }
  } flags{this};
  // SetAllowNull further down can announce a changed column; while this flag is up HandleEvent
  // ignores such news instead of switching off the view being built. The guard above lowers both
  // flags after an error too.
  fPreparing = true;
  DropKeyIndex();
  const int64_t start = Ticks();
  TRvsTable* table = fViewTable;
  if (fFilter.isEmpty()) {
    fEvaluator = nullptr;
    fProvider = nullptr;
  } else {
    fProvider = InterfacePtr<TRvsProvider>(new TRvsProvider(table->Columns()));
    ExpressionParserPtr parser = CoExpressionParser::Create();
    parser->SetProvider(ExpressionProviderPtr(fProvider.get()));
    parser->SetExpression(fFilter);
    fEvaluator = parser->Parse();
  }
  if (!fLocking.Contains(vlOrderBy)) {
    if (fOrderBy.isEmpty()) {
      fSorting = omRowID;
      fColumns.Clear();
    } else {
      fSorting = omOrder;
      ParseOrderText(fOrderBy, table, fColumns);
    }
    if (fSorting == omOrder && IsUnique()) {
      if (fColumns.Count() == 0)
        RvsError("InvalidUniqueKey");
      for (int i = 0; i < fColumns.Count(); ++i) {
        TRvsColumn* column = fColumns.Items(i);
        // The columns of a unique key must hold a value, so nulls are forbidden from here on;
        // auto-increment columns are left alone.
        if (!column->AutoIncrement() && column->AllowNull())
          column->SetAllowNull(false);
      }
    }
  }
  fStoredPrefix = false;
  if (auto* skip = dynamic_cast<TRvsViewStorageSkip*>(fStorage.get())) {
    fStoredPrefix = HasOrderPrefix();
    // The prefix source is set after the order columns are known, because the prefix is made from
    // the first of them, and before any record is inserted below.
    skip->fRecords->fItems.SetKeys(fStoredPrefix ? &TRvsView::StoredOrderPrefix : nullptr, this);
  }
  TRvsView* source = nullptr;
  TRvsIndexMatch match = imNothing;
  if (fSorting == omOrder) {
    TRvsView* defaultView = table->CurrentDefaultView();
    if (defaultView && defaultView != this && defaultView->Actual()) {
      // The default view may have more columns than this one and still serve as source, since only
      // its leading columns must match. Its records then come presorted, read backwards for a
      // reverse match.
      match = MatchOrder(defaultView->fColumns, fColumns, -1);
      if (match != imNothing)
        source = defaultView;
    }
  }
  // A longer source order still needs a sort: records from a view by "A,B" come with ties on A in
  // the order of B, while a view by "A" breaks such ties by row id. A handler likewise changes the
  // order the source gives.
  const bool needSort = match == imNothing
                            ? Ordered()
                            : source->fColumns.Count() != fColumns.Count() || bool(fOnCompare);
  fRebuilds = true;
  // The present records are reused only when the filters are locked and the order comes from no
  // other view; then just the sort below remains to be done.
  const bool keepRecords =
      fLocking.Contains(vlFilters) && match == imNothing && fSorting == omOrder;
  if (!keepRecords) {
    fStorage->Clear();
    if (source) {
      auto rows = source->Records()->GetEnumerator(match == imDirect ? ledForward : ledReverse);
      while (rows->MoveNext()) {
        auto* row = static_cast<TRvsRecord*>(rows->Current());
        if (AcceptRecord(row))
          fStorage->Insert(fStorage->Count(), row);
      }
    } else {
      auto rows = table->Records()->GetRecordEnumerator(ledForward);
      while (rows->MoveNext()) {
        auto* row = static_cast<TRvsRecord*>(rows->Current());
        if (AcceptRecord(row))
          fStorage->Append(row);
      }
    }
  }
  const int64_t filled = Ticks();
  // Records that come in view order (a table saved and loaded again, keys handed out in
  // order) are found so by one pass of neighbour comparisons, which also shows that a unique
  // key holds no duplicates; the sort runs otherwise.
  if (Count() > 1 && needSort && !InViewOrder(IsUnique() && fSorting == omOrder)) {
    fStorage->Sort({coUseRowID}, fLocking.Contains(vlFilters));
    // After the sort equal keys are neighbours, so one pass over adjacent pairs finds any
    // duplicate. The comparer must leave out the row id, which the sort included and which would
    // make all records differ.
    if (IsUnique() && fSorting == omOrder) {
      const TRvsViewComparer compare = GetComparer({});
      for (int i = 1; i < Count(); ++i)
        if (compare(fStorage->Item(i - 1), fStorage->Item(i)) == 0)
          RvsErrorFmt("DuplicateRecords", Name());
    }
  }
  const int64_t sorted = Ticks();
  fRebuilds = false;
  fStorage->Prepared();
  // Set only when the rebuild has gone through; after an error it stays false from DropKeyIndex
  // above, and no index is built over half-made records.
  fKeyIndexable = CanIndexKey();
  const int64_t end = Ticks();
  fStats.UpdateTime = Now();
  ++fStats.UpdateCount;
  // The spans are in the 100-nanosecond units of Ticks: choosing the records, then ordering them,
  // then the whole rebuild.
  fStats.LastFilter = filled - start;
  fStats.LastSort = sorted - filled;
  fStats.LastUpdate = end - start;
  fStats.TotalUpdate += end - start;
}

bool TRvsView::InViewOrder(bool unique) {
  const TRvsViewComparer compare =
      GetComparer(unique ? TRvsCompareOptions{} : TRvsCompareOptions{coUseRowID});
  if (auto* skip = dynamic_cast<TRvsViewStorageSkip*>(fStorage.get()))
    return skip->fRecords->fItems.StrictlyAscending(TComparator(compare));
  auto rows = Records()->GetEnumerator(ledForward);
  TRvsRecord* previous = nullptr;
  while (rows->MoveNext()) {
    auto* row = static_cast<TRvsRecord*>(rows->Current());
    if (previous && compare(previous, row) >= 0)
      return false;
    previous = row;
  }
  return true;
}

// Throws away what Prepare makes, except what a lock holds: the columns under vlOrderBy and the
// records under vlFilters.
void TRvsView::Reset() {
  DropKeyIndex();
  fEvaluator = nullptr;
  fProvider = nullptr;
  if (!fLocking.Contains(vlOrderBy))
    fColumns.Clear();
  if (!fLocking.Contains(vlFilters))
    fStorage->Clear();
}

// Only queues the event; DeliverEvent hands it out. There is one place for it, so a later event
// replaces one not yet delivered. While the table is not regular, changes are merely counted, and
// an event is queued as momentary only if some link asks for every moment.
void TRvsView::RaiseEvent(TRvsEventReason reason, int oldRow, int newRow, TRvsRecord* origin) {
  TRvsEvent event;
  event.Reason = reason;
  event.OldRow = oldRow;
  event.NewRow = newRow;
  event.Origin = origin;
  if (fViewTable->Status() != mtsRegular) {
    ++fChangeCount;
    if (fAlwaysCount > 0) {
      event.Moment = true;
      fRaisedEvent = event;
      fEventToFire = &fRaisedEvent;
    }
    return;
  }
  fRaisedEvent = event;
  fEventToFire = &fRaisedEvent;
  // The count goes back to zero only after the event has been built, because evStatusChange
  // carries it as its new row.
  fChangeCount = 0;
}

void TRvsView::DeliverEvent() {
  if (!fEventToFire)
    return;
  TRvsEvent event = *fEventToFire;
  // Cleared before any link is told, so a handler that changes the table can queue a new event
  // without this one wiping it.
  fEventToFire = nullptr;
  if (fLinks.size() == 1) {
    // One link: nothing can leave before it is told, so no copy of the list is needed.
    TRvsViewLink* link = fLinks.front();
    if (event.Moment && link->Call() == ctNormal)
      return;
    TRvsEvent copy = event;
    link->HandleEvent(&copy);
    return;
  }
  const std::vector<TRvsViewLink*> links = fLinks;
  for (TRvsViewLink* link : links) {
    // A link may leave the view while another one is told.
    if (std::find(fLinks.begin(), fLinks.end(), link) == fLinks.end())
      continue;
    if (event.Moment && link->Call() == ctNormal)
      continue;
    // Each link gets its own copy, so what one handler changes in the event does not reach the
    // next.
    TRvsEvent copy = event;
    link->HandleEvent(&copy);
  }
}

// The place where the record belongs by the values in `buffer`: behind the last record that ties
// with it, or the insertion point. The position still counts the record's old place if it is in
// the view.
int TRvsView::NewPlace(TRvsRecord* row, const uint8_t* buffer) {
  int index = 0;
  bool found = false;
  Locate(row, buffer, nullptr, -1, {loLastRow, loNearest, loNoKeyRow, loUseRowID}, index, found);
  return found ? index + 1 : index;
}

// Answers true whenever it cannot tell: a handler may look at any value, and without former values
// there is nothing to compare with.
bool TRvsView::OrderValuesChanged(TRvsRecord* row) const {
  if (fOnCompare || !ConfirmingUpdate(row))
    return true;
  return OrderValuesDiffer(FormerValues(row), row->ActiveBuffer());
}

bool TRvsView::OrderValuesDiffer(const uint8_t* before, const uint8_t* after) const {
  if (!before || !after)
    return true;
  for (int i = 0; i < fColumns.Count(); ++i) {
    const TRvsColumn* column = fColumns.Items(i);
    if (IndirectColumn(column))
      return true;
    const void* data1 = nullptr;
    const void* data2 = nullptr;
    int size1 = 0, size2 = 0;
    const bool present1 = ReadCellValue(before, column, data1, size1);
    const bool present2 = ReadCellValue(after, column, data2, size2);
    if (present1 != present2)
      return true;
    // No compare options are given, so a change of letter case counts even under a caseless order.
    // That costs at most a needless search, while the opposite mistake would leave a record in the
    // wrong place.
    if (present1 && CompareData(column->DataType(), data1, data2, size1, size2, {}) != 0)
      return true;
  }
  return false;
}

void TRvsView::PlaceInsert(TRvsRecord* row) {
  if (!AcceptRecord(row))
    return;
  // The new record is in no storage yet: the storage's search may rely on that.
  fStorage->Remember(row, -1);
  const int newRow = Ordered() ? NewPlace(row, row->ActiveBuffer()) : Count();
  fStorage->Insert(newRow, row);
  // The key index follows each change of the storage, so that a look-up never names a record the
  // view no longer holds.
  IndexInsert(row);
  RaiseEvent(evRecordInsert, -1, newRow, row);
}

void TRvsView::PlaceUpdate(TRvsRecord* row) {
  // A record that this view takes whatever its values, and whose order values stayed, keeps
  // its place: when no link hears of it, there is nothing to search for; while the table is
  // not regular and no link asks for every moment, the links hear only how many changes there
  // were, so its row is not needed either.
  if (AcceptsEveryRecord() && (!Ordered() || !OrderValuesChanged(row))) {
    if (fLinks.empty())
      return;
    if (fViewTable->Status() != mtsRegular && fAlwaysCount == 0) {
      ++fChangeCount;
      return;
    }
  }
  // The old place is taken before the filters are asked. Together the two answers give the four
  // cases: leaving the view, entering it, moving within it, and staying outside, which raises
  // nothing.
  const int oldRow = fStorage->Find(row);
  if (!AcceptRecord(row)) {
    if (oldRow >= 0) {
      fStorage->Delete(oldRow);
      IndexDelete(row);
      RaiseEvent(evRecordDelete, oldRow, -1, row);
    }
    return;
  }
  if (oldRow < 0)
    IndexInsert(row);
  else
    IndexUpdate(row);
  if (oldRow >= 0 && (!Ordered() || !OrderValuesChanged(row))) {
    RaiseEvent(evRecordUpdate, oldRow, oldRow, row);
    return;
  }
  int newRow = NewPlace(row, row->ActiveBuffer());
  if (oldRow < 0) {
    fStorage->Insert(newRow, row);
    RaiseEvent(evRecordInsert, -1, newRow, row);
    return;
  }
  // NewPlace counted with the record still at its old place, whereas Switch counts after it has
  // left. A record at 1 that belongs between 3 and 4 gets 4 from the search and 3 here.
  if (newRow > oldRow)
    --newRow;
  // A storage that keeps order prefixes takes the new one also when the place stays.
  if (newRow != oldRow || fStoredPrefix)
    fStorage->Switch(oldRow, newRow);
  RaiseEvent(evRecordUpdate, oldRow, newRow, row);
}

void TRvsView::PlaceDelete(TRvsRecord* row) {
  const int oldRow = fStorage->Find(row);
  // A record that the filters kept out was never in the storage, so its deletion concerns neither
  // the index nor the links.
  if (oldRow < 0)
    return;
  fStorage->Delete(oldRow);
  IndexDelete(row);
  RaiseEvent(evRecordDelete, oldRow, -1, row);
}

void TRvsView::HandleEvent(const TNotification& event) {
  TRvsTable* table = fViewTable;
  TRvsItem* records = table->Records();
  // Data changes place single records and matter only to an active view. Inserts and deletes are
  // sent by the record list with the record as target, while an update is sent by the record
  // itself, whose owner is that list.
  if (event.Sender->Sphere() == spData) {
    if (!Actual())
      return;
    switch (event.Action) {
    case acConfirmInsert:
      if (event.Sender == records)
        PlaceInsert(static_cast<TRvsRecord*>(event.Target));
      break;
    case acConfirmDelete:
      if (event.Sender == records)
        PlaceDelete(static_cast<TRvsRecord*>(event.Target));
      break;
    case acConfirmUpdate:
      if (event.Sender->Owner() == records)
        PlaceUpdate(static_cast<TRvsRecord*>(event.Sender));
      break;
    case acStatusChanged:
      if (event.Sender->Owner() == records) {
        auto* row = static_cast<TRvsRecord*>(event.Sender);
        const int at = fStorage->Find(row);
        if (at >= 0)
          RaiseEvent(evRecordSignal, at, at, row);
      }
      break;
    default:
      break;
    }
    return;
  }
  TRvsItem* columns = table->Columns();
  TRvsColumn* column = nullptr;
  bool dropsOrder = false;
  switch (event.Action) {
  case acConfirmInsert:
  case acConfirmDelete:
    if (event.Sender == columns) {
      column = static_cast<TRvsColumn*>(event.Target);
      dropsOrder = event.Action == acConfirmDelete;
    }
    break;
  case acConfirmRename:
  case acConfirmUpdate:
    if (event.Sender->Owner() == columns) {
      column = static_cast<TRvsColumn*>(event.Sender);
      dropsOrder = true;
    }
    break;
  case acStatusChanged:
    // Once the table's status changes, the links learn in one event how many changes they were not
    // shown; the number travels in the new-row field.
    if (event.Sender == this || (event.Sender == table && fChangeCount > 0))
      RaiseEvent(evStatusChange, -1, fChangeCount, nullptr);
    return;
  default:
    return;
  }
  if (!column || fPreparing)
    return;
  RaiseEvent(evFieldsChange, -1, -1, nullptr);
  // The parsed order was made from the column as it was: an ordered view over a column that
  // changed or went switches off instead of keeping an order the column no longer gives. The
  // primary view holds the table's key, by which records are found and kept unique: over a
  // key column that changed (a lookup made it a reference) it parses its order again.
  if (dropsOrder && fSorting == omOrder && fColumns.IndexOf(column) >= 0) {
    if (fOptions.Contains(voPrimary) && event.Action == acConfirmUpdate)
      Refresh();
    else
      SetActive(false);
  }
}

// ----- order prefix -------------------------------------------------------------------------

bool TRvsView::HasOrderPrefix() const {
  // A handler of unknown kind rules the prefix out, since its order cannot be put into a number.
  // The one made by SetOrderFirst is allowed because RowOrderPrefix can encode its two levels.
  if (fSorting != omOrder || (fOnCompare && !fOrderFirst) || fColumns.Count() == 0)
    return false;
  const TRvsColumn* column = fColumns.Items(0);
  const TRvsDataType type = column->DataType();
  return (IsFixedInteger(type) || IsAnsiStringType(type)) && !IndirectColumn(column) &&
         !column->Occurences().Contains(coDelayedCalc) && column->NullMask() != 0;
}

int64_t TRvsView::OrderPrefix(const uint8_t* buffer) const {
  // A null orders after every value, and the order turns round for a descending column:
  // the bitwise complement reverses the order of the values without overflow. A value equal
  // to the null's image only makes a tie, which the full comparison decides.
  const TRvsColumn* column = fColumns.Items(0);
  const bool descends = fColumns.Descends(0);
  const void* data = nullptr;
  int size = 0;
  if (!ReadCellValue(buffer, column, data, size))
    return descends ? INT64_MIN : INT64_MAX;
  const TRvsDataType type = column->DataType();
  int64_t value;
  if (type == dtInteger || type == dtDate) {
    value = LoadCell<int32_t>(data);
  } else if (IsFixedInteger(type)) {
    value = LoadCell<int64_t>(data);
  } else {
    // Texts compare by the collation rank of each character, a shorter text first where one
    // begins the other: the ranks of the first eight characters, zero past the end (only
    // byte 0 has rank 0, which then ties), read as one unsigned number, order the same way
    // wherever they differ.
    const uint8_t* rank = fColumns.Caseless(0) ? RvsCharTables().RankNoCase : RvsCharTables().Rank;
    const auto* chars = static_cast<const uint8_t*>(data);
    uint64_t ranks = 0;
    for (int i = 0; i < 8; ++i)
      ranks = (ranks << 8) | (i < size ? rank[chars[i]] : 0);
    // Flipping the top bit makes signed comparison follow the unsigned order: ranks of all zeros
    // become INT64_MIN, the smallest value.
    value = int64_t(ranks ^ (uint64_t(1) << 63));
  }
  // Descending 5 and 3 become -6 and -4, so 5 comes first.
  return descends ? ~value : value;
}

int64_t TRvsView::RowOrderPrefix(TRvsRecord* row, const uint8_t* buffer) const {
  const int64_t prefix = OrderPrefix(buffer);
  if (!fOrderFirst)
    return prefix;
  // The column prefix as an unsigned number in the same order, halved to free the top bit
  // for the first level (clear for the records that come first). Halving only makes ties,
  // which the full comparison decides.
  constexpr uint64_t kTop = uint64_t(1) << 63;
  const uint64_t level = fOrderFirst(row) ? 0 : kTop;
  // The last flip returns to signed order: records that come first get negative numbers and the
  // others none below zero. Prefixes 4 and 5 both halve to 2^62 + 2 and so tie.
  return int64_t(((uint64_t(prefix) ^ kTop) >> 1 | level) ^ kTop);
}

int64_t TRvsView::StoredOrderPrefix(const void* view, void* row) {
  // The values the record is placed by: its committed ones, the posted ones while an update
  // is confirmed (the record is being placed by them).
  auto* record = static_cast<TRvsRecord*>(row);
  // Unlike BufferOf this takes the new values during a confirmed update, because the prefix is
  // stored for the place the record is moving to.
  const uint8_t* buffer =
      record->RowState() == rsEditing ? record->Original() : record->ActiveBuffer();
  return static_cast<const TRvsView*>(view)->RowOrderPrefix(record, buffer);
}

// ----- key index ----------------------------------------------------------------------------

bool TRvsView::CanIndexKey() const {
  if (!fOptions.Contains(voPrimary) || fSorting != omOrder || fOnCompare || fColumns.Count() != 1)
    return false;
  const TRvsColumn* column = fColumns.Items(0);
  return IsFixedInteger(column->DataType()) && !IndirectColumn(column) &&
         !column->Occurences().Contains(coDelayedCalc) && column->NullMask() != 0;
}

// Built at the first look-up, not in Prepare, so a table nobody asks by key pays nothing. The
// index is filled in a local variable and becomes visible only when complete.
bool TRvsView::BuildKeyIndex() {
  if (fKeyIndex)
    return true;
  if (!fKeyIndexable || !Actual())
    return false;
  auto index = std::make_unique<TRvsKeyIndex>(size_t(Count()));
  auto rows = Records()->GetEnumerator(ledForward);
  while (rows->MoveNext()) {
    auto* row = static_cast<TRvsRecord*>(rows->Current());
    int64_t key;
    if (IndexedKey(BufferOf(row), key) && !index->Put(key, row)) {
      // This also clears fKeyIndexable, so the build is not tried again at each look-up but only
      // after the next Prepare.
      DropKeyIndex(); // two records with one key: the searches answer
      return false;
    }
  }
  fKeyIndex = std::move(index);
  return true;
}

void TRvsView::DropKeyIndex() {
  fKeyIndex.reset();
  fKeyIndexable = false;
}

// Widens four-byte keys with their sign, so that a key read from a record and one made from a
// search value agree. A null gives false and leaves `key` untouched.
bool TRvsView::IndexedKey(const uint8_t* buffer, int64_t& key) const {
  const TRvsColumn* column = fColumns.Items(0);
  if (!CellHasValue(buffer, column))
    return false;
  const uint8_t* cell = buffer + column->DataOffset();
  const TRvsDataType type = column->DataType();
  key = type == dtInteger || type == dtDate ? int64_t(LoadCell<int32_t>(cell))
                                            : LoadCell<int64_t>(cell);
  return true;
}

void TRvsView::IndexInsert(TRvsRecord* row) {
  int64_t key;
  // A refused Put means that another record holds the key; the index can no longer answer for both
  // and is dropped.
  if (fKeyIndex && IndexedKey(row->ActiveBuffer(), key) && !fKeyIndex->Put(key, row))
    DropKeyIndex();
}

void TRvsView::IndexDelete(TRvsRecord* row) {
  int64_t key;
  // BufferOf gives the committed values, under which the record was entered, even when it is still
  // being edited.
  if (fKeyIndex && IndexedKey(BufferOf(row), key) && !fKeyIndex->Remove(key, row))
    DropKeyIndex();
}

void TRvsView::IndexUpdate(TRvsRecord* row) {
  if (!fKeyIndex)
    return;
  // Without the former values the key the record was held by is unknown.
  if (!ConfirmingUpdate(row)) {
    DropKeyIndex();
    return;
  }
  // Both start at zero so that a key that was null and stays null compares equal below and leaves
  // the index alone.
  int64_t before = 0;
  int64_t after = 0;
  const bool had = IndexedKey(FormerValues(row), before);
  const bool has = IndexedKey(row->ActiveBuffer(), after);
  if (had == has && before == after)
    return;
  if ((had && !fKeyIndex->Remove(before, row)) || (has && !fKeyIndex->Put(after, row)))
    DropKeyIndex();
}

// True means that the index has answered, with a null `row` when no record has the key; false
// means the caller has to search. Null keys are not in the index, so they always give false.
bool TRvsView::LookupKey(const std::vector<Variant>& values, TRvsRecord*& row) {
  if (values.empty() || !Actual() || !BuildKeyIndex())
    return false;
  const Variant& value = values.front();
  if (value.IsNull() || value.IsEmpty())
    return false;
  // The value in the stored form of the column, as a search key buffer would hold it.
  const TRvsColumn* column = fColumns.Items(0);
  alignas(8) unsigned char scratch[16] = {};
  int size = 0;
  VariantToData(column->DataType(), value, scratch, int(sizeof(scratch)), size);
  const int64_t key = column->DataType() == dtInteger || column->DataType() == dtDate
                          ? int64_t(LoadCell<int32_t>(scratch))
                          : LoadCell<int64_t>(scratch);
  row = fKeyIndex->Get(key);
  return true;
}

bool TRvsView::LookupConflict(TRvsRecord* row, TRvsRecord*& other) {
  int64_t key;
  // fKeyIndexable is tested first because it guarantees the single key column that IndexedKey
  // reads, and the build comes last so that a null key does not cause one.
  if (!fKeyIndexable || !Actual() || !IndexedKey(row->ActiveBuffer(), key) || !BuildKeyIndex())
    return false;
  other = fKeyIndex->Get(key);
  // The record itself may already be in the index under this key, which is no conflict. A null
  // `other` therefore means the key is free for this record.
  if (other == row)
    other = nullptr;
  return true;
}

// ----- TRvsViewList -------------------------------------------------------------------------

TRvsViewList::TRvsViewList(TRvsTable* aTable) : TRvsActiveList(aTable, aTable, true, false) {}

// All views take the change before any link is told, so a handler that reads a second view finds
// it up to date as well.
void TRvsViewList::HandleEvent(const TNotification& event) {
  for (int i = 0; i < GetCount(); ++i)
    Items(i)->HandleEvent(event);
  for (int i = 0; i < GetCount(); ++i)
    Items(i)->DeliverEvent();
}
