#pragma once
// Stand-ins for the order actions' tests: a table window whose context, board methods,
// current record, view and selection the test sets, a view link that ignores the view's
// events, and the context a named action opens with.

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <cstdint>

namespace tt_test {

class TGridLink : public TRvsViewLink {
 public:
  void HandleEvent(PRvsEvent) override {}
};

class FakeBrowser : public TComponent, public IRvsBrowser {
 public:
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return Context; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { Context = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return Methods; }
  QString LayoutCode() const override { return QString(); }
  TRvsRecord* GetCurrent() const override { return Current; }
  TRvsView* GetDataSet() const override { return View; }
  TRvsGridBookmarks* GetSelection() const override { return Selection; }

  InterfacePtr<IRvsContext> Context;
  uint32_t Methods = 0;
  TRvsRecord* Current = nullptr;
  TRvsView* View = nullptr;
  TRvsGridBookmarks* Selection = nullptr;
};

inline InterfacePtr<IRvsContext> ContextOf(const char* code) {
  TRvsSimpleAction opener;
  opener.SetName(QString::fromLatin1(code));
  return opener.Prepare();
}

} // namespace tt_test
