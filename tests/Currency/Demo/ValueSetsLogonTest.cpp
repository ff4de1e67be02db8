// The user's own value sets in the terminal's run against the local exchange: the
// "datasets.xml" of the user's profile folder, read at logon, decides which securities the
// securities window of the first-start desktop shows, the window follows a change of the sets
// and the market's refreshes, and the sets go back into the file.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Base/zoKQSettings.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

const QString kUser = QStringLiteral("MU0001");

// The user's profile folder as the terminal's settings name it.
QString ProfileFolder() {
  TKQSettingsManager* settings = GVSettings();
  settings->SetFolder(settings->GetAppDataFolder());
  return settings->UserPath(settings->BasePath(), kUser);
}

QString DataSetsFile() {
  return ProfileFolder() + QStringLiteral("datasets.xml");
}

void WriteDataSets(const QByteArray& bytes) {
  QDir().mkpath(ProfileFolder());
  QFile file(DataSetsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QString Key(TRvsRecord* row) {
  return VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))).trimmed() + u' ' +
         VarToStr(row->GetDataN(QStringLiteral("SECCODE"))).trimmed();
}

// The securities a window shows, as "BOARD CODE", sorted.
QStringList Shown(TfrBaseBrowse* window) {
  QStringList keys;
  TRvsView* view = window && window->Grid ? window->Grid->View() : nullptr;
  for (int i = 0; view && i < view->Count(); ++i)
    keys << Key((*view->Records())[i]);
  keys.sort();
  return keys;
}

// Closes a table window.
void CloseWindow(TfmMain& core, const TfrBaseBrowse* window) {
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  for (int i = 0; board && i < board->Count(); ++i)
    for (int j = 0; j < board->Item(i)->Count(); ++j)
      if (auto* frame = dynamic_cast<TZOFrame*>(board->Item(i)->Item(j));
          frame && frame->Window() == window) {
        frame->Free();
        return;
      }
}

// Every security of the session's securities table.
QStringList Market(TfmMain& core) {
  QStringList keys;
  TRvsTable* table = core.Store()->Tables()->FindTable(QStringLiteral("SECURITIES"));
  for (int i = 0; table && i < table->Records()->Count(); ++i)
    keys << Key(table->Records()->Records(i));
  keys.sort();
  return keys;
}

// Logs on (the password notice put off) and waits for the first-start desktop's securities
// window and the market's securities.
TfrBaseBrowse* LogOn(TDemoRun& run) {
  TCurrencyShell& shell = run.Start();
  if (!core_test::PumpUntil([&] { return run.Online(); }, 60000)) {
    ADD_FAILURE() << "not online";
    return nullptr;
  }
  TfmMain& core = shell.Core();
  TfrBaseBrowse* window = nullptr;
  if (!core_test::PumpUntil(
          [&] {
            window = BrowseWindow(core, QStringLiteral("Secs"));
            return window && Market(core).size() > 10;
          },
          20000))
    ADD_FAILURE() << "no securities window with the market's securities";
  return window;
}

// The sets the file holds, read as the terminal registers them.
std::unique_ptr<TValueSets> SavedSets() {
  auto sets = std::make_unique<TValueSets>();
  RegisterDefaultValueSets(*sets, QStringLiteral("SECURITIES"));
  const TXmlDocument doc = TXmlDocument::LoadFromFile(DataSetsFile());
  const TXmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.Name(), QStringLiteral("datasets"));
  // Written as the value sets lay themselves out: the sets directly under the root, those of
  // a trader (every kind but the counterparty firms, which are the "Maklers"' only).
  EXPECT_EQ(root.Children(QStringLiteral("Set")).size(), size_t(sets->Count() - 1));
  for (const TXmlNode& set : root.Children(QStringLiteral("Set")))
    EXPECT_NE(set.Attribute(QStringLiteral("Id")), QStringLiteral("Firms"));
  sets->Load(&root);
  return sets;
}

const char kListed[] = R"(<?xml version="1.0" encoding="windows-1251"?>
<datasets>
  <Set Id="Secs">
    <Lists>
      <List Board="CETS" Exclude="0"><Id>EUR_RUB__TOM</Id><Id>USD000UTSTOM</Id></List>
      <List Board="CNGD" Exclude="0"><Id>CNYRUB_TOM</Id></List>
      <List Board="TRAN" Exclude="1"><Id>USD000UTSTOM</Id></List>
    </Lists>
  </Set>
</datasets>
)";

} // namespace

