// Dropping one table window onto another (offscreen): the relations between the windows'
// actions decide whether the drop links them, and the master passes the values of its
// record into the detail, which then shows only the matching rows.
#include "Core/zoBaseBrowseFrame.h"

#include "Core/zoMDI.h"
#include "Core/zoRelationsManager.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class BrowseLinks : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    OpenDesk("LINKSTORE");
    TRvsTable* securities = fStore->Tables()->Add(S("SECURITIES"));
    securities->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    securities->SetPrimaryKey(S("SECCODE"));
    securities->Insert({S("GAZP")});
    securities->Insert({S("SBER")});
    TRvsTable* orders = fStore->Tables()->Add(S("ORDERS"));
    orders->Columns()->Add(S("ORDERNO"), dtChars)->SetLength(6);
    orders->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    orders->SetPrimaryKey(S("ORDERNO"));
    orders->Insert({S("1"), S("SBER")});
    orders->Insert({S("2"), S("GAZP")});
    orders->Insert({S("3"), S("SBER")});

    fSecuritiesAction = Action("SECURITIES", "SECCODE");
    fOrdersAction = Action("ORDERS", "ORDERNO");
    fTradesAction = Action("ORDERS", "ORDERNO");
    fRelations = std::make_unique<TRelationsManager>();
    fRelations->RegisterRelation(fSecuritiesAction, S("SECCODE"), fOrdersAction, S("SECCODE"),
                                 rkImplicit, {});
    TfrBaseBrowse::SetRelationsManager(fRelations.get());
  }
  void TearDown() override {
    fManager.reset();
    TfrBaseBrowse::SetRelationsManager(nullptr);
    fRelations.reset();
    CloseDesk();
  }

  TRvsBrowseAction* Action(const char* table, const char* order) {
    return NewAction(S("act") + S(table) + QString::number(++fActions), S(table), S(table),
                     {boRowHilight}, S(order));
  }

  TfrBaseBrowse* Open(TRvsBrowseAction* action) {
    TfrBaseBrowse* window = OpenWindow(action);
    if (window == nullptr)
      return nullptr;
    fRelations->WindowOpened(window->DisplayInterface());
    return window;
  }

  std::unique_ptr<TRelationsManager> fRelations;
  TRvsBrowseAction* fSecuritiesAction = nullptr;
  TRvsBrowseAction* fOrdersAction = nullptr;
  TRvsBrowseAction* fTradesAction = nullptr;
};

TEST_F(BrowseLinks, DroppingTheMasterOntoItsDetailFiltersTheDetail) {
  TfrBaseBrowse* securities = Open(fSecuritiesAction);
  TfrBaseBrowse* orders = Open(fOrdersAction);
  ASSERT_NE(securities, nullptr);
  ASSERT_NE(orders, nullptr);
  ASSERT_EQ(orders->Grid->View()->Count(), 3);
  // The master's rows can be dragged onto its details.
  EXPECT_TRUE((securities->Grid->DataGrid().Options() & GridOptionBit(vgoDragRows)) != 0);
  EXPECT_FALSE((orders->Grid->DataGrid().Options() & GridOptionBit(vgoDragRows)) != 0);

  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0); // SBER
  std::unique_ptr<QMimeData> data(securities->MakeMimeData());
  EXPECT_TRUE(orders->DropData(data.get()));
  ASSERT_NE(orders->LinkParams()->Find(S("SECCODE")), nullptr);
  EXPECT_EQ(orders->LinkParams()->Find(S("SECCODE"))->Value().AsString(), S("SBER"));
  EXPECT_EQ(orders->Grid->View()->Count(), 2);

  // Another record dropped again replaces the value.
  securities->Grid->DataGrid().MoveFocusTo({0, 0}, true, 0); // GAZP
  data.reset(securities->MakeMimeData());
  EXPECT_TRUE(orders->DropData(data.get()));
  EXPECT_EQ(orders->Grid->View()->Count(), 1);
}

TEST_F(BrowseLinks, WindowsWithoutARelationOrARecordDoNotLink) {
  TfrBaseBrowse* securities = Open(fSecuritiesAction);
  TfrBaseBrowse* orders = Open(fOrdersAction);
  TfrBaseBrowse* trades = Open(fTradesAction);
  ASSERT_NE(trades, nullptr);
  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0);
  const std::unique_ptr<QMimeData> data(securities->MakeMimeData());

  // No detail of that code under the master: nothing changes.
  trades->DropData(data.get());
  EXPECT_EQ(trades->LinkParams()->Count(), 0);
  EXPECT_EQ(trades->Grid->View()->Count(), 3);
  // The detail dropped onto its master: the detail is no master.
  const std::unique_ptr<QMimeData> back(orders->MakeMimeData());
  securities->DropData(back.get());
  EXPECT_EQ(securities->LinkParams()->Count(), 0);
  // A master without a record to pass on.
  securities->BrowseContext()->GetParams()->Add(S("SECCODE"), S("NONE"));
  ASSERT_EQ(securities->GetCurrent(), nullptr);
  orders->DropData(data.get());
  EXPECT_EQ(orders->LinkParams()->Count(), 0);
  EXPECT_EQ(orders->Grid->View()->Count(), 3);
  // Without relations no window links.
  securities->BrowseContext()->GetParams()->Clear();
  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0);
  TfrBaseBrowse::SetRelationsManager(nullptr);
  orders->DropData(data.get());
  EXPECT_EQ(orders->LinkParams()->Count(), 0);
}

} // namespace
