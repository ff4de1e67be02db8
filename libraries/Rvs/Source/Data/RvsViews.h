#pragma once
// Views: live, ordered and filtered selections of one table's records.
//
// A view follows every insert, update and delete of its table incrementally: one storage
// search plus one storage insert, move or delete per change. It tells the links attached to
// it (grids, lookups, handlers) what happened through TRvsEvent.
//
// Which values a record is compared by: a record sits in a view by its committed values. So
// while a record is being edited its proposed values are not looked at, and while its update
// is being confirmed (the buffers are already exchanged) its former values are; only the key
// of a search (a proposed update, the locator) is compared by the values given for it.

#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRvsColumn;
class TRvsProvider;
class TRvsRecord;
class TRvsViewLinkSlots;
class TRvsKeyIndex;
class TRvsTable;
class TRvsView;

enum TRvsEventReason : uint8_t {
  evSourceChange,
  evStatusChange,
  evFieldsChange,
  evRecordInsert,
  evRecordDelete,
  evRecordUpdate,
  evRecordSignal,
};

struct TRvsEvent {
  TRvsEventReason Reason = evSourceChange;
  // The position before the change, -1 for none.
  int OldRow = -1;
  // The position after the change, -1 for none; for evStatusChange the number of changes
  // that were not delivered to ordinary links.
  int NewRow = -1;
  TRvsRecord* Origin = nullptr;
  // The change happened while the table was not in its regular status.
  bool Moment = false;
};
using PRvsEvent = TRvsEvent*;

enum TRvsCallTime : uint8_t { ctNormal, ctAlways };

// Something attached to a view; told of the view's events in attach order.
class TRvsViewLink {
 public:
  TRvsViewLink() = default;
  // Leaves its view.
  virtual ~TRvsViewLink();
  TRvsViewLink(const TRvsViewLink&) = delete;
  TRvsViewLink& operator=(const TRvsViewLink&) = delete;

  TRvsView* View() const { return fView; }
  // Leaves the old view, joins the new one and is then told evSourceChange.
  void SetView(TRvsView* view);
  TRvsCallTime Call() const { return fCall; }
  void SetCall(TRvsCallTime value);

  virtual void HandleEvent(PRvsEvent event) = 0;

 private:
  friend class TRvsView;
  TRvsView* fView = nullptr;
  TRvsCallTime fCall = ctNormal;
};

using TRvsViewEvent = std::function<void(TRvsView* sender, PRvsEvent event)>;

class TRvsViewHandler : public TRvsViewLink {
 public:
  TRvsViewEvent OnHandle;
  void HandleEvent(PRvsEvent event) override {
    if (OnHandle)
      OnHandle(View(), event);
  }
};

using TRvsAcceptRecordEvent = std::function<void(TRvsView* sender, TRvsRecord* row, bool& accept)>;
using TRvsAcceptRecordProc = TRvsAcceptRecordEvent;
// Below, at or above zero; zero hands over to the order columns.
using TRvsComparer = std::function<int(TRvsRecord* row1, TRvsRecord* row2)>;
// A first level of a view's order, ahead of its order columns: the records it holds for come
// before all others.
using TRvsOrderFirst = std::function<bool(TRvsRecord* row)>;

// An accept filter attached to a table: asked for every record of every view but the primary.
class IRvsAccept : public virtual IInterface {
 public:
  virtual bool Accept(TRvsView* sender, TRvsRecord* row) = 0;
};

// An accept filter that registers itself with its table while it is enabled.
class TRvsAccept : public IRvsAccept {
 public:
  TRvsAccept() = default;
  ~TRvsAccept() override;
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  TRvsTable* Table() const { return fTable; }
  void SetTable(TRvsTable* value);
  TRvsAcceptRecordEvent OnAccept;

  bool Accept(TRvsView* sender, TRvsRecord* row) override;

 private:
  friend class TRvsTable;
  void Register(bool on);
  bool fEnabled = false;
  TRvsTable* fTable = nullptr;
};

