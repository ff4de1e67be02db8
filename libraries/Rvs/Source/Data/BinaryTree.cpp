/*
 * Provides two binary trees over untyped item pointers that share a comparison callback and
 * optional ownership of the items. TRedBlackTree keeps items in comparison order and, when
 * balancing is on, repairs its colours after each insertion and removal. TCartesianTree ignores
 * comparison and keeps items by position: random weights shape the tree, subtree counts locate an
 * index, and Split and Merge carry out the changes. Both walk their nodes in order with an
 * explicit stack, and both release owned items when these are deleted or the tree is cleared.
 */
#include "BinaryTree.h"

#include "Platform/Rtl/Exception.h"

#include <chrono>
#include <vector>

// ---------------------------------------------------------------------------------------------
// TBinaryTree

TBinaryTree::TBinaryTree(bool ownsObjects, TBinaryTreeRelease release)
    : fOwns(ownsObjects), fRelease(std::move(release)) {}

// Frees no nodes: each descendant clears its own tree in its destructor, while its members still
// exist.
TBinaryTree::~TBinaryTree() = default;

// Without a callback all items count as equal, so a second insertion into a TRedBlackTree is
// treated as a duplicate.
int TBinaryTree::Compare(void* item1, void* item2) {
  return fOnCompare ? fOnCompare(item1, item2) : 0;
}

void TBinaryTree::ReleaseItem(void* item) {
  if (fOwns && item && fRelease)
    fRelease(item);
}

// ---------------------------------------------------------------------------------------------
// TRedBlackTree

TRedBlackTree::TRedBlackTree(bool ownsObjects, TBinaryTreeRelease release)
    : TBinaryTree(ownsObjects, std::move(release)) {
  // One black node that links to itself stands for every missing child. The fix-ups can thus read
  // the colour of a child without a null test. The parent of the root, by contrast, is null.
  fSentinel = {nullptr, &fSentinel, &fSentinel, ncBlack, nullptr};
  fRoot = &fSentinel;
}

TRedBlackTree::~TRedBlackTree() {
  TRedBlackTree::Clear();
}

// Balancing can be turned on only while the tree is empty, since nodes linked without fix-up need
// not satisfy the colour rules that the fix-ups assume. Turning it off is possible at any time.
void TRedBlackTree::SetBalanced(bool value) {
  if (value == fBalanced)
    return;
  if (value && fCount > 0)
    throw EListError(QStringLiteral("Invalid operation on a non-empty tree"));
  fBalanced = value;
}

// Lifts the right child y into the place of x and makes x its left child; the former left subtree
// of y moves under x. The in-order sequence stays the same. The chain 1, 2, 3 leaning right,
// rotated at 1, gets 2 on top. The right child must be a real node.
void TRedBlackTree::RotateLeft(PRedBlackNode x) {
  PRedBlackNode y = x->Right;
  x->Right = y->Left;
  // The sentinel's Parent must not be overwritten here: during DeleteFixup it can hold the
  // position of the node being repaired.
  if (y->Left != &fSentinel)
    y->Left->Parent = x;
  if (y != &fSentinel)
    y->Parent = x->Parent;
  if (x->Parent) {
    if (x == x->Parent->Left)
      x->Parent->Left = y;
    else
      x->Parent->Right = y;
  } else {
    fRoot = y;
  }
  y->Left = x;
  if (x != &fSentinel)
    x->Parent = y;
}

// Mirror image of RotateLeft; it needs a real left child and guards the sentinel's Parent in the
// same way.
void TRedBlackTree::RotateRight(PRedBlackNode x) {
  PRedBlackNode y = x->Left;
  x->Left = y->Right;
  if (y->Right != &fSentinel)
    y->Right->Parent = x;
  if (y != &fSentinel)
    y->Parent = x->Parent;
  if (x->Parent) {
    if (x == x->Parent->Right)
      x->Parent->Right = y;
    else
      x->Parent->Left = y;
  } else {
    fRoot = y;
  }
  y->Right = x;
  if (x != &fSentinel)
    x->Parent = y;
}

