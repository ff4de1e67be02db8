#pragma once
// What the main window's value-set and firm-filter commands decide, without the windows:
// hiding securities from the securities set and showing them again, the firm filter's
// toggle from a record, its caption and drop-down size, the firm types that own positions,
// and replacing a firm in the ";" lists of the windows bound to the filter.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TValueSet;
class TValueSets;

// A security as the value-set commands see a record: its "SECBOARD" and "SECCODE".
struct TSecurityKey {
  QString Board;
  QString Code;
};

// Hides each security under its own board's list; a board without a list gets a new list
// in exclude mode (so that only the hidden securities are left out).
void ExcludeSecurities(TValueSet& securities, const std::vector<TSecurityKey>& keys);
// Shows the security again when its board has a list; false (nothing changed) when it has
// none.
bool IncludeSecurity(TValueSet& securities, const TSecurityKey& key);

// The firm types that own positions: two bits of a firm's "TYPE".
constexpr int kFirmPositionTypes = 0x6000;
inline bool FirmOwnsPositions(int firmType) {
  return (firmType & kFirmPositionTypes) != 0;
}

// The firm combo drops down every firm, and never fewer than eight rows.
int FirmDropDownCount(int firms);

// The firm filter's new state after "filter by firm" on a record: a record of the filtered
// firm switches the filter off, any other firm switches it on for that firm; no record with
// a firm switches it off.
struct TFirmFilterChange {
  bool Enabled = false;
  QString Firm; // meaningful when Enabled
};
TFirmFilterChange FilterByFirm(bool filterEnabled, const QString& filterFirm, bool recordHasFirm,
                               const QString& recordFirm);
// The caption of "filter by firm": the base caption, and the combo's text while the filter
// is on.
QString FilterByFirmCaption(const QString& caption, bool filterEnabled, const QString& comboText);

// `list` (items separated by ";") with each whole item equal to `oldFirm` replaced by
// `newFirm`. The list is compared in upper case (ASCII letters), the firm as given. A list
// that already holds `newFirm` stays as it is when `newFirm` is at least as long as
// `oldFirm`.
QString ReplaceFirmItem(const QString& list, const QString& oldFirm, const QString& newFirm);

// Compares the boards of a session with those chosen anew: 1 when a board of `oldBoards` is
// missing from `newBoards` (`added` left empty); otherwise `added` gets the new boards and
// the result is -1, or 0 when there are none.
int CompareBoardLists(const QStringList& oldBoards, const QStringList& newBoards,
                      QStringList& added);

// What a change of the value sets asks for: the kinds whose sets were modified, whether the
// session facade must refresh its value-set flags (the securities or the FO security types
// changed), and whether the windows are told (value sets in use and something changed).
struct TValueSetsChange {
  std::vector<int> Kinds; // TValueSetType values
  bool RefreshFlags = false;
  bool NotifyWindows = false;
};
TValueSetsChange ValueSetsChanged(const TValueSets& sets, bool useValueSets);

// The finder's and the search's record filters: only while the data-sets file is read-only
// do they hide the securities the securities set leaves out (the finder through the set's
// whole list, the search through the list of the record's board; a board without a list
// shows everything). `securities` may be null: everything passes.
bool AcceptFinderRecord(bool dataSetsReadOnly, const TValueSet* securities, const QString& code);
bool AcceptSearchRecord(bool dataSetsReadOnly, const TValueSet* securities, const QString& board,
                        const QString& code);

// When a session opens, the lists of boards the session does not know are dropped from every
// set that is not read from a file of its own. Returns the number of lists dropped.
int DropUnknownBoards(TValueSets& sets, const std::function<bool(const QString& board)>& known);
