#pragma once
// The table cache of one session: what a session keeps between runs in its cache folder, so
// that the next logon of the same user in the same trading session restores it instead of
// loading everything from the server. The files:
//
//   Snapshot%s.bin    header, then the client library's snapshot of the session
//   Handles%s.bin     XML: root "Snapshot" (Session, UserId, FirmId), a "Table" per
//                     opened table (Name, Params, [LoktParams], Handle)
//   Interface%s.bin   header, then the interface structure buffer
//   ServInfo%s.bin    header, then the server information
//   <table>           header, the byte 1, then the table stream deflated (zlib format)
//
// %s is "" for the trading engine "KQ", "1" for the clearing engine "RE" and the connection
// code for any other session. The 16-byte header is the session identifier (32-bit
// little-endian) and the user identifier as 8-bit text zero-padded to 12 bytes.
//
// Everything read back is outside input: each file is refused above a size cap before it is
// read, read through bounded checks, and inflated to at most a cap. Names built from tables
// and connection codes keep only [A-Za-z0-9_] and encode every other byte, and each path is
// checked to stay inside its folder. GUI thread only.

#include "libraries/Rvs/Source/Data/RvsTableStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class TRvsColumn;
class TRvsRecord;
class TRvsTable;
class TTableList;
class TTarvoIface;
class TTarvoMessage;

constexpr int kCacheHeaderSize = 16;
constexpr int kCacheUserIDSize = 12;
// Size caps of what is read back (bytes).
constexpr qint64 kMaxSnapshotFileSize = qint64(256) << 20;
constexpr qint64 kMaxInterfaceFileSize = qint64(64) << 20;
constexpr qint64 kMaxServerInfoFileSize = qint64(16) << 20;
constexpr qint64 kMaxHandlesFileSize = qint64(16) << 20;
constexpr qint64 kMaxTableFileSize = qint64(512) << 20;
constexpr qint64 kMaxInflatedTableSize = qint64(1) << 30;

// Writes the 16-byte header; a user identifier longer than 12 bytes is cut.
void WriteCacheHeader(QIODevice& stream, int32_t sessionID, const QString& userID);
// Reads and checks the header; returns the stored session identifier. Raises EJxtError
// "Error reading saved SessionId from cache", "Session ID has changed (%d -> %d). Cannot use
// cached data" (only with `checkSession`) or "User ID has changed (%s -> %s). Cannot use
// cached data".
int32_t CheckCacheHeader(QIODevice& stream, int32_t expectedSessionID, bool checkSession,
                         const QString& expectedUserID);

// The zlib stream of a table file: inflated to at most `maxSize` bytes; raises EJxtError
// when the data does not inflate, is cut, goes on after its end or grows beyond the cap.
QByteArray InflateCacheData(const char* data, qint64 size, qint64 maxSize);
QByteArray DeflateCacheData(const QByteArray& data);

// `name` with every byte of its UTF-8 form outside [A-Za-z0-9_] written as "-XX" (hex), so
// that distinct names give distinct file names and none leaves its folder.
QString EncodeCacheName(const QString& name);
// "" for "KQ", "1" for "RE", else the encoded connection code.
QString CacheFileSuffix(const QString& engineID);
// `fileName` inside `folder`; raises EJxtError when there is no folder, the name is empty
// or the result would lie outside the folder.
QString CacheFilePath(const QString& folder, const QString& fileName);
// Whether tables may be saved: the profile option for caching is on and the command line
// (the program itself skipped) holds no "nosavecache" switch.
bool CacheSavingAllowed(bool cacheTablesOption, const QStringList& arguments);

// Shows what the cache does: a status text, and the progress of a table being read or
// written.
class TStatusIndicator : public IProgressIndicator {
 public:
  virtual void ShowStatus(const QString& text) = 0;
};

class TJxtSnapshot {
 public:
  void Assign(const QByteArray& bytes, int32_t sessionID, const QString& userID);

  const QByteArray& Snapshot() const { return fSnapshot; }
  int32_t SessionID() const { return fSessionID; }
  const QString& UserID() const { return fUserID; }
  int32_t TableCount() const { return fTableCount; }
  void SetTableCount(int32_t value) { fTableCount = value; }
  // Why a stored snapshot was rejected; empty when none was or it loaded.
  const QString& Reason() const { return fReason; }
  void SetReason(const QString& value) { fReason = value; }

 private:
  QByteArray fSnapshot;
  int32_t fSessionID = 0;
  QString fUserID;
  int32_t fTableCount = 0;
  QString fReason;
};

struct TJxtMetadata {
  // The interface structure buffer as the client library returned it.
  QByteArray InterfaceData;
  QByteArray ServerInfo;
};

// Which rows of a security-sensitive table are written: while boards are excluded, only rows
// whose board is not excluded, and a table without a board column not at all.
class TJxtCacheFilter {
 public:
  void Reset();
  void SetExcludedBoards(const QStringList& boards);
  const QStringList& ExcludedBoards() const { return fCacheExcludedBoards; }
  // Prepares the filter for one table; false when the table is not to be written.
  bool BeginTable(const TTarvoMessage* message);
  bool DoFilter() const { return fDoFilter; }
  bool Accept(TRvsRecord* row);
  bool SomeRecordsSkipped() const { return fSomeRecordsSkipped; }

 private:
  TRvsColumn* fBoardColumn = nullptr;
  bool fSomeRecordsSkipped = false;
  QStringList fCacheExcludedBoards;
  bool fDoFilter = false;
};