// Walks down to a missing child and remembers the last comparison, which later picks the side.
// Duplicates are settled before a node is allocated, so ignoring or refusing one leaves the tree
// unchanged, and the rejected item is not released.
void TRedBlackTree::Insert(void* item) {
  PRedBlackNode current = fRoot;
  PRedBlackNode parent = nullptr;
  int result = 0;
  while (current != &fSentinel) {
    result = Compare(item, current->Value);
    if (result == 0) {
      if (fDuplicates == dupIgnore)
        return;
      if (fDuplicates == dupError)
        throw EListError(
            QString::asprintf("List does not allow duplicates ($0%llX)",
                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(item))));
      result = 1; // dupAccept: after the equal ones
    }
    parent = current;
    current = result < 0 ? current->Left : current->Right;
  }
  // A new node is red because that leaves the number of black nodes on every path as it was. The
  // only rule it can break is a red node under a red parent, or a red root, and InsertFixup
  // repairs both.
  PRedBlackNode node = new TRedBlackNode{parent, &fSentinel, &fSentinel, ncRed, item};
  if (!parent)
    fRoot = node;
  else if (result < 0)
    parent->Left = node;
  else
    parent->Right = node;
  ++fCount;
  if (fBalanced)
    InsertFixup(node);
}

// While x and its parent are both red, the grandparent exists, because a red parent cannot be the
// root. Inserting 1, 2, 3 shows the rotation case: 3 lands under red 2, the uncle is the black
// sentinel, 2 turns black, 1 turns red, and a left rotation puts 2 on top.
void TRedBlackTree::InsertFixup(PRedBlackNode x) {
  while (x != fRoot && x->Parent->Color == ncRed) {
    PRedBlackNode parent = x->Parent;
    PRedBlackNode grand = parent->Parent;
    if (parent == grand->Left) {
      PRedBlackNode uncle = grand->Right;
      if (uncle->Color == ncRed) {
        // With a red uncle recolouring is enough, but the grandparent is now red and may clash
        // with its own parent, so the loop moves up two levels.
        parent->Color = ncBlack;
        uncle->Color = ncBlack;
        grand->Color = ncRed;
        x = grand;
      } else {
        // An inner grandchild is first turned into an outer one; a single rotation at the
        // grandparent then finishes the repair.
        if (x == parent->Right) {
          x = parent;
          RotateLeft(x);
        }
        x->Parent->Color = ncBlack;
        x->Parent->Parent->Color = ncRed;
        RotateRight(x->Parent->Parent);
      }
    } else {
      PRedBlackNode uncle = grand->Left;
      if (uncle->Color == ncRed) {
        parent->Color = ncBlack;
        uncle->Color = ncBlack;
        grand->Color = ncRed;
        x = grand;
      } else {
        if (x == parent->Left) {
          x = parent;
          RotateRight(x);
        }
        x->Parent->Color = ncBlack;
        x->Parent->Parent->Color = ncRed;
        RotateLeft(x->Parent->Parent);
      }
    }
  }
  // Recolouring can reach the root, and the very first node arrives red.
  fRoot->Color = ncBlack;
}

// Returns the first equal node met on the way down. With duplicates accepted this need not be the
// first one in order.
PRedBlackNode TRedBlackTree::Search(void* item) {
  PRedBlackNode node = fRoot;
  while (node != &fSentinel) {
    const int result = Compare(item, node->Value);
    if (result == 0)
      return node;
    node = result < 0 ? node->Left : node->Right;
  }
  return nullptr;
}

// Finds the node by comparison and not by pointer, so among equal items the one that Search
// reaches is removed. When nothing matches, DeleteNode receives null and returns.
void TRedBlackTree::Remove(void* item) {
  DeleteNode(Search(item));
}

