#pragma once
// TOpenHashSet: the slots of an open-addressing hash table with linear probing and
// backward-shift deletion. A removal moves the later members of its probe run back into the
// gap, so the table never holds deleted markers: a search stops at the first free slot, and
// appends and removals never lengthen the runs. The owner picks the capacity and decides when
// to grow or shrink; it keeps at least one slot free, since a search ends only at a free slot.
//
// Traits describes a slot:
//   using Slot = ...;  // trivially copyable; a value-initialised Slot is free
//   using Key = ...;   // compared with ==
//   static bool IsFree(const Slot&);
//   static Key KeyOf(const Slot&);
//   static size_t Home(Key, size_t capacity);  // where the key's run starts, below capacity

#include <cstddef>
#include <utility>
#include <vector>

template <typename Traits> class TOpenHashSet {
 public:
  using Slot = typename Traits::Slot;
  using Key = typename Traits::Key;

  size_t Capacity() const { return fSlots.size(); }
  size_t Count() const { return fCount; }
  // Slots by position, free ones included.
  const Slot& At(size_t position) const { return fSlots[position]; }

  // The position of the slot holding the key, or Capacity() when none does.
  size_t Find(Key key) const {
    const Slot* table = fSlots.data();
    const size_t capacity = fSlots.size();
    for (size_t position = Traits::Home(key, capacity);;) {
      const Slot& slot = table[position];
      if (Traits::IsFree(slot))
        return capacity;
      if (Traits::KeyOf(slot) == key)
        return position;
      position = position + 1 == capacity ? 0 : position + 1;
    }
  }

  // Stores the slot unless its key is held already. Answers the position holding the key and
  // whether the slot was stored.
  std::pair<size_t, bool> Insert(const Slot& value) {
    const Key key = Traits::KeyOf(value);
    for (size_t position = Traits::Home(key, Capacity());; position = Next(position)) {
      Slot& slot = fSlots[position];
      if (Traits::IsFree(slot)) {
        slot = value;
        ++fCount;
        return {position, true};
      }
      if (Traits::KeyOf(slot) == key)
        return {position, false};
    }
  }

  // Frees a held slot (a position Find or Insert gave) and closes the gap behind it.
  void Erase(size_t hole) {
    for (size_t next = Next(hole); !Traits::IsFree(fSlots[next]); next = Next(next)) {
      // The member at `next` may fill the hole when the hole lies on its way from its home.
      const size_t home = Traits::Home(Traits::KeyOf(fSlots[next]), Capacity());
      if (Distance(home, next) >= Distance(hole, next)) {
        fSlots[hole] = fSlots[next];
        hole = next;
      }
    }
    fSlots[hole] = Slot{};
    --fCount;
  }

  // Empties the table and gives it `capacity` free slots.
  void Reset(size_t capacity) {
    fSlots.assign(capacity, Slot{});
    fCount = 0;
  }

  // Moves every held slot into a table of `capacity` slots, which must hold them all with one
  // to spare.
  void Rehash(size_t capacity) {
    std::vector<Slot> old(capacity, Slot{});
    old.swap(fSlots);
    for (const Slot& slot : old) {
      if (Traits::IsFree(slot))
        continue;
      size_t position = Traits::Home(Traits::KeyOf(slot), capacity);
      while (!Traits::IsFree(fSlots[position]))
        position = Next(position);
      fSlots[position] = slot;
    }
  }

 private:
  size_t Next(size_t position) const { return position + 1 == Capacity() ? 0 : position + 1; }
  // Steps from `from` forward to `to`, wrapping at the end.
  size_t Distance(size_t from, size_t to) const {
    return to >= from ? to - from : to + Capacity() - from;
  }

  std::vector<Slot> fSlots;
  size_t fCount = 0;
};
