/*
 * Tests the value sets themselves: the loaders that read reference files into store tables, the
 * per-board lists with their include and exclude modes, and the collection that saves, loads,
 * copies and batches updates. A loader checks each line against the store's reference tables,
 * inserts the good ones and gathers a text for the bad ones. A board without a list admits every
 * value, and many of the checks turn on that difference between no list and an empty one. The
 * kinds have to be registered in a TValueSets before its settings are loaded from XML.
 */
#include "Core/ValueSets/zoValueSets.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/ValueSetsStore.h"

#include <gtest/gtest.h>

namespace {

// The reference tables the loaders check against, and the three local tables.
struct TRefStore : tt_test::TValueSetsStore {
  // Takes the registered set kinds, so the broker reference and counterparty account loaders are
  // available as well.
  TRefStore() : TValueSetsStore(tt_test::TValueSetKinds::Registered) {}
};

QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray result;
  for (const char* line : lines)
    result += QByteArray(line) + "\r\n";
  return result;
}

// The read count takes in rejected lines but not empty ones, while rows counts only what reached
// the table. One bad line therefore gives read 1 and rows 0.
struct TLoadCase {
  const char* name;
  TValueSetType kind;
  QByteArray bytes;
  int read;
  int rows;
  const char* errors; // the exact error text
};

TEST(ValueSetLoaders, EachLineIsCheckedAndBadOnesAreReported) {
  // For broker references the first line fixes the form of the whole file. Four columns are board,
  // account, client code and reference; three are reference, client code and account. A later line
  // with the other number of columns is reported, and the lines around it are still loaded.
  const TLoadCase cases[] = {
      {"full broker refs", vstBrokerRefs, Lines({"TQBR\tL01\tC1\tREF1", "\tL01\tC1\tREF2"}), 2, 2,
       ""},
      {"unknown board", vstBrokerRefs, Lines({"XXXX\tL01\tC1\tREF1"}), 1, 0,
       "Line 1: Invalid value of SECBOARD column: XXXX\r\n"},
      {"unknown account", vstBrokerRefs, Lines({"TQBR\tL99\tC1\tREF1"}), 1, 0,
       "Line 1: Invalid value of ACCOUNT column: L99\r\n"},
      {"client code too long", vstBrokerRefs, Lines({"TQBR\tL01\tC1234567890123\tR"}), 1, 0,
       "Line 1: Too large length of CLIENTCODE column (14), max length 12\r\n"},
      {"reference too long", vstBrokerRefs, Lines({"TQBR\tL01\tC1\tR12345678901234"}), 1, 0,
       "Line 1: Too large length of REFERENCE column (15), max length 14\r\n"},
      {"short form", vstBrokerRefs, Lines({"REF1\tC1\tL01", "", "REF2\tC1\tL01"}), 2, 2, ""},
      {"full line in a short file", vstBrokerRefs, Lines({"REF1\tC1\tL01", "TQBR\tL01\tC1\tR"}), 2,
       1, "Line 2: Invalid number of columns (4), must be 3\r\n"},
      {"short line in a full file", vstBrokerRefs, Lines({"TQBR\tL01\tC1\tR", "REF1\tC1\tL01"}), 2,
       1, "Line 2: Invalid number of columns (3), must be 4\r\n"},
      {"match refs, list separator", vstMatchRefs, Lines({"TQBR,M1", "EQOB,M2"}), 2, 2, ""},
      {"match refs, too many fields", vstMatchRefs, Lines({"TQBR\tM1\tX"}), 1, 0,
       "Line 1: Invalid number of columns (3), must be 2\r\n"},
      {"cp accounts", vstCpTrdAccs, Lines({"TQBR\tMC01\tA1", "TQBR\tMC99\tA1"}), 2, 1,
       "Line 2: Invalid value of FIRMID column: MC99\r\n"},
  };
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, since rows left by an earlier one would upset the count.
    TRefStore fixture;
    QString errors;
    const int read = fixture.Ext(c.kind)->LoadFromBytes(nullptr, QStringLiteral("refs.txt"),
                                                        c.bytes, &fixture.store, errors);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(fixture.store.GetTable(fixture.Ext(c.kind)->TableName())->Records()->Count(), c.rows);
    EXPECT_EQ(errors, QString::fromLatin1(c.errors));
  }
}