// The node taken out, y, is z itself when z has at most one child, and otherwise the leftmost node
// of its right subtree. In the second case the value of y moves into z and y is freed, so a
// caller's pointer to y dies while z stays with another item.
void TRedBlackTree::DeleteNode(PRedBlackNode z) {
  if (!z || z == &fSentinel)
    return;
  PRedBlackNode y = z;
  if (z->Left != &fSentinel && z->Right != &fSentinel) {
    y = z->Right;
    while (y->Left != &fSentinel)
      y = y->Left;
  }
  PRedBlackNode x = y->Left != &fSentinel ? y->Left : y->Right;
  // x may be the sentinel: its Parent is written and read by the fix-up below.
  x->Parent = y->Parent;
  if (y->Parent) {
    if (y == y->Parent->Left)
      y->Parent->Left = x;
    else
      y->Parent->Right = x;
  } else {
    fRoot = x;
  }
  // The old value is released before it is overwritten. The value of y is not released, because it
  // lives on in z. The release runs before the fix-up and the count, so it must not use the tree.
  if (y != z) {
    ReleaseItem(z->Value);
    z->Value = y->Value;
  } else {
    ReleaseItem(z->Value);
  }
  // Unlinking a red node changes no black height; a black one leaves the paths through x one black
  // node short.
  if (fBalanced && y->Color == ncBlack)
    DeleteFixup(x);
  if (fRoot == &fSentinel)
    fSentinel.Parent = nullptr;
  delete y;
  --fCount;
}

// Repairs the shortage on the side of x, moving it up or ending it with rotations. The sibling w
// is always a real node, since its side has at least one more black node than the side of x.
void TRedBlackTree::DeleteFixup(PRedBlackNode x) {
  while (x != fRoot && x->Color == ncBlack) {
    if (x == x->Parent->Left) {
      PRedBlackNode w = x->Parent->Right;
      // A red sibling is rotated up, which gives x a black sibling and leads into one of the cases
      // below.
      if (w->Color == ncRed) {
        w->Color = ncBlack;
        x->Parent->Color = ncRed;
        RotateLeft(x->Parent);
        w = x->Parent->Right;
      }
      // With two black nephews the sibling can turn red. Both sides are then equally short, and
      // the shortage passes to the parent.
      if (w->Left->Color == ncBlack && w->Right->Color == ncBlack) {
        w->Color = ncRed;
        x = x->Parent;
      } else {
        // The last rotation needs a red outer nephew, so a red inner one is rotated outwards
        // first.
        if (w->Right->Color == ncBlack) {
          w->Left->Color = ncBlack;
          w->Color = ncRed;
          RotateRight(w);
          w = x->Parent->Right;
        }
        w->Color = x->Parent->Color;
        x->Parent->Color = ncBlack;
        w->Right->Color = ncBlack;
        RotateLeft(x->Parent);
        // The shortage is gone; moving x to the root ends the loop.
        x = fRoot;
      }
    } else {
      PRedBlackNode w = x->Parent->Left;
      if (w->Color == ncRed) {
        w->Color = ncBlack;
        x->Parent->Color = ncRed;
        RotateRight(x->Parent);
        w = x->Parent->Left;
      }
      if (w->Right->Color == ncBlack && w->Left->Color == ncBlack) {
        w->Color = ncRed;
        x = x->Parent;
      } else {
        if (w->Left->Color == ncBlack) {
          w->Right->Color = ncBlack;
          w->Color = ncRed;
          RotateLeft(w);
          w = x->Parent->Left;
        }
        w->Color = x->Parent->Color;
        x->Parent->Color = ncBlack;
        w->Left->Color = ncBlack;
        RotateRight(x->Parent);
        x = fRoot;
      }
    }
  }
  // A red node that takes over the missing black settles the shortage simply by turning black.
  x->Color = ncBlack;
}

