#pragma once
// In-memory trees of untyped item pointers: TRedBlackTree, an ordered search tree (balanced
// by the red-black rules, or left unbalanced on request), and TCartesianTree, a positional
// sequence kept as a treap with implicit keys (insert, delete and find by index in
// logarithmic expected time). A tree releases its items only when it owns its objects.

#include "Platform/Rtl/StringList.h" // TDuplicates, shared with the string lists

#include <cstdint>
#include <functional>
#include <random>

// Negative when Item1 orders before Item2, zero when equal, positive after.
using TBinaryTreeCompare = std::function<int(void* item1, void* item2)>;
// Called by the traversals with a node (PRedBlackNode or PCartesianNode), not an item.
using TBinaryTreeHandler = std::function<void(void* item)>;
// Frees one item of an owning tree.
using TBinaryTreeRelease = std::function<void(void* item)>;

class TBinaryTree {
 public:
  // With OwnsObjects, every item that leaves the tree (Clear, destruction, removal) is passed
  // to Release; a nil item is skipped. Items are untyped, so the owner says how to free one.
  explicit TBinaryTree(bool ownsObjects, TBinaryTreeRelease release = {});
  virtual ~TBinaryTree();
  TBinaryTree(const TBinaryTree&) = delete;
  TBinaryTree& operator=(const TBinaryTree&) = delete;

  // OnCompare(Item1, Item2) when assigned, else 0.
  virtual int Compare(void* item1, void* item2);
  virtual int Count() const = 0;
  virtual void Clear() = 0;

  bool OwnsObjects() const { return fOwns; }
  void SetOwnsObjects(bool value) { fOwns = value; }
  const TBinaryTreeCompare& OnCompare() const { return fOnCompare; }
  void SetOnCompare(TBinaryTreeCompare value) { fOnCompare = std::move(value); }
  void SetRelease(TBinaryTreeRelease value) { fRelease = std::move(value); }

 protected:
  void ReleaseItem(void* item);

 private:
  bool fOwns;
  TBinaryTreeCompare fOnCompare;
  TBinaryTreeRelease fRelease;
};

enum TRedBlackNodeColor : uint8_t { ncBlack = 0, ncRed = 1 };

struct TRedBlackNode {
  TRedBlackNode* Parent; // nil at the root
  TRedBlackNode* Left;   // the sentinel where there is no child
  TRedBlackNode* Right;
  TRedBlackNodeColor Color;
  void* Value;
};
using PRedBlackNode = TRedBlackNode*;

class TRedBlackTree : public TBinaryTree {
 public:
  explicit TRedBlackTree(bool ownsObjects = false, TBinaryTreeRelease release = {});
  ~TRedBlackTree() override;

  // Adds Item by the order of Compare. An equal item is dropped (dupIgnore), stored after the
  // equal ones (dupAccept) or refused with EListError (dupError).
  void Insert(void* item);
  // The first node met whose item compares equal to Item, or nil.
  PRedBlackNode Search(void* item);
  // Deletes the node Search finds; an item not found is ignored.
  void Remove(void* item);
  // Calls Handler for each node in ascending order.
  void Handle(const TBinaryTreeHandler& handler);
  void Clear() override;
  int Count() const override { return fCount; }

  bool Balanced() const { return fBalanced; }
  // Switching to true is refused with EListError on an unbalanced tree that is not empty.
  void SetBalanced(bool value);
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates value) { fDuplicates = value; }

  PRedBlackNode Root() const { return fRoot; }
  bool IsSentinel(PRedBlackNode node) const { return node == &fSentinel; }
  // True when links, count and order hold, and the red-black rules when balanced.
  bool IsConsistent();

 private:
  void RotateLeft(PRedBlackNode x);
  void RotateRight(PRedBlackNode x);
  void InsertFixup(PRedBlackNode z);
  void DeleteFixup(PRedBlackNode x);
  void DeleteNode(PRedBlackNode z);

  bool fBalanced = true;
  TDuplicates fDuplicates = dupError;
  int fCount = 0;
  // Stands for every missing child. Removal writes its Parent, so each tree has its own.
  TRedBlackNode fSentinel;
  PRedBlackNode fRoot;
};

struct TCartesianNode {
  TCartesianNode* Parent; // nil at the root
  TCartesianNode* Left;   // nil where absent
  TCartesianNode* Right;
  int32_t Weight; // heap priority: no child weighs more than its parent
  int32_t Count;  // nodes in the subtree, this one included
  void* Value;
};
using PCartesianNode = TCartesianNode*;

class TCartesianTree : public TBinaryTree {
 public:
  explicit TCartesianTree(bool ownsObjects = false, TBinaryTreeRelease release = {});
  ~TCartesianTree() override;

  // Puts Item at position Index (0..Count; Count appends) and gives the new node.
  PCartesianNode Insert(int index, void* item);
  // Removes the node at Index and gives its item; an owned item has already been released,
  // and the result only identifies it.
  void* Delete(int index);
  PCartesianNode ByIndex(int index);
  void* ValueOf(int index) { return ByIndex(index)->Value; }
  // Position of Node, -1 for nil.
  int IndexOf(PCartesianNode node);
  static int CountOf(PCartesianNode node) { return node ? node->Count : 0; }
  // Calls Handler for each node in position order.
  void Handle(const TBinaryTreeHandler& handler);
  void Clear() override;
  int Count() const override { return fCount; }

  PCartesianNode Root() const { return fRoot; }
  // True when the heap order, the subtree counts and the parent links hold.
  bool IsConsistent() const;

 private:
  void InvalidateCaches();
  void CheckIndex(int index, int limit) const;

  PCartesianNode fRoot = nullptr;
  int fCount = 0;
  bool fPositionCacheValid = false;
  int fPositionCacheIndex = 0;
  PCartesianNode fPositionCacheNode = nullptr;
  bool fNodeCacheValid = false;
  int fNodeCacheIndex = 0;
  PCartesianNode fNodeCacheNode = nullptr;
  // The tree's own priorities: no other user of a shared generator can disturb them.
  std::minstd_rand fRandom;
};
