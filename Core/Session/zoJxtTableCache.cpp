#include "Core/Session/zoJxtTableCache.h"

#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "Libs/Win1251.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <utility>

namespace {

const QString kHeaderSource = QStringLiteral("TJxtTableCache.CheckCacheHeader");
const QString kListSource = QStringLiteral("TJxtTableCache.LoadTableList");
const QString kCacheSource = QStringLiteral("TJxtTableCache");
constexpr char kTableDataFollows = 1;

// No folder stays no folder (never the root).
QString WithDelimiter(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
    return folder;
  return folder + QLatin1Char('/');
}

QString ConnectParam(const QStringList& params, const QString& name) {
  for (const QString& line : params) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

QString SessionChanged(int32_t stored, int32_t expected) {
  return Format(QStringLiteral("Session ID has changed (%d -> %d). Cannot use cached data"), stored,
                expected);
}

QString UserChanged(const QString& stored, const QString& expected) {
  return Format(QStringLiteral("User ID has changed (%s -> %s). Cannot use cached data"), stored,
                expected);
}

// The whole file, refused above `maxSize` before anything is read.
QByteArray ReadCacheFile(const QString& path, qint64 maxSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EJxtError(Format(QStringLiteral("Cannot open cache file %s"), path), kCacheSource);
  if (file.size() > maxSize)
    throw EJxtError(Format(QStringLiteral("Cache file %s is larger than %d bytes"), path, maxSize),
                    kCacheSource);
  QByteArray bytes = file.readAll();
  if (bytes.size() != file.size())
    throw EJxtError(Format(QStringLiteral("Error reading cache file %s"), path), kCacheSource);
  return bytes;
}

// Writes the file anew through a temporary file, so a failed write never leaves a cut file
// in its place.
void WriteCacheFile(const QString& path, const std::function<void(QIODevice&)>& write) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EJxtError(Format(QStringLiteral("Cannot create cache file %s"), path), kCacheSource);
  write(file);
  if (!file.commit())
    throw EJxtError(Format(QStringLiteral("Error writing cache file %s"), path), kCacheSource);
}

void WriteBytes(QIODevice& stream, const QByteArray& bytes) {
  if (stream.write(bytes) != bytes.size())
    throw EJxtError(QStringLiteral("Error writing cache data"), kCacheSource);
}

// Whether the table is one the cache keeps at all: a table with a data-table and a storable
// kind; enumeration tables are rebuilt from the structure and order packets are kept apart.
bool IsCacheable(const TTarvoMessage* message) {
  if (!message || !message->IsTable() || !message->RvsTable || message->StorableType == sttNone ||
      message->Flags.Has(tmfInfoRequest))
    return false;
  const QString& name = message->Name();
  return !name.startsWith(QLatin1String("ENUM_"), Qt::CaseInsensitive) &&
         !name.startsWith(QLatin1String("SYS_PKT_"), Qt::CaseInsensitive);
}

} // namespace

// --- Header --------------------------------------------------------------------------------

void WriteCacheHeader(QIODevice& stream, int32_t sessionID, const QString& userID) {
  char header[kCacheHeaderSize] = {};
  const auto id = uint32_t(sessionID);
  for (int i = 0; i < 4; ++i)
    header[i] = char(id >> (8 * i));
  const std::string user = Win1251::EncodeLossy(userID.toStdU16String());
  // Zero-padded, and cut without a terminator when the identifier fills all 12 bytes.
  std::copy_n(user.data(), std::min(user.size(), size_t(kCacheUserIDSize)), header + 4);
  if (stream.write(header, kCacheHeaderSize) != kCacheHeaderSize)
    throw EJxtError(QStringLiteral("Error writing cache header"), kCacheSource);
}