TEST(ValueSetLoaders, SumOfClientCodeAndReferenceIsCapped) {
  TRefStore fixture;
  QString errors;
  // The client code is made known first; otherwise the loader would ask about it before the
  // lengths could be tested.
  fixture.store.GetTable(QStringLiteral("CLIENTCODES"))->Insert({QStringLiteral("C123456789")});
  fixture.Ext(vstBrokerRefs)
      ->LoadFromBytes(nullptr, QString(), Lines({"TQBR\tL01\tC123456789\tR123456789"}),
                      &fixture.store, errors);
  EXPECT_EQ(errors,
            QStringLiteral("Line 1: Too large length of CLIENTCODE + REFERENCE column (20), max "
                           "length 19\r\n"));
}

TEST(ValueSetLoaders, ErrorTextListsTenLinesThenAnEllipsis) {
  TRefStore fixture;
  QByteArray bytes;
  // Twelve lines with an unknown board, ended by a bare line feed, which the loader accepts as
  // well as CR LF.
  for (int i = 0; i < 12; ++i)
    bytes += "ZZZZ\tM1\n";
  QString errors;
  EXPECT_EQ(
      fixture.Ext(vstMatchRefs)->LoadFromBytes(nullptr, QString(), bytes, &fixture.store, errors),
      12);
  const QStringList lines = errors.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // Ten reported lines and the ellipsis make eleven. The text is cut but the reading is not: the
  // call still returned 12.
  ASSERT_EQ(lines.size(), 11);
  EXPECT_TRUE(lines.at(9).startsWith(QStringLiteral("Line 10: ")));
  EXPECT_EQ(lines.at(10), QStringLiteral("..."));
}

TEST(ValueSetLoaders, EncodingIsDecidedByTheByteOrderMark) {
  const QString reference = QString::fromUtf8("\xD0\xA0\xD0\xB5\xD1\x84"); // three Cyrillic letters
  struct {
    const char* name;
    // The same three letters in both encodings. Bytes without a mark are read as Windows-1251, and
    // the UTF-8 mark must not end up in the board column, or TQBR would not be recognised.
    QByteArray bytes;
  } cases[] = {
      {"windows-1251", QByteArray("TQBR\t") + QByteArray("\xD0\xE5\xF4")},
      {"utf-8 with bom", QByteArray("\xEF\xBB\xBFTQBR\t") + reference.toUtf8()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRefStore fixture;
    QString errors;
    fixture.Ext(vstMatchRefs)->LoadFromBytes(nullptr, QString(), c.bytes, &fixture.store, errors);
    EXPECT_EQ(errors, QString());
    TRvsTable* table = fixture.store.GetTable(QStringLiteral("SYS_MATCHREFS"));
    ASSERT_EQ(table->Records()->Count(), 1);
    // Searching for the decoded text proves that the letters were read correctly, which a row
    // count alone would not.
    EXPECT_GE(table->DefaultView()->Find({Variant(reference)}, QStringLiteral("MATCHREF")), 0);
  }
}

TEST(ValueSetLoaders, UnknownClientCodeAsksUntilTheBoxIsTicked) {
  TRefStore fixture;
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, QStringLiteral("line 1: client code \"X1\""));
  // The last argument ticks the box, so this Yes also covers later codes. X1 is refused and
  // reported, X2 is accepted, and X3 goes in without a question: two questions, two rows, one
  // error.
  dialogs.Answer(mrYes, QStringLiteral("line 2: client code \"X2\""), true);
  QString errors;
  fixture.Ext(vstBrokerRefs)
      ->LoadFromBytes(nullptr, QStringLiteral("refs.txt"),
                      Lines({"TQBR\tL01\tX1\tR1", "TQBR\tL01\tX2\tR2", "TQBR\tL01\tX3\tR3"}),
                      &fixture.store, errors);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(errors, QStringLiteral("Line 1: Invalid value of CLIENTCODE column: X1\r\n"));
  EXPECT_EQ(fixture.Rows("SYS_BROKERREFS"), 2);
}

