// The main window's firm filter in the edition, logged on to the local exchange with real
// table windows on the desktop: FilterByFirm taken from the focused firm of a firms window,
// the firm windows' rules (FirmPositions, FirmUsers, RiskFirmUsers, FirmSecPos) following the
// filter and the active window, a firm window opened for the filtered firm, and the
// technical centre's users, who may filter only by firms of the firm-relations table.

#include "Currency/fqMainForm.h"
#include "Currency/fqWindowHandlers.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class FirmFilterSimTest : public tt_test::EditionDesktopTest<> {
 protected:
  FirmFilterSimTest() : EditionDesktopTest("currency-firm-filter") {}

  // Logs `user` on and loads `tables`; every board counts as one the user works on.
  bool Open(const char* user, const char* password, const QStringList& tables) {
    if (!LogOn(Q(user), Q(password), tables))
      return false;
    WorkOnEveryBoard();
    return true;
  }

  // A table window of `code` over the store's `table`, opened on the desktop, with its rows.
  TfrBaseBrowse* OpenWindow(const char* code, const char* table) {
    return Shown(AppendWindow(BrowseAction(code, table)));
  }

  // The four firm windows' rules, in the order FirmPositions, FirmUsers, RiskFirmUsers,
  // FirmSecPos.
  std::vector<bool> FirmRules() const {
    return {Enabled("FirmPositions"), Enabled("FirmUsers"), Enabled("RiskFirmUsers"),
            Enabled("FirmSecPos")};
  }
};

using Rules = std::vector<bool>;

TEST_F(FirmFilterSimTest, FirmWindowsFollowTheFilterAndTheFocusedFirm) {
  // An exchange administrator, whose rights include the firm filter and the firm windows.
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                         "type=32768 firmtype=8 role=TechAdmin"};
  fSim = std::make_unique<tt_test::ExchangeSim>(options);
  ASSERT_TRUE(Open("MA0001", "demoa", {Q("BOARDS"), Q("SECURITIES"), Q("FIRMS"), Q("USERS")}))
      << fUi.events.join(u',').toStdString();
  TMainFirmFilter* filter = fMain->FirmFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_FALSE(filter->Enabled());
  // No table window: nothing to filter by, no firm window.
  EXPECT_FALSE(Enabled("FilterByFirm"));
  EXPECT_EQ(FirmRules(), (Rules{false, false, false, false}));

  // A firms window focused on a firm: that firm may be filtered by; the firm windows that
  // read the firms window's firm may open, not those of the clearing system's firms.
  TfrBaseBrowse* firms = OpenWindow("Firms", "FIRMS");
  ASSERT_NE(firms, nullptr);
  ASSERT_TRUE(Focus(firms, "FIRMID", "MB0002"));
  EXPECT_TRUE(Enabled("FilterByFirm"));
  EXPECT_EQ(FirmRules(), (Rules{true, true, false, false}));

  // FilterByFirm takes the focused firm; with the filter on, every firm window may open from
  // any window, but positions by security still need a security.
  TCustomAction* byFirm = Action("FilterByFirm");
  ASSERT_NE(byFirm, nullptr);
  ASSERT_TRUE(byFirm->Execute());
  EXPECT_TRUE(filter->Enabled());
  EXPECT_EQ(filter->Firm(), Q("MB0002"));
  EXPECT_EQ(FirmRules(), (Rules{true, true, true, false}));

  TfrBaseBrowse* secs = OpenWindow("Secs", "SECURITIES");
  ASSERT_NE(secs, nullptr);
  ASSERT_TRUE(Focus(secs, "SECCODE", "USD000UTSTOM"));
  ASSERT_EQ(fMain->GetActiveBrowser(), static_cast<IRvsBrowser*>(secs));
  EXPECT_TRUE(Enabled("SecPos"));
  EXPECT_EQ(FirmRules(), (Rules{true, true, true, true}));
  // No firm here: the filter can only be switched off from this window.
  EXPECT_TRUE(Enabled("FilterByFirm"));

  // The filter off: from the securities window no firm window opens, and a firm window
  // prepared there names no firm.
  auto* firmUsers = dynamic_cast<TRvsContextAction*>(Action("FirmUsers"));
  ASSERT_NE(firmUsers, nullptr);
  filter->Apply.Down = false;
  filter->ApplyClick();
  EXPECT_FALSE(filter->Enabled());
  EXPECT_EQ(FirmRules(), (Rules{false, false, false, false}));
  EXPECT_TRUE(Enabled("SecPos"));
  InterfacePtr<IRvsContext> context = firmUsers->Prepare();
  ASSERT_TRUE(context && context->GetParams());
  EXPECT_EQ(context->GetParams()->Find(Q("FIRMID")), nullptr);

  // On again: a firm window opened from the securities window is for the filtered firm.
  filter->Apply.Down = true;
  filter->ApplyClick();
  ASSERT_TRUE(filter->Enabled());
  context = firmUsers->Prepare();
  ASSERT_TRUE(context && context->GetParams());
  const TRvsParam* firmParam = context->GetParams()->Find(Q("FIRMID"));
  ASSERT_NE(firmParam, nullptr);
  EXPECT_EQ(VarToStr(firmParam->Value()), Q("MB0002"));
  fMain->OpenContextWindow(context);
  auto* users = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(users, nullptr);
  ASSERT_NE(users, secs);
  ASSERT_TRUE(PumpUntil([&] { return users->GetDataSet() && users->GetDataSet()->Count() > 0; }));
  TRvsView* shown = users->GetDataSet();
  for (int i = 0; i < shown->Count(); ++i)
    EXPECT_EQ(VarToStr(shown->Records()->GetItem(i)->GetDataN(Q("FIRMID"))).trimmed(), Q("MB0002"));
  EXPECT_EQ(VarToStr(shown->Records()->GetItem(0)->GetDataN(Q("USERID"))).trimmed(), Q("MU0002"));
}

