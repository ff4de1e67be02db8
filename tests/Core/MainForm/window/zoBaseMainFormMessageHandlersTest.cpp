// The exchange's text messages in the colours of the messages window, logged on to the local
// exchange: the drawing handlers the catalogue binds, on a real grid over the session's
// "BCMESSAGES".

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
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

// The checks compare only the low 24 bits, 0xFFFF99 here, because CheckRows hands on pixels with
// the alpha byte masked off.
constexpr QRgb kSentBack = 0xFFFFFF99;

// The local exchange's currency market with a message that the trader MU0001 sent earlier
// (from another workstation: the exchange has it when the session starts).
ExchangeSimOptions MarketWithOwnMessage(const std::string& folder) {
  // The shared market file is copied into the test's own folder and extended there, so other tests
  // go on reading it unchanged. Both streams close as this function returns, so the appended row
  // is on disk before the caller builds an ExchangeSim from the options.
  const std::string market = folder + "/messages.market";
  std::ifstream in(ExchangeSim::DataDir() + "/fx.market");
  std::ofstream out(market);
  // The leading line break puts the new row on a line of its own even when the copied file does
  // not end in one.
  out << in.rdbuf()
      << "\nrow BCMESSAGES MSGNO=2 MSGTIME=070000 FROMUSER=MU0001 URGENCY=N TOUSER=MU0002 "
         "SENTRECV=S MSGTEXT=\"Good morning\"\n";
  ExchangeSimOptions options = FxMarketOptions();
  options.extraConfig = {"market " + market};
  return options;
}

// The colours of a grid of `view` drawn by `action`'s handlers; the pixel of a cell away from
// the current one per record.
template <typename Check>
void CheckRows(TRvsBrowseAction& action, TRvsView* view, const QString& shotName, Check check) {
  // The grid is drawn off a real screenshot, so the view, the colours and the styler's target all
  // have to be in place before Screenshot is taken.
  QWidget shown;
  auto* layout = new QVBoxLayout(&shown);
  auto* grid = new TRvsGrid(&shown);
  layout->addWidget(grid);
  grid->SetView(view);
  TRvsBrowseStyler styler(&action);
  styler.BorrowColors(*action.Colors());
  TVornGridStyleTarget target(grid->DataGrid());
  styler.SetTarget(&target);
  shown.resize(860, 160);
  const QImage shot = Screenshot(shown, shotName);
  ASSERT_FALSE(shot.isNull());
  TCustomRvsGrid& data = grid->DataGrid();
  // Only grid rows 0 to 3 are looked at. With the header among them, at most three records reach
  // `check`, which matters to callers that count the calls.
  for (int row = 0; row < 4; ++row) {
    TRvsRecord* record = data.RecordOf(row);
    if (!record)
      continue; // the header
    const TRect bounds = data.GetActualCellBounds({3, row});
    // The sample is taken at half the cell's width and two pixels below its top edge, to hit the
    // fill rather than the text: a cell from 100 to 180 with its top at 40 is read at (140, 42).
    check(record,
          PixelAt(shot, shown, *grid, QPoint((bounds.Left + bounds.Right) / 2, bounds.Top + 2)) &
              0xFFFFFF);
  }
  // The target is declared after the styler and so is destroyed first; the styler must let go of
  // it before that. The view belongs to the caller and is detached from the grid as well.
  styler.SetTarget(nullptr);
  grid->SetView(nullptr);
}

} // namespace

