// The dialog model headless: creation and reuse, captions, the frame walk, the OK road per
// mode, the executing bracket and the facade's reply.
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestOrder;
using tt_test::TFakeUlsoPort;
using tt_test::TTestOrderMeta;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The order dialog's class, non-modal for dmEnter, over the fake facade.
struct TOrderFixture : ::testing::Test {
  TOrderFixture() {
    RegisterFixedVariantType();
    RegisterNonModalDialogs({S("TdlgTestOrder")});
    meta.Manager = &port;
    // confirmAnswer is read each time the question is asked, so a test can change the answer
    // between two clicks.
    SetTransactionConfirmation([this](const TTransConfirmRequest& request) {
      questions << request.Question;
      return confirmAnswer;
    });
  }
  ~TOrderFixture() override {
    SetTransactionConfirmation({});
    // The loop runs over a copy because a destroyed dialog leaves the list. Tests that delete
    // their own dialogs rely on the same thing: this loop must not meet them again.
    for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
      delete dialog;
  }
  // Create may hand back a dialog that is already open instead of a new one. The tests hold plain
  // pointers, and whatever they leave is deleted by the fixture's destructor.
  TdlgTestOrder* Open(TDialogMode mode = dmEnter) {
    return static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(meta, nullptr, &store, mode));
  }
  // Fills in a complete order, enough for OK to be enabled and for the order to be sent.
  TdlgTestOrder* Typed(TDialogMode mode = dmEnter) {
    TdlgTestOrder* dialog = Open(mode);
    dialog->Type(S("CETS"), S("USD000UTSTOM"), u'B', S("92.5"), S("3"), S("MB0001TA0001"));
    return dialog;
  }

  TRvsStore store{S("IFACE")};
  TFakeUlsoPort port;
  TTestOrderMeta meta;
  QStringList questions;
  bool confirmAnswer = true;
};

TEST_F(TOrderFixture, EnterSendsTheGatheredOrderAndTheReplyClosesWithItsNumber) {
  TdlgTestOrder* dialog = Typed();
  // ShowModal returns while the dialog is still open, so the test can go on driving it.
  EXPECT_EQ(dialog->ShowModal(), 15);
  // OK's state is worked out in this pass, not at the moment the text changes, so it has to run
  // before the state is read.
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->Ok()->Enabled());
  dialog->Ok()->Click();
  // The count is asserted, not merely expected, because the next line reads the first element.
  ASSERT_EQ(port.Sent.size(), 1u);
  const auto& sent = *port.Sent[0];
  EXPECT_EQ(sent.Name, S("ORDER"));
  EXPECT_EQ(VarToStr(sent.Params.Get(S("SECCODE"))), S("USD000UTSTOM"));
  EXPECT_EQ(VarToStr(sent.Params.Get(S("BUYSELL"))), S("B"));
  EXPECT_EQ(VarToStr(sent.Params.Get(S("QUANTITY"))), S("3"));
  EXPECT_EQ(VarToStr(sent.Params.Get(S("PRICE"))), S("92.5"));
  // Executing: every control disabled, OK impossible, cancel refused.
  EXPECT_TRUE(dialog->Executing());
  EXPECT_FALSE(dialog->Ok()->Enabled());
  EXPECT_FALSE(dialog->Quantity()->Enabled());
  dialog->CancelClick();
  EXPECT_EQ(dialog->ModalResult(), 0);
  // A second OK while the reply is awaited must not send the order twice.
  dialog->OkClick();
  EXPECT_EQ(port.Sent.size(), 1u);

  // The guarded pointer turns null when the dialog is destroyed, which lets the test see that
  // without touching a dead object.
  QPointer<TdlgTestOrder> alive(dialog);
  tt_test::ScriptedTaskDialogs answers;
  // The answer is scripted before the reply is given, because the reply's message is shown inside
  // the Succeed call.
  answers.Answer(mrOk, S("1234"));
  port.Succeed(0, {S("ORDERNO=1234")}, S("Order #1234 entered"));
  EXPECT_FALSE(dialog->Executing());
  EXPECT_EQ(dialog->TransactionDepth(), 0);
  EXPECT_EQ(dialog->ModalResult(), 1);
  // The number comes from the reply's "ORDERNO=1234" result.
  EXPECT_EQ(VarToStr(dialog->LastResultNumber()), S("1234"));
  // A non-modal dialog with its result closes itself at the next idle pass.
  dialog->UpdateActions();
  // The dialog is not destroyed inside UpdateActions itself; events have to be processed before it
  // goes.
  EXPECT_TRUE(tt_test::PumpUntil([&] { return alive.isNull(); }));
}

