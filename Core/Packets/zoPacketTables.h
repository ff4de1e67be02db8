#pragma once
// The packet table of a transaction: a local table "SYS_PKT_" + transaction name in the main
// store, one record per packet entry. Its columns are the transaction's input fields (names,
// types and sizes of the parameters), then the system columns:
//   "SYS_MARKETID"    4 characters, hidden, only with more than one market: the entry's market;
//   "SYS_ENTRYSTATUS" 1 character, hidden: "" not entered, "Y" entered, "N" failed, "C"
//                     provision calculated;
//   "SYS_ENTRYSTATUS.TEXT" the status's text from "ENUM_ENTRYSTATUS" (the model's
//                     enumeration "TEntryStatus"), its description the cell's hint;
//   "COMMISSION"      hidden decimal with 2 decimals.

#include <QString>

class TRvsStore;
class TRvsTable;
class TTarvoMessage;

inline const QString kEntryStatusColumn = QStringLiteral("SYS_ENTRYSTATUS");
inline const QString kMarketIdColumn = QStringLiteral("SYS_MARKETID");
inline const QString kEntryStatusTable = QStringLiteral("ENUM_ENTRYSTATUS");

enum TEntryStatus : char16_t {
  esNotEntered = 0,
  esEntered = u'Y',
  esFailed = u'N',
  esCalculated = u'C',
};

// "SYS_PKT_" + the transaction name.
QString PacketTableName(const QString& transName);

// The packet table of `transaction` in `store`: the one there (given the transaction's fields
// and the system columns when it has no entry status yet, as a table the terminal made with
// columns of its own), else made from the transaction's input fields. Without a transaction
// the one there, or null.
TRvsTable* EnsurePacketTable(TRvsStore& store, const TTarvoMessage* transaction,
                             const QString& tableName, bool multiMarket);
