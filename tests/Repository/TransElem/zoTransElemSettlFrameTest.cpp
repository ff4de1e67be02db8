// The settlement-code element in a dialog without windows over real store tables: the codes
// offered by the settle-code service's state for the chosen security, TRANSFERSONLY, the
// value set's default and a shown code added to it, free text in packet entries, the query
// button with its warning and the restored code, an answer for a dialog that has gone, and
// the settlement date of the "A" frame.

#include "Repository/TransElem/zoTransElemSettlFrame.h"

#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LoadingUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// SETTLECODES T0, T1, T0T1; securities USD (own codes T1 and the transfer code T0) and EUR
// (none); SEC_SETTLECODE starts empty: the trading system has told nothing yet.
struct TSettleStore {
  TRvsStore store{QStringLiteral("IFACE")};
  tt_test::TFixtureTable boards{store, "BOARDS"};
  tt_test::TFixtureTable securities{store, "SECURITIES"};
  tt_test::TFixtureTable codes{store, "SETTLECODES"};
  tt_test::TFixtureTable secCodes{store, "SEC_SETTLECODE"};

  TSettleStore() {
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"CETS"});
    securities.Chars("SECBOARD", 4).Chars("SECCODE", 12).Key("SECBOARD,SECCODE");
    securities.Row({"CETS", "USD"}).Row({"CETS", "EUR"});
    codes.Chars("SETTLECODE", 12).Column("SETTLEDATE", dtDate).Chars("DESCRIPTION", 30);
    codes.Key("SETTLECODE");
    codes.Row({"T0", Variant(EncodeDate(2026, 12, 31)), "Today"});
    codes.Row({"T1", Variant(EncodeDate(2027, 1, 4)), "Tomorrow"});
    codes.Row({"T0T1", Variant(EncodeDate(2027, 1, 4)), "Swap"});
    secCodes.Chars("SECBOARD", 4).Chars("SECCODE", 12).Chars("SETTLECODE", 12);
    secCodes.Column("SETTLEDATE", dtDate).Chars("TRANSFERSONLY", 1);
    secCodes.Key("SECBOARD,SECCODE,SETTLECODE");
  }
  // The trading system's answer for USD.
  void UsdCodes() {
    secCodes.Row({"CETS", "USD", "T1", Variant(EncodeDate(2027, 1, 4)), "N"});
    secCodes.Row({"CETS", "USD", "T0", Variant(EncodeDate(2026, 12, 31)), "Y"});
  }
};

TfrmTransElemSettleCode* Frame(TdlgBaseKQ& dialog) {
  return dialog.FindFrame<TfrmTransElemSettleCode>();
}

QStringList Offered(TdlgBaseKQ& dialog) {
  return Frame(dialog)->lcSettleCode()->Items();
}

TEST(SettleCodeElement, TheOfferFollowsWhatTheServiceKnowsOfTheSecurity) {
  TSettleStore data;
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCode>(); });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  EXPECT_TRUE(port.Loaded.contains(QStringLiteral("SETTLECODES")));
  EXPECT_TRUE(Frame(*dialog)->Options & scoNoRepoFrame);
  // Nothing chosen: no security, no codes of it.
  dialog->BoardChanged(data.boards.At(0));
  EXPECT_FALSE(Frame(*dialog)->QuerySecSettleCodes()->Enabled());

  // USD chosen: asked for, and until the answer every code of SETTLECODES by date.
  dialog->SecurityChanged(data.securities.At(0));
  EXPECT_TRUE(Frame(*dialog)->QuerySecSettleCodes()->Enabled());
  const int load = port.LastLoadOf(QStringLiteral("SEC_SETTLECODE"));
  ASSERT_GE(load, 0);
  EXPECT_EQ(VarToStr(port.Loads[size_t(load)]->Params.Get(QStringLiteral("SECCODE"))),
            QStringLiteral("USD"));
  EXPECT_EQ(Offered(*dialog), QStringList({"T0", "T0T1", "T1"}));

  // The answer: USD's own codes without the transfer code; the one code is chosen.
  data.UsdCodes();
  port.FinishLoad(load, true);
  EXPECT_EQ(Offered(*dialog), QStringList({"T1"}));
  EXPECT_EQ(Frame(*dialog)->lcSettleCode()->KeyValue().AsString(), QStringLiteral("T1"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("SETTLECODE")).AsString(), QStringLiteral("T1"));
  Frame(*dialog)->SetTransfersOnly(true);
  dialog->SecurityChanged(data.securities.At(1));
  dialog->SecurityChanged(data.securities.At(0));
  EXPECT_EQ(Offered(*dialog), QStringList({"T0", "T1"}));

  // EUR: the trading system has none: nothing is offered.
  dialog->SecurityChanged(data.securities.At(1));
  port.FinishLoad(port.LastLoadOf(QStringLiteral("SEC_SETTLECODE")), true);
  EXPECT_TRUE(Offered(*dialog).isEmpty());
  EXPECT_TRUE(Frame(*dialog)->lcSettleCode()->KeyValue().IsNull());
}

