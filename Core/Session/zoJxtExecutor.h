#pragma once
// The table side of a group of sessions (the trading and the clearing engine of the facade,
// or a gateway alone): the opened tables of those sessions, their loads and closes through
// the right session's job queue, the periodic refresh jobs, and the transactions with their
// rows in the local transaction log. GUI thread only; jobs cross to the workers through the
// clients' job queues.

#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtClientCache.h"
#include "Core/Session/zoJxtTransLog.h"
#include "Core/Session/zoOpenedTables.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TRvsTable;
class TUlsoSessionCoordinator;

class TJxtExecutor : public IJxtExecutor {
 public:
  // One per client of the group, indexed by the client's system index.
  struct TSession {
    TJxtClient* Client = nullptr;
    // Follow-up refreshes sent in a row because a refresh did not bring all data.
    int32_t RefreshRound = 0;
    // The last refresh could not be queued, or one was asked for at once.
    bool RefreshFailed = false;
    uint32_t LastRefreshTime = 0; // millisecond tick of the last regular refresh
    // The transaction whose affected tables the next refresh asks for.
    TTarvoMessage* EmergentTable = nullptr;
  };

  // Attaches every client: it learns the executor and its system index (its position).
  TJxtExecutor(TUlsoSessionCoordinator* coordinator, TJxtClient* principal,
               const std::vector<TJxtClient*>& secondary, TJxtClient* master);
  ~TJxtExecutor() override;
  TJxtExecutor(const TJxtExecutor&) = delete;
  TJxtExecutor& operator=(const TJxtExecutor&) = delete;

  // EJxtError "Invalid system index %d" for an index without a client.
  TJxtClient* GetClient(int systemIndex) const;
  const TSession& Session(int systemIndex) const { return fSessions.at(size_t(systemIndex)); }

