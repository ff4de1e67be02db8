/*
 * Edits a private copy of the window's filter through one editor model per column. The constructor
 * lists the filterable columns, copies the filter and makes an editor for each enabled condition
 * that has a listed column; ApplyFilter writes the copy back. Editors point into the parameters of
 * the copy, so they must go before those parameters do. fChanges counts the changes since the last
 * apply and decides whether applying is offered.
 */
#include "Core/Filters/zoFilterBuilder.h"

#include "Core/Filters/zoBooleanEditor.h"
#include "Core/Filters/zoDateTimeEditor.h"
#include "Core/Filters/zoFilterBrowser.h"
#include "Core/Filters/zoLookupEditor.h"
#include "Core/Filters/zoNumberEditor.h"
#include "Core/Filters/zoStringEditor.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

TRvsParam* NeedFilterCondition(TRvsFilter* subject, TRvsColumn* column) {
  TRvsParams* params = subject->Params();
  // An existing condition is returned as it is; the defaults below are for new ones and never
  // override a relation already chosen.
  if (TRvsParam* found = params->Find(column->Name()))
    return found;
  TRvsParam* param = params->Add();
  param->SetName(column->Name());
  const TRvsDataType type = column->DataType();
  if (!column->IsForeignKey() &&
      (type == dtChars || type == dtString || type == dtWideString || type == dtPooledString))
    param->SetRelation(prCS);
  if (type == dtDateTime) {
    TRvsParamOptions options = param->Options();
    options.Include(poPartial);
    param->SetOptions(options);
  }
  return param;
}

std::unique_ptr<TFilterEditorModel> CreateFilterEditorModel(IRvsFilterBrowser* browser,
                                                            TRvsColumn* column) {
  TRvsTable* table = browser->GetTable();
  TFilterEditorKind kind = TFilterEditorRegistry::Choose(column).Kind;
  // No registered class can be made here, so its column gets a built-in editor instead: lookup
  // where the column allows it, otherwise string.
  if (kind == fekRegistered)
    kind = TFilterEditorRegistry::IsLookupColumn(column) ? fekLookup : fekString;
  switch (kind) {
  case fekLookup:
    return std::make_unique<TLookupEditorModel>(column, table, browser);
  case fekNumber:
    return std::make_unique<TNumberEditorModel>(column, table);
  case fekDateTime:
    return std::make_unique<TDateTimeEditorModel>(column, table);
  case fekBoolean:
    return std::make_unique<TBooleanEditorModel>(column, table);
  default:
    return std::make_unique<TStringEditorModel>(column, table);
  }
}

TFilterBuilderModel::TFilterBuilderModel(IRvsFilterBrowser* browser, const QString& designCaption,
                                         TFilterEditorFactory factory)
    : fBrowser(browser), fFactory(std::move(factory)),
      fCaption(QStringLiteral("%1: %2").arg(designCaption, browser->ActionCaption())),
      fSubject(std::make_unique<TRvsFilter>()) {
  if (!fFactory)
    fFactory = [browser](TRvsColumn* column) { return CreateFilterEditorModel(browser, column); };
  BuildColumnList();
  fSubject->Assign(*browser->GetFilter());
  // Attached after the copy, so that copying the window's filter does not count as a change.
  fSubject->OnChange = [this](TRvsFilter*) { ++fChanges; };
  // A restored condition counts as at least one change, so it can be applied without further
  // editing.
  if (TPendingFilterParam::Restore(fSubject.get()))
    fChanges = std::max(fChanges, 1);
  CreateEditors();
}

TFilterBuilderModel::~TFilterBuilderModel() {
  // The callback captures this, so it is cut before the teardown can raise any more changes.
  fSubject->OnChange = nullptr;
  RemoveAllEditors();
}

void TFilterBuilderModel::BuildColumnList() {
  TRvsTable* table = fBrowser->GetTable();
  TRvsTableColumnList* columns = table->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* listed = columns->Items(i);
    if (!fBrowser->CanFilter(listed))
      continue;
    // A reference is filtered by its source field. Several references to one source field
    // therefore give one entry, with the caption of the first one listed.
    TRvsColumn* column =
        listed->IsReference() && listed->SourceField() ? listed->SourceField() : listed;
    if (ColumnIndex(column) >= 0)
      continue;
    // Only the caption comes from here: a lookup key is shown under its target field's label while
    // the condition stays on the key.
    const TRvsColumn* named =
        listed->IsLookupKey() && listed->TargetField() ? listed->TargetField() : listed;
    fColumns.push_back({named->DisplayLabel(), column, true});
  }
  std::stable_sort(fColumns.begin(), fColumns.end(), [](const auto& a, const auto& b) {
    return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
  });
}