int32_t CheckCacheHeader(QIODevice& stream, int32_t expectedSessionID, bool checkSession,
                         const QString& expectedUserID) {
  unsigned char id[4];
  if (stream.read(reinterpret_cast<char*>(id), 4) != 4)
    throw EJxtError(QStringLiteral("Error reading saved SessionId from cache"), kHeaderSource);
  const auto stored = int32_t(uint32_t(id[0]) | uint32_t(id[1]) << 8 | uint32_t(id[2]) << 16 |
                              uint32_t(id[3]) << 24);
  if (checkSession && stored != expectedSessionID)
    throw EJxtError(SessionChanged(stored, expectedSessionID), kHeaderSource);
  char user[kCacheUserIDSize];
  const qint64 got = stream.read(user, kCacheUserIDSize);
  const size_t length = got > 0 ? strnlen(user, size_t(got)) : 0;
  const QString storedUser = QString::fromStdU16String(Win1251::Decode({user, length}));
  if (got != kCacheUserIDSize || storedUser != expectedUserID)
    throw EJxtError(UserChanged(storedUser, expectedUserID), kHeaderSource);
  return stored;
}

// --- Compression ---------------------------------------------------------------------------

QByteArray InflateCacheData(const char* data, qint64 size, qint64 maxSize) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    throw EJxtError(QStringLiteral("Cached table: inflate cannot start"), kCacheSource);
  QByteArray out;
  const auto* next = reinterpret_cast<const Bytef*>(data);
  qint64 left = size;
  char chunk[65536];
  int status = Z_OK;
  QString error;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0 && left > 0) {
      const auto take = uInt(std::min<qint64>(left, 1 << 30));
      stream.next_in = const_cast<Bytef*>(next);
      stream.avail_in = take;
      next += take;
      left -= take;
    }
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      error = QStringLiteral("Cached table: the data does not inflate");
      break;
    }
    const qint64 produced = qint64(sizeof(chunk) - stream.avail_out);
    if (out.size() + produced > maxSize) {
      error = Format(QStringLiteral("Cached table: inflated data exceeds %d bytes"), maxSize);
      break;
    }
    out.append(chunk, qsizetype(produced));
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) {
      error = QStringLiteral("Cached table: the data is cut");
      break;
    }
  }
  if (error.isEmpty() && (stream.avail_in != 0 || left != 0))
    error = QStringLiteral("Cached table: data after the end of the compressed stream");
  inflateEnd(&stream);
  if (!error.isEmpty())
    throw EJxtError(error, kCacheSource);
  return out;
}

QByteArray DeflateCacheData(const QByteArray& data) {
  uLongf size = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EJxtError(QStringLiteral("Cached table: the data does not deflate"), kCacheSource);
  out.truncate(qsizetype(size));
  return out;
}

// --- Names ---------------------------------------------------------------------------------

QString EncodeCacheName(const QString& name) {
  static const char kHex[] = "0123456789ABCDEF";
  QString result;
  for (const char c : name.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '_') {
      result += QLatin1Char(c);
    } else {
      result += QLatin1Char('-');
      result += QLatin1Char(kHex[byte >> 4]);
      result += QLatin1Char(kHex[byte & 15]);
    }
  }
  return result;
}

QString CacheFileSuffix(const QString& engineID) {
  if (engineID == QLatin1String("KQ"))
    return {};
  if (engineID == QLatin1String("RE"))
    return QStringLiteral("1");
  return EncodeCacheName(engineID);
}

QString CacheFilePath(const QString& folder, const QString& fileName) {
  if (folder.isEmpty())
    throw EJxtError(Format(QStringLiteral("No cache folder for \"%s\""), fileName), kCacheSource);
  const QString root = QDir::cleanPath(QDir(folder).absolutePath());
  QString path = QDir::cleanPath(root + QLatin1Char('/') + fileName);
  if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".") ||
      fileName == QLatin1String("..") || QFileInfo(path).absolutePath() != root)
    throw EJxtError(Format(QStringLiteral("Invalid cache file name \"%s\""), fileName),
                    kCacheSource);
  return path;
}

bool CacheSavingAllowed(bool cacheTablesOption, const QStringList& arguments) {
  return cacheTablesOption && !HasCommandLineSwitch(arguments, u"nosavecache");
}

