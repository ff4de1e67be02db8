#pragma once
// The in-memory market behind the tables: rows as fixed-width Windows-1251 texts with a
// change version per row and per field, so that a refresh can send only what changed;
// the order book computed from the active orders; and the transactions.

#include "tools/exchange-sim/SimInterface.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace exsim {

// How far a client's copy of one opened table goes. `seen` is the market version up to
// which every change has been delivered; while `loading` is set the client may lack rows
// that existed at `seen`, so every row goes out whole.
struct TableCursor {
  uint64_t seen = 0;
  bool loading = true;
};

// One user as the configuration gives it.
struct User {
  std::string id, password, firm, name;
  std::string language = "E";
  std::string userType = "1", firmType = "1", role = "TRADER", expires = "30", messageSet = "0";
  std::string subject; // for old-mode logons
};

// What a transaction answers: reply type 0 (done) or 254 (refused by the trading system)
// and the reply text.
struct TransactionReply {
  uint32_t type = 0;
  std::string text;
};

// The state of the session a transaction runs in.
struct TransactionContext {
  User* user = nullptr;
  std::string* language = nullptr; // "E" or "R"
};

// Field texts in the layout of the wire: numbers aligned to the field with an implied
// decimal point and leading zeros, other texts left-aligned and padded with blanks.
std::string FormatFieldText(const Field& field, std::string_view value);
// The number in a numeric field's text, scaled by its decimals; blank gives 0.
int64_t ParseFieldNumber(std::string_view text);
std::string TrimText(std::string_view text);

class Market {
 public:
  explicit Market(Interface iface);

  const Interface& Iface() const { return fIface; }
  // Rows and resting orders from a market file (see README.md).
  void LoadFile(const std::string& path);
  void LoadText(std::string_view text);

  // Appends the rows that `cursor` has not seen, in the row layout
  // [u8 FldCount][i32 RowLen][bytes], and advances the cursor. Stops after the row that
  // brings `out` to `pageLimit` bytes unless `pageLimit` is 0. Returns the row count.
  int CollectRows(int tableIndex, std::string_view params, TableCursor& cursor, size_t pageLimit,
                  std::string& out);

  TransactionReply Execute(std::string_view name, std::string_view params,
                           TransactionContext& context);

  uint64_t Version();

 private:
  struct Row {
    std::vector<std::string> cells;
    uint64_t created = 0, changed = 0;
    std::vector<uint64_t> fieldChanged;
  };
  struct Table {
    const Message* message = nullptr;
    std::vector<Row> rows;
    std::map<std::string, size_t> byKey;
  };
  struct Order {
    int64_t number = 0;
    std::string board, code, user, firm;
    bool buy = false;
    int64_t price = 0, balance = 0; // price in the ORDER price field's decimals
    bool active = true;             // resting in its book
  };
  // One side of a security's book: the resting orders by (price rank, order number), so
  // that the best price comes first and, at one price, the oldest order. The rank is the
  // price for offers and its negation for bids (resting prices are always positive).
  using BookSide = std::map<std::pair<int64_t, int64_t>, Order*>;
  struct Book {
    BookSide bids, offers;
  };
  static std::pair<int64_t, int64_t> BookPlace(const Order& order) {
    return {order.buy ? -order.price : order.price, order.number};
  }

  Table* FindTable(std::string_view name);
  // Inserts or updates the row with the key of `values` (field name -> value text as a
  // person writes it). Returns the row index.
  size_t Upsert(Table& table, const std::vector<std::pair<std::string, std::string>>& values);
  std::string KeyOf(const Table& table, const std::vector<std::string>& cells) const;
  void TickClock();
  std::string BookKey(std::string_view board, std::string_view code) const;
  int CollectBook(std::string_view params, TableCursor& cursor, std::string& out);

  TransactionReply PlaceOrder(const Message& trans, std::string_view params,
                              TransactionContext& context);
  TransactionReply Withdraw(const Message& trans, std::string_view params,
                            TransactionContext& context);
  TransactionReply ChangePassword(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  TransactionReply ChangeLanguage(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  void UpdateSecurity(const std::string& board, const std::string& code, const std::string* last,
                      int64_t volume, int64_t value);
  void UpdateQuotes(const std::string& board, const std::string& code);

  std::mutex fMutex;
  Interface fIface;
  std::vector<Table> fTables;
  uint64_t fVersion = 1;
  int64_t fLastClockSecond = 0;
  // Every order accepted, by number; only the active ones are also in fBooks.
  std::unordered_map<int64_t, Order> fOrders;
  std::map<std::string, Book> fBooks; // by BookKey
  std::map<std::string, uint64_t> fBookVersion;
  int64_t fNextOrderNo = 1, fNextTradeNo = 1;
  int fPriceDecimals = 4;
};

} // namespace exsim
