// The trading-engine dialog's own frame actions (board, security, value sets, security data,
// direction), the repeated execution without checks, the first focus and the names.
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/TestOrderDialog.h"

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestOrder;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// An element frame that writes down what reaches it.
class TfrmRecording : public TfrmBaseTransElem {
 public:
  explicit TfrmRecording(TTransControl* parent) : TfrmBaseTransElem(parent, S("frmRecording")) {}
  void BoardChanged(TRvsRecord* board) override {
    // A null board is written as "-", so the log can tell a cleared board from a chosen one.
    heard << S("board %1").arg(board ? Dialog()->CurrentBoard() : S("-"));
  }
  void SecurityChanged(TRvsRecord*, uint32_t orderMethods) override {
    // The name comes from the dialog and not from the record passed in, so the expected entry also
    // shows that the dialog had already updated CurrentSec before it told its frames.
    heard << S("security %1 %2").arg(Dialog()->CurrentSec()).arg(orderMethods);
  }
  void SecurityModified() override { heard << S("modified"); }
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override {
    heard << S("sets %1 %2").arg(used).arg(kinds.size());
  }
  void BuySellChanged(QChar direction) override { heard << S("side %1").arg(direction); }
  QStringList heard;
};

class TdlgRecordingOrder : public TdlgTestOrder {
 public:
  using TdlgTestOrder::TdlgTestOrder;
  TfrmRecording* Recording() const { return fRecording; }

 protected:
  void BuildForm() override {
    TdlgTestOrder::BuildForm();
    // The pointer is set while the form is built, not in the constructor, so Recording() is null
    // until then.
    fRecording = Add<TfrmRecording>();
  }

 private:
  TfrmRecording* fRecording = nullptr;
};

class TRecordingMeta : public tt_test::TTestOrderMeta {
 public:
  // The class name carries a trailing "A" on purpose: NamesAndFocus expects DialogName() to answer
  // it without that letter.
  TRecordingMeta() : TTestOrderMeta(S("TdlgRecordingOrderA")) {}
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgRecordingOrder(*this, owner, store, mode, market, Manager);
  }
};

// Dialogs are made over a fake port and two small tables, with a confirmation that agrees and
// counts how often it was asked. The dialog a test holds is a local, so it is destroyed before the
// store, the port and the meta it was built with.
struct TKQFixture : ::testing::Test {
  TKQFixture() {
    RegisterFixedVariantType();
    meta.Manager = &port;
    // 0x300003 is 3145731 in decimal, the number that the recorded security entry ends with.
    port.OrderMethods[S("CETS")] = 0x300003;
    boards.Chars("BOARDID", 4).Row({"CETS"}).Row({"CNGD"});
    secs.Chars("SECBOARD", 4).Chars("SECCODE", 12).Row({"CETS", "USD000UTSTOM"});
    SetTransactionConfirmation([this](const TTransConfirmRequest&) {
      ++confirmations;
      return true;
    });
  }
  // The handler is shared by the whole program and holds this fixture's address, so it has to be
  // taken out before the fixture goes.
  ~TKQFixture() override { SetTransactionConfirmation({}); }
  std::unique_ptr<TdlgRecordingOrder> Open(TDialogMode mode = dmEnter) {
    // NewInstance is called directly and not through TdlgBaseTransaction::Create, so the form has
    // to be built by hand before a test may use the controls or Recording(). The caller owns the
    // dialog.
    std::unique_ptr<TdlgRecordingOrder> dialog(
        static_cast<TdlgRecordingOrder*>(meta.NewInstance(nullptr, &store, mode, mktCurrency)));
    dialog->CreateForm();
    return dialog;
  }

  // The store is declared before the two tables because members are constructed in this order and
  // both tables are built on it.
  TRvsStore store{S("IFACE")};
  tt_test::TFixtureTable boards{store, "BOARDS"};
  tt_test::TFixtureTable secs{store, "SECURITIES"};
  tt_test::TFakeUlsoPort port;
  TRecordingMeta meta;
  int confirmations = 0;
};