// --- Snapshot and filter -------------------------------------------------------------------

void TJxtSnapshot::Assign(const QByteArray& bytes, int32_t sessionID, const QString& userID) {
  fSnapshot = bytes;
  fSessionID = sessionID;
  fUserID = userID;
}

void TJxtCacheFilter::Reset() {
  fBoardColumn = nullptr;
  fSomeRecordsSkipped = false;
  fCacheExcludedBoards.clear();
  fDoFilter = false;
}

void TJxtCacheFilter::SetExcludedBoards(const QStringList& boards) {
  fCacheExcludedBoards.clear();
  for (const QString& board : boards)
    if (!board.trimmed().isEmpty())
      fCacheExcludedBoards << board.trimmed();
}

bool TJxtCacheFilter::BeginTable(const TTarvoMessage* message) {
  fBoardColumn = nullptr;
  fDoFilter = false;
  if (fCacheExcludedBoards.isEmpty() || !message->Flags.Has(tmfSecSensitive))
    return true;
  const TTarvoField* board = message->Output.SecBoard;
  if (!board || !board->RvsColumn) {
    fSomeRecordsSkipped = true;
    return false;
  }
  fBoardColumn = board->RvsColumn;
  fDoFilter = true;
  return true;
}

bool TJxtCacheFilter::Accept(TRvsRecord* row) {
  if (!fDoFilter)
    return true;
  const QString board = VarToStr(row->GetDataC(fBoardColumn)).trimmed();
  if (!fCacheExcludedBoards.contains(board, Qt::CaseInsensitive))
    return true;
  fSomeRecordsSkipped = true;
  return false;
}

// --- Table cache ---------------------------------------------------------------------------

TJxtTableCache::TJxtTableCache(TStatusIndicator* indicator, int systemIndex,
                               const QString& engineID)
    : fSnapshot(std::make_unique<TJxtSnapshot>()), fIndicator(indicator), fSystemIndex(systemIndex),
      fEngineID(engineID) {}

void TJxtTableCache::ShowStatus(const QString& text) const {
  if (fIndicator)
    fIndicator->ShowStatus(text);
}

QString TJxtTableCache::FileName(const char* stem) const {
  return QString::fromLatin1(stem) + CacheFileSuffix(fEngineID) + QStringLiteral(".bin");
}

QString TJxtTableCache::TableFileName(const QString& tableName) const {
  if (fEngineID == QLatin1String("KQ") || fEngineID == QLatin1String("RE"))
    return EncodeCacheName(tableName);
  return EncodeCacheName(fEngineID) + QLatin1Char('_') + EncodeCacheName(tableName);
}

const TJxtSnapshot& TJxtTableCache::OpenCache(const QStringList& connectParams, bool useCachedData,
                                              const QString& sessionFolder,
                                              const QString& globalFolder) {
  const QString user = ConnectParam(connectParams, QStringLiteral("UserID"));
  const QString offline = ConnectParam(connectParams, QStringLiteral("OfflinePath"));
  fOfflineMode = !offline.isEmpty();
  if (fOfflineMode) {
    fRvsCacheFolder = WithDelimiter(offline);
    fGlobalCacheFolder = fRvsCacheFolder;
    fUseCachedData = true;
  } else {
    fRvsCacheFolder = WithDelimiter(sessionFolder);
    fGlobalCacheFolder = WithDelimiter(globalFolder);
    fUseCachedData = useCachedData;
  }
  *fSnapshot = LoadSnapshot(fRvsCacheFolder, user, fUseCachedData);
  fSnapshotTableCount = fSnapshot->TableCount();
  return *fSnapshot;
}

const TJxtSnapshot& TJxtTableCache::OpenCache(const QStringList& connectParams,
                                              bool useCachedData) {
  const QString user = ConnectParam(connectParams, QStringLiteral("UserID"));
  TTarvoSettingsManager* settings = SettingsManager();
  return OpenCache(connectParams, useCachedData, settings->RvsCacheFolder(user),
                   settings->GlobalCacheFolder(user));
}

