/*
 * Turns the orders bookmarked in a browser into an order packet. MakeAPacket leads the path:
 * CheckPacketSelection reduces the bookmarks to row indexes, a packet name and a same-side flag,
 * the packet's own permissions are checked, the host shows the accept dialog, and
 * OrderPacketExecute then opens the packet dialog on that packet's page. The host supplies the
 * data and the dialogs, while the state object carries the page from call to call.
 */
#include "Core/MainForm/zoBaseMainFormPackets.h"

#include "Base/TaskDialogs.h"
#include "Core/MainForm/zoBaseMainFormTradeTime.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <utility>

namespace {

QString Headline(bool accept) {
  return ConstValue(accept ? QStringLiteral("AcceptPacketError")
                           : QStringLiteral("SaveToPacketError"));
}

// An information task dialog with a headline, a detail and a Close button.
void Inform(const QString& headline, const QString& detail) {
  ShowTaskDialog(nullptr, headline, zoInformation, {mrClose}, 0, mrNone, nullptr, detail);
}

QString Text(TRvsRecord* record, TRvsColumn* column) {
  // A missing column reads as empty text, so records of a table without it compare as equal in
  // that field.
  return column ? VarToStr(record->GetDataC(column)) : QString();
}

const TOrderPacketInfo* FindPacket(const std::vector<TOrderPacketInfo>& packets,
                                   const QString& name) {
  for (const TOrderPacketInfo& packet : packets)
    if (packet.Name.compare(name, Qt::CaseInsensitive) == 0)
      return &packet;
  return nullptr;
}

std::unique_ptr<IOrderPacketDialogs>& InstalledPacketDialogs() {
  static std::unique_ptr<IOrderPacketDialogs> dialogs;
  return dialogs;
}

} // namespace

std::unique_ptr<IOrderPacketDialogs>
SetOrderPacketDialogs(std::unique_ptr<IOrderPacketDialogs> dialogs) {
  // The previous object goes back to the caller, who can install it again later; passing null
  // empties the slot.
  return std::exchange(InstalledPacketDialogs(), std::move(dialogs));
}

IOrderPacketDialogs* OrderPacketDialogs() {
  // The pointer is only lent: the slot keeps ownership, and the result is null until something is
  // installed.
  return InstalledPacketDialogs().get();
}

bool OrderPacketExecute(IOrderPacketHost& host, TOrderPacketState& state) {
  const std::vector<TOrderPacketInfo> packets = host.GetOrderPackets();
  // Leaving here keeps a requested packet in the state, so it is still honoured by a later call
  // that finds packets.
  if (packets.empty())
    return false;
  if (!state.RequestedPacket.isEmpty()) {
    // A packet that no longer exists is dropped without a word; the last page stays.
    if (const TOrderPacketInfo* packet = FindPacket(packets, state.RequestedPacket))
      state.LastPage = packet->Index;
    state.RequestedPacket.clear();
  }
  host.ShowPacketDialog(packets, state.LastPage);
  return true;
}

