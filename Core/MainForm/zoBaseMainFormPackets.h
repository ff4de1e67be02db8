#pragma once
// Order packets from the main window: the packet dialog with one page per packet kind
// (OrderPacket, AdminMsgPacket), and the orders selected in a table window handed to the
// packet of their kind, to accept them (AcceptPacket) or to save them into it (SaveToPacket).
//
// The packet definitions, the packet dialog and the accept dialogs belong to the transaction
// dialogs; the main window reaches them, the edition's packet kinds, the broadcast bus and
// the boards' order methods through IOrderPacketHost. GUI thread only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IRvsBrowser;
class TfmBaseMain;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TRvsStore;

// The board's order methods that allow partial negotiation of an accept packet.
constexpr uint32_t kPartialNegotiationMethod = 0x08000000;

// A packet kind as the edition defines it.
struct TOrderPacketInfo {
  // Position in the edition's list.
  int Index = 0;
  QString Name;
  QString Caption;
  // The packet takes orders in that direction: it has the action and the dialog class.
  bool CanAccept = false;
  bool CanSave = false;
};

// The checked selection handed to the accept dialog.
struct TPacketSelection {
  // All orders have the board, security and side of the first one.
  bool SameSide = true;
  // The order's number column: "ORDERNO", else "DEALNO", else "QUOTENO", else "TRADENO".
  QString KeyColumn;
  bool IsAccept = false;
  QString PacketName;
  // The view rows of the orders taken, in view order.
  std::vector<int32_t> Indexes;
};

class IOrderPacketHost {
 public:
  virtual ~IOrderPacketHost() = default;
  // The edition's packet kinds (GetOrderPackets), in order.
  virtual std::vector<TOrderPacketInfo> GetOrderPackets() = 0;
  // The packet kinds that can hold the order (EnumOrderTypes).
  virtual QStringList EnumOrderTypes(TRvsRecord* record, const IRvsBrowser* browser) = 0;
  // The host action ("AcceptPacket", "SavePacket") for the record; true when a feature module
  // took the record out of the packet.
  virtual bool ExecuteHostAction(const QString& action, TRvsRecord* record) = 0;
  // The order methods of a board (a bit mask).
  virtual uint32_t BoardOrderMethods(const QString& board) = 0;
  // The packet dialog, modal, with one page per packet, showing page `page`.
  virtual void ShowPacketDialog(const std::vector<TOrderPacketInfo>& packets, int page) = 0;
  // The packet's accept dialog, modal, restoring `params`; true on OK.
  virtual bool ShowAcceptDialog(const TOrderPacketInfo& packet, const TPacketSelection& selection,
                                const TRvsParams& params) = 0;
};

// The packet windows that the program's start installs over the main window: the packet
// kinds of a freshly filled registry, the order types of a record, the packet dialog and the
// accept dialogs. Without them the window's services know no packet kind, and the packet
// commands do nothing.
class IOrderPacketDialogs {
 public:
  virtual ~IOrderPacketDialogs() = default;
  virtual std::vector<TOrderPacketInfo> GetOrderPackets(TfmBaseMain& form) = 0;
  virtual QStringList EnumOrderTypes(TfmBaseMain& form, TRvsRecord* record,
                                     const IRvsBrowser* browser) = 0;
  virtual void ShowPacketDialog(TfmBaseMain& form, const std::vector<TOrderPacketInfo>& packets,
                                int page) = 0;
  virtual bool ShowAcceptDialog(TfmBaseMain& form, const TOrderPacketInfo& packet,
                                const TPacketSelection& selection, const TRvsParams& params) = 0;
};
// Installs the packet windows (null: none) and returns the ones replaced.
std::unique_ptr<IOrderPacketDialogs>
SetOrderPacketDialogs(std::unique_ptr<IOrderPacketDialogs> dialogs);
IOrderPacketDialogs* OrderPacketDialogs();

// What the packet commands keep between runs: the last page used and the packet requested
// for the next opening (empty when none).
struct TOrderPacketState {
  int LastPage = 0;
  QString RequestedPacket;
};

// OrderPacket and AdminMsgPacket. False when the edition defines no packet.
bool OrderPacketExecute(IOrderPacketHost& host, TOrderPacketState& state);

// Checks the browser's selection for AcceptPacket (`accept`) or SaveToPacket; none when the
// command ends (with its message shown, or silently when nothing is selected). A missing
// "TRADENO", side or (accepting) "STATUS" column raises the engine's not-found error.
std::optional<TPacketSelection> CheckPacketSelection(IOrderPacketHost& host,
                                                     const IRvsBrowser* browser, bool accept);

// "$TableId": the table's name, or "store:table" when the table is not of the main store.
QString PacketTableId(const TRvsTable* table, const TRvsStore* mainStore);

// AcceptPacket and SaveToPacket: the check, then the accept dialog of the packet with
// "$TableId" and "$TableName" in `params`; on OK the packet dialog opens on that packet's
// page. True when the accept dialog was confirmed.
bool MakeAPacket(IOrderPacketHost& host, TOrderPacketState& state, const IRvsBrowser* browser,
                 bool accept, TRvsParams& params, const TRvsStore* mainStore,
                 const QString& tableName);
