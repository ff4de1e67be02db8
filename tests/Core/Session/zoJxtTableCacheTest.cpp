// The table cache: headers and their mismatch texts, file names (hostile table names stay
// in the folder), snapshot and handles files, and a real store built from the local
// exchange's structure through the client library, cached and restored; corrupt and cut
// files are refused so that the table is loaded from the server instead.

#include "Core/Session/zoJxtTableCache.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/Session/TransLogTable.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/StdString.h"
#include "tests/support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

using tt_test::ErrorText;

namespace {

using tt_test::S;

// Runs the real writer, so the cut and changed headers in the tests below all derive from what
// WriteCacheHeader itself produces.
QByteArray Header(int32_t session, const QString& user) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  WriteCacheHeader(buffer, session, user);
  return buffer.data();
}

// The bytes come by value because QBuffer takes a pointer to a QByteArray that is not const and
// must outlive it. The result is the text of the EJxtError, or "<no error>" when the header is
// accepted, so one table can hold both outcomes.
std::string Check(QByteArray bytes, int32_t session, bool checkSession, const QString& user) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ErrorText<EJxtError>([&] { CheckCacheHeader(buffer, session, checkSession, user); });
}

// A path that cannot be opened gives an empty array, so a missing file shows up in the caller's
// check of the size or content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not the
// calling test. The file is flushed and closed by the QFile destructor, so the bytes are on disk
// when the helper returns.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The connection parameters as NAME=value lines. The OfflinePath line is left out when the
// argument is empty, which is how the tests choose between normal and offline mode.
QStringList Params(const QString& user, const QString& offline = {}) {
  QStringList lines{QStringLiteral("HOST=127.0.0.1"), QStringLiteral("UserID=") + user};
  if (!offline.isEmpty())
    lines << QStringLiteral("OfflinePath=") + offline;
  return lines;
}

} // namespace

