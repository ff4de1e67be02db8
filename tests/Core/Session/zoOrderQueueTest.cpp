// Own-order books against a recomputation from the whole orders table, over random
// sequences of new orders, partial fills, withdrawals, price changes and other users' orders.

#include "Core/Session/zoOrderQueue.h"

#include "Core/Session/zoTarvoError.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Holds the three tables the tests share, with the columns added in the constructor. Members are
// initialised in the order they are declared, so the store has to stay above the table pointers
// that are taken from it.
struct TBookStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  TRvsTable* book = store.Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
  }
  TBookStore() {
    // Prices go into rows as Variants made from TFixed, so this type is registered before the
    // first row with a price is inserted.
    RegisterFixedVariantType();
    Chars(secs, "SECBOARD", 4);
    Chars(secs, "SECCODE", 12);
    secs->Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
    secs->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    // The lot sizes 10 and 1 are repeated by hand in the recomputation of the random test; a
    // change here has to be made there too.
    secs->Insert({QStringLiteral("TQBR"), QStringLiteral("SBER"), 10});
    secs->Insert({QStringLiteral("TQBR"), QStringLiteral("GAZP"), 1});
    // Rows are inserted by position, so this order of columns is the order of values in the tests:
    // number, user, board, code, status, side, price, balance. A column put in the middle would
    // shift them all.
    orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
    Chars(orders, "USERID", 12);
    Chars(orders, "SECBOARD", 4);
    Chars(orders, "SECCODE", 12);
    Chars(orders, "STATUS", 1);
    Chars(orders, "BUYSELL", 1);
    orders->Columns()->Add(QStringLiteral("PRICE"), dtFixed);
    orders->Columns()->Add(QStringLiteral("BALANCE"), dtInteger);
    orders->SetPrimaryKey(QStringLiteral("ORDERNO"));
    Chars(book, "SECBOARD", 4);
    Chars(book, "SECCODE", 12);
    Chars(book, "BUYSELL", 1);
    book->Columns()->Add(QStringLiteral("PRICE"), dtFixed);
    book->Columns()->Add(QStringLiteral("MYORDERS"), dtInteger);
    book->Columns()->Add(QStringLiteral("VOLUME"), dtInt64);
    // Unlike the other two tables the book gets no primary key. Its first four columns say which
    // level a row stands for, and the last three are what FillOwnOrders writes.
    book->Columns()->Add(QStringLiteral("VALUE"), dtFixed);
  }
};

using TKey = std::tuple<QString, QString, int, QString>; // board, code, side, price text
// Prices equal as decimals ("100.5" and "100.50") are one level.
QString Canon(const TFixed& price) {
  // Going through a double with four decimals is enough for the random test, whose prices have at
  // most two. Prices that differ further down would fall together: 1.00001 and 1.00002 both give
  // "1.0000".
  return QString::number(double(price), 'f', 4);
}

// A key missing from the map starts from these defaults, so the first order of a level is added to
// an empty sum.
struct TSum {
  int number = 0;
  int64_t quantity = 0;
  TFixed value;
};

