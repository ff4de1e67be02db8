// The security element over real BOARDS and SECURITIES tables: the lists of both combos, the
// order of choosing, the single-row rule, the parameters and the checks before showing.

#include "Repository/TransElem/zoTransElemSecFrame.h"

#include "Repository/TransElem/zoTransElemSecSettlAFrame.h"
#include "Repository/TransElem/zoTransElemSecSettlFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestElements;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Counts what the dialog tells its element frames.
class TfrmHeard : public TfrmBaseTransElem {
 public:
  explicit TfrmHeard(TTransControl* parent) : TfrmBaseTransElem(parent, S("frmHeard")) {}
  // Notes board and security as the dialog reports them at the moment of the call, so the dialog
  // has to be up to date before it tells its frames. A dash stands for no security.
  void SecurityChanged(TRvsRecord* security, uint32_t) override {
    securities << (security ? Dialog()->CurrentBoard() + u'/' + Dialog()->CurrentSec() : S("-"));
  }
  void SecurityModified() override { ++modified; }
  QStringList securities;
  int modified = 0;
};

class TSingleBoardPort : public tt_test::TFakeUlsoPort {
 public:
  // Lets a test turn the port into a market with one board; set Single before the dialog is
  // opened.
  bool SingleBoardMarket() const override { return Single; }
  bool Single = false;
};

struct TSecFixture : ::testing::Test {
  // Three boards with overlapping securities: CETS has all three, CNGD has two and FUTS has one.
  // CNYRUB_TOM is found on CETS only, which makes it the case of a security with a single board.
  TSecFixture() {
    data.Board("CETS", "Main").Board("CNGD", "Negotiated").Board("FUTS", "Futures");
    data.Sec("CETS", "USD000UTSTOM", "USDRUB_TOM")
        .Sec("CNGD", "USD000UTSTOM", "USDRUB_TOM")
        .Sec("FUTS", "USD000UTSTOM", "USDRUB_TOM")
        .Sec("CETS", "EUR_RUB__TOM", "EURRUB_TOM")
        .Sec("CNGD", "EUR_RUB__TOM", "EURRUB_TOM")
        .Sec("CETS", "CNYRUB_TOM", "CNYRUB_TOM");
  }
  // The switch is global and one test turns it off, so it is put back for the tests that follow.
  ~TSecFixture() override { SetSingleSecurityLookupEnabled(true); }
  std::unique_ptr<TdlgTestElements> Open(TDialogMode mode = dmEnter) {
    return meta.Open(&data.store, mode);
  }
  tt_test::TElementStore data;
  TSingleBoardPort port;
  // Built per test through `build`.
  std::function<void(TfrmTransElemSec&)> setup;
  TfrmHeard* heard = nullptr;
  // The builder runs at each Open and calls setup then, so a test has to assign setup before
  // opening. The heard pointer moves on to the frame of the newest dialog.
  tt_test::TElementDialogMeta meta{&port, [this](TdlgTestElements& dialog) {
                                     dialog.Sec = dialog.Add<TfrmTransElemSec>();
                                     // With a mask of 0 there is no bit a board could fail on, so
                                     // this rule by itself passes all boards.
                                     dialog.Sec->OrderMethods().Add(0, mmNoneBitSet);
                                     if (setup)
                                       setup(*dialog.Sec);
                                     heard = dialog.Add<TfrmHeard>();
                                   }};
};

// The keys in the order in which the combo lists its rows, trimmed so that padding blanks do not
// matter in the comparison.
QStringList Keys(TTransLookupCombo* combo) {
  QStringList keys;
  for (int i = 0; i < combo->RowCount(); ++i)
    keys << VarToStr(combo->Model().RecordKey(combo->Row(i))).trimmed();
  return keys;
}

