// The accept-into-packet passes over a fixture source table and packet table: the check
// pass's questions (an inactive or vanished record with Ignore, Cancel and don't ask again,
// the zero-quantity texts), the clear/append/cancel question, the entries the taking pass
// makes, the store road's balance mode, and "Save to File..." leaving the packet as it was,
// also when the file cannot be written.

#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QFile>

#include <gtest/gtest.h>

using tt_test::ScriptedTaskDialogs;
using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Both tables are built on the store, so it has to stay declared before them: members are
// constructed in declaration order. The accept passes are given this fixture's tables, rules and
// action, so each test declares the fixture before the pass and the pass is destroyed first.
struct TAcceptFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable source{store, "NEGDEALS"};
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};
  TOrderPacketFrameRules rules{S("NEGDEAL"), QString(), QString()};
  TRvsParams action;

  // The action holds three kinds of value: a "%" reference to a source column, a parameter without
  // a value, and a constant. QUANTITY is put empty, yet a deal of 5 is expected to give an entry
  // of 5, so the pass fills it from the record. The constant CPFIRMID must reach the entry
  // unchanged.
  TAcceptFixture() {
    source.Chars("DEALNO", 10)
        .Chars("SECCODE", 12)
        .Chars("STATUS", 1)
        .Column("QUANTITY", dtInteger)
        .Column("BALANCE", dtInteger)
        .Column("HIDDEN", dtInteger);
    packet.Chars("ACCEPTEDORDERNO", 10)
        .Chars("SECCODE", 12)
        .Column("QUANTITY", dtInteger)
        .Chars("CPFIRMID", 12)
        .Chars("SYS_ENTRYSTATUS", 1);
    // The packet table is bound first, then the column list is applied. The list names four of the
    // five packet columns; SYS_ENTRYSTATUS is left out.
    rules.SetupGrid(packet.Table());
    rules.SetupColumns(PacketColumnList(S("ACCEPTEDORDERNO,SECCODE,QUANTITY,CPFIRMID")));
    action.Put(S("SECCODE"), Variant(S("%SECCODE")));
    action.Put(S("QUANTITY"), Variant());
    action.Put(S("CPFIRMID"), Variant(S("MB0002")));
  }
  // The values must stand in the order in which the constructor added the source columns. Every
  // deal has the same security, so tests tell records apart by number, status and quantities.
  void Deal(const char* number, const char* status, int quantity, int balance = 0, int hidden = 0) {
    source.Row({S(number), S("USD000UTSTOM"), S(status), Variant(int32_t(quantity)),
                Variant(int32_t(balance)), Variant(int32_t(hidden))});
  }
  // Row ids are collected rather than record pointers, so a test can delete a record afterwards
  // and still hand its id to a pass.
  std::vector<uint32_t> All() {
    std::vector<uint32_t> rows;
    rows.reserve(size_t(source.Count()));
    for (int i = 0; i < source.Count(); ++i)
      rows.push_back(source.At(i)->RowID());
    return rows;
  }
  // Lists the packet in table order as "number/quantity". An entry without an accepted number
  // starts with the slash, as in "/15".
  QStringList Entries() {
    QStringList list;
    for (int i = 0; i < packet.Count(); ++i)
      list << VarToStr(packet.At(i)->GetDataN(S("ACCEPTEDORDERNO"))) + u'/' +
                  VarToStr(packet.At(i)->GetDataN(S("QUANTITY")));
    return list;
  }
};

} // namespace

// No dialog answer is scripted: statuses "O" and "T" both count as active here, and the packet
// starts empty, so neither pass step should have anything to ask.
TEST(AcceptPacket, TakesActiveRecordsWithTheirNumbersAndQuantities) {
  TAcceptFixture fixture;
  fixture.Deal("101", "O", 5);
  fixture.Deal("102", "T", 7);
  ScriptedTaskDialogs dialogs;
  TAcceptPacketRules rules(amAccept, fixture.source.Table(), fixture.All(), fixture.rules,
                           &fixture.action);
  // The check comes first and the taking pass follows only when it succeeded, hence the ASSERT.
  ASSERT_TRUE(rules.Check());
  EXPECT_EQ(rules.ClearQuestion(), mrNo) << "an empty packet asks nothing";
  EXPECT_EQ(rules.Take(), 2);
  EXPECT_EQ(fixture.Entries(), (QStringList{S("101/5"), S("102/7")}));
  EXPECT_EQ(VarToStr(fixture.packet.At(0)->GetDataN(S("CPFIRMID"))), S("MB0002"));
  // The wording depends on the count (2 gives "orders", 1 gives "order") and on whether a file
  // name is given.
  EXPECT_EQ(TAcceptPacketRules::DoneText(2), S("2 orders added to packet"));
  EXPECT_EQ(TAcceptPacketRules::DoneText(1, S("a.csv")), S("1 order saved to file \"a.csv\""));
}

