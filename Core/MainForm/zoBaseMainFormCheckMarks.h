#pragma once
// The main window's "Mark With" submenu: its entries from the check-mark enumeration of the
// main store ("ENUM_CHECKMARK", one entry per mark; the last entry clears the mark), and
// marking the securities of the active table window with one of them. GUI thread only.

#include "Core/MainForm/zoBaseMainFormRules.h"

#include <QString>

#include <vector>

class TfmBaseMain;
class TRvsStore;

// One entry of the submenu: its caption and tag (the mark's position, or
// kClearCheckMarkTag for the entry that clears the mark, which follows a separator).
struct TCheckMarkEntry {
  QString Caption;
  int Tag = 0;
  bool SeparatorBefore = false;
};

// The entries in the enumeration's record order; none without the enumeration.
std::vector<TCheckMarkEntry> CheckMarkEntries(const TRvsStore* store);

// Marks the active table window's marked records (else its current record) with the mark of
// `tag` ("A" for 0, "B" for 1, ...; none for a negative tag): each record is edited, its
// "SYS_CHECKMARK" set and posted. Returns how many records were marked; 0 without a window,
// a record or that column.
int MarkWithCheckMark(TfmBaseMain& form, int tag);
