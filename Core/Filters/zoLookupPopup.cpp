/*
 * One count of chosen rows feeds the box's state, its caption and the OK rule; Show() restarts it
 * for a new showing.
 */
#include "Core/Filters/zoLookupPopup.h"

void TLookupPopupModel::Show(int rowCount, int chosen, int startupRow, int firstChosen) {
  fRowCount = rowCount;
  fCurrentCount = chosen;
  fInitialCount = chosen;
  fFocusRow = startupRow >= 0 && startupRow < rowCount ? startupRow : firstChosen;
  fModalResult = 0;
}

int TLookupPopupModel::SelectedClicked(TSelectedState state) {
  if (state == ssUnchecked)
    fCurrentCount = 0;
  else if (state == ssChecked)
    fCurrentCount = fRowCount;
  return fCurrentCount;
}

QString TLookupPopupModel::SelectedText() const {
  return QStringLiteral("%1: %2").arg(fSelectedCaption).arg(fCurrentCount);
}

TSelectedState TLookupPopupModel::SelectedState() const {
  // Zero is tested first, so an empty list (0 of 0) reads unchecked.
  if (fCurrentCount == 0)
    return ssUnchecked;
  return fCurrentCount == fRowCount ? ssChecked : ssGrayed;
}

bool TLookupPopupModel::OKEnabled() const {
  // Unmarking all of 3 initial rows still leaves OK enabled, to confirm the clearing.
  return (fCurrentCount > 0 || fInitialCount > 0) && fCurrentCount <= kLookupPopupChoiceLimit;
}
