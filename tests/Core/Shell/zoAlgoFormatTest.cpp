// The algorithmic-order status pictures by letter, beside the ordinary order's, and their
// registration by name.

#include "Core/Renderers/zoAlgoFormat.h"

#include "Core/Renderers/zoRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Holds a one-column table, so the status letter is the whole content of a row and Row needs
// nothing but that letter. The table member comes before the column pointer, which the constructor
// obtains from the table.
struct TStatusTable {
  TRvsTable table{QStringLiteral("ALGO_ORDERS")};
  TRvsColumn* status;
  TStatusTable() {
    status = table.Columns()->Add(QStringLiteral("ID"), dtString);
    status->SetLength(1);
  }
  TRvsRecord* Row(const char* letter) { return table.Insert({QString::fromLatin1(letter)}); }
};

TEST(AlgoRenderers, PicturesByLetter) {
  TStatusTable data;
  TAlgoOrderStatusRenderer order;
  TAlgoIterStatusRenderer iteration;
  TOrderStatusRenderer plain;
  struct TCase {
    const char* Letter;
    int Order;
    int Iteration;
  };
  // -1 marks the ordinary order's picture.
  const TCase cases[] = {{"I", 5, -1},  {"L", 26, 26}, {"P", -1, 5},  {"O", -1, -1}, {"M", -1, -1},
                         {"W", -1, -1}, {"E", -1, -1}, {"Z", -1, -1}, {"", -1, -1}};
  // The ordinary renderer is asked for the same row each time, so a -1 entry follows whatever it
  // draws. For "P" the order renderer must agree with it while the iteration renderer must answer
  // 5; for "I" the roles are swapped.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Letter);
    TRvsRecord* row = data.Row(c.Letter);
    const int ordinary = plain.GetImageIndex(data.status, row);
    EXPECT_EQ(order.GetImageIndex(data.status, row), c.Order < 0 ? ordinary : c.Order);
    EXPECT_EQ(iteration.GetImageIndex(data.status, row), c.Iteration < 0 ? ordinary : c.Iteration);
  }
  // "O" is the ordinary active order's picture, not an algorithmic one.
  EXPECT_EQ(order.GetImageIndex(data.status, data.Row("O")), 2);
}

TEST(AlgoRenderers, RegisteredUnderTheirNames) {
  RegisterAlgoRenderers();
  // As<> tests the class as well as the name, so a renderer registered under the wrong name fails
  // here.
  EXPECT_TRUE(FindRenderer(QStringLiteral("AlgoOrderStatus")).As<TAlgoOrderStatusRenderer>());
  EXPECT_TRUE(FindRenderer(QStringLiteral("AlgoIterationStatus")).As<TAlgoIterStatusRenderer>());
}

} // namespace