void TJxtTableCache::TakeSessionData(QByteArray& interfaceData, QByteArray& serverInfo,
                                     int32_t sessionID, const QString& userID,
                                     const QString& firmID) {
  fMetadata.InterfaceData = std::exchange(interfaceData, QByteArray());
  fMetadata.ServerInfo = std::exchange(serverInfo, QByteArray());
  fCacheFilter.Reset();
  fSessionID = sessionID;
  fUserID = userID;
  fFirmID = firmID;
}

void TJxtTableCache::SetSnapshot(const QByteArray& bytes) {
  auto snapshot = std::make_unique<TJxtSnapshot>();
  snapshot->Assign(bytes, fSessionID, fUserID);
  fSnapshot = std::move(snapshot);
}

TJxtSnapshot TJxtTableCache::LoadSnapshot(const QString& folder, const QString& userID,
                                          bool useCachedData) {
  TJxtSnapshot snapshot;
  if (!useCachedData || folder.isEmpty())
    return snapshot;
  try {
    const QString path = CacheFilePath(folder, FileName("Snapshot"));
    if (!QFile::exists(path))
      return snapshot;
    QByteArray bytes = ReadCacheFile(path, kMaxSnapshotFileSize);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The session is not known before the connect: the library compares it.
    const int32_t session = CheckCacheHeader(buffer, 0, false, userID);
    snapshot.Assign(bytes.mid(kCacheHeaderSize), session, userID);
  } catch (const Exception& e) {
    snapshot = TJxtSnapshot();
    snapshot.SetReason(e.Message());
    DeleteSnapshotFiles(folder);
  }
  return snapshot;
}

void TJxtTableCache::SaveSnapshot(const QString& folder, bool withData) {
  try {
    QDir().mkpath(folder);
    WriteCacheFile(CacheFilePath(folder, FileName("Snapshot")), [&](QIODevice& file) {
      WriteCacheHeader(file, fSnapshot->SessionID(), fSnapshot->UserID());
      if (withData)
        WriteBytes(file, fSnapshot->Snapshot());
    });
  } catch (...) {
    DeleteSnapshotFiles(folder);
    throw;
  }
}

void TJxtTableCache::DeleteSnapshotFiles(const QString& folder) const {
  for (const char* stem : {"Snapshot", "Handles"}) {
    try {
      QFile::remove(CacheFilePath(folder, FileName(stem)));
    } catch (const EJxtError&) {
      // a name that cannot be in the folder names no file there
    }
  }
}

void TJxtTableCache::SaveInterface(const QString& folder) const {
  const std::pair<const char*, const QByteArray*> files[] = {
      {"Interface", &fMetadata.InterfaceData}, {"ServInfo", &fMetadata.ServerInfo}};
  for (const auto& entry : files) {
    const QByteArray& data = *entry.second;
    WriteCacheFile(CacheFilePath(folder, FileName(entry.first)), [&](QIODevice& file) {
      WriteCacheHeader(file, fSessionID, fUserID);
      WriteBytes(file, data);
    });
  }
}

TJxtMetadata TJxtTableCache::LoadInterface(const QString& folder, bool checkSession) const {
  TJxtMetadata metadata;
  const std::tuple<const char*, QByteArray*, qint64> files[] = {
      {"Interface", &metadata.InterfaceData, kMaxInterfaceFileSize},
      {"ServInfo", &metadata.ServerInfo, kMaxServerInfoFileSize}};
  for (const auto& [stem, data, cap] : files) {
    QByteArray bytes = ReadCacheFile(CacheFilePath(folder, FileName(stem)), cap);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CheckCacheHeader(buffer, fSessionID, checkSession, fUserID);
    *data = bytes.mid(kCacheHeaderSize);
  }
  return metadata;
}