// Books are updated one change at a time, while the expected levels are summed once from the final
// rows, so an error made at some step and never undone shows up as a difference at the end. The
// seed in the trace is enough to repeat a failing run.
TEST(OwnOrderBooks, LevelsMatchARecomputationOverRandomChanges) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    TBookStore s;
    TOrderBooks books(s.secs, s.orders, s.book);
    books.SetUserID(QStringLiteral("ME"));
    std::mt19937 random(seed);
    // Gives 0 to n-1, and n must not be 0. The plain remainder is used, which gives the same
    // numbers for a seed on every platform; the results of the standard distributions may differ
    // between libraries.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* codes[] = {"SBER", "GAZP"};
    // The first two are one price in two spellings, so a new order or a price change can meet an
    // existing level under the other spelling.
    const char* prices[] = {"100.5", "100.50", "101", "99.25"};
    int next = 1;
    for (int step = 0; step < 300; ++step) {
      const int live = s.orders->Records()->Count();
      // With no orders yet, a new one is forced, which also keeps pick(live) below from being
      // called with 0.
      const int action = live == 0 ? 0 : pick(5);
      if (action == 0) { // a new order, the user's or another's
        // Values in a braced list are evaluated from left to right, so the random draws come in a
        // fixed order and a seed keeps its meaning across compilers. One order in four on average
        // belongs to the other user, and balances start between 1 and 50.
        TRvsRecord* row = s.orders->Insert(
            {next++, QString::fromLatin1(pick(4) == 0 ? "OTHER" : "ME"), QStringLiteral("TQBR"),
             QString::fromLatin1(codes[pick(2)]), QStringLiteral("O"),
             QString::fromLatin1(pick(2) ? "B" : "S"),
             Variant(TFixed::Parse(QString::fromLatin1(prices[pick(4)]))), 1 + pick(50)});
        books.Update(true, row);
        continue;
      }
      // Rows are never deleted, so the pick may hit another user's order or one already filled or
      // withdrawn. Changes to such rows must leave the user's levels as they are.
      auto* row = static_cast<TRvsRecord*>(s.orders->Records()->GetItem(pick(live)));
      const int balance = int(row->GetDataN(QStringLiteral("BALANCE")).AsInteger());
      row->Edit();
      switch (action) {
      case 1: // partial or complete fill
        // A filled order has balance 0, and pick(0) would divide by zero. For a balance of 7, a
        // fill of 3 leaves 4 and the status as it was, and a fill of 7 leaves 0 with status M.
        if (balance > 0) {
          const int filled = 1 + pick(balance);
          row->SetDataN(QStringLiteral("BALANCE"), balance - filled);
          if (filled == balance)
            row->SetDataN(QStringLiteral("STATUS"), QStringLiteral("M"));
        }
        break;
      case 2: // withdrawal
        // The balance is left as it was, so the status alone has to take the order out of its
        // level.
        row->SetDataN(QStringLiteral("STATUS"), QStringLiteral("W"));
        break;
      case 3: // price change
        // The price drawn may be the old one or its other spelling, in which case the order stays
        // at its level.
        row->SetDataN(QStringLiteral("PRICE"),
                      Variant(TFixed::Parse(QString::fromLatin1(prices[pick(4)]))));
        break;
      // Posting a row without a change checks that an order already counted is not counted a
      // second time.
      default: // the same row again, unchanged
        break;
      }
      // The row is posted before the books are told, and the flag is false because the order has
      // been reported before.
      row->Post();
      books.Update(false, row);
    }

    std::map<TKey, TSum> expected;
    for (int i = 0; i < s.orders->Records()->Count(); ++i) {
      auto* row = static_cast<TRvsRecord*>(s.orders->Records()->GetItem(i));
      const int balance = int(row->GetDataN(QStringLiteral("BALANCE")).AsInteger());
      // An order counts towards a level while it is the user's, has status O and has something
      // left.
      if (row->GetDataN(QStringLiteral("USERID")).AsString() != QLatin1String("ME") ||
          row->GetDataN(QStringLiteral("STATUS")).AsString() != QLatin1String("O") || balance <= 0)
        continue;
      const QString code = row->GetDataN(QStringLiteral("SECCODE")).AsString();
      const TFixed price(row->GetDataN(QStringLiteral("PRICE")));
      // Sides are coded 0 for a purchase and 1 for a sale here and as int(side) in the actual map
      // below, so the two maps agree only while odBuy is 0 and odSell is 1.
      TSum& sum = expected[{
          QStringLiteral("TQBR"), code,
          row->GetDataN(QStringLiteral("BUYSELL")).AsString() == QLatin1String("S") ? 1 : 0,
          Canon(price)}];
      sum.number += 1;
      sum.quantity += balance;
      // Value is price times balance times lot size: 3 lots of SBER at 100.5 give 100.5 * 3 * 10 =
      // 3015, and the same of GAZP give 301.5.
      sum.value += price * TFixed(balance) * TFixed(code == QLatin1String("SBER") ? 10 : 1);
    }
    std::map<TKey, TSum> actual;
    for (int b = 0; b < books.Count(); ++b) {
      TOrderBook* book = books.GetByIndex(b);
      for (TOrderDirection side : {odBuy, odSell}) {
        TOrderQueue& queue = book->Orders(side);
        for (int l = 0; l < queue.Count(); ++l) {
          const TOrderQueueLevel& level = queue.GetLevel(l);
          // A level whose last order has gone must be removed from the queue, not kept with a
          // count of zero.
          EXPECT_GT(level.Number, 0);
          if (l > 0) {
            // Prices rise strictly on both sides, purchases included. Being strict, this also
            // shows that no price has two levels, which the map below would hide by overwriting
            // the first.
            EXPECT_LT(CompareFixed(queue.GetLevel(l - 1).Price, level.Price), 0);
          }
          actual[{book->SecBoard(), book->SecCode(), int(side), Canon(level.Price)}] = {
              level.Number, level.Quantity, level.Value};
        }
      }
    }
    // Equal sizes together with every expected key being found below mean that the books hold no
    // level beyond the expected ones.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [key, sum] : expected) {
      const auto it = actual.find(key);
      ASSERT_NE(it, actual.end()) << std::get<3>(key).toStdString();
      EXPECT_EQ(it->second.number, sum.number);
      EXPECT_EQ(it->second.quantity, sum.quantity);
      EXPECT_EQ(it->second.value, sum.value);
    }

    // Each book row shows the user's level at its price, or nothing.
    for (const auto& [key, sum] : expected) {
      TRvsRecord* bookRow = s.book->Insert({std::get<0>(key), std::get<1>(key),
                                            QString::fromLatin1(std::get<2>(key) ? "S" : "B"),
                                            Variant(TFixed::Parse(std::get<3>(key))),
                                            Variant::Null(), Variant::Null(), Variant::Null()});
      books.FillOwnOrders(bookRow);
      EXPECT_EQ(bookRow->GetDataN(QStringLiteral("MYORDERS")).AsInteger(), sum.number);
      EXPECT_EQ(bookRow->GetDataN(QStringLiteral("VOLUME")).AsInt64(), sum.quantity);
      EXPECT_EQ(TFixed(bookRow->GetDataN(QStringLiteral("VALUE"))), sum.value);
    }
    // No order is ever placed at price 1, so there is no level for this row. MYORDERS starts at 5
    // to show that a count left from before is set to null, not just left alone.
    TRvsRecord* empty =
        s.book->Insert({QStringLiteral("TQBR"), QStringLiteral("SBER"), QStringLiteral("B"),
                        Variant(TFixed::Parse("1")), 5, Variant::Null(), Variant::Null()});
    books.FillOwnOrders(empty);
    EXPECT_TRUE(empty->GetIsNullN(QStringLiteral("MYORDERS")));
  }
}