TEST_F(TSecFixture, WithoutABoardEachSecurityIsListedOnceAndABoardListsItsOwnRows) {
  auto dialog = Open();
  TRvsParams none;
  // An empty list leaves both combos without a choice, which is the state smAny stands for.
  dialog->RestoreParams(&none);
  TfrmTransElemSec* sec = dialog->Sec;
  EXPECT_EQ(sec->SelectionMode(), smAny);
  // Sorted by short name; the three boards of USDRUB_TOM give one row.
  EXPECT_EQ(Keys(sec->lcSec()),
            (QStringList{S("CNYRUB_TOM"), S("EUR_RUB__TOM"), S("USD000UTSTOM")}));
  // The boards are ordered by name and not by code: Futures, Main, Negotiated.
  EXPECT_EQ(Keys(sec->lcBoard()), (QStringList{S("FUTS"), S("CETS"), S("CNGD")}));
  EXPECT_EQ(sec->lcSec()->Items().size(), 3);

  // The combo filled first decides the mode. From now on the security list holds the rows of CNGD,
  // which has no CNYRUB_TOM.
  sec->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  EXPECT_EQ(sec->SelectionMode(), smBoardThenSec);
  EXPECT_EQ(dialog->CurrentBoard(), S("CNGD"));
  EXPECT_EQ(Keys(sec->lcSec()), (QStringList{S("EUR_RUB__TOM"), S("USD000UTSTOM")}));
  sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ(heard->securities.last(), S("CNGD/USD000UTSTOM"));
  // The same code exists on three boards, so the row has to be the one of the chosen board.
  EXPECT_EQ(VarToStr(dialog->CurrentSecRow()->GetDataN(S("SECBOARD"))).trimmed(), S("CNGD"));
  EXPECT_TRUE(dialog->InputAccepted());

  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(VarToStr(gathered.Get(S("SECBOARD"))), S("CNGD"));
  EXPECT_EQ(VarToStr(gathered.Get(S("SECCODE"))).trimmed(), S("USD000UTSTOM"));
  EXPECT_TRUE(gathered.Find(S("SECBOARD"))->Visible());
}

TEST_F(TSecFixture, ASecurityChosenFirstNarrowsTheBoards) {
  auto dialog = Open();
  TRvsParams none;
  dialog->RestoreParams(&none);
  TfrmTransElemSec* sec = dialog->Sec;
  sec->lcSec()->SetKeyValue(Variant(S("EUR_RUB__TOM")));
  // Now the security leads and the board list is narrowed to where it is traded; FUTS drops out
  // for EUR_RUB__TOM.
  EXPECT_EQ(sec->SelectionMode(), smSecThenBoard);
  EXPECT_EQ(Keys(sec->lcBoard()), (QStringList{S("CETS"), S("CNGD")}));
  // No board yet: the dialog has no security, and OK waits.
  EXPECT_EQ(dialog->CurrentSecRow(), nullptr);
  // A security code without a board does not identify a row, so the dialog treats it as not
  // chosen.
  EXPECT_FALSE(dialog->InputAccepted());
  // Leaving the combo with two boards drops the board list down.
  sec->lcSec()->Exit();
  EXPECT_TRUE(sec->lcBoard()->Dropped());
  // With two candidates the frame does not pick one; it only opens the list for the user.
  EXPECT_FALSE(sec->lcBoard()->HasRow());

  // A security of one board: leaving the combo chooses that board.
  sec->lcSec()->SetKeyValue(Variant(S("CNYRUB_TOM")));
  EXPECT_EQ(Keys(sec->lcBoard()), QStringList{S("CETS")});
  // The list already has a single board, but that board is chosen when the combo is left, and then
  // the frames hear of it.
  sec->lcSec()->Exit();
  EXPECT_EQ(VarToStr(sec->lcBoard()->KeyValue()), S("CETS"));
  EXPECT_EQ(heard->securities.last(), S("CETS/CNYRUB_TOM"));
  EXPECT_TRUE(dialog->InputAccepted());
}