void TJxtTableCache::SaveTableList(const TTableList& tables, const QString& folder) {
  try {
    TXmlDocument document(QStringLiteral("Snapshot"));
    TXmlNode root = document.DocumentElement();
    root.SetIntAttribute(QStringLiteral("Session"), fSessionID);
    root.SetAttribute(QStringLiteral("UserId"), fUserID);
    root.SetAttribute(QStringLiteral("FirmId"), fFirmID);
    for (int i = 0; i < tables.Count(); ++i) {
      const TOpenedTable* table = tables.GetTable(i);
      const TTarvoMessage* message = table->Message;
      if (!message || message->SystemIndex() != fSystemIndex || table->ID < -1 ||
          table->Status == tosClosed || !IsCacheable(message))
        continue;
      TXmlNode node = root.AppendChild(QStringLiteral("Table"));
      node.SetAttribute(QStringLiteral("Name"), table->TableName);
      node.SetAttribute(QStringLiteral("Params"), table->Params);
      if (!table->LoktParams.isEmpty())
        node.SetAttribute(QStringLiteral("LoktParams"), table->LoktParams);
      node.SetIntAttribute(QStringLiteral("Handle"), table->ID);
    }
    const QByteArray bytes = document.SaveToBytes();
    WriteCacheFile(CacheFilePath(folder, FileName("Handles")),
                   [&](QIODevice& file) { WriteBytes(file, bytes); });
  } catch (...) {
    DeleteSnapshotFiles(folder);
    throw;
  }
}

void TJxtTableCache::LoadTableList(TTableList& tables, TTarvoIface* market, const QString& folder,
                                   bool checkSession) {
  check(fSystemIndex != 0 || tables.Count() == 0,
        "TJxtTableCache.LoadTableList: the table list is not empty");
  try {
    const QByteArray bytes =
        ReadCacheFile(CacheFilePath(folder, FileName("Handles")), kMaxHandlesFileSize);
    const TXmlDocument document = TXmlDocument::LoadFromBytes(bytes);
    const TXmlNode root = document.DocumentElement();
    if (!root || root.Name() != QLatin1String("Snapshot"))
      throw EJxtError(QStringLiteral("The handles file has no \"Snapshot\" root"), kListSource);
    if (checkSession) {
      const int32_t session = root.IntAttribute(QStringLiteral("Session"), 0);
      if (session != fSessionID)
        throw EJxtError(SessionChanged(session, fSessionID), kListSource);
      const QString user = root.Attribute(QStringLiteral("UserId"));
      if (user != fUserID)
        throw EJxtError(UserChanged(user, fUserID), kListSource);
    }
    for (const TXmlNode& node : root.Children(QStringLiteral("Table"))) {
      const QString name = node.Attribute(QStringLiteral("Name"));
      const QString params = node.Attribute(QStringLiteral("Params"));
      TTarvoMessage* message = market ? market->Tables.FindMessage(name) : nullptr;
      if (!message)
        throw EJxtError(Format(QStringLiteral("Cached table \"%s\" is not in the interface"), name),
                        kListSource);
      TOpenedTable* table = tables.Find(message->Name(), params, fSystemIndex);
      if (!table) {
        auto created = std::make_unique<TOpenedTable>(message, message->Name(), params);
        created->Session = fSystemIndex;
        table = created.get();
        tables.AddTable(std::move(created));
      }
      table->LoktParams = node.Attribute(QStringLiteral("LoktParams"));
      tables.SetID(table, node.IntAttribute(QStringLiteral("Handle"), 0));
      table->Status = tosOffline;
    }
  } catch (...) {
    DeleteSnapshotFiles(folder);
    throw;
  }
}

bool TJxtTableCache::CacheTable(const TTarvoMessage* message, const QString& folder) {
  if (!fCacheFilter.BeginTable(message))
    return false;
  TRvsTable* table = message->RvsTable;
  ShowStatus(Format(JxtConstText(u"CachingTable"), message->Name()));
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  TRvsFilterRecordEvent filter;
  if (fCacheFilter.DoFilter())
    filter = [this](TRvsTable*, TRvsRecord* row, bool& accept) {
      accept = fCacheFilter.Accept(row);
    };
  SaveTableToStream(table, stream, true, fIndicator, filter);
  const QByteArray packed = DeflateCacheData(stream.data());
  WriteCacheFile(CacheFilePath(folder, TableFileName(message->Name())), [&](QIODevice& file) {
    WriteCacheHeader(file, fSessionID, fUserID);
    WriteBytes(file, QByteArray(1, kTableDataFollows));
    WriteBytes(file, packed);
  });
  return true;
}

