/*
 * Checks a tree's cached bookkeeping and logs its outgoing messages. TreeFaults walks the nodes
 * from the root through detail::Recount, which derives counts and heights bottom-up and writes
 * each disagreement as text into one shared stream, and then through detail::CheckRows, which
 * numbers the shown nodes top-down. TMessageRecorder works apart from that: it takes over the
 * tree's message handler and turns each message into an entry that tests compare by name. A
 * recorder has to outlive the tree's use of that handler, because the handler points back to it.
 */
#pragma once
// Test helpers for the virtual tree's node model:
//
//   EXPECT_EQ(tt_test::TreeFaults(tree), "");   // every cached count recomputed from scratch
//   tt_test::TMessageRecorder recorder(tree);   // every message the tree sends, in order
//   EXPECT_EQ(recorder.Names(), "TToggleMessage,TStructureChangedMessage");

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace tt_test {

namespace detail {

// What one Recount call hands to its parent. totalCount covers the node and all its descendants,
// shown or not; totalHeight adds the rows below only while the node is expanded; shownBelow counts
// those rows without the node itself.
struct TRecount {
  uint64_t totalCount = 0;
  uint64_t totalHeight = 0;
  uint64_t shownBelow = 0;
};

// An expanded node of height 20 with two leaf children of height 18, one of them not visible,
// gives totalCount 3, totalHeight 38 and shownBelow 1; collapsed, it gives 3, 20 and 0. `nodes`
// grows per child, so the node the walk starts from is not in it.
inline TRecount Recount(PVirtualNode node, std::ostringstream& faults, uint64_t& nodes) {
  TRecount result;
  result.totalCount = 1;
  result.totalHeight = node->NodeHeight;
  const bool expanded = node->States.Contains(vsExpanded);
  uint32_t index = 0;
  PVirtualNode previous = nullptr;
  uint64_t childHeights = 0;
  uint64_t childShown = 0;
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
    ++nodes;
    if (child->Parent != node)
      faults << "child " << index << " names another parent; ";
    if (child->PrevSibling != previous)
      faults << "child " << index << " has a wrong PrevSibling; ";
    // The position counts all siblings, so a child that is not visible still takes an Index.
    if (child->Index != index)
      faults << "child " << index << " has Index " << child->Index << "; ";
    // Recurses before visibility or expansion is looked at, so hidden and collapsed branches are
    // checked too.
    const TRecount counts = Recount(child, faults, nodes);
    result.totalCount += counts.totalCount;
    if (child->States.Contains(vsVisible)) {
      childHeights += counts.totalHeight;
      childShown += 1 + counts.shownBelow;
    }
    previous = child;
    ++index;
  }
  // Without children `previous` is still null, so LastChild has to be null as well.
  if (node->LastChild != previous)
    faults << "LastChild is not the last child; ";
  if (node->ChildCount != index)
    faults << "ChildCount " << node->ChildCount << " for " << index << " children; ";
  // Only this direction is a fault: vsHasChildren on a node without children passes.
  if (index > 0 && !node->States.Contains(vsHasChildren))
    faults << "children without vsHasChildren; ";
  if (expanded) {
    result.totalHeight += childHeights;
    result.shownBelow = childShown;
  }
  if (node->TotalCount != result.totalCount)
    faults << "TotalCount " << node->TotalCount << " instead of " << result.totalCount << "; ";
  if (node->TotalHeight != result.totalHeight)
    faults << "TotalHeight " << node->TotalHeight << " instead of " << result.totalHeight << "; ";
  if (node->ExpandedTotalCount != result.shownBelow)
    faults << "ExpandedTotalCount " << node->ExpandedTotalCount << " instead of "
           << result.shownBelow << "; ";
  return result;
}

// `row` is shared by reference through the recursion, so numbering runs on from a branch to the
// next sibling. A child that is not visible is skipped with its whole branch and its VisibleIndex
// is not checked. The start node itself gets no row.
inline void CheckRows(PVirtualNode node, uint32_t& row, std::ostringstream& faults) {
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
    if (!child->States.Contains(vsVisible))
      continue;
    if (child->VisibleIndex != row)
      faults << "VisibleIndex " << child->VisibleIndex << " on row " << row << "; ";
    ++row;
    if (child->States.Contains(vsExpanded))
      CheckRows(child, row, faults);
  }
}

} // namespace detail

// Empty when every cached count, height, row number and link of the tree agrees with the
// value recomputed from scratch; otherwise a description of each disagreement.
inline std::string TreeFaults(const TBaseVirtualTree& tree) {
  std::ostringstream faults;
  PVirtualNode root = tree.RootNode();
  uint64_t nodes = 0;
  if (root->Parent != nullptr)
    faults << "the root has a parent; ";
  if (root->FirstChild != nullptr && root->FirstChild->PrevSibling != nullptr)
    faults << "the first top-level node has a PrevSibling; ";
  const detail::TRecount counts = detail::Recount(root, faults, nodes);
  // The tree's count leaves the root out while the root's own TotalCount includes it: with 5 nodes
  // below the root they are 5 and 6.
  if (tree.TotalCount() != nodes)
    faults << "tree TotalCount " << tree.TotalCount() << " for " << nodes << " nodes; ";
  if (tree.VisibleCount() != counts.shownBelow)
    faults << "VisibleCount " << tree.VisibleCount() << " for " << counts.shownBelow
           << " shown nodes; ";
  uint32_t row = 0;
  detail::CheckRows(root, row, faults);
  return faults.str();
}

