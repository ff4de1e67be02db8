#pragma once
// TdlgBrowseFilters: the named filters of one table kind, kept in "filters.xml" under the
// browse context's code. The dialog lists and renames them; saving, deleting and loading a
// filter are its opener's events (OnAppend, OnDelete, OnSelect), since only the opener knows
// what a filter holds.

#include "Core/Desktop/zoBasePresetsDialog.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

class TTarvoFilters;

class TdlgBrowseFilters : public TdlgBasePresets {
  Q_OBJECT

 public:
  explicit TdlgBrowseFilters(QWidget* popupParent = nullptr);

  void SetContext(const InterfacePtr<IRvsBrowseContext>& context) { fContext = context; }
  const InterfacePtr<IRvsBrowseContext>& Context() const { return fContext; }
  // Without a context: the code the filters are kept under and the caption shown.
  void SetAction(const QString& code, const QString& caption) {
    fCode = code;
    fCaption = caption;
  }
  QString Code() const { return fContext ? fContext->GetCode() : fCode; }
  // The filter store: the settings manager's unless one is set.
  void SetStore(TTarvoFilters* store) { fStore = store; }
  TTarvoFilters* Store() const;

 protected:
  void FormShow() override;
  void FillList(QStringList& list) override;
  void DoRename(const QString& oldName, const QString& newName) override;

 private:
  InterfacePtr<IRvsBrowseContext> fContext;
  TTarvoFilters* fStore = nullptr;
  QString fCode;
  QString fCaption;
};
