#pragma once
// Bit conditions over a 64-bit set: a board's order methods that a security frame asks for,
// the user types a member frame prefers. Dialogs fill the list with Add before they are shown.

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <cstdint>
#include <functional>

enum TMaskMode : uint8_t { mmAnyBitSet, mmAllBitsSet, mmNoneBitSet };

class TMask : public TRvsCollectionItem {
 public:
  int64_t Flags() const { return fFlags; }
  // A new value is stored and reported to the collection as a change of this item.
  void SetFlags(int64_t value);
  TMaskMode Mode() const { return fMode; }
  void SetMode(TMaskMode value);

  // Any: a shared bit; all: every bit of Flags set in `value`; none: no shared bit.
  bool Match(int64_t value) const;

 protected:
  QString ClassName() const override { return QStringLiteral("TMask"); }

 private:
  int64_t fFlags = 0;
  TMaskMode fMode = mmAnyBitSet;
};

class TMasks : public TRvsCollection {
 public:
  explicit TMasks(void* owner = nullptr) : TRvsCollection(owner) {}

  // One update follows the whole addition.
  TMask* Add(int64_t flags, TMaskMode mode);
  TMask* GetItem(int index) const { return static_cast<TMask*>(Item(index)); }
  // Every mask matches, tested in order; an empty list matches nothing.
  bool Match(int64_t value) const;

  // After each update of the list or of one of its masks.
  std::function<void(TMasks* sender)> OnUpdate;

 protected:
  TRvsCollectionItem* CreateItem() override { return new TMask; }
  void Update(TRvsCollectionItem* item) override;
};
