#pragma once
// What the filter dialogs see of a table window: its view, table and filter, the columns it
// lets the user filter and the parameters that restrict it. The window owns one and hands it
// to the dialogs it opens through the filter dialog registry; the dialogs never keep it.
// GUI thread only.

#include "Core/Filters/zoFilterBrowser.h"

class TfrBaseBrowse;

class TBrowseFilterTarget : public IRvsFilterBrowser {
 public:
  explicit TBrowseFilterTarget(TfrBaseBrowse& window) : fWindow(window) {}

  TRvsView* GetDataSet() const override;
  TRvsTable* GetTable() const override;
  TRvsFilter* GetFilter() const override;
  bool CanFilter(TRvsColumn* column) const override;
  void CopyParams(TRvsParams* params) override;
  QStringList GetHiddenFields() const override;
  QString ActionCaption() const override;
  QString ActionCode() const override;
  void PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) override;

 private:
  TfrBaseBrowse& fWindow;
};
