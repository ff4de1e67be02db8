/*
 * Keeps one list of opened tables for a group of sessions, slot 0 being the principal, and turns
 * opens, closes, refreshes and transactions into jobs on the owning client's queue. An open finds
 * or adds a TOpenedTable, whose address is the reference callers hold, and first opens the lookup
 * tables it needs. Refreshes pick the due tables by their server handles, and an incomplete reply
 * sends a follow-up at once. A transaction gets its log row, unless flagged otherwise, before its
 * job is queued, and a refused one is queued too, so that it ends by the same path.
 */
#include "Core/Session/zoJxtExecutor.h"

#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoUlsoSessions.h"
#include "Core/ValueSets/zoSecurityProperties.h"
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>
#include <memory>

namespace {

// The reference is the entry's address, so it stands for the table only while the entry is in
// fOpenedTables; OpenedTable turns it back into a pointer.
int64_t RefOf(const TOpenedTable* table) {
  return int64_t(reinterpret_cast<intptr_t>(table));
}

// The enumerators are bit positions, not masks: a flag of value 3 is tested with the mask 8.
bool HasFlag(TTarvoJobFlags flags, TTarvoJobFlag flag) {
  return (flags & (1u << flag)) != 0;
}

// The parameter string as the opened tables key it: one character per byte.
QString ParamKey(TTarvoMessage* table, const TRvsParams* params) {
  // No parameters and an empty list must give the same key, or one table would be opened twice.
  const TRvsParams none;
  // Latin-1 gives one character per byte, so a field's Offset is also its position in the key;
  // ReloadQuotesWithParams cuts the key by it.
  return QString::fromLatin1(table->ConstructParamString(params ? params : &none, false));
}

// An Exception already holds its text as a QString; the text of other exceptions is read as UTF-8.
QString ErrorText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

// The principal takes slot 0 and the secondaries follow, so two secondaries give the slots 0, 1
// and 2. The slot number is the system index by which tables and jobs find their session. A null
// client keeps its empty slot, so that the indexes after it do not shift.
TJxtExecutor::TJxtExecutor(TUlsoSessionCoordinator* coordinator, TJxtClient* principal,
                           const std::vector<TJxtClient*>& secondary, TJxtClient* master)
    : fCoordinator(coordinator), fMaster(master) {
  fSessions.resize(secondary.size() + 1);
  fSessions[0].Client = principal;
  for (size_t i = 0; i < secondary.size(); ++i)
    fSessions[i + 1].Client = secondary[i];
  for (size_t i = 0; i < fSessions.size(); ++i) {
    TJxtClient* client = fSessions[i].Client;
    if (!client)
      continue;
    client->AttachExecutor(this, int(i));
    // The cache reports through the client's indicator, else the master session's.
    TStatusIndicator* indicator = client->Indicator();
    if (!indicator && fCoordinator && !fCoordinator->Sessions().empty())
      indicator = fCoordinator->Master()->Indicator();
    // Only secondaries ask the principal here, since slot 0 has just been asked for its own
    // indicator.
    if (!indicator && i > 0 && fSessions[0].Client)
      indicator = fSessions[0].Client->Indicator();
    if (!indicator && fMaster)
      indicator = fMaster->Indicator();
    // The client owns the cache from here on; CacheOf gets it back through TableCache.
    client->SetTableCache(
        std::make_unique<TJxtClientCache>(client, indicator, int(i), client->ID()));
  }
}

// Null for a null client and also for a table cache of another type, so callers check the result
// before they use it.
TJxtClientCache* TJxtExecutor::CacheOf(TJxtClient* client) {
  return client ? dynamic_cast<TJxtClientCache*>(client->TableCache()) : nullptr;
}

void TJxtExecutor::SaveSessionStore(TJxtClient* client) {
  // Each session writes its own tables: the others have saved theirs at their own disconnect,
  // which the master's waits for.
  if (TJxtClientCache* cache = CacheOf(client))
    cache->SaveSession(fOpenedTables);
}

// Sessions that never connected are skipped and do not count as a failure, so with none connected
// the result is true. The first failure ends the loop with false; what earlier sessions have
// written stays.
bool TJxtExecutor::SaveSessionMetadata(const QString& path) {
  for (const TSession& session : fSessions) {
    if (!session.Client || session.Client->ConnectCount() == 0)
      continue;
    TJxtClientCache* cache = CacheOf(session.Client);
    if (!cache)
      return false;
    try {
      cache->Cache().SaveInterface(path);
    } catch (const std::exception& e) {
      qWarning("session metadata not saved: %s", e.what());
      return false;
    }
  }
  return true;
}

void TJxtExecutor::RestoreOpenedTables(TJxtClient* client) {
  TJxtClientCache* cache = CacheOf(client);
  if (!cache)
    return;
  // A table whose file could not be used is loaded from the server with its parameters.
  for (std::unique_ptr<TOpenedTable>& table : cache->RestoreTables(fOpenedTables)) {
    TTarvoMessage* message = table->Message;
    // The entry keeps its parameters only as one packed string, so each input field's value is cut
    // out by name; OpenTable then builds the key again from these named values.
    TRvsParams params;
    for (int i = 0; i < message->Input.Count(); ++i) {
      const TTarvoField* field = message->Input.GetField(i);
      params.Add(field->Name(), Variant(table->GetParamValue(field->Name())));
    }
    OpenTable(client, message, &params, false, TTarvoJobDoneEvent(), tltLoad, 0);
  }
}

// Several sessions may have a table of the same name, so the owner is the one whose model holds
// this very TRvsTable object. Without such an owner the principal's cache is asked.
bool TJxtExecutor::LoadTableFromCache(TRvsTable* table) {
  TJxtClient* owner = nullptr;
  for (const TSession& session : fSessions) {
    if (session.Client && session.Client->Market() &&
        session.Client->Market()->Tables.FindMessage(table->Name()) &&
        session.Client->Market()->Tables.FindMessage(table->Name())->RvsTable == table)
      owner = session.Client;
  }
  TJxtClientCache* cache = CacheOf(owner ? owner : GetClient(0));
  return cache && cache->LoadTableFromCache(table);
}

// The clients are freed before their executor (the facade's order), so none is touched here.
TJxtExecutor::~TJxtExecutor() = default;

// Never returns null: an index out of range and an empty slot both throw, so callers use the
// result unchecked.
TJxtClient* TJxtExecutor::GetClient(int systemIndex) const {
  if (systemIndex < 0 || size_t(systemIndex) >= fSessions.size() ||
      !fSessions[size_t(systemIndex)].Client)
    throw EJxtError(QStringLiteral("Invalid system index %1").arg(systemIndex),
                    QStringLiteral("TJxtExecutor.GetClient"));
  return fSessions[size_t(systemIndex)].Client;
}

// Throws for a client outside the group. The reference points into fSessions, whose size is set in
// the constructor.
TJxtExecutor::TSession& TJxtExecutor::SessionOf(TJxtClient* client) {
  for (TSession& session : fSessions) {
    if (session.Client == client)
      return session;
  }
  throw EJxtError(QStringLiteral("Invalid client instance"),
                  QStringLiteral("TJXTExecutor.GetSystemIndex"));
}

// Empty slots are left out, so a position in this list equals the system index only when no slot
// before it is empty.
QStringList TJxtExecutor::SessionCodes() const {
  QStringList codes;
  for (const TSession& session : fSessions) {
    if (session.Client)
      codes << session.Client->ID();
  }
  return codes;
}

// Splits "CODE:TABLE" at the first colon: "A:B:C" gives the code A and the bare name B:C. A name
// without a colon belongs to the principal. Codes are compared without regard to case, and the
// group's own sessions come before the coordinator's.
TJxtClient* TJxtExecutor::ResolveName(const QString& name, QString& bare) const {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    bare = name;
    return GetClient(0);
  }
  bare = name.mid(colon + 1);
  const QString code = name.left(colon);
  for (const TSession& session : fSessions) {
    if (session.Client && session.Client->ID().compare(code, Qt::CaseInsensitive) == 0)
      return session.Client;
  }
  if (fCoordinator)
    return fCoordinator->Get(code);
  throw EJxtError(QStringLiteral("UlsoSessionCoordinator: session %1 is not found").arg(code),
                  QStringLiteral("TJxtExecutor.LoadTable"));
}

