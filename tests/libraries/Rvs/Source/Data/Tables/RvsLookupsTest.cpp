#include "TablesFixture.h"

#include "libraries/Rvs/Source/Data/RvsLookups.h"

#include <QBuffer>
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

// A lookup over a key column added after the key was set (as a session's store adds its
// lookups): the key's column changes, and the table still finds its records by their key, so
// that an update of a record reaches it instead of adding another.
TEST(RvsLookupsTest, LookupOverAKeyColumnKeepsTheKey) {
  TRvsStore store{QStringLiteral("M")};
  TRvsTable* boards = store.Tables()->Add(QStringLiteral("BOARDS"));
  boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
  boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtString)->SetLength(20);
  boards->SetPrimaryKey(QStringLiteral("BOARDID"));
  boards->Insert({QStringLiteral("CETS"), QStringLiteral("Main")});
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
  secs->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  secs->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  secs->Columns()->Add(QStringLiteral("LAST"), dtDouble);
  secs->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  AddLookupColumn(secs, QStringLiteral("SECBOARD.TEXT"), QStringLiteral("BOARDS"),
                  QStringLiteral("SECBOARD"), QStringLiteral("BOARDID"),
                  QStringLiteral("BOARDNAME"));
  ASSERT_TRUE(secs->PrimaryView()->Active());
  TRvsRecord* usd = secs->Insert({QStringLiteral("CETS"), QStringLiteral("USD"), 92.5});
  TRvsRecord* eur = secs->Insert({QStringLiteral("CETS"), QStringLiteral("EUR"), 100.2});
  EXPECT_EQ(TextOf(usd, "SECBOARD.TEXT"), "Main");
  for (double last : {92.6, 92.7}) {
    TRvsRecord* found = secs->Find({QStringLiteral("CETS"), QStringLiteral("USD")});
    ASSERT_EQ(found, usd);
    found->Edit();
    found->SetDataN(QStringLiteral("LAST"), last);
    found->Post();
  }
  EXPECT_EQ(secs->Find({QStringLiteral("CETS"), QStringLiteral("EUR")}), eur);
  EXPECT_EQ(secs->Records()->Count(), 2);
  EXPECT_THROW(secs->Insert({QStringLiteral("CETS"), QStringLiteral("USD"), 1.0}), ERvsError);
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

TEST(RvsLookupsTest, LookupColumnIsAReferenceServedByItsKey) {
  TMarket m;
  TRvsColumn* source = m.secs->Columns()->GetName(QStringLiteral("SECBOARD"));
  // The column-list form gives the same set-up as the free function.
  TRvsColumn* rank = m.secs->Columns()->Add(QStringLiteral("SECBOARD.Rank"),
                                            QStringLiteral("BOARDS"), QStringLiteral("SECBOARD"),
                                            QStringLiteral("BOARDID"), QStringLiteral("RANK"));
  EXPECT_TRUE(m.text->IsReference());
  EXPECT_TRUE(rank->IsReference());
  EXPECT_TRUE(source->IsLookupKey());
  EXPECT_FALSE(source->IsReference());
  EXPECT_EQ(source->TargetField(), rank); // the last lookup set up on the key
  EXPECT_EQ(rank->SourceField(), source);
  EXPECT_EQ(rank->MasterTable(), m.boards);
  EXPECT_EQ(rank->MasterField(), m.boards->Columns()->GetName(QStringLiteral("BOARDID")));
  EXPECT_EQ(rank->MasterIndex(), m.boards->PrimaryView());
  EXPECT_EQ(rank->ActualSize(), 0);

  TRvsRecord* usd = m.secs->Insert({QStringLiteral("USD"), QStringLiteral("TOM")});
  TRvsRecord* eur = m.secs->Insert({QStringLiteral("EUR"), QStringLiteral("XXX")});
  EXPECT_EQ(IntOf(usd, "SECBOARD.Rank"), 1);
  // LookupValue of the key follows the lookup it serves; a key that selects nothing, and a
  // column that is no lookup key, give the value back.
  EXPECT_EQ(source->LookupValue(QStringLiteral("CETS")).AsInt64(), 2);
  EXPECT_EQ(source->LookupValue(QStringLiteral("NONE")).AsString(), QStringLiteral("NONE"));
  EXPECT_EQ(m.text->LookupValue(QStringLiteral("CETS")).AsString(), QStringLiteral("CETS"));
  // The row behind a lookup, through the key or the reference.
  TRvsRecord* tom = m.boards->Find({QStringLiteral("TOM")});
  EXPECT_EQ(usd->GetAsRowC(source), tom);
  EXPECT_EQ(usd->GetAsRowC(m.text), tom);
  EXPECT_EQ(eur->GetAsRowC(m.text), nullptr);
  EXPECT_EQ(ErrorText([&] { usd->GetAsRowN(QStringLiteral("SECCODE")); }),
            "Only reference columns can be looked up");

  // Deleting the lookup column unlinks its key.
  m.secs->Clear();
  m.secs->Columns()->Remove(rank);
  EXPECT_EQ(source->TargetField(), nullptr);
  EXPECT_EQ(source->LookupValue(QStringLiteral("CETS")).AsString(), QStringLiteral("CETS"));

  // A table outside a store cannot look up.
  TRvsTable lone(QStringLiteral("LONE"));
  lone.Columns()->Add(QStringLiteral("K"), dtInteger);
  EXPECT_EQ(ErrorText([&] {
              lone.Columns()->Add(QStringLiteral("K.Text"), QStringLiteral("BOARDS"),
                                  QStringLiteral("K"), QStringLiteral("RANK"),
                                  QStringLiteral("BOARDNAME"));
            }),
            "Table LONE should be a part of a Store");
}

