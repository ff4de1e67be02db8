// The currency security frame over real BOARDS and SECURITIES tables: the pair adapter's
// pairs, codes and lookups, the two selection modes, the single-pair and single-code rules,
// the boards of a pair chosen first, the typing past the "/", and the mode kept per dialog.

#include "Currency/fqTransElemSecFrame.h"

#include "Base/zoKQSettings.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Keeps the order of the combo's rows, so a comparison checks the sorting as well as the contents.
// Keys are trimmed to compare without the padding of fixed-width columns.
QStringList Keys(TTransLookupCombo* combo) {
  QStringList keys;
  for (int i = 0; i < combo->RowCount(); ++i)
    keys << VarToStr(combo->Model().RecordKey(combo->Row(i))).trimmed();
  return keys;
}

QStringList Codes(TRvsView* view) {
  QStringList codes;
  for (int i = 0; i < view->Count(); ++i)
    codes << VarToStr(view->Records()->GetItem(i)->GetDataN(S("SECCODE"))).trimmed();
  return codes;
}

struct PairFixture : ::testing::Test {
  PairFixture() {
    RegisterFixedVariantType();
    // The combos' popup grids measure their texts.
    measurer = SetTextMeasurer(std::make_unique<TFakeTextMeasurer>());
    // A global switch, off for these tests and turned on again by the destructor, so that other
    // tests in the same process find it on.
    SetSingleSecurityLookupEnabled(false);
    const QString home = QString::fromStdString(folder.Path());
    // The factory may run long after this constructor, so it holds its own copy of the folder's
    // path. Modes saved by a dialog land in the temporary folder.
    SetSettingsManagerFactory([home] {
      auto manager = std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, home,
                                                          QStringList{S("tradeterm")});
      manager->SetFolder(home);
      return manager;
    });
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CETS", "Main"}).Row({"CNGD", "Negotiated"});
    secs.CurrencyPairColumns().Key("SECBOARD,SECCODE");
  }
  ~PairFixture() override {
    SetSingleSecurityLookupEnabled(true);
    // The manager goes while its folder still exists, since members are destroyed only after this
    // body. The factory is cleared next, so that no later test gets a manager on a deleted folder.
    FreeSettingsManager();
    SetSettingsManagerFactory({});
    SetTextMeasurer(std::move(measurer));
  }
  // The currency columns get USD and RUB whatever the pair, so only the pair's text tells EUR/RUB
  // from USD/RUB here. Returns the fixture to let calls be chained.
  PairFixture& Sec(const char* board, const char* code, double date, const char* pair,
                   const char* suffix) {
    secs.Row({board, code, code, true, date, "USD", "RUB", pair, suffix});
    return *this;
  }
  // Five securities make three pairs. TOM is added before TOD and USD before CNY, so a list left
  // in table order fails the sorting checks. CNGD has one security only, which gives the cases of
  // a single code and of a pair missing from a board.
  void ThreePairs() {
    Sec("CETS", "USD000UTSTOM", 2, "USD/RUB", "TOM")
        .Sec("CETS", "USD000000TOD", 1, "USD/RUB", "TOD")
        .Sec("CETS", "EUR_RUB__TOM", 2, "EUR/RUB", "TOM")
        .Sec("CNGD", "USD000UTSTOM", 2, "USD/RUB", "TOM")
        .Sec("CETS", "CNYRUB_TOM", 2, "CNY/RUB", "TOM");
  }
  std::unique_ptr<TdlgTestElements> Open(const TRvsParams* params = nullptr) {
    auto dialog = meta.Open(&store);
    TRvsParams shown;
    if (params)
      shown.Assign(*params);
    dialog->RestoreParams(&shown);
    // The cast relies on meta's setup below, which adds exactly this frame type.
    frame = static_cast<TfrmTransElemSecC*>(dialog->Sec);
    return dialog;
  }

  // Holds the measurer that was set before the test, for the destructor to put back.
  std::unique_ptr<ITextMeasurer> measurer;
  TempFolder folder{"tt-pairs"};
  TFakeElemPort port;
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  // Belongs to the dialog opened last: it dangles once that dialog is destroyed, and each Open
  // replaces it.
  TfrmTransElemSecC* frame = nullptr;
  // The name at the end is the key under which the selection mode is stored and looked up in the
  // last test.
  TElementDialogMeta meta{&port,
                          [](TdlgTestElements& dialog) {
                            dialog.Sec = dialog.Add<TfrmTransElemSecC>();
                            dialog.Sec->OrderMethods().Add(0, mmNoneBitSet);
                          },
                          S("TdlgPairTest")};
};