// ---- tables

TJxtClient* TJxtExecutor::ClientOf(TTarvoMessage* message, TJxtClient* fallback) const {
  // The client of the message's system index, when that client's model holds the message.
  const int systemIndex = message->SystemIndex();
  // The index alone is not enough when the message names its model: the client in that slot must
  // have the same model, otherwise the search by model below decides. A message without a model is
  // accepted by its index.
  if (systemIndex >= 0 && size_t(systemIndex) < fSessions.size()) {
    TJxtClient* client = fSessions[size_t(systemIndex)].Client;
    if (client && (!message->Market || client->Market() == message->Market))
      return client;
  }
  // A model that gives its tables no system index of their own: the client whose model it is.
  if (message->Market) {
    for (const TSession& session : fSessions) {
      if (session.Client && session.Client->Market() == message->Market)
        return session.Client;
    }
  }
  // Callers that must know whether the group owns the table pass null as the fallback; the others
  // get a client to work with.
  return fallback;
}

// Returns the opened table's reference, or 0 for a table the trading system does not know. Throws
// when the session has no model yet or the model has no such table.
int64_t TJxtExecutor::LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                                const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                                int64_t userRef) {
  QString bare;
  TJxtClient* client = ResolveName(tableName, bare);
  TTarvoIface* model = client->Market();
  if (!model)
    throw EJxtError(QStringLiteral("Metadata is not loaded or connection is not ready yet"),
                    QStringLiteral("TJxtExecutor.LoadTable"));
  TTarvoMessage* table = model->Tables.FindMessage(bare);
  if (!table)
    throw EJxtError(
        QStringLiteral("Table \"%1\" is not found on market \"%2\"").arg(bare, model->Name()),
        QStringLiteral("TJxtExecutor.LoadTable"));
  return OpenTable(client, table, params, complete, onDone, loadType, userRef);
}

// Ends in one of three ways: a local table is answered by OpenLocalTable, one already opening or
// opened is answered by a posted message, and otherwise a load job goes to the owner's queue. In
// the last two cases the entry's reference is returned, before onDone can report the outcome.
int64_t TJxtExecutor::OpenTable(TJxtClient* client, TTarvoMessage* table, const TRvsParams* params,
                                bool complete, const TTarvoJobDoneEvent& onDone,
                                TTableLoadType loadType, int64_t userRef) {
  // A view of a base table is the base table opened with the same parameters.
  while (table->BaseTable)
    table = table->BaseTable;
  // Looked up after the walk to the base table, since it is the base table's owner that loads it;
  // this may be another client than the one passed in.
  TJxtClient* target = ClientOf(table, client);
  if (table->NotKQTable)
    return OpenLocalTable(target, table, params, complete, onDone, loadType, userRef);

  auto job = std::make_unique<TTarvoLoadTableJob>(
      table, params, complete || table->Flags.Has(tmfCompleteOpen), loadType);
  job->SetOnDone(onDone);
  job->SetUserRef(userRef);

  const QString key = ParamKey(table, params);
  // An entry is identified by table name, parameter string and session together, so the same table
  // with other parameters is opened as a separate entry.
  TOpenedTable* opened = fOpenedTables.Find(table->Name(), key, target->SystemIndex());
  if (!opened) {
    auto added = std::make_unique<TOpenedTable>(table, table->Name(), key);
    // A negative default counts as 0, and 0 means the client's own interval, which is in seconds
    // while the entry's is in milliseconds: 5 becomes 5000.
    added->RefreshInterval = uint32_t(std::max<int32_t>(table->DefaultRefreshInterval, 0));
    if (added->RefreshInterval == 0)
      added->RefreshInterval = uint32_t(client->RefreshInterval() * 1000);
    added->Priority = uint32_t(std::max<int32_t>(table->DefaultPriority, 0));
    added->Session = target->SystemIndex();
    opened = added.get();
    fOpenedTables.AddTable(std::move(added));
  } else if (loadType != tltReload &&
             (opened->Status == tosOpening || opened->Status == tosOpened)) {
    // Asked for already: the job is answered here, without the server.
    // The job's code is what the client takes as the table's handle: the one it has (still
    // -1 while opening, which the client leaves alone).
    job->fViewId = RefOf(opened);
    job->fTableID = opened->ID;
    job->SetResult(true, opened->ID, QString(), QString());
    // Posted instead of called, so that the caller has the returned reference before its onDone
    // runs. The job's ownership goes with the message.
    PostMessage(target->Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(job.release()),
                ReleaseLParam<TTarvoJob>);
    return RefOf(opened);
  }
  // Reached by a new entry, by one neither opening nor opened, and by a reload, which asks the
  // server even for an open table. The reference in the job lets FindOpenedTable match the reply
  // to this entry.
  job->fViewId = RefOf(opened);
  // Opening from here on, also for the lookups below: a lookup table that looks back at this
  // one sees it opening instead of opening it again.
  opened->Status = tosOpening;
  bool waitExternal = false;
  // An information request does not wait for lookups, and before the first connect none are opened
  // from here. Otherwise the load is delayed while a lookup is not yet opened.
  if (loadType != tltInfoRequest && target->ConnectCount() >= 1 &&
      OpenLookupTables(target, table, waitExternal))
    job->DelayLoad(waitExternal);
  // Goes to the trading system (the answer above came from what was open already).
  job->fKQAccessed = true;
  target->JobQueue().Push(job.release());
  return RefOf(opened);
}