TEST_F(TOrderFixture, ARefusalKeepsTheDialogOpenWithItsControlsBack) {
  TdlgTestOrder* dialog = Typed();
  dialog->ShowModal();
  // The controls are put into different states before the order goes, so that restoring each one's
  // own state can be told from simply enabling them all.
  dialog->Quantity()->SetReadOnly(true);
  dialog->Account()->SetEnabled(false);
  dialog->OkClick();
  ASSERT_EQ(port.Sent.size(), 1u);
  tt_test::ScriptedTaskDialogs answers;
  answers.Answer(mrOk, S("suspended"));
  port.Fail(0, S("Security HKDRUB_TOM is suspended"));
  EXPECT_EQ(dialog->ModalResult(), 0);
  EXPECT_FALSE(dialog->Executing());
  EXPECT_TRUE(dialog->Quantity()->Enabled());
  EXPECT_FALSE(dialog->Account()->Enabled()) << "a control disabled before keeps its state";
  EXPECT_EQ(dialog->LastReplyText(), S("Security HKDRUB_TOM is suspended"));
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(TOrderFixture, AReplyForADialogThatHasGoneIsDropped) {
  TdlgTestOrder* dialog = Typed();
  dialog->ShowModal();
  dialog->OkClick();
  ASSERT_EQ(port.Sent.size(), 1u);
  // The dialog goes while its transaction is still out. The late reply must find no receiver, and
  // the job then reports its completion handler as dead.
  delete dialog;
  port.Succeed(0, {S("ORDERNO=1")});
  EXPECT_TRUE(port.Sent[0]->Job->OnDoneDead());
}

TEST_F(TOrderFixture, ARaisingFacadeEndsTheBracketOnce) {
  TdlgTestOrder* dialog = Typed();
  dialog->ShowModal();
  port.RaiseOnExecute = true;
  // The facade's exception passes through OkClick to the caller, but the bracket is closed on the
  // way: the depth is back at 0 and the controls are enabled again.
  EXPECT_EQ(tt_test::ErrorText([&] { dialog->OkClick(); }), "The session refused the transaction");
  EXPECT_EQ(dialog->TransactionDepth(), 0);
  EXPECT_FALSE(dialog->Executing());
  EXPECT_TRUE(dialog->Quantity()->Enabled());
  // A further EndTransaction raises, which shows that the failed execution had closed its bracket
  // already and left nothing open.
  EXPECT_EQ(tt_test::ErrorText([&] { dialog->EndTransaction(); }),
            "EndTransaction without BeginTransaction");
}

TEST_F(TOrderFixture, ControlParametersNeverLeaveTheDialog) {
  TdlgTestOrder* dialog = Typed();
  dialog->ShowModal();
  TRvsParams params;
  dialog->GatherParams(&params);
  params.Put(S("$GoOnIfError"), Variant(true));
  params.Put(S("$SilentError"), Variant(true));
  dialog->DoExecute(S("ORDER"), &params, false);
  ASSERT_EQ(port.Sent.size(), 1u);
  for (int i = 0; i < port.Sent[0]->Params.Count(); ++i)
    EXPECT_FALSE(port.Sent[0]->Params.Items(i)->Name().startsWith(u'$'));
  // The two "$" entries are missing only from what was sent. The caller's list still holds them,
  // which is why its count is larger by 2.
  EXPECT_EQ(port.Sent[0]->Params.Count(), params.Count() - 2);
}

TEST_F(TOrderFixture, OkRoadPerMode) {
  // The modal result is the one right after OkClick, before any reply: 0 where a transaction is on
  // its way, 1 where the mode ends without sending.
  struct Case {
    TDialogMode mode;
    const char* sentName; // empty: nothing sent
    int modalResult;
  };
  const Case cases[] = {
      {dmEnter, "ORDER", 0}, {dmEdit, "ORDER", 0},        {dmAccept, "ORDER", 0},
      {dmPacket, "", 1},     {dmAmend, "AMEND_ORDER", 0}, {dmCpEdit, "WD_NEGDEAL", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    port.Sent.clear();
    TdlgTestOrder* dialog = Typed(c.mode);
    TRvsParams shown;
    // Both numbers are given in every mode, so the checks below show which one a mode uses: 77 for
    // the amendment, 88 for the withdrawal.
    shown.Put(S("ORDERNO"), Variant(77));
    shown.Put(S("DEALNO"), Variant(88));
    dialog->RestoreParams(&shown);
    // The side changes from B to S here, so the packet check can tell the newly typed order from
    // the one typed first.
    dialog->Type(S("CETS"), S("USD000UTSTOM"), u'S', S("92.5"), S("3"), S("MB0001TA0001"));
    dialog->OkClick();
    EXPECT_EQ(dialog->ModalResult(), c.modalResult);
    if (QString::fromLatin1(c.sentName).isEmpty()) {
      EXPECT_TRUE(port.Sent.empty());
      // Packet mode sends nothing and leaves the gathered order in OriginalParams for whoever
      // opened the dialog.
      ASSERT_NE(dialog->OriginalParams(), nullptr);
      EXPECT_EQ(VarToStr(dialog->OriginalParams()->Get(S("BUYSELL"))), S("S"));
    } else {
      ASSERT_EQ(port.Sent.size(), 1u);
      EXPECT_EQ(port.Sent[0]->Name, S(c.sentName));
    }
    if (c.mode == dmAmend)
      EXPECT_EQ(VarToStr(port.Sent[0]->Params.Get(S("ORDERNO"))), S("77"));
    if (c.mode == dmCpEdit) {
      const TRvsParams& withdrawal = port.Sent[0]->Params;
      EXPECT_EQ(VarToStr(withdrawal.Get(S("DEALNO"))), S("88"));
      ASSERT_NE(withdrawal.Find(S("SENTRECV")), nullptr);
      EXPECT_EQ(VarToStr(withdrawal.Get(S("SENTRECV"))), S("R"));
      // Visible runs parallel to the parameters and is indexed by a parameter's position. SENTRECV
      // is sent but marked as not to be shown.
      EXPECT_FALSE(port.Sent[0]->Visible[size_t(withdrawal.Find(S("SENTRECV"))->Index())]);
      // The withdrawal's reply sends the entry; its reply ends the bracket.
      port.Succeed(0);
      ASSERT_EQ(port.Sent.size(), 2u);
      EXPECT_EQ(port.Sent[1]->Name, S("ORDER"));
      EXPECT_TRUE(dialog->Executing());
      port.Succeed(1, {S("DEALNO=89")});
      EXPECT_FALSE(dialog->Executing());
      EXPECT_EQ(dialog->ModalResult(), 1);
    }
    delete dialog;
  }
}

TEST_F(TOrderFixture, NonModalDialogsAreReusedUpToFiveWithTheOption) {
  // Without the option the open dialog is reused at once.
  TdlgTestOrder* first = Open();
  first->ShowModal();
  EXPECT_EQ(Open(), first);
  // A modal mode is never reused.
  TdlgTestOrder* edit = Open(dmEdit);
  EXPECT_NE(edit, first);
  EXPECT_NE(Open(dmEdit), edit);
}

TEST_F(TOrderFixture, CaptionsFollowModeAndInstance) {
  TdlgTestOrder* dialog = Open(dmEdit);
  TRvsParams params;
  params.Put(S("ORDERNO"), Variant(1234));
  dialog->RestoreParams(&params);
  // The number in the caption comes from ORDERNO; without one, as in the next dialog, the "#" part
  // is left out too.
  EXPECT_EQ(dialog->Caption(), S("Change order # 1234"));
  TdlgTestOrder* unnumbered = Open(dmEdit);
  TRvsParams none;
  none.Put(S("PRICE"), Variant(1));
  unnumbered->RestoreParams(&none);
  EXPECT_EQ(unnumbered->Caption(), S("Change order"));

  TdlgTestOrder* one = Open();
  one->ShowModal();
  meta.Manager = &port;
  // Two visible instances with the five-instance option numbered 1 and 2; closing the
  // second leaves the first without a number.
  TdlgTestOrder* two =
      static_cast<TdlgTestOrder*>(meta.NewInstance(nullptr, &store, dmEnter, mktAnything));
  // NewInstance was called directly because Create would have handed back the first dialog. The
  // form is therefore built by hand.
  two->CreateForm();
  two->ShowModal();
  EXPECT_EQ(one->Caption(), S("Enter order: 1"));
  EXPECT_EQ(two->Caption(), S("Enter order: 2"));
  // Destroying one instance renews the caption of the other, with no call on it from the test.
  delete two;
  EXPECT_EQ(one->Caption(), S("Enter order"));
}

TEST_F(TOrderFixture, AFalseFrameAnswerStopsTheWalk) {
  TdlgTestOrder* dialog = Typed();
  // A quantity of 0 is not accepted, which makes InputAccepted false and, after the next pass,
  // disables OK.
  dialog->Quantity()->SetText(S("0"));
  EXPECT_FALSE(dialog->InputAccepted());
  dialog->UpdateActions();
  EXPECT_FALSE(dialog->Ok()->Enabled());
  dialog->Quantity()->SetText(S("2"));
  dialog->UpdateActions();
  EXPECT_TRUE(dialog->Ok()->Enabled());
}

TEST_F(TOrderFixture, ValidationAndConfirmationStopTheRoadWithNothingSent) {
  TdlgTestOrder* dialog = Typed();
  port.ValidationAnswer = 7;
  dialog->OkClick();
  EXPECT_TRUE(port.Sent.empty());
  EXPECT_EQ(port.ValidateCalls, 1);
  // With 6 the validation lets the order through, so the next stop is due to the confirmation
  // alone.
  port.ValidationAnswer = 6;
  dialog->SetConfirmFlags(cfConfirm);
  confirmAnswer = false;
  dialog->OkClick();
  EXPECT_TRUE(port.Sent.empty());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], S("enter "));
  EXPECT_FALSE(dialog->Executing());
  confirmAnswer = true;
  // The refusals leave the typed order in place: the third click sends it without anything being
  // typed again.
  dialog->OkClick();
  EXPECT_EQ(port.Sent.size(), 1u);
}

