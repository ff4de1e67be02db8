#pragma once
// Board filters and board tests over what a command acts on: the BOARDID parameter of a
// table's filter holding a list of boards, and whether the rows a window's command takes (its
// marked rows, else its current row, else its parameters) lie on over-the-counter boards or in
// board groups (fqOTCT's groups).

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QString>
#include <QStringList>

#include <vector>

class IRvsBrowser;
class TRvsRecord;

// The parameter BOARDID of `params` with `relation` (added when missing).
TRvsParam* AddBoardParam(TRvsParams& params, TRvsRelation relation);
// Adds `value` to the parameter's value list unless the list holds it already.
void AddParamValue(TRvsParam& param, const Variant& value);
// A BOARDID filter holding the boards of the groups chosen (BoardGroups), or the boards given.
TRvsParam* AddBoardGroupsFilter(TRvsParams& params, int groupA, int groupB,
                                TRvsRelation relation = prEQ);
TRvsParam* AddBoardListFilter(TRvsParams& params, const QStringList& boards,
                              TRvsRelation relation = prEQ);

// Any of the `selected` rows on an over-the-counter board; without selected rows the
// `current` one; without either the parameters' SECBOARD.
bool IsOtctContext(const std::vector<TRvsRecord*>& selected, TRvsRecord* current,
                   const TRvsParams* params);
// The same test for the board groups.
bool ContextBoardInGroups(const std::vector<TRvsRecord*>& selected, TRvsRecord* current,
                          const TRvsParams* params, int groupA, int groupB);
// The window's marked rows and its current row, as the tests above take them.
std::vector<TRvsRecord*> SelectedRows(IRvsBrowser* browser);
bool IsOtctContext(IRvsBrowser* browser, const TRvsParams* params);
bool ContextBoardInGroups(IRvsBrowser* browser, const TRvsParams* params, int groupA, int groupB);