TEST(SettleCodeElement, UndefinedCodesWithTheAcceptAllOptionOfferTheValueSet) {
  TSettleStore data;
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    d.Add<TfrmTransElemSettleCode>()->Options = scoAcceptAllUndefined;
  });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  dialog->BoardChanged(data.boards.At(0));
  dialog->SecurityChanged(data.securities.At(1));
  port.FinishLoad(port.LastLoadOf(QStringLiteral("SEC_SETTLECODE")), true);
  EXPECT_EQ(Offered(*dialog), QStringList({"T0", "T0T1", "T1"}));
}

TEST(SettleCodeElement, TheValueSetsDefaultAndAShownCodeJoiningTheList) {
  TSettleStore data;
  tt_test::TLoadingUlsoPort port;
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* set = sets.GetSet(vstSettleCodes);
  ASSERT_NE(set, nullptr);
  set->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("T0"));
  set->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("T1"));
  set->SetDefault(QStringLiteral("CETS"), Variant(QStringLiteral("T1")));
  int changes = 0;
  sets.OnChange = [&](TValueSets*) { ++changes; };
  const TElemTestMeta meta(
      &port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCode>(); }, &sets);
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  dialog->BoardChanged(data.boards.At(0));
  // While the security's own codes are not known, the board's list narrows SETTLECODES.
  dialog->SecurityChanged(data.securities.At(0));
  EXPECT_EQ(Offered(*dialog), QStringList({"T0", "T1"}));

  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_EQ(Frame(*dialog)->lcSettleCode()->KeyValue().AsString(), QStringLiteral("T1"));
  // A code of SETTLECODES that the board's list lacks joins it.
  TRvsParams shown;
  shown.Put(QStringLiteral("SETTLECODE"), Variant(QStringLiteral("T0T1")));
  dialog->RestoreParams(&shown);
  EXPECT_EQ(Frame(*dialog)->lcSettleCode()->KeyValue().AsString(), QStringLiteral("T0T1"));
  EXPECT_TRUE(set->GetList(QStringLiteral("CETS"))->Contains(QStringLiteral("T0T1")));
  EXPECT_EQ(changes, 1);
  // One that SETTLECODES lacks does not.
  shown.Put(QStringLiteral("SETTLECODE"), Variant(QStringLiteral("ZZ")));
  dialog->RestoreParams(&shown);
  EXPECT_FALSE(set->GetList(QStringLiteral("CETS"))->Contains(QStringLiteral("ZZ")));
}