TEST_F(TOrderFixture, ResultNumberTakesTheFirstNumberPresent) {
  TdlgTestOrder* dialog = Open();
  struct Case {
    std::vector<std::pair<const char*, Variant>> params;
    const char* number;
  };
  // The names have a fixed rank that does not depend on the order of insertion: ORDERNO gives 4
  // although TRADENO was put in first. A null value counts as absent, so CPREPORTNO gives 9, and a
  // list with none of the names gives null.
  const Case cases[] = {
      {{{"DEALNO", Variant(5)}, {"TRADENO", Variant(6)}}, "5"},
      {{{"TRADENO", Variant(6)}, {"ORDERNO", Variant(4)}}, "4"},
      {{{"ORDERNO", Variant::Null()}, {"CPREPORTNO", Variant(9)}}, "9"},
      {{{"PRICE", Variant(1)}}, ""},
  };
  for (const Case& c : cases) {
    TRvsParams params;
    for (const auto& [name, value] : c.params)
      params.Put(S(name), value);
    const Variant number = dialog->ResultNumber(&params);
    EXPECT_EQ(number.IsNull() ? QString() : VarToStr(number), S(c.number));
  }
}

TEST_F(TOrderFixture, MultiExecuteRefusesWrongLists) {
  TdlgTestOrder* dialog = Open();
  TRvsParams a, b;
  const std::string wrong = "Wrong parameters specified for MultiExecute()";
  // Three kinds of wrong lists raise the same error: empty ones, one name against two parameter
  // lists, and a third argument of 2 for lists of two entries.
  EXPECT_EQ(tt_test::ErrorText([&] { dialog->MultiExecute({}, {}, 0, true); }), wrong);
  EXPECT_EQ(tt_test::ErrorText([&] { dialog->MultiExecute({S("A")}, {&a, &b}, 0, true); }), wrong);
  EXPECT_EQ(tt_test::ErrorText([&] {
              dialog->MultiExecute({S("A"), S("B")}, {&a, &b}, 2, true);
            }),
            wrong);
}