// The updates run on one queue in turn: two are refused while it is empty, one is accepted, and
// the last is refused against the level that the accepted one made.
TEST(OwnOrderBooks, InconsistentLevelsAreRefused) {
  TOrderQueue queue(odBuy);
  TOrderUpdateEvent e;
  e.SecBoard = QStringLiteral("TQBR");
  e.SecCode = QStringLiteral("SBER");
  e.Price = TFixed::Parse(QStringLiteral("10"));
  e.NumDelta = -1;
  e.QtyDelta = -5;
  EXPECT_EQ(tt_test::ErrorText<EJxtError>([&] { queue.Apply(e); }),
            "Negative number adding to TOrderQueue: update(->) B TQBRSBER, price=10, actTime=, "
            "num=-1, qty=-5, value=0.00");
  // One order more with no quantity is refused as well, since a level cannot have an order that
  // holds nothing.
  e.NumDelta = 1;
  e.QtyDelta = 0;
  EXPECT_EQ(tt_test::ErrorText<EJxtError>([&] { queue.Apply(e); }),
            "Num-Qty mismatch adding to TOrderQueue: update(->) B TQBRSBER, price=10, actTime=, "
            "num=1, qty=0, value=0.00");
  e.QtyDelta = 5;
  queue.Apply(e);
  // The level holds 1 order and 5 lots, so this would leave 1 - 2 = -1 orders and 5 - 5 = 0 lots.
  // The message shows these results, not the deltas, unlike the two messages above.
  e.NumDelta = -2;
  e.QtyDelta = -5;
  EXPECT_EQ(tt_test::ErrorText<EJxtError>([&] { queue.Apply(e); }),
            "Negative number updating TOrderQueue: update(->) B TQBRSBER, price=10, actTime=, "
            "num=-1, qty=0, value=0.00");
  // A refused update leaves the level as it was before the call.
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.GetLevel(0).Quantity, 5);

  TBookStore s;
  TOrderBooks books(s.secs, s.orders, s.book);
  books.SetUserID(QStringLiteral("ME"));
  // Asking for a book is enough to make the collection non-empty, even with no order in it, and
  // from then on a different user is refused.
  books.GetOrderBook(QStringLiteral("TQBR"), QStringLiteral("SBER"));
  EXPECT_EQ(tt_test::ErrorText<EJxtError>([&] { books.SetUserID(QStringLiteral("YOU")); }),
            "Cannot change USERID in not empty TOrderBooks");
}

