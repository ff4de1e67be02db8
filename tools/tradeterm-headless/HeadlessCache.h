#pragma once
// The table cache of one session of the headless driver: the session client's cache
// partner over the core's table cache, in one folder of the driver's choosing. At a
// disconnect the client library's snapshot of the session is written there; the next connect
// of the same user hands it back, so the library resumes the session (its sequence numbers
// and table cookies) instead of starting a new one. GUI thread only.

#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtTableCache.h"

#include <QString>

class THeadlessCache : public IJxtTableCache {
 public:
  // `client` is the session the cache belongs to; it outlives the cache (it owns it).
  THeadlessCache(TJxtClient* client, const QString& folder);

  TCachedSession CachedSession(const QStringList& connectParams, bool useCachedData) override;
  void SaveSnapshot(const QByteArray& snapshot) override;
  void SaveStructure(const QByteArray& buffer, int version) override;
  void SaveTables() override {}
  void DeleteSessionFiles() override;
  bool WorksOffline() const override { return false; }

  // Whether a snapshot has been written in this run.
  bool SnapshotSaved() const { return fSnapshotSaved; }

 private:
  TJxtClient* fClient;
  QString fFolder;
  TJxtTableCache fCache;
  bool fSnapshotSaved = false;
};
