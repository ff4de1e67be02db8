// The found-securities window on a real desktop (offscreen): one window per market, shown
// again with the new search text; always on top; no value-set commands in its menu.
#include "Core/Browse/zoFoundSecuritiesFrameWindow.h"

#include "Core/Browse/zoFoundSecuritiesFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class FoundSecurities : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    OpenDesk("FOUNDSTORE");
    TRvsTable* found = fStore->Tables()->Add(S("SECURITIES"));
    found->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    found->SetPrimaryKey(S("SECCODE"));
    for (const char* code : {"SBER", "SBERP", "GAZP"})
      found->Insert({S(code)});
    TfrFoundSecsBrowse::SetMarketSource([this] { return fMarket; });
    fAction = NewAction(S("actFoundSecurities"), S("Found securities"), S("SECURITIES"),
                        {boRowHilight}, S("SECCODE"));
    auto* group = new TRvsActionGroup(&fOwner);
    for (const char* name : {"actBuy", "actEditValueSets", "UseValueSets"}) {
      auto* item = new TCustomAction(&fOwner);
      item->SetName(S(name));
      item->SetCaption(S(name));
      group->Items()->Add(item);
    }
    fAction->SetActions(group);
  }
  void TearDown() override {
    fManager.reset();
    TfrFoundSecsBrowse::SetMarketSource(nullptr);
    TfrFoundSecsBrowse::ForgetFrame();
    CloseDesk();
  }

  // The main window's search: the result window with `text` as "SECCODE".
  TfrFoundSecsBrowse* Search(const char* text) {
    const InterfacePtr<IRvsContext> context = fAction->Prepare();
    context->GetParams()->Add(S("SECCODE"), S(text));
    OpenWindow(context, TfrFoundSecsBrowse::ClassInfo());
    return dynamic_cast<TfrFoundSecsBrowse*>(
        TFoundSecuritiesInstances::Instance().Find(TfrFoundSecsBrowse::PresentMarket()));
  }
  // The sheets' own memory of the windows closed on them.
  void ForgetClosedWindows() {
    TZOBoard* board = fManager->ActiveBoard();
    for (int i = 0; i < board->Count(); ++i)
      static_cast<TZOLayer*>(board->Item(i))->Storage().RemoveChildren();
  }
  static QString SecCode(TfrFoundSecsBrowse* window) {
    const TRvsParam* param = window->BrowseContext()->GetParams()->Find(S("SECCODE"));
    return param != nullptr ? param->Value().AsString() : QString();
  }

  TRvsBrowseAction* fAction = nullptr;
  TRvsMarketType fMarket = TRvsMarketType(1);
};

TEST_F(FoundSecurities, ASecondSearchOnTheMarketReusesTheWindow) {
  TfrFoundSecsBrowse* first = Search("SBER");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Class().Behaviour.Contains(cbAlwaysOnTop));
  EXPECT_EQ(first->Market(), mktAnything);
  EXPECT_EQ(SecCode(first), S("SBER"));
  EXPECT_EQ(first->Grid->View()->Count(), 1);

  TfrFoundSecsBrowse* again = Search("GAZP");
  EXPECT_EQ(again, first);
  EXPECT_EQ(SecCode(first), S("GAZP"));
  EXPECT_EQ(first->Grid->View()->Count(), 1);
  first->UpdateContext(S("SBERP"));
  EXPECT_EQ(SecCode(first), S("SBERP"));

  // Another market has a window of its own; closing one frees only its entry.
  fMarket = TRvsMarketType(2);
  TfrFoundSecsBrowse* other = Search("SBER");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->MarketType(), TRvsMarketType(2));
  other->Frame()->Free();
  EXPECT_EQ(TFoundSecuritiesInstances::Instance().Find(TRvsMarketType(2)), nullptr);
  EXPECT_EQ(TFoundSecuritiesInstances::Instance().Find(TRvsMarketType(1)), first);
}

TEST_F(FoundSecurities, TheMenuHasNoValueSetCommands) {
  TfrFoundSecsBrowse* window = Search("SBER");
  ASSERT_NE(window, nullptr);
  QStringList texts;
  for (QAction* item : window->ContentMenu->actions())
    texts.append(item->text());
  EXPECT_TRUE(texts.contains(S("actBuy")));
  EXPECT_FALSE(texts.contains(S("actEditValueSets")));
  EXPECT_FALSE(texts.contains(S("UseValueSets")));
}

// The result window opens where the last one closed, as large as it was, also where the
// sheet keeps no layout of it (the desktop's own memory of closed windows is cleared here);
// before any closed, the desktop places it as any other window.
TEST_F(FoundSecurities, ANewWindowTakesTheFrameOfTheLastOneClosed) {
  TfrFoundSecsBrowse* first = Search("SBER");
  ASSERT_NE(first, nullptr);
  const TRect placed = first->Frame()->NormalRect();
  EXPECT_FALSE(placed.IsEmpty());
  const TRect moved{120, 90, 120 + 430, 90 + 210};
  ASSERT_NE(placed, moved);
  first->Frame()->SetBounds(moved);
  first->Frame()->Free();
  EXPECT_EQ(TfrFoundSecsBrowse::RememberedFrame(), moved);
  ForgetClosedWindows();

  TfrFoundSecsBrowse* second = Search("GAZP");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Frame()->NormalRect(), moved);
  EXPECT_EQ(SecCode(second), S("GAZP"));

  // Forgotten, the next window is placed by the desktop again.
  second->Frame()->Free();
  ForgetClosedWindows();
  TfrFoundSecsBrowse::ForgetFrame();
  TfrFoundSecsBrowse* third = Search("SBER");
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third->Frame()->NormalRect(), moved);
}

} // namespace