void TRedBlackTree::Handle(const TBinaryTreeHandler& handler) {
  if (!handler || fRoot == &fSentinel)
    return;
  // In order without recursion: an unbalanced tree can be as deep as it is long.
  std::vector<PRedBlackNode> stack;
  PRedBlackNode node = fRoot;
  while (node != &fSentinel || !stack.empty()) {
    while (node != &fSentinel) {
      stack.push_back(node);
      node = node->Left;
    }
    node = stack.back();
    stack.pop_back();
    // The right link is read before the handler runs, so the walk does not touch the node
    // afterwards. The stack still holds ancestors to visit, so the handler must not insert or
    // remove items.
    PRedBlackNode right = node->Right;
    handler(node);
    node = right;
  }
}

void TRedBlackTree::Clear() {
  std::vector<PRedBlackNode> stack;
  if (fRoot != &fSentinel)
    stack.push_back(fRoot);
  while (!stack.empty()) {
    PRedBlackNode node = stack.back();
    stack.pop_back();
    // The children go on the stack before their parent is deleted, because its links are gone
    // afterwards.
    if (node->Left != &fSentinel)
      stack.push_back(node->Left);
    if (node->Right != &fSentinel)
      stack.push_back(node->Right);
    ReleaseItem(node->Value);
    delete node;
  }
  fRoot = &fSentinel;
  fSentinel.Parent = nullptr;
  fCount = 0;
}

bool TRedBlackTree::IsConsistent() {
  if (fRoot != &fSentinel && (fRoot->Parent || (fBalanced && fRoot->Color != ncBlack)))
    return false;
  if (fSentinel.Color != ncBlack || fSentinel.Left != &fSentinel || fSentinel.Right != &fSentinel)
    return false;
  // Walk in order, checking links, order, red children and black heights.
  struct Frame {
    // A node on the left path, with the number of black nodes from the root down to and including
    // it.
    PRedBlackNode node;
    int blacks;
  };
  int count = 0;
  // Stays at -1 until the first missing child sets the height that the others must match. A black
  // 2 with red children 1 and 3 gives 1 at all four missing children.
  int blackHeight = -1;
  PRedBlackNode previous = nullptr;
  std::vector<Frame> stack;
  PRedBlackNode node = fRoot;
  int blacks = 0;
  while (node != &fSentinel || !stack.empty()) {
    while (node != &fSentinel) {
      const int here = blacks + (node->Color == ncBlack ? 1 : 0);
      for (PRedBlackNode child : {node->Left, node->Right}) {
        if (child != &fSentinel) {
          if (child->Parent != node)
            return false;
          if (fBalanced && node->Color == ncRed && child->Color == ncRed)
            return false;
        } else if (fBalanced) {
          if (blackHeight < 0)
            blackHeight = here;
          else if (blackHeight != here)
            return false;
        }
      }
      stack.push_back({node, here});
      node = node->Left;
      blacks = here;
    }
    const Frame frame = stack.back();
    stack.pop_back();
    // Neighbours may be equal, since duplicates can be accepted; only a descending pair fails.
    if (previous && Compare(previous->Value, frame.node->Value) > 0)
      return false;
    previous = frame.node;
    ++count;
    node = frame.node->Right;
    blacks = frame.blacks;
  }
  return count == fCount;
}

// ---------------------------------------------------------------------------------------------
// TCartesianTree