// Orders go to one book exactly when their boards and codes are equal as trimmed texts, and to
// one level exactly when their prices are equal decimals, also where the prices differ only
// beyond the digits a double keeps; the same with board and code held as counted strings.
TEST(OwnOrderBooks, BooksAreKeyedByBoardAndCodeAndLevelsByExactPrice) {
  struct TOrder {
    const char* board;
    const char* code;
    const char* price;
  };
  struct TCase {
    const char* name;
    std::vector<TOrder> orders;
    int books;
    int levels; // over all books
  };
  // The three pairs of "split moved" all read ABCD when joined, so a key made by plain joining
  // would put them into one book. The two prices of "beyond double" both become 1.0 as doubles, so
  // comparing them that way would give one level, not two.
  const TCase cases[] = {
      {"equal", {{"TQBR", "SBER", "10"}, {"TQBR", "SBER", "10"}}, 1, 1},
      {"padded", {{"TQBR", "SBER", "10"}, {" TQBR", "SBER  ", "10"}}, 1, 1},
      {"other code", {{"TQBR", "SBER", "10"}, {"TQBR", "SBERP", "10"}}, 2, 2},
      {"other board", {{"TQBR", "SBER", "10"}, {"TQBS", "SBER", "10"}}, 2, 2},
      {"split moved", {{"AB", "CD", "10"}, {"ABC", "D", "10"}, {"A", "BCD", "10"}}, 3, 3},
      {"equal decimals", {{"TQBR", "SBER", "100.5"}, {"TQBR", "SBER", "100.50"}}, 1, 1},
      {"beyond double",
       {{"TQBR", "SBER", "1.000000000000000001"}, {"TQBR", "SBER", "1.000000000000000002"}},
       1,
       2},
  };
  for (const TRvsDataType type : {dtChars, dtString}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (type == dtChars ? " chars" : " string"));
      TRvsStore store(QStringLiteral("IFACE"));
      TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
      orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
      TBookStore::Chars(orders, "USERID", 12);
      // The board is wider here than in TBookStore because the padded " TQBR" takes five
      // characters.
      orders->Columns()->Add(QStringLiteral("SECBOARD"), type)->SetLength(8);
      orders->Columns()->Add(QStringLiteral("SECCODE"), type)->SetLength(12);
      TBookStore::Chars(orders, "STATUS", 1);
      TBookStore::Chars(orders, "BUYSELL", 1);
      orders->Columns()->Add(QStringLiteral("PRICE"), dtFixed);
      orders->Columns()->Add(QStringLiteral("BALANCE"), dtInteger);
      orders->SetPrimaryKey(QStringLiteral("ORDERNO"));
      RegisterFixedVariantType();
      // Neither securities nor a book table is given: sorting orders into books and levels has to
      // work from the orders alone. Values of levels are therefore not checked here.
      TOrderBooks books(nullptr, orders, nullptr);
      books.SetUserID(QStringLiteral("ME"));
      // The number serves as key and as balance, so that each order adds a different quantity to
      // the total.
      int no = 0;
      for (const TOrder& o : c.orders) {
        ++no;
        books.Update(
            true,
            orders->Insert({no, QStringLiteral("ME"), QString::fromLatin1(o.board),
                            QString::fromLatin1(o.code), QStringLiteral("O"), QStringLiteral("B"),
                            Variant(TFixed::Parse(QString::fromLatin1(o.price))), no}));
      }
      EXPECT_EQ(books.Count(), c.books);
      int levels = 0;
      int64_t quantity = 0;
      for (int i = 0; i < books.Count(); ++i) {
        // All orders of this test are purchases, so the buy side holds everything.
        const TOrderQueue& queue = books.GetByIndex(i)->Orders(odBuy);
        levels += queue.Count();
        for (int j = 0; j < queue.Count(); ++j)
          quantity += queue.GetLevel(j).Quantity;
      }
      EXPECT_EQ(levels, c.levels);
      // Balances run 1, 2, 3 and so on, so n orders total n(n+1)/2: three orders give 1 + 2 + 3 =
      // 6. A lost or doubled order changes the total even where the number of levels is right.
      EXPECT_EQ(quantity, int64_t(c.orders.size() * (c.orders.size() + 1) / 2));
      // A second update of every row finds the same books: nothing moves.
      for (int i = 0; i < orders->Records()->Count(); ++i)
        books.Update(false, static_cast<TRvsRecord*>(orders->Records()->GetItem(i)));
      EXPECT_EQ(books.Count(), c.books);
    }
  }
}

} // namespace

