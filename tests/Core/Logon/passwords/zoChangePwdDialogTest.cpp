// The change-password dialog's model: the local checks in their order send nothing; a new
// password that passes goes out as CHANGE_PASSWORD with CURRENTPW and NEWPW, unconfirmed; the
// dialog waits for the answer, stays with the refusal shown and closes on success.

#include "Core/Logon/zoChangePwdDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TChangePwdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TdlgBaseKQ::SetDefaultManager(&fPort, nullptr);
    fDialog.reset(static_cast<TdlgChangePwd*>(
        TdlgBaseTransaction::Create(ChangePwdDialogClass(), nullptr, nullptr, dmEnter)));
  }
  void TearDown() override {
    fDialog.reset();
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
  }
  void Fill(const char* current, const char* next, const char* repeated) {
    fDialog->OldPassword()->SetText(QString::fromUtf8(current));
    fDialog->NewPassword()->SetText(QString::fromUtf8(next));
    fDialog->RepeatPassword()->SetText(QString::fromUtf8(repeated));
  }

  tt_test::TFakeUlsoPort fPort;
  std::unique_ptr<TdlgChangePwd> fDialog;
};

} // namespace

TEST_F(TChangePwdTest, LocalChecksInTheirOrderSendNothing) {
  struct Case {
    const char* current;
    const char* next;
    const char* repeated;
    const char* message;
  };
  const Case cases[] = {
      // Equal to the current one comes first, even when the repetition differs.
      {"old1", "old1", "other", "cannot repeat your previous one"},
      // The characters come before the repetition.
      {"old1", "a b", "zzz", "cannot contain spaces"},
      {"old1", "a\tb", "a\tb", "cannot contain spaces"},
      {"old1", "a;b", "a;b", "cannot contain spaces"},
      {"old1", "a=b", "a=b", "cannot contain spaces"},
      {"old1", "new1", "new2", "do not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QString::fromUtf8(c.message));
    Fill(c.current, c.next, c.repeated);
    fDialog->Ok()->Click();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(fDialog->ModalResult(), 0);
  }
  EXPECT_TRUE(fPort.Sent.empty());
}

TEST_F(TChangePwdTest, SendsUnconfirmedAndWaitsForTheAnswer) {
  EXPECT_EQ(fDialog->OldPassword()->MaxLength, 10);
  EXPECT_EQ(fDialog->NewPassword()->MaxLength, 8);
  EXPECT_TRUE(fDialog->NewPassword()->Password);
  // Every transaction asks for confirmation (and is refused); this one never asks.
  fDialog->SetConfirmFlags(TConfirmFlags(8));
  int asked = 0;
  TTransactionConfirmation previous = SetTransactionConfirmation([&](const TTransConfirmRequest&) {
    ++asked;
    return false;
  });
  Fill("old1", "new1", "new1");
  fDialog->Ok()->Click();
  SetTransactionConfirmation(previous);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(fPort.Sent.size(), 1u);
  EXPECT_EQ(fPort.Sent[0]->Name, "CHANGE_PASSWORD");
  EXPECT_EQ(VarToStr(fPort.Sent[0]->Params.Get(QStringLiteral("CURRENTPW"))), "old1");
  EXPECT_EQ(VarToStr(fPort.Sent[0]->Params.Get(QStringLiteral("NEWPW"))), "new1");
  EXPECT_TRUE(fDialog->Executing());
  // While the answer is on its way the dialog stays.
  fDialog->Cancel()->Click();
  EXPECT_EQ(fDialog->ModalResult(), 0);

  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Wrong password"));
    fPort.Fail(0, QStringLiteral("Wrong password"));
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  EXPECT_FALSE(fDialog->Executing());
  EXPECT_EQ(fDialog->ModalResult(), 0);

  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("changed"));
  fDialog->Ok()->Click();
  ASSERT_EQ(fPort.Sent.size(), 2u);
  fPort.Succeed(1, {}, QStringLiteral("Password is changed"));
  EXPECT_EQ(fDialog->ModalResult(), mrOk);
}

// An answer after the dialog has gone reaches nothing.
TEST_F(TChangePwdTest, LateAnswerReachesNothing) {
  Fill("old1", "new1", "new1");
  fDialog->Ok()->Click();
  ASSERT_EQ(fPort.Sent.size(), 1u);
  fDialog.reset();
  fPort.Succeed(0);
}
