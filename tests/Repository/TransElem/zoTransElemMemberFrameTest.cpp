// The user-firm junction and the member frame over a real store: the special user of a firm
// (activity, preferred types, smallest id), the user-type mask dropping firms, the order's
// user checked with its two questions, one refresh of the firm views for a whole refresh of
// USERS, and the frame: shown to administrators only, the link label, the elided user text,
// USERFIRMID, the packet check against the provision box.

#include "Repository/TransElem/zoTransElemMemberFrame.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

// The provision frame of packet dialogs as the member frame finds it: by its class name, with
// its check box "CalcProvision".
class TfrmTransElemCalcProvision : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCalcProvision(TTransControl* parent)
      : TfrmBaseTransElem(parent, QStringLiteral("frmCalcProvision")) {
    Box = Add<TTransCheckBox>(QStringLiteral("CalcProvision"));
  }
  TTransCheckBox* Box;
};

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A main window whose user is an administrator or not.
class TAdminMain : public TfmBaseMain {
 public:
  explicit TAdminMain(IMainWindowUi& ui) : TfmBaseMain(ui, {}, {}, QString()) {}
  bool Admin = true;
  bool IsAdministrator() override { return Admin; }
};

struct MemberFrame : testing::Test {
  MemberFrame() {
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Chars("EXCHANGE", 4).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", "QLPZ"}).Row({"MB0002", "Second Bank", "QLPZ"});
    firms.Row({"MB0003", "Regional Bank", "REGN"});
  }
  void User(const char* id, const char* name, const char* firm, const char* status, int type) {
    users.Row({id, name, firm, status, int32_t(type)});
  }
  TfrmTransElemMember* Open(TDialogMode mode = dmEnter, bool provision = false) {
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, [provision](TdlgFirmElemTest& d) {
      d.Add<TfrmTransElemMember>();
      if (provision)
        d.Add<TfrmTransElemCalcProvision>();
    });
    dialog = OpenFirmElemDialog(*meta, &store, mode);
    return dialog->FindFrame<TfrmTransElemMember>();
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  FakeMainWindowUi ui;
  TAdminMain main{ui};
  TRvsStore store{S("IFACE")};
  TFixtureTable users{store, "USERS"};
  TFixtureTable firms{store, "FIRMS"};
  TFakeElemPort port;
  TUserFirmJunction junction;
  std::unique_ptr<TFirmElemMeta> meta;
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

TEST_F(MemberFrame, TheSpecialUserOfAFirm) {
  User("MU0003", "C", "MB0001", "S", 1);
  User("MU0001", "A", "MB0001", "S", 1);
  User("MU0002", "B", "MB0001", "S", 1);
  junction.SetStore(&store);
  // None active: the smallest id; an active one wins.
  EXPECT_EQ(junction.UserOfFirm(S("MB0001")), S("MU0001"));
  users.At(0)->Edit();
  users.At(0)->SetDataN(S("STATUS"), Variant(S("A")));
  users.At(0)->Post();
  EXPECT_EQ(junction.UserOfFirm(S("MB0001")), S("MU0003"));
  EXPECT_EQ(junction.UserOfFirm(S("MB0001"), true), S("C"));
  EXPECT_EQ(junction.UserOfFirm(S("MB0009")), QString());

  // Preferred types decide between active users whatever their ids.
  User("MU0010", "Admin", "MB0002", "A", 0x2200000);
  User("MU0011", "Special", "MB0002", "A", 0x200000);
  EXPECT_EQ(junction.UserOfFirm(S("MB0002")), S("MU0010"));
  junction.PrefUserType().Add(0x200000, mmAllBitsSet);
  junction.PrefUserType().Add(0x2000000, mmNoneBitSet);
  EXPECT_EQ(junction.UserOfFirm(S("MB0002")), S("MU0011"));

  // The valid user: the user itself when active, else the firm's special user.
  EXPECT_EQ(junction.GetValidUser(S("MU0003")), S("MU0003"));
  EXPECT_EQ(junction.GetValidUser(S("MU0001")), S("MU0003"));
  EXPECT_EQ(junction.FirmOfUser(S("MU0011")), S("MB0002"));
  EXPECT_EQ(junction.FirmOfUser(S("MU0011"), true), S("Second Bank"));
  EXPECT_EQ(junction.FirmOfUser(S("NOBODY")), QString());
}

TEST_F(MemberFrame, MaskExchangeAndOneRefreshPerPacket) {
  User("MU0001", "Trader", "MB0001", "A", 1);
  User("MU0002", "Special", "MB0002", "A", 0x200000);
  User("MU0003", "Regional", "MB0003", "A", 0x200000);
  junction.SetStore(&store);
  TRvsView* view = junction.SelectFirms(S("FIRMID"));
  EXPECT_EQ(view->Count(), 3);
  junction.SetUserTypeMask(0x200000);
  view->Refresh();
  EXPECT_EQ(view->Count(), 2);
  junction.SetExchange(S("QLPZ"));
  EXPECT_EQ(view->Count(), 1);

  // A refresh of USERS that changes many rows refreshes the firm views once.
  const int before = junction.FirmRefreshCount();
  users.Table()->FreezeControls();
  for (int i = 0; i < users.Count(); ++i) {
    users.At(i)->Edit();
    users.At(i)->SetDataN(S("USERTYPE"), Variant(int32_t(0x200000)));
    users.At(i)->Post();
  }
  users.Table()->UnlockControls();
  EXPECT_EQ(junction.FirmRefreshCount(), before + 1);
  EXPECT_EQ(view->Count(), 2);
  junction.RemoveFirms(view);
  EXPECT_EQ(view, nullptr);

  // One junction at a time.
  EXPECT_THROW(TUserFirmJunction second, EAssertionFailed);
}

TEST_F(MemberFrame, CheckUserAsksAndAborts) {
  User("MU0001", "Trader", "MB0001", "A", 1);
  User("MU0002", "Special", "MB0001", "A", 0x200000);
  User("MU0009", "Lonely", "MB0003", "S", 1);
  junction.SetStore(&store);
  junction.SetUserTypeMask(0x200000);
  ScriptedTaskDialogs dialogs;
  // No valid user: a warning and the silent abort.
  dialogs.Answer(mrClose, S("firm MB0003 with no special user"));
  EXPECT_THROW(junction.CheckUser(S("MU0009")), EAbort);
  // A mismatch: Abort ends it; Yes with "don't show again" passes, later ones silently.
  dialogs.Answer(mrAbort, S("user MU0001 different from special firm user MU0002"));
  EXPECT_THROW(junction.CheckUser(S("MU0001")), EAbort);
  EXPECT_FALSE(junction.DontAskUserMismatch);
  dialogs.Answer(mrYes, S("Continue operation?"), true);
  EXPECT_NO_THROW(junction.CheckUser(S("MU0001")));
  EXPECT_TRUE(junction.DontAskUserMismatch);
  EXPECT_NO_THROW(junction.CheckUser(S("MU0001")));
  EXPECT_NO_THROW(junction.CheckUser(S("MU0002")));
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_EQ(dialogs.Questions().size(), 3u);
}

TEST_F(MemberFrame, ShownToAdministratorsOnly) {
  User("MU0001", "Trader", "MB0001", "A", 0x200000);
  junction.SetStore(&store);
  main.Admin = false;
  EXPECT_FALSE(Open()->Visible());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Find(S("USERFIRMID")), nullptr);
  main.Admin = true;
  auto* frame = Open();
  EXPECT_TRUE(frame->Visible());
  EXPECT_TRUE(frame->lcFirm()->Enabled());
  EXPECT_FALSE(Open(dmEdit)->lcFirm()->Enabled());
  EXPECT_FALSE(Open(dmEdit)->MemberLabel()->Enabled());
}

