#pragma once
// The short cuts the main window keeps for itself, each with the reason the hot-key editor
// gives when a user tries to assign it: Alt with Left, Right, Home, End and the digits 0 to 9
// switch sheets ("SheetsResShortcut"), and Ctrl+W adjusts the column widths of a table
// ("ReservedCtrlW"). The reasons are the translated texts of section "Consts".

#include "Platform/Rtl/ActionList.h"

#include <QString>
#include <vector>

struct TReservedShortCut {
  TShortCut ShortCut = scNone;
  QString Reason;
};

// The fourteen sheet-switching keys in the order above, then Ctrl+W.
std::vector<TReservedShortCut> MainWindowReservedShortCuts();
// Why the short cut is reserved; empty when it is free to assign.
QString ReservedShortCutReason(TShortCut shortCut);
