#pragma once
// A table window for the main window's table commands: a real table and its default view,
// the grid's bookmarks over the view, a current record and the code of the action that
// opened the window.

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <memory>

namespace table_commands_test {

class TFakeContext : public IRvsContext {
 public:
  explicit TFakeContext(QString code) : Code(std::move(code)) {}
  QString GetCaption() const override { return Caption; }
  TRvsMarketType GetMarket() const override { return TRvsMarketType{}; }
  TRvsParams* GetParams() const override { return Params.get(); }
  QString GetCode() const override { return Code; }
  int GetHelpContext() const override { return 0; }

  QString Code;
  QString Caption;
  std::unique_ptr<TRvsParams> Params = std::make_unique<TRvsParams>();
};

class TFakeBrowser : public IRvsBrowser {
  // Goes before the bookmarks, which refer to it, and after them.
  TRvsViewHandler fLink;

 public:
  TFakeBrowser(TRvsTable* table, const QString& code) : Context(MakeInterface<TFakeContext>(code)) {
    fLink.SetView(table->DefaultView());
    Selection = std::make_unique<TRvsGridBookmarks>(&fLink);
  }

  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return Context; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { Context = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return Methods; }
  QString LayoutCode() const override { return QString(); }
  TRvsRecord* GetCurrent() const override { return Current; }
  TRvsView* GetDataSet() const override { return fLink.View(); }
  TRvsGridBookmarks* GetSelection() const override { return Selection.get(); }

  // Marks the records at these view rows.
  void Select(std::initializer_list<int> rows) {
    for (int row : rows)
      Selection->Append(GetDataSet()->Records()->GetItem(row));
  }
  TRvsRecord* Row(int row) const { return GetDataSet()->Records()->GetItem(row); }

  InterfacePtr<IRvsContext> Context;
  uint32_t Methods = 0;
  TRvsRecord* Current = nullptr;
  std::unique_ptr<TRvsGridBookmarks> Selection;
};

} // namespace table_commands_test
