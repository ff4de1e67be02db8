/*
 * Builds BOARDID filters and answers board questions about the rows a command acts on. The filter
 * builders stack: the group version resolves its boards and passes them to the list version, which
 * prepares the parameter and adds the boards one at a time. The tests share one helper that picks
 * a single source and applies a row test or a parameter test to it. The browser overloads gather
 * the marked and current rows and forward them.
 */
#include "Currency/fqBoardFilters.h"

#include "Currency/fqOTCT.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"

#include <functional>

namespace {

const QString kBoardId = QStringLiteral("BOARDID");

// The first source present decides alone. With two marked rows that both fail, the answer is false
// even if the current row would pass. Null entries among the marked rows are skipped, and with no
// rows and null params the answer is false.
bool ContextTest(const std::vector<TRvsRecord*>& selected, TRvsRecord* current,
                 const TRvsParams* params, const std::function<bool(TRvsRecord*)>& onRecord,
                 const std::function<bool(const TRvsParams*)>& onParams) {
  if (!selected.empty()) {
    for (TRvsRecord* row : selected)
      if (row && onRecord(row))
        return true;
    return false;
  }
  if (current)
    return onRecord(current);
  return params && onParams(params);
}

} // namespace

TRvsParam* AddBoardParam(TRvsParams& params, TRvsRelation relation) {
  TRvsParam* param = params.Need(kBoardId);
  param->SetRelation(relation);
  return param;
}

void AddParamValue(TRvsParam& param, const Variant& value) {
  TRvsValues* values = param.Items();
  for (int i = 0; i < values->Count(); ++i)
    if (VarSameValue(values->Items(i)->Value(), value))
      return;
  values->Add()->SetValue(value);
}

TRvsParam* AddBoardListFilter(TRvsParams& params, const QStringList& boards,
                              TRvsRelation relation) {
  TRvsParam* param = AddBoardParam(params, relation);
  // Nothing is cleared first, so a second call widens the list: A, B followed by B, C leaves A, B,
  // C. An empty list still leaves BOARDID in the parameters with its relation set.
  for (const QString& board : boards)
    AddParamValue(*param, Variant(board));
  return param;
}

TRvsParam* AddBoardGroupsFilter(TRvsParams& params, int groupA, int groupB, TRvsRelation relation) {
  return AddBoardListFilter(params, BoardGroups(groupA, groupB), relation);
}

bool IsOtctContext(const std::vector<TRvsRecord*>& selected, TRvsRecord* current,
                   const TRvsParams* params) {
  return ContextTest(selected, current, params, &IsOtctRecord, &IsOtctParams);
}

bool ContextBoardInGroups(const std::vector<TRvsRecord*>& selected, TRvsRecord* current,
                          const TRvsParams* params, int groupA, int groupB) {
  return ContextTest(
      selected, current, params,
      [=](TRvsRecord* row) { return RecordBoardInGroups(row, groupA, groupB); },
      [=](const TRvsParams* p) { return ParamsBoardInGroups(p, groupA, groupB); });
}

std::vector<TRvsRecord*> SelectedRows(IRvsBrowser* browser) {
  std::vector<TRvsRecord*> rows;
  if (TRvsGridBookmarks* selection = browser ? browser->GetSelection() : nullptr)
    for (int i = 0; i < selection->Count(); ++i)
      rows.push_back(selection->GetItem(i));
  return rows;
}

bool IsOtctContext(IRvsBrowser* browser, const TRvsParams* params) {
  return IsOtctContext(SelectedRows(browser), browser ? browser->GetCurrent() : nullptr, params);
}

bool ContextBoardInGroups(IRvsBrowser* browser, const TRvsParams* params, int groupA, int groupB) {
  return ContextBoardInGroups(SelectedRows(browser), browser ? browser->GetCurrent() : nullptr,
                              params, groupA, groupB);
}
