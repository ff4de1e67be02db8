/*
 * Finds the record of a security in up to three places: the market's securities table, its index
 * table and a table of search results. The record and parameter overloads reduce their input to a
 * board and a code and hand these to the first overload, which fixes the search order. A hit in
 * the market's tables wins over one in the search results. The options widen or narrow the places
 * searched, and null means that nothing was found. A separate function classifies a browser's
 * selection.
 */
#include "Core/MainForm/zoBaseMainFormSecurities.h"

#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <vector>

namespace {

const QString kKeyFields = QStringLiteral("SECBOARD,SECCODE");

// The search results have no key: their default view is searched.
TRvsRecord* findIn(TRvsTable* table, const QString& board, const QString& code) {
  if (!table)
    return nullptr;
  TRvsTableColumnList* columns = table->Columns();
  // Both columns must exist before the view is searched by them; a results table lacking either
  // one counts as having no match.
  if (!columns->FindColumn(QStringLiteral("SECBOARD")) ||
      !columns->FindColumn(QStringLiteral("SECCODE")))
    return nullptr;
  TRvsView* view = table->DefaultView();
  const int index = view->Find(std::vector<Variant>{Variant(board), Variant(code)}, kKeyFields);
  return index < 0 ? nullptr : view->Records()->GetItem(index);
}

bool foundOnWeb(TRvsRecord* row) {
  const QString location = VarToStr(row->GetDataN(QStringLiteral("LOCATION")));
  return location == QStringLiteral("2") || location == QStringLiteral("3");
}

} // namespace

TRvsRecord* TSecurityLookup::Find(const QString& board, const QString& code,
                                  TFindSecurityOptions options) const {
  TRvsRecord* found = nullptr;
  if (fMarket && !options.Contains(fsoButRvs)) {
    found = fMarket->FindSecurity(board, code);
    if (!found && options.Contains(fsoIndexes))
      found = TTarvoIface::FindByBoardAndCode(fMarket->IndexesTable, board, code);
  }
  // With fsoQmv and fsoButRvs together, a row whose LOCATION is "3" is returned, while one with
  // "1" is dropped and the result is null.
  if (!found && options.Contains(fsoQmv)) {
    found = findIn(fSearchResults, board, code);
    if (found && options.Contains(fsoButRvs) && !foundOnWeb(found))
      found = nullptr;
  }
  return found;
}

TRvsRecord* TSecurityLookup::Find(TRvsRecord* record, TFindSecurityOptions options) const {
  if (!record)
    return nullptr;
  // Table identity is compared by pointer. With fsoButRvs the shortcut is skipped, so even a
  // record of the securities table is looked up again by its board and code.
  if (fMarket && !options.Contains(fsoButRvs)) {
    const TRvsCustomTable* table = record->Table();
    if (fMarket->SecTable && table == fMarket->SecTable->RvsTable)
      return record;
    if (fMarket->IndexesTable && options.Contains(fsoIndexes) &&
        table == fMarket->IndexesTable->RvsTable)
      return record;
  }
  TRvsTableColumnList* columns = record->Table()->Columns();
  TRvsColumn* board = columns->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* code = columns->FindColumn(QStringLiteral("SECCODE"));
  if (!board || !code)
    return nullptr;
  return Find(VarToStr(record->GetDataC(board)), VarToStr(record->GetDataC(code)), options);
}

TRvsRecord* TSecurityLookup::Find(const TRvsParams* params, TFindSecurityOptions options) const {
  if (!params)
    return nullptr;
  const QString board = VarToStr(params->Get(QStringLiteral("SECBOARD")));
  const QString code = VarToStr(params->Get(QStringLiteral("SECCODE")));
  if (board.isEmpty() || code.isEmpty())
    return nullptr;
  return Find(board, code, options);
}

// One selected row gives both ssSingleRec and ssMultipleRec, three rows give ssMultipleRec alone,
// and none gives neither. Exactly one of the two origin items is added whenever there is a current
// record.
TSecuritiesSource SecuritiesSource(bool hasCurrentRecord, int selectedCount,
                                   bool showsFoundSecurities, const Variant& location) {
  TSecuritiesSource source;
  if (!hasCurrentRecord)
    return source;
  if (selectedCount == 1)
    source.Include(ssSingleRec);
  if (selectedCount >= 1)
    source.Include(ssMultipleRec);
  if (showsFoundSecurities && VarToStr(location) == QStringLiteral("2"))
    source.Include(ssFoundInWeb);
  else
    source.Include(ssFoundInRvs);
  return source;
}