// A message of the session's own user gets the colours of "SentMessages", the exchange's
// message beside it keeps the grid's.
TEST(MainWindowMessages, OwnMessagesAreDrawnAsSent) {
  // Locals go in reverse order: the exchange first, then the window, and the folder with the logs
  // and the market file last.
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
        // The table may be missing on the first polls. Once it is there the view is selected a
        // single time and kept, so later polls only wait for its count to reach two.
        if (table && !messages)
          messages = table->Select(QString());
        return messages && messages->Count() == 2;
      },
      10000));

  // The cast gives null both for a missing action and for one of another type, so the one
  // assertion below covers both.
  auto* action = dynamic_cast<TRvsBrowseAction*>(
      window.Core->ActionCatalogue()->FindContextAction(QStringLiteral("BCMessages")));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->OnFormat);
  EXPECT_TRUE(action->OnGetText);

  // Counting the calls keeps the test from passing when no record was drawn and no colour was
  // compared.
  int rows = 0;
  CheckRows(*action, messages, QStringLiteral("main-window-messages-sent"),
            [&](TRvsRecord* record, QRgb pixel) {
              ++rows;
              const bool own =
                  VarToStr(record->GetDataN(QStringLiteral("FROMUSER"))).trimmed() == u"MU0001";
              if (own)
                EXPECT_EQ(pixel, kSentBack & 0xFFFFFF);
              else
                EXPECT_NE(pixel, kSentBack & 0xFFFFFF);
            });
  EXPECT_EQ(rows, 2);

  // The session is closed while the exchange still runs, since the exchange is destroyed before
  // the window.
  window.Core->Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
}

// A failed transaction's row of the transaction log gets the colours of "Errors", an accepted
// one keeps the grid's.
TEST(MainWindowMessages, FailedTransactionsAreDrawnAsErrors) {
  TempFolder folder("main-window-translog");
  TMainWindow window;
  ExchangeSim trading{FxMarketOptions()};
  ASSERT_TRUE(
      window.LogOn(trading, folder.Path(), QStringLiteral("MU0001"), QStringLiteral("demo1")));
  TRvsTable* log = window.Core->MainStore()->FindTable(QStringLiteral("SYS_TRANSLOG"));
  ASSERT_NE(log, nullptr);
  // The log may already hold rows from the logon, so the two orders are found by position after
  // them, at `before` and `before + 1`.
  const int before = log->Records()->Count();
  // The order of the two matters: the wait below expects the unknown security's refusal in the
  // first new row and the accepted order in the second.
  for (const char* security : {"NOSUCHSEC", "USD000UTSTOM"}) {
    TRvsParams order;
    order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    order.Add(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(security)));
    order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
    order.Add(QStringLiteral("PRICE"), Variant(92.5));
    order.Add(QStringLiteral("QUANTITY"), Variant(2));
    order.Add(QStringLiteral("HIDDEN"), Variant(0));
    TExecuteRequest request;
    // The request holds only a pointer, so `order` has to live until ExecuteRequest has returned.
    request.Params = &order;
    request.Transaction = QStringLiteral("ORDER");
    ASSERT_TRUE(window.Core->ExecuteRequest(request));
  }
  const auto status = [&](int row) {
    return VarToStr(log->Records()->Records(row)->GetDataN(QStringLiteral("STATUS"))).trimmed();
  };
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        // The count is tested first, so that `status` is not asked for a row that does not exist
        // yet. With `before` at 1 this waits for three rows, then for "N" in row 1 and "Y" in row
        // 2.
        return log->Records()->Count() == before + 2 && status(before) == u"N" &&
               status(before + 1) == u"Y";
      },
      10000));

  auto* action = dynamic_cast<TRvsBrowseAction*>(
      window.Core->ActionCatalogue()->FindContextAction(QStringLiteral("TransLog")));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->OnFormat);
  const TTarvoCustomColors* errors = action->Colors()->Find(QStringLiteral("Errors"));
  ASSERT_NE(errors, nullptr);
  // The expected fill is read from the action's own colours, not fixed here, and is masked like
  // the sampled pixels.
  const QRgb errorBack = errors->ResolvedBackColor() & 0xFFFFFF;
  ASSERT_NE(errorBack, 0u);
  int rows = 0;
  CheckRows(*action, log->Select(QString()), QStringLiteral("main-window-translog-errors"),
            [&](TRvsRecord* record, QRgb pixel) {
              ++rows;
              const bool failed =
                  VarToStr(record->GetDataN(QStringLiteral("STATUS"))).trimmed() == u"N";
              if (failed)
                EXPECT_EQ(pixel, errorBack);
              else
                EXPECT_NE(pixel, errorBack);
            });
  // This holds only while the log fits the rows CheckRows visits: with one header row, `before`
  // can be 1 at most.
  EXPECT_EQ(rows, before + 2);

  window.Core->Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
}
