// The REPO elements in a dialog without windows over real store tables: the terms of
// SEC_SETTLECODE for board, security and settlement code, open-REPO rows, the bad-term and
// bad-rate icons (100 allowed, 100.01 and -100.01 not, none on 0x400 boards), the buyback
// text, and what goes out: the term, the open-REPO letter and the rate; the rate/price and
// value frames.

#include "Repository/TransElem/zoTransElemRepo2Frame.h"
#include "Repository/TransElem/zoTransElemRepoRatePriceFrame.h"
#include "Repository/TransElem/zoTransElemRepoValueFrame.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LoadingUlsoPort.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// The four tables the REPO frames read. The store is declared first because each table is built on
// it.
struct TRepoStore {
  TRvsStore store{QStringLiteral("IFACE")};
  tt_test::TFixtureTable boards{store, "BOARDS"};
  tt_test::TFixtureTable securities{store, "SECURITIES"};
  tt_test::TFixtureTable codes{store, "SETTLECODES"};
  tt_test::TFixtureTable secCodes{store, "SEC_SETTLECODE"};

  TRepoStore() {
    // The tests take the board and the security by position, so EQRP has to stay the first row
    // here and BOND the first in the securities.
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"EQRP"}).Row({"EQRB"});
    securities.Chars("SECBOARD", 4).Chars("SECCODE", 12).Column("DECIMALS", dtInteger);
    securities.Key("SECBOARD,SECCODE").Row({"EQRP", "BOND", 4});
    codes.Chars("SETTLECODE", 12).Column("SETTLEDATE", dtDate).Key("SETTLECODE");
    codes.Row({"Y0", Variant(EncodeDate(2027, 1, 4))});
    codes.Row({"Y1", Variant(EncodeDate(2027, 1, 5))});
    secCodes.Chars("SECBOARD", 4).Chars("SECCODE", 12).Chars("SETTLECODE", 12);
    secCodes.Column("REPOTERM", dtInteger).Column("SETTLEDATE", dtDate);
    secCodes.Column("SETTLEDATE2", dtDate).Chars("ISOPENREPO", 1);
    // The term is part of the key, which lets one settlement code have several rows, one for each
    // term.
    secCodes.Key("SECBOARD,SECCODE,SETTLECODE,REPOTERM");
    // Adds one term of BOND on EQRP. The day2 argument is the day in January 2027 on which the
    // second part settles.
    const auto row = [this](const char* code, int term, int day2, const char* open) {
      secCodes.Row({"EQRP", "BOND", code, term, Variant(EncodeDate(2027, 1, 4)),
                    Variant(EncodeDate(2027, 1, day2)), open});
    };
    // Y0 has the ordinary terms 1 and 7 and the open term 30, while Y1 has the single ordinary
    // term 14. The lists expected in the tests follow from these four rows.
    row("Y0", 1, 5, "N");
    row("Y0", 7, 11, "N");
    row("Y0", 30, 31, "Y");
    row("Y1", 14, 19, "N");
  }
};

// An open dialog with a board and a security already chosen. The members are destroyed in reverse
// order, so the dialog goes before the description, the port and the tables it works on; keep it
// declared after them.
struct TRepoDialog {
  TRepoStore data;
  tt_test::TLoadingUlsoPort port;
  TElemTestMeta meta{&port, [](TdlgBaseKQ& d) {
                       d.Add<TfrmTransElemSettleCode>();
                       d.Add<TfrmTransElemRepo2>();
                     }};
  std::unique_ptr<tt_test::TdlgElemTest> dialog;
  TfrmTransElemRepo2* repo = nullptr;
  TfrmTransElemSettleCode* settle = nullptr;