TEST_F(PairFixture, TheAdapterListsEachPairOnceAndThePairsCodesByDate) {
  ThreePairs();
  auto dialog = Open();
  TCurrencyPairAdapter& adapter = frame->Adapter();
  // USD/RUB stands in three rows of the table but appears once, and the pairs come sorted by name.
  EXPECT_EQ(Keys(frame->lcPair()), (QStringList{S("CNY/RUB"), S("EUR/RUB"), S("USD/RUB")}));
  // No board yet: a pair denotes nothing.
  EXPECT_TRUE(VarIsEmpty(adapter.DetectPaperFor(Variant(), Variant(S("USD/RUB")), secs.At(0))));
  // The code view depends on both the board and the pair, so both are set before it is read.
  adapter.SetCurrentBoard(Variant(S("CETS")));
  adapter.SetCurrentPair(Variant(S("USD/RUB")));
  // TOD has date 1 and TOM date 2, so TOD comes first although it was added second.
  EXPECT_EQ(Codes(adapter.GetCodeView()), (QStringList{S("USD000000TOD"), S("USD000UTSTOM")}));
  // Row 1 is USD000000TOD on CETS. Asked for CETS, its suffix TOD leads to that code; asked for
  // CNGD, where the pair has only TOM, the same row gives nothing.
  EXPECT_EQ(VarToStr(adapter.DetectPaperFor(Variant(S("CETS")), Variant(S("USD/RUB")), secs.At(1))),
            S("USD000000TOD"));
  EXPECT_TRUE(
      VarIsEmpty(adapter.DetectPaperFor(Variant(S("CNGD")), Variant(S("USD/RUB")), secs.At(1))));
  EXPECT_TRUE(adapter.HasPairOnBoard(Variant(S("CNGD")), Variant(S("USD/RUB"))));
  EXPECT_FALSE(adapter.HasPairOnBoard(Variant(S("CNGD")), Variant(S("EUR/RUB"))));
  EXPECT_FALSE(adapter.HasPairOnBoard(Variant(S("CETS")), Variant()));
  // Each adapter has its own store.
  TCurrencyPairAdapter other;
  EXPECT_NE(other.LocalStore()->Name(), adapter.LocalStore()->Name());
  EXPECT_TRUE(other.LocalStore()->Name().startsWith(S("TCurrencyPairAdapter_")));
}

TEST_F(PairFixture, ASecuritiesTableWithoutPairColumnsIsRefused) {
  TRvsStore bare{S("IFACE")};
  TFixtureTable table(bare, "SECURITIES");
  table.Chars("SECBOARD", 4).Chars("SECCODE", 12).Chars("SHORTNAME", 20).Key("SECBOARD,SECCODE");
  // The test owns this view and deletes it at the end. A failed EXPECT does not leave the test, so
  // the deletion is still reached.
  TRvsView* view = table.Table()->Select(S("SHORTNAME"));
  TCurrencyPairAdapter adapter;
  EXPECT_NE(ErrorText([&] { adapter.Analyze(view); }).find("not found"), std::string::npos);
  delete view;
}

TEST_F(PairFixture, InPairModeBoardPairAndCodeChooseTheSecurity) {
  ThreePairs();
  auto dialog = Open();
  EXPECT_TRUE(frame->lcSec()->Visible());
  EXPECT_FALSE(frame->lcPair()->Visible());
  frame->ToggleMode()->Click();
  EXPECT_EQ(frame->SecuritySelectionMode(), ssmCurrencyPair);
  EXPECT_FALSE(frame->lcSec()->Visible());
  EXPECT_TRUE(frame->lcPair()->Visible());
  EXPECT_TRUE(frame->lcCode()->Visible());

  // No pair: the code is disabled and empty.
  EXPECT_FALSE(frame->lcCode()->Enabled());
  frame->lcBoard()->SetKeyValue(Variant(S("CETS")));
  frame->lcPair()->SetKeyValue(Variant(S("USD/RUB")));
  // The combo's keys are the suffixes, not the security codes.
  EXPECT_EQ(Keys(frame->lcCode()), (QStringList{S("TOD"), S("TOM")}));
  EXPECT_TRUE(frame->lcCode()->Enabled());
  // With two codes to choose from none is taken by itself, so there is no security yet.
  EXPECT_EQ(dialog->CurrentSecRow(), nullptr);
  frame->lcCode()->SetKeyValue(Variant(S("TOM")));
  // CETS, USD/RUB and TOM together denote this security, which is also what the dialog gathers as
  // SECCODE.
  EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
  EXPECT_EQ(dialog->CurrentBoard(), S("CETS"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(VarToStr(gathered.Get(S("SECCODE"))).trimmed(), S("USD000UTSTOM"));

  // The other board keeps pair and code; its single code is chosen and the combo disabled.
  frame->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  EXPECT_EQ(VarToStr(frame->lcPair()->KeyValue()), S("USD/RUB"));
  EXPECT_EQ(Keys(frame->lcCode()), QStringList{S("TOM")});
  EXPECT_EQ(VarToStr(frame->lcCode()->KeyValue()), S("TOM"));
  EXPECT_FALSE(frame->lcCode()->Enabled());
  EXPECT_EQ(dialog->CurrentBoard(), S("CNGD"));
  EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));

  // Back to the list: the security the pair chose is there.
  frame->ToggleModeClick();
  // The list was hidden while the pair was chosen, yet it holds the same security, so switching
  // modes loses nothing.
  EXPECT_EQ(VarToStr(frame->lcSec()->KeyValue()).trimmed(), S("USD000UTSTOM"));
}

