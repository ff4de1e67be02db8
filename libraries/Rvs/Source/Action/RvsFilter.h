#pragma once
// Record filters. A TParamsFilter is compiled once from a parameter list against one table:
// each enabled, valid parameter becomes one test on one or more columns, its value already
// converted into each column's stored bytes, so that testing a record compares bytes and
// never builds a variant or allocates (only cells of columns computed on every read, such as
// lookup columns, are computed and converted). Filter lists and complex filters join
// compiled filters by all-of and any-of; TRvsFilter is the persistent description (an active
// flag and a parameter list) that editors and settings keep.
//
// GUI thread only, no locks.

#include "libraries/Rvs/Source/Data/AnsiStrings.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IRvsSexton;
class TRvsRecord;
class TRvsTable;
struct TFilterTest;

// The persistent form of a filter: whether it applies and the parameters it is built from.
class TRvsFilter {
 public:
  // The parameter list is owned; any update of it is a change of the filter.
  explicit TRvsFilter(void* aOwner = nullptr);
  ~TRvsFilter();
  TRvsFilter(const TRvsFilter&) = delete;
  TRvsFilter& operator=(const TRvsFilter&) = delete;

  void* Owner() const { return fOwner; }

  // Nestable: changes inside are counted and the last LeaveChanges sends one signal.
  void EnterChanges() { ++fLockedCount; }
  void LeaveChanges();
  bool Locked() const { return fLockedCount != 0; }

  // At least one parameter, and the list is enabled.
  bool Filled() const;
  bool Active() const { return fActive; }
  void SetActive(bool value);
  TRvsParams* Params() const { return fParams.get(); }
  // Copies the list in; a change signal follows when the filter is active.
  void SetParams(const TRvsParams& value);
  void Assign(const TRvsFilter& source);

  std::function<void(TRvsFilter* sender)> OnChange;

 private:
  void Change();

  bool fActive = false;
  std::unique_ptr<TRvsParams> fParams;
  void* fOwner;
  int32_t fLockedCount = 0;
  int32_t fChangeCount = 0;
};

// The columns of one multi-column test; the list does not own them.
class TFilterColumns : public TRvsColumnList {
 public:
  TFilterColumns() : TRvsColumnList(nullptr, false) {}
};

// A sorted set of values in the stored form of one column. Fixed-size values compare
// bytewise (values of another length order by length, shorter first); text values compare
// bytewise with the shorter first on a common prefix. Duplicates are ignored.
class TByteOrderStringList : public TAnsiStringList {
 public:
  explicit TByteOrderStringList(TRvsColumn* column);

  TRvsColumn* Column() const { return fColumn; }
  // The column's data size, or 0 for the text types.
  int ItemSize() const { return fItemSize; }

  // Adds each value in the column's stored form: 8-bit text for the 8-bit text types, UTF-16
  // bytes for wide strings, exactly ItemSize bytes for the others. True when some value
  // counts as null (Null, Empty, or for the text types an empty text or a lone #0), which
  // is not added. An unconvertible value raises CannotConvertValue.
  bool AddValues(const TRvsValues& values);
  // Every one-byte value, in list order.
  QByteArray ToCharList() const;

  int CompareStrings(const QByteArray& s1, const QByteArray& s2) const override;
  // A lookup of `length` raw bytes without copying them.
  bool Contains(const char* data, int length) const;

 private:
  TRvsColumn* fColumn;
  int fItemSize;
};

// A compiled record filter over one table: a list of tests, run in order, each on one or
// more columns. Matching stops at the first failing test.
//
// The filter follows its table as a sexton (through a small counted stand-in, so that the
// table's reference never decides the filter's lifetime): when the table goes, the filter
// forgets it and its tests.
class TCustomFilter {
 public:
  explicit TCustomFilter(TRvsTable* table);
  virtual ~TCustomFilter();
  TCustomFilter(const TCustomFilter&) = delete;
  TCustomFilter& operator=(const TCustomFilter&) = delete;

  TRvsTable* Table() const { return fTable; }
  // Drops every test.
  void Clear();
  // A filter without tests accepts every record.
  bool Match(TRvsRecord* row) const;
  // Some test exists.
  bool Active() const { return !fItems.empty(); }
  int TestCount() const { return int(fItems.size()); }
  // Some test reads the column, or reads a lookup column whose source is that column.
  bool Contains(const TRvsColumn* column) const;

  // The table goes: the filter forgets it and its tests, and accepts every record after.
  void TableDestroying();

 protected:
  std::vector<std::unique_ptr<TFilterTest>> fItems;
  TRvsTable* fTable;

 private:
  InterfacePtr<IRvsSexton> fSexton;
  // Computed cells are converted here while a record is tested.
  mutable QByteArray fScratch;
};

// Compiled from a parameter list.
class TParamsFilter : public TCustomFilter {
 public:
  using TCustomFilter::TCustomFilter;

  // Drops the old tests and compiles the enabled, valid parameters of `params` (none when it
  // is null or not enabled). A parameter whose first name (names split at ";") is not a
  // column is skipped. Raises CannotConvertValue for a value the column cannot hold (the
  // tests compiled before it stay), and refuses, naming column and relation, a test that no
  // cell of the column could ever pass or fail by its relation: a value list with a
  // relation other than "=", "<>" and "equal or null" or on a type that lists cannot
  // hold, "between" on text, "contains" on anything but text.
  //
  // Null rules: a Null (or empty-list) value does not restrict records that have a value, so
  // "=" Null passes every record; a null cell passes "=", ">=", "<=" and "contains" only then
  // (for "=" with a list: when the list holds Null, Empty or an empty text), "<>" and "not
  // contain" otherwise, "equal or null" and "is null" always, the others never.
  void Setup(const TRvsParams* params);
};

// All of its filters must match; it frees a filter that leaves it.
class TFilterList {
 public:
  TFilterList() = default;
  TFilterList(const TFilterList&) = delete;
  TFilterList& operator=(const TFilterList&) = delete;

  int Count() const { return int(fFilters.size()); }
  TCustomFilter* Items(int index) const;
  int Add(std::unique_ptr<TCustomFilter> filter);
  void Delete(int index);
  void Clear() { fFilters.clear(); }
  // True when every filter matches; an empty list gives True.
  bool Match(TRvsRecord* row) const;

 protected:
  std::vector<std::unique_ptr<TCustomFilter>> fFilters;
};

// Any of its filters may match.
class TAnyFilterList : public TFilterList {
 public:
  // An empty list gives True; otherwise True when some filter matches.
  bool Match(TRvsRecord* row) const;
};

class TComplexFilter {
 public:
  TFilterList* AllFilters() { return &fAllFilters; }
  TAnyFilterList* AnyFilters() { return &fAnyFilters; }
  // Both lists match (an empty list matches).
  bool Match(TRvsRecord* row) const { return fAllFilters.Match(row) && fAnyFilters.Match(row); }

 private:
  TFilterList fAllFilters;
  TAnyFilterList fAnyFilters;
};

// What the custom data of a dtCustom column offers to filters: the object that the column's
// cells are matched against, made from the parameter's values (a variant array of the value
// list, or the value alone).
class IRvsFilterProvider : public virtual IInterface {
 public:
  virtual InterfacePtr<IInterface> MakeFilterValue(const Variant& values) = 0;
};

// What a dtCustom cell object offers to filters: whether its text matches the filter's
// object ("=" with a value list, "contains"); a cell without it never matches.
class IRvsFilterMatch : public virtual IInterface {
 public:
  virtual bool MatchFilter(IInterface* filterValue) = 0;
};
