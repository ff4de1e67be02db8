/*
 * Builds packet kinds from their descriptions and keeps them in one list ordered by position. Add
 * takes ownership of a kind and links it to its registry; Find, GetPacket and IndexOf then work on
 * that same list, and a kind's Index asks back through its owner. Pointers handed out are borrowed
 * and end with Clear or the registry.
 */
#include "Core/Packets/zoOrderPackets.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

QStringList PacketColumnList(const QString& text) {
  TStringList list;
  list.SetCommaText(text);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) {
    const QString name = list[i].trimmed();
    // Blank names are skipped, so an empty text gives an empty list.
    if (!name.isEmpty())
      names << name;
  }
  return names;
}

TOrderPacket::TOrderPacket(const QString& aCaption, const QString& aTransName,
                           const QString& aTableName, const QString& aDialogClass,
                           const QString& aImporterClass, TRvsContextAction* aAcceptAction,
                           TRvsContextAction* aStoreAction, const QString& aAcceptClass,
                           const QString& aStoreClass, const QString& aColumns,
                           const QString& aFrameClass)
    : fCaption(aCaption), fTableName(aTableName), fTransName(aTransName),
      fColumns(PacketColumnList(aColumns)), fDialogClass(aDialogClass),
      fImporterClass(aImporterClass),
      fFrameClass(aFrameClass.isEmpty() ? kBaseOrderPacketFrame : aFrameClass),
      fAcceptAction(aAcceptAction), fAcceptClass(aAcceptClass), fStoreAction(aStoreAction),
      fStoreClass(aStoreClass) {}

int TOrderPacket::Index() const {
  return fOwner ? fOwner->IndexOf(this) : -1;
}

void TOrderPacketManager::Add(int aPosition, std::unique_ptr<TOrderPacket> aPacket) {
  if (!aPacket || !fMainStore || !fMainStore->FindTable(aPacket->TableName()))
    return;
  size_t index = 0;
  // Passing equal positions puts a newcomer behind them: with 10, 20, 30 in the list, adding 20
  // stops at index 2, before 30.
  while (index < fList.size() && fList[index]->Position() <= aPosition)
    ++index;
  // The back link and position must be set before the move below, which leaves aPacket null.
  aPacket->fOwner = this;
  aPacket->fPosition = aPosition;
  fList.insert(fList.begin() + std::ptrdiff_t(index), std::move(aPacket));
}

TOrderPacket* TOrderPacketManager::Find(const QString& aTransaction) const {
  // If two kinds share a transaction name, the one earlier in position order is found.
  for (const auto& packet : fList)
    if (QString::compare(packet->TransName(), aTransaction, Qt::CaseInsensitive) == 0)
      return packet.get();
  return nullptr;
}

TOrderPacket* TOrderPacketManager::GetPacket(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), aIndex));
  return fList[size_t(aIndex)].get();
}

int TOrderPacketManager::IndexOf(const TOrderPacket* packet) const {
  for (size_t i = 0; i < fList.size(); ++i)
    if (fList[i].get() == packet)
      return int(i);
  return -1;
}