TEST_F(TSecFixture, OneRowStaysEnabledOnlyByItsFlagOrEmptyLookups) {
  // The global switch, the frame's permission for empty lookups and whether the filter leaves one
  // board, with the expected choice and state of the board combo.
  struct Case {
    bool flags;
    bool emptyLookups;
    bool oneBoard;
    bool boardChosen;
    bool boardEnabled;
  };
  // A single board is chosen by itself unless empty lookups are allowed. Once chosen, the combo
  // stays enabled only with the switch on. With nothing chosen, because of empty lookups or
  // several boards, it stays enabled whatever the switch says.
  const Case cases[] = {
      {true, false, true, true, true},    {false, false, true, true, false},
      {false, true, true, false, true},   {true, true, true, false, true},
      {false, false, false, false, true}, {true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " empty " << c.emptyLookups
                                    << " one board " << c.oneBoard);
    SetSingleSecurityLookupEnabled(c.flags);
    // Holds references to the current case of the loop, so it may only run during the Open of the
    // same round.
    setup = [&](TfrmTransElemSec& frame) {
      frame.SetEnableEmptyLookups(c.emptyLookups);
      if (c.oneBoard)
        frame.BoardsFilter().Put(S("BOARDID"), Variant(S("CETS")));
    };
    auto dialog = Open();
    TRvsParams none;
    dialog->RestoreParams(&none);
    EXPECT_EQ(dialog->Sec->lcBoard()->HasRow(), c.boardChosen);
    EXPECT_EQ(dialog->Sec->lcBoard()->Enabled(), c.boardEnabled);
  }
}

TEST_F(TSecFixture, ParametersAreShownAndABoardOfOtherOrderMethodsClearsThem) {
  // CNGD is given the very bit that the rule in setup forbids, so it is the one board the frame
  // refuses.
  port.OrderMethods[S("CNGD")] = 0x4;
  setup = [](TfrmTransElemSec& frame) { frame.OrderMethods().Add(0x4, mmNoneBitSet); };
  auto dialog = Open();
  TRvsParams shown;
  shown.Put(S("SECBOARD"), Variant(S("CETS")));
  shown.Put(S("SECCODE"), Variant(S("EUR_RUB__TOM")));
  shown.Put(S("PRICE"), Variant(int32_t(90)));
  dialog->RestoreParams(&shown);
  EXPECT_EQ(VarToStr(dialog->Sec->lcBoard()->KeyValue()), S("CETS"));
  EXPECT_EQ(VarToStr(dialog->Sec->lcSec()->KeyValue()).trimmed(), S("EUR_RUB__TOM"));
  EXPECT_EQ(heard->securities.last(), S("CETS/EUR_RUB__TOM"));
  // All three parameters are still in the list, as CETS passes the rule.
  EXPECT_EQ(shown.Count(), 3);

  // The negotiated board is no longer offered; parameters made for it are dropped whole.
  EXPECT_FALSE(Keys(dialog->Sec->lcBoard()).contains(S("CNGD")));
  auto other = Open();
  TRvsParams saved;
  saved.Put(S("SECBOARD"), Variant(S("CNGD")));
  saved.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  saved.Put(S("PRICE"), Variant(int32_t(90)));
  // The refusal empties the caller's list, the price included, since that price was meant for a
  // board that cannot be used here. Neither combo is filled.
  other->RestoreParams(&saved);
  EXPECT_EQ(saved.Count(), 0);
  EXPECT_FALSE(other->Sec->lcBoard()->HasRow());
  EXPECT_FALSE(other->Sec->lcSec()->HasRow());
}

