// A table window that outlives the table it shows (the store freed first, or the table alone):
// the window forgets its view and table, stays usable, and is destroyed without touching
// what the table freed.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

enum class TGone { Store, Table };

class BrowseTableGone : public tt_test::TBrowseDeskTest<::testing::TestWithParam<TGone>> {
 protected:
  void SetUp() override {
    OpenDesk("GONESTORE", QSize(700, 400));
    fTable = fStore->Tables()->Add(S("SECURITIES"));
    fTable->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    fTable->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    fTable->Columns()->Add(S("SHORTNAME"), dtWideString)->SetLength(20);
    fTable->SetPrimaryKey(S("SECBOARD,SECCODE"));
    fTable->Insert({S("TQBR"), S("SBER"), S("Sberbank")});
    fTable->Insert({S("TQBR"), S("GAZP"), S("Gazprom")});
    fTable->Insert({S("EQOB"), S("OFZ1"), S("Bond 1")});
    TRvsTable* book = fStore->Tables()->Add(S("EXT_ORDERBOOK"));
    book->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    book->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    book->Columns()->Add(S("BUYSELL"), dtChars)->SetLength(1);
    book->Columns()->Add(S("PRICE"), dtDouble);
    book->Columns()->Add(S("QUANTITY"), dtInteger);
    book->SetPrimaryKey(S("SECBOARD,SECCODE,BUYSELL,PRICE"));
    book->Insert({S("CETS"), S("USD"), S("B"), 90.5, 10});
    book->Insert({S("CETS"), S("USD"), S("S"), 90.7, 5});
    RegisterFactory(TfrBrowseQuotes::ClassInfo());
  }

  TfrBaseBrowse* Open(const TBaseChildClass& kind = TfrBaseBrowse::ClassInfo(),
                      const char* table = "SECURITIES") {
    TfrBaseBrowse* window =
        OpenWindow(NewAction(S("actSecurities") + QString::number(++fActions), S("Securities"),
                             S(table), {boRowHilight}, S("SECCODE")),
                   kind);
    if (window == nullptr)
      return nullptr;
    ShowSized(window, QSize(600, 320));
    return window;
  }

  // Frees the store with its tables, or the table alone.
  void FreeTable(TGone what) {
    if (what == TGone::Store) {
      delete fStore;
      fStore = nullptr;
    } else {
      delete fTable;
    }
    fTable = nullptr;
  }

  TRvsTable* fTable = nullptr;
};

TEST_P(BrowseTableGone, TheWindowForgetsItsViewAndGoesCleanly) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetDataSet(), nullptr);
  ASSERT_EQ(window->Grid->View(), window->GetDataSet());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));

  FreeTable(GetParam());
  EXPECT_EQ(window->GetDataSet(), nullptr);
  EXPECT_EQ(window->Grid->View(), nullptr);
  EXPECT_EQ(window->Table(), nullptr);
  EXPECT_EQ(window->GetCurrent(), nullptr);

  // Still a window: it paints, answers its caption, saves its layout and reacts to a
  // filter change and an update request without its table.
  window->repaint();
  QApplication::processEvents();
  EXPECT_FALSE(window->PrintableCaption().isNull());
  TXmlDocument saved(S("Layout"));
  window->SaveLayout(saved.DocumentElement(), lmLastUsed);
  window->RequestUpdate();
  window->ValueSetChanged(true, {vstSecs});

  // And then it goes.
  QPointer<TfrBaseBrowse> guard(window);
  fManager.reset();
  EXPECT_TRUE(guard.isNull());
}

TEST_P(BrowseTableGone, AWindowClosedAfterwardsLeavesTheOthersAlone) {
  TfrBaseBrowse* first = Open();
  TfrBaseBrowse* second = Open();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  FreeTable(GetParam());
  first->Frame()->Free();
  EXPECT_EQ(second->GetDataSet(), nullptr);
  second->repaint();
  QApplication::processEvents();
  fManager.reset();
}

// The quotes window shows a table of its own made from the view of its book.
TEST_P(BrowseTableGone, AQuotesWindowLetsGoOfItsBook) {
  auto* window =
      dynamic_cast<TfrBrowseQuotes*>(Open(TfrBrowseQuotes::ClassInfo(), "EXT_ORDERBOOK"));
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetDataSet(), nullptr);
  ASSERT_NE(window->QuotesTable().Quotes(), nullptr);
  ASSERT_NE(window->Grid->View(), window->GetDataSet());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  // A quote row focused: the window's record is the book's row behind it.
  window->Grid->DataGrid().MoveFocusTo({1, 0}, false, 0);
  ASSERT_NE(window->GetCurrent(), nullptr);
  if (GetParam() == TGone::Store) {
    delete fStore;
    fStore = nullptr;
  } else {
    delete fStore->FindTable(S("EXT_ORDERBOOK"));
  }
  EXPECT_EQ(window->GetDataSet(), nullptr);
  EXPECT_EQ(window->GetCurrent(), nullptr);
  window->repaint();
  QApplication::processEvents();
  window->RequestUpdate();
  QPointer<TfrBaseBrowse> guard(window);
  fManager.reset();
  EXPECT_TRUE(guard.isNull());
}

INSTANTIATE_TEST_SUITE_P(FreedFirst, BrowseTableGone, ::testing::Values(TGone::Store, TGone::Table),
                         [](const ::testing::TestParamInfo<TGone>& info) {
                           return std::string(info.param == TGone::Store ? "Store" : "Table");
                         });

} // namespace