TEST(ValueSetLoaders, MissingTableIsRefusedWhole) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TRvsStore empty{QStringLiteral("EMPTY")};
  QString errors;
  // With no table to fill, the loader throws at once instead of reporting the lines one by one.
  EXPECT_THROW(dynamic_cast<TExternalValueSet*>(sets.GetSet(vstMatchRefs))
                   ->LoadFromBytes(nullptr, QString(), "TQBR\tM1\n", &empty, errors),
               Exception);
}

TEST(ValueLists, IncludeExcludeAndEmpty) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* secs = sets.GetSet(vstSecs);
  TValueList* list = secs->NeedList(QStringLiteral("TQBR"));
  // Creating the list may already count as a change, so the flag is reset and what follows is due
  // to Include alone.
  sets.ClearModified();
  EXPECT_TRUE(list->Empty());
  EXPECT_TRUE(list->Include(QStringLiteral("SBER")));
  EXPECT_TRUE(secs->Modified());
  sets.ClearModified();
  // Including a value already present returns false and leaves the set unmodified.
  EXPECT_FALSE(list->Include(QStringLiteral("SBER")));
  EXPECT_FALSE(secs->Modified());
  EXPECT_FALSE(sets.Modified());
  EXPECT_TRUE(secs->Contains(QStringLiteral("TQBR"), QStringLiteral("SBER")));
  EXPECT_FALSE(secs->Contains(QStringLiteral("TQBR"), QStringLiteral("GAZP")));
  EXPECT_TRUE(secs->Contains(QStringLiteral("EQOB"), QStringLiteral("GAZP"))); // no list

  TValueList* excluded = secs->NeedList(QStringLiteral("EQOB"));
  excluded->SetExcludeMode(true);
  // An exclude list without entries admits everything, so it does not count as empty.
  EXPECT_FALSE(excluded->Empty());
  EXPECT_TRUE(excluded->Contains(QStringLiteral("ANY")));
  EXPECT_TRUE(excluded->Exclude(QStringLiteral("ANY")));
  EXPECT_FALSE(excluded->Contains(QStringLiteral("ANY")));
  // Counting and clearing are defined for include lists only; an exclude list answers with an
  // assertion.
  EXPECT_THROW(excluded->ValueCount(), EAssertionFailed);
  EXPECT_THROW(excluded->Clear(), EAssertionFailed);
  // Not every kind supports exclude mode; for broker references the switch is an assertion
  // failure.
  EXPECT_THROW(sets.GetSet(vstBrokerRefs)->NeedList(QStringLiteral("TQBR"))->SetExcludeMode(true),
               EAssertionFailed);

  TValueList* refs = sets.GetSet(vstBrokerRefs)->NeedList(QStringLiteral("TQBR"));
  // An id may consist of several tab-separated parts. GetId takes the entry and the part, and a
  // part past the end gives an empty string.
  refs->Include(QStringLiteral("L01\tC1"));
  EXPECT_EQ(refs->GetId(0, 1), QStringLiteral("C1"));
  EXPECT_EQ(refs->GetId(0, 2), QString());
}

TEST(ValueSets, AddRefusesDuplicatesAndSecsBesideFoSecTypes) {
  TValueSets sets;
  sets.Add(std::make_unique<TValueSet>(vstSecs, "S", "SECURITIES", "SECCODE", "SECCODE", ""));
  EXPECT_THROW(
      sets.Add(std::make_unique<TValueSet>(vstSecs, "S", "SECURITIES", "SECCODE", "SECCODE", "")),
      Exception);
  // Securities and this kind can't be in the same collection. Both refused calls must leave the
  // count at 1.
  EXPECT_THROW(sets.Add(std::make_unique<TValueSet>(vstFoSecTypes, "F", "X", "A", "A", "")),
               Exception);
  EXPECT_EQ(sets.Count(), 1);
  TValueSetType kind = vstSecs;
  // A kind is recognised by its identifier with or without the "vst" prefix; an unknown text
  // returns false.
  EXPECT_TRUE(ValueSetTypeFromText(QStringLiteral("vstCpTrdAccs"), kind));
  EXPECT_EQ(kind, vstCpTrdAccs);
  EXPECT_TRUE(ValueSetTypeFromText(QStringLiteral("BrokerRefs"), kind));
  EXPECT_EQ(kind, vstBrokerRefs);
  EXPECT_FALSE(ValueSetTypeFromText(QStringLiteral("Nothing"), kind));
}