std::optional<TPacketSelection> CheckPacketSelection(IOrderPacketHost& host,
                                                     const IRvsBrowser* browser, bool accept) {
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  TRvsGridBookmarks* selection = browser ? browser->GetSelection() : nullptr;
  // Nothing selected ends quietly, without a dialog.
  if (!view || !selection || selection->Count() < 1)
    return std::nullopt;
  TPacketSelection result;
  result.IsAccept = accept;
  const std::vector<TRvsRecord*> records = SelectedRecords(browser);
  if (records.empty())
    return std::nullopt;
  TRvsRecord* first = records.front();
  const TRvsColumnList& columns = *first->Table()->Columns();
  TRvsColumn* key = nullptr;
  // The first of these columns found becomes the key, with "TRADENO" as the last resort. The key's
  // name is read without a check, so the table must have one of the four.
  for (const char* name : {"ORDERNO", "DEALNO", "QUOTENO"})
    if ((key = columns.FindColumn(QString::fromLatin1(name))))
      break;
  if (!key)
    key = columns.GetName(QStringLiteral("TRADENO"));
  result.KeyColumn = key->Name();
  TRvsColumn* side = columns.FindColumn(QStringLiteral("LONGSHORT"));
  if (!side)
    side = columns.GetName(QStringLiteral("BUYSELL"));
  TRvsColumn* board = columns.FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* code = columns.FindColumn(QStringLiteral("SECCODE"));
  TRvsColumn* status = accept ? columns.GetName(QStringLiteral("STATUS")) : nullptr;
  const QString firstBoard = Text(first, board);
  const QString firstCode = Text(first, code);
  const QString firstSide = Text(first, side);

  const TScreenCursorScope hourglass;
  const QString mismatch = ConstValue(QStringLiteral("AcceptPacketMismatch"));
  const QStringList kinds = host.EnumOrderTypes(first, browser);
  // The first record fixes the packet for the whole selection, so it must have exactly one kind;
  // none and several are refused alike.
  if (kinds.size() != 1) {
    Inform(Headline(accept), mismatch);
    return std::nullopt;
  }
  result.PacketName = kinds.front();

  const int bookmarked = selection->Count();
  result.Indexes.reserve(size_t(bookmarked));
  // Walking the view instead of the bookmarks gives ascending indexes. A bookmarked record that is
  // not in the view is never reached and ends up in the rest counted below.
  for (int row = 0; row < view->Count(); ++row) {
    TRvsRecord* record = view->Records()->GetItem(row);
    if (!selection->Contains(record))
      continue;
    // When the host's action answers true, the record is skipped before the state and kind checks
    // and counts as left out.
    if (host.ExecuteHostAction(
            accept ? QStringLiteral("AcceptPacket") : QStringLiteral("SavePacket"), record))
      continue;
    if (accept) {
      const QString state = Text(record, status);
      // A single record in another state refuses the whole selection, not just that record.
      if (state != u"E" && state != u"O" && state != u"T") {
        Inform(Headline(accept), ConstValue(QStringLiteral("AcceptPacketErrState")));
        return std::nullopt;
      }
    }
    const bool sameSecurity = Text(record, board) == firstBoard && Text(record, code) == firstCode;
    // Records of the first one's security skip the kind query. For others it is enough that the
    // packet is among their kinds, even if they have several.
    if (!sameSecurity && !host.EnumOrderTypes(record, browser).contains(result.PacketName)) {
      Inform(Headline(accept), mismatch);
      return std::nullopt;
    }
    // Once false, the flag stays false. It asks for the same security as well as the same side.
    result.SameSide = result.SameSide && sameSecurity && Text(record, side) == firstSide;
    result.Indexes.push_back(int32_t(row));
  }

  const int taken = int(result.Indexes.size());
  // With 5 bookmarked and 3 taken the rest is 2, and the user may go on with the 3 or cancel. With
  // none taken there is nothing to go on with, so the dialog only informs.
  const int rest = bookmarked - taken;
  if (rest > 0) {
    const QString detail =
        Format(FormatPlural(ConstValue(accept ? QStringLiteral("AcceptOrderUnsuitW")
                                              : QStringLiteral("SaveToOrderUnsuitW")),
                            rest),
               rest);
    if (taken > 0) {
      if (ShowTaskDialog(nullptr, ConstValue(QStringLiteral("AcceptOrderBadQtyT")), zoWarning,
                         {mrYes, mrCancel}, 0, mrCancel, nullptr, detail) == mrCancel)
        return std::nullopt;
    } else {
      ShowTaskDialog(nullptr, ConstValue(QStringLiteral("AcceptNoOrder")), zoWarning, {mrClose}, 0,
                     mrNone, nullptr, detail);
      return std::nullopt;
    }
  }
  // The question is the last operand, so it appears only when accepting a mixed selection whose
  // first record's board has the partial negotiation method. Any answer but Yes gives up the
  // selection.
  if (accept && !result.SameSide &&
      (host.BoardOrderMethods(firstBoard) & kPartialNegotiationMethod) != 0 &&
      ShowTaskDialog(nullptr, ConstValue(QStringLiteral("AcceptPacketWrnSec")), zoConfirmation,
                     {mrYes, mrNo}, 0, mrNo, nullptr,
                     ConstValue(QStringLiteral("AcceptPacketWrnSecHint"))) != mrYes)
    return std::nullopt;
  return result;
}

QString PacketTableId(const TRvsTable* table, const TRvsStore* mainStore) {
  if (!table)
    return QString();
  const TRvsStore* store = table->Store();
  // A table "T" of another store "S" becomes "S:T"; a table of the main store, or of none, keeps
  // its plain name.
  if (store && store != mainStore)
    return Format(QStringLiteral("%s:%s"), store->Name(), table->Name());
  return table->Name();
}

bool MakeAPacket(IOrderPacketHost& host, TOrderPacketState& state, const IRvsBrowser* browser,
                 bool accept, TRvsParams& params, const TRvsStore* mainStore,
                 const QString& tableName) {
  const std::optional<TPacketSelection> selection = CheckPacketSelection(host, browser, accept);
  if (!selection)
    return false;
  // The found packet points into this list, which must therefore live until the end of the method.
  // A packet missing from the list is refused like one that does not allow the action.
  const std::vector<TOrderPacketInfo> packets = host.GetOrderPackets();
  const TOrderPacketInfo* packet = FindPacket(packets, selection->PacketName);
  if (!packet || !(accept ? packet->CanAccept : packet->CanSave)) {
    Inform(Headline(accept), ConstValue(QStringLiteral("AcceptPacketBadType")));
    return false;
  }
  // The browser and its view are not null here, as CheckPacketSelection returns nothing without
  // them.
  TRvsView* view = browser->GetDataSet();
  // Both entries are written before the dialog so that it can read them, and they stay in params
  // when the user cancels.
  params.Put(QStringLiteral("$TableId"), Variant(PacketTableId(view->ViewTable(), mainStore)));
  params.Put(QStringLiteral("$TableName"), Variant(tableName));
  if (!host.ShowAcceptDialog(*packet, *selection, params))
    return false;
  // Set first, so that the packet dialog opens on this page; a packet still requested in the state
  // takes precedence if it exists.
  state.LastPage = packet->Index;
  OrderPacketExecute(host, state);
  return true;
}
