#pragma once
// Refresh packets: the reply buffers of the library's refresh, buffered by the session client
// and applied to the interface model and the table store in batches.
//
// Layout of one packet (32-bit integers in the host's byte order, no padding):
//
//   0   length        bytes that follow this field
//   4   table count   0 up to the number of tables the session has opened
//   8   table blocks  back to back: the opened table's reference (32-bit), then its rows as
//                     TTarvoMessage::ParseData reads them
//
// The last block ends exactly at 4 + length. Every count and length is server data and is
// read through the bounded cursor.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TOpenedTable;
class TTableList;
class TTarvoMessage;

// Packets at or above this total are applied at once.
inline constexpr uint32_t kRefreshPacketApplySize = 1048576;

class TRefreshPacket {
 public:
  // Takes the reply buffer (length word, then the data) over.
  TRefreshPacket(QByteArray tarvoData, bool allDataGot);

  const QByteArray& TarvoData() const { return fTarvoData; }
  bool AllDataGot() const { return fAllDataGot; }
  // The packet's length field; 0 for a buffer shorter than the field.
  uint32_t Length() const;

 private:
  QByteArray fTarvoData;
  bool fAllDataGot;
};

// Owns its packets, oldest first.
class TRefreshPacketList {
 public:
  void Add(std::unique_ptr<TRefreshPacket> packet);
  // The oldest packet, taken out; null when the list is empty.
  std::unique_ptr<TRefreshPacket> TakeFirst();
  bool Empty() const { return fList.empty(); }
  int Count() const { return int(fList.size()); }
  // The sum of the length fields of the buffered packets.
  uint64_t Size() const { return fSize; }
  // Whether the buffered packets should be applied now (more than 1 MiB).
  bool Full() const { return fSize > kRefreshPacketApplySize; }
  bool ProcessingUpdates() const { return fProcessingUpdates; }
  void SetProcessingUpdates(bool value) { fProcessingUpdates = value; }

 private:
  std::vector<std::unique_ptr<TRefreshPacket>> fList;
  uint64_t fSize = 0;
  bool fProcessingUpdates = false;
};

struct TRefreshPacketResult {
  int Rows = 0;
  int Tables = 0;
  // The table whose block was the largest, or null without tables.
  TTarvoMessage* LargestTable = nullptr;
  // The tables the packet brought rows to, in packet order.
  std::vector<TTarvoMessage*> Messages;
};

// Applies one packet to the opened tables of a session. `bind` gives the message of the
// client's model that an opened table's rows go to (it raises when there is none);
// `marketName` names the model in errors; `session` is the session's system index, within
// which the packet's table handles are looked up. Raises EJxtError "Invalid number of tables (%d)
// returned by TS on market "%s"", "Unknown Ref = $%x on market "%s"" (source
// "TJXTClient.HandleRefreshPacket"), and for a block that overruns or a packet whose blocks
// end before its length. An opened table is marked loading while its refresh has more data
// to come.
TRefreshPacketResult ApplyRefreshPacket(const TRefreshPacket& packet, TTableList& tables,
                                        const std::function<TTarvoMessage*(TOpenedTable&)>& bind,
                                        const QString& marketName, int session = 0);
