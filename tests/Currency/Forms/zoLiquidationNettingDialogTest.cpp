// The liquidation-netting dialog and the netting state it switches: the members it lists, the
// buttons it offers on and off, and what an order's parameters carry while netting is on.

#include "Currency/zoLiquidationNettingDialog.h"

#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/FixtureTables.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the liquidation-netting dialog and the static state TLiquidationNetting that it switches.
// A dialog reads the members from the FIRMS table of a store, a button click leaves a modal
// result, and Apply turns that result into TurnOn or Cancel of the state. While the state is on,
// UpdateParams rewrites an order's parameters and StatusMessage names the member. Because the
// state is shared by the whole process, the fixture cancels it before and after each test.
QString Q(const char* text) {
  return QString::fromUtf8(text);
}

class LiquidationNettingTest : public ::testing::Test {
 protected:
  LiquidationNettingTest() {
    tt_test::TFixtureTable firms(fStore, "FIRMS");
    // Of the TYPE values below, 0x2000 is bit 13 alone, while 0x4001 is bit 14 plus bit 0, the bit
    // ordinary members carry as 1. A filter that compared the whole value with a single flag would
    // miss the second pseudo firm.
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    // Out of order, two pseudo firms (bits 13 and 14) and a firm without a type.
    firms.Row({"MB0002", "Second Bank", 1})
        .Row({"PS0001", "Pseudo One", 0x2000})
        .Row({"MB0001", "Demo Bank", 1})
        .Row({"PS0002", "Pseudo Two", 0x4001})
        .Row({"MB0003", "Third Bank", Variant::Null()});
    // An earlier test in the same process may have left netting on, which would change the buttons
    // a new dialog offers.
    TLiquidationNetting::Cancel();
  }
  ~LiquidationNettingTest() override { TLiquidationNetting::Cancel(); }

  // Returns the FIRMID values in the order of the list's view, so callers check sorting and
  // filtering at once. A dialog without a list source gives an empty list.
  static QStringList Listed(TdlgLiquidationNetting& dialog) {
    QStringList ids;
    TRvsView* list = dialog.Firms()->ListSource();
    for (int i = 0; list && i < list->Count(); ++i)
      ids << VarToStr(list->Records()->GetItem(i)->GetDataN(QStringLiteral("FIRMID")));
    return ids;
  }

  TRvsStore fStore{QStringLiteral("IFACE")};
};

