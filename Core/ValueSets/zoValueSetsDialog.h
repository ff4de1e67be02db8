#pragma once
// The value sets dialog without its controls: the data-sets file ("datasets" XML, the same
// tree the per-user "datasets.xml" holds), the loading of a file set's text file with its
// outcome message, the per-board record counts of the file sets, and the model of the dialog
// page (chosen boards, the current set, the list common to the boards, prompts, tab images
// and the enabling rules). The model works on a private copy of the sets; only a file set's
// table is shared with the rest of the program, so loading or unloading a file changes it at
// once.

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class QObject;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TRvsColumn;

// --- The data-sets file -------------------------------------------------------------------

// Writes the sets (version "1.0", UTF-8 with a byte-order mark, root "datasets"); an existing
// file is replaced. Clears the sets' Modified flag.
void SaveDataSets(TValueSets& sets, const QString& fileName);

// Whether a file set may read `fileName`: a regular file (links resolved) inside one of
// `folders`. An empty `folders` stands for the user's home folder.
bool FileSetFileAllowed(const QString& fileName, const QStringList& folders = {});

class TExtValueSets;

// Reads the data-sets file into `sets`, set by set (kinds the list lacks are skipped, sets
// the file does not name keep their content, defaults outside their board's list are
// dropped); then every file set reloads its file or, without one or when it fails, is emptied
// with its table. `counts` (may be null) is updated for each file set. A file whose root is
// not "datasets" is refused with the "Invalid data sets file format" message and changes
// nothing (false). A file that is not well-formed raises EXmlError.
bool LoadDataSets(TValueSets& sets, const QString& fileName, QObject* owner, TRvsStore* store,
                  TExtValueSets* counts, const QStringList& fileFolders = {});

// Loads a file set's text file into its table and reports the outcome: with `showAlways`
// always, else only when lines were rejected. True when the file was read. In every case the
// set's lists and defaults are removed, and for the broker references the client codes'
// board lists and whole list as well.
bool LoadExternalValueSet(QObject* owner, TExternalValueSet* set, const QString& fileName,
                          TRvsStore* store, bool showAlways);

// The rejected lines as the outcome dialog shows them: at most `maxLines` lines of at most
// 200 characters, control characters other than TAB shown as spaces.
QString PrintableExcerpt(const QString& errors, int maxLines = 20);

// --- Record counts of the file sets -------------------------------------------------------

// The boards of one file set's table with their record counts; records with an empty board
// belong to every board.
struct TExtValueCount {
  std::map<QString, int> Boards;
  int CommonBoardCount = 0;
};

class TExtValueSets {
 public:
  TExtValueSets(TRvsStore* store, TValueSets* valueSets);

  void Update(int index);
  // Records of the board plus those with an empty board; -1 instead of 0.
  int BoardCount(int index, const QString& board) const;

 private:
  TRvsStore* fStore;
  TValueSets* fValueSets;
  std::vector<TExtValueCount> fCounts;
};

// --- The dialog page ----------------------------------------------------------------------

// The texts of the page (section "ValueSetConsts").
struct TValueSetsTexts {
  QString SelectedTitle;
  QString MultiSelectedTitle;
  QString FileName;
  QString NoSetPrompt;
  QString NoBoardPrompt;
  QString EmptySetPrompt;
  QString NoExtFile;
  QString EmptyExtFile;
  QString HasValueSet;
  QString OpenDlgTitle;
  static TValueSetsTexts Load();
};

enum class TValueSetsPage : uint8_t { NoBoard, NotConfigured, EmptySet, NoFile, EmptyFile, List };

class TValueSetsModel {
 public:
  // `sets` is copied; the copy is not modified. `store` holds the sets' tables and
  // "BOARDS" (the boards are listed by "BOARDNAME").
  TValueSetsModel(const TValueSets& sets, TRvsStore* store);
  ~TValueSetsModel();
  TValueSetsModel(const TValueSetsModel&) = delete;
  TValueSetsModel& operator=(const TValueSetsModel&) = delete;

  TValueSets& ResultingSets() { return fValueSets; }
  TExtValueSets& Counts() { return *fExtValueSets; }
  const TValueSetsTexts& Texts() const { return fTexts; }