// The order columns of a view with their caseless and descending flags.
class TRvsOrderColumnList {
 public:
  int Count() const { return int(fItems.size()); }
  TRvsColumn* Items(int index) const { return fItems[size_t(index)]; }
  bool Caseless(int index) const { return fCaseless[size_t(index)]; }
  bool Descends(int index) const { return fDescends[size_t(index)]; }
  void SetDescends(int index, bool value) { fDescends[size_t(index)] = value; }
  void Add(TRvsColumn* column, bool caseless, bool descends);
  void Clear();
  int IndexOf(const TRvsColumn* column) const;

 private:
  std::vector<TRvsColumn*> fItems;
  std::vector<bool> fCaseless;
  std::vector<bool> fDescends;
};

// While a record's update is confirmed (its buffers exchanged, the old ones not yet given
// back): whether that is so, and the buffer holding the values it had before. The record's
// accessors read the posted values meanwhile.
bool ConfirmingUpdate(const TRvsRecord* row);
const uint8_t* FormerValues(const TRvsRecord* row);

enum TRvsIndexMatch : uint8_t { imNothing, imDirect, imReverse };

// The normalised form of an order text: items joined by "," without blanks, each the name,
// then " nocase", " desc" and " nolook" when given.
QString NormalizeOrderText(const QString& text);
// Parses an order text against a table's columns (NameNotFound for an unknown column and for
// an empty item).
void ParseOrderText(const QString& text, TRvsTable* table, TRvsOrderColumnList& columns);
// Whether `a` matches the first `n` entries of `b` (n = -1: all of b).
TRvsIndexMatch MatchOrder(const TRvsOrderColumnList& a, const TRvsOrderColumnList& b, int n);

enum TRvsViewOption : uint8_t { voUnique, voPrimary };
using TRvsViewOptions = TRvsSet<TRvsViewOption, uint8_t>;
enum TRvsViewLock : uint8_t { vlFilters, vlOrderBy };
using TRvsViewLocking = TRvsSet<TRvsViewLock, uint8_t>;
enum TRvsViewReason : uint8_t { vrCustom, vrSelect, vrUnique };
enum TRvsOrderMode : uint8_t { omRowID, omOrder };

struct TRvsViewStats {
  TDateTime CreateTime;
  TDateTime UpdateTime;
  int UpdateCount = 0;
  // 100-nanosecond ticks of a monotonic clock.
  int64_t LastFilter = 0;
  int64_t LastSort = 0;
  int64_t LastUpdate = 0;
  int64_t TotalUpdate = 0;
};

// The comparison a storage sorts and searches with; cheap to copy.
struct TRvsViewComparer {
  const TRvsView* View;
  int operator()(void* a, void* b) const;
};

class TRvsView : public TRvsActiveItem {
 public:
  TRvsView(TRvsTable* aTable, const QString& aName);
  ~TRvsView() override;

  // The table the view was made for (also while it is not in the table's view list).
  TRvsTable* ViewTable() const { return fViewTable; }
  TRvsViewRecords* Records() const { return fStorage->Records(); }
  TRvsViewStorage* Storage() const { return fStorage.get(); }
  int Count() const { return fStorage->Count(); }

  const QString& Filter() const { return fFilter; }
  void SetFilter(const QString& value);
  const QString& OrderBy() const { return fOrderBy; }
  void SetOrderBy(const QString& value);
  const TRvsAcceptRecordEvent& OnAccept() const { return fOnAccept; }
  void SetOnAccept(TRvsAcceptRecordEvent value);
  const TRvsComparer& OnCompare() const { return fOnCompare; }
  void SetOnCompare(TRvsComparer value);
  // Orders the records `value` holds for first, then all by the order columns. It takes the
  // place of OnCompare (which compares by it from now on), and a view whose first order column
  // keeps stored prefixes keeps it in them, so that a sort reads only the records whose
  // prefixes tie. Setting OnCompare drops it. The view must be rebuilt (Refresh) when what it
  // holds for changes other than by a record's own insert or update.
  const TRvsOrderFirst& OrderFirst() const { return fOrderFirst; }
  void SetOrderFirst(TRvsOrderFirst value);
  int64_t Info() const { return fInfo; }
  void SetInfo(int64_t value) { fInfo = value; }
  TRvsViewOptions Options() const { return fOptions; }
  void SetOptions(TRvsViewOptions value) { fOptions = value; }
  TRvsViewReason Reason() const { return fReason; }
  void SetReason(TRvsViewReason value) { fReason = value; }
  TRvsViewLocking Locking() const { return fLocking; }
  void SetLocking(TRvsViewLocking value) { fLocking = value; }
  const TRvsViewStats& Stats() const { return fStats; }
  TRvsOrderMode Sorting() const { return fSorting; }
  const TRvsOrderColumnList& Columns() const { return fColumns; }
  bool Rebuilds() const { return fRebuilds; }
  // Ordered by columns or by OnCompare (else by row id).
  bool Ordered() const { return fSorting == omOrder || bool(fOnCompare); }
  bool IsUnique() const { return fOptions.Contains(voUnique) || fOptions.Contains(voPrimary); }
  // Whether the compared columns include one whose value is computed on every read, so
  // that the view's order can go stale without notice.
  bool HasSlowColumns() const;
  // While a search runs: whether the comparison reads every compared column straight from
  // the record buffers (ordered by columns, no OnCompare, none computed, linked or late), so
  // that the stored order is the compared order; and whether it compares by all of this
  // view's own order columns.
  bool PlainComparison() const;
  // Whether every record of the table passes the accept chain (no filter of any kind).
  bool AcceptsEveryRecord() const;
  bool ComparesOwnKey() const;