// Returns 0, since no TOpenedTable is made for such a table; CloseTable and ReloadTable do nothing
// when given 0.
int64_t TJxtExecutor::OpenLocalTable(TJxtClient* client, TTarvoMessage* table,
                                     const TRvsParams* params, bool complete,
                                     const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                                     int64_t userRef) {
  // The trading system does not know the table: its rows are the terminal's, kept in the
  // cache between sessions. The first load of a session reads them back; later loads find
  // them in the store.
  if (!table->NotKqLoadAttempted) {
    // Set before the reading, so that a load that fails or throws is not tried again at the next
    // open.
    table->NotKqLoadAttempted = true;
    // Only an empty table is filled from the cache, so rows already in the store are neither
    // doubled nor overwritten.
    if (table->RvsTable && table->RvsTable->Records()->Count() == 0)
      if (TJxtClientCache* cache = CacheOf(client))
        cache->LoadTableFromCache(table->RvsTable);
  }
  // Without a callback nobody waits for an answer, so no job is made.
  if (onDone) {
    // Answered here, as a table that is open already.
    auto job = std::make_unique<TTarvoLoadTableJob>(table, params, complete, loadType);
    job->SetOnDone(onDone);
    job->SetUserRef(userRef);
    job->SetResult(true, 0, QString(), QString());
    PostMessage(client->Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(job.release()),
                ReleaseLParam<TTarvoJob>);
  }
  return 0;
}

