// The negotiated-deal actions' rules over snapshots of the active window: when each action
// is offered (the auction rule included), the default counterparty, the base price as an
// exact decimal, the prepare rules, a new deal's parameters and the deals a selection names.

#include "Currency/fqNegdealRules.h"

#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Reads each byte as one Latin-1 character, so it suits the ASCII literals used here; Cyrillic
// text has to go through QString::fromUtf8, as the test of NegdealToAll does.
QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// The source state the securities windows accept for a new deal: one record, found in the store.
// Swapping ssSingleRec for ssMultipleRec is enough to turn the tool bar action off, which one of
// the update cases checks.
TSecuritiesSource StoreSecurity() {
  return TSecuritiesSource{ssFoundInRvs, ssSingleRec};
}

// An active browse window of `code` with one current row of a deal board.
TNegdealSnapshot Window(const char* code) {
  // Only the fields that the usual case needs are filled in. Boards, Otct, HasFirmId, the auction
  // flags and the rest keep the snapshot's defaults, so a case that depends on one of them has to
  // set it itself.
  TNegdealSnapshot s;
  s.BrowserActive = true;
  s.Code = Q(code);
  s.HasCurrent = true;
  s.Selected = 1;
  s.Source = StoreSecurity();
  // The two method masks are separate inputs: the tool bar cases vary OrderMethods, while buying
  // and selling from a book is refused by changing ContextBoardMethods alone. Setting both here
  // keeps either one from hiding the effect of the other.
  s.OrderMethods = kNegdealMethod;
  s.ContextBoardMethods = kNegdealMethod;
  s.InstrType = QLatin1Char('C');
  // With "O" the status blocks none of the actions. The cases then show how they differ: "T" still
  // allows a withdrawal but not NegdealCpEdit, and "M" stops withdrawing and editing but not
  // copying.
  s.Status = Q("O");
  s.SessionFirm = Q("MB0001");
  s.EditDialogAvailable = true;
  return s;
}

// One row of the table: Handler and Sender pick the rule, Code picks the window, and Change
// adjusts the snapshot that Window built. Handler and Sender are separate because one handler can
// serve several actions with different answers, as NegdealFromToolbar and NegdealSwapToolbar do.
struct TUpdateCase {
  const char* Handler;
  const char* Sender;
  const char* Code;
  std::function<void(TNegdealSnapshot&)> Change;
  bool Enabled;
};

// Stands for "no change" in the table. The loop calls Change for every row, and calling an empty
// std::function throws, so a row needs a real function even when the baseline is what it tests.
void Nothing(TNegdealSnapshot&) {}