TEST(RvsLookupsTest, PrimaryKeyRecomputesTheVirtualKeyOfTheReference) {
  TMarket m;
  TRvsColumn* source = m.secs->Columns()->GetName(QStringLiteral("SECBOARD"));
  m.secs->SetPrimaryKey(QString());
  source->SetAllowNull(false);
  m.text->SetVirtualKey(true);
  EXPECT_TRUE(m.text->VirtualKey()); // its key is no primary-key column yet
  m.text->SetLazyLookup(true);
  EXPECT_FALSE(m.text->LazyLookup()); // ignored on a virtual key
  m.secs->SetPrimaryKey(QStringLiteral("SECBOARD"));
  EXPECT_TRUE(source->IsPrimaryKey());
  EXPECT_FALSE(m.text->VirtualKey());
  // While its key is such a column, the attribute cannot come back.
  m.text->SetVirtualKey(true);
  EXPECT_FALSE(m.text->VirtualKey());
  // A key that allows nulls again leaves it free.
  m.secs->SetPrimaryKey(QString());
  m.text->SetVirtualKey(true);
  EXPECT_TRUE(m.text->VirtualKey());
  // Making the key non-nullable turns the reference's virtual key off.
  source->SetAllowNull(true);
  source->SetAllowNull(false);
  EXPECT_FALSE(m.text->VirtualKey());
}

TEST(RvsLookupsTest, VirtualKeyHoldsALinkAndTravelsThroughTheStream) {
  TMarket m;
  TRvsTable* orders = m.store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()->Add(QStringLiteral("NO"), dtInteger);
  TRvsColumn* board = orders->Columns()->Add(QStringLiteral("BOARD"), QStringLiteral("BOARDS"),
                                             QStringLiteral("BOARDID"));
  orders->Columns()->Add(QStringLiteral("QTY"), dtInteger);
  board->SetVirtualKey(true);
  EXPECT_EQ(board->ActualSize(), 8);
  orders->SetPrimaryKey(QStringLiteral("NO"));
  TRvsRecord* first = orders->Insert({1, QStringLiteral("CETS"), 10});
  TRvsRecord* stray = orders->Insert({2, QStringLiteral("XXX"), 20});
  orders->Insert({3, Variant(), 30});
  EXPECT_EQ(TextOf(first, "BOARD"), "CETS");
  // A key that selects no board is a broken link.
  EXPECT_TRUE(stray->GetIsNullN(QStringLiteral("BOARD")));
  EXPECT_EQ(stray->Format(board).toStdString(), "#wrong lookup");
  EXPECT_EQ(orders->Find({3})->Format(board).toStdString(), "");
  // The link follows its board when the board's key changes.
  TRvsRecord* cets = m.boards->Find({QStringLiteral("CETS")});
  cets->Edit();
  cets->SetDataN(QStringLiteral("BOARDID"), QStringLiteral("MAIN"));
  cets->Post();
  EXPECT_EQ(TextOf(first, "BOARD"), "MAIN");
  // A view ordered by the key reads it through the link.
  TRvsView* byBoard = orders->Select(QStringLiteral("BOARD,NO"));
  EXPECT_EQ(byBoard->Find({QStringLiteral("MAIN")}), 0);

  // Saved: the key's value is written in its own section, never the link.
  QByteArray bytes;
  {
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    orders->SaveToStream(out, true);
  }
  EXPECT_TRUE(bytes.contains("MAIN"));
  orders->Clear();
  // The board goes back to its old key before the load: the loaded link is made anew.
  cets->Edit();
  cets->SetDataN(QStringLiteral("BOARDID"), QStringLiteral("CETS"));
  cets->Post();
  m.boards->Insert({QStringLiteral("MAIN"), QStringLiteral("Other"), 3});
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  orders->LoadFromStream(in);
  ASSERT_EQ(orders->Records()->Count(), 3);
  TRvsRecord* loaded = orders->Find({1});
  EXPECT_EQ(TextOf(loaded, "BOARD"), "MAIN");
  EXPECT_EQ(IntOf(loaded, "QTY"), 10);
  EXPECT_TRUE(orders->Find({2})->GetIsNullN(QStringLiteral("BOARD")));
  EXPECT_EQ(orders->Find({2})->Format(board).toStdString(), "");
  EXPECT_EQ(IntOf(orders->Find({2}), "QTY"), 20);
  EXPECT_TRUE(orders->Find({3})->GetIsNullN(QStringLiteral("BOARD")));
}

TEST(RvsLookupsTest, LinksForgetADestroyedMasterTable) {
  TMarket m;
  TRvsTable* orders = m.store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()->Add(QStringLiteral("NO"), dtInteger);
  TRvsColumn* board = orders->Columns()->Add(QStringLiteral("BOARD"), QStringLiteral("BOARDS"),
                                             QStringLiteral("BOARDID"));
  board->SetVirtualKey(true);
  TRvsRecord* row = orders->Insert({1, QStringLiteral("CETS")});
  EXPECT_EQ(TextOf(row, "BOARD"), "CETS");
  delete m.boards;
  EXPECT_EQ(board->MasterTable(), nullptr);
  EXPECT_EQ(board->MasterField(), nullptr);
  EXPECT_EQ(m.text->MasterTable(), nullptr);
  // The link reads as broken; the lookup as a wrong lookup.
  EXPECT_TRUE(row->GetIsNullC(board));
  EXPECT_EQ(row->Format(board).toStdString(), "#wrong lookup");
  TRvsRecord* sec = m.secs->Insert({QStringLiteral("USD"), QStringLiteral("CETS")});
  EXPECT_EQ(sec->Format(m.text).toStdString(), "#wrong lookup");
  EXPECT_EQ(sec->GetAsRowC(m.text), nullptr);
}