class TJxtTableCache {
 public:
  TJxtTableCache(TStatusIndicator* indicator, int systemIndex, const QString& engineID);

  // Reads "UserID" and "OfflinePath" of the connection parameters ("NAME=VALUE" lines). An
  // offline path makes both folders that path and always uses the cache; else the folders
  // are the ones given and `useCachedData` is kept. Then the stored snapshot is loaded.
  const TJxtSnapshot& OpenCache(const QStringList& connectParams, bool useCachedData,
                                const QString& sessionFolder, const QString& globalFolder);
  // The same with the user's folders from the terminal settings manager.
  const TJxtSnapshot& OpenCache(const QStringList& connectParams, bool useCachedData);

  // After a connect: the cache takes the structure buffer and server information of the
  // session and its identifiers; the board filter starts afresh.
  void TakeSessionData(QByteArray& interfaceData, QByteArray& serverInfo, int32_t sessionID,
                       const QString& userID, const QString& firmID);
  // The client library's snapshot, with the cache's session and user.
  void SetSnapshot(const QByteArray& bytes);
  void SetExcludedBoards(const QStringList& boards) { fCacheFilter.SetExcludedBoards(boards); }

  // "Snapshot%s.bin" of `folder`: with `useCachedData`, a snapshot whose header names
  // `userID` is loaded; any failure deletes the snapshot files and keeps the error as the
  // reason, and the snapshot is then empty.
  TJxtSnapshot LoadSnapshot(const QString& folder, const QString& userID, bool useCachedData);
  // Writes the snapshot anew (with `withData` false the header alone); a failure deletes
  // the snapshot files and is raised.
  void SaveSnapshot(const QString& folder, bool withData = true);
  void DeleteSnapshotFiles(const QString& folder) const;
  // "Interface%s.bin" and "ServInfo%s.bin".
  void SaveInterface(const QString& folder) const;
  TJxtMetadata LoadInterface(const QString& folder, bool checkSession) const;

  // The handles file of the opened tables of this session that can be cached.
  void SaveTableList(const TTableList& tables, const QString& folder);
  // Adds the stored tables to `tables` as offline tables of `market`; every failure deletes
  // the snapshot files and is raised.
  void LoadTableList(TTableList& tables, TTarvoIface* market, const QString& folder,
                     bool checkSession);

  // One table file; false when the board filter leaves the table out.
  bool CacheTable(const TTarvoMessage* message, const QString& folder);
  // One table from its file into its data-table. A file that is missing, names another
  // session or user, or cannot be read leaves the table empty, is deleted when unusable,
  // and gives false with the reason in LastError().
  bool LoadCachedTable(const TTarvoMessage* message, const QString& folder, bool checkSession);
  // The table of `market` that `table` is, from the folder of its storable kind: global
  // tables from the global folder, the others from the session folder (local tables without
  // the session check).
  bool LoadTableFromCache(TTarvoIface* market, TRvsTable* table);
  // CacheSavingAllowed; when not, the indicator shows "Caching turned off!".
  bool CheckCachingAllowed(bool cacheTablesOption, const QStringList& arguments);
  // Writes the cacheable tables of `market` by storable kind to the session, local or
  // global folder (an empty folder skips that kind; the cache reads local tables from its
  // session folder); session tables only when `tables` holds them open. False when a table
  // could not be written (the reason in LastError()).
  bool SaveTables(TTarvoIface* market, const TTableList* tables, const QString& sessionFolder,
                  const QString& localFolder, const QString& globalFolder);

  // The file name of a table: the encoded name, prefixed by the connection code and "_"
  // for sessions other than "KQ" and "RE".
  QString TableFileName(const QString& tableName) const;
  QString FileName(const char* stem) const;

  bool OfflineMode() const { return fOfflineMode; }
  const QString& RvsCacheFolder() const { return fRvsCacheFolder; }
  const QString& GlobalCacheFolder() const { return fGlobalCacheFolder; }
  bool UseCachedData() const { return fUseCachedData; }
  void SetUseCachedData(bool value) { fUseCachedData = value; }
  int32_t SessionID() const { return fSessionID; }
  const QString& UserID() const { return fUserID; }
  const QString& FirmID() const { return fFirmID; }
  int32_t SnapshotTableCount() const { return fSnapshotTableCount; }
  const TJxtSnapshot& Snapshot() const { return *fSnapshot; }
  const TJxtMetadata& Metadata() const { return fMetadata; }
  const TJxtCacheFilter& CacheFilter() const { return fCacheFilter; }
  int SystemIndex() const { return fSystemIndex; }
  const QString& EngineID() const { return fEngineID; }
  const QString& LastError() const { return fLastError; }
  // Called with each table loaded from the cache.
  std::function<void(TRvsTable*)> OnTableLoaded;

 private:
  void ShowStatus(const QString& text) const;

  bool fOfflineMode = false;
  QString fRvsCacheFolder;
  QString fGlobalCacheFolder;
  bool fUseCachedData = false;
  int32_t fSessionID = 0;
  QString fUserID;
  QString fFirmID;
  int32_t fSnapshotTableCount = 0;
  std::unique_ptr<TJxtSnapshot> fSnapshot;
  TJxtMetadata fMetadata;
  TJxtCacheFilter fCacheFilter;
  TStatusIndicator* fIndicator; // not owned
  int fSystemIndex;
  QString fEngineID;
  QString fLastError;
};