// Each row is a small departure from an accepted or refused baseline, so neighbouring rows should
// be read together: the field that differs between them is what flips the answer. When adding a
// rule, add both sides of it, or a handler that gives a constant answer would still pass.
TEST(NegdealRulesTest, UpdateHandlersFollowWindowSelectionBoardAndInstrument) {
  const TUpdateCase cases[] = {
      // Entering from the tool bar: security windows need the deal method, swaps the swap
      // button, and some boards never take deals from it.
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs", Nothing, true},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs",
       [](TNegdealSnapshot& s) { s.OrderMethods = 3; }, false},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs",
       [](TNegdealSnapshot& s) {
         // The deal method is still present here, so the refusal comes from the source holding
         // several records and not from the board's methods.
         s.Source = TSecuritiesSource{ssFoundInRvs, ssMultipleRec};
       },
       false},
      {"NegdealFromToolbarUpdate", "NegdealSwapToolbar", "Secs", Nothing, false},
      {"NegdealFromToolbarUpdate", "NegdealSwapToolbar", "Secs",
       [](TNegdealSnapshot& s) { s.InstrType = QLatin1Char('W'); }, true},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Negdealbook",
       [](TNegdealSnapshot& s) { s.OrderMethods = 0; }, true},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Orderbook", Nothing, false},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Orderbook",
       [](TNegdealSnapshot& s) { s.Otct = true; }, true},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs",
       [](TNegdealSnapshot& s) {
         // CNGD stands beside RFSM, so this covers a security listed on more than one board. The
         // next case spells its board in lower case and is refused as well, while SPEC lets an
         // ordinary deal through.
         s.Boards = {Q("CNGD"), Q("RFSM")};
       },
       false},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs",
       [](TNegdealSnapshot& s) { s.Boards = {Q("otcl")}; }, false},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Secs",
       [](TNegdealSnapshot& s) { s.Boards = {Q("SPEC")}; }, true},
      {"NegdealFromToolbarUpdate", "NegdealSwapToolbar", "Secs",
       [](TNegdealSnapshot& s) {
         // The instrument is made a swap so that it cannot be the reason for the refusal: with 'W'
         // and no boards the same button is on. SPEC is therefore closed to the swap button though
         // it is open to the ordinary one.
         s.InstrType = QLatin1Char('W');
         s.Boards = {Q("SPEC")};
       },
       false},
      {"NegdealFromToolbarUpdate", "NegdealFromToolbar", "Orders", Nothing, false},
      // Buying and selling from a book: the board of the window's context decides.
      {"NegdealBuyUpdate", "NegdealBuy", "Negdealbook", Nothing, true},
      {"NegdealBuyUpdate", "NegdealSell", "Negdealbook",
       [](TNegdealSnapshot& s) { s.ContextBoardMethods = 3; }, false},
      {"NegdealBuyUpdate", "NegdealBuy", "Orderbook", Nothing, false},
      // The books: the aggregated one exactly on central-bank auction boards without CCP.
      {"NegdealbookUpdate", "Negdealbook", "Trades",
       [](TNegdealSnapshot& s) { s.OrderMethods = kNegdealMethod | 0x40000; }, true},
      {"NegdealbookUpdate", "Negdealbook", "Trades", Nothing, false},
      {"NegdealbookUpdate", "NegdealbookAgg", "Trades",
       [](TNegdealSnapshot& s) { s.OrderMethods = kNegdealMethod | 0x80000; }, false},
      {"NegdealbookUpdate", "NegdealbookAgg", "CbAuctions",
       [](TNegdealSnapshot& s) {
         // In the Trades case above, the 0x80000 bit without NoCcpCbAuctionsBoard left the
         // aggregated book off. Here the bit comes with the flag, in the CbAuctions window, and
         // the book is offered.
         s.OrderMethods = kNegdealMethod | 0x80000;
         s.NoCcpCbAuctionsBoard = true;
       },
       true},
      {"NegdealbookUpdate", "Negdealbook", "CbAuctions",
       [](TNegdealSnapshot& s) {
         // The same snapshot as in the case before, asked for the other sender: where the
         // aggregated book is offered, the plain one is not.
         s.OrderMethods = kNegdealMethod | 0x80000;
         s.NoCcpCbAuctionsBoard = true;
       },
       false},
      {"NegdealbookUpdate", "Negdealbook", "Orders",
       [](TNegdealSnapshot& s) { s.OrderMethods = kNegdealMethod | 0x40000; }, false},
      {"NegdealbookUpdate", "Negdealbook", "MMStats",
       [](TNegdealSnapshot& s) {
         s.MMStatsWindow = true;
         s.OrderMethods = kNegdealMethod | 0x40000;
       },
       true},
      {"NegdealbookAcceptUpdate", "NegdealbookAccept", "Negdealbook", Nothing, true},
      {"NegdealbookAcceptUpdate", "NegdealbookAccept", "Negdealbook",
       [](TNegdealSnapshot& s) { s.Selected = 2; }, false},
      // Withdrawing from the book: only the session firm's own row.
      {"NegdealWdNBUpdate", "NegdealWdNB", "Negdealbook",
       [](TNegdealSnapshot& s) {
         // HasFirmId tells whether the row has a firm at all, and FirmId is then matched against
         // SessionFirm, "MB0001" from the baseline. The case with no change, two rows down, leaves
         // HasFirmId unset and is refused.
         s.HasFirmId = true;
         s.FirmId = Q("MB0001");
       },
       true},
      {"NegdealWdNBUpdate", "NegdealWdNB", "Negdealbook",
       [](TNegdealSnapshot& s) {
         s.HasFirmId = true;
         s.FirmId = Q("MB0002");
       },
       false},
      {"NegdealWdNBUpdate", "NegdealWdNB", "Negdealbook", Nothing, false},
      {"NegdealWdUpdate", "NegdealWd", "SentNegdeals",
       [](TNegdealSnapshot& s) { s.Status = Q("T"); }, true},
      {"NegdealWdUpdate", "NegdealWd", "CbAuctNegdeals",
       [](TNegdealSnapshot& s) { s.Status = Q("M"); }, false},
      {"NegdealWdUpdate", "NegdealWd", "FoundSecurities", Nothing, true},
      {"NegdealWdUpdate", "NegdealWd", "ReceivedNegdeals", Nothing, false},
      // Editing needs the dialog that enters the withdrawn deal again.
      {"NegdealEditUpdate", "NegdealEdit", "Negdeals", Nothing, true},
      {"NegdealEditUpdate", "NegdealEdit", "Negdeals",
       [](TNegdealSnapshot& s) { s.EditDialogAvailable = false; }, false},
      {"NegdealEditUpdate", "NegdealEdit", "Negdeals",
       [](TNegdealSnapshot& s) { s.Status = Q("M"); }, false},
      {"NegdealEditUpdate", "NegdealEdit", "Negdeals", [](TNegdealSnapshot& s) { s.Selected = 2; },
       false},
      {"NegdealCopyUpdate", "NegdealCopy", "SentNegdeals",
       [](TNegdealSnapshot& s) { s.Status = Q("M"); }, true},
      {"NegdealCopyUpdate", "NegdealCopy", "SentNegdeals",
       [](TNegdealSnapshot& s) { s.OrderMethods = 3; }, false},
      {"NegdealWdPktUpdate", "NegdealWdPkt", "SentNegdeals", Nothing, false},
      {"NegdealWdPktUpdate", "NegdealWdPkt", "SentNegdeals",
       [](TNegdealSnapshot& s) { s.Selected = 2; }, true},
      {"NegdealWdOwnUpdate", "NegdealWdOwn", "Negdealbook", Nothing, false},
      {"NegdealWdOwnUpdate", "NegdealWdCondition", "Negdealbook", Nothing, true},
      {"NegdealWdOwnUpdate", "NegdealWdCondition", "Orderbook",
       [](TNegdealSnapshot& s) { s.Otct = true; }, true},
      {"NegdealWdOwnUpdate", "NegdealWdOwn", "Negdeals", Nothing, true},
      {"NegdealWdSentUpdate", "NegdealWdSent", "SentNegdeals", Nothing, true},
      {"NegdealWdSentUpdate", "NegdealWdSent", "ReceivedNegdeals", Nothing, false},
      {"NegdealWdSentUpdate", "NegdealWdRecv", "ReceivedNegdeals", Nothing, true},
      {"NegdealAcceptUpdate", "NegdealAccept", "ReceivedNegdeals", Nothing, true},
      {"NegdealAcceptUpdate", "NegdealCpEdit", "ReceivedNegdeals",
       [](TNegdealSnapshot& s) { s.Status = Q("T"); }, false},
      {"NegdealAcceptUpdate", "NegdealReject", "SentNegdeals", Nothing, false},
      {"NegdealRejectPktUpdate", "NegdealRejectPkt", "ReceivedNegdeals",
       [](TNegdealSnapshot& s) { s.Selected = 3; }, true},
      {"NegdealRejectPktUpdate", "NegdealRejectPkt", "ReceivedNegdeals", Nothing, false},
      {"AcceptPacketUpdate", "AcceptPacket", "ReceivedNegdeals", Nothing, true},
      {"AcceptPacketUpdate", "AcceptPacket", "ReceivedNegdeals",
       [](TNegdealSnapshot& s) { s.Selected = 0; }, false},
      // The auction packet: on a no-CCP central-bank board only while an auction runs.
      {"AuctionPacketUpdate", "AuctionPacket", "Orders", Nothing, false},
      {"AuctionPacketUpdate", "AuctionPacket", "Orders",
       [](TNegdealSnapshot& s) { s.AuctionPacketAvailable = true; }, true},
      {"AuctionPacketUpdate", "AuctionPacket", "Orders",
       [](TNegdealSnapshot& s) {
         // The packet alone was enough in the case before, so the missing current row is what
         // turns the action off here.
         s.AuctionPacketAvailable = true;
         s.HasCurrent = false;
       },
       false},
      {"AuctionPacketUpdate", "AuctionPacket", "CbAuctions",
       [](TNegdealSnapshot& s) {
         s.AuctionPacketAvailable = true;
         s.NoCcpCbAuctionsBoard = true;
       },
       false},
      {"AuctionPacketUpdate", "AuctionPacket", "CbAuctions",
       [](TNegdealSnapshot& s) {
         // Differs from the case before only in AuctionRunning. The Orders window, whose board is
         // not flagged, offered the packet without a running auction.
         s.AuctionPacketAvailable = true;
         s.NoCcpCbAuctionsBoard = true;
         s.AuctionRunning = true;
       },
       true},
      {"NoSuchUpdate", "NegdealWd", "SentNegdeals", Nothing, false},
  };
  for (const TUpdateCase& c : cases) {
    // A fresh snapshot for each row keeps one case's change out of the next. Change has to run
    // after Window, which would otherwise overwrite what the case set.
    TNegdealSnapshot s = Window(c.Code);
    c.Change(s);
    EXPECT_EQ(NegdealUpdateEnabled(Q(c.Handler), Q(c.Sender), s), c.Enabled)
        << c.Handler << " " << c.Sender << " in " << c.Code;
  }
  // No active window: nothing is offered.
  for (const QString& handler : NegdealUpdateHandlerNames())
    EXPECT_FALSE(NegdealUpdateEnabled(handler, Q("NegdealWdRecv"), TNegdealSnapshot()))
        << handler.toStdString();
}