// The header has a fixed layout: four bytes of session number, low byte first, then twelve bytes
// of user name padded with zeros, 16 in all.
TEST(TableCacheTest, HeaderChecksAndTheirTexts) {
  const QByteArray header = Header(42, QStringLiteral("TRADER1"));
  ASSERT_EQ(header.size(), kCacheHeaderSize);
  // The explicit lengths matter: the literals hold zero bytes, and without a length the QByteArray
  // would end at the first one. Session 42 is 2A 00 00 00.
  EXPECT_EQ(header.left(4), QByteArray("\x2A\0\0\0", 4));
  EXPECT_EQ(header.mid(4), QByteArray("TRADER1\0\0\0\0\0", 12));
  {
    QByteArray bytes = header;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The check returns the session number it read and leaves the buffer just behind the header,
    // where the next reader has to start.
    EXPECT_EQ(CheckCacheHeader(buffer, 42, true, QStringLiteral("TRADER1")), 42);
    EXPECT_EQ(buffer.pos(), kCacheHeaderSize);
  }
  struct Case {
    const char* what;
    QByteArray bytes;
    int32_t session;
    bool checkSession;
    const char* user;
    const char* error;
  };
  // The session is read first, so fewer than four bytes give the session error even when its value
  // is not to be compared, as in the empty case. After that a short name is compared as far as it
  // goes: 9 bytes are 4 of session and 5 of name, hence "TRADE". A name of 14 letters is stored as
  // 12 and compared whole, so it does not match its own header.
  const Case cases[] = {
      {"another user", header, 42, true, "TRADER2",
       "User ID has changed (TRADER1 -> TRADER2). Cannot use cached data"},
      {"another session", header, 43, true, "TRADER1",
       "Session ID has changed (42 -> 43). Cannot use cached data"},
      {"the session not checked", header, 43, false, "TRADER1", "<no error>"},
      {"a long user is cut to 12", Header(42, QStringLiteral("ABCDEFGHIJKLMN")), 42, true,
       "ABCDEFGHIJKLMN",
       "User ID has changed (ABCDEFGHIJKL -> ABCDEFGHIJKLMN). Cannot use cached data"},
      {"no session", header.left(3), 42, true, "TRADER1",
       "Error reading saved SessionId from cache"},
      {"a cut user", header.left(9), 42, true, "TRADER1",
       "User ID has changed (TRADE -> TRADER1). Cannot use cached data"},
      {"empty", QByteArray(), 0, false, "", "Error reading saved SessionId from cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Check(c.bytes, c.session, c.checkSession, QString::fromLatin1(c.user)), c.error);
  }
}

TEST(TableCacheTest, FileNamesStayInTheFolder) {
  struct Case {
    const char* engine;
    const char* snapshot;
    const char* table;
    const char* tableFile;
  };
  // KQ adds nothing to a name and RE adds "1" to the snapshot file only; the other codes here go
  // into the snapshot name and before the table name. Dots, slashes and hyphens become a hyphen
  // and two hex digits: '.' is -2E, '/' is -2F and '-' is -2D, while the underscore stays. The
  // engine code is encoded the same way as the table name.
  const Case cases[] = {
      {"KQ", "Snapshot.bin", "ORDERS", "ORDERS"},
      {"RE", "Snapshot1.bin", "SYS_TRANSLOG", "SYS_TRANSLOG"},
      {"GW", "SnapshotGW.bin", "ORDERS", "GW_ORDERS"},
      {"KQ", "Snapshot.bin", "../../etc/passwd", "-2E-2E-2F-2E-2E-2Fetc-2Fpasswd"},
      {"KQ", "Snapshot.bin", "a.b-c", "a-2Eb-2Dc"},
      {"../X", "Snapshot-2E-2E-2FX.bin", "T", "-2E-2E-2FX_T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // The second argument is 0 for each case, RE included, so the "1" in Snapshot1.bin must come
    // from the engine code and not from this number.
    const TJxtTableCache cache(nullptr, 0, QString::fromLatin1(c.engine));
    EXPECT_EQ(S(cache.FileName("Snapshot")), c.snapshot);
    EXPECT_EQ(S(cache.TableFileName(QString::fromLatin1(c.table))), c.tableFile);
  }
  EXPECT_EQ(S(TJxtTableCache(nullptr, 1, QStringLiteral("RE")).FileName("ServInfo")),
            "ServInfo1.bin");
  // The hyphen is escaped itself so that two table names cannot share a file: "A-2E" becomes
  // "A-2D2E", while "A." becomes "A-2E".
  EXPECT_NE(EncodeCacheName(QStringLiteral("A-2E")), EncodeCacheName(QStringLiteral("A.")));
  const QString folder = QStringLiteral("/tmp/cache");
  EXPECT_EQ(S(CacheFilePath(folder, QStringLiteral("ORDERS"))), "/tmp/cache/ORDERS");
  EXPECT_EQ(ErrorText<EJxtError>([&] { CacheFilePath(QString(), QStringLiteral("ORDERS")); }),
            "No cache folder for \"ORDERS\"");
  // CacheFilePath does not encode, it refuses: an empty name, the two dot folders and names with a
  // slash raise an error. Table names therefore have to go through TableFileName first.
  for (const char* bad : {"", "..", ".", "a/b", "../x"})
    EXPECT_EQ(ErrorText<EJxtError>([&] { CacheFilePath(folder, QString::fromLatin1(bad)); }),
              "Invalid cache file name \"" + std::string(bad) + "\"");
}

// Saving needs the option to be on and the switch to be absent. The switch counts with either a
// hyphen or a slash before it, and in any case.
TEST(TableCacheTest, SavingNeedsTheOptionAndNoSwitch) {
  EXPECT_TRUE(CacheSavingAllowed(true, {QStringLiteral("tradeterm")}));
  EXPECT_FALSE(CacheSavingAllowed(false, {QStringLiteral("tradeterm")}));
  EXPECT_FALSE(
      CacheSavingAllowed(true, {QStringLiteral("tradeterm"), QStringLiteral("-NoSaveCache")}));
  EXPECT_FALSE(
      CacheSavingAllowed(true, {QStringLiteral("tradeterm"), QStringLiteral("/nosavecache")}));
  // Keeps the last status text and ignores the progress calls. It is declared before the cache,
  // which gets a pointer to it, so it is destroyed after the cache.
  struct TIndicator : TStatusIndicator {
    QString text;
    void ShowStatus(const QString& value) override { text = value; }
    void Start(const QString&, int, int) override {}
    void Step() override {}
    void Finish() override {}
  } indicator;
  TJxtTableCache cache(&indicator, 0, QStringLiteral("KQ"));
  EXPECT_FALSE(cache.CheckCachingAllowed(false, {}));
  EXPECT_EQ(S(indicator.text), "Caching turned off!");
}

// The cap is inclusive: 100000 bytes inflate under a limit of 100000 and are refused under 99999,
// so a small file cannot grow without bound in memory.
TEST(TableCacheTest, InflatesWithACap) {
  const QByteArray plain(100000, 'x');
  const QByteArray packed = DeflateCacheData(plain);
  EXPECT_EQ(InflateCacheData(packed.constData(), packed.size(), 100000), plain);
  EXPECT_EQ(
      ErrorText<EJxtError>([&] { InflateCacheData(packed.constData(), packed.size(), 99999); }),
      "Cached table: inflated data exceeds 99999 bytes");
  // A zlib stream ends with a four-byte checksum, so dropping three bytes cuts into that and not
  // into the data. The end of the stream must be reached for the data to count. The cap of 1048576
  // is well above the size, so it is not what refuses here.
  EXPECT_EQ(ErrorText<EJxtError>(
                [&] { InflateCacheData(packed.constData(), packed.size() - 3, 1 << 20); }),
            "Cached table: the data is cut");
  const QByteArray trailing = packed + "junk";
  EXPECT_EQ(ErrorText<EJxtError>(
                [&] { InflateCacheData(trailing.constData(), trailing.size(), 1 << 20); }),
            "Cached table: data after the end of the compressed stream");
  // A zlib stream's first two bytes, read as one number, must divide by 31. "ga" is 26465, which
  // leaves 22, so this fails at the start of the stream.
  EXPECT_EQ(ErrorText<EJxtError>([&] { InflateCacheData("garbage!", 8, 1 << 20); }),
            "Cached table: the data does not inflate");
}

TEST(TableCacheTest, SnapshotSaveAndLoad) {
  QTemporaryDir dir;
  // QTemporaryDir makes the outer folder only. The RVS folder does not exist yet, so SaveSnapshot
  // has to create it. The trailing slash lets the tests append file names directly.
  const QString folder = dir.path() + QStringLiteral("/RVS/");
  TJxtTableCache cache(nullptr, 1, QStringLiteral("RE"));
  QByteArray info("structure"), server("server");
  // The buffers are taken over, not copied, and come back empty. A caller that still needs its
  // bytes has to pass a copy, as Cache() in the fixture below does.
  cache.TakeSessionData(info, server, 42, QStringLiteral("TRADER1"), QStringLiteral("FIRM1"));
  EXPECT_TRUE(info.isEmpty()); // the cache owns them now
  cache.SetSnapshot(QByteArray("JXTLOC14 snapshot bytes"));
  cache.SaveSnapshot(folder);
  cache.SaveInterface(folder);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Snapshot1.bin")));

  // A second cache object stands for the next start: it shares nothing with the first but the
  // folder.
  TJxtTableCache next(nullptr, 1, QStringLiteral("RE"));
  const TJxtSnapshot& loaded =
      next.OpenCache(Params(QStringLiteral("TRADER1")), true, folder, dir.path());
  EXPECT_EQ(loaded.Snapshot(), QByteArray("JXTLOC14 snapshot bytes"));
  EXPECT_EQ(loaded.SessionID(), 42);
  EXPECT_TRUE(loaded.Reason().isEmpty());
  // Session and user match the saved ones but both buffers are empty, so the structure and server
  // data checked below can come only from the files.
  QByteArray none1, none2;
  next.TakeSessionData(none1, none2, 42, QStringLiteral("TRADER1"), QString());
  const TJxtMetadata metadata = next.LoadInterface(folder, true);
  EXPECT_EQ(metadata.InterfaceData, QByteArray("structure"));
  EXPECT_EQ(metadata.ServerInfo, QByteArray("server"));

  // Not asked to use the cache: nothing is read.
  EXPECT_TRUE(TJxtTableCache(nullptr, 1, QStringLiteral("RE"))
                  .OpenCache(Params(QStringLiteral("TRADER1")), false, folder, dir.path())
                  .Snapshot()
                  .isEmpty());

  // Another user: refused with the reason, and the snapshot files go.
  WriteAll(folder + QStringLiteral("Handles1.bin"), "<Snapshot/>");
  // The user name is compared in OpenCache, before any session number has been given to this
  // cache.
  TJxtTableCache other(nullptr, 1, QStringLiteral("RE"));
  const TJxtSnapshot& refused =
      other.OpenCache(Params(QStringLiteral("TRADER2")), true, folder, dir.path());
  EXPECT_TRUE(refused.Snapshot().isEmpty());
  EXPECT_EQ(S(refused.Reason()),
            "User ID has changed (TRADER1 -> TRADER2). Cannot use cached data");
  // Both files have to go together. The handles file was plain text with no valid header, so its
  // removal follows from the refused snapshot and not from its own content.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Snapshot1.bin")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Handles1.bin")));

  // A cut file, and a header alone.
  WriteAll(folder + QStringLiteral("Snapshot1.bin"), Header(42, QStringLiteral("TRADER1")).left(7));
  // Seven bytes are four of session and three of name, hence "TRA". Reading the reason from a
  // temporary cache works because the temporary lives until the end of the full expression.
  EXPECT_EQ(S(TJxtTableCache(nullptr, 1, QStringLiteral("RE"))
                  .OpenCache(Params(QStringLiteral("TRADER1")), true, folder, dir.path())
                  .Reason()),
            "User ID has changed (TRA -> TRADER1). Cannot use cached data");
  // This cache still holds its snapshot bytes, yet with false as second argument the file gets the
  // 16 header bytes alone.
  cache.SaveSnapshot(folder, false);
  EXPECT_EQ(ReadAll(folder + QStringLiteral("Snapshot1.bin")).size(), kCacheHeaderSize);

  // The offline folder stands for both folders and always uses the cache.
  TJxtTableCache offline(nullptr, 0, QStringLiteral("KQ"));
  // The use-cache argument is false here, and the OfflinePath line overrides it. The given path
  // has no trailing slash; the cache adds one.
  offline.OpenCache(Params(QStringLiteral("TRADER1"), dir.path() + QStringLiteral("/off")), false,
                    folder, dir.path());
  EXPECT_TRUE(offline.OfflineMode());
  EXPECT_TRUE(offline.UseCachedData());
  EXPECT_EQ(offline.RvsCacheFolder(), dir.path() + QStringLiteral("/off/"));
  EXPECT_EQ(offline.GlobalCacheFolder(), offline.RvsCacheFolder());

  // Without folders nothing is read or written anywhere else.
  TJxtTableCache nowhere(nullptr, 0, QStringLiteral("KQ"));
  // Opening with empty folders is not an error and gives no reason. The error comes when something
  // is to be saved, and names the file.
  nowhere.OpenCache(Params(QStringLiteral("TRADER1")), true, QString(), QString());
  EXPECT_TRUE(nowhere.RvsCacheFolder().isEmpty());
  EXPECT_TRUE(nowhere.Snapshot().Reason().isEmpty());
  EXPECT_EQ(ErrorText<EJxtError>([&] { nowhere.SaveSnapshot(nowhere.RvsCacheFolder()); }),
            "No cache folder for \"Snapshot.bin\"");
}

namespace {

// The local exchange's model and store, read through the real client library, with
// SECURITIES and ORDERS loaded from the server.
class ExchangeStoreTest : public ::testing::Test {
 protected:
  // The order is fixed: the structure can be asked for once connected, the model and store are
  // built from it, and tables can be parsed only into a built model. A failed ASSERT here skips
  // the test body, but TearDown still runs.
  void SetUp() override {
    const std::string params = "HOST=127.0.0.1:" + std::to_string(fSim.Port()) +
                               "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nInterface="
                               "IFCBroker_CUR\r\nLOGFOLDER=" +
                               fLogs.Path() + "\r\nEncrypt.AllowPlainLogon=1\r\n";
    char text[256] = {};
    fIdx = fJxt.JxtConnect(params.c_str(), text);
    ASSERT_GE(fIdx, 1) << text;
    TJxtMsg* msg = nullptr;
    ASSERT_EQ(fJxt.JxtStructure2(fIdx, &msg), 0);
    // Copied out of the reply, because the tests parse the same bytes again for each further model
    // they build.
    fStructure = QByteArray(msg->Data, qsizetype(msg->DataLen));
    Build(fIface, fStore);
    for (TTarvoMessage* table : {fIface.SecTable, fIface.OrdersTable})
      LoadFromServer(table);
  }
  void TearDown() override {
    // An index below 1 means that the connection was never made, so there is nothing to close.
    if (fIdx >= 1)
      fJxt.JxtDisconnect(fIdx);
  }

  // Gives an empty model and store with the exchange's structure. Tests call it again for a fresh
  // pair, so that rows found there cannot be left over from the first one. The flag puts both
  // tables under the board filter.
  void Build(TTarvoIface& iface, TRvsStore& store) {
    iface.LoadFromBuf(fStructure, 2);
    iface.CreateRvsStore(&store);
    iface.SecTable->Flags.Include(tmfSecSensitive);
    iface.OrdersTable->Flags.Include(tmfSecSensitive);
  }
  // Opens the table, parses the reply into the store table of the message's own model and closes
  // it again. The count returned is that of the parsed rows. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  int LoadFromServer(TTarvoMessage* table) {
    TJxtMsg* msg = nullptr;
    const int32_t handle =
        fJxt.JxtOpenTable(fIdx, table->Name().toLatin1().constData(), "", 1, &msg);
    EXPECT_GE(handle, 0);
    TJxtBufferCursor cursor(msg->Data, msg->DataLen, "test");
    const int rows = table->ParseData(cursor);
    fJxt.JxtCloseTable(fIdx, handle);
    return rows;
  }
  // A cache as it stands after a logon, with a fixed session and user, so two calls give caches
  // that accept each other's files. The structure is copied first because TakeSessionData empties
  // what it is given. On a new folder nothing is found; after a save, OpenCache reads the snapshot
  // back.
  TJxtTableCache Cache() {
    TJxtTableCache cache(nullptr, 0, QStringLiteral("KQ"));
    QByteArray info = fStructure, server;
    cache.TakeSessionData(info, server, 20261231, QStringLiteral("MU0001"),
                          QStringLiteral("MB0001"));
    cache.OpenCache(Params(QStringLiteral("MU0001")), true, fFolder, fFolder);
    return cache;
  }
  // One string per record with the cells joined by '|', in the enumerator's order, so comparing
  // two results compares the values and the order of the rows.
  static QStringList Rows(TRvsTable* table) {
    QStringList rows;
    auto it = table->Records()->GetRecordEnumerator();
    while (it->MoveNext()) {
      auto* row = static_cast<TRvsRecord*>(it->Current());
      QStringList cells;
      for (int c = 0; c < table->Columns()->Count(); ++c)
        cells << VarToStr(row->GetDataI(c));
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  tt_test::ExchangeSim fSim;
  tt_test::TempFolder fLogs;
  // A reference that the fixture does not own: TearDown ends this test's connection and leaves the
  // library loaded.
  tt_test::JxtLibrary& fJxt = tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
  int32_t fIdx = 0;
  QByteArray fStructure;
  TTarvoIface fIface;
  TRvsStore fStore{QStringLiteral("KQ")};
  QTemporaryDir fDir;
  // Initialised from fDir, so it has to be declared after it.
  QString fFolder = fDir.path() + QStringLiteral("/RVS/");
};

} // namespace

TEST_F(ExchangeStoreTest, SavesAStoreAndRestoresIt) {
  TTableList opened;
  for (TTarvoMessage* table : {fIface.SecTable, fIface.OrdersTable, fIface.OrderBookTable}) {
    auto entry = std::make_unique<TOpenedTable>(table, table->Name(), QString());
    // The pointer is taken before the move, since the list owns the entry afterwards and the
    // unique_ptr is empty.
    TOpenedTable* added = entry.get();
    opened.AddTable(std::move(entry));
    // ORDERS and the order book both get 2. The order book is closed below and so not saved, which
    // is why FindByID(2) on the restored list gives ORDERS.
    opened.SetID(added, table == fIface.SecTable ? 1 : 2);
  }
  opened.Find(fIface.OrdersTable->Name(), QString())->LoktParams = QStringLiteral("LP");
  opened.Find(fIface.OrderBookTable->Name(), QString())->Status = tosClosed;
  TRvsTable* log = tt_test::AddTransLogTable(fStore);
  log->Insert({Variant(1), Variant::Null(), Variant(QStringLiteral("KQ:ORDER")), Variant::Null(),
               Variant::Null(), Variant(QStringLiteral("Y")), Variant(QStringLiteral("ok"))});
  // The log is not part of the exchange's structure, so its message is added to the model by hand.
  // It is not in the opened list either; SaveTables writes it all the same as a local table.
  auto logMessage = std::make_unique<TTarvoMessage>(true);
  logMessage->SetName(QStringLiteral("SYS_TRANSLOG"));
  logMessage->StorableType = sttLocal;
  logMessage->RvsTable = log;
  fIface.Tables.Add(std::move(logMessage));

  TJxtTableCache cache = Cache();
  cache.SetSnapshot(QByteArray("snap"));
  cache.SaveSnapshot(fFolder);
  cache.SaveTableList(opened, fFolder);
  ASSERT_TRUE(cache.SaveTables(&fIface, &opened, fFolder, fFolder, QString()))
      << S(cache.LastError());
  EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("SECURITIES")));
  EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("SYS_TRANSLOG")));
  EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("EXT_ORDERBOOK"))); // closed
  EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("TRADES")));        // never opened

  // The next connect: a new model and store from the same structure.
  TTarvoIface iface;
  TRvsStore store(QStringLiteral("KQ"));
  Build(iface, store);
  TJxtTableCache next = Cache();
  EXPECT_EQ(next.Snapshot().Snapshot(), QByteArray("snap"));
  TTableList restored;
  // Of the three entries two come back, as the closed one is left out. They start as tosOffline
  // whatever the server had open, and their messages are those of the model passed in, not of the
  // one that was saved.
  next.LoadTableList(restored, &iface, fFolder, true);
  ASSERT_EQ(restored.Count(), 2);
  for (int i = 0; i < restored.Count(); ++i) {
    EXPECT_EQ(restored.GetTable(i)->Status, tosOffline);
    EXPECT_NE(restored.GetTable(i)->Message, nullptr);
  }
  EXPECT_EQ(restored.FindByID(1)->Message, iface.SecTable);
  EXPECT_EQ(S(restored.FindByID(2)->LoktParams), "LP");
  int loaded = 0;
  next.OnTableLoaded = [&](TRvsTable*) { ++loaded; };
  for (TTarvoMessage* table : {iface.SecTable, iface.OrdersTable}) {
    SCOPED_TRACE(S(table->Name()));
    ASSERT_TRUE(next.LoadTableFromCache(&iface, table->RvsTable)) << S(next.LastError());
    // Compared with the first store, which was filled from the server, so the restored table must
    // match it cell for cell and in row order.
    EXPECT_EQ(Rows(table->RvsTable), Rows(fStore.GetTable(table->Name())));
  }
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(iface.OrdersTable->RvsTable->Records()->Count(), 6);
  // The security is found through the new model's own lookup, so the restore reaches more than the
  // bare rows.
  EXPECT_NE(iface.FindSecurity(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM")), nullptr);

  // The handles file of another session is refused, and the snapshot files go with it.
  TJxtTableCache later(nullptr, 0, QStringLiteral("KQ"));
  // The user matches and the session is not known yet, so the snapshot is accepted here. The
  // mismatch can show only after TakeSessionData has brought session 7.
  later.OpenCache(Params(QStringLiteral("MU0001")), true, fFolder, fFolder);
  QByteArray a, b;
  later.TakeSessionData(a, b, 7, QStringLiteral("MU0001"), QString());
  TTableList none;
  // Caught by hand because the error's source is checked as well as its text. ADD_FAILURE covers
  // the case that nothing is thrown.
  try {
    later.LoadTableList(none, &iface, fFolder, true);
    ADD_FAILURE() << "no error";
  } catch (const EJxtError& e) {
    EXPECT_EQ(S(e.Message()), "Session ID has changed (20261231 -> 7). Cannot use cached data");
    EXPECT_EQ(S(e.Source()), "TJxtTableCache.LoadTableList");
  }
  EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("Handles.bin")));
  EXPECT_FALSE(QFile::exists(fFolder + QStringLiteral("Snapshot.bin")));
  // A table file of another session loads nothing.
  EXPECT_FALSE(later.LoadTableFromCache(&iface, iface.OrdersTable->RvsTable));
  // Loading a single table reports through its result and LastError, where loading the table list
  // throws.
  EXPECT_EQ(S(later.LastError()), "Session ID has changed (20261231 -> 7). Cannot use cached data");
  // The local transaction log outlives the session.
  auto nextLog = std::make_unique<TTarvoMessage>(true);
  nextLog->SetName(QStringLiteral("SYS_TRANSLOG"));
  nextLog->StorableType = sttLocal;
  nextLog->RvsTable = tt_test::AddTransLogTable(store);
  TRvsTable* nextLogTable = nextLog->RvsTable;
  iface.Tables.Add(std::move(nextLog));
  // The same cache of session 7 has just refused ORDERS with this session difference; sttLocal on
  // the message is what exempts the log from that check.
  ASSERT_TRUE(later.LoadTableFromCache(&iface, nextLogTable)) << S(later.LastError());
  EXPECT_EQ(Rows(nextLogTable), Rows(log));
}

