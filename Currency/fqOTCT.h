#pragma once
// Board tests of the currency edition: the over-the-counter boards, the gold asset and the
// board groups the dialogs and actions tell apart.

#include <QString>
#include <QStringList>

class TRvsParams;
class TRvsRecord;

// "OTCT" or "OTCF".
bool IsOtctBoard(const QString& board);
// Of the parameter SECBOARD; of the record's SECBOARD, else BOARDID (false without either).
bool IsOtctParams(const TRvsParams* params);
bool IsOtctRecord(TRvsRecord* record);
// The asset code (a record's ASSET) is "XAU".
bool IsXauAsset(const QString& asset);
bool IsXauRecord(TRvsRecord* record);

// Whether the board is in the groups chosen: selector A 0 = {OTCT, OTCF}, 1 = {WAPS, RFSM,
// FIXS}; selector B 0 = {CPCL, OTCL}, 1 = {OTCT, OTCF, FIXS, FIXN, FIXT, WAPS, WAPN, SPEC,
// SDBP, CPCL, OTCL, SETL}, 2 = no group. Any other selector chooses no group.
bool BoardInGroups(const QString& board, int groupA, int groupB);
// The boards of the groups chosen, those of group A first, each once.
QStringList BoardGroups(int groupA, int groupB);
bool ParamsBoardInGroups(const TRvsParams* params, int groupA, int groupB);
bool RecordBoardInGroups(TRvsRecord* record, int groupA, int groupB);

// Board "WAPS" and security "USDRUB_WAP0".
bool IsUsdRubWap0(const QString& board, const QString& security);