// Walks each answer through four states of two flags: neither set, auction running without a
// packet, both set, and packet without an auction. Only the third may disable the action, so a
// rule that looked at just one flag would fail in the second or the fourth.
TEST(NegdealRulesTest, RunningAuctionDisablesTheAnswersToReceivedDeals) {
  const std::pair<const char*, const char*> answers[] = {
      {"NegdealAcceptUpdate", "NegdealAccept"},
      {"NegdealAcceptUpdate", "NegdealCpEdit"},
      {"NegdealAcceptUpdate", "NegdealReject"},
      {"NegdealRejectConditionUpdate", "NegdealRejectCondition"},
      {"NegdealRejectPktUpdate", "NegdealRejectPkt"},
      {"NegdealWdSentUpdate", "NegdealWdRecv"},
      {"AcceptPacketUpdate", "AcceptPacket"},
  };
  for (const auto& [handler, sender] : answers) {
    TNegdealSnapshot s = Window("ReceivedNegdeals");
    s.Selected = 1;
    // Rejecting a packet needs more than one selected row. With the single row set above, the
    // first expectation would fail before the auction flags were ever tried.
    if (Q(sender) == u"NegdealRejectPkt")
      s.Selected = 2;
    EXPECT_TRUE(NegdealUpdateEnabled(Q(handler), Q(sender), s)) << sender;
    s.AuctionRunning = true;
    EXPECT_TRUE(NegdealUpdateEnabled(Q(handler), Q(sender), s)) << sender << " without packet";
    s.AuctionPacketAvailable = true;
    EXPECT_FALSE(NegdealUpdateEnabled(Q(handler), Q(sender), s)) << sender << " in auction";
    // AuctionPacketAvailable stays set here, which shows that the end of the auction alone brings
    // the action back.
    s.AuctionRunning = false;
    EXPECT_TRUE(NegdealUpdateEnabled(Q(handler), Q(sender), s)) << sender << " after auction";
  }
  // Withdrawing sent deals is no answer to received ones.
  TNegdealSnapshot sent = Window("SentNegdeals");
  sent.AuctionPacketAvailable = sent.AuctionRunning = true;
  EXPECT_TRUE(NegdealUpdateEnabled(Q("NegdealWdSentUpdate"), Q("NegdealWdSent"), sent));
}

