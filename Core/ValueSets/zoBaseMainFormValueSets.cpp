/*
 * Turns the value-set and firm-filter commands into plain decisions on the arguments passed in,
 * keeping no state between calls. Hiding, showing and dropping boards edit the given sets
 * directly; the other functions only compute an answer that the caller has to apply. A board with
 * no list counts as unrestricted throughout, so creating or removing a list changes what is
 * visible.
 */
#include "Core/ValueSets/zoBaseMainFormValueSets.h"

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/SameText.h"

#include <QStringList>

#include <algorithm>

void ExcludeSecurities(TValueSet& securities, const std::vector<TSecurityKey>& keys) {
  for (const TSecurityKey& key : keys) {
    TValueList* list = securities.GetList(key.Board);
    if (!list) {
      list = securities.NeedList(key.Board);
      // Set only on a list created here; a list the board already had keeps its mode.
      list->SetExcludeMode(true);
    }
    list->Exclude(key.Code);
  }
}

bool IncludeSecurity(TValueSet& securities, const TSecurityKey& key) {
  TValueList* list = securities.GetList(key.Board);
  // Looks up without creating, since a board with no list hides nothing that would need showing
  // again.
  if (!list)
    return false;
  list->Include(key.Code);
  return true;
}

int FirmDropDownCount(int firms) {
  return std::max(firms, 8);
}

TFirmFilterChange FilterByFirm(bool filterEnabled, const QString& filterFirm, bool recordHasFirm,
                               const QString& recordFirm) {
  // The empty result means filter off with no firm. With the filter on for "A", a record of "A"
  // gives off, and one of "B" gives on for "B".
  if (!recordHasFirm || (filterEnabled && filterFirm == recordFirm))
    return {};
  return {true, recordFirm};
}

QString FilterByFirmCaption(const QString& caption, bool filterEnabled, const QString& comboText) {
  return filterEnabled ? caption + u' ' + comboText : caption;
}

QString ReplaceFirmItem(const QString& list, const QString& oldFirm, const QString& newFirm) {
  QStringList items = list.split(u';');
  // Folded copy used only for comparing; it is indexed in step with items, so untouched entries
  // keep their original case. oldFirm has to arrive in upper case to match.
  const QStringList upper = FoldIdentifier(list).split(u';');
  // Avoids a duplicate: "AB;ABC" with AB to ABC stays unchanged.
  if (newFirm.size() >= oldFirm.size() && upper.contains(newFirm))
    return list;
  bool changed = false;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (upper[i] == oldFirm) {
      items[i] = newFirm;
      changed = true;
    }
  }
  return changed ? items.join(u';') : list;
}

// Order is ignored. Old {A,B} against new {B,C} gives 1 and leaves C unreported, because the
// missing A ends the check first.
int CompareBoardLists(const QStringList& oldBoards, const QStringList& newBoards,
                      QStringList& added) {
  added.clear();
  for (const QString& board : oldBoards)
    if (!newBoards.contains(board))
      return 1;
  for (const QString& board : newBoards)
    if (!oldBoards.contains(board))
      added << board;
  return added.isEmpty() ? 0 : -1;
}

TValueSetsChange ValueSetsChanged(const TValueSets& sets, bool useValueSets) {
  TValueSetsChange change;
  if (!sets.Modified())
    return change;
  for (int i = 0; i < sets.Count(); ++i) {
    const TValueSet* set = sets.GetByIndex(i);
    if (!set->Modified())
      continue;
    change.Kinds.push_back(int(set->Id()));
    if (set->Id() == vstSecs || set->Id() == vstFoSecTypes)
      change.RefreshFlags = true;
  }
  // RefreshFlags, unlike this, does not depend on useValueSets.
  change.NotifyWindows = useValueSets && !change.Kinds.empty();
  return change;
}

bool AcceptFinderRecord(bool dataSetsReadOnly, const TValueSet* securities, const QString& code) {
  if (!dataSetsReadOnly || !securities || !securities->WholeList())
    return true;
  return securities->WholeList()->Contains(code);
}

bool AcceptSearchRecord(bool dataSetsReadOnly, const TValueSet* securities, const QString& board,
                        const QString& code) {
  if (!dataSetsReadOnly || !securities)
    return true;
  const TValueList* list = securities->GetList(board);
  return !list || list->Contains(code);
}

int DropUnknownBoards(TValueSets& sets, const std::function<bool(const QString& board)>& known) {
  int dropped = 0;
  for (int i = 0; i < sets.Count(); ++i) {
    TValueSet* set = sets.GetByIndex(i);
    if (dynamic_cast<TExternalValueSet*>(set))
      continue;
    // A copy of the pointers, so SetList can drop entries from the set while the loop runs.
    const std::vector<TValueList*> lists = set->Lists();
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
      // Copied out before the list is dropped.
      const QString board = (*list)->Board();
      if (known(board))
        continue;
      set->SetList(board, nullptr);
      ++dropped;
    }
  }
  return dropped;
}