// Keeps the name and the fields of every message the tree, its header, columns and options
// send, in order. Installs itself as the tree's OnSendMessage; answers text width requests
// with a fixed width per character.
class TMessageRecorder {
 public:
  // Replaces a handler set earlier. The lambda keeps `this`, so the recorder must stay at its
  // address while the tree can still send.
  explicit TMessageRecorder(TBaseVirtualTree& tree, float widthPerCharacter = 0)
      : fWidthPerCharacter(widthPerCharacter) {
    tree.OnSendMessage = [this](TVTObject* sender, TMessageBase& message) {
      Record(sender, message);
    };
  }

  struct TEntry {
    std::string name;
    TVTObject* sender = nullptr;
    PVirtualNode node = nullptr;
    int64_t value = 0;
    TRect rect;
    TChangeReason reason = crIgnore;
  };
  std::vector<TEntry> entries;
  // Called for each message after it was recorded, to look at the tree at that moment.
  std::function<void(const TEntry&)> OnMessage;

  void Clear() { entries.clear(); }
  int Count(const std::string& name) const {
    int count = 0;
    for (const TEntry& entry : entries)
      count += entry.name == name ? 1 : 0;
    return count;
  }
  // The names in order, without the invalidation messages, comma-separated.
  std::string Names(bool withInvalidation = false) const {
    std::string result;
    for (const TEntry& entry : entries) {
      if (!withInvalidation && (entry.name == "TInvalidateTreeMessage" ||
                                entry.name == "TInvalidateTreeNodeRectMessage"))
        continue;
      if (!result.empty())
        result += ",";
      result += entry.name;
    }
    return result;
  }

 private:
  // The first matching cast wins. A message type not listed is still recorded, under the
  // compiler's own type name.
  void Record(TVTObject* sender, TMessageBase& message) {
    TEntry entry;
    entry.sender = sender;
    if (dynamic_cast<TAddColumnMessage*>(&message))
      entry.name = "TAddColumnMessage";
    else if (auto* update = dynamic_cast<TUpdateColumnMessage*>(&message)) {
      entry.name = "TUpdateColumnMessage";
      entry.value = update->Value();
    } else if (auto* remove = dynamic_cast<TRemoveColumnMessage*>(&message)) {
      entry.name = "TRemoveColumnMessage";
      entry.value = remove->Value();
    } else if (dynamic_cast<TClearColumnsMessage*>(&message))
      entry.name = "TClearColumnsMessage";
    else if (dynamic_cast<TUpdateHeaderMessage*>(&message))
      entry.name = "TUpdateHeaderMessage";
    else if (dynamic_cast<TUpdateGridTreeMessage*>(&message))
      entry.name = "TUpdateGridTreeMessage";
    else if (dynamic_cast<TInvalidateTreeMessage*>(&message))
      entry.name = "TInvalidateTreeMessage";
    else if (auto* rect = dynamic_cast<TInvalidateTreeNodeRectMessage*>(&message)) {
      entry.name = "TInvalidateTreeNodeRectMessage";
      entry.rect = rect->Value();
    } else if (dynamic_cast<TUpdateRowHeigthMessage*>(&message))
      entry.name = "TUpdateRowHeigthMessage";
    else if (auto* width = dynamic_cast<TGetTextWidthMessage*>(&message)) {
      entry.name = "TGetTextWidthMessage";
      // The answer goes into the message itself: with 7 per character, a text of 4 characters gets
      // width 28.
      width->SetWidth(fWidthPerCharacter * static_cast<float>(width->Value().size()));
    } else if (auto* structure = dynamic_cast<TStructureChangedMessage*>(&message)) {
      entry.name = "TStructureChangedMessage";
      entry.node = structure->Node();
      entry.reason = structure->Reason();
    } else if (auto* toggle = dynamic_cast<TToggleMessage*>(&message)) {
      entry.name = "TToggleMessage";
      entry.node = toggle->Node();
    } else if (auto* changed = dynamic_cast<TFocusChangedMessage*>(&message)) {
      entry.name = "TFocusChangedMessage";
      entry.node = changed->Node();
      entry.value = changed->Column();
    } else if (auto* changing = dynamic_cast<TFocusChangingMessage*>(&message)) {
      entry.name = "TFocusChangingMessage";
      entry.node = changing->NewNode();
      entry.value = changing->NewColumn();
    } else
      entry.name = typeid(message).name();
    // Stored before the callback runs, so Count and Names already include this entry. The callback
    // gets a reference into the vector, which a further recorded message can invalidate.
    entries.push_back(entry);
    if (OnMessage)
      OnMessage(entries.back());
  }

  float fWidthPerCharacter;
};

} // namespace tt_test