TEST(ValueSets, DatasetsRoundTripAndDefaults) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* secs = sets.GetSet(vstSecs);
  secs->NeedList(QStringLiteral("TQBR"))->Include(QStringLiteral("SBER"));
  secs->NeedList(QStringLiteral("EQOB"))->SetExcludeMode(true);
  secs->NeedList(QStringLiteral("EQOB"))->Exclude(QStringLiteral("GAZP"));
  secs->SetDefault(QStringLiteral("TQBR"), QStringLiteral("SBER"));
  secs->SetDefault(QStringLiteral("PSAU"), QStringLiteral("LKOH")); // a board without a list
  auto* refs = dynamic_cast<TExternalValueSet*>(sets.GetSet(vstBrokerRefs));
  refs->SetFileName(QStringLiteral("/tmp/refs.txt"));
  // Giving a file name also turns automatic loading on.
  EXPECT_TRUE(refs->AutoLoad());

  TXmlDocument doc(QStringLiteral("datasets"));
  TXmlNode root = doc.DocumentElement();
  sets.Save(root);
  // Saving resets the modified flag, and loading further down must not set it either.
  EXPECT_FALSE(sets.Modified());
  const QByteArray saved = doc.SaveToBytes();

  TValueSets loaded;
  RegisterDefaultValueSets(loaded, QStringLiteral("SECURITIES"));
  TXmlDocument again = TXmlDocument::LoadFromBytes(saved);
  TXmlNode againRoot = again.DocumentElement();
  loaded.Load(&againRoot);
  TValueSet* secs2 = loaded.GetSet(vstSecs);
  EXPECT_TRUE(secs2->Contains(QStringLiteral("TQBR"), QStringLiteral("SBER")));
  EXPECT_FALSE(secs2->Contains(QStringLiteral("TQBR"), QStringLiteral("GAZP")));
  EXPECT_FALSE(secs2->Contains(QStringLiteral("EQOB"), QStringLiteral("GAZP")));
  EXPECT_TRUE(secs2->Contains(QStringLiteral("EQOB"), QStringLiteral("SBER")));
  EXPECT_EQ(secs2->GetDefault(QStringLiteral("TQBR")).AsString(), QStringLiteral("SBER"));
  EXPECT_EQ(secs2->GetDefault(QStringLiteral("PSAU")).AsString(), QStringLiteral("LKOH"));
  EXPECT_EQ(dynamic_cast<TExternalValueSet*>(loaded.GetSet(vstBrokerRefs))->FileName(),
            QStringLiteral("/tmp/refs.txt"));
  EXPECT_FALSE(loaded.Modified());

  TXmlDocument resaved(QStringLiteral("datasets"));
  TXmlNode resavedRoot = resaved.DocumentElement();
  loaded.Save(resavedRoot);
  // Saving what was loaded must give the same bytes, so nothing is lost on the way and the order
  // of the elements is stable.
  EXPECT_EQ(resaved.SaveToBytes(), saved);
}

TEST(ValueSets, LoadReadsSetsUnderValueSetsAndDropsStaleDefaults) {
  // The list without a board is skipped, leaving one. GAZP is dropped as TQBR's default because
  // that board's list holds only SBER, while X stays for EQOB, which has no list to contradict it.
  // The unknown set is passed over.
  const QByteArray xml =
      "<datasets><ValueSets>"
      "<Set Id=\"Secs\"><Lists><List Board=\"TQBR\" Exclude=\"0\"><Id>SBER</Id></List>"
      "<List Exclude=\"0\"><Id>NOBOARD</Id></List></Lists>"
      "<Defaults><Default Board=\"TQBR\">GAZP</Default><Default Board=\"EQOB\">X</Default>"
      "</Defaults></Set>"
      "<Set Id=\"Unknown\"/></ValueSets></datasets>";
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TXmlDocument doc = TXmlDocument::LoadFromBytes(xml);
  TXmlNode root = doc.DocumentElement();
  sets.Load(&root);
  TValueSet* secs = sets.GetSet(vstSecs);
  EXPECT_EQ(secs->ListCount(), 1);
  EXPECT_TRUE(secs->GetDefault(QStringLiteral("TQBR")).IsEmpty());
  EXPECT_EQ(secs->GetDefault(QStringLiteral("EQOB")).AsString(), QStringLiteral("X"));
}

