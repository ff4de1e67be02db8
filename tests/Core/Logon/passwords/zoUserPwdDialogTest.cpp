// The administrator's password dialog's model: the check box follows the transaction's
// CHANGEPWDLOGON field while the parameter is always gathered; a password with a blank, ";"
// or "=" is refused before anything is sent; OK waits for a chosen user.

#include "Core/Logon/zoUserPwdDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TdlgUserPwd> MakeDialog(tt_test::TFakeUlsoPort& port, const QStringList& fields) {
  port.Fields = fields;
  TdlgBaseKQ::SetDefaultManager(&port, nullptr);
  std::unique_ptr<TdlgUserPwd> dialog(static_cast<TdlgUserPwd*>(
      TdlgBaseTransaction::Create(*UserPwdDialogClass(), nullptr, nullptr, dmEnter)));
  TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
  return dialog;
}

} // namespace

TEST(UserPwdDialog, TheForceBoxFollowsTheFieldAndIsAlwaysGathered) {
  struct Case {
    QStringList fields;
    bool shown;
    bool ticked;
    const char* sent;
  };
  const QStringList withField{"USERID", "NEWPW", "CHANGEPWDLOGON"};
  const QStringList without{"USERID", "NEWPW"};
  const Case cases[] = {
      {withField, true, true, "Y"}, {withField, true, false, "N"}, {without, false, false, "N"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.join(u',').toStdString());
    tt_test::TFakeUlsoPort port;
    std::unique_ptr<TdlgUserPwd> dialog = MakeDialog(port, c.fields);
    EXPECT_EQ(dialog->TransactionName(), "OPR_USER_PASSWORD");
    EXPECT_EQ(dialog->ForcePwdChange()->Visible(), c.shown);
    EXPECT_TRUE(dialog->Password()->Password);
    EXPECT_EQ(dialog->Password()->MaxLength, 10);
    dialog->ForcePwdChange()->SetChecked(c.ticked);
    dialog->Password()->SetText(QStringLiteral("new4"));
    TRvsParams params;
    dialog->GatherParams(&params);
    EXPECT_EQ(VarToStr(params.Get(QStringLiteral("CHANGEPWDLOGON"))), c.sent);
    EXPECT_EQ(VarToStr(params.Get(QStringLiteral("NEWPW"))), "new4");
    // No user to choose (the store has none): OK stays disabled.
    EXPECT_FALSE(dialog->InputAccepted());
  }
}

TEST(UserPwdDialog, BadCharactersAreRefusedBeforeSending) {
  tt_test::TFakeUlsoPort port;
  std::unique_ptr<TdlgUserPwd> dialog = MakeDialog(port, {});
  for (const char* password : {"a b", "a\tb", "a;b", "a=b"}) {
    SCOPED_TRACE(password);
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("cannot contain spaces"));
    dialog->Password()->SetText(QString::fromUtf8(password));
    dialog->OkClick();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(dialog->ModalResult(), 0);
  }
  EXPECT_TRUE(port.Sent.empty());
}