// CETS and CNGD show their listed securities only, TRAN leaves out the one it excludes (its
// only one); the market's refreshes keep it so. A security included in the set afterwards
// shows at once and stays through the refreshes, and the set with it is in the file, before
// and after the session's end.
TEST(ValueSetsLogon, TheWindowShowsTheUsersListedSecuritiesAndFollowsTheSets) {
  TDemoRun run;
  WriteDataSets(kListed);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TfrBaseBrowse* window = LogOn(run);
  ASSERT_NE(window, nullptr);
  TfmMain& core = run.Shell().Core();
  const QStringList listed = {QStringLiteral("CETS EUR_RUB__TOM"),
                              QStringLiteral("CETS USD000UTSTOM"),
                              QStringLiteral("CNGD CNYRUB_TOM")};
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(window) == listed; }, 20000))
      << Shown(window).join(u',').toStdString();
  // Trades of the other traders' stream change the securities' rows.
  const int trades =
      core.Store()->Tables()->FindTable(QStringLiteral("ALL_TRADES"))->Records()->Count();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return core.Store()->Tables()->FindTable(QStringLiteral("ALL_TRADES"))->Records()->Count() >
               trades + 2;
      },
      60000));
  EXPECT_EQ(Shown(window), listed);
  // The refreshes reached the rows they change: the table holds each security once.
  QStringList market = Market(core);
  EXPECT_EQ(market.removeDuplicates(), 0) << market.join(u',').toStdString();

  // The securities set gains CNYRUB_TOM on CETS, as the data-sets dialog hands it back.
  TValueSets* sets = core.ValueSets();
  ASSERT_NE(sets->GetSet(vstSecs), nullptr);
  ASSERT_TRUE(sets->GetSet(vstSecs)
                  ->NeedList(QStringLiteral("CETS"))
                  ->Include(QStringLiteral("CNYRUB_TOM")));
  sets->Changed();
  QStringList more = listed;
  more << QStringLiteral("CETS CNYRUB_TOM");
  more.sort();
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(window) == more; }, 20000))
      << Shown(window).join(u',').toStdString();
  const int later =
      core.Store()->Tables()->FindTable(QStringLiteral("ALL_TRADES"))->Records()->Count();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return core.Store()->Tables()->FindTable(QStringLiteral("ALL_TRADES"))->Records()->Count() >
               later;
      },
      60000));
  EXPECT_EQ(Shown(window), more);
  EXPECT_TRUE(SavedSets()
                  ->GetSet(vstSecs)
                  ->GetList(QStringLiteral("CETS"))
                  ->Contains(QStringLiteral("CNYRUB_TOM")));

  // The session's end writes the sets back, the exclude list as it was.
  dialogs.Answer(mrYes, QStringLiteral("quit"));
  run.Shell().View().close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  run.Close();
  const std::unique_ptr<TValueSets> saved = SavedSets();
  const TValueSet* secs = saved->GetSet(vstSecs);
  ASSERT_NE(secs->GetList(QStringLiteral("TRAN")), nullptr);
  EXPECT_TRUE(secs->GetList(QStringLiteral("TRAN"))->ExcludeMode());
  EXPECT_FALSE(secs->GetList(QStringLiteral("TRAN"))->Contains(QStringLiteral("USD000UTSTOM")));
  EXPECT_TRUE(secs->GetList(QStringLiteral("CETS"))->Contains(QStringLiteral("CNYRUB_TOM")));
  EXPECT_TRUE(secs->GetList(QStringLiteral("CNGD"))->Contains(QStringLiteral("CNYRUB_TOM")));
  EXPECT_FALSE(secs->GetList(QStringLiteral("CNGD"))->Contains(QStringLiteral("USD000UTSTOM")));
}

// Without a file of the user's, or with one the terminal cannot use, the logon goes through
// and the window shows the whole market. A file that is not a data-sets document at all is
// reported once and kept beside; content the reader does not know is passed over quietly.
TEST(ValueSetsLogon, AMissingOrMalformedFileShowsTheWholeMarket) {
  struct TCase {
    const char* name;
    const char* file; // null: no file
    bool reported;
  };
  const TCase cases[] = {
      {"no file", nullptr, false},
      {"an empty file", "", true},
      {"cut short", "<?xml version=\"1.0\"?><datasets><Set Id=\"Secs\"><Lists><List Board=\"CETS\"",
       true},
      {"another document", "<profile><Set Id=\"Secs\"/></profile>", true},
      {"binary bytes", "\x01\x02\xff\xfe<datasets>", true},
      {"unknown kinds and lists without a board",
       "<datasets><Set Id=\"Nothing\"><Lists><List Board=\"CETS\"><Id>USD000UTSTOM</Id></List>"
       "</Lists></Set><Set><Lists><List Board=\"CETS\"><Id>USD000UTSTOM</Id></List></Lists></Set>"
       "<Set Id=\"Secs\"><Lists><List><Id>EUR_RUB__TOM</Id></List></Lists>"
       "<Defaults><Default>X</Default></Defaults></Set></datasets>",
       false},
      {"a board the session does not know",
       "<datasets><Set Id=\"Secs\"><Lists><List Board=\"NONE\"><Id>USD000UTSTOM</Id></List>"
       "</Lists></Set><Set Id=\"BrokerRefs\"><Lists><List Board=\"CETS\" Exclude=\"1\"/></Lists>"
       "</Set></datasets>",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDemoRun run;
    if (c.file)
      WriteDataSets(QByteArray(c.file));
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrCancel, QStringLiteral("logged on"));
    if (c.reported)
      dialogs.Answer(mrOk, QStringLiteral("datasets.xml"));
    TfrBaseBrowse* window = LogOn(run);
    ASSERT_NE(window, nullptr);
    TfmMain& core = run.Shell().Core();
    EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(window) == Market(core); }, 20000))
        << Shown(window).join(u',').toStdString();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(QFile::exists(DataSetsFile() + QStringLiteral(".bad")), c.reported);
    run.Close();
  }
}