// Opens the lookup tables that are not open yet and returns whether any is still on its way;
// waitExternal tells whether one of those belongs to another session. OpenTable calls back here
// for a lookup's own lookups, and the recursion ends at tables already marked tosOpening.
bool TJxtExecutor::OpenLookupTables(TJxtClient* client, TTarvoMessage* table, bool& waitExternal) {
  bool pending = false;
  waitExternal = false;
  std::vector<TTarvoMessage*> seen;
  for (int i = 0; i < table->Lookups.Count(); ++i) {
    TTarvoMessage* lookup = table->Lookups.GetLookup(i)->LookupTable;
    // The check is on the lookup as listed, before the walk to its base. Two views of one base
    // both get past it, and the second then finds the base already opening.
    if (!lookup || lookup == table || std::find(seen.begin(), seen.end(), lookup) != seen.end())
      continue;
    seen.push_back(lookup);
    while (lookup->BaseTable)
      lookup = lookup->BaseTable;
    TJxtClient* owner = ClientOf(lookup, nullptr);
    if (!owner || !owner->Market())
      continue; // a table of a session outside the group: nothing to wait for here
    const int session = owner->SystemIndex();
    // Lookups are opened without parameters, so they are also searched for under the key of an
    // empty list.
    TOpenedTable* opened = fOpenedTables.Find(lookup->Name(), ParamKey(lookup, nullptr), session);
    if (!opened || (opened->Status != tosOpening && opened->Status != tosOpened)) {
      OpenTable(owner, lookup, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
      // Searched for again because OpenTable has added the entry. A local table gets none, so the
      // result is null and it is not waited for.
      opened = fOpenedTables.Find(lookup->Name(), ParamKey(lookup, nullptr), session);
    }
    if (opened && opened->Status != tosOpened) {
      // With one lookup opened, one opening in this session and one opening in another, both
      // results are true; without the last one waitExternal stays false.
      pending = true;
      waitExternal = waitExternal || owner != client;
    }
  }
  return pending;
}

// Carries on a load that waited for its lookup tables: checks them again and queues a new job with
// the old one's parameters, callback and references.
void TJxtExecutor::OpenDelayedTable(TJxtClient* client, TTarvoLoadTableJob* job) {
  auto* table = dynamic_cast<TTarvoMessage*>(job->TarvoMsg());
  TOpenedTable* opened = table ? FindOpenedTable(job) : nullptr;
  // Closed or forgotten while it waited: nothing to open.
  if (!opened || opened->Status != tosOpening)
    return;
  // The lookups of this session were queued before the table, so they are in by now; one of
  // another session may still be on its way, and is waited for again.
  bool waitExternal = false;
  const bool pending = OpenLookupTables(client, table, waitExternal);
  auto load =
      std::make_unique<TTarvoLoadTableJob>(table, job->Params(), job->Complete(), job->LoadType());
  load->SetOnDone(job->OnDone());
  load->SetUserRef(job->UserRef());
  // The same reference is kept, so that the reply finds the entry that has been opening since the
  // first request.
  load->fViewId = job->fViewId;
  load->fKQAccessed = true;
  // Lookups of this session do not hold the table back again, even if still pending, since their
  // jobs stand before it in the same queue.
  if (pending && waitExternal)
    load->DelayLoad(true);
  client->JobQueue().Push(load.release());
}

// Compares addresses and does not follow the reference, so one whose entry has been freed gives
// null and no freed memory is read.
TOpenedTable* TJxtExecutor::OpenedTable(int64_t viewInfo) const {
  if (viewInfo == 0)
    return nullptr;
  for (int i = 0; i < fOpenedTables.Count(); ++i) {
    if (RefOf(fOpenedTables.GetTable(i)) == viewInfo)
      return fOpenedTables.GetTable(i);
  }
  return nullptr;
}

// Accepts 0, which is what OpenLocalTable returns. An unknown reference stops a debug build at the
// assertion and is ignored in a release build.
void TJxtExecutor::CloseTable(int64_t viewInfo, bool preservePosition) {
  if (viewInfo == 0)
    return;
  TOpenedTable* opened = OpenedTable(viewInfo);
  Q_ASSERT_X(opened, "TJxtExecutor::CloseTable", "CloseTable called for invalid ViewInfo");
  if (opened)
    CloseOpenedTable(opened, preservePosition);
}

// With a server handle the entry is kept as tosClosed while the close job runs, and
// RemoveOpenedTable frees it later. Without a handle there is nothing to tell the server and the
// entry is freed here, so callers must not use the pointer afterwards. With preservePosition the
// entry and its status stay, and only the handle is given up.
void TJxtExecutor::CloseOpenedTable(TOpenedTable* opened, bool preservePosition) {
  // Kept before it is overwritten, because the close job still needs it. With the ID at -1,
  // SendRefresh skips the entry from now on.
  const int32_t handle = opened->ID;
  fOpenedTables.SetID(opened, -1);
  if (!preservePosition)
    opened->Status = tosClosed;
  if (handle >= 0) {
    TJxtClient* owner = opened->Message ? ClientOf(opened->Message, GetClient(0)) : GetClient(0);
    owner->JobQueue().Push(new TTarvoCloseTableJob(handle, RefOf(opened), preservePosition));
  } else if (!preservePosition) {
    fOpenedTables.RemoveThenFree(opened);
  }
}

// Each session gets a job object of its own, since a queue takes over the job it is given.
void TJxtExecutor::SelectBoards(const QString& boards) {
  for (const TSession& session : fSessions) {
    if (session.Client)
      session.Client->JobQueue().Push(new TTarvoSelectBoardsJob(boards));
  }
}

// Moves a view to other parameters and returns the reference of the table now open, which can
// differ from viewInfo. The message is taken from the entry first, because the entry may be freed
// before the new open.
int64_t TJxtExecutor::ReloadTable(int64_t viewInfo, const TRvsParams* params, bool closeIfUnused) {
  if (viewInfo == 0 || fOpenedTables.Count() == 0)
    return 0;
  TOpenedTable* opened = OpenedTable(viewInfo);
  Q_ASSERT_X(opened, "TJxtExecutor::ReloadTable", "ReloadTable called for invalid ViewInfo");
  if (!opened || !opened->Message)
    return 0;
  TTarvoMessage* table = opened->Message;
  TJxtClient* client = ClientOf(table, GetClient(0));
  TTarvoMessage* base = table;
  while (base->BaseTable)
    base = base->BaseTable;
  const QString key = ParamKey(base, params);
  // Such a table holds the rows of one parameter set at a time, because an update clears what was
  // there; order books are left out of this rule.
  const bool replacesRows = base->Flags.Has(tmfClearOnUpdate) && !base->Flags.Has(tmfOrderBook);
  const bool moves = opened->Params != key;
  // The old opening is given up when the caller asks for it, when the list has reached 10000
  // entries, or when the new rows will replace the old ones anyway.
  if (closeIfUnused || fOpenedTables.Count() > 9999 || (replacesRows && moves)) {
    int users = 0;
    if (TRvsTable* store = table->RvsTable; store && store->Views()) {
      for (int i = 0; i < store->Views()->Count(); ++i) {
        if (store->Views()->Items(i)->Info() == viewInfo)
          ++users;
      }
    }
    // One view is taken to be the caller's own, so the table is closed at 0 or 1 views and kept
    // from 2 on.
    if (users < 2)
      CloseOpenedTable(opened, false);
  }
  TTableLoadType loadType = tltLoad;
  if (replacesRows && moves) {
    // The new parameters may be open already while the store holds the rows of the old ones. A
    // plain load would then be answered in OpenTable without the server and the rows would not
    // come, so tltReload is used to get past that answer.
    TOpenedTable* target =
        fOpenedTables.Find(base->Name(), key, ClientOf(base, client)->SystemIndex());
    if (target && target->Status == tosOpened) {
      // Its server handle is given back first: the reload opens the table anew under the
      // same reference.
      CloseOpenedTable(target, true);
      loadType = tltReload;
    }
  }
  return OpenTable(client, table, params, false, TTarvoJobDoneEvent(), loadType, 0);
}

// Closes the openings that match the new parameters before the given field but differ from there
// on, then opens the new ones. With an offset of 4 and the new key "AAAA2222", "AAAA1111" is
// closed, while "BBBB1111" and "AAAA2222" stay. Returns 0 when the model, the table or the field
// is missing.
int64_t TJxtExecutor::ReloadQuotesWithParams(const QString& tableName, const QString& fieldName,
                                             const TRvsParams* params) {
  TJxtClient* principal = GetClient(0);
  TTarvoIface* model = principal->Market();
  TTarvoMessage* table = model ? model->Tables.FindMessage(tableName) : nullptr;
  const TTarvoField* field = table ? table->Input.FindField(fieldName) : nullptr;
  if (!field)
    return 0;
  const QString head = ParamKey(table, params).left(field->Offset);
  const QString full = ParamKey(table, params);
  const int session = ClientOf(table, principal)->SystemIndex();
  // Runs from the end because closing an entry without a server handle removes it from the list.
  for (int i = fOpenedTables.Count() - 1; i >= 0; --i) {
    TOpenedTable* opened = fOpenedTables.GetTable(i);
    // The same quotes with other values from the field on; the same ones stay open.
    if (opened->Session == session && opened->Status != tosClosed &&
        opened->TableName.compare(table->Name(), Qt::CaseInsensitive) == 0 &&
        opened->Params.left(field->Offset) == head && opened->Params != full)
      CloseOpenedTable(opened, false);
  }
  return OpenTable(principal, table, params, false, TTarvoJobDoneEvent(), tltLoad, 0);
}

void TJxtExecutor::ClearTableForParams(TRvsTable* table, const TRvsParams* params) {
  if (!table)
    return;
  TParamsFilter filter(table);
  filter.Setup(params);
  // Frozen once for the whole loop; the guard's destructor releases the controls again even when
  // matching or deleting throws.
  table->FreezeControls();
  struct TUnlock {
    TRvsTable* table;
    ~TUnlock() { table->UnlockControls(); }
  } unlock{table};
  // From the end: deleting a row moves the ones after it.
  for (int i = table->Records()->Count() - 1; i >= 0; --i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (filter.Match(row))
      row->Delete();
  }
}

// Blank names are dropped first, so a list of blanks counts as no exclusion at all, and then every
// offline entry flagged tmfSecSensitive goes.
void TJxtExecutor::ClearBoardSensitiveData(const QStringList& excludedBoards) {
  QStringList boards;
  for (const QString& board : excludedBoards) {
    if (!board.trimmed().isEmpty())
      boards << board.trimmed();
  }
  if (auto* cache = dynamic_cast<TJxtClientCache*>(GetClient(0)->TableCache()))
    cache->Cache().SetExcludedBoards(boards);
  for (int i = fOpenedTables.Count() - 1; i >= 0; --i) {
    TOpenedTable* opened = fOpenedTables.GetTable(i);
    const TTarvoMessage* message = opened->Message;
    // Only entries still offline are dropped; those opening or opened in this session stay.
    if (opened->Status != tosOffline || !message || !message->Flags.Has(tmfSecSensitive))
      continue;
    // With boards excluded, a table that has a board column keeps the other boards' rows.
    if (!boards.isEmpty() && message->Output.SecBoard)
      continue;
    fOpenedTables.RemoveThenFree(opened);
  }
}

// Null for an unknown reference, an entry without a message and a name that is not an input field.
Variant TJxtExecutor::GetOpenedTableParam(int64_t viewId, const QString& name) const {
  const TOpenedTable* opened = OpenedTable(viewId);
  const TTarvoField* field =
      opened && opened->Message ? opened->Message->Input.FindField(name) : nullptr;
  if (!field)
    return Variant::Null();
  const QString text = opened->GetParamValue(name);
  // Whole numbers stand zero-padded in the parameter string.
  bool number = false;
  // In an integer field "000042" becomes the number 42. Text that does not parse, such as blanks,
  // is returned as it stands, and so is the text of fields of other types, whose leading zeros may
  // matter.
  const qlonglong value = text.toLongLong(&number);
  if (field->DataType == ftInteger && number)
    return Variant(value);
  return Variant(text);
}

void TJxtExecutor::UpdateValueSetFlags(TValueSets* sets) {
  TJxtClient* principal = GetClient(0);
  TTarvoIface* model = principal->Market();
  if (!sets || !model)
    return;
  TRvsMarketTypes markets = 0;
  try {
    markets = principal->MarketType();
  } catch (const EJxtError&) {
    // not known before the first connect: the plain securities set
  }
  // A single derivatives or commodity bit is enough to choose the vstFoSecTypes set, even when the
  // session has other markets too.
  const bool futures = (markets & (MarketBit(mktFO) | MarketBit(mktCommodity))) != 0;
  TValueSet* securities = sets->GetSet(futures ? vstFoSecTypes : vstSecs);
  if (!securities)
    return;
  // The list is emptied once, before the loop, because many tables add to the same securities set;
  // the model's securities table goes first, with its own flag.
  securities->ClearWholeList();
  if (model->SecTable)
    UpdateValueSetFlag(model->SecTable->RvsTable, securities, true);
  for (int i = 0; i < model->Tables.Count(); ++i) {
    TTarvoMessage* table = model->Tables.GetMessage(i);
    if (table == model->SecTable || !table->RvsTable)
      continue;
    // A set named after the table wins. Failing that, a table with a SECCODE column counts towards
    // the securities, and any other table is passed on with a null set.
    TValueSet* set = nullptr;
    for (int s = 0; s < sets->Count() && !set; ++s) {
      if (sets->GetByIndex(s)->TableName().compare(table->Name(), Qt::CaseInsensitive) == 0)
        set = sets->GetByIndex(s);
    }
    if (!set && table->RvsTable->Columns()->FindColumn(QStringLiteral("SECCODE")))
      set = securities;
    UpdateValueSetFlag(table->RvsTable, set, false);
  }
}

void TJxtExecutor::LoadExtData(const QString& dataSetId, const QString& fileId,
                               const TTarvoJobDoneEvent& onDone, int64_t userRef, uint32_t offset,
                               uint32_t size) {
  auto job = std::make_unique<TTarvoExtDataJob>(dataSetId, fileId, offset, size);
  job->SetOnDone(onDone);
  job->SetUserRef(userRef);
  (fMaster ? fMaster : GetClient(0))->JobQueue().Push(job.release());
}

// The job's own reference comes first. A job without one, or whose entry has been freed, is
// matched by table name, parameters and session instead.
TOpenedTable* TJxtExecutor::FindOpenedTable(TTarvoLoadTableJob* job) {
  if (TOpenedTable* opened = OpenedTable(job->fViewId))
    return opened;
  auto* table = dynamic_cast<TTarvoMessage*>(job->TarvoMsg());
  if (!table)
    return nullptr;
  TJxtClient* owner = ClientOf(table, nullptr);
  return fOpenedTables.Find(table->Name(), ParamKey(table, job->Params()),
                            owner ? owner->SystemIndex() : table->SystemIndex());
}

void TJxtExecutor::CloseOpenedTable(TTarvoLoadTableJob* job) {
  if (TOpenedTable* opened = FindOpenedTable(job))
    CloseOpenedTable(opened, false);
}

void TJxtExecutor::RemoveOpenedTable(int64_t userRef) {
  if (TOpenedTable* opened = OpenedTable(userRef)) {
    // A table opened again while its close was under way is no longer tosClosed, so its entry must
    // survive the end of the old close job.
    if (opened->Status == tosClosed)
      fOpenedTables.RemoveThenFree(opened);
  }
}

void TJxtExecutor::ForgetSessionTables(TJxtClient* client) {
  // The server's handles die with the session; the tables are opened again on the next
  // connect.
  for (int i = fOpenedTables.Count() - 1; i >= 0; --i) {
    TOpenedTable* opened = fOpenedTables.GetTable(i);
    // Entries without a message belong to no model and are removed with whichever session comes
    // first.
    if (opened->Message && ClientOf(opened->Message, nullptr) != client)
      continue;
    fOpenedTables.RemoveThenFree(opened);
  }
  // The pointer refers to a transaction of this session's model and must not carry over to the
  // next connect, where it would limit the first refresh to the tables it affects.
  SessionOf(client).EmergentTable = nullptr;
}

int64_t TJxtExecutor::LoadTable(TJxtClient* client, TTarvoMessage* table, const TRvsParams* params,
                                TTableLoadType loadType) {
  return OpenTable(client, table, params, false, TTarvoJobDoneEvent(), loadType, 0);
}

// ---- refreshes

void TJxtExecutor::RefreshIfDue(TJxtClient* client, double interval) {
  const TSession& session = SessionOf(client);
  // A refresh may go 50 ms early: an interval of 1 second is due after 950 ms. Intervals under 50
  // ms give 0, which is due on every call.
  const auto due = uint32_t(std::max(0.0, interval * 1000 - 50));
  // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 it
  // gives 16. After a failed refresh the interval is not waited for.
  if (!session.RefreshFailed && JxtTickCount() - session.LastRefreshTime < due)
    return;
  RefreshOpenedTables(client, true);
}

// Makes the next RefreshIfDue send regardless of the interval, and HandleRefreshJobDone as soon as
// a complete reply is in.
void TJxtExecutor::MarkRefreshPending(TJxtClient* client) {
  SessionOf(client).RefreshFailed = true;
}

namespace {

// The later of two millisecond ticks, by their age at `now` (ticks wrap): a follow-up never
// takes a stamp back behind a refresh sent after the one it belongs to.
uint32_t LaterTick(uint32_t now, uint32_t stamp, uint32_t sentAt) {
  // At now 1000 and sentAt 700, a stamp of 900 is younger and stays, while a stamp of 500 gives
  // way to 700.
  return now - sentAt <= now - stamp ? sentAt : stamp;
}

} // namespace

void TJxtExecutor::RefreshOpenedTables(TJxtClient* client, bool regular) {
  SendRefresh(client, regular, JxtTickCount());
}

// Sends one refresh job for the due tables of one session. `sentAt` is the time to stamp, which
// for a follow-up is that of the refresh it continues.
void TJxtExecutor::SendRefresh(TJxtClient* client, bool regular, uint32_t sentAt) {
  // Returns before any stamp is moved, so the refresh is still due once the session is connected.
  if (!client->ConnectAttempted() || client->State() != mcsConnected || client->FatalError())
    return;
  TSession& session = SessionOf(client);
  const uint32_t now = JxtTickCount();
  const int systemIndex = client->SystemIndex();
  // Set by RequestEmergentRefresh and used for one refresh. It picks the opened tables the
  // transaction affects, due or not, and leaves all stamps alone, so the regular refresh keeps its
  // time.
  TTarvoMessage* emergent = session.EmergentTable;
  std::vector<TOpenedTable*> due;
  for (int i = 0; i < fOpenedTables.Count(); ++i) {
    TOpenedTable* opened = fOpenedTables.GetTable(i);
    if (opened->ID < 0)
      continue;
    // Only the tables of this session's model: the handles are the session's own.
    if (!opened->Message || ClientOf(opened->Message, nullptr) != client)
      continue;
    if (emergent) {
      if (opened->Status == tosOpened && emergent->AffectsTable(opened->Message))
        due.push_back(opened);
    } else if (opened->IsActive(now, nullptr, opened->Message->SystemIndex())) {
      due.push_back(opened);
    }
  }
  if (!due.empty()) {
    // A regular refresh starts the count again, so follow-ups are numbered 1, 2, 3 and so on
    // within one refresh.
    if (regular)
      session.RefreshRound = 0;
    else
      ReorderFollowUp(due, ++session.RefreshRound);
    auto job = std::make_unique<TTarvoRefreshJob>(systemIndex, client->Thread()->LastOpenTableJob(),
                                                  int(due.size()));
    job->SetRefreshTime(sentAt);
    for (TOpenedTable* table : due) {
      // The handle also serves as the packet's reference, by which HandleRefreshJobDone finds the
      // entry again.
      job->AddTable(table->ID, table->ID);
      if (!emergent)
        table->LastRefresh = LaterTick(now, table->LastRefresh, sentAt);
    }
    // When the queue does not take the job, the session stays marked as failed and the next
    // RefreshIfDue tries again without waiting.
    session.RefreshFailed = !client->JobQueue().Push(job.release());
  }
  // Moved even when no table was due, so that an idle session also waits one interval before it
  // looks through the list again.
  if (!emergent)
    session.LastRefreshTime = LaterTick(now, session.LastRefreshTime, sentAt);
  else
    session.EmergentTable = nullptr;
}

// Varies the order of the tables from one follow-up to the next, by the round number, so that the
// same table does not stand first in each of them. No table is added or dropped.
void TJxtExecutor::ReorderFollowUp(std::vector<TOpenedTable*>& due, int round) {
  auto last = [&](TTarvoTableType type) -> int {
    for (int i = int(due.size()) - 1; i >= 0; --i) {
      if (due[size_t(i)]->Message && due[size_t(i)]->Message->TableType == type)
        return i;
    }
    return -1;
  };
  // Each moved table goes behind those not moved, in the order they had.
  auto moveToEnd = [&](const std::vector<TOpenedTable*>& moved) {
    std::vector<TOpenedTable*> kept;
    for (TOpenedTable* table : due) {
      if (std::find(moved.begin(), moved.end(), table) == moved.end())
        kept.push_back(table);
    }
    for (TOpenedTable* table : due) {
      if (std::find(moved.begin(), moved.end(), table) != moved.end())
        kept.push_back(table);
    }
    due = std::move(kept);
  };
  const int orders = last(tttOrders);
  const int trades = last(tttTrades);
  // Odd rounds swap the last orders table with the last trades table; even rounds keep the order
  // of the list.
  if (round % 2 == 1 && orders >= 0 && trades >= 0)
    std::swap(due[size_t(orders)], due[size_t(trades)]);
  if (round % 7 == 0) {
    std::vector<TOpenedTable*> moved;
    // The positions are looked up anew because the swap may have changed them. In round 7 the list
    // orders, trades, X first becomes trades, orders, X and then X, trades, orders.
    for (const int index : {last(tttOrders), last(tttTrades)}) {
      if (index >= 0)
        moved.push_back(due[size_t(index)]);
    }
    moveToEnd(moved);
  }
  // Tables with more data still to come go behind the others, so that a long one does not hold up
  // the rest. Each 49th round leaves them in place, which lets them come forward now and then.
  if (round % 49 != 0) {
    std::vector<TOpenedTable*> moved;
    for (TOpenedTable* table : due) {
      if (table->LoadingInProgress)
        moved.push_back(table);
    }
    moveToEnd(moved);
  }
}

// Returns whether the reply was complete; a job without data counts as complete and changes
// nothing. Handles replies to table loads as well as to refreshes.
bool TJxtExecutor::HandleRefreshJobDone(TJxtClient* client, TTarvoJob* job) {
  if (!job->TarvoData())
    return true;
  const bool allDataGot = job->AllDataGot();
  if (allDataGot) {
    if (job->JobType() == tjtRefresh) {
      for (const TRefreshInfo& info : static_cast<TTarvoRefreshJob*>(job)->Packet()) {
        // The table may have been closed while the refresh was under way; its handle is then no
        // longer found and it is passed over.
        if (TOpenedTable* opened = fOpenedTables.FindByID(info.Ref, client->SystemIndex()))
          opened->LoadingInProgress = false;
      }
    } else if (auto* load = dynamic_cast<TTarvoLoadTableJob*>(job)) {
      if (TOpenedTable* opened = FindOpenedTable(load))
        opened->LoadingInProgress = false;
    }
    // A refresh that could not be queued, or was marked pending meanwhile, is made up for now that
    // this reply is complete.
    if (SessionOf(client).RefreshFailed)
      RefreshOpenedTables(client, true);
  } else {
    // More is pending for the tables of this reply: they are due for the follow-up at once,
    // not only when their interval has passed again, until a reply brings the rest. The
    // follow-up belongs to the refresh that asked for it and stamps that refresh's time, so
    // that the next regular refresh comes one interval after it and not after the last page
    // of a long reply: under load the view of the market would otherwise fall behind by a
    // whole interval for every follow-up.
    uint32_t sentAt = JxtTickCount();
    if (job->JobType() == tjtRefresh) {
      auto* refresh = static_cast<TTarvoRefreshJob*>(job);
      // With a refresh sent at 1000 ms, its reply in at 1400 and an interval of 1 second, the next
      // regular refresh stays due at 1950; stamping the time of the reply would move it to 2350.
      sentAt = refresh->RefreshTime();
      for (const TRefreshInfo& info : refresh->Packet()) {
        if (TOpenedTable* opened = fOpenedTables.FindByID(info.Ref, client->SystemIndex()))
          opened->LoadingInProgress = true;
      }
    }
    SendRefresh(client, false, sentAt);
  }
  return allDataGot;
}

// Only notes the transaction and returns true; the refresh itself is sent by the next SendRefresh
// for this client. Failed jobs, jobs without the flag and transactions that affect no tables
// return false.
bool TJxtExecutor::RequestEmergentRefresh(TJxtClient* client, TTarvoExecuteJob* job,
                                          double interval) {
  auto* transaction = dynamic_cast<TTarvoMessage*>(job->TarvoMsg());
  if (!job->Success() || !HasFlag(job->Flags(), mjfEmergentRefresh) || !transaction ||
      !transaction->AffectsTables())
    return false;
  TSession& session = SessionOf(client);
  // Close to the regular refresh no extra one is made: with an interval of 1 second, from 800 ms
  // after the last one, the regular refresh brings the changes soon enough.
  if (double(JxtTickCount() - session.LastRefreshTime) >= interval * 1000 - 200)
    return false;
  session.EmergentTable = transaction;
  return true;
}

// ---- transactions

TRvsRecord* TJxtExecutor::LogTransaction(TJxtClient* client, TTarvoMessage* transaction,
                                         const TRvsParams* params) {
  TJxtClient* master =
      fCoordinator && !fCoordinator->Sessions().empty() ? fCoordinator->Master() : GetClient(0);
  // All sessions log into one table: that of the coordinator's first session, or of the
  // principal's main store when there is no coordinator with sessions.
  TRvsStore* store = fCoordinator && !fCoordinator->Sessions().empty()
                         ? fCoordinator->Sessions().front()->Store
                         : master->MainStore();
  TRvsTable* table = store ? store->FindTable(QStringLiteral("SYS_TRANSLOG")) : nullptr;
  if (!table)
    throw EJxtError(QStringLiteral("Table \"SYS_TRANSLOG\" is not found"),
                    QStringLiteral("TJxtExecutor.LogTransaction"));
  // The rows kept from earlier sessions come first, so that the numbers go on from them.
  if (TTarvoIface* model = master->Market())
    if (TTarvoMessage* message = model->Tables.FindMessage(table->Name());
        message && message->RvsTable == table && !message->NotKqLoadAttempted)
      OpenTable(master, message, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  if (fTransLog.Table() != table)
    fTransLog.SetTable(table);
  // The time comes from the master's clock, whichever session sends the transaction, so the rows
  // of all sessions follow one clock. Until that clock has a time, the value is an empty one.
  const TDateTime clock =
      master->SystemDateTime().HasTime() ? master->SystemDateTime().SystemDateTime() : TDateTime();
  return fTransLog.LogTransaction(client->ID(), transaction->Name(), params, clock);
}

// A refusal in demo mode, an unknown transaction, a missing model or bad parameters do not throw
// to the caller; they become a failed job. LogTransaction stands outside the try block, so a
// missing log table does throw. A null client means the principal.
void TJxtExecutor::Execute(const QString& transName, const TRvsParams* params,
                           const TTarvoJobDoneEvent& onDone, int64_t userRef, TTarvoJobFlags flags,
                           TJxtClient* client) {
  TJxtClient* session = client ? client : GetClient(0);
  TTarvoIface* model = session->Market();
  TTarvoMessage* transaction = model ? model->Transactions.FindMessage(transName) : nullptr;
  // Stays null for an unknown transaction and for mjfDoNotLog, so the job then has no log row.
  TRvsRecord* row = nullptr;
  if (transaction && !HasFlag(flags, mjfDoNotLog))
    row = LogTransaction(session, transaction, params);

  QByteArray paramString;
  QString refusal;
  try {
    if (IsDemoMode())
      CheckDemoMode(transName, true);
    if (transaction) {
      const TRvsParams none;
      paramString = transaction->ConstructParamString(params ? params : &none, false);
    } else if (model) {
      throw EJxtError(QStringLiteral("Transaction \"%1\" is not found on market \"%2\"")
                          .arg(transName, model->Name()),
                      QStringLiteral("TJxtExecutor.Execute"));
    } else {
      throw EJxtError(
          QStringLiteral("Metadata is not loaded or connection is not ready yet"),
          QStringLiteral("TJxtExecutor.Execute(sys_idx=%1)").arg(session->SystemIndex()));
    }
  } catch (const std::exception& e) {
    // From here on a non-empty text is the only sign of a refusal, so an empty message must be
    // replaced, or the job would go out as if accepted.
    refusal = ErrorText(e);
    if (refusal.isEmpty())
      refusal = QStringLiteral("Transaction refused");
  }

  // Without a transaction one of the two throws above has run, so a job from CreateFailed always
  // has a refusal text for CancelTransaction.
  std::unique_ptr<TTarvoExecuteJob> job =
      transaction ? std::make_unique<TTarvoExecuteJob>(transaction, paramString, row, params, flags)
                  : TTarvoExecuteJob::CreateFailed(transName, params, flags);
  job->SetTransLogSerial(fTransLog.SerialOf(row));
  // A password change: the other sessions and later logons take the new password.
  if (transaction && params &&
      transName.compare(QLatin1String("CHANGE_PASSWORD"), Qt::CaseInsensitive) == 0)
    if (const TRvsParam* newPassword = params->Find(QStringLiteral("NEWPW")))
      job->SetNewPassword(VarToStr(newPassword->Value()));
  // The cancelled job is still queued below with its callback and user reference, so the caller
  // gets its answer by the same path as for an accepted one.
  if (!refusal.isEmpty())
    fTransLog.CancelTransaction(job.get(), refusal);
  job->SetUserRef(userRef);
  job->SetOnDone(onDone);
  TJxtClient* target = transaction ? ClientOf(transaction, session) : session;
  target->JobQueue().Push(job.release());
}

void TJxtExecutor::Execute(TJxtClient* client, TTarvoMessage* transaction,
                           const TRvsParams* params) {
  // Only the name is passed on, and the transaction is looked up again in the given client's
  // model.
  Execute(transaction->Name(), params, TTarvoJobDoneEvent(), 0, 0, client);
}

void TJxtExecutor::CompleteTransaction(TJxtClient* /*client*/, TTarvoExecuteJob* job) {
  fTransLog.LogTransactionResult(job);
}

void TJxtExecutor::PropagatePasswordChange(TJxtClient* client, const QString& newPassword) {
  // Only the principal's change spreads; the changes sent to the other sessions below therefore
  // cannot start another round.
  if (client != GetClient(0))
    return;
  client->RegisterConnectParam(QStringLiteral("Password"), newPassword, true);
  TRvsParams params;
  params.Add(QStringLiteral("CURRENTPW"), Variant(newPassword));
  params.Add(QStringLiteral("NEWPW"), Variant(newPassword));
  // With mjfDoNotLog, Execute makes no log row, so the passwords in these parameters are not
  // written to SYS_TRANSLOG by it.
  const auto flags =
      TTarvoJobFlags((1u << mjfNotWaitable) | (1u << mjfSilent) | (1u << mjfDoNotLog));
  for (size_t i = 1; i < fSessions.size(); ++i) {
    TJxtClient* other = fSessions[i].Client;
    if (!other || !other->IsConnectParamsConfigured())
      continue;
    // The other engines know the user by the same password: a session that logs on later (the
    // clearing engine after a change offered at the logon) or logs on again sends the new one.
    other->RegisterConnectParam(QStringLiteral("Password"), newPassword, true);
    if (other->ConnectEstablished())
      Execute(QStringLiteral("CHANGE_PASSWORD"), &params, TTarvoJobDoneEvent(), 0, flags, other);
  }
}
