/*
 * Saves value sets to XML, loads them back and checks which lists, defaults and tables survive,
 * then covers the tab-separated files behind external sets and the record counts per board. The
 * tests that need sets build a TStore of their own, which joins the sets, the reference tables and
 * a temporary folder. Files go from Write or SaveDataSets to the loaders by path, and that folder
 * is usually passed as the allowed one for external files. A message expected from a load is
 * scripted before the call, and Pending() being 0 shows that it was asked for.
 */
#include "Core/ValueSets/zoValueSetsDialog.h"

#include "Base/DialogParams.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/ValueSetsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The reference tables the file sets are checked against and the file sets' own tables.
struct TStore : tt_test::TValueSetsStore {
  // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when the store
  // goes. It lies under the home folder, apart from the /tmp folder that plays the outside
  // location in the path test.
  QTemporaryDir dir{QDir::homePath() + QStringLiteral("/.tt-datasets-XXXXXX")};

  TStore() : TValueSetsStore(tt_test::TValueSetKinds::Registered) {}

  // The QFile destructor flushes and closes the file, so the bytes are on disk when the caller
  // gets the path. Writing the same name again replaces the old content. EXPECT is used because
  // ASSERT needs a function returning void.
  QString Write(const char* name, const QByteArray& bytes) {
    QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QByteArray Read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

// EQOB sorts before TQBR. The save test adds TQBR first, so finding EQOB first in the file proves
// that lists are ordered by board and not by insertion.
const QString kTQBR = QStringLiteral("TQBR");
const QString kEQOB = QStringLiteral("EQOB");

TEST(DataSetsFile, SaveWritesUtf8WithBomAndEmptySetsAndExcludeListsRoundTrip) {
  TStore s;
  const QString path = s.dir.filePath(QStringLiteral("empty.xml"));
  SaveDataSets(s.sets, path);
  const QByteArray bytes = s.Read(path);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\""));
  const TXmlDocument doc = TXmlDocument::LoadFromBytes(bytes);
  const TXmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.Name(), QStringLiteral("datasets"));
  const std::vector<TXmlNode> sets = root.Children(QStringLiteral("Set"));
  ASSERT_EQ(int(sets.size()), s.sets.Count());
  // A set with no content is still written as a bare element, in registration order, so positions
  // in the file and in the collection match.
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].Attribute(QStringLiteral("Id")), s.sets.GetByIndex(int(i))->IdAsText());
    EXPECT_EQ(sets[i].ChildCount(), 0);
  }

  // An exclude list with nothing excluded, a key with blanks at both ends, escaped texts,
  // a board-ordered pair of lists.
  TValueSet* secs = s.sets.GetSet(vstSecs);
  // The list holds no values, but its mode carries meaning: excluding nothing means containing
  // everything. If the save dropped it as empty, the check for "ANY" after loading would fail.
  secs->NeedList(kTQBR)->SetExcludeMode(true);
  secs->NeedList(kEQOB)->Include(QStringLiteral("  A&B<\"x\">  "));
  TValueSet* firms = s.sets.GetSet(vstFirms);
  firms->NeedList(kTQBR)->Include(QStringLiteral(" MC01 "));
  firms->SetDefault(kTQBR, QStringLiteral(" MC01 "));
  SaveDataSets(s.sets, path);
  const QByteArray text = s.Read(path);
  // A quote in element text may be written escaped or plain, both being valid XML, while the angle
  // brackets are expected in escaped form.
  EXPECT_TRUE(text.contains("&lt;&quot;x&quot;&gt;") || text.contains("&lt;\"x\"&gt;"));
  EXPECT_LT(text.indexOf("Board=\"EQOB\""), text.indexOf("Board=\"TQBR\""));

  // A second store starts without these lists, so what is found in it can only have come from the
  // file.
  TStore t;
  ASSERT_TRUE(LoadDataSets(t.sets, path, nullptr, &t.store, nullptr, {t.dir.path()}));
  TValueSet* secs2 = t.sets.GetSet(vstSecs);
  ASSERT_NE(secs2->GetList(kTQBR), nullptr);
  EXPECT_TRUE(secs2->GetList(kTQBR)->ExcludeMode());
  EXPECT_TRUE(secs2->GetList(kTQBR)->Contains(QStringLiteral("ANY")));
  EXPECT_TRUE(secs2->GetList(kEQOB)->Contains(QStringLiteral("  A&B<\"x\">  ")));
  EXPECT_EQ(t.sets.GetSet(vstFirms)->GetDefault(kTQBR).AsString(), QStringLiteral(" MC01 "));
  // Loading counts as a change to the sets.
  EXPECT_TRUE(t.sets.Modified());
}

