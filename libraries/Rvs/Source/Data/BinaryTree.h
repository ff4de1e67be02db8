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
using TBinaryTreeCompare = std::function<int(void* Item1, void* Item2)>;
// Called by the traversals with a node (PRedBlackNode or PCartesianNode), not an item.
using TBinaryTreeHandler = std::function<void(void* Item)>;
// Frees one item of an owning tree.
using TBinaryTreeRelease = std::function<void(void* Item)>;

class TBinaryTree {
 public:
  // With OwnsObjects, every item that leaves the tree (Clear, destruction, removal) is passed
  // to Release; a nil item is skipped. Items are untyped, so the owner says how to free one.
  explicit TBinaryTree(bool OwnsObjects, TBinaryTreeRelease Release = {});
  virtual ~TBinaryTree();
  TBinaryTree(const TBinaryTree&) = delete;
  TBinaryTree& operator=(const TBinaryTree&) = delete;

  // OnCompare(Item1, Item2) when assigned, else 0.
  virtual int Compare(void* Item1, void* Item2);
  virtual int Count() const = 0;
  virtual void Clear() = 0;

  bool OwnsObjects() const { return fOwns; }
  void SetOwnsObjects(bool Value) { fOwns = Value; }
  const TBinaryTreeCompare& OnCompare() const { return fOnCompare; }
  void SetOnCompare(TBinaryTreeCompare Value) { fOnCompare = std::move(Value); }
  void SetRelease(TBinaryTreeRelease Value) { fRelease = std::move(Value); }

 protected:
  void ReleaseItem(void* Item);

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
  explicit TRedBlackTree(bool OwnsObjects = false, TBinaryTreeRelease Release = {});
  ~TRedBlackTree() override;

  // Adds Item by the order of Compare. An equal item is dropped (dupIgnore), stored after the
  // equal ones (dupAccept) or refused with EListError (dupError).
  void Insert(void* Item);
  // The first node met whose item compares equal to Item, or nil.
  PRedBlackNode Search(void* Item);
  // Deletes the node Search finds; an item not found is ignored.
  void Remove(void* Item);
  // Calls Handler for each node in ascending order.
  void Handle(const TBinaryTreeHandler& Handler);
  void Clear() override;
  int Count() const override { return fCount; }

  bool Balanced() const { return fBalanced; }
  // Switching to true is refused with EListError on an unbalanced tree that is not empty.
  void SetBalanced(bool Value);
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates Value) { fDuplicates = Value; }

  PRedBlackNode Root() const { return fRoot; }
  bool IsSentinel(PRedBlackNode Node) const { return Node == &fSentinel; }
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
  explicit TCartesianTree(bool OwnsObjects = false, TBinaryTreeRelease Release = {});
  ~TCartesianTree() override;

  // Puts Item at position Index (0..Count; Count appends) and gives the new node.
  PCartesianNode Insert(int Index, void* Item);
  // Removes the node at Index and gives its item; an owned item has already been released,
  // and the result only identifies it.
  void* Delete(int Index);
  PCartesianNode ByIndex(int Index);
  void* ValueOf(int Index) { return ByIndex(Index)->Value; }
  // Position of Node, -1 for nil.
  int IndexOf(PCartesianNode Node);
  static int CountOf(PCartesianNode Node) { return Node ? Node->Count : 0; }
  // Calls Handler for each node in position order.
  void Handle(const TBinaryTreeHandler& Handler);
  void Clear() override;
  int Count() const override { return fCount; }

  PCartesianNode Root() const { return fRoot; }
  // True when the heap order, the subtree counts and the parent links hold.
  bool IsConsistent() const;

 private:
  void InvalidateCaches();
  void CheckIndex(int Index, int Limit) const;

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