TEST(NegdealRulesTest, ToAllIsTheExchangesWindows1251Text) {
  // The expected text comes from a UTF-8 literal, since Q would turn each Cyrillic letter into two
  // wrong characters.
  EXPECT_EQ(NegdealToAll(), QString::fromUtf8("*Всем"));
  // In Windows-1251 each letter is a single byte, so the five characters give five bytes, where
  // UTF-8 would take nine. Comparing the bytes as well as the text catches a look-alike Latin
  // letter.
  EXPECT_EQ(StringToWin1251(NegdealToAll()), QByteArray("*\xC2\xF1\xE5\xEC"));
}

// An empty or missing counterparty becomes NegdealToAll whatever the board allows: the "missing"
// case passes no methods and an over-the-counter board. Replacing a value that is already there is
// stricter. It takes the clearing house's code or Force, and even then an over-the-counter board
// keeps the value; without the to-all bit the clearing house's code stays too.
TEST(NegdealRulesTest, DefaultCounterparty) {
  const QString clearing = Q("Vqe000100000");
  struct TCase {
    const char* Name;
    std::optional<QString> Value; // nothing: no parameter at all
    bool Force;
    uint32_t Methods;
    bool Otc;
    QString Expected;
  };
  const uint32_t toAll = kNegdealMethod | kNegdealToAllMethod;
  const TCase cases[] = {
      {"empty", QString(), false, toAll, false, NegdealToAll()},
      {"missing", std::nullopt, false, 0, true, NegdealToAll()},
      {"named firm", Q("MB0002"), false, toAll, false, Q("MB0002")},
      {"clearing house", clearing, false, toAll, false, NegdealToAll()},
      {"clearing house, over the counter", clearing, false, toAll, true, clearing},
      {"clearing house, board without bit", clearing, false, kNegdealMethod, false, clearing},
      {"forced named firm", Q("MB0002"), true, toAll, false, NegdealToAll()},
      {"forced, over the counter", Q("MB0002"), true, toAll, true, Q("MB0002")},
  };
  for (const TCase& c : cases) {
    TRvsParams params;
    params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
    // Leaving the parameter out differs from adding an empty one: for the "missing" case
    // SetDefaultCounterparty has to create it, or the read below would not find NegdealToAll.
    if (c.Value)
      params.Add(Q("CPFIRMID"), Variant(*c.Value));
    SetDefaultCounterparty(params, Q("CPFIRMID"), c.Force, c.Methods, c.Otc, clearing);
    EXPECT_EQ(params.Get(Q("CPFIRMID")).AsString(), c.Expected) << c.Name;
  }
}