TEST(DataSetsFile, KeyWithControlCharacterIsLeftOutAndTheFileStillLoads) {
  TStore s;
  TValueSet* secs = s.sets.GetSet(vstSecs);
  secs->NeedList(kTQBR)->Include(QStringLiteral("SBER"));
  // XML 1.0 cannot hold U+0001 even as a character reference, but it allows a tab. So three keys
  // go in and two come back. The hex escape ends before K because K is not a hex digit; a key
  // starting with A to F would be swallowed by it.
  secs->NeedList(kTQBR)->Include(QStringLiteral("BAD\x01KEY"));
  secs->NeedList(kTQBR)->Include(QStringLiteral("TAB\tKEY"));
  s.sets.GetSet(vstFirms)->NeedList(kEQOB)->Include(QStringLiteral("MC01"));
  s.sets.GetSet(vstFirms)->SetDefault(kEQOB, QStringLiteral("MC01"));
  const QString path = s.dir.filePath(QStringLiteral("ctl.xml"));
  SaveDataSets(s.sets, path);

  TStore t;
  ASSERT_TRUE(LoadDataSets(t.sets, path, nullptr, &t.store, nullptr, {t.dir.path()}));
  const TValueList* list = t.sets.GetSet(vstSecs)->GetList(kTQBR);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ValueCount(), 2);
  EXPECT_TRUE(list->Contains(QStringLiteral("SBER")));
  EXPECT_TRUE(list->Contains(QStringLiteral("TAB\tKEY")));
  EXPECT_EQ(t.sets.GetSet(vstFirms)->GetDefault(kEQOB).AsString(), QStringLiteral("MC01"));
}

TEST(DataSetsFile, ImportReplacesOnlyTheNamedSetsAndDropsStaleDefaults) {
  TStore s;
  s.sets.GetSet(vstFirms)->NeedList(kTQBR)->Include(QStringLiteral("MC01"));
  s.sets.GetSet(vstFirms)->SetDefault(kTQBR, QStringLiteral("MC01"));
  s.sets.GetSet(vstSecs)->NeedList(kEQOB)->Include(QStringLiteral("OLD"));
  // The file names Secs and an unknown kind. Secs is rebuilt from the file, so its old EQOB list
  // disappears; its default GAZP is dropped because the TQBR list holds only SBER. The unknown
  // kind is skipped without failing the load, and Firms keeps its content.
  const QString path = s.Write(
      "secs.xml", "<datasets><Set Id=\"Secs\"><Lists><List Board=\"TQBR\">"
                  "<Id>SBER</Id></List></Lists><Defaults><Default Board=\"TQBR\">GAZP</Default>"
                  "</Defaults></Set><Set Id=\"NoSuchKind\"/></datasets>");
  ASSERT_TRUE(LoadDataSets(s.sets, path, nullptr, &s.store, nullptr, {s.dir.path()}));
  TValueSet* secs = s.sets.GetSet(vstSecs);
  EXPECT_EQ(secs->GetList(kEQOB), nullptr);
  EXPECT_FALSE(secs->GetList(kTQBR)->ExcludeMode()); // absent "Exclude" reads as "0"
  EXPECT_TRUE(secs->GetList(kTQBR)->Contains(QStringLiteral("SBER")));
  EXPECT_TRUE(secs->GetDefault(kTQBR).IsEmpty());
  EXPECT_TRUE(s.sets.GetSet(vstFirms)->GetList(kTQBR)->Contains(QStringLiteral("MC01")));
  EXPECT_EQ(s.sets.GetSet(vstFirms)->GetDefault(kTQBR).AsString(), QStringLiteral("MC01"));
}

TEST(DataSetsFile, WrongRootIsRefusedAndChangesNothing) {
  TStore s;
  s.sets.GetSet(vstSecs)->NeedList(kTQBR)->Include(QStringLiteral("SBER"));
  const QString path = s.Write("other.xml", "<settings><Set Id=\"Secs\"/></settings>");
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Invalid data sets file format"));
  EXPECT_FALSE(LoadDataSets(s.sets, path, nullptr, &s.store, nullptr, {s.dir.path()}));
  EXPECT_TRUE(s.sets.GetSet(vstSecs)->GetList(kTQBR)->Contains(QStringLiteral("SBER")));
  EXPECT_EQ(dialogs.Pending(), 0u);
  const QString broken = s.Write("broken.xml", "<datasets><Set");
  // Malformed XML is reported by an exception, unlike a wrong root, which gives a message and
  // false. In both cases the sets keep their content.
  EXPECT_THROW(LoadDataSets(s.sets, broken, nullptr, &s.store, nullptr, {}), EXmlError);
  EXPECT_TRUE(s.sets.GetSet(vstSecs)->GetList(kTQBR)->Contains(QStringLiteral("SBER")));
}

