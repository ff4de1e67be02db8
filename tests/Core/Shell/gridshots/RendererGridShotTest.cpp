// A data grid with a column per renderer, as a table window shows orders: status pictures,
// buy/sell colours, urgency marks, coloured changes, balance bars and check marks.

#include "Core/Renderers/kqRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace {

// A table of one-letter codes whose column "ID" every key-reading renderer reads; each grid
// of the shot shows it under one renderer.
struct TCodes {
  // The four pointers below point at columns held by this table, so they are good for as long as
  // it lives.
  TRvsTable table{QStringLiteral("CODES")};
  TRvsColumn* id;
  TRvsColumn* change;
  TRvsColumn* balance;
  TRvsColumn* quantity;
  TCodes() {
    id = table.Columns()->Add(QStringLiteral("ID"), dtString);
    id->SetLength(1);
    change = table.Columns()->Add(QStringLiteral("CHANGE"), dtDouble);
    balance = table.Columns()->Add(QStringLiteral("BALANCE"), dtInt64);
    quantity = table.Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
  }
};

} // namespace

TEST(RendererGridShot, EveryRendererInARealGrid) {
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  SetSharedImageList(CreateRenderImageList());
  RegisterBuiltInRenderers();
  RegisterKqRenderers();
  // The renderers ask this hook for a code's colours. It answers for B and S and returns false for
  // others, so the X row of the BuySell grid keeps its ordinary colours.
  KqRenderServices().EntryColors = [](QChar entry, TArgbColor& background, TArgbColor& text) {
    if (entry != u'B' && entry != u'S')
      return false;
    background = entry == u'B' ? 0xFFB4E6B4 : 0xFFF5B4B4;
    text = 0xFF000000;
    return true;
  };

  struct TLine {
    const char* renderer;
    const char* codes;
  };
  const TLine lines[] = {{"OrderStatus", "OMWEQSZ"}, {"BuySell", "BSX"},    {"Urgency", "UN"},
                         {"CheckMark", "ACI"},       {"EntryStatus", "YN"}, {"RtdeStatus", "ACF"}};
  QWidget window;
  window.resize(900, 720);
  // Each TCodes lives on the heap because its balance renderer is given the table's address.
  // Growing the vector moves the pointers, not the tables.
  std::vector<std::unique_ptr<TCodes>> tables;
  std::vector<std::unique_ptr<TRvsGrid>> grids;
  int top = 0;
  for (const TLine& line : lines) {
    auto codes = std::make_unique<TCodes>();
    codes->id->SetRenderer(FindRenderer(QString::fromLatin1(line.renderer)));
    codes->id->SetDisplayLabel(QString::fromLatin1(line.renderer));
    codes->change->SetRenderer(FindRenderer(QStringLiteral("PlusMinus")));
    // The other renderers come from the registry by name, but a balance renderer is tied to one
    // table and its quantity column, so each table needs its own.
    codes->balance->SetRenderer(
        MakeInterface<TBalanceRenderer>(&codes->table, codes->quantity, true));
    codes->quantity->SetRenderer(FindRenderer(QStringLiteral("Quantity")));
    const QString letters = QString::fromLatin1(line.codes);
    // Changes cycle through plus, minus and zero, while the balance counts up against a fixed
    // quantity of 3. Row 0 has no bar, row 1 fills a third and row 2 two thirds; from row 4 on the
    // balance exceeds the quantity and no bar is drawn.
    for (qsizetype i = 0; i < letters.size(); ++i)
      codes->table.Insert({QString(letters[i]),
                           i % 3 == 0   ? 2.5
                           : i % 3 == 1 ? -1.25
                                        : 0.0,
                           int64_t(i), int64_t(3)});
    auto grid = std::make_unique<TRvsGrid>(&window);
    grid->SetView(codes->table.Select(QString()));
    // Room for a header and 18 pixels a row: seven codes give 22 + 126 = 148, so the second grid
    // starts at 152.
    const int height = 22 + int(letters.size()) * 18;
    grid->setGeometry(0, top, 900, height);
    top += height + 4;
    tables.push_back(std::move(codes));
    grids.push_back(std::move(grid));
  }
  const QImage shot = tt_test::Screenshot(window, QStringLiteral("renderers-in-grid"));
  EXPECT_FALSE(shot.isNull());

  // Grids go before the tables whose records they show, and before the window, which would
  // otherwise delete its child grids itself.
  grids.clear();
  tables.clear();
  // Hooks, registry and image list are global, so they are emptied for whichever test runs next in
  // the process.
  KqRenderServices() = {};
  ClearRenderers();
  SetSharedImageList(nullptr);
}
