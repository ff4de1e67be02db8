// The currency counterparty frame over a real FIRMS table as a table of cases: a trader on an
// over-the-counter board gets the clearing house only, on the central-bank auction boards the
// central bank (the pseudo firm on the board without a central counterparty), the box then
// disabled; the central bank's own users and administrators choose freely; the clearing
// firms only with and without BANKACC; an accepted deal's empty counterparty becomes "all";
// the member and counterparty switch.

#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemIDSwitcherFrame.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Currency/fqNegdealRules.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Places the counterparty frame in a small test dialog, moves the dialog from board to board, and
// checks which firms are listed, whether the box is enabled and what is gathered as CPFIRMID.
// Three things decide the outcome: the user's own firm on the port, the administrator flag on the
// main form, and the board passed to BoardChanged. The first two are set before a dialog is opened
// and the board after it. The last tests add the member frame and the switcher to see the two
// firms exchanged.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Overrides the administrator query of the main form with a plain flag, so a case can change the
// role without building a new main form.
class TAdminMain : public TfmBaseMain {
 public:
  explicit TAdminMain(IMainWindowUi& ui) : TfmBaseMain(ui, {}, {}, QString()) {}
  bool Admin = false;
  bool IsAdministrator() override { return Admin; }
};

// The member order matters, as members are destroyed in reverse: the dialog goes first, then its
// meta, and only later the port, the tables and the store they were built on.
struct CpFirmFrame : testing::Test {
  CpFirmFrame() {
    RegisterFixedVariantType();
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Key("FIRMID");
    // Five firms: two ordinary ones and the three special ones, whose codes come from the rule
    // functions so that the test does not repeat them.
    for (const QString& firm : {S("MB0001"), S("MB0002"), ClearingHouseFirm(), CentralBankFirm(),
                                CentralBankPseudoFirm()})
      firms.Row({firm, firm + S(" name")});
    boards.Chars("BOARDID", 4).Key("BOARDID");
    for (const char* board : {"CNGD", "OTCT", "OTCF", "ACBT", "AUCB"})
      boards.Row({S(board)});
  }
  // Opens a dialog with the counterparty frame alone. The returned pointer belongs to the dialog,
  // so the next Open leaves it dangling; callers take the new one each time.
  TfrmTransElemFqFirm* Open(TDialogMode mode = dmEnter, bool clearingOnly = false) {
    // The old dialog is destroyed before its meta is replaced on the next line, so it is never
    // left with a meta that is gone.
    dialog.reset();
    // ShowOnlyClearingFirms is set as the frame is added, before the dialog is handed back. The
    // flag is captured by value because the meta keeps the callback after this call returns.
    meta = std::make_unique<TFirmElemMeta>(&port, [clearingOnly](TdlgFirmElemTest& d) {
      d.Add<TfrmTransElemFqFirm>()->ShowOnlyClearingFirms = clearingOnly;
    });
    dialog = OpenFirmElemDialog(*meta, &store, mode);
    return dialog->FindFrame<TfrmTransElemFqFirm>();
  }
  // Passes the found BOARDS record to the dialog as if the user had changed the board. The code
  // must be one of the five added in the constructor.
  void Board(const char* board) { dialog->BoardChanged(boards.Table()->Find({Variant(S(board))})); }
  // Reads the firms from the combo's rows, trimmed and sorted, so a comparison depends neither on
  // padding nor on the order of the list.
  static QStringList Listed(TfrmTransElemFqFirm* frame) {
    QStringList ids;
    for (int i = 0; i < frame->lcCpFirm()->RowCount(); ++i)
      ids << TRvsRecordHelper(frame->lcCpFirm()->Row(i)).AsString(S("FIRMID")).trimmed();
    ids.sort();
    return ids;
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  FakeMainWindowUi ui;
  TAdminMain main{ui};
  TRvsStore store{S("IFACE")};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable boards{store, "BOARDS"};
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

// Administrators keep the free choice on every board tried. The central bank keeps it on the
// auction board ACBT but not over the counter, where it gets the clearing house like a trader. A
// restricted list holds one firm, already chosen, and the box is disabled.
TEST_F(CpFirmFrame, TheCounterpartyIsFixedOnTheOtcAndAuctionBoards) {
  QStringList all{S("MB0001"), S("MB0002"), ClearingHouseFirm(), CentralBankFirm(),
                  CentralBankPseudoFirm()};
  // Sorted because Listed returns its result sorted and the lists are compared element by element.
  all.sort();
  struct Case {
    const char* name;
    QString ownFirm;
    bool admin;
    const char* board;
    QStringList listed;
    bool enabled;
    QString chosen;
  };
  const Case cases[] = {
      {"trader on negotiated deals", S("MB0001"), false, "CNGD", all, true, QString()},
      {"trader over the counter",
       S("MB0001"),
       false,
       "OTCT",
       {ClearingHouseFirm()},
       false,
       ClearingHouseFirm()},
      {"trader on OTCF",
       S("MB0001"),
       false,
       "OTCF",
       {ClearingHouseFirm()},
       false,
       ClearingHouseFirm()},
      {"trader, auction without CCP",
       S("MB0001"),
       false,
       "ACBT",
       {CentralBankPseudoFirm()},
       false,
       CentralBankPseudoFirm()},
      {"trader, auction",
       S("MB0001"),
       false,
       "AUCB",
       {CentralBankFirm()},
       false,
       CentralBankFirm()},
      {"central bank, auction", CentralBankFirm(), false, "ACBT", all, true, QString()},
      {"central bank over the counter",
       CentralBankFirm(),
       false,
       "OTCT",
       {ClearingHouseFirm()},
       false,
       ClearingHouseFirm()},
      {"administrator over the counter", S("MB0001"), true, "OTCT", all, true, QString()},
      {"administrator, auction", S("MB0001"), true, "AUCB", all, true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The own firm and the role are set before Open, and a new dialog is opened for each case, so
    // no choice carries over from the previous board.
    port.FirmID = c.ownFirm;
    main.Admin = c.admin;
    TfrmTransElemFqFirm* frame = Open();
    EXPECT_EQ(frame->IamNotCentralBank(), c.ownFirm != CentralBankFirm());
    Board(c.board);
    EXPECT_EQ(Listed(frame), c.listed);
    EXPECT_EQ(frame->lcCpFirm()->Enabled(), c.enabled);
    EXPECT_EQ(VarToStr(frame->lcCpFirm()->KeyValue()).trimmed(), c.chosen);
    TRvsParams params;
    dialog->GatherParams(&params);
    // The firm must be gathered even when the box is disabled: for a trader on OTCT, CPFIRMID
    // holds the clearing house although the user could not choose it.
    EXPECT_EQ(VarToStr(params.Get(S("CPFIRMID"))), c.chosen);
  }
  // Back from the fixed board to a free one: the box is free again.
  main.Admin = false;
  port.FirmID = S("MB0001");
  // Stays with one dialog over two board changes. OTCT narrows the list to one firm and disables
  // the box; CNGD must undo both and list all five again.
  TfrmTransElemFqFirm* frame = Open();
  Board("OTCT");
  Board("CNGD");
  EXPECT_TRUE(frame->lcCpFirm()->Enabled());
  EXPECT_EQ(Listed(frame), all);
}

// The restriction takes effect only if it is asked for and BANKACC exists. Without the table all
// five firms stay; with it, only MB0002, the one firm with a bank account; without the request,
// all five again.
TEST_F(CpFirmFrame, OnlyClearingFirmsWhenTheBankAccountsAreKnown) {
  TfrmTransElemFqFirm* frame = Open(dmEnter, true);
  Board("CNGD");
  EXPECT_EQ(Listed(frame).size(), 5) << "no BANKACC: no restriction";
  // Added to the store midway through the test, so the frame is opened again afterwards to be
  // built with the table present.
  TFixtureTable bankAccs(store, "BANKACC");
  bankAccs.Chars("FIRMID", 12).Chars("BANKACCID", 12).Row({S("MB0002"), S("MB0002BA01")});
  frame = Open(dmEnter, true);
  Board("CNGD");
  EXPECT_EQ(Listed(frame), QStringList{S("MB0002")});
  frame = Open(dmEnter, false);
  Board("CNGD");
  EXPECT_EQ(Listed(frame).size(), 5);
}

// DisplayParams writes into the parameters it is given: in accept mode an empty CPFIRMID is
// replaced by the code for all, in enter mode it stays empty.
TEST_F(CpFirmFrame, AnAcceptedDealsEmptyCounterpartyGoesToAll) {
  TfrmTransElemFqFirm* frame = Open(dmAccept);
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CNGD")));
  params.Put(S("CPFIRMID"), Variant(QString()));
  frame->DisplayParams(&params);
  EXPECT_EQ(VarToStr(params.Get(S("CPFIRMID"))), NegdealToAll());
  // Entering a deal leaves it as given.
  frame = Open(dmEnter);
  // Emptied again because the first DisplayParams call has replaced the value in this same object.
  params.Put(S("CPFIRMID"), Variant(QString()));
  frame->DisplayParams(&params);
  EXPECT_EQ(VarToStr(params.Get(S("CPFIRMID"))), QString());
}

TEST_F(CpFirmFrame, TheSwitchSwapsTheMemberAndTheCounterparty) {
  // This test sets up its own meta, since Open adds the counterparty frame only, while the
  // exchange needs the member frame and the switcher beside it.
  meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTransElemFirm>();
    d.Add<TfrmTransElemFqFirm>();
    d.Add<TfrmTransElemIDSwitcher>();
  });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  Board("CNGD");
  auto* member = dialog->FindFrame<TfrmTransElemFirm>();
  auto* counterparty = dialog->FindFrame<TfrmTransElemFqFirm>();
  auto* switcher = dialog->FindFrame<TfrmTransElemIDSwitcher>();
  ASSERT_TRUE(switcher->SwitchID()->Enabled());
  EXPECT_EQ(switcher->SwitchID()->Caption(), S("Member <-> Counterparty"));
  member->SetFirmId(S("MB0001"));
  counterparty->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
  // Gathers anew on each call and joins both firms into one text, so a single comparison shows who
  // is on which side. Within this test the name hides the fixture's FIRMS table.
  auto firms = [&] {
    TRvsParams params;
    dialog->GatherParams(&params);
    return VarToStr(params.Get(S("FIRMID"))) + u' ' + VarToStr(params.Get(S("CPFIRMID")));
  };
  EXPECT_EQ(firms(), S("MB0001 MB0002"));
  switcher->SwitchID()->Click();
  EXPECT_EQ(firms(), S("MB0002 MB0001"));
  // A second press must restore the start, MB0001 MB0002, which shows that neither firm is lost in
  // the exchange.
  switcher->SwitchID()->Click();
  EXPECT_EQ(firms(), S("MB0001 MB0002"));
}

// Without a member frame there is nothing to exchange with, so the button is disabled.
TEST_F(CpFirmFrame, TheSwitchNeedsBothFirms) {
  meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTransElemFqFirm>();
    d.Add<TfrmTransElemIDSwitcher>();
  });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  auto* switcher = dialog->FindFrame<TfrmTransElemIDSwitcher>();
  EXPECT_FALSE(switcher->SwitchID()->Enabled());
  // Calls the handler directly, past the disabled button. It has to return without touching the
  // missing member frame; no expectation follows, so getting through the call is the check.
  switcher->SwitchIDClick();
}

} // namespace