TEST_F(LiquidationNettingTest, TheStateFillsAnOrdersParametersOnlyWhileOn) {
  // User and account are set apart from TurnOn, which takes only the member; UpdateParams later
  // writes them into USERFIRMID and ACCOUNT.
  TLiquidationNetting::SetNettingUser(Q("Vqe000100000"));
  TLiquidationNetting::SetNettingAccount(Q("Vqe000199999"));
  // Fills each list with the same five values, so that any difference found afterwards comes from
  // UpdateParams.
  const auto order = [](TRvsParams& params) {
    params.Put(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
    params.Put(Q("USERFIRMID"), Variant(Q("MU0001")));
    params.Put(Q("ACCOUNT"), Variant(Q("MB0001TA0001")));
    params.Put(Q("CLIENTCODE"), Variant(Q("CLIENT01")));
    params.Put(Q("BROKERREF"), Variant(Q("own ref")));
  };

  TRvsParams off;
  order(off);
  TLiquidationNetting::UpdateParams(off);
  TRvsParams unchanged;
  order(unchanged);
  // Compared with a second list filled the same way, which proves that nothing was added, removed
  // or altered while netting is off.
  EXPECT_TRUE(off.Equal(&unchanged, cmAll));
  EXPECT_EQ(TLiquidationNetting::StatusMessage(), QString());
  EXPECT_FALSE(LiquidationNettingInProgress);

  // The member's code is trimmed; the two leading blanks of the status are kept.
  TLiquidationNetting::TurnOn(Q(" MB0002  "), Q("Second Bank"));
  ASSERT_TRUE(TLiquidationNetting::Active());
  EXPECT_TRUE(LiquidationNettingInProgress);
  EXPECT_EQ(TLiquidationNetting::StatusMessage(), Q("  [Liquidation Netting. MB0002 Second Bank]"));
  TRvsParams on;
  order(on);
  TLiquidationNetting::UpdateParams(on);
  EXPECT_EQ(VarToStr(on.Get(Q("USERFIRMID"))), Q("Vqe000100000"));
  EXPECT_EQ(VarToStr(on.Get(Q("ACCOUNT"))), Q("Vqe000199999"));
  // The client code is emptied, not replaced: the order now goes under the netting user and
  // account.
  EXPECT_TRUE(on.Get(Q("CLIENTCODE")).IsEmpty());
  // The member's trimmed code follows the prefix "LN//", and the order's own reference "own ref"
  // is lost.
  EXPECT_EQ(VarToStr(on.Get(Q("BROKERREF"))), Q("LN//MB0002"));
  EXPECT_EQ(VarToStr(on.Get(Q("SECCODE"))), Q("USD000UTSTOM"));
  // Parameters the list lacked are added.
  TRvsParams bare;
  TLiquidationNetting::UpdateParams(bare);
  EXPECT_EQ(VarToStr(bare.Get(Q("BROKERREF"))), Q("LN//MB0002"));
  // Find tells a parameter that is present from one that is missing; Get alone would not show that
  // CLIENTCODE was really added.
  ASSERT_NE(bare.Find(Q("CLIENTCODE")), nullptr);

  TLiquidationNetting::Cancel();
  EXPECT_FALSE(TLiquidationNetting::Active());
  EXPECT_FALSE(LiquidationNettingInProgress);
  EXPECT_EQ(TLiquidationNetting::StatusMessage(), QString());
  // A member of blanks switches nothing on.
  TLiquidationNetting::TurnOn(Q("   "), Q("Nobody"));
  EXPECT_FALSE(TLiquidationNetting::Active());
  EXPECT_FALSE(LiquidationNettingInProgress);
}

TEST_F(LiquidationNettingTest, TurnOnListsTheMembersWithoutPseudoFirmsAndNeedsOne) {
  struct TCase {
    const char* DefaultFirm;
    bool TurnOnEnabled;
  };
  // A default firm made of three blanks must count as no firm, just like the empty text.
  for (const TCase& c : {TCase{"MB0001", true}, TCase{"", false}, TCase{"   ", false}}) {
    SCOPED_TRACE(c.DefaultFirm);
    TdlgLiquidationNetting dialog(&fStore, Variant(Q(c.DefaultFirm)));
    dialog.show();
    // The rows were entered as MB0002, PS0001, MB0001, PS0002, MB0003. Both pseudo firms drop out,
    // the rest are sorted by code, and MB0003 stays although its TYPE is null.
    EXPECT_EQ(Listed(dialog), (QStringList{Q("MB0001"), Q("MB0002"), Q("MB0003")}));
    EXPECT_TRUE(dialog.Firms()->isEnabled());
    // Equals the width of the FIRMID column declared in the fixture.
    EXPECT_EQ(dialog.Firms()->maxLength(), 12);
    // isHidden looks at the button's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_FALSE(dialog.TurnOnButton()->isHidden());
    EXPECT_TRUE(dialog.TurnOffButton()->isHidden());
    EXPECT_TRUE(dialog.TurnOnButton()->isDefault());
    EXPECT_EQ(dialog.TurnOnButton()->isEnabled(), c.TurnOnEnabled);
  }

  // Choosing a member enables TurnOn; TurnOn switches netting on with the member's name.
  TdlgLiquidationNetting dialog(&fStore, Variant());
  dialog.show();
  EXPECT_FALSE(dialog.TurnOnButton()->isEnabled());
  dialog.Firms()->SetKeyValue(Variant(Q("MB0003")));
  // Called by hand so that the button follows the new key at once, without waiting for the event
  // loop.
  dialog.UpdateActions();
  ASSERT_TRUE(dialog.TurnOnButton()->isEnabled());
  QTest::mouseClick(dialog.TurnOnButton(), Qt::LeftButton);
  // The click only has to leave mrYes as the result; the state is checked after Apply has received
  // it.
  EXPECT_EQ(dialog.result(), int(mrYes));
  EXPECT_TRUE(dialog.Apply(dialog.result()));
  EXPECT_EQ(TLiquidationNetting::Firm(), Q("MB0003"));
  EXPECT_EQ(TLiquidationNetting::FirmName(), Q("Third Bank"));
}

TEST_F(LiquidationNettingTest, WhileOnOnlyTurnOffIsOfferedOverTheFixedMember) {
  TLiquidationNetting::TurnOn(Q("MB0002"), Q("Second Bank"));
  TdlgLiquidationNetting dialog(&fStore, Variant(Q("MB0001")));
  dialog.show();
  // The member in force, MB0002, wins over the default firm MB0001 handed to the constructor.
  EXPECT_EQ(VarToStr(dialog.Firms()->KeyValue()), Q("MB0002"));
  EXPECT_FALSE(dialog.Firms()->isEnabled());
  EXPECT_TRUE(dialog.TurnOnButton()->isHidden());
  EXPECT_FALSE(dialog.TurnOffButton()->isHidden());
  EXPECT_TRUE(dialog.TurnOffButton()->isDefault());
  EXPECT_FALSE(dialog.TurnOnButton()->isEnabled());

  // Close changes nothing.
  QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
  // Apply returns false for the result that Close leaves, and true for mrYes and mrNo when they
  // switch the state.
  EXPECT_FALSE(dialog.Apply(dialog.result()));
  EXPECT_TRUE(TLiquidationNetting::Active());

  // The first dialog has been closed, so turning off is tried on a fresh one. It gets no default
  // firm, as the member comes from the state.
  TdlgLiquidationNetting again(&fStore, Variant());
  again.show();
  QTest::mouseClick(again.TurnOffButton(), Qt::LeftButton);
  EXPECT_EQ(again.result(), int(mrNo));
  EXPECT_TRUE(again.Apply(again.result()));
  EXPECT_FALSE(TLiquidationNetting::Active());
  EXPECT_EQ(TLiquidationNetting::FirmName(), QString());
}

TEST_F(LiquidationNettingTest, AMemberWithoutANameGetsAnEmptyOne) {
  // FIRMS without names: the member is switched on by its code alone.
  TRvsStore bare(QStringLiteral("BARE"));
  tt_test::TFixtureTable firms(bare, "FIRMS");
  // There is no FIRMNAME column here, so the name lookup has nothing to read and must yield an
  // empty text instead of failing.
  firms.Chars("FIRMID", 12).Column("TYPE", dtInteger).Key("FIRMID").Row({"MB0042", 1});
  TdlgLiquidationNetting dialog(&bare, Variant(Q("MB0042")));
  dialog.show();
  ASSERT_TRUE(dialog.TurnOnButton()->isEnabled());
  EXPECT_TRUE(dialog.Apply(mrYes));
  EXPECT_EQ(TLiquidationNetting::Firm(), Q("MB0042"));
  EXPECT_EQ(TLiquidationNetting::FirmName(), QString());
  // The blank between code and name stays even when the name is empty, hence the gap before the
  // bracket.
  EXPECT_EQ(TLiquidationNetting::StatusMessage(), Q("  [Liquidation Netting. MB0042 ]"));

  // Without FIRMS (no session) nothing can be chosen.
  TLiquidationNetting::Cancel();
  // Netting was cancelled just above because a dialog opened while it is on would take its member
  // from the state.
  TRvsStore empty(QStringLiteral("EMPTY"));
  TdlgLiquidationNetting none(&empty, Variant(Q("MB0042")));
  none.show();
  EXPECT_EQ(none.Firms()->ListSource(), nullptr);
  EXPECT_FALSE(none.TurnOnButton()->isEnabled());
}

} // namespace
