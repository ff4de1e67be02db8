#include "libraries/Rvs/Source/Data/RvsBookmarks.h"

#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <vector>

TRvsGridBookmarks::TRvsGridBookmarks(TRvsViewLink* aLink) : fLink(aLink) {}

TRvsGridBookmarks::~TRvsGridBookmarks() {
  fList.Clear();
}

TRvsView* TRvsGridBookmarks::ActualView() const {
  TRvsView* view = fLink ? fLink->View() : nullptr;
  return view && view->Actual() ? view : nullptr;
}

TRvsRecord* TRvsGridBookmarks::RecordAt(int index) const {
  if (index < 0)
    return nullptr;
  TRvsView* view = ActualView();
  if (!view)
    return nullptr;
  TRvsViewRecords* records = view->Records();
  if (index >= records->Count())
    return nullptr;
  return records->GetItem(index);
}

bool TRvsGridBookmarks::Contains(int index) {
  // Asked for every painted row: nothing is marked is the common answer.
  if (fList.Count() == 0)
    return false;
  TRvsRecord* row = RecordAt(index);
  return row && fList.Contains(row);
}

void TRvsGridBookmarks::Append(int index) {
  if (TRvsRecord* row = RecordAt(index))
    Append(row);
}

void TRvsGridBookmarks::Remove(int index) {
  if (TRvsRecord* row = RecordAt(index))
    fList.Remove(row);
}

bool TRvsGridBookmarks::Contains(TRvsRecord* item) const {
  return item && fList.Contains(item);
}

bool TRvsGridBookmarks::Append(TRvsRecord* item) {
  if (!item)
    return false;
  return fList.Contains(item) || fList.Append(item);
}

bool TRvsGridBookmarks::Remove(TRvsRecord* item) {
  return item && fList.Remove(item);
}

TRvsRecord* TRvsGridBookmarks::GetItem(int index) {
  return static_cast<TRvsRecord*>(fList.GetItem(index));
}

void TRvsGridBookmarks::Clear() {
  fList.Clear();
}

void TRvsGridBookmarks::Update() {
  TRvsView* view = ActualView();
  if (!view) {
    fList.Clear();
    return;
  }
  const int count = fList.Count();
  if (count == 0)
    return;
  // The marks are only compared, never followed: a deleted record's mark is a dangling
  // pointer that the view simply does not hold any more.
  std::vector<void*> kept;
  kept.reserve(size_t(count));
  const auto walk = view->Records()->GetEnumerator(ledForward);
  while (int(kept.size()) < count && walk->MoveNext()) {
    void* row = walk->Current();
    if (fList.Contains(row))
      kept.push_back(row);
  }
  if (int(kept.size()) == count)
    return;
  fList.Clear();
  fList.SetSize(int(kept.size()));
  for (void* row : kept)
    fList.Append(row);
}

void TRvsGridBookmarks::Reserve(int hintSize) {
  fList.SetSize(hintSize);
}