  explicit TRepoDialog(uint32_t methods = 0) {
    // The board's order methods have to be in the port before BoardChanged, since the rate warning
    // depends on them.
    port.OrderMethods[QStringLiteral("EQRP")] = methods;
    dialog = OpenElemTest(meta, dmEnter, &data.store);
    repo = dialog->FindFrame<TfrmTransElemRepo2>();
    settle = dialog->FindFrame<TfrmTransElemSettleCode>();
    // The board is announced before the security, in the order in which a user would narrow the
    // choice; the terms depend on both.
    dialog->BoardChanged(data.boards.At(0));
    dialog->SecurityChanged(data.securities.At(0));
  }
  QStringList Terms() const { return repo->lcTerm()->Items(); }
};

TEST(Repo2Element, TermsOfTheSettlementCodeAndTheBadTermIcon) {
  TRepoDialog d;
  // With a REPO frame in the same dialog the settlement code frame does not carry this option, and
  // the REPO frame has found its partner.
  EXPECT_FALSE(d.settle->Options & scoNoRepoFrame);
  EXPECT_EQ(d.repo->SettleCodeFrame(), d.settle);
  // Choosing the code fills the list of terms. The 30 of Y0 is left out as an open one, but
  // HasOpenRepoSettleCode still reports that it exists.
  d.settle->lcSettleCode()->SetKeyValue(QStringLiteral("Y0"));
  EXPECT_EQ(d.Terms(), QStringList({"1", "7"}));
  EXPECT_TRUE(d.repo->SettleCodesLoaded());
  EXPECT_TRUE(d.repo->HasOpenRepoSettleCode());
  // The list is replaced, not extended, and Y1 has no open row.
  d.settle->lcSettleCode()->SetKeyValue(QStringLiteral("Y1"));
  EXPECT_EQ(d.Terms(), QStringList({"14"}));
  EXPECT_FALSE(d.repo->HasOpenRepoSettleCode());

  // A term not in the list: the icon with its hint; the value stays.
  d.repo->lcTerm()->SetEditText(QStringLiteral("7"));
  // The 7 belongs to Y0 and not to Y1. It is only marked as wrong, neither cleared nor replaced by
  // a listed term.
  EXPECT_TRUE(d.repo->BadRepoTerm());
  EXPECT_TRUE(d.repo->BadTermIcon()->Visible());
  EXPECT_EQ(d.repo->BadTermHint(), QStringLiteral("Invalid REPO term specified"));
  EXPECT_EQ(d.repo->lcTerm()->EditText(), QStringLiteral("7"));
  // The typed 7 is judged again when the code changes, so it becomes valid without being retyped.
  // The date shown is the second settlement date of the row for Y0 and 7.
  d.settle->lcSettleCode()->SetKeyValue(QStringLiteral("Y0"));
  EXPECT_FALSE(d.repo->BadRepoTerm());
  EXPECT_FALSE(d.repo->BadTermIcon()->Visible());
  EXPECT_EQ(d.repo->SettleDate2()->Caption(), QStringLiteral("Settlement date: 11.01.2027"));
  EXPECT_EQ(d.repo->Repo2Info()->Caption(), QStringLiteral("Buyback price: -\nBuyback value: -"));

  // An open REPO has its own terms.
  d.repo->SetOpenRepo(true);
  // Switching the kind of REPO filters the same settlement code anew. The 7 is still in the edit
  // but is no open term, so it turns bad again.
  EXPECT_EQ(d.Terms(), QStringList({"30"}));
  EXPECT_TRUE(d.repo->BadRepoTerm());
  // No settlement code: no term check.
  d.settle->lcSettleCode()->SetKeyValue(QString());
  EXPECT_FALSE(d.repo->BadRepoTerm());
}

