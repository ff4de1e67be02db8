#pragma once
// The in-memory market behind the tables: rows as fixed-width Windows-1251 texts with a
// change version per row and per field, so that a refresh can send only what changed;
// the order book computed from the active orders; and the transactions.

#include "tools/exchange-sim/SimInterface.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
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
  size_t engine = 0;               // the engine whose interface must hold the transaction
  // Every user of the exchange, for the transactions that act on another user (null: none).
  std::vector<User>* users = nullptr;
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

  // Every table and transaction of the market: those of the interface given at
  // construction (engine 0) and of every engine added.
  const Interface& Iface() const { return fIface; }

  // Another engine served from the same state: its tables and transactions join the
  // market's; one that the market has already must have the same input and output fields.
  // Throws std::runtime_error otherwise. Returns the engine's number.
  size_t AddEngine(const Interface& iface);
  size_t EngineCount() const { return fEngines.size(); }
  const Interface& EngineIface(size_t engine) const { return fEngines.at(engine).iface; }
  // The market's index of the engine's table `tableIndex`; -1 when out of range.
  int MarketTable(size_t engine, int tableIndex) const;
  // Rows and resting orders from a market file (see README.md).
  void LoadFile(const std::string& path);
  void LoadText(std::string_view text);

  // Appends the rows that `cursor` has not seen, in the row layout
  // [u8 FldCount][i32 RowLen][bytes], and advances the cursor. Stops after the row that
  // brings `out` to `pageLimit` bytes unless `pageLimit` is 0. Returns the row count.
  // With `firm`, the rows of a table that the market file declares private (`private TABLE
  // FIELD...`) go out only when one of those fields holds that firm.
  int CollectRows(int tableIndex, std::string_view params, TableCursor& cursor, size_t pageLimit,
                  std::string& out, const std::string* firm = nullptr);

  // The names of the transaction's input fields that `params` fills (not blank), for the
  // log: names only, never values. Empty for an unknown transaction.
  std::vector<std::string> FilledFields(std::string_view name, std::string_view params);
  TransactionReply Execute(std::string_view name, std::string_view params,
                           TransactionContext& context);

  uint64_t Version();

  // One step of the stream of other traders: a limit order of `user` within ten price steps
  // of the last (else the previous) price of a security picked at random among those on
  // boards that take ordinary orders, or, when `user` has more than `maxResting` orders
  // resting, the withdrawal of its oldest. False when there is nothing to trade or the
  // market refused the step.
  bool StreamStep(User& user, std::mt19937_64& random, size_t maxResting = 40);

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
    // Every row by the market version of its last change, so that a page of the rows
    // changed since a version is found without reading the others.
    std::map<uint64_t, size_t> byChange;
    uint64_t removed = 0; // the market version of the last row removed
  };
  struct Order {
    int64_t number = 0;
    std::string board, code, user, firm;
    std::string account, bankAccount, clientCode, brokerRef, settleCode;
    bool buy = false;
    int64_t price = 0, balance = 0; // price in the ORDER price field's decimals
    bool active = true;             // resting in its book
    // An iceberg order: the lots it keeps out of the book (its HIDDEN, less what has shown
    // since) and the size of each part it shows (its QUANTITY); 0 for an ordinary order.
    int64_t hidden = 0, shown = 0;
    // Its turn at its price: set when it enters the book, and again each time an iceberg
    // shows its next part, which waits behind the orders already there.
    int64_t queue = 0;
  };
  // A negotiated deal or a transfer order: addressed to a counterparty firm, matched when
  // the counterparty enters its opposite (or accepts it).
  struct Deal {
    int64_t number = 0;
    bool transfer = false;
    std::string board, code, user, firm, account, bankAccount, clientCode, brokerRef;
    std::string cpFirm, cpAccount, matchRef, settleCode;
    bool buy = false;
    int64_t price = 0, quantity = 0;
    // Lots of an active auction deal that counter deals have taken already.
    int64_t matched = 0;
    char status = 'O';
    // A transfer by money value (hundredths) in place of a quantity, and its free text.
    int64_t value = 0;
    std::string tranInfo;
  };
  struct Engine {
    Interface iface;
    std::vector<int> tables; // the market's index of each of the engine's tables
  };
  // What a trading transaction is checked against before it runs.
  struct Security {
    bool known = false;
    int64_t lotSize = 1, volToday = 0, valToday = 0;
    std::string status, instrType, currency, faceUnit, settleCode;
  };
  // One side of a security's book: the resting orders by (price rank, turn), so that the
  // best price comes first and, at one price, the order that has waited longest. The rank is
  // the price for offers and its negation for bids (a swap's price may be below zero).
  using BookSide = std::map<std::pair<int64_t, int64_t>, Order*>;
  struct Book {
    BookSide bids, offers;
  };
  static std::pair<int64_t, int64_t> BookPlace(const Order& order) {
    return {order.buy ? -order.price : order.price, order.queue};
  }

  Table* FindTable(std::string_view name);
  // Inserts or updates the row with the key of `values` (field name -> value text as a
  // person writes it). Returns the row index.
  size_t Upsert(Table& table, const std::vector<std::pair<std::string, std::string>>& values);
  std::string KeyOf(const Table& table, const std::vector<std::string>& cells) const;
  // Removes the row of `key`; only tables cleared on every update take it, since the client
  // then gets all the rows left.
  void Remove(Table& table, const std::string& key);
  void TickClock();
  // The market makers' keeping of their obligations, once a second while `mmcycle` is on:
  // every MM_STATS and EXT_MMSTATS row whose PROCESSED is "N" gets the time as UPDATETIME;
  // its LEFTKEEPTIME stands for the first BREACH seconds of each cycle (a breach) and counts
  // down a second at a time for the CLEAR seconds after.
  void MoveMarketMakers(int64_t second);
  // Sets the fields of an existing row, as Upsert does for a changed row.
  void SetCells(Table& table, size_t rowIndex,
                const std::vector<std::pair<std::string, std::string>>& values);
  std::string BookKey(std::string_view board, std::string_view code) const;
  int CollectBook(std::string_view params, TableCursor& cursor, std::string& out);
  // The price/yield conversion asked of YIELD: the row of the given price or yield, with the
  // other computed, joins the table before its rows are collected.
  void AnswerYield(Table& table, std::string_view params);
  // The information on one order (ONEORDER from ORDERS by ORDERNO) or negotiated deal
  // (ONENEGDEAL from NEGDEALS, its ORDERNO the deal's number): the asked-for record joins the
  // table, as its source holds it, before its rows are collected (SimInfo.cpp).
  void AnswerOneRecord(Table& table, std::string_view params);

  TransactionReply PlaceOrder(const Message& trans, std::string_view params,
                              TransactionContext& context);
  // OPR_ORDER_SWAP: an administrator's order for the user USERFIRMID names.
  TransactionReply PlaceOperatorOrder(const Message& trans, std::string_view params,
                                      TransactionContext& context);
  // AMEND_ORDER: a resting order of the user's firm gets a new price and balance (an empty or
  // zero field keeps its value); a new price that would trade is refused.
  TransactionReply Amend(const Message& trans, std::string_view params,
                         TransactionContext& context);
  TransactionReply Withdraw(const Message& trans, std::string_view params,
                            TransactionContext& context);
  TransactionReply ChangePassword(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  // OPR_USER_PASSWORD: an administrator (role TECHADMIN, MAKLER, CLEARADMIN or REGMAKLER) sets
  // another user's password.
  TransactionReply SetUserPassword(const Message& trans, std::string_view params,
                                   TransactionContext& context);
  TransactionReply ChangeLanguage(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  // MESSAGE_SEND (SimAdministration.cpp): an administrator's text message to one user, one
  // firm, the firms of one exchange or, with none named, to all; a BCMESSAGES row.
  TransactionReply SendMessage(const Message& trans, std::string_view params,
                               TransactionContext& context);
  // SET_LIMIT1: an administrator sets the external money limit (LIMIT1, LIMIT1SET) of a
  // firm's position; with ALLOWBREACH "N" a limit in force that the planned position already
  // breaks is refused.
  TransactionReply SetLimit1(const Message& trans, std::string_view params,
                             TransactionContext& context);
  void UpdateSecurity(const std::string& board, const std::string& code, const std::string* last,
                      int64_t volume, int64_t value);
  void UpdateQuotes(const std::string& board, const std::string& code);

  // Rights and reference data (SimCurrency.cpp).
  Security FindSecurity(const std::string& board, const std::string& code);
  const std::vector<std::string>*
  FindRow(std::string_view table, const std::vector<std::pair<std::string, std::string>>& keys);
  // The settlement date of a security's settlement code (SEC_SETTLECODE, else SETTLECODES);
  // empty when neither knows it.
  std::string SettleDateOf(const std::string& board, const std::string& code,
                           const std::string& settleCode);
  std::string Cell(std::string_view table, const std::vector<std::string>& cells,
                   std::string_view field) const;
  // An empty text when the user may trade the security on the board with an order of the
  // given order-method bits for `account` (filled in with the firm's first account when
  // empty) and `clientCode`; the refusal otherwise.
  std::string CheckTrading(const TransactionContext& context, const std::string& board,
                           const std::string& code, uint32_t methods, std::string& account,
                           const std::string& clientCode, std::string* bankAccount);
  std::string AccountOfFirm(const std::string& firm, const std::string& account,
                            std::string* bankAccount);
  // Adds `deltas` (field name -> amount in hundredths) to the numeric fields of the row with
  // `keys`, making the row when there is none.
  void Accumulate(std::string_view table,
                  const std::vector<std::pair<std::string, std::string>>& keys,
                  const std::vector<std::pair<std::string, int64_t>>& deltas);
  // The effects of one side of a trade beyond TRADES: the money positions of the firm, and
  // the clearing engine's trades, liabilities and claims.
  void Settle(const std::string& firm, const std::string& account, const std::string& bankAccount,
              const Security& security, bool buy, int64_t lots, int64_t value, int64_t tradeNo,
              const std::string& board, const std::string& code, int64_t price, char tradeType);
  void RecordAllTrade(int64_t tradeNo, const std::string& time, const Order& taker, int64_t price,
                      int64_t lots, int64_t lotSize);
  void WithdrawOrder(Order& order, const std::string& time);

  TransactionReply WithdrawOrders(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  TransactionReply WithdrawPacket(const Message& trans, std::string_view params,
                                  TransactionContext& context);
  // `riskTransfer`: the deal moves risk and has no price.
  TransactionReply EnterDeal(const Message& trans, std::string_view params,
                             TransactionContext& context, bool swap, bool complex,
                             bool riskTransfer = false);
  TransactionReply WithdrawDeals(const Message& trans, std::string_view params,
                                 TransactionContext& context, bool byNumber);
  TransactionReply EnterTransfer(const Message& trans, std::string_view params,
                                 TransactionContext& context);
  TransactionReply WithdrawTransfer(const Message& trans, std::string_view params,
                                    TransactionContext& context);
  void DealRow(const Deal& deal, const std::string& time);
  // The clearing house's answers to the over-the-counter deals whose time has come: matched
  // ('M') up to its lot limit, refused ('R', the balance kept) above it.
  void AnswerOtcDeals();
  void MatchDeals(Deal& mine, Deal& theirs, const std::string& time, std::string& text,
                  const std::string& language);

  std::mutex fMutex;
  Interface fIface;
  std::vector<Engine> fEngines;
  // Tables whose rows only the firms named in some of their fields see: the field indexes.
  std::map<int, std::vector<size_t>> fPrivate;
  // Rows of a private table that every firm sees: the field and the value they hold.
  std::map<int, std::vector<std::pair<size_t, std::string>>> fShared;
  std::map<int64_t, Deal> fDeals;     // negotiated deals by number
  std::map<int64_t, Deal> fTransfers; // transfer orders by number
  int64_t fNextDealNo = 1, fNextTransferNo = 1;
  // The clearing house of the over-the-counter boards ("otc-clearing"), and the deals sent
  // to it that it has not answered yet: deal number and the time of the answer.
  std::string fOtcFirm;
  // The pseudo firms and the firm each stands for ("pseudo-firm"): a deal addressed to one is
  // the owner's to see and to accept.
  std::map<std::string, std::string> fPseudoOwners;
  // The firm a deal's addressee stands for: the owner of a pseudo firm, else the firm.
  std::string AddresseeFirm(const std::string& firm) const {
    const auto found = fPseudoOwners.find(firm);
    return found == fPseudoOwners.end() ? firm : found->second;
  }
  int64_t fOtcDelayMs = 0, fOtcMaxLots = 0;
  std::vector<std::pair<int64_t, int64_t>> fOtcPending;
  // The orders of each stream user, oldest first (some may no longer be active).
  std::map<std::string, std::vector<int64_t>> fStreamOrders;
  std::vector<Table> fTables;
  uint64_t fVersion = 1;
  int64_t fLastClockSecond = 0;
  int64_t fMmBreachSeconds = 0, fMmClearSeconds = 0;
  // Every order accepted, by number; only the active ones are also in fBooks.
  std::unordered_map<int64_t, Order> fOrders;
  std::map<std::string, Book> fBooks; // by BookKey
  std::map<std::string, uint64_t> fBookVersion;
  int64_t fNextOrderNo = 1, fNextTradeNo = 1;
  int64_t fNextQueue = 1; // the turns of orders in their books
  int fPriceDecimals = 4;
};

} // namespace exsim
