#pragma once
// The value set edit dialog without its controls: the list of one set for one or several
// boards over the caller's view of the set's table. The records offered are those the view
// shows and the list does not admit; the records chosen are those the list admits. A record
// whose "SYS_EXTERNALSECURITY" is not null is never offered, chosen or counted.
//
// The list is null while the set is not configured (every record admitted). In exclude mode
// a new list starts by excluding every current eligible record, so that it admits nothing now
// and admits records that appear later.

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QObject;
class TRvsColumn;
class TRvsRecord;
class TRvsView;

// Refuses to edit the client codes while the broker references come from a file: shows the
// information message and raises EAbort. Otherwise does nothing.
void CheckValueSetEditable(QObject* owner, const TValueSet* set);

struct TValueSetEditTexts {
  QString MultiSelected;
  QString NoSetPrompt;
  QString EmptySetPrompt;
  static TValueSetEditTexts Load();
};

class TValueSetEditModel {
 public:
  TValueSetEditModel();
  ~TValueSetEditModel();
  TValueSetEditModel(const TValueSetEditModel&) = delete;
  TValueSetEditModel& operator=(const TValueSetEditModel&) = delete;

  // Before Setup: the current list (copied), or null for not configured.
  void SetValues(const TValueList* values);
  // Takes `view` (the caller's records: the set's order, filter and board rule) and owns it.
  // `boards`: one board or several, comma-joined.
  void Setup(TRvsView* view, TValueSet* set, const QString& boards, bool allowEmptyPrompt,
             const Variant& defaultValue);

  TValueList* Values() const { return fValues.get(); }
  const Variant& Default() const { return fDefault; }
  void SetDefault(const Variant& value);
  bool ExcludeMode() const { return fExcludeBox; }
  // The check box: converts an existing list, keeping the records admitted.
  void SetExcludeMode(bool value);
  TValueSet* Set() const { return fSet; }
  const QStringList& Boards() const { return fBoards; }
  QString SelectedTitle() const;
  // The window caption: `formCaption` and the set's name, and with two boards or more in the
  // store the names of the boards edited (a board not found by its identifier).
  QString Caption(const QString& formCaption) const;
  // The prompt shown instead of the chosen records, or empty when they are shown.
  QString Prompt() const { return fPrompt; }

  TRvsView* AvailableView() const { return fView; }
  TRvsView* SelectedView() const { return fSelectedView; }
  int AvailableRecordCount() const { return fAllRecordCount; }
  QStringList AvailableKeys() const;
  QStringList SelectedKeys() const;
  QString RecordKey(TRvsRecord* record) const;
  bool BaseAccept(TRvsRecord* record) const;

  // The buttons.
  bool Add(const std::vector<int>& availableRows);
  bool Remove(const std::vector<int>& selectedRows);
  void AddAll();
  void DeleteAll();
  void Clear();
  bool CanDeleteAll() const;
  bool CanRemove(bool rowsSelected) const { return fValues && rowsSelected; }
  bool CanClear() const { return fValues != nullptr; }
  bool CanAddAll() const;

 private:
  void EnsureList(std::unique_ptr<TValueList>& list) const;
  void FillFromTable(TValueList& list, bool admittedByOld) const;
  void RefreshLists();
  void UpdateState();

  TRvsView* fView = nullptr;
  TRvsView* fSelectedView = nullptr;
  TValueSet* fSet = nullptr;
  std::unique_ptr<TValueList> fValues;
  std::vector<TRvsColumn*> fKeyColumns;
  TRvsColumn* fExtSecurity = nullptr;
  std::function<void(TRvsView*, TRvsRecord*, bool&)> fSavedFilter;
  TValueSetEditTexts fTexts;
  QStringList fBoards;
  Variant fDefault;
  QString fPrompt;
  bool fAllowEmptyPrompt = false;
  bool fExcludeBox = false;
  int fAllRecordCount = 0;
};