TEST_F(FirmFilterSimTest, TheTechnicalCentreFiltersOnlyByRelatedFirms) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig = {"user MT0001 demot firm=MB0001 name=\"Tech Centre\" lang=E "
                         "type=32768 firmtype=8 role=TechCenter"};
  fSim = std::make_unique<tt_test::ExchangeSim>(options);
  ASSERT_TRUE(Open("MT0001", "demot", {Q("BOARDS"), Q("FIRMS")}))
      << fUi.events.join(u',').toStdString();
  TfrBaseBrowse* firms = OpenWindow("Firms", "FIRMS");
  ASSERT_NE(firms, nullptr);
  ASSERT_TRUE(Focus(firms, "FIRMID", "MB0002"));
  // The session has no firm-relations table: no firm is accepted.
  ASSERT_EQ(Table("FIRM_RELATIONS"), nullptr);
  EXPECT_FALSE(fMain->FirmAcceptedForFilter(firms->GetCurrent()));
  EXPECT_FALSE(Enabled("FilterByFirm"));
  EXPECT_FALSE(Enabled("FirmPositions"));
  EXPECT_FALSE(Enabled("FirmUsers"));
}

TEST(FirmRelations, AFirmIsRelatedByItsRow) {
  TRvsTable relations{Q("FIRM_RELATIONS")};
  relations.Columns()->Add(Q("FIRMID"), dtChars)->SetLength(12);
  relations.Columns()->Add(Q("RELTYPE"), dtChars)->SetLength(1);
  relations.Insert({Q("MB0002"), Q("T")});
  relations.Insert({Q("MB0003 "), Q("T")});
  TRvsTable firms{Q("FIRMS")};
  firms.Columns()->Add(Q("FIRMID"), dtChars)->SetLength(12);
  TRvsRecord* second = firms.Insert({Q("MB0002")});
  TRvsRecord* third = firms.Insert({Q("MB0003")});
  TRvsRecord* first = firms.Insert({Q("MB0001")});
  TRvsTable other{Q("OTHER")};
  other.Columns()->Add(Q("NAME"), dtChars)->SetLength(12);
  TRvsRecord* nameless = other.Insert({Q("MB0002")});

  EXPECT_TRUE(FirmHasRelation(&relations, second));
  EXPECT_TRUE(FirmHasRelation(&relations, third)); // values compare trimmed
  EXPECT_FALSE(FirmHasRelation(&relations, first));
  EXPECT_FALSE(FirmHasRelation(nullptr, second));
  EXPECT_FALSE(FirmHasRelation(&relations, nameless));
  EXPECT_FALSE(FirmHasRelation(&relations, nullptr));
}

} // namespace