TEST_F(TOrderFixture, MultipleExecutionGoesOnOrStopsByTheControlParameters) {
  struct Case {
    const char* name;
    bool firstSucceeds;
    bool goOn;
    bool silent;
    bool secondSent;
    bool errorShown;
  };
  // The rows differ in the reply to the first transaction and in the control parameters it
  // carries. $GoOnIfError lets the second go after a failure, and $SilentError, added to it,
  // suppresses the message as well.
  const Case cases[] = {
      {"success sends the next", true, false, false, true, false},
      {"a failure stops", false, false, false, false, true},
      {"a failure with $GoOnIfError goes on", false, true, false, true, true},
      {"and with $SilentError says nothing", false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.Sent.clear();
    TdlgTestOrder* dialog = Typed();
    TRvsParams first, second;
    first.Put(S("ORDERNO"), Variant(5));
    // The control parameters are put on the first list because it is the first transaction's
    // failure that they govern.
    if (c.goOn)
      first.Put(S("$GoOnIfError"), Variant(true));
    if (c.silent)
      first.Put(S("$SilentError"), Variant(true));
    second.Put(S("ORDERNO"), Variant(6));
    // Only the first transaction goes out now; the second waits for its reply, which is why
    // HasPending() is true below.
    ASSERT_TRUE(dialog->MultiExecute({S("WD_ORDER_BY_NUMBER"), S("WD_ORDER_BY_NUMBER")},
                                     {&first, &second}, 1, true));
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_TRUE(dialog->HasPending());
    tt_test::ScriptedTaskDialogs answers;
    if (c.errorShown)
      answers.Answer(mrOk, S("not found"));
    if (c.firstSucceeds)
      port.Succeed(0);
    else
      port.Fail(0, S("Order 5 is not found"));
    // Nothing may be left over: where an error was expected, its message has been shown and
    // answered.
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_EQ(port.Sent.size(), c.secondSent ? 2u : 1u);
    EXPECT_EQ(dialog->Executing(), c.secondSent);
    if (c.secondSent) {
      EXPECT_EQ(VarToStr(port.Sent[1]->Params.Get(S("ORDERNO"))), S("6"));
      answers.Answer(mrOk);
      port.Succeed(1);
      EXPECT_FALSE(dialog->Executing());
      EXPECT_EQ(dialog->ModalResult(), 1);
    } else {
      // After a stop the dialog stays open with no result, and the waiting transaction is dropped,
      // not kept for later.
      EXPECT_EQ(dialog->ModalResult(), 0);
      EXPECT_FALSE(dialog->HasPending());
    }
    // Open dialogs in dmEnter can be reused by Create, so this one is removed before the next case
    // starts.
    delete dialog;
  }
}

TEST_F(TOrderFixture, CounterpartyEditHintsFollowTheWithdrawal) {
  tt_test::TFixtureTable deals(store, "NEGDEALS");
  // The two failing cases get the same error from the port. Only the deal differs, 88 with status
  // O against 89 with status W, and that decides which warning appears.
  deals.Chars("DEALNO", 10).Chars("STATUS", 1).Row({"88", "O"}).Row({"89", "W"});
  struct Case {
    const char* deal;
    bool succeeds;
    const char* hint;
  };
  const Case cases[] = {
      {"88", true, " Counterparty order is withdrawn"},
      {"88", false, " WARNING! Counterparty order is not withdrawn!"},
      {"89", false, " WARNING! Counterparty order is already withdrawn!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deal);
    port.Sent.clear();
    TdlgTestOrder* dialog = Typed(dmCpEdit);
    // The label has to be in place before OK is clicked, as the hint is written when the
    // withdrawal's reply arrives.
    dialog->HintControl = dialog->Add<TTransLabel>(S("lbHint"));
    TRvsParams shown;
    shown.Put(S("DEALNO"), Variant(S(c.deal)));
    dialog->RestoreParams(&shown);
    dialog->OkClick();
    ASSERT_EQ(port.Sent.size(), 1u);
    tt_test::ScriptedTaskDialogs answers;
    if (c.succeeds) {
      port.Succeed(0);
    } else {
      answers.Answer(mrOk);
      port.Fail(0, S("Deal is not active"));
    }
    EXPECT_EQ(dialog->HintControl->Caption(), S(c.hint));
    // The mode changes from dmCpEdit to dmEdit whether the withdrawal succeeded or failed.
    EXPECT_EQ(dialog->Mode(), dmEdit);
    delete dialog;
  }
}

TEST_F(TOrderFixture, ParametersAreNotShownWhileExecutingAndPacketModeAsksNoSession) {
  TdlgTestOrder* dialog = Typed();
  dialog->OkClick();
  ASSERT_TRUE(dialog->Executing());
  TRvsParams other;
  other.Put(S("QUANTITY"), Variant(99));
  // The call is ignored while the order is out: the quantity stays 3 and does not become 99.
  dialog->RestoreParams(&other);
  EXPECT_EQ(dialog->Quantity()->Text(), S("3"));
  delete dialog;
  TdlgTestOrder* packet = Typed(dmPacket);
  EXPECT_EQ(packet->Ok()->Caption(), S("To packet"));
  // The first dialog's OK has already gone through validation, so the count is compared with its
  // value here and not with 0.
  const int before = port.ValidateCalls;
  packet->OkClick();
  EXPECT_EQ(port.ValidateCalls, before);
  EXPECT_EQ(packet->ModalResult(), 1);
}

// An owner that hears the dialog's five moments.
class THost : public QObject, public ITransactionDialogHost {
 public:
  void DialogCreated(TdlgBaseTransaction*) override { heard << S("created"); }
  void DialogFormCreated(TdlgBaseTransaction*) override { heard << S("form"); }
  void DialogDisplayParams(TdlgBaseTransaction*, TRvsParams* params) override {
    heard << S("display %1").arg(params->Count());
  }
  void DialogParamsDisplayed(TdlgBaseTransaction*) override { heard << S("displayed"); }
  void DialogParamsGathered(TdlgBaseTransaction*, TRvsParams* params) override {
    // Reading a value, not just noting the call, shows that the list is already filled when the
    // owner hears of it.
    heard << S("gathered %1").arg(VarToStr(params->Get(S("QUANTITY"))));
  }
  QStringList heard;
};

TEST_F(TOrderFixture, TheOwnerHearsTheDialogsMoments) {
  THost host;
  auto* dialog =
      static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(meta, &host, &store, dmEdit));
  TRvsParams params;
  params.Put(S("QUANTITY"), Variant(4));
  dialog->RestoreParams(&params);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  // The form is reported after the creation, and the parameters once before they are shown and
  // once after. "display 1" is the size of the restored list, and "gathered 4" is its quantity
  // read back from the controls.
  EXPECT_EQ(host.heard, (QStringList{S("created"), S("form"), S("display 1"), S("displayed"),
                                     S("gathered 4")}));
  // The host is a local that ends before the fixture's own clean-up, so the dialog that reports to
  // it is deleted here.
  delete dialog;
}

} // namespace
