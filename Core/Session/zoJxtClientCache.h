#pragma once
// The table cache of one session client: the client's view of its cache (the cached session
// a connect may restore, the snapshot, structure and tables saved at disconnect) carried out
// by a TJxtTableCache in the user's cache folders. The executor attaches one to each of its
// clients and restores the opened tables from it after a connect that restored the cached
// session.
//
// The cache works only with folders: the user's folders from the terminal's settings, the
// connection's "OfflinePath", or those a caller sets. Without any it answers "nothing
// cached" and saves nothing. Saving also needs the profile's caching option and no
// "nosavecache" on the command line. A failure to save is shown in the status line and
// never stops a disconnect. GUI thread only.

#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtTableCache.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TJxtClientCache : public IJxtTableCache {
 public:
  struct TFolders {
    QString Session;
    QString Global;
  };
  // The folders of a user; none: the cache is off.
  using TFolderSource = std::function<std::optional<TFolders>(const QString& user)>;

  TJxtClientCache(TJxtClient* client, TStatusIndicator* indicator, int systemIndex,
                  const QString& engineID);

  // By default the user's folders from the terminal's settings.
  void SetFolderSource(TFolderSource source) { fFolderSource = std::move(source); }
  TJxtTableCache& Cache() { return fCache; }
  // Folders are known for the last connect.
  bool Active() const { return !fCache.RvsCacheFolder().isEmpty(); }

  // IJxtTableCache
  TCachedSession CachedSession(const QStringList& connectParams, bool useCachedData) override;
  void SaveSnapshot(const QByteArray& snapshot) override;
  void SaveStructure(const QByteArray& buffer, int version) override;
  void SaveTables() override;
  void DeleteSessionFiles() override;
  bool WorksOffline() const override { return fCache.OfflineMode(); }

  // Writes the session's cacheable tables, the handles of its opened tables in `tables` and
  // its interface files; false when caching is off or something could not be written.
  bool SaveSession(const TTableList& tables);
  // After a connect that restored the cached session: the session's opened tables of the
  // handles file are listed again and their rows read from their files. Tables whose file
  // cannot be used are returned (taken out of `tables`, rows cleared) for a load from the
  // server. A handles file that cannot be used restores nothing.
  std::vector<std::unique_ptr<TOpenedTable>> RestoreTables(TTableList& tables);
  // One table of the client's model from its cache file.
  bool LoadTableFromCache(TRvsTable* table);

 private:
  bool SavingAllowed();
  void Report(const QString& text) const;

  TJxtClient* fClient;
  TStatusIndicator* fIndicator;
  TJxtTableCache fCache;
  TFolderSource fFolderSource;
};