TEST(SettleCodeElement, PacketEntriesTakeFreeTextAndAcceptIsDisabled) {
  TSettleStore data;
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(
      &port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCode>()->RequireValue = rvNotNull; });
  for (const TDialogMode mode : {dmPacket, dmAccept, dmEnter}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto dialog = OpenElemTest(meta, mode, &data.store);
    EXPECT_EQ(Frame(*dialog)->Enabled(), mode != dmAccept);
    EXPECT_FALSE(dialog->InputAccepted());
    TRvsParams shown;
    shown.Put(QStringLiteral("SETTLECODE"), Variant(QStringLiteral(" Z9 ")));
    dialog->RestoreParams(&shown);
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    if (mode == dmEnter) {
      EXPECT_EQ(gathered.Find(QStringLiteral("SETTLECODE")), nullptr);
      EXPECT_FALSE(dialog->InputAccepted());
    } else {
      EXPECT_EQ(gathered.Get(QStringLiteral("SETTLECODE")).AsString(), QStringLiteral("Z9"));
      EXPECT_TRUE(dialog->InputAccepted());
    }
  }
}

TEST(SettleCodeElement, TheQueryButtonRestoresTheCodeOrWarns) {
  TSettleStore data;
  data.UsdCodes();
  data.secCodes.Row({"CETS", "USD", "T0T1", Variant(EncodeDate(2027, 1, 4)), "N"});
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCode>(); });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  dialog->BoardChanged(data.boards.At(0));
  dialog->SecurityChanged(data.securities.At(0));
  EXPECT_EQ(Offered(*dialog), QStringList({"T0T1", "T1"}));
  Frame(*dialog)->lcSettleCode()->SetKeyValue(QStringLiteral("T0T1"));

  // Asked again: the rows go, the answer brings them back and the code is restored.
  Frame(*dialog)->QuerySecSettleCodes()->Click();
  EXPECT_EQ(port.Clears, 1);
  const int load = port.LastLoadOf(QStringLiteral("SEC_SETTLECODE"));
  ASSERT_GE(load, 0);
  data.UsdCodes();
  data.secCodes.Row({"CETS", "USD", "T0T1", Variant(EncodeDate(2027, 1, 4)), "N"});
  tt_test::ScriptedTaskDialogs dialogs;
  port.FinishLoad(load, true);
  EXPECT_EQ(Frame(*dialog)->lcSettleCode()->KeyValue().AsString(), QStringLiteral("T0T1"));
  EXPECT_TRUE(dialogs.Questions().empty());

  // Asked again, and the trading system now has none: the warning, and the code is gone.
  Frame(*dialog)->QuerySecSettleCodes()->Click();
  dialogs.Answer(mrClose, QStringLiteral("No settlement codes defined for security."));
  port.FinishLoad(port.LastLoadOf(QStringLiteral("SEC_SETTLECODE")), true);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_TRUE(Frame(*dialog)->lcSettleCode()->KeyValue().IsNull());
}

TEST(SettleCodeElement, AnAnswerForADialogThatHasGoneIsDropped) {
  TSettleStore data;
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCode>(); });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  dialog->BoardChanged(data.boards.At(0));
  dialog->SecurityChanged(data.securities.At(0));
  const int load = port.LastLoadOf(QStringLiteral("SEC_SETTLECODE"));
  ASSERT_GE(load, 0);
  dialog.reset();
  data.UsdCodes();
  port.FinishLoad(load, true);
  // The store's views of the frame went with it.
  EXPECT_EQ(data.codes.Table()->Views()->Count(), 1);
}

TEST(SettleCodeElement, TheAFrameShowsTheSettlementDateOfTheChosenCode) {
  TSettleStore data;
  data.UsdCodes();
  tt_test::TLoadingUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemSettleCodeA>(); });
  auto dialog = OpenElemTest(meta, dmEnter, &data.store);
  auto* frame = dialog->FindFrame<TfrmTransElemSettleCodeA>();
  dialog->BoardChanged(data.boards.At(0));
  dialog->SecurityChanged(data.securities.At(0));
  EXPECT_EQ(frame->ShownDate(), EncodeDate(2027, 1, 4));
  EXPECT_TRUE(frame->SettleDateText()->Caption().endsWith(QStringLiteral("04.01.2027")));
  frame->lcSettleCode()->SetKeyValue(QString());
  EXPECT_EQ(frame->ShownDate(), TDateTime());
}

} // namespace