TEST_F(TKQFixture, BoardSecurityValueSetsAndDirectionReachTheElementFrames) {
  auto dialog = Open();
  TfrmRecording* frame = dialog->Recording();
  dialog->BoardChanged(boards.At(0));
  dialog->BoardChanged(boards.At(0)); // the current one: nothing
  EXPECT_EQ(dialog->CurrentBoard(), S("CETS"));
  // The value is the one the port holds for CETS; it is looked up by the board's code.
  EXPECT_EQ(dialog->CurrentOrderMethods(), 0x300003u);
  dialog->SecurityChanged(secs.At(0));
  dialog->SecurityModified();
  dialog->ValueSetChanged(true, {vstSecs, vstFirms});
  dialog->BuySellChanged(u'S');
  EXPECT_EQ(dialog->BuySell(), u'S');
  // Clearing the board sets the order methods to 0 and is reported to the frames, yet
  // EffectiveBoard() still answers CETS below.
  dialog->BoardChanged(nullptr);
  EXPECT_EQ(dialog->CurrentOrderMethods(), 0u);
  // Seven calls leave six entries, in the order of the calls, because the repeated board is not
  // passed on.
  EXPECT_EQ(frame->heard, (QStringList{S("board CETS"), S("security USD000UTSTOM 3145731"),
                                       S("modified"), S("sets 1 2"), S("side S"), S("board -")}));
  EXPECT_EQ(dialog->EffectiveSec(), S("USD000UTSTOM"));
  EXPECT_EQ(dialog->EffectiveBoard(), S("CETS"));
}

TEST_F(TKQFixture, TheDirectionTogglesBetweenItsTwoButtons) {
  auto dialog = Open();
  ASSERT_TRUE(dialog->HasBuySell());
  TTransGroupBox* group = dialog->BuySellFrame()->Group();
  // Starting from no selection, the index goes from -1 to 0, then to 1 and back to 0.
  group->SetItemIndex(-1);
  dialog->ToggleBuySell();
  EXPECT_EQ(group->ItemIndex(), 0) << "none selected counts as before the first";
  dialog->ToggleBuySell();
  EXPECT_EQ(group->ItemIndex(), 1);
  dialog->ToggleBuySell();
  EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(TKQFixture, ARepeatedTransactionGoesWithoutChecks) {
  auto dialog = Open();
  // The dialog must outlive its first success, since the second half of the test types into it
  // again; its modal result therefore stays 0 after the reply.
  dialog->CloseOnSuccess = false;
  dialog->SetConfirmFlags(cfConfirm);
  port.ValidationAnswer = 7; // would refuse
  TRvsParams last;
  last.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  last.Put(S("QUANTITY"), Variant(1));
  // Both barriers are up, a refusing validation and cfConfirm, but the restored order passes
  // neither: it is sent with no validation call and no confirmation counted.
  ASSERT_TRUE(dialog->ExecuteRestored(S("ORDER"), &last));
  EXPECT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.ValidateCalls, 0);
  EXPECT_EQ(confirmations, 0);
  // The same order typed and sent: refused by the session's check.
  port.Succeed(0);
  EXPECT_EQ(dialog->ModalResult(), 0);
  dialog->Type(S("CETS"), S("USD000UTSTOM"), u'B', S("92.5"), S("3"), S("A1"));
  // The ordinary road asks the port once, gets 7 and stops, so the number sent stays at 1.
  dialog->OkClick();
  EXPECT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.ValidateCalls, 1);
}

TEST_F(TKQFixture, NamesAndFocus) {
  auto dialog = Open();
  // One market configured: the dialog's market is any, and its name loses one trailing "A".
  EXPECT_EQ(dialog->MarketType(), mktAnything);
  EXPECT_EQ(dialog->DialogName(), S("TdlgRecordingOrder"));
  // The first control of the tab order takes the focus when nothing has it.
  TRvsParams none;
  none.Put(S("PRICE"), Variant(1));
  dialog->RestoreParams(&none);
  EXPECT_EQ(dialog->ActiveControl(), dialog->Security()->Edit(S("SECBOARD")));
  port.Fields = {S("SECBOARD"), S("PRICE")};
  // The field is found whatever its case: the port lists "PRICE" and the test asks for "price".
  EXPECT_TRUE(dialog->HasTransactionField(S("price")));
  EXPECT_FALSE(dialog->HasTransactionField(S("HIDDEN")));
}

} // namespace
