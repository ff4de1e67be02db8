#pragma once
// The lookup filter editor's rules, without widgets: the source table whose rows are offered
// for a foreign-key column or a column whose custom data names a source, the offered rows
// (one per distinct code, restricted by the window's parameters, the current condition's
// rows first), the chosen rows, the value-list and substring modes and the condition's text.
//
// The offered rows are a view of the source table that this editor selects and owns. The
// code-to-record map behind the one-row-per-code rule follows that view: it is emptied when
// the view is reset and forgets a record when the record leaves the table, so that rows
// reloaded into the source are offered again.
//
// GUI thread only.

#include "Core/Filters/zoStringEditor.h"
#include "libraries/Rvs/Source/Data/OpenHashSet.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

class IRvsFilterBrowser;
class TLookupEditorModel;
class TParamsFilter;
class TRvsRecord;
class TRvsTable;

// Sources above this many records get no list: the editor stays in substring mode.
constexpr int kLookupListLimit = 10000000;
// The condition text stops growing once it is this long.
constexpr int kLookupValueTextLimit = 1024;

// Code text to the first record that carries it. Keys arrive folded when the code column is
// caseless. The records are kept by the hash of their key, and a stored record's key is read
// again (KeyOf) only when the hashes of two keys meet, so that no key text is kept per record.
// Both directions (hash to first record, record to its hash) are open-addressing tables of
// plain slots: one probe run each per record, no node allocated per entry.
class TUniqueStringList {
 public:
  TUniqueStringList();
  using TKeyOf = std::function<QString(TRvsRecord* record)>;
  bool CaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool value) { fCaseSensitive = value; }
  // The key a stored record carries now, in the form Accept is given.
  void SetKeyOf(TKeyOf value) { fKeyOf = std::move(value); }
  // The hash of a key (qHash unless given), for a test of keys whose hashes meet.
  using THashOf = size_t (*)(const QString& key);
  void SetHashOf(THashOf value) { fHashOf = value; }
  void InitSize(int count);
  // True when `record` may stand for `key`: no record does yet (it is stored), or it is the
  // stored one. A record that moves to another key gives up its old one.
  bool Accept(const QString& key, TRvsRecord* record);
  void Forget(TRvsRecord* record);
  void Clear();
  int Count() const { return int(fKeys.Count()); }

 private:
  // A hash and the first record stored under it; a record and the hash it is stored under.
  // A slot without a record is free.
  struct TFirstSlot {
    size_t Hash = 0;
    TRvsRecord* Record = nullptr;
  };
  struct TFirstTraits {
    using Slot = TFirstSlot;
    using Key = size_t;
    static bool IsFree(const TFirstSlot& slot) { return !slot.Record; }
    static size_t KeyOf(const TFirstSlot& slot) { return slot.Hash; }
    static size_t Home(size_t key, size_t capacity);
  };
  struct TKeySlot {
    TRvsRecord* Record = nullptr;
    size_t Hash = 0;
  };
  struct TKeyTraits {
    using Slot = TKeySlot;
    using Key = TRvsRecord*;
    static bool IsFree(const TKeySlot& slot) { return !slot.Record; }
    static TRvsRecord* KeyOf(const TKeySlot& slot) { return slot.Record; }
    static size_t Home(TRvsRecord* key, size_t capacity);
  };
  // Who holds `key` (hashing to `hash`, whose first record is `first`): 1 `record` itself,
  // 0 another record, -1 none.
  int Holder(TRvsRecord* first, size_t hash, const QString& key, TRvsRecord* record) const;
  void RemoveEntry(size_t hash, TRvsRecord* record);
  // One record per hash, then the records whose keys differ but hash alike.
  TOpenHashSet<TFirstTraits> fFirst;
  QMultiHash<size_t, TRvsRecord*> fCollided;
  TOpenHashSet<TKeyTraits> fKeys;
  TKeyOf fKeyOf;
  THashOf fHashOf = nullptr;
  bool fCaseSensitive = true;
};

// The view of the offered rows: a reset drops the order by the current condition and the
// code map; a deleted record leaves the map and the chosen rows.
class TCustomSortRvsView : public TRvsView {
 public:
  TCustomSortRvsView(TRvsTable* table, const QString& name, TLookupEditorModel* editor);
  ~TCustomSortRvsView() override;
  TCustomSortRvsView(const TCustomSortRvsView&) = delete;
  TCustomSortRvsView& operator=(const TCustomSortRvsView&) = delete;
  // The editor goes first and frees the view itself.
  void Detach() { fEditor = nullptr; }
  void HandleEvent(const TNotification& event) override;