// Every kind of damage to a table file is refused: the table stays empty, the file goes,
// and the table then loads from the server.
TEST_F(ExchangeStoreTest, DamagedTableFilesLeadToAServerLoad) {
  TJxtTableCache cache = Cache();
  ASSERT_TRUE(cache.CacheTable(fIface.OrdersTable, fFolder));
  const QString path = fFolder + QStringLiteral("ORDERS");
  const QByteArray good = ReadAll(path);
  QByteArray flipped = good;
  // The header takes bytes 0 to 15, the data flag is byte 16 and the compressed stream starts at
  // 17. Starting at 19 leaves the header, the flag and the stream's own two-byte start intact, so
  // the damage lies in the compressed data. An XOR with a value other than zero changes each byte
  // it touches.
  for (qsizetype i = kCacheHeaderSize + 3; i < flipped.size(); i += 7)
    flipped[i] = char(flipped[i] ^ 0x5A);
  // A valid zlib stream of bytes that are not a table stream of ORDERS.
  QByteArray wrongTable = good.left(kCacheHeaderSize + 1) + DeflateCacheData("not a table");
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Each case gets one step further or fails another way. The cut at 10 bytes keeps the session
  // and all six letters of MU0001, so even a matching name is not enough. The last case has a
  // whole stream behind a flag of 0.
  const Case cases[] = {
      {"cut in the data", good.left(good.size() / 2)},
      {"cut in the header", good.left(10)},
      {"no data byte", good.left(kCacheHeaderSize)},
      {"flipped bytes", flipped},
      {"not a table", wrongTable},
      {"no data flag", good.left(kCacheHeaderSize) + char(0) + good.mid(kCacheHeaderSize + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new model and store for each case, so that a count of 0 cannot hide rows loaded by an
    // earlier one.
    TTarvoIface iface;
    TRvsStore store(QStringLiteral("KQ"));
    Build(iface, store);
    // Written again each time, since a refused file is deleted.
    WriteAll(path, c.bytes);
    EXPECT_FALSE(cache.LoadCachedTable(iface.OrdersTable, fFolder, true));
    EXPECT_FALSE(cache.LastError().isEmpty());
    EXPECT_EQ(iface.OrdersTable->RvsTable->Records()->Count(), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LoadFromServer(iface.OrdersTable), 6);
  }
  // The good file still loads.
  WriteAll(path, good);
  // Loading the untouched bytes through the same cache shows that the refusals came from the
  // damage and left no lasting state behind.
  TTarvoIface iface;
  TRvsStore store(QStringLiteral("KQ"));
  Build(iface, store);
  EXPECT_TRUE(cache.LoadCachedTable(iface.OrdersTable, fFolder, true)) << S(cache.LastError());
}

// With boards excluded, a security-sensitive table keeps only the rows of other boards, and
// one without a board column is not written.
TEST_F(ExchangeStoreTest, BoardFilter) {
  // One security on a second board beside the exchange's, all on CETS.
  TRvsTable* secs = fIface.SecTable->RvsTable;
  const int columns = secs->Columns()->Count();
  auto* usd = static_cast<TRvsRecord*>(secs->Records()->Records(0));
  std::vector<Variant> values;
  values.reserve(size_t(columns));
  for (int c = 0; c < columns; ++c)
    values.push_back(usd->GetDataI(c));
  // Only the board differs from the copied record. The column is found through the message's
  // SecBoard field, so the test does not depend on its position.
  values[size_t(fIface.SecTable->Output.SecBoard->RvsColumn->Index())] =
      Variant(QStringLiteral("TQBR"));
  secs->Insert(values);
  const int all = secs->Records()->Count();
  TJxtTableCache cache = Cache();
  cache.SetExcludedBoards({QStringLiteral("CETS")});
  ASSERT_TRUE(cache.CacheTable(fIface.SecTable, fFolder));
  // Tells a filtered file from a complete one: the CETS rows were left out, and the TQBR row is
  // the one that loads again.
  EXPECT_TRUE(cache.CacheFilter().SomeRecordsSkipped());
  TTarvoIface iface;
  TRvsStore store(QStringLiteral("KQ"));
  Build(iface, store);
  ASSERT_TRUE(cache.LoadCachedTable(iface.SecTable, fFolder, true)) << S(cache.LastError());
  ASSERT_EQ(Rows(iface.SecTable->RvsTable).size(), 1);
  // The first form fits a board in the first column, the second a board further inside the row.
  // The separators keep a longer value that merely contains TQBR from matching.
  EXPECT_TRUE(Rows(iface.SecTable->RvsTable)[0].startsWith(QStringLiteral("TQBR|")) ||
              Rows(iface.SecTable->RvsTable)[0].contains(QStringLiteral("|TQBR|")));
  EXPECT_EQ(secs->Records()->Count(), all); // the store's own rows stay

  // A hostile table name without a board column: left out while boards are excluded,
  // written inside the folder without them.
  auto hostile = std::make_unique<TTarvoMessage>(true);
  // The file is named after the message, not after the store table, which is called HOSTILE.
  hostile->SetName(QStringLiteral("../../escape"));
  hostile->Flags.Include(tmfSecSensitive);
  TRvsTable* table = fStore.Tables()->Add(QStringLiteral("HOSTILE"));
  table->Columns()->Add(QStringLiteral("V"), dtInteger);
  table->Insert({Variant(7)});
  hostile->RvsTable = table;
  // Without a board column the rows cannot be told apart by board, so the whole table is held back
  // and no partial or unfiltered file is written.
  EXPECT_FALSE(cache.CacheTable(hostile.get(), fFolder));
  cache.SetExcludedBoards({});
  ASSERT_TRUE(cache.CacheTable(hostile.get(), fFolder));
  EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("-2E-2E-2F-2E-2E-2Fescape")));
  EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files).size(), 0);
  // Emptied first, so that the one row counted below must have come from the file.
  table->Clear();
  EXPECT_TRUE(cache.LoadCachedTable(hostile.get(), fFolder, true));
  EXPECT_EQ(table->Records()->Count(), 1);
}
