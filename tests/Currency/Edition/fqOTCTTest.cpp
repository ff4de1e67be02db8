// The edition's board tests and the fixing-security test over parameters and real records.

#include "Currency/fqOTCT.h"
#include "Currency/fqFixing.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Adds a text column and sets its length at once, so that the tables below differ only in column
// names and lengths.
void Chars(TRvsTable& table, const char* name, int length) {
  table.Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
}

} // namespace

TEST(BoardTests, GroupsAndOverTheCounterBoards) {
  // A0 and A1 are the answers for group 0 and 1 in the second argument, B0 and B1 those in the
  // third; passing 2 switches that argument off. WAPS, for example, is in group 1 of both. Board
  // codes are compared with their case, so "otct" belongs nowhere.
  const struct {
    const char* Board;
    bool Otct;
    bool A0, A1, B0, B1;
  } cases[] = {
      {"OTCT", true, true, false, false, true},    {"OTCF", true, true, false, false, true},
      {"WAPS", false, false, true, false, true},   {"RFSM", false, false, true, false, false},
      {"FIXS", false, false, true, false, true},   {"CPCL", false, false, false, true, true},
      {"SETL", false, false, false, false, true},  {"CETS", false, false, false, false, false},
      {"otct", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Board);
    const QString board = QString::fromLatin1(c.Board);
    EXPECT_EQ(IsOtctBoard(board), c.Otct);
    EXPECT_EQ(BoardInGroups(board, 0, 2), c.A0);
    EXPECT_EQ(BoardInGroups(board, 1, 2), c.A1);
    EXPECT_EQ(BoardInGroups(board, 2, 0), c.B0);
    EXPECT_EQ(BoardInGroups(board, 2, 1), c.B1);
    // With both arguments in use one match is enough: CPCL is outside A0 but inside B0, so the
    // answer is true.
    EXPECT_EQ(BoardInGroups(board, 0, 0), c.A0 || c.B0);
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), Variant(board));
    EXPECT_EQ(IsOtctParams(&params), c.Otct);
    EXPECT_EQ(ParamsBoardInGroups(&params, 1, 2), c.A1);
  }
  EXPECT_FALSE(IsOtctParams(nullptr));
  EXPECT_TRUE(IsUsdRubWap0(QStringLiteral("WAPS"), QStringLiteral("USDRUB_WAP0")));
  EXPECT_FALSE(IsUsdRubWap0(QStringLiteral("CETS"), QStringLiteral("USDRUB_WAP0")));
}

// BOARDS has no SECBOARD column, so the board must come from BOARDID.
TEST(BoardTests, RecordsUseSecboardElseBoardid) {
  TRvsTable boards(QStringLiteral("BOARDS"));
  Chars(boards, "BOARDID", 4);
  Chars(boards, "ASSET", 4);
  TRvsRecord* otc = boards.Insert({QStringLiteral("OTCF"), QStringLiteral("XAU")});
  TRvsRecord* cets = boards.Insert({QStringLiteral("CETS"), QStringLiteral("USD")});
  EXPECT_TRUE(IsOtctRecord(otc));
  EXPECT_FALSE(IsOtctRecord(cets));
  EXPECT_TRUE(RecordBoardInGroups(otc, 0, 2));
  EXPECT_TRUE(IsXauRecord(otc));
  EXPECT_FALSE(IsXauRecord(cets));
  EXPECT_FALSE(IsOtctRecord(nullptr));

  TRvsTable firms(QStringLiteral("FIRMS"));
  Chars(firms, "FIRMID", 12);
  // The value is a real over-the-counter board code but stands in FIRMID. The test must go by
  // column name and answer false when neither board column exists, as it does for a null record.
  TRvsRecord* firm = firms.Insert({QStringLiteral("OTCT")});
  EXPECT_FALSE(IsOtctRecord(firm)) << "no board column";
  EXPECT_FALSE(IsXauRecord(firm));
}

TEST(FixingSecurity, AFixingDateMakesOneAndWapvEndsTheCode) {
  TRvsTable secs(QStringLiteral("SECURITIES"));
  Chars(secs, "SECCODE", 12);
  secs.Columns()->Add(QStringLiteral("FIXINGDATE"), dtDate);
  const struct {
    const char* Code;
    bool Fixing;
    bool Wap;
  } cases[] = {
      {"USDRUB_WAPV", true, true}, {"USDRUB_FIX", true, false}, {"USDRUB_TOM", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // The date alone makes a fixing security: USDRUB_FIX has one and USDRUB_TOM holds null. The
    // code's ending only decides the second answer.
    TRvsRecord* row = secs.Insert(
        {QString::fromLatin1(c.Code), c.Fixing ? Variant(TDateTime(46388)) : Variant::Null()});
    // Starts as true so that a function which forgets to write the output fails on the rows
    // expecting false. The null record below is checked in the same way.
    bool wap = true;
    EXPECT_EQ(IsFixingSecurity(row, wap), c.Fixing);
    EXPECT_EQ(wap, c.Wap);
  }
  bool wap = true;
  EXPECT_FALSE(IsFixingSecurity(nullptr, wap));
  EXPECT_FALSE(wap);
}