TEST_F(PairFixture, APairChosenBeforeTheBoardOffersOnlyTheBoardsItTradesOn) {
  ThreePairs();
  auto dialog = Open();
  frame->SetSecuritySelectionMode(ssmCurrencyPair);
  frame->lcPair()->SetKeyValue(Variant(S("EUR/RUB")));
  // A pair chosen with no board turns the order of selection round: now the boards are filtered by
  // the pair.
  EXPECT_EQ(frame->SelectionMode(), smSecThenBoard);
  // With a pair but no board the code is enabled, whatever its rows.
  EXPECT_TRUE(frame->lcCode()->Enabled());
  EXPECT_EQ(Keys(frame->lcBoard()), QStringList{S("CETS")});
  // Another pair refills the boards: EUR/RUB trades on CETS alone, USD/RUB on both.
  frame->lcPair()->SetKeyValue(Variant(S("USD/RUB")));
  EXPECT_EQ(Keys(frame->lcBoard()), (QStringList{S("CETS"), S("CNGD")}));
  // Leaving the pair with two boards drops the board list down.
  frame->lcPair()->Exit();
  EXPECT_TRUE(frame->lcBoard()->Dropped());
}

TEST_F(PairFixture, TheOnlyPairIsChosenAndItsComboDisabled) {
  // Two securities but one pair: the rule counts pairs. It also works in the list mode, in which
  // the dialog opens.
  Sec("CETS", "USD000UTSTOM", 2, "USD/RUB", "TOM").Sec("CETS", "USD000000TOD", 1, "USD/RUB", "TOD");
  auto dialog = Open();
  EXPECT_EQ(VarToStr(frame->lcPair()->KeyValue()), S("USD/RUB"));
  EXPECT_FALSE(frame->lcPair()->Enabled());
}

TEST_F(PairFixture, ASecurityGivenByTheDialogShowsAsPairAndCode) {
  ThreePairs();
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000000TOD")));
  auto dialog = Open(&params);
  EXPECT_EQ(dialog->CurrentSec(), S("USD000000TOD"));
  // The pair combos follow the given security without a change of mode, so they are right when the
  // user switches to them.
  EXPECT_EQ(VarToStr(frame->lcPair()->KeyValue()), S("USD/RUB"));
  EXPECT_EQ(VarToStr(frame->lcCode()->KeyValue()), S("TOD"));
}

TEST_F(PairFixture, TypingGoesOnPastTheSlash) {
  ThreePairs();
  auto dialog = Open();
  frame->SetSecuritySelectionMode(ssmCurrencyPair);
  // Lower case is accepted, and the r after usd matches the R of RUB because the frame has put the
  // slash in between. True means that the frame took the key itself.
  for (QChar key : S("usdr"))
    EXPECT_TRUE(frame->lcPairKeyDown(key, -1));
  EXPECT_EQ(VarToStr(frame->lcPair()->KeyValue()), S("USD/RUB"));
  // A "/" typed where the frame put one in changes nothing; digits go to the box.
  EXPECT_FALSE(frame->lcPairKeyDown(u'1', -1));
  // Leaving the box ends the text typed so far; the E below starts a new search and is not added
  // to USD/R.
  frame->lcPair()->Exit();
  EXPECT_TRUE(frame->lcPairKeyDown(u'E', -1));
  EXPECT_TRUE(frame->lcPairKeyDown(u'/', -1));
  EXPECT_EQ(VarToStr(frame->lcPair()->KeyValue()), S("EUR/RUB"));
}

TEST_F(PairFixture, TheModeIsKeptForTheNextDialogOfTheSameName) {
  ThreePairs();
  {
    auto dialog = Open();
    EXPECT_EQ(frame->SecuritySelectionMode(), ssmSecurityList);
    frame->ToggleModeClick();
    // Finalizing the controls is the step that stores the mode. The block then destroys the
    // dialog, so the next one can know the mode only from the settings.
    dialog->ForEachFrame(faFinalizeControls);
  }
  auto next = Open();
  EXPECT_EQ(frame->SecuritySelectionMode(), ssmCurrencyPair);
  EXPECT_TRUE(KQSettings()
                  ->Storage()
                  ->Find(S("TdlgPairTest"))
                  .HasOption(tsoAlternativeSecuritySelectionMode));
  // The way back matters as well: returning to the list has to remove the stored option, or the
  // next dialog would open in pair mode again.
  frame->ToggleModeClick();
  next->ForEachFrame(faFinalizeControls);
  EXPECT_FALSE(KQSettings()
                   ->Storage()
                   ->Find(S("TdlgPairTest"))
                   .HasOption(tsoAlternativeSecuritySelectionMode));
}

} // namespace
