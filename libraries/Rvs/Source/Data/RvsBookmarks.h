#pragma once
// Grid bookmarks: the records a user has marked (multi-selected) in a grid.
//
// Marks are kept per record, in a hash set of record pointers, so they survive sorting and
// scrolling of the view. The position forms map a row position of the grid's view to the
// record standing there. Nothing drops a mark by itself when its record leaves the view or
// the table: the owner calls Update for that, and until then Count and Items still count
// such records. A mark of a deleted record is a pointer to freed memory, so nothing here
// ever reads through a mark: Update asks the view which of its own records are marked.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/SmartList.h"

class TRvsRecord;
class TRvsView;
class TRvsViewLink;

// What a grid needs of its bookmarks; Index is a row position in the grid's view.
class ITarvoBookmarks : public virtual IInterface {
 public:
  virtual void Clear() = 0;
  virtual bool Contains(int index) = 0;
  virtual int Count() const = 0;
  virtual void Append(int index) = 0;
  virtual void Remove(int index) = 0;
  virtual void Update() = 0;
  virtual void Reserve(int hintSize) = 0;
};

class TRvsGridBookmarks : public ITarvoBookmarks {
 public:
  // The link is the grid's and is not owned; the bookmarked view is its View (may be null).
  explicit TRvsGridBookmarks(TRvsViewLink* aLink);
  ~TRvsGridBookmarks() override;
  TRvsGridBookmarks(const TRvsGridBookmarks&) = delete;
  TRvsGridBookmarks& operator=(const TRvsGridBookmarks&) = delete;

  TRvsViewLink* Link() const { return fLink; }

  // Position forms: nothing happens (false) for a negative or too large position, without
  // a view, or while the view is not actual.
  bool Contains(int index) override;
  void Append(int index) override;
  void Remove(int index) override;

  // Record forms. Append answers true when the record is marked afterwards; a null record
  // is never marked.
  bool Contains(TRvsRecord* item) const;
  bool Append(TRvsRecord* item);
  bool Remove(TRvsRecord* item);

  int Count() const override { return fList.Count(); }
  // The Index-th marked record in the set's own order (not the view's).
  TRvsRecord* GetItem(int index);
  TRvsRecord* Items(int index) { return GetItem(index); }

  void Clear() override;
  // Drops every mark whose record is no longer in the view (deleted from the table or
  // filtered out); without an actual view, drops them all. One walk over the view, which
  // stops as soon as every mark is found.
  void Update() override;
  // Room for HintSize marks ahead of a bulk marking.
  void Reserve(int hintSize) override;

 private:
  // The link's view when it is there and actual, else null.
  TRvsView* ActualView() const;
  TRvsRecord* RecordAt(int index) const;

  TRvsViewLink* fLink;
  TPointerSet fList;
};