int TFilterBuilderModel::ColumnIndex(const TRvsColumn* column) const {
  for (size_t i = 0; i < fColumns.size(); ++i)
    if (fColumns[i].Column == column)
      return int(i);
  return -1;
}

void TFilterBuilderModel::ShowColumn(const TRvsColumn* column, bool offered) {
  // A null column sets every entry. Otherwise the loop stops at the first match, as
  // BuildColumnList lets no column in twice.
  for (TColumnEntry& entry : fColumns)
    if (!column || entry.Column == column) {
      entry.Offered = offered;
      if (column)
        break;
    }
}

bool TFilterBuilderModel::AppendEnabled() const {
  return std::any_of(fColumns.begin(), fColumns.end(), [](const auto& e) { return e.Offered; });
}

bool TFilterBuilderModel::ClearEnabled() const {
  return fSubject->Params()->Count() > 0;
}

void TFilterBuilderModel::CreateEditors() {
  TRvsTableColumnList* columns = fBrowser->GetTable()->Columns();
  TRvsParams* params = fSubject->Params();
  // Collected first: adding an editor may add nothing, but the list must not move under us.
  std::vector<TRvsColumn*> wanted;
  for (int i = 0; i < params->Count(); ++i) {
    const TRvsParam* param = params->Items(i);
    if (!param->Enabled())
      continue;
    // A parameter skipped here stays in the copy, and so goes back to the window with the next
    // apply.
    TRvsColumn* column = columns->FindColumn(param->Name());
    if (column && ColumnIndex(column) >= 0)
      wanted.push_back(column);
  }
  for (TRvsColumn* column : wanted)
    AddEditor(column);
}

TFilterEditorModel* TFilterBuilderModel::AddEditor(TRvsColumn* column) {
  for (const auto& editor : fEditors)
    if (editor->Field() == column)
      return nullptr;
  std::unique_ptr<TFilterEditorModel> editor = fFactory(column);
  // The parameter is bound before Setup, which fills the editor from it.
  editor->SetParam(NeedFilterCondition(fSubject.get(), column));
  editor->Setup();
  fEditors.push_back(std::move(editor));
  ShowColumn(column, false);
  return fEditors.back().get();
}

void TFilterBuilderModel::RemoveEditor(TFilterEditorModel* editor) {
  const auto found = std::find_if(fEditors.begin(), fEditors.end(),
                                  [editor](const auto& e) { return e.get() == editor; });
  if (found == fEditors.end())
    return;
  // Read first, because erasing the entry destroys the editor. The parameter goes after its
  // editor, so the editor never points to a deleted one.
  TRvsParam* param = editor->Param();
  TRvsColumn* column = editor->Field();
  fEditors.erase(found);
  if (param)
    fSubject->Params()->Delete(param->Index());
  ShowColumn(column, true);
}

void TFilterBuilderModel::RemoveAllEditors() {
  // Frees the editors only; their parameters stay in the copy until the caller clears or replaces
  // them.
  while (!fEditors.empty())
    fEditors.pop_back();
}

void TFilterBuilderModel::Clear() {
  RemoveAllEditors();
  fSubject->Params()->Clear();
  ShowColumn(nullptr, true);
}

void TFilterBuilderModel::ApplyFilter() {
  TRvsFilter* target = fBrowser->GetFilter();
  target->EnterChanges();
  try {
    // Runs from the end because RemoveEditor shortens the list: when editor 1 of three goes, the
    // old editor 2 moves to 1 but has been checked already.
    for (int i = EditorCount() - 1; i >= 0; --i)
      if (!fEditors[i]->Valid())
        RemoveEditor(fEditors[i].get());
    fSubject->SetActive(fSubject->Filled());
    target->Assign(*fSubject);
    // Reset last, since removing editors and setting the active flag may have counted as changes
    // themselves.
    fChanges = 0;
  } catch (...) {
    // Every EnterChanges needs its LeaveChanges, on failure too, or the window's filter would stay
    // in its change batch.
    target->LeaveChanges();
    throw;
  }
  target->LeaveChanges();
}

void TFilterBuilderModel::LoadFilter(const TRvsFilter& saved) {
  // The editors hold pointers to parameters that Assign replaces, so they go first.
  RemoveAllEditors();
  ShowColumn(nullptr, true);
  fSubject->EnterChanges();
  fSubject->Assign(saved);
  TRvsParams* params = fSubject->Params();
  TRvsTableColumnList* columns = fBrowser->GetTable()->Columns();
  // Backwards, so that a deletion does not shift the parameters still to be checked.
  for (int i = params->Count() - 1; i >= 0; --i)
    if (!columns->FindColumn(params->Items(i)->Name()))
      params->Delete(i);
  fSubject->LeaveChanges();
  // The window does not have the loaded filter yet, so applying must be possible even if no change
  // was reported.
  fChanges = std::max(fChanges, 1);
  CreateEditors();
}