TEST_F(TSecFixture, TheBoardIsHiddenOnASingleBoardMarketAndEmptyCombosGatherNothing) {
  // Set before opening, like the other settings of the port in these tests.
  port.Single = true;
  auto dialog = Open();
  TRvsParams none;
  dialog->RestoreParams(&none);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  // Empty combos still put both names into the list, with empty values. The board is marked as not
  // visible, unlike in the first test, where there are several boards to choose from.
  ASSERT_NE(gathered.Find(S("SECBOARD")), nullptr);
  EXPECT_FALSE(gathered.Find(S("SECBOARD"))->Visible());
  EXPECT_TRUE(VarIsEmpty(gathered.Get(S("SECBOARD"))));
  EXPECT_TRUE(VarIsEmpty(gathered.Get(S("SECCODE"))));
}

TEST_F(TSecFixture, OutsideEnterAndPacketTheFrameIsDisabledAndChecksOnlyTheSecurities) {
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    // The state is read right after opening, with no parameters restored, so it comes from the
    // mode alone.
    auto dialog = Open(mode);
    EXPECT_EQ(dialog->Sec->Enabled(), mode == dmEnter || mode == dmPacket);
  }
  // No board passes: enter refuses to show, a change of an order shows.
  setup = [](TfrmTransElemSec& frame) { frame.OrderMethods().Add(0x1, mmAnyBitSet); };
  {
    // The rule set above asks for bit 0x1 and the port was given no methods for the boards, so
    // none of them passes.
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, S("There are no boards suitable for this operation"));
    auto dialog = Open(dmEnter);
    // The dialog gives up before it is shown and returns as if cancelled. That no scripted answer
    // is left over proves that the message appeared.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  {
    tt_test::ScriptedTaskDialogs dialogs;
    auto dialog = Open(dmEdit);
    // The same rule is in force, but an existing order already has its board, so the check passes
    // without a message.
    EXPECT_TRUE(dialog->CheckCanShow());
    EXPECT_TRUE(dialogs.Questions().empty());
  }
}

TEST_F(TSecFixture, CanShowTellsWhyThereIsNothingToChoose) {
  // The message expected and the step that brings the fixture into the state for it.
  struct Case {
    const char* expected;
    std::function<void(TSecFixture&)> prepare;
  };
  // The order matters: the first case only installs a filter, which is removed after its round,
  // while the second empties the table for the rest of the test.
  const Case cases[] = {
      {"There are no securities suitable for this operation",
       [](TSecFixture& f) {
         // The securities exist but each one is refused, which gives a different message from an
         // empty table.
         f.setup = [](TfrmTransElemSec& frame) {
           frame.SecurityAccept = [](TRvsView*, TRvsRecord*, bool& accept) { accept = false; };
         };
       }},
      {"There are no securities", [](TSecFixture& f) { f.data.secs.Table()->Clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Comes before Open, because that is when setup is read.
    c.prepare(*this);
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, S(c.expected));
    auto dialog = Open();
    EXPECT_FALSE(dialog->CheckCanShow());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    // Without this the filter of the first case would still be installed when the second one runs.
    setup = nullptr;
  }
  // With rows, a default board is chosen before the first show.
  setup = [](TfrmTransElemSec& frame) { frame.DefaultBoard = S("CNGD"); };
  // The second case emptied the table, so the default board needs a security again.
  data.Sec("CNGD", "USD000UTSTOM", "USDRUB_TOM");
  tt_test::ScriptedTaskDialogs dialogs;
  auto dialog = Open();
  // The board is chosen as part of this check; nothing else has been called on the dialog.
  EXPECT_TRUE(dialog->CheckCanShow());
  EXPECT_EQ(VarToStr(dialog->Sec->lcBoard()->KeyValue()), S("CNGD"));
}

TEST_F(TSecFixture, AChangeOfTheChosenSecurityRowReachesTheFrames) {
  auto dialog = Open();
  TRvsParams shown;
  shown.Put(S("SECBOARD"), Variant(S("CETS")));
  shown.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  dialog->RestoreParams(&shown);
  ASSERT_NE(dialog->CurrentSecRow(), nullptr);
  // Choosing a security is reported through SecurityChanged and does not count as a change of its
  // row.
  EXPECT_EQ(heard->modified, 0);
  // Another security's change is not this one's; the chosen one's is.
  data.secs.Table()->Upsert({"CETS", "EUR_RUB__TOM", "EURRUB_TOM", true, "T1", int32_t(2), 0.01,
                             Variant::Null(), "", Variant::Null(), "", "", ""});
  EXPECT_EQ(heard->modified, 0);
  // The same board and code as the chosen row, so it updates that row, and the frames hear of it
  // once.
  data.secs.Table()->Upsert({"CETS", "USD000UTSTOM", "USDRUB_TOM", true, "T1", int32_t(2), 0.01,
                             Variant::Null(), "", Variant::Null(), "", "", ""});
  EXPECT_EQ(heard->modified, 1);
  // The settlement code is the T1 that the update has just written.
  EXPECT_EQ(dialog->Sec->CurrentSettleCode(), S("T1"));
}

} // namespace

