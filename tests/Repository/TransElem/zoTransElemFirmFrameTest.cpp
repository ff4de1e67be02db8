// The firm, counterparty, trader and bank-account frames over a real store: pseudo firms and
// the own firm left out, second-level firms under a clearing firm (also when the bank
// accounts arrive late), the four list layouts, the firm box locked on a single chosen firm,
// a firm unknown to FIRMS kept as given, the empty-list message, and the counterparty firm
// restored after the display with a single refresh.

#include "Repository/TransElem/zoTransElemFirmFrame.h"

#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct FirmFrames : testing::Test {
  FirmFrames() {
    TFixtureTable firms(store, "FIRMS");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Chars("FIRMCODE", 6).Column("TYPE", dtInteger);
    firms.Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", "DB", int32_t(1)})
        .Row({"MB0002", "Second Bank", "SB", int32_t(1)})
        .Row({"MB0003", "Third Bank", "TB", int32_t(1)})
        .Row({"NC0001", "Clearing House", "CH", int32_t(0x2001)})
        .Row({"EX0001", "Exchange", "EX", int32_t(0x4000)});
  }
  // The frames of the test's dialog.
  template <class T> T* Open(TDialogMode mode = dmEnter) {
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) { d.Add<T>(); });
    dialog = OpenFirmElemDialog(*meta, &store, mode);
    return dialog->FindFrame<T>();
  }
  static QStringList Keys(TRvsView* view, const char* column) {
    QStringList keys;
    for (int i = 0; i < view->Count(); ++i)
      keys << VarToStr(view->Records()->GetItem(i)->GetDataN(S(column))).trimmed();
    return keys;
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("IFACE")};
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

TEST(FirmListLayout, FollowsNamesAndShortIds) {
  struct Case {
    bool names, shortIds;
    const char *fields, *order;
  };
  const Case cases[] = {{false, false, "FIRMID;FIRMNAME", "FIRMID"},
                        {false, true, "FIRMCODE;FIRMNAME", "FIRMCODE"},
                        {true, false, "FIRMNAME;FIRMID", "FIRMNAME"},
                        {true, true, "FIRMNAME;FIRMCODE", "FIRMNAME"}};
  for (const Case& c : cases) {
    const TFirmListLayout layout = FirmListLayout(c.names, c.shortIds);
    EXPECT_EQ(layout.Fields, S(c.fields));
    EXPECT_EQ(layout.Order, S(c.order));
  }
}

TEST_F(FirmFrames, PseudoFirmsAndTheOwnFirmAreNotOffered) {
  auto* frame = Open<TfrmTransElemFirm>();
  EXPECT_EQ(Keys(frame->FirmsView(), "FIRMID"), (QStringList{"MB0001", "MB0002", "MB0003"}));
  frame->SetExcludeOwnFirm(true);
  EXPECT_EQ(Keys(frame->FirmsView(), "FIRMID"), (QStringList{"MB0002", "MB0003"}));
  // FIRMS and the bank accounts are asked for.
  EXPECT_TRUE(port.Loaded.contains(S("FIRMS")));
}

