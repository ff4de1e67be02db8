#pragma once
// Value sets: per board, the values of one kind (securities, firms, accounts, references...)
// that the user works with, with a default per board. A set keeps one list per board; a list
// in include mode stores its members, in exclude mode the only values that are not members.
// Multi-field values are the id fields' texts joined by TAB. Three kinds are external: their
// members come from a text file loaded into a local table of the store.
//
// "datasets.xml" layout written by TValueSets::Save (the root given is the document element):
//   <Set Id="BrokerRefs" FileName="...">
//     <Lists><List Board="TQBR" Exclude="0"><Id>value</Id>...</List></Lists>
//     <Defaults><Default Board="TQBR">value</Default></Defaults>
//   </Set>
// Load also accepts the sets one level lower, under a "ValueSets" element.

#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
class TRvsColumn;
class TRvsRecord;
class TRvsStore;
class TRvsView;
class TXmlNode;

enum TValueSetType {
  vstSecs,
  vstFirms,
  vstSettleCodes,
  vstTrdAccs,
  vstClientCodes,
  vstBrokerRefs,
  vstMatchRefs,
  vstCpTrdAccs,
  vstFoSecTypes,
  vstUseAsClient,
  vstMinisessions
};

// "Secs", "BrokerRefs" ...: the kind's name without "vst".
QString ValueSetTypeText(TValueSetType kind);
// The kind named "vst" + text, else the kind named by the text itself.
bool ValueSetTypeFromText(const QString& text, TValueSetType& kind);

class TValueSet;
class TValueSets;

// A record's key: its values in `keyColumns` (a set's id fields; a null column gives an
// empty part) joined by TAB.
QString ValueSetRecordKey(TRvsRecord* record, const std::vector<TRvsColumn*>& keyColumns);
// The keys of the records `view` shows, in its order; none without a view.
QStringList ValueSetViewKeys(TRvsView* view, const std::vector<TRvsColumn*>& keyColumns);

// Whether XML 1.0 can carry the text: no control character other than TAB, no U+FFFE or
// U+FFFF, no unpaired surrogate.
bool XmlCanCarry(const QString& text);

class TValueList {
 public:
  TValueList(TValueSet* owner, QString board) : fOwner(owner), fBoard(std::move(board)) {}

  const QString& Board() const { return fBoard; }
  bool Contains(const QString& value) const;
  // Makes the value a member (Exclude: a non-member); true when something changed.
  bool Include(const QString& value);
  bool Exclude(const QString& value);
  // Only an include-mode list without values is empty.
  bool Empty() const { return !fExcludeMode && fValues.empty(); }
  int ValueCount() const;
  void Clear();
  const QString& GetValue(int index) const { return fValues.at(size_t(index)); }
  // Field `field` of the stored value (TAB separated); empty beyond the last field.
  QString GetId(int index, int field) const;
  bool ExcludeMode() const { return fExcludeMode; }
  void SetExcludeMode(bool value);
  void Assign(const TValueList& source);
  void LoadFromXML(const TXmlNode& node);
  void SaveToXML(TXmlNode& parent) const;

 private:
  bool Stored(const QString& value, size_t& position) const;
  void Changed();

  TValueSet* fOwner;
  QString fBoard;
  std::vector<QString> fValues; // sorted, ordinal and case-sensitive
  bool fExcludeMode = false;
};

class TValueSet {
 public:
  TValueSet(TValueSetType id, QString name, QString tableName, const QString& idFields,
            const QString& displayFields, const QString& choiceFields, QString filter = {},
            bool allowDefaults = true);
  virtual ~TValueSet();
  TValueSet(const TValueSet&) = delete;
  TValueSet& operator=(const TValueSet&) = delete;

  TValueSetType Id() const { return fId; }
  QString IdAsText() const { return ValueSetTypeText(fId); }
  bool BoardDependent() const;
  const QString& Name() const { return fName; }
  const QString& TableName() const { return fTableName; }
  const QStringList& IdFields() const { return fIdFields; }
  const QStringList& DisplayFields() const { return fDisplayFields; }
  const QStringList& ChoiceFields() const { return fChoiceFields; }
  const QString& Filter() const { return fFilter; }
  bool AllowDefaults() const { return fAllowDefaults; }
  bool HasDefaults() const { return fAllowDefaults && fIdFields.size() == 1; }
  TValueSets* Owner() const { return fOwner; }
  bool Modified() const { return fModified; }

  // Lists by board (board order).
  int ListCount() const { return int(fLists.size()); }
  TValueList* GetList(const QString& board) const;
  TValueList* NeedList(const QString& board);
  std::vector<TValueList*> Lists() const;
  // Copies `list` into the board's list; null removes the board's list.
  void SetList(const QString& board, const TValueList* list);
  // Whether a record's value of `board` is a member: a board-dependent set lets every value
  // of a board without a list pass; the others use the whole list.
  bool Contains(const QString& board, const QString& value) const;

  Variant GetDefault(const QString& board) const;
  // An empty value removes the board's default.
  void SetDefault(const QString& board, const Variant& value);
  int DefaultCount() const { return int(fDefaults.size()); }
  // Removes the board's default when the board's list no longer contains it.
  void CheckDefault(const QString& board);

  TValueList* WholeList() const { return fWholeList.get(); }
  void AddToWholeList(const QString& value);
  void ClearWholeList();

