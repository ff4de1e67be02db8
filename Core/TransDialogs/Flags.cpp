/*
 * Tests a 64-bit value against bit masks that must all match, and reports each stored change of a
 * mask to its collection.
 */
#include "Core/TransDialogs/Flags.h"

void TMask::SetFlags(int64_t value) {
  if (value == fFlags)
    return;
  fFlags = value;
  Changed(false);
}

void TMask::SetMode(TMaskMode value) {
  if (value == fMode)
    return;
  fMode = value;
  Changed(false);
}

bool TMask::Match(int64_t value) const {
  // With flags 6 and value 2, any matches (2 & 6 is 2), all fails (2 is not 6) and none fails.
  // With flags 0, all and none match every value and any matches nothing.
  switch (fMode) {
  case mmAnyBitSet:
    return (value & fFlags) != 0;
  case mmAllBitsSet:
    return (value & fFlags) == fFlags;
  case mmNoneBitSet:
    return (value & fFlags) == 0;
  }
  return false;
}

TMask* TMasks::Add(int64_t flags, TMaskMode mode) {
  BeginUpdate();
  TMask* mask = nullptr;
  try {
    mask = static_cast<TMask*>(AddItem());
    mask->SetFlags(flags);
    mask->SetMode(mode);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return mask;
}

bool TMasks::Match(int64_t value) const {
  if (Count() == 0)
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!GetItem(i)->Match(value))
      return false;
  return true;
}

void TMasks::Update(TRvsCollectionItem* item) {
  TRvsCollection::Update(item);
  if (OnUpdate)
    OnUpdate(this);
}
