/*
 * Connects one client to its table cache: a connect opens the cached session, a disconnect writes
 * the snapshot, tables, table list and interface files, and a later restore lists the tables again
 * and fills them from their files. CachedSession has to run first, because the folders it hands to
 * OpenCache are what Active, and through it saving and restoring tables, depend on. Standard
 * exceptions caught here become a reason text or a status line, so the caller goes on without the
 * cache.
 */
#include "Core/Session/zoJxtClientCache.h"

#include "Core/Session/zoJxtOptions.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCoreApplication>

namespace {

// The first line whose name matches, ignoring case, wins; a line with nothing before its equals
// sign is skipped. Only the first equals sign splits, so "UserID = a=b" gives "a=b". No match
// gives an empty string.
QString ConnectParamValue(const QStringList& params, const QString& name) {
  for (const QString& line : params) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

QString ErrorText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

TJxtClientCache::TJxtClientCache(TJxtClient* client, TStatusIndicator* indicator, int systemIndex,
                                 const QString& engineID)
    : fClient(client), fIndicator(indicator), fCache(indicator, systemIndex, engineID) {
  fFolderSource = [](const QString& user) -> std::optional<TFolders> {
    const std::optional<TUserCacheFolders> folders = UserCacheFolders(user);
    if (!folders)
      return std::nullopt;
    return TFolders{folders->Session, folders->Global};
  };
  // The callback captures this, so the object has to stay at its address while fCache can call it.
  // A table without a message in the market, or a client without a market, is passed over
  // silently.
  fCache.OnTableLoaded = [this](TRvsTable* table) {
    TTarvoIface* market = fClient->Market();
    if (TTarvoMessage* message = market ? market->Tables.FindMessage(table->Name()) : nullptr)
      fClient->TableLoaded(message);
  };
}

void TJxtClientCache::Report(const QString& text) const {
  qWarning("table cache %s: %s", qPrintable(fCache.EngineID()), qPrintable(text));
  if (fIndicator)
    fIndicator->ShowStatus(text);
}

IJxtTableCache::TCachedSession TJxtClientCache::CachedSession(const QStringList& connectParams,
                                                              bool useCachedData) {
  TCachedSession session;
  try {
    std::optional<TFolders> folders;
    // A connection with its own OfflinePath never asks for the user's folders: OpenCache then gets
    // two empty folder names, the same as for a user who has none.
    if (ConnectParamValue(connectParams, QStringLiteral("OfflinePath")).isEmpty() && fFolderSource)
      folders = fFolderSource(ConnectParamValue(connectParams, QStringLiteral("UserID")));
    const TFolders where = folders.value_or(TFolders());
    const TJxtSnapshot& snapshot =
        fCache.OpenCache(connectParams, useCachedData, where.Session, where.Global);
    session.SessionID = snapshot.SessionID();
    session.Snapshot = snapshot.Snapshot();
    session.Reason = snapshot.Reason();
  } catch (const std::exception& e) {
    // A cache that cannot be opened is no cache: the connect loads from the server.
    session = TCachedSession();
    session.Reason = ErrorText(e);
  }
  return session;
}

bool TJxtClientCache::SavingAllowed() {
  return Active() && fCache.CheckCachingAllowed(CacheTablesOption(), QCoreApplication::arguments());
}

void TJxtClientCache::SaveSnapshot(const QByteArray& snapshot) {
  if (!SavingAllowed())
    return;
  try {
    fCache.SetSnapshot(snapshot);
    fCache.SaveSnapshot(fCache.RvsCacheFolder());
  } catch (const std::exception& e) {
    Report(ErrorText(e));
  }
}

void TJxtClientCache::SaveStructure(const QByteArray& buffer, int /*version*/) {
  // TakeSessionData works on local copies, so the caller's buffer stays unchanged whatever happens
  // to the arguments.
  QByteArray structure = buffer;
  QByteArray serverInfo;
  fCache.TakeSessionData(structure, serverInfo, fClient->SessionID(), fClient->UserId(),
                         fClient->FirmId());
}

void TJxtClientCache::SaveTables() {
  if (IJxtExecutor* executor = fClient->Executor())
    SaveSession(executor->OpenedTables());
}

bool TJxtClientCache::SaveSession(const TTableList& tables) {
  if (!SavingAllowed())
    return false;
  const QString& folder = fCache.RvsCacheFolder();
  // A failure here does not end the save: the table list and interface are still written, and only
  // the result turns false.
  bool ok =
      fCache.SaveTables(fClient->Market(), &tables, folder, folder, fCache.GlobalCacheFolder());
  if (!ok)
    Report(fCache.LastError());
  try {
    fCache.SaveTableList(tables, folder);
    fCache.SaveInterface(folder);
  } catch (const std::exception& e) {
    Report(ErrorText(e));
    ok = false;
  }
  return ok;
}

void TJxtClientCache::DeleteSessionFiles() {
  if (Active())
    fCache.DeleteSnapshotFiles(fCache.RvsCacheFolder());
}

std::vector<std::unique_ptr<TOpenedTable>> TJxtClientCache::RestoreTables(TTableList& tables) {
  std::vector<std::unique_ptr<TOpenedTable>> failed;
  TTarvoIface* market = fClient->Market();
  if (!Active() || !market)
    return failed;
  const QString& folder = fCache.RvsCacheFolder();
  try {
    fCache.LoadTableList(tables, market, folder, true);
  } catch (const std::exception& e) {
    Report(ErrorText(e));
    // What was listed before the failure is not to be trusted either.
    for (int i = tables.Count() - 1; i >= 0; --i) {
      TOpenedTable* table = tables.GetTable(i);
      if (table->Session == fCache.SystemIndex() && table->Status == tosOffline)
        tables.RemoveThenFree(table);
    }
    return failed;
  }
  // The candidates are collected first, since the loop below removes and adds entries and would
  // upset an index running over the same list.
  std::vector<TOpenedTable*> offline;
  for (int i = 0; i < tables.Count(); ++i) {
    TOpenedTable* table = tables.GetTable(i);
    if (table->Session == fCache.SystemIndex() && table->Status == tosOffline && table->Message)
      offline.push_back(table);
  }
  for (TOpenedTable* table : offline) {
    // From here entry owns the table, which keeps the raw pointer valid until entry goes either to
    // failed or back into the list.
    std::unique_ptr<TOpenedTable> entry = tables.Remove(table);
    if (!fCache.LoadCachedTable(table->Message, folder, true)) {
      if (!fCache.LastError().isEmpty())
        Report(fCache.LastError());
      failed.push_back(std::move(entry));
      continue;
    }
    // The restored session still knows the handle: refreshes go on from the cached rows.
    const TTarvoMessage* message = table->Message;
    // A negative default counts as 0, and 0 falls back to the client's own interval times 1000: an
    // interval of 5 becomes 5000. These fields are set before AddTable, so that it places the
    // entry by its final values.
    table->RefreshInterval = uint32_t(std::max<int32_t>(message->DefaultRefreshInterval, 0));
    if (table->RefreshInterval == 0)
      table->RefreshInterval = uint32_t(fClient->RefreshInterval() * 1000);
    table->Priority = uint32_t(std::max<int32_t>(message->DefaultPriority, 0));
    table->Status = tosOpened;
    table->LastRefresh = 0;
    tables.AddTable(std::move(entry)); // again, at its place in the refresh order
  }
  return failed;
}

bool TJxtClientCache::LoadTableFromCache(TRvsTable* table) {
  return Active() && fCache.LoadTableFromCache(fClient->Market(), table);
}