  // Opens a table of the session the (possibly qualified: "RE:ASSETS") name belongs to; the
  // opened-table reference. The same table with the same parameters gives the same
  // reference; a second load of it is answered at once without asking the server.
  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType loadType, int64_t userRef);
  // A zero reference does nothing; an unknown one is a programming error.
  void CloseTable(int64_t viewInfo, bool preservePosition);
  // The opened table of a reference from LoadTable, or null when it is not listed.
  TOpenedTable* OpenedTable(int64_t viewInfo) const;
  void SelectBoards(const QString& boards);
  // Every session that has connected at least once writes its interface files (structure
  // and server information) to `path`; false as soon as one cannot.
  bool SaveSessionMetadata(const QString& path);

  // Opens the table of `viewInfo` again with `params` (not complete, no completion); the new
  // reference. The old opened table is closed first when fewer than two look at it: views
  // of its store table that show it. Users are counted only with `closeIfUnused` or more
  // than 9,999 opened tables; otherwise the old table stays open. A table whose every answer
  // replaces all its rows (ClearOnUpdate, not an order book) is one set of rows for all its
  // openings: there the old opening is always closed when unused, and a new one that is open
  // already is asked for its rows again, which it would otherwise send only once they change.
  // A zero reference or an empty list gives 0; an unknown reference is a programming error.
  int64_t ReloadTable(int64_t viewInfo, const TRvsParams* params, bool closeIfUnused);
  // The quotes table `tableName` of the principal opened with `params` in place of the one
  // whose parameters agree up to the input field `fieldName` (that one is closed); 0 when
  // the table or the field is unknown.
  int64_t ReloadQuotesWithParams(const QString& tableName, const QString& fieldName,
                                 const TRvsParams* params);
  // Deletes every row of `table` that the parameters select (all rows without parameters),
  // with the table's controls frozen meanwhile.
  static void ClearTableForParams(TRvsTable* table, const TRvsParams* params);
  // Rows of the boards in `excludedBoards` are no longer cached (the principal's cache keeps
  // the list), and the offline copies of security-sensitive tables that cannot tell boards
  // apart are dropped; without boards, every security-sensitive offline copy.
  void ClearBoardSensitiveData(const QStringList& excludedBoards);
  // The input parameter `name` of the opened table of `viewId` (text trimmed, whole numbers
  // as numbers); Null for a zero or unknown reference or an unknown parameter.
  Variant GetOpenedTableParam(int64_t viewId, const QString& name) const;
  // SYS_INVALUESET of the principal's tables after the value sets changed: the securities
  // table first (its members make the securities set's whole list afresh), then every other
  // table by the set registered for it, or by the securities set where it has SECCODE.
  void UpdateValueSetFlags(TValueSets* sets);
  // A file of external data read on the principal's (the master's) connection.
  void LoadExtData(const QString& dataSetId, const QString& fileId,
                   const TTarvoJobDoneEvent& onDone, int64_t userRef, uint32_t offset,
                   uint32_t size);

  // Sends a transaction of the session `client` (null: the principal). The outcome always
  // arrives through `onDone`, also for a refusal here: an unknown transaction, the demo-mode
  // whitelist or a bad parameter cancels the job, which then completes its log row.
  void Execute(const QString& transName, const TRvsParams* params, const TTarvoJobDoneEvent& onDone,
               int64_t userRef, TTarvoJobFlags flags, TJxtClient* client);
  TJxtTransLog& TransLog() { return fTransLog; }

  // IJxtExecutor
  TTableList& OpenedTables() override { return fOpenedTables; }
  QStringList SessionCodes() const override;
  void RefreshIfDue(TJxtClient* client, double interval) override;
  void RefreshOpenedTables(TJxtClient* client, bool regular) override;
  void MarkRefreshPending(TJxtClient* client);
  // Sends the refresh of the tables due, stamping them and the session with `sentAt`: the
  // time now, or for a follow-up the time the refresh that asked for it was sent.
  void SendRefresh(TJxtClient* client, bool regular, uint32_t sentAt);
  // The order of a follow-up refresh (`round` in a row): on odd rounds the orders and the
  // trades table swap places, every seventh round both go to the end, and tables still
  // loading in full go to the end except every 49th round, so that no table starves.
  static void ReorderFollowUp(std::vector<TOpenedTable*>& due, int round);
  bool HandleRefreshJobDone(TJxtClient* client, TTarvoJob* job) override;
  bool RequestEmergentRefresh(TJxtClient* client, TTarvoExecuteJob* job, double interval) override;
  void CompleteTransaction(TJxtClient* client, TTarvoExecuteJob* job) override;
  void PropagatePasswordChange(TJxtClient* client, const QString& newPassword) override;
  TOpenedTable* FindOpenedTable(TTarvoLoadTableJob* job) override;
  void CloseOpenedTable(TTarvoLoadTableJob* job) override;
  // A delayed load came back: the table is loaded now, or waits again for a lookup of
  // another session.
  void OpenDelayedTable(TJxtClient* client, TTarvoLoadTableJob* job) override;
  void RemoveOpenedTable(int64_t userRef) override;
  void ForgetSessionTables(TJxtClient* client) override;
  int64_t LoadTable(TJxtClient* client, TTarvoMessage* table, const TRvsParams* params,
                    TTableLoadType loadType) override;
  void Execute(TJxtClient* client, TTarvoMessage* transaction, const TRvsParams* params) override;
  void SaveSessionStore(TJxtClient* client) override;
  void RestoreOpenedTables(TJxtClient* client) override;

  // The table cache of a client of the group (null when it has none of this kind).
  static TJxtClientCache* CacheOf(TJxtClient* client);
  // `table` from the cache of the session whose store holds it (the principal when none).
  bool LoadTableFromCache(TRvsTable* table);

 private:
  TSession& SessionOf(TJxtClient* client);
  // The client a qualified name belongs to, and the bare name.
  // The client whose session the message belongs to (`fallback` when none is found).
  TJxtClient* ClientOf(TTarvoMessage* message, TJxtClient* fallback) const;
  TJxtClient* ResolveName(const QString& name, QString& bare) const;
  int64_t OpenTable(TJxtClient* client, TTarvoMessage* table, const TRvsParams* params,
                    bool complete, const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                    int64_t userRef);
  // A table of the terminal's own: nothing goes to the trading system; the first load of a
  // session reads the rows the cache kept. Always 0.
  int64_t OpenLocalTable(TJxtClient* client, TTarvoMessage* table, const TRvsParams* params,
                         bool complete, const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                         int64_t userRef);
  void CloseOpenedTable(TOpenedTable* opened, bool preservePosition);
  // Opens the lookup tables of `table` that are not opened yet (blank parameters, on their
  // own session); true while one of them is not loaded yet, with `waitExternal` when that
  // one belongs to another session than `client`.
  bool OpenLookupTables(TJxtClient* client, TTarvoMessage* table, bool& waitExternal);
  TRvsRecord* LogTransaction(TJxtClient* client, TTarvoMessage* transaction,
                             const TRvsParams* params);

  std::vector<TSession> fSessions;
  TTableList fOpenedTables;
  TUlsoSessionCoordinator* fCoordinator;
  TJxtClient* fMaster;
  TJxtTransLog fTransLog;
};
