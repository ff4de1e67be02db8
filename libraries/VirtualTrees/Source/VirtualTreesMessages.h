#pragma once
// The messages through which the tree, its header, its column collection and its options tell
// the tree grid what changed. They are delivered synchronously to the tree's OnSendMessage
// callback and live only for that call: a receiver copies what it needs.

#include "Platform/Rtl/Geometry.h"
#include "libraries/VirtualTrees/Source/VirtualTreesTypes.h"

#include <QString>

#include <cstdint>
#include <functional>

// The objects that send messages: the tree, its header, its columns and its options.
class TVTObject {
 public:
  virtual ~TVTObject() = default;
};

class TMessageBase {
 public:
  virtual ~TMessageBase() = default;
};

template <class T> class TMessage : public TMessageBase {
 public:
  explicit TMessage(T value) : fValue(std::move(value)) {}
  const T& Value() const { return fValue; }

 private:
  T fValue;
};

using TVTSendMessageEvent = std::function<void(TVTObject* sender, TMessageBase& message)>;

// Sent by the column collection once per column added, at the end of the update.
class TAddColumnMessage : public TMessageBase {};
// A single column's data changed; Value is the column's index.
class TUpdateColumnMessage : public TMessage<uint32_t> {
  using TMessage::TMessage;
};
// A column left the collection; Value is the display position it had.
class TRemoveColumnMessage : public TMessage<uint32_t> {
  using TMessage::TMessage;
};
class TClearColumnsMessage : public TMessageBase {};
class TUpdateHeaderMessage : public TMessageBase {};
class TUpdateGridTreeMessage : public TMessageBase {};
class TInvalidateTreeMessage : public TMessageBase {};
// Value: the rectangle to redraw, in tree coordinates.
class TInvalidateTreeNodeRectMessage : public TMessage<TRect> {
  using TMessage::TMessage;
};
class TUpdateRowHeigthMessage : public TMessageBase {};

// Asks the receiver to measure Value; the receiver answers with SetWidth (0 when it does not).
class TGetTextWidthMessage : public TMessage<QString> {
 public:
  using TMessage::TMessage;
  float Width() const { return fWidth; }
  void SetWidth(float value) { fWidth = value; }

 private:
  float fWidth = 0;
};

class TStructureChangedMessage : public TMessageBase {
 public:
  TStructureChangedMessage(PVirtualNode node, TChangeReason reason)
      : fNode(node), fReason(reason) {}
  PVirtualNode Node() const { return fNode; }
  TChangeReason Reason() const { return fReason; }

 private:
  PVirtualNode fNode;
  TChangeReason fReason;
};

class TToggleMessage : public TMessageBase {
 public:
  explicit TToggleMessage(PVirtualNode node) : fNode(node) {}
  PVirtualNode Node() const { return fNode; }

 private:
  PVirtualNode fNode;
};

class TFocusChangedMessage : public TMessageBase {
 public:
  TFocusChangedMessage(PVirtualNode node, TColumnIndex column) : fNode(node), fColumn(column) {}
  PVirtualNode Node() const { return fNode; }
  TColumnIndex Column() const { return fColumn; }

 private:
  PVirtualNode fNode;
  TColumnIndex fColumn;
};

class TFocusChangingMessage : public TMessageBase {
 public:
  TFocusChangingMessage(PVirtualNode oldNode, PVirtualNode newNode, TColumnIndex oldColumn,
                        TColumnIndex newColumn)
      : fOldNode(oldNode), fNewNode(newNode), fOldColumn(oldColumn), fNewColumn(newColumn) {}
  PVirtualNode OldNode() const { return fOldNode; }
  PVirtualNode NewNode() const { return fNewNode; }
  TColumnIndex OldColumn() const { return fOldColumn; }
  TColumnIndex NewColumn() const { return fNewColumn; }

 private:
  PVirtualNode fOldNode;
  PVirtualNode fNewNode;
  TColumnIndex fOldColumn;
  TColumnIndex fNewColumn;
};
