#pragma once
// The filter builder's rules, without widgets: it edits a copy of a table window's filter,
// one condition editor per filterable column, and writes the copy back in one change batch.
// Disabled conditions and conditions on columns the window does not let the user filter get
// no editor and survive every apply unchanged; a condition that is not valid is dropped at
// apply, with its parameter.
//
// GUI thread only.

#include "Core/Filters/zoFilterEditor.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IRvsFilterBrowser;
class TRvsFilter;

// The condition of `column` in `subject`; a new one when there is none: "contains" for the
// string types of columns that are no foreign key, poPartial for date-time columns.
TRvsParam* NeedFilterCondition(TRvsFilter* subject, TRvsColumn* column);

// Makes the editor model of a column; raises "Cannot filter field" when none fits.
using TFilterEditorFactory = std::function<std::unique_ptr<TFilterEditorModel>(TRvsColumn* column)>;
// The built-in editors chosen by TFilterEditorRegistry (a registered class gets the one of
// its data type here; the window layer creates the registered frame).
std::unique_ptr<TFilterEditorModel> CreateFilterEditorModel(IRvsFilterBrowser* browser,
                                                            TRvsColumn* column);

class TFilterBuilderModel {
 public:
  TFilterBuilderModel(IRvsFilterBrowser* browser, const QString& designCaption,
                      TFilterEditorFactory factory = {});
  ~TFilterBuilderModel();
  TFilterBuilderModel(const TFilterBuilderModel&) = delete;
  TFilterBuilderModel& operator=(const TFilterBuilderModel&) = delete;

  // "Filter: Trades".
  const QString& Caption() const { return fCaption; }
  TRvsFilter* Subject() const { return fSubject.get(); }
  int Changes() const { return fChanges; }

  // The filterable columns by caption, and whether each is still offered in the menu.
  int ColumnCount() const { return int(fColumns.size()); }
  QString ColumnCaption(int index) const { return fColumns[index].Caption; }
  TRvsColumn* Column(int index) const { return fColumns[index].Column; }
  bool ColumnOffered(int index) const { return fColumns[index].Offered; }
  // Some column has no condition yet.
  bool AppendEnabled() const;

  int EditorCount() const { return int(fEditors.size()); }
  TFilterEditorModel* Editor(int index) const { return fEditors[index].get(); }

  // A condition on the column, with its editor (null when it has one already).
  TFilterEditorModel* AddEditor(TRvsColumn* column);
  // Frees the editor and its parameter; the column is offered again.
  void RemoveEditor(TFilterEditorModel* editor);
  // Every editor and every condition go; the window's filter changes only at the next apply.
  void Clear();
  // Drops invalid conditions and writes the copy into the window's filter in one batch.
  void ApplyFilter();
  // A saved filter replaces the edited one; conditions on columns the window lacks are
  // dropped.
  void LoadFilter(const TRvsFilter& saved);

  bool ApplyEnabled() const { return fChanges > 0; }
  bool ClearEnabled() const;
  bool EmptyFilterShown() const { return fEditors.empty(); }

 private:
  struct TColumnEntry {
    QString Caption;
    TRvsColumn* Column;
    bool Offered;
  };

  void BuildColumnList();
  int ColumnIndex(const TRvsColumn* column) const;
  void CreateEditors();
  void RemoveAllEditors();
  void ShowColumn(const TRvsColumn* column, bool offered);

  IRvsFilterBrowser* fBrowser;
  TFilterEditorFactory fFactory;
  QString fCaption;
  std::unique_ptr<TRvsFilter> fSubject;
  std::vector<TColumnEntry> fColumns;
  std::vector<std::unique_ptr<TFilterEditorModel>> fEditors;
  int fChanges = 0;
};