TEST(ValueSets, CopyFromAndBackKeepsTheSets) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  sets.GetSet(vstFirms)->NeedList(QStringLiteral("TQBR"))->Include(QStringLiteral("MC01"));
  TValueSets copy;
  // The target starts without any registered kinds, so copying must create the sets as well as
  // fill them.
  copy.CopyFrom(sets);
  EXPECT_EQ(copy.Count(), sets.Count());
  // A change in the copy must not show in the source, which means the lists are duplicated and not
  // shared.
  copy.GetSet(vstFirms)->NeedList(QStringLiteral("TQBR"))->Include(QStringLiteral("MC02"));
  EXPECT_FALSE(sets.GetSet(vstFirms)->GetList(QStringLiteral("TQBR"))->Contains("MC02"));
  sets.CopyFrom(copy);
  EXPECT_TRUE(sets.GetSet(vstFirms)->GetList(QStringLiteral("TQBR"))->Contains("MC02"));
}

} // namespace

TEST(ValueSets, SecuritiesRestrictOnlyWithAList) {
  EXPECT_FALSE(SecuritiesValueSetRestricts(nullptr));
  TValueSets sets;
  EXPECT_FALSE(SecuritiesValueSetRestricts(&sets)); // no kinds registered
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  EXPECT_FALSE(SecuritiesValueSetRestricts(&sets)); // a user without value sets
  // The members gathered from the securities table narrow nothing.
  sets.GetSet(vstSecs)->ClearWholeList();
  sets.GetSet(vstSecs)->AddToWholeList(QStringLiteral("USD000UTSTOM"));
  EXPECT_FALSE(SecuritiesValueSetRestricts(&sets));
  // A list of another kind leaves the securities open.
  sets.GetSet(vstSettleCodes)->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("TOM"));
  EXPECT_FALSE(SecuritiesValueSetRestricts(&sets));
  // One list on a single board is enough to make the securities restricted.
  sets.GetSet(vstSecs)->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("USD000UTSTOM"));
  EXPECT_TRUE(SecuritiesValueSetRestricts(&sets));
  // Setting a null list removes the board's list, which opens the securities again.
  sets.GetSet(vstSecs)->SetList(QStringLiteral("CETS"), nullptr);
  EXPECT_FALSE(SecuritiesValueSetRestricts(&sets));
}

TEST(ValueSets, UpdatesNestAndOnlyTheOutermostEndIsTold) {
  TValueSets sets;
  int ends = 0;
  // The handler sees the count already at 0, so it can tell that no update is open any more.
  sets.OnEndUpdate = [&](TValueSets* sender) {
    EXPECT_EQ(sender, &sets);
    EXPECT_EQ(sets.UpdateCount(), 0) << "told after the count is back at 0";
    ++ends;
  };
  sets.BeginUpdate();
  sets.BeginUpdate();
  sets.BeginUpdate();
  EXPECT_EQ(sets.UpdateCount(), 3);
  sets.EndUpdate();
  sets.EndUpdate();
  EXPECT_EQ(ends, 0);
  sets.EndUpdate();
  EXPECT_EQ(ends, 1);
  // An end without its begin neither counts below 0 nor tells again.
  sets.EndUpdate();
  EXPECT_EQ(sets.UpdateCount(), 0);
  EXPECT_EQ(ends, 1);
  // The guard ends its update when an exception passes, and nests with plain updates.
  sets.BeginUpdate();
  try {
    // The guard needs a name: an unnamed temporary would end its update on the same line. When the
    // exception leaves the block the count drops from 2 to 1, and as the outer update is still
    // open, nothing is told yet.
    const TValueSetsUpdate update(sets);
    EXPECT_EQ(sets.UpdateCount(), 2);
    throw Exception(QStringLiteral("failed"));
  } catch (const Exception&) {
  }
  EXPECT_EQ(sets.UpdateCount(), 1);
  EXPECT_EQ(ends, 1);
  sets.EndUpdate();
  EXPECT_EQ(ends, 2);
}