// Where the orders and the book both have ACTIVATIONTIME, orders of one price that become
// active at different times stand at different levels, each shown only at its own book row;
// a change of the time moves the order. Without the book's column the time is no part of the
// level.
TEST(OwnOrderBooks, ActivationTimesSplitTheLevelsOfOnePrice) {
  for (const bool keyed : {true, false}) {
    SCOPED_TRACE(keyed);
    TBookStore s;
    // Added last, the time becomes the ninth value of an order row and, where the book has it, the
    // eighth of a book row, so the positions set up by TBookStore stay valid.
    TBookStore::Chars(s.orders, "ACTIVATIONTIME", 6);
    if (keyed)
      TBookStore::Chars(s.book, "ACTIVATIONTIME", 6);
    TOrderBooks books(s.secs, s.orders, s.book);
    books.SetUserID(QStringLiteral("ME"));
    const Variant price(TFixed::Parse(QStringLiteral("100")));
    auto order = [&](int no, int balance, const char* time) {
      books.Update(
          true, s.orders->Insert({no, QStringLiteral("ME"), QStringLiteral("TQBR"),
                                  QStringLiteral("GAZP"), QStringLiteral("O"), QStringLiteral("B"),
                                  price, balance, QString::fromLatin1(time)}));
    };
    // Two orders of 2 and 1 lots share a time and one of 3 lots has none. Split by time they show
    // as 2/3 and 1/3, and taken together as 3/6.
    order(1, 2, "100000");
    order(2, 3, "");
    order(3, 1, "100000");
    // MYORDERS and VOLUME of the book row at 100 and `time`.
    auto shown = [&](const char* time) {
      std::vector<Variant> values{
          QStringLiteral("TQBR"), QStringLiteral("GAZP"), QStringLiteral("B"), price,
          Variant::Null(),        Variant::Null(),        Variant::Null()};
      if (keyed)
        values.emplace_back(QString::fromLatin1(time));
      TRvsRecord* row = s.book->Insert(values);
      books.FillOwnOrders(row);
      const QString text = row->GetIsNullN(QStringLiteral("MYORDERS"))
                               ? QStringLiteral("-")
                               : row->GetDataN(QStringLiteral("MYORDERS")).AsString() +
                                     QLatin1Char('/') +
                                     row->GetDataN(QStringLiteral("VOLUME")).AsString();
      // The text is built before the table is emptied, as the row must not be used after that.
      // Clearing leaves one book row at a time for the next call.
      s.book->Clear();
      return text.toStdString();
    };
    if (keyed) {
      EXPECT_EQ(shown("100000"), "2/3");
      EXPECT_EQ(shown(""), "1/3");
      EXPECT_EQ(shown("110000"), "-");
    } else {
      EXPECT_EQ(shown(""), "3/6");
    }
    // This is the order of 2 lots. Its move leaves 1/1 at 100000 and makes 1/2 at 110000, where
    // there was nothing before; without the book's column the total stays 3/6.
    auto* first = static_cast<TRvsRecord*>(s.orders->Records()->GetItem(0));
    first->Edit();
    first->SetDataN(QStringLiteral("ACTIVATIONTIME"), QStringLiteral("110000"));
    first->Post();
    books.Update(false, first);
    if (keyed) {
      EXPECT_EQ(shown("100000"), "1/1");
      EXPECT_EQ(shown("110000"), "1/2");
      EXPECT_EQ(shown(""), "1/3");
    } else {
      EXPECT_EQ(shown(""), "3/6");
    }
  }
}