TEST_F(FirmFrames, SecondLevelFirmsOfAClearingFirmAlsoWhenBankAccountsArriveLate) {
  TFixtureTable bank(store, "BANKACC");
  bank.Chars("FIRMID", 12)
      .Chars("BANKACCID", 12)
      .Chars("FIRSTLEVEL", 1)
      .Chars("CLEARINGFIRMID", 12);
  bank.Row({"MB0002", "MB0002BA0001", "N", "MB0001"});
  auto* frame = Open<TfrmTransElemFirm>();
  frame->SetClearingFirmID(S("MB0001"));
  EXPECT_EQ(Keys(frame->FirmsView(), "FIRMID"), (QStringList{"MB0001", "MB0002"}));
  frame->SetExcludeClearingFirm(true);
  EXPECT_EQ(Keys(frame->FirmsView(), "FIRMID"), (QStringList{"MB0002"}));

  // A second-level account of the third bank arrives with the load's end.
  bank.Row({"MB0003", "MB0003BA0001", "N", "MB0001"}).Row({"MB0001", "X", "Y", "MB0001"});
  const auto loads = port.LoadsOf(S("BANKACC"));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_TRUE(port.Loads[loads[0]]->Complete);
  port.FinishLoad(loads[0]);
  EXPECT_EQ(Keys(frame->FirmsView(), "FIRMID"), (QStringList{"MB0002", "MB0003"}));
  // The clearing firm is chosen without a firm parameter, and gathered invisible.
  frame->SetExcludeClearingFirm(false);
  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_EQ(frame->FirmID(), S("MB0001"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  ASSERT_NE(gathered.Find(S("FIRMID")), nullptr);
  EXPECT_FALSE(gathered.Find(S("FIRMID"))->Visible());
}

TEST_F(FirmFrames, DisplayKeepsUnknownFirmsAndRefusesPseudoFirms) {
  struct Case {
    const char* shown;
    const char* chosen;
  };
  const Case cases[] = {{"MB0002", "MB0002"}, {"ZZ0009", "ZZ0009"}, {"NC0001", ""}, {"", ""}};
  auto* frame = Open<TfrmTransElemFirm>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    frame->SetFirmId(QString());
    TRvsParams params;
    params.Put(S("FIRMID"), Variant(S(c.shown)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(frame->FirmID(), S(c.chosen));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(gathered.Get(S("FIRMID")).AsString(), S(c.chosen));
    EXPECT_EQ(frame->InputAccepted(), *c.chosen != 0);
  }
  // The text of the box and a choice by text.
  frame->SetFirmId(S("MB0003"));
  EXPECT_TRUE(frame->GetFirmText().contains(S("MB0003"))) << frame->GetFirmText().toStdString();
  frame->SetFirmText(S("MB0002"));
  EXPECT_EQ(frame->FirmID(), S("MB0002"));
}

TEST_F(FirmFrames, ASingleChosenFirmLocksTheBoxAndAnEmptyListStopsTheDialog) {
  auto* frame = Open<TfrmTransElemFirm>();
  frame->SetClearingFirmID(S("MB0003"));
  ASSERT_EQ(frame->FirmsView()->Count(), 1);
  EXPECT_EQ(frame->FirmID(), QString());
  EXPECT_TRUE(frame->lcFirm()->Enabled());
  frame->SetFirmId(S("MB0003"));
  EXPECT_FALSE(frame->lcFirm()->Enabled());
  // In accept mode the box is never enabled.
  auto* accepting = Open<TfrmTransElemFirm>(dmAccept);
  EXPECT_FALSE(accepting->lcFirm()->Enabled());

  // No firm to offer: the message, and the dialog does not open.
  frame = Open<TfrmTransElemFirm>();
  frame->SetClearingFirmID(S("NC0001"));
  frame->SetExcludeClearingFirm(true);
  ASSERT_EQ(frame->FirmsView()->Count(), 0);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, S("There are no counterparties suitable for this operation"));
  EXPECT_FALSE(frame->CanShow());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(FirmFrames, CounterpartyRestoredAfterTheDisplayWithOneRefresh) {
  TFixtureTable boards(store, "BOARDS");
  boards.Chars("BOARDID", 4).Row({"CETS"}).Row({"CNGD"}).Row({"PSAU"});
  TFixtureTable secs(store, "SECURITIES");
  secs.Chars("SECBOARD", 4).Chars("SECCODE", 12).Row({"CETS", "USD000UTSTOM"});
  port.OrderMethods[S("CNGD")] = 1u << 18;
  port.OrderMethods[S("PSAU")] = (1u << 18) | (1u << 19);
  auto* frame = Open<TfrmTransElemCpFirm>();
  // Without a security every firm type may trade; on a board the pseudo firms need bit 18
  // (type 0x4000) and bit 19 (type 0x2000).
  EXPECT_EQ(frame->lcCpFirm()->RecordCount(), 5);
  dialog->SecurityChanged(secs.At(0));
  const std::pair<int, int> counts[] = {{0, 3}, {1, 4}, {2, 5}};
  for (const auto& [board, count] : counts) {
    dialog->BoardChanged(boards.At(board));
    EXPECT_EQ(frame->lcCpFirm()->RecordCount(), count) << "board " << board;
  }
  dialog->BoardChanged(boards.At(0));
  const int before = frame->RefreshCount();
  TRvsParams params;
  params.Put(S("CPFIRMID"), Variant(S("MB0003")));
  frame->BeforeDisplayParams();
  frame->DisplayParams(&params);
  // Locked while displaying: a mask change waits, the value is not applied yet.
  frame->SetFirmTypeMask(0x2001);
  EXPECT_EQ(frame->RefreshCount(), before);
  EXPECT_FALSE(frame->lcCpFirm()->HasRow());
  frame->AfterDisplayParams();
  EXPECT_EQ(frame->RefreshCount(), before + 1);
  EXPECT_EQ(VarToStr(frame->lcCpFirm()->KeyValue()), S("MB0003"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(S("CPFIRMID")).AsString(), S("MB0003"));

  // Without CPFIRMID the forced default clears the box (several firms), and OK waits.
  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_FALSE(frame->lcCpFirm()->HasRow());
  EXPECT_FALSE(frame->InputAccepted());
  // One firm left: it is chosen.
  frame->SetOnAccept([](TRvsView*, TRvsRecord* row, bool& accept) {
    accept = VarToStr(row->GetDataN(S("FIRMID"))).trimmed() == S("MB0002");
  });
  EXPECT_EQ(VarToStr(frame->lcCpFirm()->KeyValue()), S("MB0002"));
  EXPECT_TRUE(frame->InputAccepted());
}

TEST_F(FirmFrames, CounterpartyEnabledByModeAndEditing) {
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto* frame = Open<TfrmTransElemCpFirm>(mode);
    EXPECT_EQ(frame->Enabled(), mode == dmEnter || mode == dmPacket);
    frame->CanBeEdited = true;
    frame->UpdateControlsState();
    EXPECT_EQ(frame->Enabled(), mode == dmEnter || mode == dmPacket || mode == dmEdit);
  }
}

TEST_F(FirmFrames, TraderAndBankAccountGatherWhatIsGiven) {
  TFixtureTable users(store, "USERS");
  users.Chars("USERID", 12).Chars("USERNAME", 30).Key("USERID");
  users.Row({"MU0001", "Demo Trader"}).Row({"MU0002", "Market Maker"});
  dialog.reset();
  meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTransElemTrader>();
    d.Add<TfrmTransElemBankAccId>();
  });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  TRvsParams params;
  params.Put(S("USERID"), Variant(S("MU0002")));
  params.Put(S("TAG"), Variant(S("TRAD")));
  params.Put(S("BANKACCID"), Variant(S("MB0001BA0001")));
  dialog->RestoreParams(&params);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(S("USERID")).AsString(), S("MU0002"));
  EXPECT_EQ(gathered.Get(S("TAG")).AsString(), S("TRAD"));
  EXPECT_EQ(gathered.Get(S("BANKACCID")).AsString(), S("MB0001BA0001"));
  EXPECT_EQ(gathered.Find(S("CURRCODE")), nullptr);
}

} // namespace
