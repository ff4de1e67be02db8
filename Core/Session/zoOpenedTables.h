#pragma once
// The tables a connection has opened on the server, kept in refresh order with look-ups by
// name and parameters and by the server's handle. GUI thread only.

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TTarvoMessage;

enum TTableOpenStatus : uint8_t { tosNew, tosOpening, tosOpened, tosClosed, tosOffline };

class TOpenedTable {
 public:
  TOpenedTable(TTarvoMessage* message, const QString& tableName, const QString& params);

  QString TableName;
  // The table's input parameter string (fixed-width, as sent).
  QString Params;
  QString LoktParams;
  TTableOpenStatus Status = tosNew;
  TTarvoMessage* Message = nullptr;
  uint32_t RefreshInterval = 0; // milliseconds
  bool LoadingInProgress = false;
  uint32_t Priority = 0;
  int32_t ID = -1; // the server's handle
  // The system index of the session that opened the table: handles, and table names with
  // their parameters, are unique only within their session. Set before the table is listed.
  int Session = 0;
  // Refreshes are asked only while this is not negative.
  int32_t State = 0;
  uint32_t LastRefresh = 0; // millisecond tick of the last refresh

  // The key of the table's name and parameters within its session (made when it is listed).
  QString LookupKey() const { return MakeLookupKey(TableName, Params, Session); }
  static QString MakeLookupKey(const QString& tableName, const QString& params, int session = 0);

  // Whether the table is due for its next refresh at tick `now` for system `systemIndex`.
  // With `packetMessage` the table is due when the packet concerns its message.
  bool IsActive(uint32_t now, const TTarvoMessage* packetMessage, int systemIndex) const;
  // The text of the input field `name` within Params, trimmed; empty when there is none.
  QString GetParamValue(const QString& name) const;
  // "1", "Y", "T" and "TRUE" (any case) count as true.
  bool GetParamBool(const QString& name) const;

 private:
  friend class TTableList;
  QString fListedKey; // the key the list holds the table by
};

// Owns its tables.
class TTableList {
 public:
  // Inserts in refresh order (descending interval, then descending priority) and enters
  // the table in both maps; a table whose name and parameters are listed already for its
  // session is refused.
  int AddTable(std::unique_ptr<TOpenedTable> table);
  // The table of session `session` with that name and parameter string.
  TOpenedTable* Find(const QString& tableName, const QString& params, int session = 0) const;
  // The table of session `session` with the server's handle `id`.
  TOpenedTable* FindByID(int32_t id, int session = 0) const;
  // After the server gave the table its handle (within the table's own session).
  void SetID(TOpenedTable* table, int32_t id);
  int IndexOf(const TOpenedTable* table) const;
  int Count() const { return int(fTables.size()); }
  TOpenedTable* GetTable(int index) const { return fTables.at(size_t(index)).get(); }
  // Takes the table out of the list; the caller owns it.
  std::unique_ptr<TOpenedTable> Remove(TOpenedTable* table);
  void RemoveThenFree(TOpenedTable* table) { Remove(table); }
  void Clear();
  // Marks every table closed.
  void Close();
  bool Closed() const;

 private:
  std::vector<std::unique_ptr<TOpenedTable>> fTables;
  // Keyed by LookupKey as it was when the table was listed (fListedKey).
  QHash<QString, TOpenedTable*> fByKey;
  // Keyed by session and handle (see HandleKey): two sessions may give out the same handle.
  QHash<uint64_t, TOpenedTable*> fByID;
  static uint64_t HandleKey(int session, int32_t id) {
    return (uint64_t(uint32_t(session)) << 32) | uint32_t(id);
  }
};