bool TJxtTableCache::LoadCachedTable(const TTarvoMessage* message, const QString& folder,
                                     bool checkSession) {
  fLastError.clear();
  TRvsTable* table = message->RvsTable;
  if (!table)
    return false;
  QString path;
  try {
    path = CacheFilePath(folder, TableFileName(message->Name()));
    if (!QFile::exists(path))
      return false;
    ShowStatus(Format(JxtConstText(u"LoadingCachedTable"), message->Name()));
    QByteArray bytes = ReadCacheFile(path, kMaxTableFileSize);
    QBuffer header(&bytes);
    header.open(QIODevice::ReadOnly);
    CheckCacheHeader(header, fSessionID, checkSession, fUserID);
    char follows = 0;
    if (!header.getChar(&follows) || follows != kTableDataFollows)
      throw EJxtError(QStringLiteral("Cached table: no table data"), kCacheSource);
    const qint64 at = kCacheHeaderSize + 1;
    QByteArray data =
        InflateCacheData(bytes.constData() + at, bytes.size() - at, kMaxInflatedTableSize);
    bytes.clear();
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    table->Clear();
    LoadTableFromStream(table, stream, nullptr, fIndicator);
    if (!stream.atEnd())
      throw EJxtError(QStringLiteral("Cached table: data after the table"), kCacheSource);
  } catch (const Exception& e) {
    fLastError = e.Message();
    // What was read of a refused file must not stand in for the server's rows.
    table->Clear();
    if (!path.isEmpty())
      QFile::remove(path);
    return false;
  }
  if (OnTableLoaded)
    OnTableLoaded(table);
  return true;
}

bool TJxtTableCache::LoadTableFromCache(TTarvoIface* market, TRvsTable* table) {
  TTarvoMessage* message = market ? market->Tables.FindMessage(table->Name()) : nullptr;
  if (!message || message->RvsTable != table || !IsCacheable(message))
    return false;
  const bool session = message->StorableType == sttSession;
  const QString& folder = message->StorableType == sttGlobal ? fGlobalCacheFolder : fRvsCacheFolder;
  return LoadCachedTable(message, folder, session);
}

bool TJxtTableCache::CheckCachingAllowed(bool cacheTablesOption, const QStringList& arguments) {
  const bool allowed = CacheSavingAllowed(cacheTablesOption, arguments);
  if (!allowed)
    ShowStatus(QStringLiteral("Caching turned off!"));
  return allowed;
}

bool TJxtTableCache::SaveTables(TTarvoIface* market, const TTableList* tables,
                                const QString& sessionFolder, const QString& localFolder,
                                const QString& globalFolder) {
  bool ok = true;
  for (int i = 0; market && i < market->Tables.Count(); ++i) {
    const TTarvoMessage* message = market->Tables.GetMessage(i);
    if (!IsCacheable(message) || message->SystemIndex() != fSystemIndex)
      continue;
    QString folder;
    switch (message->StorableType) {
    case sttSession: {
      folder = sessionFolder;
      bool open = false;
      for (int t = 0; tables && t < tables->Count() && !open; ++t)
        open = tables->GetTable(t)->Message == message && tables->GetTable(t)->Status != tosClosed;
      if (!open)
        folder.clear();
      break;
    }
    case sttLocal:
      folder = localFolder;
      break;
    case sttGlobal:
      folder = globalFolder;
      break;
    case sttNone:
      break;
    }
    if (folder.isEmpty())
      continue;
    try {
      CacheTable(message, folder);
    } catch (const Exception& e) {
      fLastError = e.Message();
      ok = false;
    }
  }
  return ok;
}