TEST(AcceptPacket, InactiveOrVanishedRecordsAreAskedAbout) {
  struct Case {
    const char* Name;
    int32_t Answer;
    bool DontAsk;
    bool Passes;
    // How many dialogs the pass should raise for the two inactive deals.
    size_t Questions;
  };
  // Deals 101 ("M") and 103 ("W") are inactive and 102 is active. Ignoring each one gives two
  // questions, Cancel ends the check at the first, and "don't ask again" lets the first answer
  // cover 103 as well.
  const Case cases[] = {{"Ignore goes on and asks again", mrIgnore, false, true, 2},
                        {"Cancel stops", mrCancel, false, false, 1},
                        {"don't ask again", mrIgnore, true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAcceptFixture fixture;
    fixture.Deal("101", "M", 5);
    fixture.Deal("102", "O", 7);
    fixture.Deal("103", "W", 2);
    std::vector<uint32_t> deals = fixture.All();
    ScriptedTaskDialogs dialogs;
    // Answers are queued before the check runs, in the order the questions are expected. The
    // second one is queued only for the case that should reach deal 103.
    dialogs.Answer(c.Answer, S("Incoming order #101 is not active"), c.DontAsk);
    if (c.Questions > 1)
      dialogs.Answer(c.Answer, S("#103"));
    TAcceptPacketRules rules(amAccept, fixture.source.Table(), deals, fixture.rules,
                             &fixture.action);
    EXPECT_EQ(rules.Check(), c.Passes);
    EXPECT_EQ(dialogs.Questions().size(), c.Questions);
    if (c.Passes) {
      // Ignoring an inactive record leaves it out of the packet, so of three deals just 102 with
      // its quantity of 7 is taken.
      EXPECT_EQ(rules.Take(), 1);
      EXPECT_EQ(fixture.Entries(), QStringList{S("102/7")});
    }
  }
  // A record that went between the selection and the pass.
  TAcceptFixture fixture;
  fixture.Deal("101", "O", 5);
  fixture.Deal("102", "O", 7);
  const std::vector<uint32_t> deals = fixture.All();
  // The ids were collected beforehand, so the first of them no longer leads to a record. The pass
  // must treat this like an inactive order and not fail on it.
  fixture.source.At(0)->Delete();
  ScriptedTaskDialogs dialogs;
  // Just the common part of the text is expected here, without an order number such as the "#101"
  // above.
  dialogs.Answer(mrIgnore, S("is not active"));
  TAcceptPacketRules rules(amAccept, fixture.source.Table(), deals, fixture.rules, &fixture.action);
  EXPECT_TRUE(rules.Check());
  EXPECT_EQ(rules.Take(), 1);
}

TEST(AcceptPacket, ZeroQuantities) {
  {
    SCOPED_TRACE("only zero quantities");
    TAcceptFixture fixture;
    fixture.Deal("101", "O", 0);
    fixture.Deal("102", "O", 0);
    ScriptedTaskDialogs dialogs;
    // With nothing left to take there is no choice to offer: the dialog is merely closed and the
    // check fails.
    dialogs.Answer(mrClose, S("There are no orders that can be saved"));
    TAcceptPacketRules rules(amAccept, fixture.source.Table(), fixture.All(), fixture.rules,
                             &fixture.action);
    EXPECT_FALSE(rules.Check());
    // The text counts the refused orders, here both of the two selected.
    EXPECT_TRUE(dialogs.Questions().front().Text.contains(S("2 orders can't be accepted")));
    EXPECT_EQ(fixture.packet.Count(), 0);
  }
  // One zero quantity among good ones is a real question. Yes carries on with the rest, so deal
  // 102 gives "102/3" and 101 is dropped; Cancel fails the check.
  for (const int32_t answer : {mrYes, mrCancel}) {
    SCOPED_TRACE(answer);
    TAcceptFixture fixture;
    fixture.Deal("101", "O", 0);
    fixture.Deal("102", "O", 3);
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(answer, S("Save not all selected orders?"));
    TAcceptPacketRules rules(amAccept, fixture.source.Table(), fixture.All(), fixture.rules,
                             &fixture.action);
    EXPECT_EQ(rules.Check(), answer == mrYes);
    if (answer == mrYes) {
      EXPECT_EQ(rules.Take(), 1);
      EXPECT_EQ(fixture.Entries(), QStringList{S("102/3")});
    }
  }
}

TEST(AcceptPacket, ClearAppendOrCancel) {
  for (const int32_t answer : {mrYes, mrNo, mrCancel}) {
    SCOPED_TRACE(answer);
    TAcceptFixture fixture;
    fixture.Deal("101", "O", 5);
    // One entry is already in the packet, which makes the question appear and its text use the
    // singular "1 order".
    fixture.packet.Row({S("900"), S("EUR_RUB__TOM"), Variant(int32_t(1)), S("MB0003"), S("")});
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(answer, S("Order packet already contains 1 order."));
    TAcceptPacketRules rules(amAccept, fixture.source.Table(), fixture.All(), fixture.rules,
                             &fixture.action);
    // The question is asked without a check pass before it, and the user's button comes back as
    // the result for the caller to act on.
    EXPECT_EQ(rules.ClearQuestion(), answer);
    EXPECT_EQ(fixture.packet.Count(), 1) << "the question alone changes nothing";
  }
}

TEST(StoreOrdersPacket, QuantityWithHiddenOrBalance) {
  struct Case {
    const char* Name;
    bool Balance;
    bool Hidden;
    const char* Quantity;
  };
  // The deal below has quantity 10, balance 4 and hidden 5. With hidden orders allowed the entry
  // gets 10 + 5 = 15, without them 10. In balance mode it gets 4, and the hidden part is not added
  // even though it is allowed.
  const Case cases[] = {{"quantity and hidden", false, true, "/15"},
                        {"quantity without hidden orders", false, false, "/10"},
                        {"balance", true, true, "/4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAcceptFixture fixture;
    // Status "M" would raise a question in the accept pass; the store pass must take it silently.
    fixture.Deal("101", "M", 10, 4, 5);
    ScriptedTaskDialogs dialogs;
    TStoreOrdersPacketRules rules(fixture.source.Table(), fixture.All(), fixture.rules,
                                  &fixture.action);
    EXPECT_TRUE(rules.BalanceAvailable());
    // Both settings are made before the check and the taking pass, which work out the stored
    // quantity from them.
    rules.SetUseBalance(c.Balance);
    rules.HiddenOrdersAllowed = c.Hidden;
    ASSERT_TRUE(rules.Check()) << "own orders of any status are stored";
    EXPECT_EQ(rules.Take(), 1);
    EXPECT_EQ(fixture.Entries(), QStringList{S(c.Quantity)}) << "no accepted number";
  }
}

TEST(AcceptPacket, SaveToFileLeavesThePacketAsItWas) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable);
    TAcceptFixture fixture;
    fixture.Deal("101", "O", 5);
    fixture.Deal("102", "O", 6);
    // This entry was there before the pass, so the test can see whether saving mixes it into the
    // file or loses it from the packet.
    fixture.packet.Row({S("900"), S("EUR_RUB__TOM"), Variant(int32_t(1)), S("MB0003"), S("")});
    tt_test::TempFolder folder;
    // The folder "missing" is not created, so the second path cannot be opened for writing.
    const QString file =
        QString::fromStdString(folder.File(writable ? "accept.txt" : "missing/accept.txt"));
    ScriptedTaskDialogs dialogs;
    TAcceptPacketRules rules(amAccept, fixture.source.Table(), fixture.All(), fixture.rules,
                             &fixture.action);
    ASSERT_TRUE(rules.Check());
    if (writable) {
      // Saving follows the check directly, without Take(), and returns the number of entries
      // written.
      EXPECT_EQ(rules.SaveToFile(file, 2, FormatSettings()), 2);
      QFile written(file);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      const QByteArray bytes = written.readAll();
      // Three line ends are one header line and the two deals.
      EXPECT_EQ(bytes.count('\n'), 3) << bytes.toStdString();
      EXPECT_FALSE(bytes.contains("EUR_RUB__TOM")) << "only this pass's entries";
    } else {
      EXPECT_THROW(rules.SaveToFile(file, 2, FormatSettings()), EStreamWriteError);
    }
    // Checked after both branches: the packet must hold just its old entry even when the save
    // ended in an exception.
    EXPECT_EQ(fixture.Entries(), QStringList{S("900/1")});
  }
}