  // The boards as listed: identifiers and names in "BOARDNAME" order of the active boards.
  int BoardCount() const { return int(fBoardIds.size()); }
  const QString& BoardId(int index) const { return fBoardIds.at(size_t(index)); }
  const QString& BoardName(int index) const { return fBoardNames.at(size_t(index)); }
  int BoardIndex(const QString& boardId) const;
  void ReloadBoards();
  // Only the securities set handed in: a single board may be chosen.
  bool MultiSelect() const;

  // The page as it opens with the caller's "VALUESET" and "BOARDID"; on a single-board
  // market the first board is chosen instead.
  void Open(const QString& valueSet, const QString& boardId, bool singleBoardMarket = false);

  int CurrentIndex() const { return fCurrentIndex; }
  TValueSet* CurrentSet() const;
  void SetCurrentIndex(int index);
  // The chosen board rows (list positions).
  void SetChosen(const std::vector<int>& rows);
  const QStringList& SelectedBoards() const { return fSelectedBoards; }

  // Builds the page again: the common list, the default, the mode; `updateCounts` recounts
  // the current file set first.
  void UpdateView(bool updateCounts);

  TValueList* CommonList() const { return fValueList.get(); }
  const Variant& DefaultValue() const { return fDefaultValue; }
  bool SelectedListActive() const { return fSelectedListActive; }
  bool DefaultsActive() const;
  bool FileMode() const;
  TValueSetsPage Page() const;
  QString Prompt() const;
  QString SelectedTitle() const;
  QString FileNameCaption() const;
  // The current file set's kind as file texts name it ("FileName" + IdAsText, else its name).
  QString FileNameKind() const;

  // The accept rules of the views the page shows. The page shows what the set admits: an
  // external security (non-null "SYS_EXTERNALSECURITY"), which the edit dialog never lists,
  // is therefore shown under an exclude list, which cannot exclude it.
  bool BoardFilter(TRvsRecord* record);
  bool SelectedAccept(TRvsRecord* record);
  // A new view of the current table: the set's order and filter, the board rule; with
  // `selected` only the common list's records. The caller owns it.
  TRvsView* SelectView(bool selected);
  // The record keys of `view`, in its order.
  QStringList Keys(TRvsView* view);

  // 0 none of the chosen boards set, 1 some, 2 all.
  int TabImage(int index) const;
  bool BoardHasSettings(const QString& board) const;
  // The right-aligned text beside the board: " Yes " with the count, or empty.
  QString BoardDetail(const QString& board) const;

  // Edits.
  void SetDefault(const Variant& value);
  // The outcome of the edit dialog, for every chosen board.
  void ApplyEdit(const TValueList* values, const Variant& defaultValue);
  void ClearSelection();
  void ClearSelectedBoards();
  void ClearAllBoards();
  void UnloadExternalFile();
  // "Browse...": loads the file (outcome always shown); the set takes the name on success.
  bool LoadExternalFile(QObject* owner, const QString& fileName);
  void SetAutoLoad(bool value);
  void Save(const QString& fileName) { SaveDataSets(fValueSets, fileName); }
  // "Load...": only while the data sets are writable.
  bool Load(QObject* owner, const QString& fileName, const QStringList& fileFolders = {});

  // Enabling.
  bool ReadOnly = false;
  bool CanEdit() const;
  bool CanClear(bool fileNameShown) const;
  bool CanChangeDefault() const;

  // Table loads the page waits for.
  void LoadRequested() { ++fLoadTableCount; }
  // One load ended; true when the page should be drawn again.
  bool LoadDone(bool succeeded, bool reachedServer, const QString& tableName);
  int PendingLoads() const { return fLoadTableCount; }
  bool CanClose(bool accepting, bool connected, bool shuttingDown) const;

 private:
  QString RecordKey(TRvsRecord* record) const;
  void SetupKeyColumns();
  void BuildCommonList();

  TValueSets fValueSets;
  TRvsStore* fStore;
  TValueSetsTexts fTexts;
  std::unique_ptr<TExtValueSets> fExtValueSets;
  std::vector<QString> fBoardIds;
  std::vector<QString> fBoardNames;
  std::vector<int> fChosen;
  QStringList fSelectedBoards;
  int fCurrentIndex = 0;
  TRvsTable* fCurrentTable = nullptr;
  std::vector<TRvsColumn*> fKeyColumns;
  TRvsColumn* fBoardColumn = nullptr;
  std::unordered_set<QString> fCommonKeys;
  std::unique_ptr<TValueList> fValueList;
  Variant fDefaultValue;
  bool fSelectedListActive = false;
  int fLoadTableCount = 0;
};