namespace {

// A level's value by the security's quote basis: a money price by default, percent of the
// face value with "F", none where it cannot be had exactly.
TEST(OwnOrderBooks, LevelValuesFollowTheQuoteBasis) {
  // Percent cases take price / 100 * face value * lot size * balance: 0.995 * 1000 * 1 * 10 =
  // 9950, and 1.0125 * 0.01 * 1000 * 7 = 70.875. With code C the face value of 1000 is ignored: 50
  // * 100 * 3 = 15000.
  struct TCase {
    const char* name;
    const char* quoteBasis; // null: no QUOTEBASIS cell
    const char* faceValue;  // null: none
    int lotSize;
    const char* price;
    int balance;
    const char* value; // null: VALUE null
  } const cases[] = {
      {"no quote basis", nullptr, nullptr, 10, "50", 3, "1500"},
      {"another code is a money price", "C", "1000", 100, "50", 3, "15000"},
      {"percent of the face value", "F", "1000", 1, "99.5", 10, "9950"},
      {"percent of a fractional face value", "F", "0.01", 1000, "101.25", 7, "70.875"},
      {"percent without a face value", "F", nullptr, 1, "99.5", 10, nullptr},
      {"percent of a face value of zero", "F", "0", 1, "99.5", 10, nullptr},
      {"a price per face value", "A", "1000", 1, "99.5", 10, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBookStore s;
    // The rows from TBookStore go first, leaving the security of the case as the single row of the
    // widened table.
    s.secs->Clear();
    s.secs->Columns()->Add(QStringLiteral("QUOTEBASIS"), dtChars)->SetLength(1);
    s.secs->Columns()->Add(QStringLiteral("FACEVALUE"), dtFixed);
    // A null text gives a null cell, which keeps "no face value" apart from a face value of 0;
    // both are tested.
    const auto cell = [](const char* text, bool fixed) {
      if (!text)
        return Variant::Null();
      return fixed ? Variant(TFixed::Parse(QString::fromLatin1(text)))
                   : Variant(QString::fromLatin1(text));
    };
    s.secs->Insert({QStringLiteral("TQOB"), QStringLiteral("SU26207"), c.lotSize,
                    cell(c.quoteBasis, false), cell(c.faceValue, true)});
    TOrderBooks books(s.secs, s.orders, s.book);
    books.SetUserID(QStringLiteral("ME"));
    const Variant price(TFixed::Parse(QString::fromLatin1(c.price)));
    books.Update(true, s.orders->Insert({1, QStringLiteral("ME"), QStringLiteral("TQOB"),
                                         QStringLiteral("SU26207"), QStringLiteral("O"),
                                         QStringLiteral("S"), price, c.balance}));
    TRvsRecord* row =
        s.book->Insert({QStringLiteral("TQOB"), QStringLiteral("SU26207"), QStringLiteral("S"),
                        price, Variant::Null(), Variant::Null(), Variant::Null()});
    books.FillOwnOrders(row);
    // Number and volume are filled in all cases, also where the value cannot be worked out and
    // stays null.
    EXPECT_EQ(row->GetDataN(QStringLiteral("MYORDERS")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(row->GetDataN(QStringLiteral("VOLUME")).AsString(), QString::number(c.balance));
    const Variant value = row->GetDataN(QStringLiteral("VALUE"));
    if (!c.value) {
      EXPECT_TRUE(value.IsNull()) << value.AsString().toStdString();
      continue;
    }
    ASSERT_FALSE(value.IsNull());
    // Compared as decimals, so a result with more trailing zeros than the expected text still
    // matches.
    EXPECT_EQ(CompareFixed(TFixed(value), TFixed::Parse(QString::fromLatin1(c.value))), 0)
        << value.AsString().toStdString();
  }
}

} // namespace
