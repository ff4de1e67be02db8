// The table window over the session facade and the local exchange's currency market: an
// ORDERS window (of the user holding the resting orders) loads its table through the executor and
// follows the exchange's refreshes; a window opened while disconnected asks nothing and keeps view
// id 0.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/frames/BrowseSessionFixture.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

struct TBrowseSession : TBrowseSessionFixture {
  TBrowseSession() : TBrowseSessionFixture("browse") {}

  TfrBaseBrowse* OpenOrders(TRvsBrowseOptions options = {boLateBinding}) {
    return OpenBrowse(QStringLiteral("actOrders"), QStringLiteral("Orders"),
                      QStringLiteral("ORDERS"), options);
  }
};

TEST(BrowseSession, OrdersWindowLoadsAndFollowsRefreshes) {
  TBrowseSession s;
  ASSERT_TRUE(s.Connect());
  s.manager->StartSessionTimer(50);
  TfrBaseBrowse* window = s.OpenOrders();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Table(), nullptr);
  EXPECT_TRUE(window->LoadedFromSession());
  EXPECT_NE(window->GetViewID(), 0);
  // The exchange's resting orders arrive in the window's view.
  ASSERT_TRUE(PumpUntil([&] { return window->Grid->View()->Count() >= 6; }));
  const int resting = window->Grid->View()->Count();
  // The desktop's periodic update brings the count into the caption.
  window->RequestUpdate();
  EXPECT_TRUE(window->Caption().startsWith(QString::number(resting) + QStringLiteral(" - ")))
      << window->Caption().toStdString();
  // An own order comes with the refreshes, and the window follows.
  TRvsParams order;
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  order.Add(QStringLiteral("PRICE"), Variant(92.5));
  order.Add(QStringLiteral("QUANTITY"), Variant(3));
  order.Add(QStringLiteral("HIDDEN"), Variant(0));
  s.manager->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return window->Grid->View()->Count() > resting; }));
}

TEST(BrowseSession, DisconnectedWindowAsksNothing) {
  TBrowseSession s;
  // Before any session: the table is not known yet, the late-bound window stays empty.
  TfrBaseBrowse* early = s.OpenOrders();
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->Table(), nullptr);
  EXPECT_EQ(early->GetViewID(), 0);
  // After a session ended, the table is there but nothing is asked of the exchange.
  ASSERT_TRUE(s.Connect());
  s.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return s.manager->State() != 4; }));
  TfrBaseBrowse* window = s.OpenOrders();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Table(), nullptr);
  EXPECT_EQ(window->GetViewID(), 0);
  EXPECT_FALSE(window->LoadedFromSession());
  ASSERT_NE(window->GetDataSet(), nullptr);
}

} // namespace