TEST(DataSetsFile, FileSetsReloadOrEmptyOnImport) {
  TStore s;
  const QString refs = s.Write("match.txt", "TQBR\tM1\r\nEQOB\tM2\r\n");
  // A file set loaded without automatic loading is written without a file name; after the
  // import it has no file and an empty table.
  TExternalValueSet* match = s.Ext(vstMatchRefs);
  match->SetFileName(refs);
  match->SetAutoLoad(false);
  // This row is put straight into the table, so the count of 0 after the import shows that the
  // table was emptied.
  s.store.GetTable(QStringLiteral("SYS_MATCHREFS"))->Insert({kTQBR, QStringLiteral("M9")});
  const QString path = s.dir.filePath(QStringLiteral("noauto.xml"));
  SaveDataSets(s.sets, path);
  EXPECT_FALSE(s.Read(path).contains("FileName"));
  ASSERT_TRUE(LoadDataSets(s.sets, path, nullptr, &s.store, nullptr, {s.dir.path()}));
  EXPECT_TRUE(match->FileName().isEmpty());
  EXPECT_EQ(s.Rows("SYS_MATCHREFS"), 0);

  // With automatic loading the file is read again (all lines good: no message).
  match->SetFileName(refs);
  // Nothing here calls SetAutoLoad(true), so the test relies on the steps above having left
  // automatic loading on. Otherwise the name would be left out again and the table would stay
  // empty.
  SaveDataSets(s.sets, path);
  tt_test::ScriptedTaskDialogs dialogs;
  TExtValueSets counts(&s.store, &s.sets);
  // The counts object was built while the table was empty. The load itself must refresh it, since
  // Update is not called here: one of the two lines is for TQBR, which gives 1.
  ASSERT_TRUE(LoadDataSets(s.sets, path, nullptr, &s.store, &counts, {s.dir.path()}));
  EXPECT_EQ(match->FileName(), refs);
  EXPECT_EQ(s.Rows("SYS_MATCHREFS"), 2);
  const int index = 6; // vstMatchRefs in the registered order
  // Stops the test if the registration order changes, since the index would then count another
  // set.
  ASSERT_EQ(s.sets.GetByIndex(index), match);
  EXPECT_EQ(counts.BoardCount(index, kTQBR), 1);
  EXPECT_EQ(dialogs.Questions().size(), 0u);
}

TEST(DataSetsFile, FileSetPathOutsideTheUsersFoldersIsRefused) {
  TStore s;
  QTemporaryDir outside(QStringLiteral("/tmp/tt-outside-XXXXXX"));
  const QString foreign = outside.filePath(QStringLiteral("match.txt"));
  {
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TQBR\tM1\r\n");
  }
  const QString link = s.dir.filePath(QStringLiteral("link.txt"));
  ASSERT_TRUE(QFile::link(foreign, link));
  // Three refused names: a file outside the folder, a link inside it that leads outside, and the
  // folder itself, which is no file. The link case needs the check to follow the link to its
  // target.
  for (const QString& name : {foreign, link, s.dir.path()}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(FileSetFileAllowed(name, {s.dir.path()}));
    const QString path =
        s.Write("outside.xml",
                QStringLiteral("<datasets><Set Id=\"MatchRefs\" FileName=\"%1\"/></datasets>")
                    .arg(name)
                    .toUtf8());
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Error loading"));
    // The load as a whole still succeeds. Only the external file is refused, with a message, and
    // the set is left with no file name and no rows.
    ASSERT_TRUE(LoadDataSets(s.sets, path, nullptr, &s.store, nullptr, {s.dir.path()}));
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(s.Ext(vstMatchRefs)->FileName().isEmpty());
    EXPECT_EQ(s.Rows("SYS_MATCHREFS"), 0);
  }
  EXPECT_TRUE(FileSetFileAllowed(s.Write("in.txt", "x"), {s.dir.path()}));
}

