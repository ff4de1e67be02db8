#pragma once
// TdlgBrowseSetup: the properties dialog of a table window. Besides the base's appearance
// page it edits which of the table's columns are shown, in which order and how many are
// fixed at the left ("Fields", captioned "Columns"), over TBrowseSetupColumns. Leaving the
// page, OK and Apply are refused while no column is selected.

#include "Core/zoBrowseSetupLists.h"
#include "Core/zoDisplaySetupDialog.h"

class QTreeWidget;
class QListWidget;
class TfrBaseBrowse;

class TdlgBrowseSetup : public TdlgDisplaySetup {
  Q_OBJECT

 public:
  // The text shown when the column page is left with nothing selected.
  static inline const QString kEmptyFieldsList =
      QStringLiteral("Cannot proceed with empty field list.\r\nSelect fields to show");

  explicit TdlgBrowseSetup(QWidget* popupParent = nullptr);
  ~TdlgBrowseSetup() override;

  // Registers the dialog as the setup of the table windows.
  static void Register();

  TfrBaseBrowse* Browse() const;
  const TBrowseSetupColumns& Columns() const { return fColumns; }
  QWidget* Fields() const { return fFields; }
  QListWidget* vtAvailable() const { return fAvailable; }
  QTreeWidget* vtSelection() const { return fSelection; }

  // The column page's commands, on the rows selected in the two lists.
  void UseSelExecute();
  void UseAllExecute();
  void DelSelExecute();
  void DelAllExecute();
  void MoveExecute(int position);
  void MoveUpExecute();
  void MoveDnExecute();
  void MoveTopExecute();
  void MoveBtmExecute();
  void ResetExecute();
  void ToggleFixExecute(int row);

 protected:
  QString GetSavedPage() const override;
  void SetSavedPage(const QString& page) override;
  int GetSavedStyleIndex() const override;
  void SetSavedStyleIndex(int index) override;
  void SetDisplay(TfrBaseDisplay* display) override;
  void LoadSettings() override;
  void ApplySettings() override;
  void ActionsUpdate() override;

 private:
  bool FieldsShown() const;
  std::vector<int> SelectedRows() const;
  std::vector<int> AvailableRows() const;
  std::vector<int> DefaultColumns() const;
  void FillTrees(const std::vector<int>& selectRows = {});
  void ColumnsChanged(const std::vector<int>& selectRows);
  void ClientChanged(int index);

  TBrowseSetupColumns fColumns{true};
  QWidget* fFields;
  QListWidget* fAvailable;
  QTreeWidget* fSelection;
  QAction* fUseSel;
  QAction* fUseAll;
  QAction* fDelSel;
  QAction* fDelAll;
  QAction* fMoveUp;
  QAction* fMoveDn;
  QAction* fMoveTop;
  QAction* fMoveBtm;
  QAction* fReset;
  int fLastPage = 0;
  bool fSwitching = false;
};