TEST_F(MemberFrame, OneOrTwoSpecialUsersAndTheUserText) {
  User("MU0001", "Only Trader", "MB0001", "A", 0x200000);
  User("MU0002", "First Special", "MB0002", "A", 0x200000);
  User("MU0003", "Second Special", "MB0002", "A", 0x200000);
  junction.SetStore(&store);
  junction.SetUserTypeMask(0x200000);
  auto* frame = Open();
  frame->lcFirm()->SetKeyValue(Variant(S("MB0001")));
  EXPECT_EQ(VarToStr(frame->lcUser()->KeyValue()), S("MU0001"));
  EXPECT_FALSE(frame->UserLinked());
  frame->UserClick();
  EXPECT_FALSE(frame->lcUser()->Visible());
  EXPECT_EQ(frame->txUser()->Caption(), S("Only Trader (MU0001)"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(S("USERFIRMID")).AsString(), S("MU0001"));
  EXPECT_TRUE(frame->InputAccepted());

  frame->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_EQ(VarToStr(frame->lcUser()->KeyValue()), S("MU0002"));
  EXPECT_TRUE(frame->UserLinked());
  EXPECT_EQ(frame->UserLabel()->Color(), 0xFF000080u);
  frame->UserClick();
  EXPECT_TRUE(frame->lcUser()->Visible());
  EXPECT_FALSE(frame->UserLinked());
  // Another user of the list: its firm stays; a user given by parameters shows its firm.
  frame->lcUser()->SetKeyValue(Variant(S("MU0003")));
  EXPECT_EQ(VarToStr(frame->lcFirm()->KeyValue()), S("MB0002"));
  TRvsParams params;
  params.Put(S("USERFIRMID"), Variant(S("MU0001")));
  dialog->RestoreParams(&params);
  EXPECT_EQ(VarToStr(frame->lcFirm()->KeyValue()), S("MB0001"));
  EXPECT_EQ(VarToStr(frame->lcUser()->KeyValue()), S("MU0001"));
  // No firm: OK waits.
  frame->lcFirm()->SetKeyValue(Variant::Null());
  EXPECT_FALSE(frame->InputAccepted());
}

TEST(MemberUserText, ElidedWithoutTrailingSpacesOrPeriods) {
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  struct Case {
    const char* name;
    int chars; // the width in characters of the fake measurer
    const char* text;
  };
  const Case cases[] = {
      {"Ivanov", 20, "Ivanov (MU01)"},
      {"Ivan Ivanovich Petrov", 20, "Ivan Ivano... (MU01)"},
      {"Ivan Ivanovich Petrov", 15, "Ivan... (MU01)"},
      {"Ivan. Petrov", 16, "Ivan... (MU01)"},
      {"Ivan Petrov", 1, "I... (MU01)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TfrmTransElemMember::UserText(S(c.name), S("MU01"),
                                            c.chars * TFakeTextMeasurer::kCharWidth),
              S(c.text))
        << c.name;
}

TEST_F(MemberFrame, PacketEntryNeedsTheValidUserUnlessProvisionIsCalculated) {
  User("MU0001", "Trader", "MB0001", "A", 1);
  User("MU0002", "Special", "MB0001", "A", 0x200000);
  junction.SetStore(&store);
  auto* frame = Open(dmPacket, true);
  auto* provision = dialog->FindFrame<TfrmTransElemCalcProvision>();
  frame->lcFirm()->SetKeyValue(Variant(S("MB0001")));
  frame->lcUser()->SetKeyValue(Variant(S("MU0001")));
  TRvsParams params;
  EXPECT_TRUE(frame->Validate(&params));
  // The user types change (another logon): the trader no longer acts for the firm.
  junction.SetUserTypeMask(0x200000);
  ASSERT_EQ(junction.GetValidUser(S("MU0001")), S("MU0002"));
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, S("You can't enter the order into the packet"));
  EXPECT_FALSE(frame->Validate(&params));
  EXPECT_EQ(dialogs.Pending(), 0u);
  provision->Box->SetChecked(true);
  EXPECT_TRUE(frame->Validate(&params));
  // Outside packet mode nothing is checked.
  auto* entering = Open(dmEnter, true);
  entering->lcFirm()->SetKeyValue(Variant(S("MB0001")));
  EXPECT_TRUE(entering->Validate(&params));
}

} // namespace

#include "zoTransElemMemberFrameTest.moc"