namespace {

TEST(SecuritySettlementLines, ShowTheChosenSecuritysSettlementData) {
  tt_test::TElementStore data;
  data.Board("CETS", "Main");
  // A bond quoted in percent, with a face value of 1000 in SUR, settled in RUB, and with a remark.
  // Each of these supplies one part of the line checked below.
  data.secs.Row({"CETS", "SU26238RMFS4", "OFZ 26238", true, "Y2", int32_t(2), 0.01, Variant::Null(),
                 "F", 1000.0, "SUR", "RUB", "Coupon 7.1%"});
  data.Sec("CETS", "USD000UTSTOM", "USDRUB_TOM", "T0");
  tt_test::TFakeUlsoPort port;
  TfrmTransElemSecSettl* settl = nullptr;
  TfrmTransElemSecSettlA* line = nullptr;
  const tt_test::TElementDialogMeta meta(&port, [&](TdlgTestElements& dialog) {
    settl = dialog.Add<TfrmTransElemSecSettl>();
    settl->OrderMethods().Add(0, mmNoneBitSet);
    // The frame with the settlement code also serves as the dialog's security element, so no
    // separate one is added.
    dialog.Sec = settl;
    line = dialog.Add<TfrmTransElemSecSettlA>(QStringLiteral("frmSecA"));
    line->OrderMethods().Add(0, mmNoneBitSet);
  });
  auto dialog = meta.Open(&data.store);
  TRvsParams shown;
  shown.Put(S("SECBOARD"), Variant(S("CETS")));
  shown.Put(S("SECCODE"), Variant(S("SU26238RMFS4")));
  dialog->RestoreParams(&shown);
  EXPECT_EQ(settl->edSettlecode()->Text(), S("Y2"));
  // The settlement code comes from the security and is there to be read, not edited.
  EXPECT_FALSE(settl->edSettlecode()->Enabled());
  // Quoted in percent of face value: the face value leads; board 0 shows the code.
  EXPECT_EQ(line->SettleCode()->Caption(), S("Face value: 1,000 SUR, Settle code: Y2"));
  // Both options rewrite the line at once, without a new choice of security. The currency and then
  // the remark follow the parts that were there before.
  line->SetShowCurrencyID(true);
  line->SetShowRemarks(true);
  EXPECT_EQ(line->SettleCode()->Caption(),
            S("Face value: 1,000 SUR, Settle code: Y2, Settle currency: RUB, Coupon 7.1%"));

  // The options stay on for the next security. It has no face value and no remark, so those parts
  // vanish, while the label of the currency stays even with nothing after it.
  settl->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ(settl->edSettlecode()->Text(), S("T0"));
  EXPECT_EQ(line->SettleCode()->Caption(), S("Settle code: T0, Settle currency: "));
  // Without a security the whole line goes, labels included.
  settl->lcSec()->ClearRow();
  EXPECT_EQ(settl->edSettlecode()->Text(), QString());
  EXPECT_EQ(line->SettleCode()->Caption(), QString());
}

} // namespace
