#pragma once
// The packet page rules that understand client codes inside broker references: a file
// without a CLIENTCODE column may carry the client in BROKERREF as "CLIENT/REFERENCE" (or the
// client alone), and the same holds for the counterparty's CPCLIENTCODE and CPBROKERREF.

#include "Core/Packets/zoOrderPacketFrame.h"

class TRvsColumn;
class TRvsRecord;

// The page frame class these rules stand for.
inline const QString kClientCodeOrderPacketFrame = QStringLiteral("TfrmClientCodeOrderPacket");

// Splits the record's broker reference: without "/" the first 12 characters become the
// client code and the reference is cleared; otherwise the client code is what stands before
// the first "/" (at most 12 characters) and the reference what follows it, at most
// 19 characters less the client code's length and never more than 14. Empty parts are null.
void SplitBrokerRef(TRvsRecord* record, TRvsColumn* clientCode, TRvsColumn* brokerRef);

class TClientCodeOrderPacketRules : public TOrderPacketFrameRules {
 public:
  using TOrderPacketFrameRules::TOrderPacketFrameRules;

  // A null client code of the record goes into the parameters as null.
  void RecordToParams(TRvsRecord* record, TRvsParams& params) override;
  // `columns` are the file's column names.
  void ColumnsChanged(const QStringList& columns) override;
  void CheckImportedRecord(TRvsRecord* record) override;
  void SetupGrid(TRvsTable* table) override;

  bool SplitsBrokerRef() const { return fSplitBrokerRef; }
  bool SplitsCpBrokerRef() const { return fCpSplitBrokerRef; }

 protected:
  bool fSplitBrokerRef = false;
  bool fCpSplitBrokerRef = false;
  TRvsColumn* fClientCodeColumn = nullptr;
  TRvsColumn* fBrokerRefColumn = nullptr;
  TRvsColumn* fCpClientCodeColumn = nullptr;
  TRvsColumn* fCpBrokerRefColumn = nullptr;
};
