// A dialog of the trading-account group and the member frame for an administrator, over a
// store of firms, users, accounts and client codes: the account with its bank account, the
// client code and reference; the member firm with its special user, whose label is a link
// while the firm has two special users, and the user combo after a click on it; the client
// code typed in its editable box.

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "Repository/TransElem/zoTransLookupComboView.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class TAdminMain : public TfmBaseMain {
 public:
  explicit TAdminMain(IMainWindowUi& ui) : TfmBaseMain(ui, {}, {}, QString()) {}
  bool IsAdministrator() override { return true; }
};

} // namespace

TEST(AccountFramesShot, GroupAndMember) {
  InstallTransDialogViews();
  AddTransLookupComboWidgets();
  // The edition's language pack names the bank account.
  Translator().Replace(u"Variables", u"bankacc", S("Bank"));
  FakeMainWindowUi ui;
  TAdminMain main(ui);
  TRvsStore store(S("IFACE"));
  TFixtureTable accounts(store, "TRDACC");
  accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
  accounts.Chars("BANKACCID", 12).Chars("TRDACCTYPE", 1).Key("TRDACCID");
  accounts.Row({"MB0001TA0001", "MB0001", "Own account", "MB0001BA0001", "O"})
      .Row({"MB0001TA0002", "MB0001", "Clients' account", "MB0001BA0002", "C"});
  TFixtureTable clients(store, "CLIENTCODES");
  clients.Chars("FIRMID", 12).Chars("CLIENTCODE", 12).Chars("CLIENTTYPE", 1).Chars("DETAILS", 30);
  clients.Row({"MB0001", "CLIENT01", "P", "Private client"})
      .Row({"MB0001", "CLIENT02", "C", "Corporate client"});
  TFixtureTable firms(store, "FIRMS");
  firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Key("FIRMID");
  firms.Row({"MB0001", "Demo Bank"}).Row({"MB0002", "Second Bank"});
  TFixtureTable users(store, "USERS");
  users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Chars("STATUS", 1);
  users.Column("USERTYPE", dtInteger).Key("USERID");
  users.Row({"MU0005", "Alexandra Konstantinovna Vasilevskaya", "MB0002", "A", int32_t(0x200000)})
      .Row({"MU0006", "Boris Petrov", "MB0002", "A", int32_t(0x200000)})
      .Row({"MU0001", "Demo Trader", "MB0001", "A", int32_t(0x200000)});
  TUserFirmJunction junction;
  junction.SetStore(&store);
  junction.SetUserTypeMask(0x200000);

  TFakeElemPort port;
  port.Fields = QStringList{S("ACCOUNT"), S("CLIENTCODE"), S("BROKERREF"), S("USERFIRMID")};
  TFirmElemMeta meta(&port, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTransElemTrdAccGroup>();
    d.Add<TfrmTransElemMember>();
  });
  meta.Modal = false;
  auto dialog = OpenFirmElemDialog(meta, &store, dmEnter);
  TRvsParams params;
  params.Put(S("ACCOUNT"), Variant(S("MB0001TA0002")));
  params.Put(S("CLIENTCODE"), Variant(S("CLIENT01")));
  params.Put(S("BROKERREF"), Variant(S("REF-2027-01")));
  dialog->RestoreParams(&params);
  auto* member = dialog->FindFrame<TfrmTransElemMember>();
  member->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  window->show();
  auto* text = qobject_cast<QLabel*>(window->WidgetOf(member->txUser()));
  ASSERT_TRUE(text);
  member->UserTextWidth = text->width();
  member->lcFirm()->SetKeyValue(Variant::Null());
  member->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_TRUE(member->UserLinked());
  EXPECT_TRUE(member->txUser()->Caption().endsWith(S("(MU0005)")));
  Screenshot(*window, S("account-group-and-member"));

  // The client code is typed in an editable box: the entry is cut to the code's length and
  // never added to the list; a choice from the list picks that client.
  auto* group = dialog->FindFrame<TfrmTransElemTrdAccGroup>();
  auto* client = qobject_cast<QComboBox*>(window->WidgetOf(group->lcClient()));
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->isEditable());
  const int listed = client->count();
  client->lineEdit()->clear();
  QTest::keyClicks(client->lineEdit(), S("NEWCLIENT0001X"));
  QTest::keyClick(client->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(VarToStr(group->lcClient()->Value()), S("NEWCLIENT000"));
  EXPECT_FALSE(group->lcClient()->HasRow());
  EXPECT_EQ(client->count(), listed);
  const int second = client->findText(S("CLIENT02"), Qt::MatchStartsWith);
  ASSERT_GE(second, 0);
  client->setCurrentIndex(second);
  emit client->activated(second);
  EXPECT_EQ(VarToStr(group->lcClient()->KeyValue()), S("CLIENT02"));
  EXPECT_EQ(client->lineEdit()->text(), group->lcClient()->Text());
  EXPECT_TRUE(client->lineEdit()->text().startsWith(S("CLIENT02")));
  member->UserClick();
  EXPECT_TRUE(member->lcUser()->Visible());
  Screenshot(*window, S("member-user-list"));
  dialog.reset();
}
