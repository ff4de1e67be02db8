#pragma once
// Order packet kinds and their registry. A packet kind describes one local list of prepared
// transactions: its page caption, the server transaction it feeds, the packet table of the
// main store that holds its entries, the dialog that enters one entry, the frame that shows
// the list, an optional importer of the compatibility text format, the actions and dialogs
// that turn selected records of a table window into entries, and the columns shown.
//
// The registry lives for one command: the main window fills it, hands it to the packet dialog
// or an accept dialog and frees it with all its kinds. A kind whose packet table is missing
// from the main store is dropped as it is added: the kind is then simply not offered. Kinds
// are kept sorted by position; kinds of equal position keep the order they were added in.
// GUI thread only.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TRvsContextAction;
class TRvsStore;
class TOrderPacketManager;

enum TAcceptMode : uint8_t { amStoreOwn, amAccept };

// The page frames a kind can use, by their class names.
inline const QString kBaseOrderPacketFrame = QStringLiteral("TfrmBaseOrderPacket");
inline const QString kSendMessagePacketFrame = QStringLiteral("TfrmSendMessagePacket");
inline const QString kSetLimit1PacketFrame = QStringLiteral("TfrmSetLimit1Packet");
// The accept dialogs, by their class names.
inline const QString kAcceptPacketDialog = QStringLiteral("TdlgBaseAcceptPacket");
inline const QString kStorePacketDialog = QStringLiteral("TdlgStoreOrdersToPacket");

class TOrderPacket {
 public:
  // Classes are given by their registered names (empty: none). `aColumns` is a
  // comma-separated list (double quotes quote a name); an empty frame class is the base frame.
  TOrderPacket(const QString& aCaption, const QString& aTransName, const QString& aTableName,
               const QString& aDialogClass, const QString& aImporterClass,
               TRvsContextAction* aAcceptAction, TRvsContextAction* aStoreAction,
               const QString& aAcceptClass, const QString& aStoreClass, const QString& aColumns,
               const QString& aFrameClass);

  const QString& Caption() const { return fCaption; }
  const QString& TableName() const { return fTableName; }
  const QString& TransName() const { return fTransName; }
  const QStringList& Columns() const { return fColumns; }
  const QString& DialogClass() const { return fDialogClass; }
  const QString& FrameClass() const { return fFrameClass; }
  const QString& ImporterClass() const { return fImporterClass; }
  int Position() const { return fPosition; }
  TOrderPacketManager* Owner() const { return fOwner; }

  // The kind's index in its registry; -1 before it is added.
  int Index() const;
  TRvsContextAction* GetAction(TAcceptMode mode) const {
    return mode == amAccept ? fAcceptAction : fStoreAction;
  }
  const QString& GetAcceptClass(TAcceptMode mode) const {
    return mode == amAccept ? fAcceptClass : fStoreClass;
  }

 private:
  friend class TOrderPacketManager;
  TOrderPacketManager* fOwner = nullptr;
  QString fCaption;
  QString fTableName;
  QString fTransName;
  QStringList fColumns;
  QString fDialogClass;
  QString fImporterClass;
  QString fFrameClass;
  TRvsContextAction* fAcceptAction;
  QString fAcceptClass;
  TRvsContextAction* fStoreAction;
  QString fStoreClass;
  int fPosition = 0;
};

class TOrderPacketManager {
 public:
  explicit TOrderPacketManager(TRvsStore* aMainStore) : fMainStore(aMainStore) {}
  TOrderPacketManager(const TOrderPacketManager&) = delete;
  TOrderPacketManager& operator=(const TOrderPacketManager&) = delete;

  // Takes the kind; frees it at once when the main store has no table of its TableName.
  void Add(int aPosition, std::unique_ptr<TOrderPacket> aPacket);
  void Clear() { fList.clear(); }
  int Count() const { return int(fList.size()); }
  // The kind of that transaction name (ASCII case folded), or null.
  TOrderPacket* Find(const QString& aTransaction) const;
  // The kind at a 0-based index in position order; an index out of range raises the
  // string list's index error.
  TOrderPacket* GetPacket(int aIndex) const;
  int IndexOf(const TOrderPacket* packet) const;
  TRvsStore* MainStore() const { return fMainStore; }

 private:
  std::vector<std::unique_ptr<TOrderPacket>> fList;
  TRvsStore* fMainStore;
};

// The comma-separated column text as names, trimmed; double quotes quote a name.
QStringList PacketColumnList(const QString& text);
