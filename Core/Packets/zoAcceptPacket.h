#pragma once
// The accept-into-packet passes, without widgets: records selected in a table window (other
// participants' orders or quotes to accept, or the user's own orders to store) become packet
// entries in one step.
//
// The check pass runs first for both roads: a record that vanished from the source table, or
// (accepting) one whose status is not "E", "O" or "T", is reported with "AcceptOrderMissW"
// (Ignore goes on, Cancel stops; "don't ask again" stops the questions) and skipped; records
// whose quantity is below 1 and that CanAccept does not take are unusable: with none usable
// "AcceptNoOrder" ends the road, with some the user is asked whether to save the others
// (unless IgnoreEmptyOrders).
// The taking pass makes one entry per usable record from the kind's action parameters, the
// record's values, the accepted number (ACCEPTEDQUOTENO for quotes, else ACCEPTEDORDERNO)
// and the quantity, with the packet table's notifications held.
// "Save to File..." writes the entries this pass added and removes them again, also when
// the file cannot be written, so the user's packet stays as it was.

#include "Core/Packets/zoOrderPackets.h"

#include "Platform/Rtl/FormatSettings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TOrderPacketFrameRules;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsTable;

class TAcceptPacketRules {
 public:
  // `deals`: the row identifiers of the selected source records, in selection order.
  // `actionParams`: the parameters of the kind's action for the mode.
  TAcceptPacketRules(TAcceptMode mode, TRvsTable* source, std::vector<uint32_t> deals,
                     TOrderPacketFrameRules& packet, const TRvsParams* actionParams);
  virtual ~TAcceptPacketRules();

  TAcceptMode Mode() const { return fMode; }
  QString QuantityColumn = QStringLiteral("QUANTITY");
  QString StatusColumn = QStringLiteral("STATUS");
  QString RecNoColumn = QStringLiteral("DEALNO");
  bool QuoteMode = false;
  bool IgnoreEmptyOrders = false;
  bool DontAskAgain = false;
  // The board's order methods and the market's negotiated-board bit, for CanAccept.
  uint32_t OrderMethods = 0;
  bool NegotiatedMarket = false;
  // Whether a record's security is primary (the session's rule); null: none is.
  std::function<bool(TRvsRecord* record)> IsPrimarySecurity;
  // The dialog's gathering for each entry, after the record's values, its accepted number
  // and its quantity: the dialog's choices are written over them. Null: none.
  std::function<void(TRvsRecord* record, TRvsParams& params)> GatherParams;

  // Called before the records are checked and before they are taken: a dialog that shares
  // out quantities over the records starts its count here.
  virtual void BeginAccept() {}
  // The quantity of a record for its entry; asked once per record and pass, in the order
  // of the selection.
  virtual int64_t GetQuantity(TRvsRecord* record);
  // Whether a record with a quantity below 1 is still taken.
  virtual bool CanAccept(TRvsRecord* record) const;
  virtual bool AcceptRecord(TRvsRecord* record) const {
    (void)record;
    return true;
  }

  // The check pass; false when the road stops.
  bool Check();
  // The question before saving into a packet that has entries: mrYes clears it first, mrNo
  // appends, mrCancel stops. mrNo without a question when the packet is empty.
  int ClearQuestion();
  // The taking pass; the number of entries added.
  int Take();
  // Adds the entries, writes them to the file (1-based filter index) and removes them again;
  // the number written. A write error propagates after the removal.
  int SaveToFile(const QString& fileName, int filterIndex, const FormatSettings& settings);
  // "AcceptOrderDonePkt" / "AcceptOrderDoneFile" for the count (and the file).
  static QString DoneText(int count, const QString& fileName = QString());

 protected:
  TRvsRecord* Find(uint32_t rowId) const;
  QString Text(TRvsRecord* record, const QString& column) const;
  bool Active(TRvsRecord* record) const;

  TAcceptMode fMode;
  TRvsTable* fSource;
  std::vector<uint32_t> fDeals;
  TOrderPacketFrameRules& fPacket;
  const TRvsParams* fActionParams;
};

// The store road's rules for the user's own orders: "Use Balance instead of Quantity" takes
// BALANCE (offered only when the source has it), else the ordered quantity ("LQTY", else
// "QUANTITY") plus HIDDEN when the board allows hidden orders; in balance mode no more than
// the ordered quantity.
class TStoreOrdersPacketRules : public TAcceptPacketRules {
 public:
  TStoreOrdersPacketRules(TRvsTable* source, std::vector<uint32_t> deals,
                          TOrderPacketFrameRules& packet, const TRvsParams* actionParams);
  bool BalanceAvailable() const;
  void SetUseBalance(bool value);
  bool UseBalance() const { return fQuantityMode == 1; }
  int64_t GetQuantity(TRvsRecord* record) override;
  bool CanAccept(TRvsRecord* record) const override;
  // Whether the board takes hidden quantities (its order methods); the caller decides.
  bool HiddenOrdersAllowed = true;

 private:
  QString fOrderedColumn;
  int fQuantityMode = 0;
};