TEST(Repo2Element, TheRateMayNotExceedHundredPercentEitherWay) {
  // A typed rate, the board's order method bits and the frame's own switch, with the expected
  // warning.
  struct Case {
    const char* rate;
    uint32_t methods;
    bool limit;
    bool bad;
  };
  // The limit itself is allowed on both sides, so 100 and -100 pass while 100.01 and -100.01 do
  // not. Without LimitRepoRate there is no warning. The bit 0x400 suppresses it, unless 0x2000000
  // is set as well, as in 0x2000400.
  const Case cases[] = {
      {"100", 0, true, false},
      {"100.01", 0, true, true},
      {"-100.01", 0, true, true},
      {"-100", 0, true, false},
      {"100.01", 0, false, false},
      {"100.01", 0x400, true, false}, // the board's flags leave the warning out
      {"100.01", 0x2000400, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.methods << " " << c.limit);
    TRepoDialog d(c.methods);
    // Set before the rate is typed, so that the check made for the new text already sees it.
    d.repo->LimitRepoRate = c.limit;
    d.repo->edRate()->SetText(QString::fromLatin1(c.rate));
    EXPECT_EQ(d.repo->BadRepoRate(), c.bad);
    EXPECT_EQ(d.repo->BadRateIcon()->Visible(), c.bad);
    EXPECT_EQ(d.repo->BadRateHint(),
              c.bad ? QStringLiteral("REPO rate exceeds +/-100%") : QString());
    // The rate stays as typed and goes out as typed.
    TRvsParams gathered;
    // The warning does not block anything: even a rate marked as bad is gathered unchanged.
    d.dialog->GatherParams(&gathered);
    EXPECT_EQ(VarToStr(gathered.Get(QStringLiteral("REPORATE"))), QString::fromLatin1(c.rate));
  }
}

TEST(Repo2Element, WhatGoesOutAndWhatOkNeeds) {
  TRepoDialog d;
  EXPECT_EQ(d.repo->RepoRate()->Caption(), QStringLiteral("Rate, %"));
  EXPECT_EQ(d.repo->FloatRatePrompt(), QStringLiteral("Spread, %:"));
  // This list is used twice: first for an ordinary REPO, then with the open-REPO letter and
  // another term added.
  TRvsParams shown;
  shown.Put(QStringLiteral("SETTLECODE"), Variant(QStringLiteral("Y0")));
  shown.Put(QStringLiteral("REPOTERM"), Variant(int32_t(7)));
  shown.Put(QStringLiteral("REPORATE"), Variant(QStringLiteral("6.5")));
  d.dialog->RestoreParams(&shown);
  EXPECT_EQ(d.repo->lcTerm()->EditText(), QStringLiteral("7"));
  EXPECT_TRUE(d.dialog->InputAccepted());
  TRvsParams gathered;
  d.dialog->GatherParams(&gathered);
  // An assertion that ends the test, because the result of Find is dereferenced below.
  ASSERT_NE(gathered.Find(QStringLiteral("REPOTERM")), nullptr);
  EXPECT_EQ(gathered.Get(QStringLiteral("REPOTERM")).AsInteger(), 7);
  EXPECT_TRUE(gathered.Find(QStringLiteral("REPOTERM"))->Visible());
  // For an ordinary REPO the letter is left out by default, not sent as N or as a blank.
  EXPECT_EQ(gathered.Find(QStringLiteral("ISOPENREPO")), nullptr);
  EXPECT_EQ(VarToStr(gathered.Get(QStringLiteral("REPORATE"))), QStringLiteral("6.5"));

  // The open-REPO letter: Y for an open one; N only when it may not be blank.
  shown.Put(QStringLiteral("ISOPENREPO"), Variant(QStringLiteral("Y")));
  // Replaces the 7, since 30 is the only open term of Y0.
  shown.Put(QStringLiteral("REPOTERM"), Variant(int32_t(30)));
  d.dialog->RestoreParams(&shown);
  EXPECT_TRUE(d.repo->OpenRepo());
  EXPECT_EQ(d.repo->GetOpenRepoFlag(), QChar(u'Y'));
  TRvsParams open;
  d.dialog->GatherParams(&open);
  EXPECT_EQ(open.Get(QStringLiteral("ISOPENREPO")).AsString(), QStringLiteral("Y"));
  // For an open REPO the term still goes out, but as a parameter that is not visible.
  EXPECT_FALSE(open.Find(QStringLiteral("REPOTERM"))->Visible());
  // The flag turns into a blank, the state in which no letter needs to go out. Only with
  // IsOpenRepoNotBlank does the same state give an N.
  d.repo->SetOpenRepo(false);
  EXPECT_EQ(d.repo->GetOpenRepoFlag(), QChar(u' '));
  d.repo->IsOpenRepoNotBlank = true;
  TRvsParams closed;
  d.dialog->GatherParams(&closed);
  EXPECT_EQ(closed.Get(QStringLiteral("ISOPENREPO")).AsString(), QStringLiteral("N"));

  // OK needs a term and, with rvNotNull, a rate.
  d.repo->edRate()->SetText(QString());
  EXPECT_FALSE(d.dialog->InputAccepted());
  // Zero is a rate as far as the default requirement goes; only an empty edit is refused.
  d.repo->edRate()->SetText(QStringLiteral("0"));
  EXPECT_TRUE(d.dialog->InputAccepted());
  // The same zero no longer counts as a rate under the stricter requirement.
  d.repo->RequireValue = rvNotNullOrZero;
  EXPECT_FALSE(d.dialog->InputAccepted());
  // The rate is made valid again, so that the empty term is the only reason for the refusal that
  // follows.
  d.repo->edRate()->SetText(QStringLiteral("1"));
  d.repo->lcTerm()->SetEditText(QString());
  EXPECT_FALSE(d.dialog->InputAccepted());
  // A term that is no number is not sent.
  d.repo->lcTerm()->SetEditText(QStringLiteral("abc"));
  // The text is dropped without an error, and the parameter is missing from the list.
  TRvsParams text;
  d.dialog->GatherParams(&text);
  EXPECT_EQ(text.Find(QStringLiteral("REPOTERM")), nullptr);
}