  // Builds again: the view is switched off and on.
  void Refresh();
  TRvsViewComparer GetComparer(TRvsCompareOptions options) const;
  // 0 unless ordered; else the 1-based place of the column among the order columns (0 when
  // absent), negative when it descends.
  int GetSortMode(const TRvsColumn* column) const;
  int IndexOf(TRvsRecord* row);
  // Finds return the position or -1; loNoKeyRow and loUseRowID are programming errors.
  int Find(TRvsRecord* row, TRvsLocateOptions options = {});
  int Find(const std::vector<Variant>& values, TRvsLocateOptions options = {});
  int Find(const std::vector<Variant>& values, const QString& columns,
           TRvsLocateOptions options = {});
  int FindRow(TRvsRecord* values, const std::vector<TRvsColumn*>& columns,
              TRvsLocateOptions options = {});
  // Whether the record passes the table's accept filters, the filter and OnAccept.
  bool AcceptRecord(TRvsRecord* row);

  // Binary search over `columns` (the view's own when null) for `key`, compared by
  // `keyBuffer` (its active buffer when null).
  void Locate(TRvsRecord* key, const uint8_t* keyBuffer, const TRvsOrderColumnList* columns,
              int count, TRvsLocateOptions options, int& index, bool& found);

  // Whether two buffers of the table hold different values in an order column.
  bool OrderValuesDiffer(const uint8_t* before, const uint8_t* after) const;

  // Compares two records under the current comparison (see GetComparer).
  int CompareRows(TRvsRecord* row1, TRvsRecord* row2) const;

  void HandleEvent(const TNotification& event) override;
  // Hands the pending event to the links (the view list calls it after each notification).
  void DeliverEvent();

  int LinkCount() const { return int(fLinks.size()); }

 protected:
  void Activate() override { Prepare(); }
  void Deactivate() override { Reset(); }
  virtual void Prepare();
  virtual void Reset();

 private:
  friend class TRvsViewLink;
  friend class TRvsTable;
  friend class TRvsViewStorageSkip;

  enum TPlacement { plUnchanged, plPlaced, plRemoved };

