#pragma once
// The column filter's rules, without widgets: one condition on one column of a table window,
// edited in a copy of the window's filter and applied at once. The outcomes of the editor or
// its value list decide what happens: take the result (1), cancel (2), turn the column's
// filter off (3), reopen the editor in its other mode (4), or hand the condition to the
// filter builder (6).
//
// A window filter that is not active gives a copy without conditions, so applying leaves only
// the condition edited here, active.
//
// GUI thread only.

#include "Core/Filters/zoFilterEditor.h"

#include <memory>

class IRvsFilterBrowser;
class TRvsFilter;

enum TColumnFilterResult : int {
  cfrNone = 0,
  cfrOK = 1,
  cfrCancel = 2,
  cfrClear = 3,
  cfrReopen = 4,
  cfrComplex = 6,
};

// What the dialog does after ApplyResult.
enum TColumnFilterStep : uint8_t {
  cfsClose,  // the dialog closes (and frees itself)
  cfsReopen, // the dialog hides and the editor pops up again (message 990)
};

class TColumnFilterModel {
 public:
  // `value` is the clicked cell's value, Empty for a header click. The editor is made by
  // `factory` for the column (a reference column's source column).
  TColumnFilterModel(IRvsFilterBrowser* browser, TRvsColumn* column, const Variant& value);
  ~TColumnFilterModel();
  TColumnFilterModel(const TColumnFilterModel&) = delete;
  TColumnFilterModel& operator=(const TColumnFilterModel&) = delete;

  TRvsColumn* Column() const { return fColumn; }
  TRvsFilter* Subject() const { return fSubject.get(); }
  TFilterEditorModel* Editor() const { return fEditor.get(); }
  TRvsParam* Condition() const { return fEditor->Param(); }
  bool OKEnabled() const { return fEditor && fEditor->Valid(); }

  // Acts on the dialog's result (once): applies, removes and applies, keeps the condition
  // for the filter builder, or asks to reopen.
  TColumnFilterStep ApplyResult(int result);
  // Losing the focus cancels unless a result is already set.
  static int FocusLostResult(int current) { return current == cfrNone ? cfrCancel : current; }

 private:
  void RemoveCondition();
  void ApplyFilter();

  IRvsFilterBrowser* fBrowser;
  TRvsColumn* fColumn;
  std::unique_ptr<TRvsFilter> fSubject;
  std::unique_ptr<TFilterEditorModel> fEditor;
};
