// The order-book window's setup dialog opened on its own page over the book of USD000UTSTOM
// on CETS: the display mode with its preview picture, the book options, the depth the window
// asked for and the security information strips.
#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "tests/Core/Quotes/window/probe/SetupDialogProbe.h"
#include "tests/support/Screenshot.h"

#include <QDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

TEST_F(OrderbookWindow, TheSetupDialogOnTheOrderbookPage) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  RegisterTableSetup();
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  window->SetViewID(fBookRef);
  std::unique_ptr<QDialog> dialog = ShowSetup(window, QStringLiteral("Quotes"));
  ASSERT_NE(dialog, nullptr);
  dialog->resize(640, 560);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  auto* page = dynamic_cast<TfrSetupOrderbook*>(window->PropertySheet());
  ASSERT_NE(page, nullptr);
  auto* client = dialog->findChild<QTabWidget*>(QStringLiteral("Client"));
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->currentWidget()->isAncestorOf(page));
  EXPECT_TRUE(page->ClassicMode->isChecked());
  EXPECT_TRUE(page->Specify->isChecked());
  EXPECT_EQ(page->EditedDepth(), 20);
  EXPECT_FALSE(tt_test::Screenshot(*dialog, QStringLiteral("orderbook-setup-page")).isNull());
  dialog.reset();
}

} // namespace