TEST(ExternalValueSetLoad, OutcomeMessagesAndClientCodesCleanup) {
  TStore s;
  TExternalValueSet* refs = s.Ext(vstBrokerRefs);
  // Client codes are filled beforehand because loading broker references clears that set's lists
  // too.
  TValueSet* clients = s.sets.GetSet(vstClientCodes);
  clients->NeedList(kTQBR)->Include(QStringLiteral("C1"));
  clients->SetDefault(kTQBR, QStringLiteral("C1"));
  clients->AddToWholeList(QStringLiteral("C1"));
  refs->NeedList(kTQBR)->Include(QStringLiteral("X"));

  const QString good = s.Write("good.txt", "TQBR\tL01\tC1\tREF1\r\n");
  {
    // Every line loaded: nothing shown unless asked for.
    tt_test::ScriptedTaskDialogs dialogs;
    EXPECT_TRUE(LoadExternalValueSet(nullptr, refs, good, &s.store, false));
    EXPECT_EQ(dialogs.Questions().size(), 0u);
  }
  EXPECT_EQ(refs->ListCount(), 0);
  EXPECT_EQ(clients->ListCount(), 0);
  ASSERT_NE(clients->WholeList(), nullptr);
  EXPECT_EQ(clients->WholeList()->ValueCount(), 0);
  // The default outlives the clearing of the lists, whereas an import of data sets drops a default
  // missing from its list.
  EXPECT_EQ(clients->GetDefault(kTQBR).AsString(), QStringLiteral("C1"));
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("1 record read, 1 record loaded."));
    EXPECT_TRUE(LoadExternalValueSet(nullptr, refs, good, &s.store, true));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
  }
  const QString mixed = s.Write("mixed.txt", "TQBR\tL01\tC1\tREF1\r\nTQBR\tNOPE\tC1\tREF2\r\n");
  {
    // The rejected lines come in a memo under the statistics.
    struct TMemoSeen : ITaskDialogService {
      // Results leave through pointers because the service object is handed over to
      // SetTaskDialogService and is no longer at hand when the expectations run.
      TTaskDialogRequest* seen;
      bool* memo;
      TMemoSeen(TTaskDialogRequest* request, bool* hasMemo) : seen(request), memo(hasMemo) {}
      // The parameter's type is tested during the call, as the copied request keeps only a pointer
      // that may not outlive the dialog. A null parameter gives false.
      TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
        *seen = request;
        *memo = dynamic_cast<TdpMemo*>(request.VisibleParam) != nullptr;
        return {mrOk, false};
      }
    };
    TTaskDialogRequest request;
    bool memo = false;
    auto previous = SetTaskDialogService(std::make_unique<TMemoSeen>(&request, &memo));
    EXPECT_TRUE(LoadExternalValueSet(nullptr, refs, mixed, &s.store, false));
    // Puts the earlier service back before the next dialogs are scripted. The check above is an
    // EXPECT, so a failure there does not skip this line.
    SetTaskDialogService(std::move(previous));
    EXPECT_EQ(request.Text, QStringLiteral("2 records read, 1 record loaded."));
    EXPECT_EQ(request.Kind, zoWarning);
    EXPECT_TRUE(memo);
    // Three loads have each brought one good record, yet the table holds one: a load replaces the
    // rows and does not add to them.
    EXPECT_EQ(s.Rows("SYS_BROKERREFS"), 1);
  }
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Error loading"));
    EXPECT_FALSE(LoadExternalValueSet(nullptr, refs, s.dir.filePath(QStringLiteral("none.txt")),
                                      &s.store, true));
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoError);
  }
}

TEST(ExternalValueSetLoad, ExcerptIsCappedAndPrintable) {
  QString errors;
  for (int i = 0; i < 30; ++i)
    errors += QStringLiteral("Line %1: bad\x07value\r\n").arg(i + 1);
  // Of 30 lines, 5 are kept and a line of dots is added, giving 6. The control character becomes a
  // space, and no carriage return is left at the line ends.
  const QString excerpt = PrintableExcerpt(errors, 5);
  const QStringList lines = excerpt.split(u'\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("Line 1: bad value"));
  EXPECT_EQ(lines[5], QStringLiteral("..."));
  // A single long line is shortened as well: 300 characters come back as 203, which fits a cut at
  // 200 plus three dots.
  EXPECT_EQ(PrintableExcerpt(QString(QStringLiteral("x")).repeated(300)).size(), 203);
}

TEST(ExtValueSets, BoardCountCountsCommonRecordsAndGivesMinusOneForNone) {
  TStore s;
  TRvsTable* table = s.store.GetTable(QStringLiteral("SYS_MATCHREFS"));
  const int index = 6;
  TExtValueSets counts(&s.store, &s.sets);
  EXPECT_EQ(counts.BoardCount(index, kTQBR), -1);
  EXPECT_EQ(counts.BoardCount(0, kTQBR), -1); // not a file set
  table->Insert({kTQBR, QStringLiteral("A1")});
  table->Insert({kTQBR, QStringLiteral("A2")});
  table->Insert({kTQBR, QStringLiteral("A3")});
  // A record with an empty board is common to the boards. TQBR therefore counts 3 + 2 = 5, and
  // EQOB, with no records of its own, counts 0 + 2 = 2.
  table->Insert({QString(), QStringLiteral("C1")});
  table->Insert({QString(), QStringLiteral("C2")});
  EXPECT_EQ(counts.BoardCount(index, kTQBR), -1); // not recounted yet
  counts.Update(index);
  EXPECT_EQ(counts.BoardCount(index, kTQBR), 5);
  EXPECT_EQ(counts.BoardCount(index, kEQOB), 2);
  // With no records left the count goes back to -1, not 0, once Update has run.
  table->Clear();
  counts.Update(index);
  EXPECT_EQ(counts.BoardCount(index, kEQOB), -1);
}

} // namespace
