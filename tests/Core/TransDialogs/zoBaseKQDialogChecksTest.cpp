// The trading-engine dialog's own checks before an order goes: the lot-size history's warning
// on the OK road and the minimum price step question.
#include "Core/Session/zoLotSizeHist.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestOrder;
using tt_test::TFakeUlsoPort;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A session's store with a security whose lot size changed on the exchange's date and one
// without a change; the lot-size history bound to it.
struct TChecksFixture : ::testing::Test {
  TChecksFixture() {
    RegisterFixedVariantType();
    RegisterNonModalDialogs({S("TdlgTestOrder")});
    meta.Manager = &port;
    TRvsTable* secs = store.Tables()->Add(S("SECURITIES"));
    secs->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    secs->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    secs->Columns()->Add(S("LOTSIZE"), dtInteger);
    secs->Columns()->Add(S("PREVLOTSIZE"), dtInteger);
    secs->Columns()->Add(S("LOTSIZECHANGEDATE"), dtDate);
    secs->Columns()->Add(S("DECIMALS"), dtInteger);
    secs->Columns()->Add(S("MINSTEP"), dtFixed);
    secs->SetPrimaryKey(S("SECBOARD,SECCODE"));
    changed = secs->Insert({S("CETS"), S("EURUSD000TOM"), 1000, 100, EncodeDate(2027, 1, 4), 4,
                            VarFixedCreate(TFixed(25, 4))});
    secs->Insert({S("CETS"), S("USD000UTSTOM"), 1000, Variant(), Variant(), 4,
                  VarFixedCreate(TFixed(25, 4))});
    TRvsTable* history = store.Tables()->Add(S("SYS_LOTSIZEHIST"));
    history->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    history->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    history->Columns()->Add(S("PREVLOTSIZE"), dtInteger);
    history->Columns()->Add(S("CHANGEDATE"), dtDate);
    port.TradeDate = EncodeDate(2027, 1, 4);
    LotSizeHistory()->Initialize(&port, nullptr, &store);
  }
  ~TChecksFixture() override {
    LotSizeHistory()->Reset();
    for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
      delete dialog;
  }
  TdlgTestOrder* Typed(const char* code) {
    auto* dialog =
        static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter));
    dialog->Type(S("CETS"), S(code), u'B', S("1.1025"), S("3"), S("MB0001TA0001"));
    return dialog;
  }

  TRvsStore store{S("KQ")};
  TFakeUlsoPort port;
  tt_test::TTestOrderMeta meta;
  TRvsRecord* changed = nullptr;
};

} // namespace

// An order in a security whose lot size changed goes only when the warning is accepted; a
// packet entry is gathered without it.
TEST_F(TChecksFixture, TheLotSizeWarningIsAcceptedOrRefused) {
  tt_test::ScriptedTaskDialogs dialogs;
  TdlgTestOrder* dialog = Typed("EURUSD000TOM");
  dialogs.Answer(mrNo, S("lot size has been changed"));
  dialog->OkClick();
  EXPECT_TRUE(port.Sent.empty());
  EXPECT_FALSE(dialog->Executing());
  dialogs.Answer(mrYes, S("lot size has been changed"));
  dialog->OkClick();
  ASSERT_EQ(port.Sent.size(), 1u);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[1].Text.contains(u"from 100 to 1000"))
      << dialogs.Questions()[1].Text.toStdString();
  EXPECT_TRUE(dialogs.Questions()[1].Text.contains(u"Number of securities in the order: 3000"));

  // A security without a change asks nothing.
  TdlgTestOrder* other = Typed("USD000UTSTOM");
  other->OkClick();
  EXPECT_EQ(port.Sent.size(), 2u);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(TChecksFixture, APriceOffTheStepIsEnteredOnlyWhenConfirmed) {
  tt_test::ScriptedTaskDialogs dialogs;
  TdlgTestOrder* dialog = Typed("EURUSD000TOM");
  TTransNumberEdit* price = dialog->Price();
  // 1.1025 lies on the step of 0.0025.
  EXPECT_TRUE(dialog->CheckMinStep(price, changed, true));
  price->SetText(S("1.1026"));
  dialogs.Answer(mrNo, S("not a multiple of min. price step"));
  EXPECT_FALSE(dialog->CheckMinStep(price, changed, true));
  dialogs.Answer(mrYes);
  EXPECT_TRUE(dialog->CheckMinStep(price, changed, true));
  EXPECT_TRUE(dialogs.Questions()[0].Text.contains(u"price change step: 0.0025"))
      << dialogs.Questions()[0].Text.toStdString();
  // Counted from the edit's increment base.
  price->IncrementBase = StrToFixed(S("0.0001"));
  EXPECT_TRUE(dialog->CheckMinStep(price, changed, true));
  // No security, or no valid price: nothing to check.
  EXPECT_TRUE(dialog->CheckMinStep(price, nullptr, true));
  price->SetText(S("abc"));
  EXPECT_TRUE(dialog->CheckMinStep(price, changed, true));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The confirmation is asked for the dialog's own transaction, which is then sent under the
// same name.
TEST_F(TChecksFixture, TheConfirmationNamesTheTransaction) {
  QStringList names;
  SetTransactionConfirmation([&names](const TTransConfirmRequest& request) {
    names << request.TransactionName;
    return true;
  });
  TdlgTestOrder* dialog = Typed("USD000UTSTOM");
  dialog->SetConfirmFlags(cfAlways);
  dialog->OkClick();
  SetTransactionConfirmation({});
  EXPECT_EQ(names, QStringList{S("ORDER")});
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.Sent[0]->Name, S("ORDER"));
  EXPECT_EQ(dialog->TransactionName(), S("ORDER"));
}