namespace {

inline int SizeOf(PCartesianNode node) {
  return node ? node->Count : 0;
}

// The counts of both children must already be right, so this runs after relinking and from the
// bottom up.
inline void Recompute(PCartesianNode node) {
  node->Count = SizeOf(node->Left) + SizeOf(node->Right) + 1;
}

// Splits t into l (its first k nodes in position order) and r (the rest).
void Split(PCartesianNode t, int k, PCartesianNode& l, PCartesianNode& r) {
  if (!t) {
    l = r = nullptr;
    return;
  }
  // This is the position of t within its own subtree, counted from 1. With two nodes on its left,
  // s is 3: for k = 2 the node t goes to the right part and its left subtree is split; for k = 4
  // it goes to the left part and its right subtree is split at 1.
  const int s = SizeOf(t->Left) + 1;
  if (s > k) {
    PCartesianNode right;
    Split(t->Left, k, l, right);
    t->Left = right;
    if (right)
      right->Parent = t;
    r = t;
  } else {
    PCartesianNode left;
    Split(t->Right, k - s, left, r);
    t->Right = left;
    if (left)
      left->Parent = t;
    l = t;
  }
  Recompute(t);
}

// Joins a and b, every position of a before those of b. A tie on Weight puts b on top.
PCartesianNode Merge(PCartesianNode a, PCartesianNode b) {
  if (!a)
    return b;
  if (!b)
    return a;
  PCartesianNode result;
  // The heavier node stays on top, so no child outweighs its parent and the random weights keep
  // the expected depth logarithmic.
  if (a->Weight <= b->Weight) {
    b->Left = Merge(a, b->Left);
    b->Left->Parent = b;
    result = b;
  } else {
    a->Right = Merge(a->Right, b);
    a->Right->Parent = a;
    result = a;
  }
  // The result is a root for now. A calling Merge links it to its new parent, or Insert or Delete
  // makes it the root.
  result->Parent = nullptr;
  Recompute(result);
  return result;
}

} // namespace

// The seed mixes the clock with the object's address. Weights affect only the shape of the tree,
// never the order of the items.
TCartesianTree::TCartesianTree(bool ownsObjects, TBinaryTreeRelease release)
    : TBinaryTree(ownsObjects, std::move(release)),
      fRandom(static_cast<std::minstd_rand::result_type>(
          std::chrono::steady_clock::now().time_since_epoch().count() ^
          reinterpret_cast<uintptr_t>(this))) {}

TCartesianTree::~TCartesianTree() {
  TCartesianTree::Clear();
}

// An insertion or deletion shifts the positions behind it, so both remembered lookups are dropped
// whenever the tree changes.
void TCartesianTree::InvalidateCaches() {
  fPositionCacheValid = false;
  fNodeCacheValid = false;
}

void TCartesianTree::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    throw EListError(QString::asprintf("List index out of bounds (%d)", index));
}

// An index equal to the count appends. Later changes relink nodes without moving them in memory,
// so the returned node stays valid until it is deleted or the tree is cleared.
PCartesianNode TCartesianTree::Insert(int index, void* item) {
  InvalidateCaches();
  CheckIndex(index, fCount + 1);
  // Uniform in 0..2147483646.
  const int32_t weight = int32_t(fRandom() % 2147483647u);
  PCartesianNode node = new TCartesianNode{nullptr, nullptr, nullptr, weight, 1, item};
  if (!fRoot) {
    fRoot = node;
  } else {
    PCartesianNode left;
    PCartesianNode right;
    // For A B C and index 1 the split gives A and B C; merging the new node between them gives A,
    // new, B, C.
    Split(fRoot, index, left, right);
    fRoot = Merge(Merge(left, node), right);
  }
  fRoot->Parent = nullptr;
  ++fCount;
  return node;
}

void* TCartesianTree::Delete(int index) {
  InvalidateCaches();
  CheckIndex(index, fCount);
  PCartesianNode removed;
  // The last node is handled apart, because merging two empty parts gives null, and the parent
  // reset below would dereference it.
  if (fCount == 1) {
    removed = fRoot;
    fRoot = nullptr;
  } else {
    PCartesianNode left;
    PCartesianNode rest;
    PCartesianNode right;
    // Cuts out one node in two steps: the first index nodes go left, then the first node of the
    // rest is separated from what follows.
    Split(fRoot, index, left, rest);
    Split(rest, 1, removed, right);
    fRoot = Merge(left, right);
    // When one part is empty, Merge returns the other unchanged, and its root may still carry a
    // parent link from before the split.
    fRoot->Parent = nullptr;
  }
  void* item = removed->Value;
  delete removed;
  ReleaseItem(item);
  --fCount;
  // With ownership on, this pointer has already been given to fRelease.
  return item;
}

