/*
 * Answers which boards and assets need special treatment, from a plain code, a parameter list or a
 * record. The parameter and record variants first extract trimmed text through ParamText or
 * RecordText and then apply the same test as the plain variant, so the three agree. A null source
 * or a missing column gives the answer false. Codes are compared exactly, including their case.
 */
#include "Currency/fqOTCT.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <QStringList>

namespace {

// The text of a record's column, or of the first of two; `found` false without either.
QString RecordText(TRvsRecord* record, const char* name, const char* fallback, bool& found) {
  found = false;
  if (!record)
    return QString();
  TRvsTableColumnList* columns = record->Table()->Columns();
  TRvsColumn* column = columns->FindColumn(QString::fromLatin1(name));
  // The fallback is consulted when the first column does not exist, not when its cell is blank: a
  // record with an empty SECBOARD does not take its board from BOARDID.
  if (!column && fallback)
    column = columns->FindColumn(QString::fromLatin1(fallback));
  if (!column)
    return QString();
  found = true;
  return TRvsRecordHelper(record).AsString(column).trimmed();
}

QString ParamText(const TRvsParams* params, const char* name) {
  // A null list and a missing parameter both become empty text, which matches no board.
  const TRvsParam* param = params ? params->Find(QString::fromLatin1(name)) : nullptr;
  return param ? VarToStr(param->Value()).trimmed() : QString();
}

} // namespace

bool IsOtctBoard(const QString& board) {
  return board == u"OTCT" || board == u"OTCF";
}

bool IsOtctParams(const TRvsParams* params) {
  return IsOtctBoard(ParamText(params, "SECBOARD"));
}

bool IsOtctRecord(TRvsRecord* record) {
  bool found = false;
  const QString board = RecordText(record, "SECBOARD", "BOARDID", found);
  return found && IsOtctBoard(board);
}

bool IsXauAsset(const QString& asset) {
  return asset == u"XAU";
}

bool IsXauRecord(TRvsRecord* record) {
  bool found = false;
  const QString asset = RecordText(record, "ASSET", nullptr, found);
  return found && IsXauAsset(asset);
}

namespace {

// The selector is the index into these arrays, so the order of the groups is part of the contract
// with the callers. A new group also needs the bounds in BoardInGroups and BoardGroups raised.
const QStringList kGroupsA[] = {{"OTCT", "OTCF"}, {"WAPS", "RFSM", "FIXS"}};
const QStringList kGroupsB[] = {{"CPCL", "OTCL"},
                                {"OTCT", "OTCF", "FIXS", "FIXN", "FIXT", "WAPS", "WAPN", "SPEC",
                                 "SDBP", "CPCL", "OTCL", "SETL"}};

} // namespace

bool BoardInGroups(const QString& board, int groupA, int groupB) {
  // The range test comes before the indexing, so a selector such as 2 or -1 chooses nothing
  // instead of reading outside the array.
  if (groupA >= 0 && groupA < 2 && kGroupsA[groupA].contains(board))
    return true;
  return groupB >= 0 && groupB < 2 && kGroupsB[groupB].contains(board);
}

QStringList BoardGroups(int groupA, int groupB) {
  QStringList boards;
  if (groupA >= 0 && groupA < 2)
    boards = kGroupsA[groupA];
  // Boards already taken from group A are skipped. For selectors 1 and 1, WAPS, RFSM and FIXS come
  // first, then the ten boards of the second group other than WAPS and FIXS, 13 in all.
  if (groupB >= 0 && groupB < 2)
    for (const QString& board : kGroupsB[groupB])
      if (!boards.contains(board))
        boards << board;
  return boards;
}

bool ParamsBoardInGroups(const TRvsParams* params, int groupA, int groupB) {
  return BoardInGroups(ParamText(params, "SECBOARD"), groupA, groupB);
}

bool RecordBoardInGroups(TRvsRecord* record, int groupA, int groupB) {
  bool found = false;
  const QString board = RecordText(record, "SECBOARD", "BOARDID", found);
  return found && BoardInGroups(board, groupA, groupB);
}

bool IsUsdRubWap0(const QString& board, const QString& security) {
  return board == u"WAPS" && security == u"USDRUB_WAP0";
}
