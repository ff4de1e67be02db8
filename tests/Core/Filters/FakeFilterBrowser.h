#pragma once
// A table window for the filter dialogs' tests: a real table and its filter, with the
// window's parameters and hidden columns set by the test.

#include "Core/Filters/zoFilterBrowser.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QSet>
#include <functional>

class TFakeFilterBrowser : public IRvsFilterBrowser {
 public:
  explicit TFakeFilterBrowser(TRvsTable* table) : fTable(table) {}

  TRvsView* GetDataSet() const override { return fTable->DefaultView(true); }
  TRvsTable* GetTable() const override { return fTable; }
  TRvsFilter* GetFilter() const override { return const_cast<TRvsFilter*>(&fFilter); }
  bool CanFilter(TRvsColumn* column) const override { return !Unfilterable.contains(column); }
  void CopyParams(TRvsParams* params) override {
    params->Clear();
    for (int i = 0; i < Params.Count(); ++i)
      if (Params.Items(i)->Enabled())
        params->Add()->Assign(*Params.Items(i));
  }
  QStringList GetHiddenFields() const override { return Hidden; }
  QString ActionCaption() const override { return QStringLiteral("Trades"); }
  QString ActionCode() const override { return QStringLiteral("TRADES"); }
  void PrepareLookupFilter(TRvsColumn*, TRvsParams*) override {}
  void MapLinkedParams(const TRvsTable* table, TRvsParams* params) override {
    if (Mapping)
      Mapping(table, params);
    else
      IRvsFilterBrowser::MapLinkedParams(table, params);
  }

  TRvsParams Params;
  QStringList Hidden;
  QSet<TRvsColumn*> Unfilterable;
  // The relations of the window, as the relations manager maps them; none when unset.
  std::function<void(const TRvsTable* table, TRvsParams* params)> Mapping;

 private:
  TRvsTable* fTable;
  TRvsFilter fFilter;
};