  void Clear(bool keepDefaults);
  void SetModified();
  void ClearModified() { fModified = false; }
  virtual void LoadFromXML(const TXmlNode& node);
  virtual void SaveToXML(TXmlNode& node) const;
  virtual void Assign(const TValueSet& source);
  // A new set of this class with the same registration.
  virtual std::unique_ptr<TValueSet> CreateLike() const;

 protected:
  friend class TValueSets;
  friend class TValueList;
  void DefaultsChanged();

  TValueSets* fOwner = nullptr;
  TValueSetType fId;
  QString fName;
  QString fTableName;
  QStringList fIdFields;
  QStringList fDisplayFields;
  QStringList fChoiceFields;
  QString fFilter;
  bool fAllowDefaults;
  bool fModified = false;
  std::map<QString, std::unique_ptr<TValueList>> fLists;
  std::map<QString, Variant> fDefaults;
  std::unique_ptr<TValueList> fWholeList;
};

// Asks whether a line whose client code the trading system does not know is loaded anyway:
// the answer (true for Yes) and whether to stop asking. The default goes through the task
// dialog service.
struct TClientCodeQuestion {
  QObject* Owner = nullptr;
  QString FileName;
  int Line = 0;
  QString ClientCode;
};
using TAskClientCode = std::function<bool(const TClientCodeQuestion&, bool& stopAsking)>;

class TExternalValueSet : public TValueSet {
 public:
  TExternalValueSet(TValueSetType id, QString name, QString tableName, const QString& idFields,
                    const QString& displayFields, const QString& choiceFields, QString filter = {},
                    bool allowDefaults = true);

  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& value);
  bool AutoLoad() const { return fAutoLoad; }
  void SetAutoLoad(bool value);
  QStringList LinkedTables;

  void LoadFromXML(const TXmlNode& node) override;
  void SaveToXML(TXmlNode& node) const override;
  void Assign(const TValueSet& source) override;
  std::unique_ptr<TValueSet> CreateLike() const override;
  int Cleanup();

  // Reads the file into the set's table of `store` (emptied first): one record per good
  // line; each bad line is rejected and reported in `errors` (the first ten, then "...").
  // Returns the number of non-empty lines read. Raises Exception when the file or the
  // tables are missing.
  int LoadFromFile(QObject* ownerForm, const QString& fileName, TRvsStore* store, QString& errors,
                   const TAskClientCode& ask = {});
  // The same over bytes already read (a BOM decides the encoding, else Windows-1251).
  int LoadFromBytes(QObject* ownerForm, const QString& fileName, const QByteArray& bytes,
                    TRvsStore* store, QString& errors, const TAskClientCode& ask = {});

  // The locale's list separator, used when the first line holds no TAB.
  QChar ListSeparator = u',';

 private:
  int MapColumn(int fileColumn) const;
  bool ColumnCountMatches(int expected, int found);

  QString fFileName;
  bool fAutoLoad = false;
  bool fShortFormat = false;
  bool fFormatOpen = false;
};

class TValueSets {
 public:
  TValueSets() = default;
  ~TValueSets();
  TValueSets(const TValueSets&) = delete;
  TValueSets& operator=(const TValueSets&) = delete;

  int Count() const { return int(fItems.size()); }
  TValueSet* GetByIndex(int index) const { return fItems.at(size_t(index)).get(); }
  void Clear();
  TValueSet* GetSet(TValueSetType id) const;
  TValueSet* Find(const QString& text) const;
  // Raises Exception for a second set of a kind, or vstSecs beside vstFoSecTypes.
  TValueSet* Add(std::unique_ptr<TValueSet> set);

  bool Modified() const { return fModified; }
  void SetModified() { fModified = true; }
  void ClearModified();
  std::function<void(TValueSets*)> OnChange;
  void Changed() {
    if (OnChange)
      OnChange(this);
  }
  int LinkedTableCount = 0;

  // Updates nest: the sets count them, and OnEndUpdate is told when the outermost one ends
  // (the count back at 0). An EndUpdate without its BeginUpdate does nothing.
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }
  std::function<void(TValueSets*)> OnEndUpdate;

  // `node`: the document element of "datasets.xml"; sets directly under it, or under its
  // "ValueSets" child, are read.
  void Load(const TXmlNode* node);
  // Writes the sets directly under `node`, replacing what it held.
  void Save(TXmlNode& node);
  void CopyFrom(const TValueSets& source);
  // Reloads the external sets whose counterpart in `source` was modified.
  void Refresh(QObject* ownerForm, TRvsStore* store, const TValueSets& source);

 private:
  std::vector<std::unique_ptr<TValueSet>> fItems;
  bool fModified = false;
  int fUpdateCount = 0;
};

// BeginUpdate for as long as it lives, EndUpdate when it goes (also when an exception passes).
class TValueSetsUpdate {
 public:
  explicit TValueSetsUpdate(TValueSets& sets) : fSets(sets) { fSets.BeginUpdate(); }
  ~TValueSetsUpdate() { fSets.EndUpdate(); }
  TValueSetsUpdate(const TValueSetsUpdate&) = delete;
  TValueSetsUpdate& operator=(const TValueSetsUpdate&) = delete;

 private:
  TValueSets& fSets;
};

// Whether the table windows' securities filter would hide anything: the securities set
// (plain or futures types) holds a list. Without one every security is a member, so a user
// with no value sets of his own sees every row.
bool SecuritiesValueSetRestricts(const TValueSets* sets);

// Registers the kinds the main window uses; `securitiesTable` names its securities table.
void RegisterDefaultValueSets(TValueSets& sets, const QString& securitiesTable,
                              int firmTypeMask = 0);