  void RebuildWith(TRvsViewLock lock);
  // Whether the storage already holds its records in view order (strictly increasing by the
  // order columns alone when `unique`, else with the row id deciding ties).
  bool InViewOrder(bool unique);
  void CheckChange(bool refused) const;
  void RaiseEvent(TRvsEventReason reason, int oldRow, int newRow, TRvsRecord* origin);
  void PlaceInsert(TRvsRecord* row);
  void PlaceUpdate(TRvsRecord* row);
  void PlaceDelete(TRvsRecord* row);
  int NewPlace(TRvsRecord* row, const uint8_t* buffer);
  bool OrderValuesChanged(TRvsRecord* row) const;
  int RowLocate(TRvsRecord* key, const uint8_t* keyBuffer, const TRvsOrderColumnList* columns,
                int count, TRvsLocateOptions options);
  int FindByValues(const std::vector<Variant>& values, const TRvsOrderColumnList& columns,
                   TRvsLocateOptions options);
  int CompareColumns(TRvsRecord* row1, TRvsRecord* row2) const;
  const uint8_t* BufferOf(TRvsRecord* row) const;
  Variant KeyValue(TRvsRecord* row, int index) const;
  bool HasTableFilters() const;
  // The key index (see TRvsKeyIndex): built on the first look-up after the view is built
  // when it can serve, then kept with every insert, update and delete, and given up until the
  // next build when a change leaves it in doubt.
  bool CanIndexKey() const;
  bool BuildKeyIndex();
  void DropKeyIndex();
  bool IndexedKey(const uint8_t* buffer, int64_t& key) const;
  void IndexInsert(TRvsRecord* row);
  void IndexDelete(TRvsRecord* row);
  void IndexUpdate(TRvsRecord* row);
  // The record holding the key `values` give, through the index: false when the index cannot
  // answer (none, or a null key), and the search must run.
  bool LookupKey(const std::vector<Variant>& values, TRvsRecord*& row);
  // Another record holding the key of `row`'s active buffer: false when the index cannot
  // answer.
  bool LookupConflict(TRvsRecord* row, TRvsRecord*& other);
  // The order prefix: a 64-bit image of the first order column when that is a fixed-width
  // integer read in place, such that records with different prefixes order as their
  // prefixes do (descending and nulls included). Skip storages keep it beside each record.
  bool HasOrderPrefix() const;
  int64_t OrderPrefix(const uint8_t* buffer) const;
  // The order prefix of `row` read from `buffer`, with the first level (OrderFirst) in its
  // top bit.
  int64_t RowOrderPrefix(TRvsRecord* row, const uint8_t* buffer) const;
  static int64_t StoredOrderPrefix(const void* view, void* row);

  TRvsTable* fViewTable;
  TRvsOrderColumnList fColumns;
  int fChangeCount = 0;
  ExpressionEvaluatorPtr fEvaluator;
  TRvsEvent fRaisedEvent;
  TRvsEvent* fEventToFire = nullptr;
  QString fFilter;
  int64_t fInfo = 0;
  std::vector<TRvsViewLink*> fLinks;
  std::unique_ptr<TRvsViewStorage> fStorage;
  // The records' link word this view's storage keeps their places in, while there is one.
  std::shared_ptr<TRvsViewLinkSlots> fLinkSlots;
  int fLinkSlot = -1;
  int fAlwaysCount = 0;
  QString fOrderBy;
  InterfacePtr<TRvsProvider> fProvider;
  TRvsViewLocking fLocking;
  TRvsViewOptions fOptions;
  TRvsViewReason fReason = vrCustom;
  bool fRebuilds = false;
  TRvsOrderMode fSorting = omRowID;
  TRvsAcceptRecordEvent fOnAccept;
  TRvsAcceptRecordProc fAcceptProc;
  // The comparison state: what CompareRows compares by.
  mutable const TRvsOrderColumnList* fCompareColumnList;
  mutable int fCompareColumnCount = -1;
  mutable TRvsCompareOptions fCompareOptions;
  TRvsRecord* fKeyRow = nullptr;
  const uint8_t* fKeyBuffer = nullptr;
  // The searched values, for the columns computed on read (which a key buffer cannot hold).
  const std::vector<Variant>* fKeyValues = nullptr;
  TRvsComparer fOnCompare;
  TRvsOrderFirst fOrderFirst;
  TRvsViewStats fStats;
  bool fPreparing = false;
  std::unique_ptr<TRvsKeyIndex> fKeyIndex;
  bool fKeyIndexable = false;
  bool fStoredPrefix = false;
};

class TRvsViewList : public TRvsActiveList {
 public:
  explicit TRvsViewList(TRvsTable* aTable);
  TRvsView* Items(int index) const { return static_cast<TRvsView*>(GetItem(index)); }
  TRvsView* FindView(const QString& name) const { return static_cast<TRvsView*>(Find(name)); }
  // Raises NameNotFound.
  TRvsView* GetView(const QString& name) const { return static_cast<TRvsView*>(ItemByName(name)); }
  // Every view handles the notification, then every view's pending event is delivered.
  void HandleEvent(const TNotification& event) override;
};