// BASEPRICE is dropped when it says nothing beyond the security's own price: when it equals that
// price, when it is empty or null, or when it is zero and the security has none. Trailing zeros do
// not count, so 92.5 equals 92.5000. But 92.500000000000001 must stay, although as a double it
// rounds to the same value as 92.5.
TEST(NegdealRulesTest, BasePriceComparesAsExactDecimals) {
  struct TCase {
    const char* Name;
    Variant Deal;
    Variant Security;
    bool Kept;
  };
  const TCase cases[] = {
      {"equal", Variant(Q("92.5")), Variant(Q("92.5000")), false},
      {"different", Variant(Q("92.5001")), Variant(Q("92.5")), true},
      // Equal as doubles, different as decimals.
      {"beyond double precision", Variant(Q("92.500000000000001")), Variant(Q("92.5")), true},
      {"empty", Variant(Q("")), Variant(Q("92.5")), false},
      {"null", Variant::Null(), Variant(Q("92.5")), false},
      {"zero, no security", Variant(Q("0")), Variant::Null(), false},
      {"no security", Variant(Q("1.25")), Variant::Null(), true},
      {"security column empty", Variant(Q("0.0000")), Variant(Q("")), false},
  };
  for (const TCase& c : cases) {
    TRvsParams params;
    params.Add(Q("BASEPRICE"), c.Deal);
    ApplyBasePriceRule(params, c.Security);
    EXPECT_EQ(params.Find(Q("BASEPRICE")) != nullptr, c.Kept) << c.Name;
  }
  // With no BASEPRICE to begin with, the rule must not add one, even though the security has a
  // price.
  TRvsParams none;
  ApplyBasePriceRule(none, Variant(Q("1")));
  EXPECT_EQ(none.Count(), 0);
}

// Gives every parameter the same value "X", so these tests can tell which parameters survive and
// whether a value was rewritten: one that still reads "X" was left alone.
void Fill(TRvsParams& params, std::initializer_list<const char*> names) {
  for (const char* name : names)
    params.Add(Q(name), Variant(Q("X")));
}