// Sets kept in the older place, under "ValueSets", are read as well.
TEST(ValueSetsLogon, SetsUnderValueSetsAreRead) {
  TDemoRun run;
  WriteDataSets("<datasets><ValueSets><Set Id=\"Secs\"><Lists><List Board=\"CETS\">"
                "<Id>USD000UTSTOM</Id></List></Lists></Set></ValueSets></datasets>");
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TfrBaseBrowse* window = LogOn(run);
  ASSERT_NE(window, nullptr);
  TfmMain& core = run.Shell().Core();
  QStringList expected;
  for (const QString& key : Market(core))
    if (!key.startsWith(QStringLiteral("CETS ")) || key == QStringLiteral("CETS USD000UTSTOM"))
      expected << key;
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(window) == expected; }, 20000))
      << Shown(window).join(u',').toStdString();
  run.Close();
}

// A window opened while the user had no list at all shows the whole market, and follows a list
// made later; after the session's end the settings manager has no user any more, and the file
// holds the list.
TEST(ValueSetsLogon, AWindowOpenedWithoutAListFollowsAListMadeLater) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TfrBaseBrowse* window = LogOn(run);
  ASSERT_NE(window, nullptr);
  TfmMain& core = run.Shell().Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return Shown(window) == Market(core); }, 20000));
  EXPECT_EQ(GVSettings()->UserID(), kUser);

  TValueSets* sets = core.ValueSets();
  ASSERT_NE(sets->GetSet(vstSecs), nullptr);
  ASSERT_TRUE(sets->GetSet(vstSecs)
                  ->NeedList(QStringLiteral("CETS"))
                  ->Include(QStringLiteral("USD000UTSTOM")));
  sets->Changed();
  QStringList expected;
  for (const QString& key : Market(core))
    if (!key.startsWith(QStringLiteral("CETS ")) || key == QStringLiteral("CETS USD000UTSTOM"))
      expected << key;
  ASSERT_LT(expected.size(), Market(core).size());
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(window) == expected; }, 20000))
      << Shown(window).join(u',').toStdString();
  // The securities window opened again filters as the open one did.
  TRvsContextAction* secs = core.FindContextAction(QStringLiteral("Secs"));
  ASSERT_NE(secs, nullptr);
  CloseWindow(core, window);
  window = nullptr;
  ASSERT_EQ(BrowseWindow(core, QStringLiteral("Secs")), nullptr);
  secs->Execute();
  TfrBaseBrowse* opened = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        opened = BrowseWindow(core, QStringLiteral("Secs"));
        return opened && !Shown(opened).isEmpty();
      },
      20000));
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(opened) == expected; }, 20000))
      << Shown(opened).join(u',').toStdString();

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  run.Shell().View().close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  EXPECT_TRUE(core_test::PumpUntil([&] { return GVSettings()->UserID().isEmpty(); }))
      << GVSettings()->UserID().toStdString();
  run.Close();
  EXPECT_TRUE(SavedSets()
                  ->GetSet(vstSecs)
                  ->GetList(QStringLiteral("CETS"))
                  ->Contains(QStringLiteral("USD000UTSTOM")));
}

// A file set the user keeps loading from a file of their own is read into its table at logon,
// once the tables its lines are checked against are there.
TEST(ValueSetsLogon, AFileSetIsLoadedFromItsFileAtLogon) {
  TDemoRun run;
  const QString refs = QString::fromStdString(run.Root()) + QStringLiteral("/matchrefs.txt");
  {
    QFile file(refs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CETS\tREF001\r\n\r\nCNGD\tREF002\r\nNONE\tREF003\r\n");
  }
  WriteDataSets(QStringLiteral("<datasets><Set Id=\"MatchRefs\" FileName=\"%1\"/></datasets>")
                    .arg(refs)
                    .toUtf8());
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  // The line of a board the session does not know is reported.
  dialogs.Answer(mrOk, QStringLiteral("3 records read, 2 records loaded"));
  ASSERT_NE(LogOn(run), nullptr);
  TfmMain& core = run.Shell().Core();
  TRvsTable* table = nullptr;
  QStringList rows;
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        table = core.Store()->Tables()->FindTable(QStringLiteral("SYS_MATCHREFS"));
        rows.clear();
        for (int i = 0; table && i < table->Records()->Count(); ++i)
          rows << VarToStr(table->Records()->Records(i)->GetDataN(QStringLiteral("SECBOARD")))
                          .trimmed() +
                      u' ' +
                      VarToStr(table->Records()->Records(i)->GetDataN(QStringLiteral("MATCHREF")))
                          .trimmed();
        return rows.size() == 2;
      },
      20000))
      << rows.join(u',').toStdString();
  rows.sort();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("CETS REF001"), QStringLiteral("CNGD REF002")}));
  EXPECT_TRUE(core_test::PumpUntil([&] { return dialogs.Pending() == 0u; }));
  run.Close();
}
