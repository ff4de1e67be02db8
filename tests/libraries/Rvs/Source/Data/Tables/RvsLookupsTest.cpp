#include "TablesFixture.h"

#include "libraries/Rvs/Source/Data/RvsLookups.h"

#include <gtest/gtest.h>

namespace {

struct TMarket {
  TRvsStore store{QStringLiteral("M")};
  TRvsTable* boards;
  TRvsTable* secs;
  TRvsColumn* text;

  TMarket() {
    boards = store.Tables()->Add(QStringLiteral("BOARDS"));
    boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
    boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtString)->SetLength(20);
    boards->Columns()->Add(QStringLiteral("RANK"), dtInteger);
    boards->SetPrimaryKey(QStringLiteral("BOARDID"));
    boards->Insert({QStringLiteral("CETS"), QStringLiteral("Main"), 2});
    boards->Insert({QStringLiteral("TOM"), QStringLiteral("Auction"), 1});
    secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
    secs->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    secs->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
    text = AddLookupColumn(secs, QStringLiteral("SECBOARD.Text"), QStringLiteral("BOARDS"),
                           QStringLiteral("SECBOARD"), QStringLiteral("BOARDID"),
                           QStringLiteral("BOARDNAME"));
    secs->SetPrimaryKey(QStringLiteral("SECCODE"));
  }
};

} // namespace

TEST(RvsLookupsTest, LookupTextFollowsTheLookupTable) {
  TMarket m;
  TRvsRecord* usd = m.secs->Insert({QStringLiteral("USD"), QStringLiteral("CETS")});
  TRvsRecord* eur = m.secs->Insert({QStringLiteral("EUR"), QStringLiteral("XXX")});
  TRvsRecord* none = m.secs->Insert({QStringLiteral("CNY"), Variant()});
  EXPECT_EQ(TextOf(usd, "SECBOARD.Text"), "Main");
  EXPECT_EQ(eur->Format(m.text).toStdString(), "#wrong lookup");
  EXPECT_TRUE(none->GetDataC(m.text).IsNull());
  EXPECT_EQ(none->Format(m.text).toStdString(), "");
  EXPECT_EQ(m.text->ActualSize(), 0);
  EXPECT_EQ(m.text->SourceField()->Name().toStdString(), "SECBOARD");
  EXPECT_EQ(m.text->TargetField()->Name().toStdString(), "BOARDNAME");
  TRvsColumn* source = m.secs->Columns()->GetName(QStringLiteral("SECBOARD"));
  EXPECT_TRUE(source->IsForeignKey());
  EXPECT_EQ(source->MasterTable(), m.boards);

  // The lookup table changes: the text follows at once.
  TRvsRecord* board = m.boards->Find({QStringLiteral("CETS")});
  board->Edit();
  board->SetDataN(QStringLiteral("BOARDNAME"), QStringLiteral("Systematic"));
  board->Post();
  EXPECT_EQ(TextOf(usd, "SECBOARD.Text"), "Systematic");

  // A view ordered by the lookup text, searched by it.
  m.secs->Insert({QStringLiteral("GBP"), QStringLiteral("TOM")});
  TRvsView* view = m.secs->Select(QStringLiteral("SECBOARD.Text,SECCODE"));
  ASSERT_EQ(view->Count(), 4);
  EXPECT_EQ(TextOf(view->Records()->GetItem(0), "SECCODE"), "EUR"); // "#wrong lookup"
  EXPECT_EQ(TextOf(view->Records()->GetItem(1), "SECCODE"), "GBP"); // "Auction"
  EXPECT_EQ(TextOf(view->Records()->GetItem(3), "SECCODE"), "CNY"); // null last
  EXPECT_EQ(view->Find({QStringLiteral("Systematic")}), 2);
  // Deleting a record whose place was computed from the lookup still finds it.
  board->Edit();
  board->SetDataN(QStringLiteral("BOARDNAME"), QStringLiteral("AAA"));
  board->Post();
  usd->Delete();
  EXPECT_EQ(view->Count(), 3);
  for (int i = 0; i < view->Count(); ++i)
    EXPECT_NE(TextOf(view->Records()->GetItem(i), "SECCODE"), "USD");

  EXPECT_EQ(ErrorText([&] {
              AddLookupColumn(m.secs, QStringLiteral("X"), QStringLiteral("BOARDS"),
                              QStringLiteral("SECBOARD"), QStringLiteral("BOARDID"),
                              QStringLiteral("BOARDNAME"));
            }),
            "Cannot change structure for non-empty table \"SECURITIES\"");
}

TEST(RvsLookupsTest, LookupByOtherColumnAndBrokenTable) {
  TMarket m;
  TRvsTable* trades = m.store.Tables()->Add(QStringLiteral("TRADES"));
  trades->Columns()->Add(QStringLiteral("RANK"), dtInteger);
  TRvsColumn* name =
      AddLookupColumn(trades, QStringLiteral("RANK.Text"), QStringLiteral("BOARDS"),
                      QStringLiteral("RANK"), QStringLiteral("RANK"), QStringLiteral("BOARDNAME"));
  TRvsColumn* rank =
      AddLookupColumn(trades, QStringLiteral("RANK.Id"), QStringLiteral("BOARDS"),
                      QStringLiteral("RANK"), QStringLiteral("RANK"), QStringLiteral("RANK"));
  TRvsRecord* row = trades->Insert({1});
  EXPECT_EQ(TextOf(row, "RANK.Text"), "Auction");
  EXPECT_EQ(IntOf(row, "RANK.Id"), 1);
  TRvsRecord* missing = trades->Insert({7});
  EXPECT_TRUE(missing->GetDataC(rank).IsNull()); // not a text result
  EXPECT_EQ(ErrorText([&] {
              AddLookupColumn(m.secs, QStringLiteral("Y"), QStringLiteral("BOARDS"),
                              QStringLiteral("SECCODE"), QStringLiteral("RANK"),
                              QStringLiteral("BOARDNAME"));
            }),
            "SECURITIES.SECCODE datatype doesn`t match BOARDS.RANK");
  delete m.boards;
  EXPECT_EQ(row->Format(name).toStdString(), "#wrong lookup");
}

TEST(RvsLookupsTest, CalculatedColumnsOnInsertPostAndRead) {
  TRvsTable table(QStringLiteral("C"));
  table.Columns()->Add(QStringLiteral("Q"), dtInteger);
  TRvsColumn* stored = table.Columns()->Add(QStringLiteral("DOUBLE"), dtInteger);
  stored->SetExpression(QStringLiteral("Q * 2"));
  TRvsColumn* live = table.Columns()->Add(QStringLiteral("BIG"), dtBoolean);
  live->SetAttributes(TRvsAttributes{caAllowNull, caDontStore});
  live->SetExpression(QStringLiteral("Q > 5"));
  TRvsRecord* row = table.Insert({3});
  EXPECT_EQ(IntOf(row, "DOUBLE"), 6);
  EXPECT_FALSE(row->GetDataC(live).AsBoolean());
  row->Edit();
  row->SetDataN(QStringLiteral("Q"), 8);
  row->Post();
  EXPECT_EQ(IntOf(row, "DOUBLE"), 16);
  EXPECT_TRUE(row->GetDataC(live).AsBoolean());
  table.Insert({1});
  TRvsView* view = table.Select(QStringLiteral("DOUBLE desc"), QStringLiteral("BIG"));
  ASSERT_EQ(view->Count(), 1);
  EXPECT_EQ(view->Records()->GetItem(0), row);
}