// Lists the names in their stored order, so comparing with an expected list checks the order of
// the remaining parameters as well as which ones they are.
QStringList Names(const TRvsParams& params) {
  QStringList names;
  for (int i = 0; i < params.Count(); ++i)
    names << params.Items(i)->Name();
  return names;
}

TEST(NegdealRulesTest, PrepareRules) {
  TRvsParams wd;
  Fill(wd, {"DEALNO", "SENTRECV"});
  // The call with false has to leave both parameters in place, since the call with true below goes
  // on with the same object.
  NegdealWdPrepareParams(wd, false);
  EXPECT_EQ(Names(wd), (QStringList{Q("DEALNO"), Q("SENTRECV")}));
  NegdealWdPrepareParams(wd, true);
  EXPECT_EQ(Names(wd), QStringList{Q("DEALNO")});

  struct TCondition {
    bool WdAll;
    bool Admin;
    uint32_t UserType;
    QStringList Left;
  };
  // WdAll keeps FIRMID and drops USERID and SENTRECV; without it FIRMID goes and SENTRECV stays.
  // USERID then survives for an administrator or for user type 0x00080000, but not for type 1. The
  // parameters are refilled for each row because the call removes them in place.
  const TCondition conditions[] = {
      {true, false, 1, {Q("SECBOARD"), Q("FIRMID")}},
      {false, false, 1, {Q("SECBOARD"), Q("SENTRECV")}},
      {false, true, 1, {Q("SECBOARD"), Q("USERID"), Q("SENTRECV")}},
      {false, false, 0x00080000, {Q("SECBOARD"), Q("USERID"), Q("SENTRECV")}},
  };
  for (const TCondition& c : conditions) {
    TRvsParams params;
    Fill(params, {"SECBOARD", "USERID", "SENTRECV", "FIRMID"});
    NegdealWdConditionPrepareParams(params, c.WdAll, c.Admin, c.UserType);
    EXPECT_EQ(Names(params), c.Left) << c.WdAll << c.Admin << c.UserType;
  }

  TRvsParams book;
  Fill(book, {"SECCODE", "SETTLECODE"});
  // Coming from BestNegdealBook the settle code is kept, so the same object still holds both
  // parameters for the Secs call, which drops it.
  NegdealbookPrepareParams(book, Q("BestNegdealBook"));
  EXPECT_EQ(book.Count(), 2);
  NegdealbookPrepareParams(book, Q("Secs"));
  EXPECT_EQ(Names(book), QStringList{Q("SECCODE")});

  TRvsParams sent;
  // This is one parameter whose name contains a semicolon, not two, which is why the count below
  // is 1. ReceivedNegdealsPrepareParams uses the same combined name.
  Fill(sent, {"FROMFIRMID;FIRMID"});
  SentNegdealsPrepareParams(sent, false);
  EXPECT_EQ(sent.Count(), 1);
  SentNegdealsPrepareParams(sent, true);
  EXPECT_EQ(sent.Count(), 0);
}

// Three callers of the same window. With the first flag set, CPFIRMID is removed even though the
// second is set too; with both off, nothing changes; with only the second, CPFIRMID is rebuilt as
// a list and a further parameter is added.
TEST(NegdealRulesTest, ReceivedDealsWindowParameters) {
  TRvsParams admin;
  Fill(admin, {"CPFIRMID", "STATUS"});
  ReceivedNegdealsPrepareParams(admin, true, true, Q("MB0001"), {Q("*ALL")});
  EXPECT_EQ(Names(admin), QStringList{Q("STATUS")});

  TRvsParams plain;
  Fill(plain, {"CPFIRMID"});
  ReceivedNegdealsPrepareParams(plain, false, false, Q("MB0001"), {Q("*ALL")});
  EXPECT_EQ(plain.Get(Q("CPFIRMID")).AsString(), Q("X"));
  EXPECT_EQ(plain.Find(Q("FROMFIRMID;FIRMID")), nullptr);

  TRvsParams auction;
  Fill(auction, {"CPFIRMID"});
  // The old "X" is replaced by the session's firm followed by the pseudo firms in their given
  // order: one firm and two pseudo firms make the three items checked below.
  ReceivedNegdealsPrepareParams(auction, false, true, Q("MB0001"), {Q("*ALL"), Q("*CB")});
  const TRvsValues* items = auction.Find(Q("CPFIRMID"))->Items();
  // Stops the test on a wrong count, because items 0 and 2 are read next.
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Value().AsString(), Q("MB0001"));
  EXPECT_EQ(items->Items(2)->Value().AsString(), Q("*CB"));
  const TRvsParam* from = auction.Find(Q("FROMFIRMID;FIRMID"));
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->Value().AsString(), Q("MB0001"));
  // The firm's code now stands in both parameters, so the relation matters as much as the value:
  // it is what sets this condition apart from the one on CPFIRMID.
  EXPECT_EQ(from->Relation(), prNE);
}

