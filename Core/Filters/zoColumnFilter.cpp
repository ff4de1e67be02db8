/*
 * Edits one column's condition in a private copy of the window's filter, so cancelling leaves the
 * window unchanged. ApplyResult either writes the whole copy back, with or without the condition,
 * stores the condition for the filter builder, or asks for a reopen.
 */
#include "Core/Filters/zoColumnFilter.h"

#include "Core/Filters/zoFilterBrowser.h"
#include "Core/Filters/zoFilterBuilder.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"

TColumnFilterModel::TColumnFilterModel(IRvsFilterBrowser* browser, TRvsColumn* column,
                                       const Variant& value)
    : fBrowser(browser),
      fColumn(column->IsReference() && column->SourceField() ? column->SourceField() : column),
      fSubject(std::make_unique<TRvsFilter>()) {
  const TRvsFilter* window = browser->GetFilter();
  fSubject->Assign(*window);
  if (!window->Active())
    fSubject->Params()->Clear();
  // Raises "Cannot filter field" before any condition is proposed.
  fEditor = CreateFilterEditorModel(browser, fColumn);
  fEditor->SetAlone(true);
  TRvsParam* param = fSubject->Params()->Find(fColumn->Name());
  if (!param) {
    param = NeedFilterCondition(fSubject.get(), fColumn);
    if (!value.IsEmpty())
      param->SetValue(value);
    // A proposal, not yet a condition in force.
    param->SetEnabled(false);
  }
  // Parameter and default are handed over before Setup, which fills the editor from them.
  fEditor->SetParam(param);
  fEditor->SetDefault(value);
  fEditor->Setup();
}

TColumnFilterModel::~TColumnFilterModel() = default;

TColumnFilterStep TColumnFilterModel::ApplyResult(int result) {
  switch (result) {
  // Returns without applying, so the copy and its condition live on for the reopened editor.
  case cfrReopen:
    return cfsReopen;
  case cfrOK:
    ApplyFilter();
    break;
  case cfrClear:
    RemoveCondition();
    ApplyFilter();
    break;
  case cfrComplex:
    if (fEditor->Valid())
      TPendingFilterParam::Store(fEditor->Param());
    break;
  default:
    break;
  }
  return cfsClose;
}

void TColumnFilterModel::RemoveCondition() {
  TRvsParam* param = fEditor->Param();
  // The editor lets go of the parameter before it is deleted, so it never holds a dangling
  // pointer.
  fEditor->SetParam(nullptr);
  if (param)
    fSubject->Params()->Delete(param->Index());
}

void TColumnFilterModel::ApplyFilter() {
  TRvsFilter* target = fBrowser->GetFilter();
  // Each EnterChanges is matched by one LeaveChanges, also when Assign throws.
  target->EnterChanges();
  try {
    fSubject->SetActive(fSubject->Filled());
    target->Assign(*fSubject);
  } catch (...) {
    target->LeaveChanges();
    throw;
  }
  target->LeaveChanges();
  TPendingFilterParam::Store(nullptr);
}