 protected:
  void Reset() override;

 private:
  TLookupEditorModel* fEditor;
};

// The outcomes of the value list window.
enum TLookupPopupResult : int {
  lprNone = 0,
  lprOK = 1,
  lprCancel = 2,
  lprClear = 3,
  lprSubstring = 4,
  lprComplex = 6,
};

class TLookupEditorModel : public TStringEditorModel {
 public:
  TLookupEditorModel(TRvsColumn* field, TRvsCustomTable* table, IRvsFilterBrowser* browser);
  ~TLookupEditorModel() override;

  // --- the source
  TRvsTable* DataTable() const { return fDataTable; }
  TRvsColumn* DataField() const { return fDataField; }
  TRvsColumn* ShowField() const { return fShowField; }
  TRvsColumn* CodeField() const { return fCodeField; }
  TRvsColumn* SortField() const { return fSortField; }
  TRvsColumn* DescField() const { return fDescField; }
  bool EnumTable() const { return fEnumTable; }

  // --- the offered rows
  TRvsView* View() const { return fView; }
  int RowCount() const;
  TRvsRecord* Row(int index) const;
  bool IsRowMarked(int index) const;
  void SetRowMarked(int index, bool marked);
  int MarkedCount() const { return int(fMarked.size()); }
  int StartupRow() const { return fStartupRow; }
  const TUniqueStringList& UniqueCode() const { return fUniqueCode; }

  // --- modes
  bool WantsPopup() const { return fWantsPopup; }
  void SetWantsPopup(bool value);
  bool ChoicesVisible() const { return !fEnumTable; }
  bool ChoicesEnabled() const { return fView && RowCount() > 0; }

  // Reads the parameter: the source, the list (once), the mode, the display text.
  void Setup() override;
  // Selects the offered rows (once per editor), then marks the current values.
  void BuildPopup();
  // Marks the rows the enabled condition selects and finds the row of the default value.
  void MarkCurrentValues();
  // The popup closed with `result`; returns the editor's result (3 for an alone editor
  // confirmed with nothing chosen, 2 for a cancel).
  int PopupHidden(int result);

  TRvsRelationSet GetRelations() const override;
  QString GetValueText() const override;
  QString GetOperatorText() const override;
  void UpdateParam() override;
  bool Valid() const override;

  // The columns a condition is tested on: the key, and for the substring relations the
  // display column and the key ("SHOW;KEY").
  QString ConditionColumns() const;
  static QString JoinFilters(const QString& a, const QString& b);

  // The view's reset and record deletions (TCustomSortRvsView).
  void ViewReset();
  void RecordDeleted(TRvsRecord* record);
  // The view's first order level: the current condition's records (none when not needed).
  TRvsOrderFirst CurrentFirst();
  // A record arrived or changed: whether it is a current one is tested again.
  void RecordChanged(TRvsRecord* record);
  // The table freed the view before the editor.
  void ViewDestroyed();

 private:
  void SetupSource();
  void PrepareViewFilter();
  void BuildValueFilter();
  void CollectCurrent();
  void AcceptRecord(TRvsRecord* record, bool& accept);
  // Whether the current condition's rows are ordered first, and the view's first order level
  // for it (none when the order text alone decides).
  bool IsCurrent(TRvsRecord* record) const;
  bool CurrentFirstNeeded() const;
  QString CodeKey(const Variant& code) const;
  void ClearValueText();
  void AppendValueText(TRvsRecord* record);

  IRvsFilterBrowser* fBrowser;
  TRvsTable* fDataTable = nullptr;
  TRvsColumn* fDataField = nullptr;
  TRvsColumn* fShowField = nullptr;
  TRvsColumn* fCodeField = nullptr;
  TRvsColumn* fSortField = nullptr;
  TRvsColumn* fDescField = nullptr;
  bool fEnumTable = false;
  bool fWantsPopup = false;
  TRvsView* fView = nullptr; // owned; the table's view list holds it too
  std::unique_ptr<TRvsParams> fViewParams;
  std::unique_ptr<TParamsFilter> fViewFilter;
  std::unique_ptr<TParamsFilter> fSortFilter;
  // The source records the current condition selects, so that ordering them first costs a
  // set look-up per record instead of a filter test per comparison.
  QSet<TRvsRecord*> fCurrent;
  TUniqueStringList fUniqueCode;
  QSet<TRvsRecord*> fMarked;
  int fStartupRow = -1;
  QString fValueText;
  bool fValueTextOverflow = false;
};