// The sender's name yields 'W' for a swap, 'C' for an ordinary deal, or '?' when it does not say.
// PrepareNewNegdeal then settles '?' by the window's instrument, so '?' in a book showing a 'W'
// security gives 'W'.
TEST(NegdealRulesTest, NewDealParameters) {
  EXPECT_EQ(NegdealRequestedKind(Q("NegdealSwapMenu")), QLatin1Char('W'));
  EXPECT_EQ(NegdealRequestedKind(Q("NegdealFromToolbar")), QLatin1Char('C'));
  EXPECT_EQ(NegdealRequestedKind(Q("NegdealSell")), QLatin1Char('?'));

  struct TCase {
    const char* Code;
    char Requested;
    char Window;
    char Kind;
    QStringList Left;
  };
  // Parameters survive only if the window can supply a security and its kind fits the request. The
  // Orders row has matching kinds and still ends up empty, so the window counts on its own.
  const TCase cases[] = {
      // From the securities window the security's settle code never comes along.
      {"Secs", 'C', 'C', 'C', {Q("SECCODE")}},
      {"Negdealbook", 'C', 'C', 'C', {Q("SECCODE"), Q("SETTLECODE")}},
      {"Negdealbook", '?', 'W', 'W', {Q("SECCODE"), Q("SETTLECODE")}},
      // A swap asked for an ordinary security, and the other way: an empty dialog.
      {"Secs", 'W', 'C', 'W', {}},
      {"Orderbook", 'C', 'W', 'C', {}},
      {"Orders", 'C', 'C', 'C', {}},
  };
  for (const TCase& c : cases) {
    TNegdealSnapshot s = Window(c.Code);
    s.InstrType = QLatin1Char(c.Window);
    TRvsParams params;
    Fill(params, {"SECCODE", "SETTLECODE"});
    // The call both returns the kind and trims params in place, so the names can be compared only
    // after it.
    EXPECT_EQ(PrepareNewNegdeal(params, QLatin1Char(c.Requested), s), QLatin1Char(c.Kind))
        << c.Code << c.Requested;
    EXPECT_EQ(Names(params), c.Left) << c.Code << c.Requested;
  }
}

// The numbers must be ordered as integers: as text "10" would come before "9", and 5000000000 does
// not fit in 32 bits. Numbers arrive both as text and as integers, and a row with a null number is
// left out whichever way the flag is set.
TEST(NegdealRulesTest, ActiveDealNumbersAscendAs64BitIntegers) {
  const auto row = [](const char* status, const Variant& number) {
    TNegdealRow r;
    if (status)
      r.insert(Q("STATUS"), Variant(Q(status)));
    r.insert(Q("DEALNO"), number);
    return r;
  };
  const std::vector<TNegdealRow> rows = {
      row("O", Variant(Q("10"))),         row("O", Variant(Q("9"))),
      row("M", Variant(Q("1"))),          row("O", Variant(static_cast<long long>(5000000000LL))),
      row("O", Variant(Q("4999999999"))), row("O", Variant::Null()),
  };
  // With true only rows of status "O" count, so deal 1 with status "M" is missing here and comes
  // first in the list below, where the flag is false.
  EXPECT_EQ(ActiveDealNumbers(rows, true),
            (std::vector<int64_t>{9, 10, 4999999999LL, 5000000000LL}));
  EXPECT_EQ(ActiveDealNumbers(rows, false),
            (std::vector<int64_t>{1, 9, 10, 4999999999LL, 5000000000LL}));
}

} // namespace