TEST(RepoRatePriceAndValueElements, ShowGatherAndRequire) {
  TRepoStore data;
  tt_test::TLoadingUlsoPort port;
  // Only the value frame is told to refuse zero; the rate and price frame keeps its defaults.
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    d.Add<TfrmTransElemRepoRatePrice>();
    d.Add<TfrmTransElemRepoValue>()->RequireValue = rvNotNullOrZero;
  });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  // No board is announced here: the security alone brings its 4 decimals to the price edit.
  dialog->SecurityChanged(data.securities.At(0));
  auto* ratePrice = dialog->FindFrame<TfrmTransElemRepoRatePrice>();
  auto* value = dialog->FindFrame<TfrmTransElemRepoValue>();
  EXPECT_EQ(ratePrice->edPrice2()->Precision, 4);
  TRvsParams shown;
  shown.Put(QStringLiteral("REPORATE"), Variant(QStringLiteral("7.25")));
  shown.Put(QStringLiteral("PRICE2"), Variant(QStringLiteral("101.5")));
  shown.Put(QStringLiteral("REPOVALUE"), Variant(QStringLiteral("0")));
  dialog->RestoreParams(&shown);
  // The restored value of 0 is what holds OK back. The next step changes nothing but the value,
  // and OK becomes possible.
  EXPECT_FALSE(dialog->InputAccepted());
  value->edValue()->SetText(QStringLiteral("1000000.5"));
  EXPECT_TRUE(dialog->InputAccepted());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(VarToStr(gathered.Get(QStringLiteral("REPORATE"))), QStringLiteral("7.25"));
  EXPECT_EQ(VarToStr(gathered.Get(QStringLiteral("PRICE2"))), QStringLiteral("101.5"));
  EXPECT_EQ(VarToStr(gathered.Get(QStringLiteral("REPOVALUE"))), QStringLiteral("1000000.5"));
  // The rate is needed as well: with the price and the value still filled in, an empty rate is
  // enough to refuse.
  ratePrice->edRate()->SetText(QString());
  EXPECT_FALSE(dialog->InputAccepted());
}

} // namespace
