// The exchange's text messages in the colours of the messages window, logged on to the local
// exchange: the drawing handlers the catalogue binds, on a real grid over the session's
// "BCMESSAGES".

#include "tests/Core/MainWindow/MainWindowFixture.h"

#include "Core/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>

using namespace tt_test;

namespace {

constexpr QRgb kSentBack = 0xFFFFFF99;

// The local exchange's currency market with a message that the trader MU0001 sent earlier
// (from another workstation: the exchange has it when the session starts).
ExchangeSimOptions MarketWithOwnMessage(const std::string& folder) {
  const std::string market = folder + "/messages.market";
  std::ifstream in(ExchangeSim::DataDir() + "/fx.market");
  std::ofstream out(market);
  out << in.rdbuf()
      << "\nrow BCMESSAGES MSGNO=2 MSGTIME=070000 FROMUSER=MU0001 URGENCY=N TOUSER=MU0002 "
         "SENTRECV=S MSGTEXT=\"Good morning\"\n";
  ExchangeSimOptions options = FxMarketOptions();
  options.extraConfig = {"market " + market};
  return options;
}

} // namespace

// A message of the session's own user gets the colours of "SentMessages", the exchange's
// message beside it keeps the grid's.
TEST(MainWindowMessages, OwnMessagesAreDrawnAsSent) {
  TempFolder folder("main-window-messages");
  TMainWindow window;
  ExchangeSim trading{MarketWithOwnMessage(folder.Path())};
  ASSERT_TRUE(
      window.LogOn(trading, folder.Path(), QStringLiteral("MU0001"), QStringLiteral("demo1")));
  window.Core->Ulso()->LoadTable(QStringLiteral("BCMESSAGES"), nullptr, false, TTarvoJobDoneEvent(),
                                 tltLoad, 0);
  TRvsView* messages = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        TRvsTable* table = window.Core->MainStore()->FindTable(QStringLiteral("BCMESSAGES"));
        if (table && !messages)
          messages = table->Select(QString());
        return messages && messages->Count() == 2;
      },
      10000));

  auto* action = dynamic_cast<TRvsBrowseAction*>(
      window.Core->ActionCatalogue()->FindContextAction(QStringLiteral("BCMessages")));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->OnFormat);
  EXPECT_TRUE(action->OnGetText);

  QWidget shown;
  auto* layout = new QVBoxLayout(&shown);
  auto* grid = new TRvsGrid(&shown);
  layout->addWidget(grid);
  grid->SetView(messages);
  TRvsBrowseStyler styler(action);
  styler.BorrowColors(*action->Colors());
  TVornGridStyleTarget target(grid->DataGrid());
  styler.SetTarget(&target);
  shown.resize(860, 160);

  const QImage shot = Screenshot(shown, QStringLiteral("main-window-messages-sent"));
  ASSERT_FALSE(shot.isNull());
  TCustomRvsGrid& data = grid->DataGrid();
  int checked = 0;
  for (int row = 0; row < 4; ++row) {
    TRvsRecord* record = data.RecordOf(row);
    if (!record)
      continue; // the header
    const bool own = VarToStr(record->GetDataN(QStringLiteral("FROMUSER"))).trimmed() == u"MU0001";
    // A cell away from the current one.
    const TRect bounds = data.GetActualCellBounds({3, row});
    const QRgb pixel =
        PixelAt(shot, shown, *grid, QPoint((bounds.Left + bounds.Right) / 2, bounds.Top + 2));
    SCOPED_TRACE(row);
    if (own)
      EXPECT_EQ(pixel & 0xFFFFFF, kSentBack & 0xFFFFFF);
    else
      EXPECT_NE(pixel & 0xFFFFFF, kSentBack & 0xFFFFFF);
    ++checked;
  }
  EXPECT_EQ(checked, 2);

  styler.SetTarget(nullptr);
  grid->SetView(nullptr);
  window.Core->Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
}
