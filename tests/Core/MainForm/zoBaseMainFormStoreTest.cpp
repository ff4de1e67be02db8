/*
 * Checks that AddMainWindowTables completes a store with the tables and columns the main window
 * works with. The fixture supplies a small catalogue to build on, and the tests compare column
 * names, types and lengths after the call. One test starts without the search results table, the
 * other with a catalogue's own version of it.
 */
#include "Core/MainForm/zoBaseMainFormStore.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Names come in column order, so the comparisons below also fix the order in which columns are
// added.
QStringList ColumnNames(const TRvsTable* table) {
  QStringList names;
  for (int i = 0; i < table->Columns()->Count(); ++i)
    names << table->Columns()->Items(i)->Name();
  return names;
}

class MainWindowTables : public testing::Test {
 protected:
  MainWindowTables() {
    TRvsTable* securities = fStore.Tables()->Add(QStringLiteral("SECURITIES"));
    securities->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    securities->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(10);
    TRvsTable* users = fStore.Tables()->Add(QStringLiteral("USERS"));
    users->Columns()->Add(QStringLiteral("USERID"), dtChars)->SetLength(12);
    TRvsTable* yesNo = fStore.Tables()->Add(QStringLiteral("ENUM_YESNO"));
    yesNo->Columns()->Add(QStringLiteral("ID"), dtChars)->SetLength(1);
    yesNo->Columns()->Add(QStringLiteral("TEXT"), dtString)->SetLength(8);
    yesNo->SetPrimaryKey(QStringLiteral("ID"));
  }
  TRvsStore fStore{QStringLiteral("KQ")};
};

// The second call must find everything in place: a repeated column would show up in the exact
// lists below.
TEST_F(MainWindowTables, AddedOnceWithTheirTypes) {
  AddMainWindowTables(fStore);
  AddMainWindowTables(fStore);
  const TRvsTable* results = fStore.GetTable("SYS_SEARCHRESULTS");
  EXPECT_EQ(ColumnNames(results), (QStringList{"SECBOARD", "SECCODE", "LOCATION", "IS_TRADED"}));
  // 10 is the length of SECCODE in the fixture's SECURITIES table.
  EXPECT_EQ(results->Columns()->GetName("SECCODE")->Length(), 10);
  EXPECT_EQ(results->Columns()->GetName("LOCATION")->DataType(), dtChars);
  EXPECT_EQ(results->Columns()->GetName("IS_TRADED")->DataType(), dtBoolean);
  EXPECT_EQ(ColumnNames(fStore.GetTable("SYS_FINDER")), QStringList{"SECCODE"});
  EXPECT_EQ(ColumnNames(fStore.GetTable("SYS_PKT_MESSAGE_SEND")),
            (QStringList{"TOALL", "TOALL.TEXT"}));
  const TRvsColumn* loggedOn = fStore.GetTable("USERS")->Columns()->GetName("LOGGEDON");
  EXPECT_EQ(loggedOn->DefaultValue().AsString(), "0");
  // LOGGEDON joins the existing USERS table behind its own column.
  EXPECT_EQ(ColumnNames(fStore.GetTable("USERS")), (QStringList{"USERID", "LOGGEDON"}));
}

// The existing table keeps its column order and lengths, and the two missing columns are appended.
// SECCODE stays at 12 although SECURITIES has 10.
TEST_F(MainWindowTables, CatalogueResultsWithoutLocationGetIt) {
  TRvsTable* results = fStore.Tables()->Add(QStringLiteral("SYS_SEARCHRESULTS"));
  results->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  results->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  AddMainWindowTables(fStore);
  EXPECT_EQ(ColumnNames(results), (QStringList{"SECCODE", "SECBOARD", "LOCATION", "IS_TRADED"}));
  EXPECT_EQ(results->Columns()->GetName("SECCODE")->Length(), 12) << "the catalogue's own stays";
}

} // namespace