// A repeated request for the same index is answered from the cache. Otherwise left subtree sizes
// steer the descent: looking for 4 with two nodes on the left, the search skips those and the node
// itself and looks for 1 in the right subtree.
PCartesianNode TCartesianTree::ByIndex(int index) {
  if (fNodeCacheValid && fNodeCacheIndex == index && index >= 0 && index < fCount)
    return fNodeCacheNode;
  CheckIndex(index, fCount);
  fNodeCacheIndex = index;
  PCartesianNode node = fRoot;
  int i = index;
  for (;;) {
    const int s = SizeOf(node->Left);
    if (s == i)
      break;
    if (s < i) {
      i -= s + 1;
      node = node->Right;
    } else {
      node = node->Left;
    }
  }
  fNodeCacheNode = node;
  fNodeCacheValid = true;
  return node;
}

// Starts with the size of the node's left subtree and climbs to the root. Each step up from a
// right child adds the parent and its left subtree: one node on its own left, under a root with
// two on the left, gives 1 + 2 + 1 = 4. The node must belong to this tree; this is not checked.
int TCartesianTree::IndexOf(PCartesianNode node) {
  if (!node)
    return -1;
  if (fPositionCacheValid && fPositionCacheNode == node)
    return fPositionCacheIndex;
  fPositionCacheNode = node;
  int position = SizeOf(node->Left);
  for (PCartesianNode child = node; child->Parent; child = child->Parent)
    if (child == child->Parent->Right)
      position += SizeOf(child->Parent->Left) + 1;
  fPositionCacheIndex = position;
  fPositionCacheValid = true;
  return position;
}

void TCartesianTree::Handle(const TBinaryTreeHandler& handler) {
  if (!handler || !fRoot)
    return;
  std::vector<PCartesianNode> stack;
  PCartesianNode node = fRoot;
  while (node || !stack.empty()) {
    while (node) {
      stack.push_back(node);
      node = node->Left;
    }
    node = stack.back();
    stack.pop_back();
    // As in the red-black walk, the link is taken before the handler runs, and the handler must
    // not change the tree.
    PCartesianNode right = node->Right;
    handler(node);
    node = right;
  }
}

void TCartesianTree::Clear() {
  std::vector<PCartesianNode> stack;
  if (fRoot)
    stack.push_back(fRoot);
  while (!stack.empty()) {
    PCartesianNode node = stack.back();
    stack.pop_back();
    if (node->Left)
      stack.push_back(node->Left);
    if (node->Right)
      stack.push_back(node->Right);
    // The item pointer is copied out first, since the node is deleted before its item is released.
    void* item = node->Value;
    delete node;
    ReleaseItem(item);
  }
  fRoot = nullptr;
  fCount = 0;
  InvalidateCaches();
}

// Checks subtree counts, parent links and that no child outweighs its parent; equal weights pass.
// The cached lookups are not examined.
bool TCartesianTree::IsConsistent() const {
  if (SizeOf(fRoot) != fCount || (fRoot && fRoot->Parent))
    return false;
  std::vector<PCartesianNode> stack;
  if (fRoot)
    stack.push_back(fRoot);
  while (!stack.empty()) {
    PCartesianNode node = stack.back();
    stack.pop_back();
    if (node->Count != SizeOf(node->Left) + SizeOf(node->Right) + 1)
      return false;
    for (PCartesianNode child : {node->Left, node->Right}) {
      if (!child)
        continue;
      if (child->Parent != node || child->Weight > node->Weight)
        return false;
      stack.push_back(child);
    }
  }
  return true;
}
