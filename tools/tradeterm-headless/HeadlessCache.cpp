#include "tools/tradeterm-headless/HeadlessCache.h"

THeadlessCache::THeadlessCache(TJxtClient* client, const QString& folder)
    : fClient(client), fFolder(folder), fCache(nullptr, client->SystemIndex(), client->ID()) {}

IJxtTableCache::TCachedSession THeadlessCache::CachedSession(const QStringList& connectParams,
                                                             bool useCachedData) {
  const TJxtSnapshot& snapshot = fCache.OpenCache(connectParams, useCachedData, fFolder, fFolder);
  return {snapshot.SessionID(), snapshot.Snapshot(), snapshot.Reason()};
}

void THeadlessCache::SaveSnapshot(const QByteArray& snapshot) {
  // The session and the user the snapshot belongs to: a later connect of another user, or to
  // a new trading session, does not take it.
  QByteArray interfaceData = fCache.Metadata().InterfaceData;
  QByteArray serverInfo = fCache.Metadata().ServerInfo;
  fCache.TakeSessionData(interfaceData, serverInfo, fClient->SessionID(), fClient->UserId(),
                         fClient->FirmId());
  fCache.SetSnapshot(snapshot);
  fCache.SaveSnapshot(fFolder);
  fSnapshotSaved = true;
}

void THeadlessCache::SaveStructure(const QByteArray& /*buffer*/, int /*version*/) {
  // The structure is read from the server at every connect; nothing is kept of it.
}

void THeadlessCache::DeleteSessionFiles() {
  fCache.DeleteSnapshotFiles(fFolder);
}
