// Dropping one table window onto another (offscreen): the relations between the windows'
// actions decide whether the drop links them, and the master passes the values of its
// record into the detail, which then shows only the matching rows.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Shell/zoRelationsManager.h"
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
#include "tests/Core/Browse/BrowseSubclass.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A detail window that puts its own value into the link's condition before it goes out.
class TAdjustingBrowse : public TfrBaseBrowse {
 public:
  using TfrBaseBrowse::TfrBaseBrowse;
  static const TBaseChildClass& ClassInfo() { return BrowseSubclassInfo<TAdjustingBrowse>(); }
  const TBaseChildClass& Class() const override { return ClassInfo(); }
  QString Filled;
  TDetailPeer* Peer = nullptr;

 protected:
  void AdjustLinkFilter(TfrBaseDisplay* source, TRvsParams* filter, TDetailPeer* peer) override {
    (void)source;
    Peer = peer;
    if (TRvsParam* code = filter->Find(S("SECCODE"))) {
      Filled = code->Value().AsString();
      code->SetValue(S("GAZP"));
    }
  }
};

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

  TfrBaseBrowse* Open(TRvsBrowseAction* action,
                      const TBaseChildClass& kind = TfrBaseBrowse::ClassInfo()) {
    TfrBaseBrowse* window = OpenWindow(action, kind);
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

// The detail sees the link's condition as the master filled it and may change it before it
// filters the detail.
TEST_F(BrowseLinks, TheDetailAdjustsTheLinkBeforeItApplies) {
  TfrBaseBrowse* securities = Open(fSecuritiesAction);
  auto* orders =
      dynamic_cast<TAdjustingBrowse*>(Open(fOrdersAction, TAdjustingBrowse::ClassInfo()));
  ASSERT_NE(orders, nullptr);
  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0); // SBER
  const std::unique_ptr<QMimeData> data(securities->MakeMimeData());
  EXPECT_TRUE(orders->DropData(data.get()));
  EXPECT_EQ(orders->Filled, S("SBER"));
  ASSERT_NE(orders->Peer, nullptr);
  EXPECT_EQ(orders->Peer->Code(), orders->LayoutCode());
  EXPECT_EQ(orders->LinkParams()->Find(S("SECCODE"))->Value().AsString(), S("GAZP"));
  EXPECT_EQ(orders->Grid->View()->Count(), 1);
}

// The firm filter's check of the main window: the link from its firm master stands only
// for the records it accepts; links from other masters are not asked about.
class TFirmsOf : public IFirmMasterCheck {
 public:
  TMasterPeer* FirmMaster = nullptr;
  QString Accepted;
  mutable int Asked = 0;
  bool IsFirmMaster(const TMasterPeer* master) const override { return master == FirmMaster; }
  bool AcceptsFirmLink(TRvsRecord* record) const override {
    ++Asked;
    return record != nullptr && record->GetDataN(S("SECCODE")).AsString() == Accepted;
  }
};

TEST_F(BrowseLinks, TheFirmMasterLinksOnlyTheRecordsTheMainWindowAccepts) {
  TfrBaseBrowse* securities = Open(fSecuritiesAction);
  TfrBaseBrowse* orders = Open(fOrdersAction);
  ASSERT_NE(orders, nullptr);
  TFirmsOf firms;
  firms.Accepted = S("SBER");
  TfrBaseBrowse::SetFirmMasterCheck(&firms);
  struct TRestore {
    ~TRestore() { TfrBaseBrowse::SetFirmMasterCheck(nullptr); }
  } restore;

  // Not the firm master: not asked.
  securities->Grid->DataGrid().MoveFocusTo({0, 0}, true, 0); // GAZP
  std::unique_ptr<QMimeData> data(securities->MakeMimeData());
  EXPECT_TRUE(orders->DropData(data.get()));
  EXPECT_EQ(firms.Asked, 0);
  EXPECT_EQ(orders->Grid->View()->Count(), 1);

  firms.FirmMaster = fRelations->FindMaster(securities->GetContext().get());
  ASSERT_NE(firms.FirmMaster, nullptr);
  orders->LinkParams()->Clear();
  ASSERT_EQ(orders->Grid->View()->Count(), 3);
  orders->DropData(data.get());
  EXPECT_GT(firms.Asked, 0);
  EXPECT_EQ(orders->LinkParams()->Count(), 0);
  EXPECT_EQ(orders->Grid->View()->Count(), 3);

  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0); // SBER
  data.reset(securities->MakeMimeData());
  EXPECT_TRUE(orders->DropData(data.get()));
  EXPECT_EQ(orders->Grid->View()->Count(), 2);
}

// Two windows of one kind are numbered ("ORDERS: 1", "ORDERS: 2"); an explicit link sets the
// parameter of the one dropped onto, which then is a window of its own: neither is numbered.
TEST_F(BrowseLinks, AnExplicitLinkTakesTheWindowOutOfTheNumbering) {
  TRvsBrowseAction* trades = Action("ORDERS", "ORDERNO");
  trades->Params()->Put(S("SECCODE"), S("GAZP"));
  fRelations->RegisterRelation(fSecuritiesAction, S("SECCODE"), trades, S("SECCODE"), rkExplicit,
                               {});
  TfrBaseBrowse* securities = Open(fSecuritiesAction);
  TfrBaseBrowse* first = Open(trades);
  TfrBaseBrowse* second = Open(trades);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(first->InstanceIndex(), 1);
  EXPECT_EQ(second->InstanceIndex(), 2);

  securities->Grid->DataGrid().MoveFocusTo({0, 1}, true, 0); // SBER
  const std::unique_ptr<QMimeData> data(securities->MakeMimeData());
  ASSERT_EQ(second->Grid->View()->Count(), 1);
  EXPECT_TRUE(second->DropData(data.get()));
  EXPECT_EQ(second->BrowseContext()->GetParams()->Find(S("SECCODE"))->Value().AsString(),
            S("SBER"));
  EXPECT_EQ(second->Grid->View()->Count(), 2);
  EXPECT_EQ(first->InstanceIndex(), 0);
  EXPECT_EQ(second->InstanceIndex(), 0);

  // An implicit link leaves the numbering as it was.
  TfrBaseBrowse* third = Open(fOrdersAction);
  TfrBaseBrowse* fourth = Open(fOrdersAction);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(third->InstanceIndex(), 1);
  EXPECT_EQ(fourth->InstanceIndex(), 2);
  EXPECT_TRUE(third->DropData(data.get()));
  EXPECT_EQ(third->Grid->View()->Count(), 2);
  EXPECT_EQ(third->InstanceIndex(), 1);
  EXPECT_EQ(fourth->InstanceIndex(), 2);
}

} // namespace
