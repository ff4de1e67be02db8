// The currency market's rights checks, negotiated deals, transfers, group withdrawals,
// positions and the stream of other traders' orders.

#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimMarketText.h"
#include "tools/exchange-sim/SimWire.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace exsim {

using namespace market_text;

namespace {

// A Text holds one message in English and in Russian. Both halves need the same %s and the same
// number in brackets: Say picks the half by the user's language, and Replace then puts the value
// in place of %s.
const Text kUserMayNotTrade{"ERROR: User %s may not trade (340)",
                            "ОШИБКА: Пользователю %s торговля запрещена (340)"};
const Text kBoardRefuses{"ERROR: Board %s does not take this kind of order (341)",
                         "ОШИБКА: Режим %s не принимает такие заявки (341)"};
const Text kSuspended{"ERROR: Trading in %s is suspended (342)",
                      "ОШИБКА: Торги инструментом %s приостановлены (342)"};
const Text kNoAccount{"ERROR: Firm %s has no trading account (343)",
                      "ОШИБКА: У фирмы %s нет торгового счета (343)"};
const Text kForeignAccount{"ERROR: Account %s belongs to another firm (344)",
                           "ОШИБКА: Счет %s принадлежит другой фирме (344)"};
const Text kUnknownAccount{"ERROR: Account %s is not known (345)",
                           "ОШИБКА: Счет %s не найден (345)"};
const Text kUnknownClient{"ERROR: Client code %s is not registered for the firm (346)",
                          "ОШИБКА: Код клиента %s не зарегистрирован для фирмы (346)"};
const Text kOtherFirmsOrders{"ERROR: Orders of firm %s cannot be withdrawn (314)",
                             "ОШИБКА: Заявки фирмы %s не могут быть сняты (314)"};
const Text kOrdersWithdrawn{"%s orders are withdrawn (315)", "Снято заявок: %s (315)"};
const Text kTooManyOrders{"ERROR: A packet withdraws at most 99 orders (316)",
                          "ОШИБКА: Пакет снимает не более 99 заявок (316)"};
const Text kUnknownFirm{"ERROR: Counterparty firm %s is not known (351)",
                        "ОШИБКА: Фирма-контрагент %s не найдена (351)"};
const Text kUnknownAlias{"ERROR: Firm %s has no user of the alias given (353)",
                         "ОШИБКА: У фирмы %s нет пользователя с указанным псевдонимом (353)"};
const Text kOwnFirm{"ERROR: A negdeal needs another firm as counterparty (352)",
                    "ОШИБКА: Контрагентом внебиржевой заявки должна быть другая фирма (352)"};
const Text kDealRegistered{"Negdeal %s is registered (120)",
                           "Внебиржевая заявка %s зарегистрирована (120)"};
const Text kDealSentToClearing{"Negdeal %s is sent to the clearing house (123)",
                               "Внебиржевая заявка %s передана клиринговому центру (123)"};
const Text kDealMatched{"Negdeal %s is matched (121)", "Внебиржевая заявка %s исполнена (121)"};
const Text kDealNotFound{"ERROR: Negdeal %s is not found (353)",
                         "ОШИБКА: Внебиржевая заявка %s не найдена (353)"};
const Text kDealNotActive{"ERROR: Negdeal %s is not active (354)",
                          "ОШИБКА: Внебиржевая заявка %s не активна (354)"};
const Text kDealNotYours{"ERROR: Negdeal %s is not addressed to your firm (355)",
                         "ОШИБКА: Внебиржевая заявка %s адресована не вашей фирме (355)"};
const Text kDealMismatch{"ERROR: Negdeal %s has other terms (356)",
                         "ОШИБКА: Условия внебиржевой заявки %s не совпадают (356)"};
const Text kDealsWithdrawn{"%s negdeals are withdrawn (357)", "Снято внебиржевых заявок: %s (357)"};
const Text kDealWithdrawn{"Negdeal %s is withdrawn (358)", "Внебиржевая заявка %s снята (358)"};
const Text kDealOfOtherFirm{"ERROR: Negdeal %s belongs to another firm (359)",
                            "ОШИБКА: Внебиржевая заявка %s принадлежит другой фирме (359)"};
const Text kTransferRegistered{"Transfer order %s is registered (130)",
                               "Заявка на перевод %s зарегистрирована (130)"};
const Text kTransferDone{"Transfer %s is made (131)", "Перевод %s выполнен (131)"};
const Text kTransferNotFound{"ERROR: Transfer order %s is not found (361)",
                             "ОШИБКА: Заявка на перевод %s не найдена (361)"};
const Text kTransferNotActive{"ERROR: Transfer order %s is not active (362)",
                              "ОШИБКА: Заявка на перевод %s не активна (362)"};
const Text kTransferOfOtherFirm{"ERROR: Transfer order %s belongs to another firm (363)",
                                "ОШИБКА: Заявка на перевод %s принадлежит другой фирме (363)"};
const Text kTransferWithdrawn{"Transfer order %s is withdrawn (364)",
                              "Заявка на перевод %s снята (364)"};
const Text kSameAccount{"ERROR: A transfer needs two different accounts (365)",
                        "ОШИБКА: Для перевода нужны два разных счета (365)"};
const Text kBadSide{"ERROR: Direction must be B or S (303)",
                    "ОШИБКА: Направление должно быть B или S (303)"};
const Text kBadQuantity{"ERROR: Quantity must be positive (304)",
                        "ОШИБКА: Количество должно быть больше нуля (304)"};
const Text kBadPrice{"ERROR: Price must be positive (305)",
                     "ОШИБКА: Цена должна быть больше нуля (305)"};
const Text kOrderTooLarge{"ERROR: The order's value is too large (306)",
                          "ОШИБКА: Слишком большой объем заявки (306)"};
const Text kSecurityNotFound{"ERROR: Security %s is not traded (302)",
                             "ОШИБКА: Инструмент %s не торгуется (302)"};
const Text kOrderNotFound{"ERROR: Order %s is not found (311)",
                          "ОШИБКА: Заявка %s не найдена (311)"};
const Text kNotYourOrder{"ERROR: Order %s belongs to another firm (313)",
                         "ОШИБКА: Заявка %s принадлежит другой фирме (313)"};

// EnterDeal uses this text and the next as a pair: kNotSwap for a swap deal on an ordinary
// instrument, kSwapOnly for an ordinary deal on a swap instrument.
const Text kNotSwap{"ERROR: %s is not a swap instrument (307)",
                    "ОШИБКА: %s не является инструментом своп (307)"};
const Text kSwapOnly{"ERROR: Swap instrument %s takes swap orders only (308)",
                     "ОШИБКА: Инструмент своп %s принимает только заявки своп (308)"};

// The tag of the money positions that trades move.
const char* const kTradingTag = "TRAD";

} // namespace

// Scans the table from the start and returns the cells of the first row whose key fields, trimmed,
// equal the given texts. The comparison is by text, not by number. An unknown table, an unknown
// field and no match all give nullptr, so a caller cannot tell them apart. The pointer leads into
// the table's own rows: finish reading it before changing that table.
const std::vector<std::string>*
Market::FindRow(std::string_view tableName,
                const std::vector<std::pair<std::string, std::string>>& keys) {
  Table* table = FindTable(tableName);
  if (!table)
    return nullptr;
  // Field names are turned into column numbers once, before the scan, so that the loop over the
  // rows compares cells only.
  std::vector<int> fields;
  for (const auto& [name, value] : keys) {
    const int index = table->message->OutputIndex(name);
    if (index < 0)
      return nullptr;
    fields.push_back(index);
  }
  for (const Row& row : table->rows) {
    bool match = true;
    for (size_t k = 0; k < keys.size() && match; ++k)
      match = TrimText(row.cells[static_cast<size_t>(fields[k])]) == keys[k].second;
    if (match)
      return &row.cells;
  }
  return nullptr;
}

// `cells` has to be a row of this same table, since the column number found here indexes it
// directly. A table or field that the interface lacks gives empty text, which lets callers read
// optional columns without asking first.
std::string Market::Cell(std::string_view tableName, const std::vector<std::string>& cells,
                         std::string_view field) const {
  const int table = fIface.TableIndex(tableName);
  if (table < 0)
    return {};
  const int index = fIface.tables[static_cast<size_t>(table)].OutputIndex(field);
  return index < 0 ? std::string() : TrimText(cells[static_cast<size_t>(index)]);
}

// Returns a copy of the figures, not a view, so it stays usable after SECURITIES changes but does
// not follow the change. `known` tells a missing security from one with empty columns.
Market::Security Market::FindSecurity(const std::string& board, const std::string& code) {
  Security security;
  const std::vector<std::string>* row =
      FindRow("SECURITIES", {{"SECBOARD", board}, {"SECCODE", code}});
  if (!row)
    return security;
  security.known = true;
  // At least 1, so that an interface without LOTSIZE, or a zero in it, does not turn amounts and
  // values into zero.
  security.lotSize = std::max<int64_t>(1, ParseFieldNumber(Cell("SECURITIES", *row, "LOTSIZE")));
  security.volToday = ParseFieldNumber(Cell("SECURITIES", *row, "VOLTODAY"));
  security.status = Cell("SECURITIES", *row, "STATUS");
  security.instrType = Cell("SECURITIES", *row, "INSTRTYPE");
  security.currency = Cell("SECURITIES", *row, "CURRENCYID");
  security.faceUnit = Cell("SECURITIES", *row, "FACEUNIT");
  security.settleCode = Cell("SECURITIES", *row, "SETTLECODE");
  return security;
}

// The result is a problem word, not a message: empty for a usable account, else "no-account",
// "unknown" or "foreign", which the callers turn into texts. An empty `account` is looked up as
// the firm's first account, but the chosen number is not handed back; CheckTrading looks it up
// again. `bankAccount` may be null and is written only when a row of the firm was found.
std::string Market::AccountOfFirm(const std::string& firm, const std::string& account,
                                  std::string* bankAccount) {
  Table* accounts = FindTable("TRDACC");
  // A market without trading accounts takes any account text.
  if (!accounts || accounts->rows.empty())
    return {};
  const std::vector<std::string>* row = account.empty()
                                            ? FindRow("TRDACC", {{"FIRMID", firm}})
                                            : FindRow("TRDACC", {{"TRDACCID", account}});
  if (!row)
    return account.empty() ? "no-account" : "unknown";
  if (Cell("TRDACC", *row, "FIRMID") != firm)
    return "foreign";
  if (bankAccount)
    *bankAccount = Cell("TRDACC", *row, "BANKACCID");
  return {};
}

// Checks common to deals and transfers, from the general to the particular: user, board, security,
// account, client code. The first failure gives the text to send, and an empty result means that
// trading is allowed. `account` is also an output: an empty one is filled in on the way, so
// callers must use it after this call and not the text from the request. A user or board without a
// row is not restricted, whereas a security without a row is refused.
std::string Market::CheckTrading(const TransactionContext& context, const std::string& board,
                                 const std::string& code, uint32_t methods, std::string& account,
                                 const std::string& clientCode, std::string* bankAccount) {
  const std::string& language = *context.language;
  const User& user = *context.user;
  if (const auto* row = FindRow("USERS", {{"USERID", user.id}});
      row && Cell("USERS", *row, "TRADING") == "N")
    return Replace(Say(language, kUserMayNotTrade), user.id);
  if (const auto* row = FindRow("BOARDS", {{"BOARDID", board}})) {
    // ORDERMETHODS is a bit mask, and one bit in common with `methods` is enough. A cell worth 5
    // (binary 101) refuses method 2 and takes method 4. An empty cell sets no limit.
    const std::string bits = Cell("BOARDS", *row, "ORDERMETHODS");
    if (!bits.empty() && (static_cast<uint64_t>(ParseFieldNumber(bits)) & methods) == 0)
      return Replace(Say(language, kBoardRefuses), board);
  }
  const Security security = FindSecurity(board, code);
  if (!security.known)
    return Replace(Say(language, kSecurityNotFound), board + "/" + code);
  if (security.status == "S")
    return Replace(Say(language, kSuspended), code);
  const std::string problem = AccountOfFirm(user.firm, account, bankAccount);
  if (problem == "no-account")
    return Replace(Say(language, kNoAccount), user.firm);
  if (problem == "foreign")
    return Replace(Say(language, kForeignAccount), account);
  if (problem == "unknown")
    return Replace(Say(language, kUnknownAccount), account);
  // The same lookup as in AccountOfFirm, so the number filled in belongs to the row that
  // `bankAccount` was read from.
  if (account.empty())
    if (const auto* row = FindRow("TRDACC", {{"FIRMID", user.firm}}))
      account = Cell("TRDACC", *row, "TRDACCID");
  Table* clients = FindTable("CLIENTCODES");
  // A market that lists no client codes takes any, as AccountOfFirm does with accounts. Once the
  // table has rows, a code must be registered for the user's own firm.
  if (!clientCode.empty() && clients && !clients->rows.empty() &&
      !FindRow("CLIENTCODES", {{"FIRMID", user.firm}, {"CLIENTCODE", clientCode}}))
    return Replace(Say(language, kUnknownClient), clientCode);
  return {};
}

// Adds amounts to the numeric fields of one row and creates the row if the keys find none. Deltas
// come in hundredths and are rescaled to the decimals of the field: with 100.00 in a two-decimal
// field, a delta of 12345 gives 223.45. A field that the interface lacks is passed over. One call
// must not name a field twice, because both sums would start from the old cell.
void Market::Accumulate(std::string_view tableName,
                        const std::vector<std::pair<std::string, std::string>>& keys,
                        const std::vector<std::pair<std::string, int64_t>>& deltas) {
  Table* table = FindTable(tableName);
  if (!table)
    return;
  const Message& m = *table->message;
  std::vector<std::pair<std::string, std::string>> values = keys;
  const std::vector<std::string>* row = FindRow(tableName, keys);
  for (const auto& [field, delta] : deltas) {
    const int index = m.OutputIndex(field);
    if (index < 0)
      continue;
    const Field& f = m.output[static_cast<size_t>(index)];
    const int decimals = f.type == ftFixed ? f.decimals : 0;
    // ParseFieldNumber gives the cell as an integer in the field's own decimals, so the delta has
    // to be brought to that scale before the two are added. A new row starts from 0.
    const int64_t now = row ? ParseFieldNumber(row->at(static_cast<size_t>(index))) : 0;
    values.emplace_back(field, Decimal(now + Rescale(delta, 2, decimals), decimals));
  }
  // Written in one go after the loop: `row` points into the table and is read up to the last
  // delta.
  Upsert(*table, values);
}

// Books one side of a trade into the position tables and RISK_TRADES; MatchDeals calls it once per
// side. With four price decimals, buying 2 lots of 1000 at 75.5000 comes in as value 755000 * 2 *
// 1000 = 1510000000. That gives `money` 15100000 (151000.00) and `units` 200000 (2000.00), so the
// face currency rises by 2000.00 and the price currency falls by 151000.00.
void Market::Settle(const std::string& firm, const std::string& account,
                    const std::string& bankAccount, const Security& security, bool buy,
                    int64_t lots, int64_t value, int64_t tradeNo, const std::string& board,
                    const std::string& code, int64_t price, char tradeType) {
  const int64_t money = Rescale(value, fPriceDecimals, 2); // hundredths of the price currency
  const int64_t units = lots * security.lotSize * 100;     // hundredths of the traded currency
  // Moves one currency by a signed amount in hundredths. A security without that currency has
  // nothing to move.
  auto position = [&](const std::string& currency, int64_t amount) {
    if (currency.empty())
      return;
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"FIRMID", firm}, {"TAG", kTradingTag}, {"CURRCODE", currency}, {"BANKACCID", bankAccount}};
    // A new row gets its description and group first, because Accumulate below writes only the
    // keys and the sums.
    if (!FindRow("POSITIONS", keys)) {
      std::vector<std::pair<std::string, std::string>> fresh = keys;
      fresh.emplace_back("DESCRIPTION", "Trading position " + currency);
      fresh.emplace_back("POSNGROUP", "T");
      if (Table* positions = FindTable("POSITIONS"))
        Upsert(*positions, fresh);
    }
    // Turnover is kept apart from the net figure: +100 and then -30 leave CREDIT 100, DEBIT 30 and
    // NETTO 70. The debit is stored as a positive number.
    Accumulate("POSITIONS", keys,
               {{"PLANNEDPOS", amount},
                {"NETTO", amount},
                {amount >= 0 ? "CREDIT" : "DEBIT", amount >= 0 ? amount : -amount}});
    Accumulate("RM_POSN", {{"FIRMID", firm}, {"BANKACCID", bankAccount}, {"ASSET", currency}},
               {{"BALANCE", amount},
                {"VALUE", amount},
                {amount >= 0 ? "VALUECREDIT" : "VALUEDEBIT", amount >= 0 ? amount : -amount},
                {buy ? "VALUEBUY" : "VALUESELL", money}});
    Accumulate("RM_HOLD", {{"FIRMID", firm}, {"ACCOUNT", account}, {"ASSET", currency}},
               {{"BALANCE", amount},
                {"NETTO", amount},
                {amount >= 0 ? "CREDIT" : "DEBIT", amount >= 0 ? amount : -amount},
                {buy ? "VALUEBUY" : "VALUESELL", money}});
    // BANKACCID is not among the keys used for RM_HOLD, so a row made by Accumulate has it blank.
    // It is filled once and not overwritten later. The table pointer needs no test here, since a
    // row was just found in it.
    if (const auto* row =
            FindRow("RM_HOLD", {{"FIRMID", firm}, {"ACCOUNT", account}, {"ASSET", currency}});
        row && Cell("RM_HOLD", *row, "BANKACCID").empty())
      Upsert(*FindTable("RM_HOLD"), {{"FIRMID", firm},
                                     {"ACCOUNT", account},
                                     {"ASSET", currency},
                                     {"BANKACCID", bankAccount}});
  };
  // A transfer (type F) moves only the traded currency between accounts; an ordinary trade also
  // moves the money that pays for it, in the opposite direction.
  if (tradeType != 'F') {
    position(security.faceUnit, buy ? units : -units);
    position(security.currency, buy ? -money : money);
  } else {
    position(security.faceUnit, buy ? units : -units);
  }
  if (Table* riskTrades = FindTable("RISK_TRADES"))
    Upsert(*riskTrades, {{"TRADENO", std::to_string(tradeNo)},
                         {"STATUS", "C"},
                         {"FIRMID", firm},
                         {"SECBOARD", board},
                         {"SECCODE", code},
                         {"BUYSELL", buy ? "B" : "S"},
                         {"PRICE", Decimal(price, fPriceDecimals)},
                         {"QUANTITY", std::to_string(lots)},
                         {"VALUE", Decimal(money, 2)},
                         {"ACCOUNT", account},
                         {"BANKACCID", bankAccount},
                         {"SETTLECODE", security.settleCode},
                         {"TRADETYPE", std::string(1, tradeType)}});
}

// Publishes a trade in ALL_TRADES under the taker's side and then refreshes the day's figures of
// the security. `price` is an integer with fPriceDecimals decimals, so the product with lots and
// lot size has the same scale and is brought down to two decimals for VALUE.
void Market::RecordAllTrade(int64_t tradeNo, const std::string& time, const Order& taker,
                            int64_t price, int64_t lots, int64_t lotSize) {
  Table* allTrades = FindTable("ALL_TRADES");
  if (!allTrades)
    return;
  Upsert(*allTrades, {{"TRADENO", std::to_string(tradeNo)},
                      {"TRADETIME", time},
                      {"SECBOARD", taker.board},
                      {"SECCODE", taker.code},
                      {"BUYSELL", taker.buy ? "B" : "S"},
                      {"PRICE", Decimal(price, fPriceDecimals)},
                      {"QUANTITY", std::to_string(lots)},
                      {"AMOUNT", std::to_string(lots * lotSize)},
                      {"VALUE", Decimal(Rescale(price * lots * lotSize, fPriceDecimals, 2), 2)},
                      {"SETTLECODE", taker.settleCode}});
  if (Table* securities = FindTable("SECURITIES")) {
    const auto* row = FindRow("SECURITIES", {{"SECBOARD", taker.board}, {"SECCODE", taker.code}});
    if (!row)
      return;
    // The cells are compared with `price` as plain integers, which needs these columns to carry
    // fPriceDecimals decimals.
    const int64_t high = ParseFieldNumber(Cell("SECURITIES", *row, "HIGH"));
    const int64_t low = ParseFieldNumber(Cell("SECURITIES", *row, "LOW"));
    const int64_t open = ParseFieldNumber(Cell("SECURITIES", *row, "OPEN"));
    const std::string text = Decimal(price, fPriceDecimals);
    std::vector<std::pair<std::string, std::string>> values = {{"SECBOARD", taker.board},
                                                               {"SECCODE", taker.code},
                                                               {"QTY", std::to_string(lots)},
                                                               {"TIME", time}};
    // Zero stands for "no trade yet today". A first trade at 755000 sets OPEN, HIGH and LOW; a
    // second at 754000 changes LOW alone. Fields left out of `values` are not part of the update.
    if (open == 0)
      values.emplace_back("OPEN", text);
    if (high == 0 || price > high)
      values.emplace_back("HIGH", text);
    if (low == 0 || price < low)
      values.emplace_back("LOW", text);
    Upsert(*securities, values);
  }
}

// Withdraws the active orders of the user's own firm that pass the given filters. An empty
// parameter does not filter, so a request without any takes all of the firm's active orders.
// Finding nothing is a success with COUNT=0. Refusals here and in the methods below have type
// kPositive, successes have type 0.
TransactionReply Market::WithdrawOrders(const Message& trans, std::string_view params,
                                        TransactionContext& context) {
  const std::string& language = *context.language;
  const std::string firm = ParamText(trans, params, "FIRMID");
  if (!firm.empty() && firm != context.user->firm)
    return {kPositive, Replace(Say(language, kOtherFirmsOrders), firm)};
  const std::string side = ParamText(trans, params, "BUYSELL");
  const std::string board = ParamText(trans, params, "SECBOARD");
  const std::string code = ParamText(trans, params, "SECCODE");
  const std::string account = ParamText(trans, params, "ACCOUNT");
  const std::string client = ParamText(trans, params, "CLIENTCODE");
  const std::string trader = ParamText(trans, params, "TRADERID");
  const std::string condition = ParamText(trans, params, "CONDITION");
  // Whether a price was given is read from the text, since the number alone could not tell an
  // absent price from a price of zero.
  const bool byPrice = !ParamText(trans, params, "PRICE").empty();
  const int64_t price = ParamNumber(trans, params, "PRICE", fPriceDecimals);
  std::vector<int64_t> numbers;
  for (const auto& [number, o] : fOrders) {
    if (!o.active || o.firm != context.user->firm ||
        (!side.empty() && side != (o.buy ? "B" : "S")) || (!board.empty() && board != o.board) ||
        (!code.empty() && code != o.code) || (!account.empty() && account != o.account) ||
        (!client.empty() && client != o.clientCode) || (!trader.empty() && trader != o.user))
      continue;
    if (byPrice) {
      // With "<=" and a price of 75 the orders at 75 and below are taken. An empty or unknown
      // condition falls through to an exact match.
      const bool pass = condition == "<"    ? o.price < price
                        : condition == "<=" ? o.price <= price
                        : condition == ">"  ? o.price > price
                        : condition == ">=" ? o.price >= price
                                            : o.price == price;
      if (!pass)
        continue;
    }
    // Numbers are collected first and withdrawn after the loop, so that WithdrawOrder does not run
    // while fOrders is being walked.
    numbers.push_back(number);
  }
  // Sorted so that orders go in ascending number, whatever order the container gives them in.
  std::sort(numbers.begin(), numbers.end());
  const std::string time = LocalStamp("%H%M%S");
  for (int64_t number : numbers)
    WithdrawOrder(fOrders.at(number), time);
  // The '\0' is added as a character because a string literal would end at it. It parts the
  // message for the user from the NAME=value part for programs, the form StreamStep searches for
  // the order number.
  return {0, Replace(Say(language, kOrdersWithdrawn), std::to_string(numbers.size())) + '\0' +
                 "COUNT=" + std::to_string(numbers.size())};
}

// Withdraws a list of orders as a whole or not at all: an order that is missing or belongs to
// another firm refuses the packet before anything has changed. An order that is no longer active
// does not refuse it; it is passed over and left out of the count.
TransactionReply Market::WithdrawPacket(const Message& trans, std::string_view params,
                                        TransactionContext& context) {
  const std::string& language = *context.language;
  // The block is the one ORDERNO field, repeated once per order.
  const int index = trans.InputIndex("ORDERNO");
  if (index < 0)
    return {kPositive, Say(language, kOrderNotFound)};
  const size_t size = static_cast<size_t>(trans.input[static_cast<size_t>(index)].size);
  std::vector<int64_t> numbers;
  // `params` is cut into pieces of the field's width: with width 12, 36 characters give three
  // numbers. A remainder shorter than the width is ignored.
  for (size_t at = 0; at + size <= params.size(); at += size)
    numbers.push_back(ParseFieldNumber(params.substr(at, size)));
  if (numbers.size() > 99)
    return {kPositive, Say(language, kTooManyOrders)};
  // Every order of the packet is checked before any is withdrawn.
  for (int64_t number : numbers) {
    const auto found = fOrders.find(number);
    if (found == fOrders.end())
      return {kPositive, Replace(Say(language, kOrderNotFound), std::to_string(number))};
    if (found->second.firm != context.user->firm)
      return {kPositive, Replace(Say(language, kNotYourOrder), std::to_string(number))};
  }
  const std::string time = LocalStamp("%H%M%S");
  // Holds the orders really withdrawn, so a number that appears twice in the packet is handled and
  // counted once.
  std::set<int64_t> done;
  for (int64_t number : numbers) {
    Order& o = fOrders.at(number);
    if (o.active && done.insert(number).second)
      WithdrawOrder(o, time);
  }
  return {0, Replace(Say(language, kOrdersWithdrawn), std::to_string(done.size())) + '\0' +
                 "COUNT=" + std::to_string(done.size())};
}

// Writes the present state of a deal or transfer into the tables clients read. The Deal in fDeals
// or fTransfers is the master copy, so call this after each change of its status or matched
// quantity, or the tables keep showing the old state. Transfers go to SECTRANSFERS and return
// early; negotiated deals go to NEGDEALS and, while active, to NEGDEALBOOK.
void Market::DealRow(const Deal& deal, const std::string& time) {
  const Security security = FindSecurity(deal.board, deal.code);
  const std::string number = std::to_string(deal.number);
  // Rests on the price, so it serves negotiated deals only; a transfer carries its own money value
  // with two decimals.
  const int64_t value = Rescale(deal.price * deal.quantity * security.lotSize, fPriceDecimals, 2);
  const std::string status(1, deal.status);
  if (deal.transfer) {
    if (Table* transfers = FindTable("SECTRANSFERS"))
      Upsert(*transfers, {{"ORDERNO", number},
                          {"ORDERTIME", time},
                          {"STATUS", status},
                          {"FIRMID", deal.firm},
                          {"USERID", deal.user},
                          {"SECBOARD", deal.board},
                          {"SECCODE", deal.code},
                          {"BUYSELL", deal.buy ? "B" : "S"},
                          {"QUANTITY", std::to_string(deal.quantity)},
                          {"VALUE", Decimal(deal.value, 2)},
                          {"ACCOUNT", deal.account},
                          {"BANKACCID", deal.bankAccount},
                          {"CPFIRMID", deal.cpFirm},
                          {"CPACCOUNT", deal.cpAccount},
                          {"MATCHREF", deal.matchRef},
                          {"CLIENTCODE", deal.clientCode},
                          {"BROKERREF", deal.brokerRef},
                          {"WITHDRAWTIME", deal.status == 'W' ? time : ""},
                          {"TRANINFO", deal.tranInfo}});
    return;
  }
  // A refused deal keeps its whole balance: none of it was matched.
  const std::string balance =
      deal.status == 'O' || deal.status == 'R' ? std::to_string(deal.quantity - deal.matched) : "0";
  // BALANCE is what can still be taken: an open deal of 100 with 30 matched shows 70. Matched and
  // withdrawn deals show 0.
  if (Table* deals = FindTable("NEGDEALS"))
    Upsert(*deals, {{"DEALNO", number},
                    {"DEALTIME", time},
                    {"STATUS", status},
                    {"BUYSELL", deal.buy ? "B" : "S"},
                    {"SECBOARD", deal.board},
                    {"SECCODE", deal.code},
                    {"PRICE", Decimal(deal.price, fPriceDecimals)},
                    {"QUANTITY", std::to_string(deal.quantity)},
                    {"BALANCE", balance},
                    {"AMOUNT", std::to_string(deal.quantity * security.lotSize)},
                    {"VALUE", Decimal(value, 2)},
                    {"FIRMID", deal.firm},
                    {"USERID", deal.user},
                    {"ACCOUNT", deal.account},
                    {"CLIENTCODE", deal.clientCode},
                    {"BROKERREF", deal.brokerRef},
                    {"CPFIRMID", deal.cpFirm},
                    {"FROMFIRMID", deal.firm},
                    {"MATCHREF", deal.matchRef},
                    {"SETTLECODE", deal.settleCode},
                    {"SENTRECV", "S"},
                    {"UPDATETIME", time},
                    {"WITHDRAWTIME", deal.status == 'W' ? time : ""}});
  // The negdeal book lists the active deals; a table cleared on every update loses the
  // others by their removal.
  if (Table* book = FindTable("NEGDEALBOOK")) {
    // Only status O belongs in the book. A deal that was partly matched passes through the removal
    // below and comes back here when DealRow runs for its remainder.
    if (deal.status == 'O') {
      Upsert(*book, {{"DEALNO", number},
                     {"SECBOARD", deal.board},
                     {"SECCODE", deal.code},
                     {"BUYSELL", deal.buy ? "B" : "S"},
                     {"FIRMID", deal.firm},
                     {"PRICE", Decimal(deal.price, fPriceDecimals)},
                     {"QUANTITY", std::to_string(deal.quantity)},
                     {"SETTLECODE", deal.settleCode},
                     {"SETTLEDATE", SettleDateOf(deal.board, deal.code, deal.settleCode)},
                     {"ORDERNO", number}});
    } else {
      // Remove wants the key of a row, and KeyOf works on formatted cells. A blank row is
      // therefore built at full field widths with DEALNO alone filled in, which gives the right
      // key as long as DEALNO is the only key field.
      const Message& m = *book->message;
      std::vector<std::string> cells(m.output.size());
      for (size_t i = 0; i < m.output.size(); ++i)
        cells[i] = std::string(static_cast<size_t>(m.output[i].size), ' ');
      const int key = m.OutputIndex("DEALNO");
      if (key >= 0) {
        cells[static_cast<size_t>(key)] =
            FormatFieldText(m.output[static_cast<size_t>(key)], number);
        Remove(*book, KeyOf(*book, cells));
      }
    }
  }
}

// Gives the clearing house's answer to the deals that EnterDeal put aside. There is no timer in
// it: a deal whose time has come stays open until the next call. Only status and rows change; no
// trade is made and no position moves, unlike in MatchDeals.
void Market::AnswerOtcDeals() {
  if (fOtcPending.empty())
    return;
  const int64_t now = NowMicros();
  const std::string time = LocalStamp("%H%M%S");
  // The predicate does the work as it decides: it returns false to keep an entry that is not due
  // yet and true to drop one that has been dealt with. The pair holds the deal number and the due
  // time in microseconds.
  std::erase_if(fOtcPending, [&](const std::pair<int64_t, int64_t>& pending) {
    if (pending.second > now)
      return false;
    const auto found = fDeals.find(pending.first);
    // A deal withdrawn while it waited is no longer O; its entry is dropped without an answer.
    if (found != fDeals.end() && found->second.status == 'O') {
      Deal& deal = found->second;
      // The limit itself still passes: with fOtcMaxLots at 100, a deal of 100 is matched and one
      // of 101 is refused.
      deal.status = deal.quantity <= fOtcMaxLots ? 'M' : 'R';
      DealRow(deal, time);
    }
    return true;
  });
}

// Completes two opposite deals or transfers. The two sides get separate trade numbers and TRADES
// rows, are settled for their own firm and account, and have their rows rewritten. Both must be on
// the same security, because the lot size is read once, from `mine`. Quantities have to be the
// part matched now: the callers set them beforehand, since `matched` is not looked at here.
void Market::MatchDeals(Deal& mine, Deal& theirs, const std::string& time, std::string& text,
                        const std::string& language) {
  mine.status = theirs.status = 'M';
  const Security security = FindSecurity(mine.board, mine.code);
  Table* trades = FindTable("TRADES");
  for (Deal* d : {&mine, &theirs}) {
    const int64_t tradeNo = fNextTradeNo++;
    // Plain multiplication: for negotiated deals EnterDeal has already refused terms whose product
    // does not fit. Transfers settle with 0 in its place.
    const int64_t value = d->price * d->quantity * security.lotSize;
    const bool transfer = d->transfer;
    // A transfer moves the position from the seller's account to the buyer's.
    if (trades)
      Upsert(*trades, {{"TRADENO", std::to_string(tradeNo)},
                       {"ORDERNO", std::to_string(d->number)},
                       {"TRADETIME", time},
                       {"BUYSELL", d->buy ? "B" : "S"},
                       {"SECBOARD", d->board},
                       {"SECCODE", d->code},
                       {"PRICE", transfer ? "0" : Decimal(d->price, fPriceDecimals)},
                       {"QUANTITY", std::to_string(d->quantity)},
                       {"AMOUNT", std::to_string(d->quantity * security.lotSize)},
                       {"VALUE", transfer ? Decimal(d->value, 2)
                                          : Decimal(Rescale(value, fPriceDecimals, 2), 2)},
                       {"USERID", d->user},
                       {"FIRMID", d->firm},
                       {"ACCOUNT", d->account},
                       {"BANKACCID", d->bankAccount},
                       {"CLIENTCODE", d->clientCode},
                       {"BROKERREF", d->brokerRef},
                       {"SETTLECODE", d->settleCode},
                       {"TRADETYPE", transfer ? "F" : "N"},
                       {"TRANSFEROP", transfer ? (d->buy ? "I" : "O") : ""},
                       {"CPFIRMID", d->cpFirm}});
    // Type F together with value 0 makes Settle move the traded currency alone.
    Settle(d->firm, d->account, d->bankAccount, security, d->buy, d->quantity, transfer ? 0 : value,
           tradeNo, d->board, d->code, d->price, transfer ? 'F' : 'N');
    DealRow(*d, time);
    const Text& done = transfer ? kTransferDone : kDealMatched;
    // Only the caller's own trade goes into the reply; the other side finds its trade in the
    // tables.
    if (d == &mine)
      text += "\r\n" + Replace(Say(language, done), std::to_string(d->number)) + '\0' +
              "TRADENO=" + std::to_string(tradeNo);
  }
}

// Enters a negotiated deal. First come all the checks, which store nothing, so a refusal uses up
// no deal number. Then one of four things happens: the deal goes to the clearing house, takes the
// deal named in ACCEPTEDORDERNO, meets a waiting mirror deal, or is kept open. `complex` marks a
// deal in which one request names both accounts, and `riskTransfer` lets the price be zero.
TransactionReply Market::EnterDeal(const Message& trans, std::string_view params,
                                   TransactionContext& context, bool swap, bool complex,
                                   bool riskTransfer) {
  const std::string& language = *context.language;
  Deal deal;
  deal.board = ParamText(trans, params, "SECBOARD");
  deal.code = ParamText(trans, params, "SECCODE");
  const std::string side = ParamText(trans, params, "BUYSELL");
  deal.price = ParamNumber(trans, params, "PRICE", fPriceDecimals);
  deal.quantity = ParamNumber(trans, params, "QUANTITY", 0);
  deal.account = ParamText(trans, params, "ACCOUNT");
  deal.clientCode = ParamText(trans, params, "CLIENTCODE");
  deal.brokerRef = ParamText(trans, params, "BROKERREF");
  deal.cpFirm = ParamText(trans, params, "CPFIRMID");
  deal.cpAccount = ParamText(trans, params, "CPACCOUNT");
  deal.matchRef = ParamText(trans, params, "MATCHREF");
  deal.user = context.user->id;
  deal.firm = context.user->firm;
  // 0 when the field is absent or empty, which leads to the search for a mirror deal instead of a
  // named one.
  const int64_t accepted = ParamNumber(trans, params, "ACCEPTEDORDERNO", 0);
  if (side != "B" && side != "S")
    return {kPositive, Say(language, kBadSide)};
  deal.buy = side == "B";
  if (deal.quantity <= 0)
    return {kPositive, Say(language, kBadQuantity)};
  // An interface without RISK_TRANSFER takes a risk transfer as a complex deal without a
  // price.
  if (complex && !riskTransfer && !fIface.FindTransaction("RISK_TRANSFER") &&
      ParamText(trans, params, "PRICE").empty())
    riskTransfer = true;
  // A swap's price is the difference of its legs' prices: zero or negative too.
  if (deal.price <= 0 && !swap && !(riskTransfer && deal.price == 0))
    return {kPositive, Say(language, kBadPrice)};
  // May fill in deal.account and sets deal.bankAccount; the account comparisons and the matching
  // below rely on the filled-in number.
  if (std::string refusal = CheckTrading(context, deal.board, deal.code, kNegotiatedDeals,
                                         deal.account, deal.clientCode, &deal.bankAccount);
      !refusal.empty())
    return {kPositive, refusal};
  const Security security = FindSecurity(deal.board, deal.code);
  // Refuses both mistakes with one comparison: a swap deal on an instrument that is not of type W,
  // and an ordinary deal on one that is.
  if (swap != (security.instrType == "W"))
    return {kPositive, Replace(Say(language, swap ? kNotSwap : kSwapOnly), deal.code)};
  int64_t value = 0;
  // `value` itself is not used further. The call makes sure that price * quantity * lot size fits
  // 64 bits, because DealRow and MatchDeals later multiply the same three figures without a check.
  if (!CheckedProduct(deal.price, deal.quantity, security.lotSize, value))
    return {kPositive, Say(language, kOrderTooLarge)};
  deal.settleCode = ParamText(trans, params, "SETTLECODE");
  if (deal.settleCode.empty())
    deal.settleCode = security.settleCode;
  if (!FindRow("FIRMS", {{"FIRMID", deal.cpFirm}}))
    return {kPositive, Replace(Say(language, kUnknownFirm), deal.cpFirm)};
  // Only a complex deal may stay inside one firm, between two of its accounts.
  if (deal.cpFirm == deal.firm && !complex)
    return {kPositive, Say(language, kOwnFirm)};
  // A deal addressed to one user of the counterparty names that user's alias.
  if (const std::string alias = ParamText(trans, params, "CPUSERALIAS");
      !alias.empty() && !FindRow("USERS", {{"FIRMID", deal.cpFirm}, {"USERALIAS", alias}}))
    return {kPositive, Replace(Say(language, kUnknownAlias), deal.cpFirm)};
  if (complex) {
    // Both sides are named: the counterparty's account must be one of its firm's.
    std::string cpBank;
    // AccountOfFirm can accept an empty account by taking the firm's first one. A two-sided deal
    // has to name its account, so that case is refused as unknown.
    const std::string problem = AccountOfFirm(deal.cpFirm, deal.cpAccount, &cpBank);
    if (problem == "foreign" || problem == "unknown" || (problem.empty() && deal.cpAccount.empty()))
      return {kPositive,
              Replace(Say(language, problem == "foreign" ? kForeignAccount : kUnknownAccount),
                      deal.cpAccount)};
    if (deal.cpFirm == deal.firm && deal.cpAccount == deal.account)
      return {kPositive, Say(language, kSameAccount)};
  }
  if (!fOtcFirm.empty() && deal.cpFirm == fOtcFirm &&
      (deal.board == "OTCT" || deal.board == "OTCF")) {
    // The clearing house answers later: the reply only says the deal went to it.
    deal.number = fNextDealNo++;
    const std::string no = std::to_string(deal.number);
    // `kept` refers to the stored deal, not to the local copy, so the row is written from what
    // fDeals now holds.
    const Deal& kept = fDeals.emplace(deal.number, deal).first->second;
    DealRow(kept, LocalStamp("%H%M%S"));
    // The delay is in milliseconds and the due time in microseconds: 500 ms adds 500000.
    // AnswerOtcDeals later finds the deal by its number.
    fOtcPending.emplace_back(deal.number, NowMicros() + fOtcDelayMs * 1000);
    return {0, Replace(Say(language, kDealSentToClearing), no) + '\0' + "ON=" + no};
  }
  Deal* partner = nullptr;
  // On the central-bank auction boards a counter deal may take part of the deal's balance.
  bool partial = false;
  if (accepted > 0) {
    const auto found = fDeals.find(accepted);
    const std::string no = std::to_string(accepted);
    if (found == fDeals.end())
      return {kPositive, Replace(Say(language, kDealNotFound), no)};
    Deal& other = found->second;
    // Status O is the only one that can be taken, which keeps a deal from being matched twice.
    if (other.status != 'O')
      return {kPositive, Replace(Say(language, kDealNotActive), no)};
    // A deal addressed to a pseudo firm is its owner's; the owner's counter deal names the
    // deal's firm, or, on an auction board without a central counterparty, the pseudo firm.
    const bool toMe = AddresseeFirm(other.cpFirm) == deal.firm;
    // The firms have to point at each other. The second alternative lets the counter deal repeat
    // the pseudo firm that the first deal was addressed to, provided that this firm stands behind
    // it.
    const bool toThem = other.firm == deal.cpFirm ||
                        (deal.cpFirm == other.cpFirm && AddresseeFirm(deal.cpFirm) == deal.firm);
    if (!toMe || !toThem)
      return {kPositive, Replace(Say(language, kDealNotYours), no)};
    const bool auction = other.board == "AUCB" || other.board == "ACBT" || other.board == "ACBN";
    // What is left after earlier partial matches: 100 with 30 matched leaves 70.
    const int64_t balance = other.quantity - other.matched;
    // A counter deal takes the opposite side at exactly the same price. On an auction board it may
    // ask for up to the balance: 50 or 70 of 70 pass, 80 does not. Elsewhere the quantity has to
    // be equal.
    if (other.buy == deal.buy || other.board != deal.board || other.code != deal.code ||
        other.price != deal.price ||
        (auction ? deal.quantity > balance : deal.quantity != other.quantity))
      return {kPositive, Replace(Say(language, kDealMismatch), no)};
    // With a balance of 70, a counter deal of 50 is partial and one of 70 takes the rest. Off the
    // auction boards the equal quantity makes this false.
    partial = deal.quantity < balance;
    partner = &other;
  } else {
    // The counterparty's active deal with the same terms and match reference, addressed to
    // this firm: the two match.
    for (auto& [number, other] : fDeals)
      if (other.status == 'O' && other.firm == deal.cpFirm && other.cpFirm == deal.firm &&
          other.buy != deal.buy && other.board == deal.board && other.code == deal.code &&
          other.price == deal.price && other.quantity == deal.quantity &&
          other.matchRef == deal.matchRef && (!complex || other.cpAccount == deal.account)) {
        // The first deal that fits wins. Two empty match references count as equal. The new deal
        // is not stored yet, so it cannot find itself.
        partner = &other;
        break;
      }
  }
  deal.number = fNextDealNo++;
  const std::string time = LocalStamp("%H%M%S");
  const std::string no = std::to_string(deal.number);
  std::string text = Replace(Say(language, kDealRegistered), no) + '\0' + "DEALNO=" + no;
  // `kept` and `partner` refer to elements of fDeals while further deals are inserted, so the
  // container has to leave its elements in place, as std::map and std::unordered_map do.
  Deal& kept = fDeals.emplace(deal.number, deal).first->second;
  if (complex && kept.cpFirm == kept.firm) {
    // Between two accounts of one firm: the counter side is made at once.
    Deal counter = kept;
    // If the request buys into account A from account B, the counter deal sells from B to A under
    // the next number. Its bank account is looked up again because the copy still carries the one
    // that belongs to A.
    counter.number = fNextDealNo++;
    counter.buy = !kept.buy;
    std::swap(counter.account, counter.cpAccount);
    AccountOfFirm(counter.firm, counter.account, &counter.bankAccount);
    partner = &fDeals.emplace(counter.number, counter).first->second;
  }
  // MatchDeals works on a copy cut down to the quantity taken, so the stored deal keeps its full
  // quantity and its status O.
  if (partner && partial) {
    // The part taken is matched; the rest of the deal stays active with a lower balance.
    Deal part = *partner;
    part.quantity = kept.quantity;
    part.matched = 0;
    MatchDeals(kept, part, time, text, language);
    partner->matched += kept.quantity;
    // Has to come after MatchDeals, which wrote the row of this same deal number as matched and
    // took it out of the book. This call puts it back as active: with 100 in all and 50 taken, the
    // balance shown is 50.
    DealRow(*partner, time);
  } else if (partner) {
    // The rest is taken whole, so the quantity shrinks to what was still open: 100 with 30 matched
    // becomes 70. Without this the last trade would cover the earlier part a second time.
    partner->quantity -= partner->matched;
    partner->matched = 0;
    MatchDeals(kept, *partner, time, text, language);
  } else {
    DealRow(kept, time);
  }
  return {0, text};
}

// Withdraws one deal by number or all active deals that pass the filters. SENTRECV turns the
// viewpoint round: normally the firm must have entered the deal, with "R" it must be the one
// addressed. The two paths differ on failure: a number that is missing, another firm's or inactive
// is refused, whereas filters that find nothing succeed with COUNT=0.
TransactionReply Market::WithdrawDeals(const Message& trans, std::string_view params,
                                       TransactionContext& context, bool byNumber) {
  const std::string& language = *context.language;
  const std::string& firm = context.user->firm;
  // "R": received deals, rejected by the firm they are addressed to.
  const bool received = ParamText(trans, params, "SENTRECV") == "R";
  const std::string time = LocalStamp("%H%M%S");
  // WD_NEGDEAL with a deal number withdraws that deal alone.
  if (!byNumber && trans.InputIndex("DEALNO") >= 0 && ParamNumber(trans, params, "DEALNO", 0) > 0)
    byNumber = true;
  if (byNumber) {
    const int64_t number = ParamNumber(trans, params, "DEALNO", 0);
    const std::string no = std::to_string(number);
    const auto found = fDeals.find(number);
    if (found == fDeals.end())
      return {kPositive, Replace(Say(language, kDealNotFound), no)};
    Deal& d = found->second;
    // Ownership is tested before status, so another firm does not learn here whether the deal is
    // still active.
    if ((received ? d.cpFirm : d.firm) != firm)
      return {kPositive, Replace(Say(language, kDealOfOtherFirm), no)};
    if (d.status != 'O')
      return {kPositive, Replace(Say(language, kDealNotActive), no)};
    d.status = 'W';
    DealRow(d, time);
    return {0, Replace(Say(language, kDealWithdrawn), no) + '\0' + "DEALNO=" + no};
  }
  const std::string side = ParamText(trans, params, "BUYSELL");
  const std::string board = ParamText(trans, params, "SECBOARD");
  const std::string code = ParamText(trans, params, "SECCODE");
  // FIRMID is the other party as seen from the chosen side: the addressee of sent deals, the
  // sender of received ones.
  const std::string other = ParamText(trans, params, "FIRMID");
  // Every deal of a board, without a security; the deals one user of the firm entered.
  const std::string wholeBoard = ParamText(trans, params, "BOARDID");
  const std::string user = ParamText(trans, params, "USERID");
  size_t count = 0;
  // Deals can be changed inside the loop because DealRow touches only the tables and leaves fDeals
  // as it is.
  for (auto& [number, d] : fDeals) {
    if (d.status != 'O' || (received ? d.cpFirm : d.firm) != firm ||
        (!side.empty() && side != (d.buy ? "B" : "S")) || (!board.empty() && board != d.board) ||
        (!code.empty() && code != d.code) ||
        (!other.empty() && other != (received ? d.firm : d.cpFirm)) ||
        (!wholeBoard.empty() && wholeBoard != d.board) || (!user.empty() && user != d.user))
      continue;
    d.status = 'W';
    DealRow(d, time);
    ++count;
  }
  return {0, Replace(Say(language, kDealsWithdrawn), std::to_string(count)) + '\0' +
                 "COUNT=" + std::to_string(count)};
}

// Enters a transfer between two accounts. It is kept as a Deal with `transfer` set, but in
// fTransfers and under numbers of its own. As in EnterDeal, nothing is stored until the checks
// have passed. Between two firms the first request waits until the other firm sends the mirror
// image; within one firm a single request is enough.
TransactionReply Market::EnterTransfer(const Message& trans, std::string_view params,
                                       TransactionContext& context) {
  const std::string& language = *context.language;
  Deal t;
  t.transfer = true;
  t.board = ParamText(trans, params, "SECBOARD");
  t.code = ParamText(trans, params, "SECCODE");
  const std::string side = ParamText(trans, params, "BUYSELL");
  t.quantity = ParamNumber(trans, params, "QUANTITY", 0);
  t.account = ParamText(trans, params, "ACCOUNT");
  t.clientCode = ParamText(trans, params, "CLIENTCODE");
  t.brokerRef = ParamText(trans, params, "BROKERREF");
  t.cpFirm = ParamText(trans, params, "CPFIRMID");
  t.cpAccount = ParamText(trans, params, "CPACCOUNT");
  t.matchRef = ParamText(trans, params, "MATCHREF");
  t.value = ParamNumber(trans, params, "VALUE", 2);
  t.tranInfo = ParamText(trans, params, "TRANINFO");
  t.user = context.user->id;
  t.firm = context.user->firm;
  // Without a counterparty firm the transfer stays within the user's own firm.
  if (t.cpFirm.empty())
    t.cpFirm = t.firm;
  if (side != "B" && side != "S")
    return {kPositive, Say(language, kBadSide)};
  t.buy = side == "B"; // B: into ACCOUNT from CPACCOUNT; S: from ACCOUNT to CPACCOUNT
  // An interface whose transfer has VALUE moves a money value instead of a quantity.
  if (t.quantity <= 0 && t.value <= 0)
    return {kPositive, Say(language, kBadQuantity)};
  if (std::string refusal = CheckTrading(context, t.board, t.code, kTransfers, t.account,
                                         t.clientCode, &t.bankAccount);
      !refusal.empty())
    return {kPositive, refusal};
  if (!FindRow("FIRMS", {{"FIRMID", t.cpFirm}}))
    return {kPositive, Replace(Say(language, kUnknownFirm), t.cpFirm)};
  std::string cpBank;
  // `cpBank` is kept for the counter side that may be made below; the user's own bank account came
  // from CheckTrading.
  const std::string problem = AccountOfFirm(t.cpFirm, t.cpAccount, &cpBank);
  if (problem == "foreign" || problem == "unknown" || (problem.empty() && t.cpAccount.empty()))
    return {kPositive,
            Replace(Say(language, problem == "foreign" ? kForeignAccount : kUnknownAccount),
                    t.cpAccount)};
  // Compared after CheckTrading, so an account that was left empty and filled in there is caught
  // as well.
  if (t.cpFirm == t.firm && t.cpAccount == t.account)
    return {kPositive, Say(language, kSameAccount)};
  Deal* partner = nullptr;
  // Looks for the exact mirror: firms and accounts crossed, opposite direction, and the same
  // security, quantity, value and match reference. Firm X taking into X1 from Y's Y1 meets firm Y
  // giving from Y1 to X1.
  for (auto& [number, other] : fTransfers)
    if (other.status == 'O' && other.firm == t.cpFirm && other.cpFirm == t.firm &&
        other.buy != t.buy && other.board == t.board && other.code == t.code &&
        other.quantity == t.quantity && other.value == t.value && other.account == t.cpAccount &&
        other.cpAccount == t.account && other.matchRef == t.matchRef) {
      partner = &other;
      break;
    }
  t.number = fNextTransferNo++;
  const std::string time = LocalStamp("%H%M%S");
  const std::string no = std::to_string(t.number);
  std::string text = Replace(Say(language, kTransferRegistered), no) + '\0' + "ORDERNO=" + no;
  Deal& kept = fTransfers.emplace(t.number, t).first->second;
  // A waiting mirror order of the same firm is used first; only without one is the counter side
  // created.
  if (!partner && kept.cpFirm == kept.firm) {
    // Within one firm the counter side is the firm's own: made at once.
    Deal counter = kept;
    counter.number = fNextTransferNo++;
    counter.buy = !kept.buy;
    std::swap(counter.account, counter.cpAccount);
    // `cpBank` belongs to the former counterparty account, which the swap has just made the
    // counter side's own.
    counter.bankAccount = cpBank;
    partner = &fTransfers.emplace(counter.number, counter).first->second;
  }
  if (partner)
    MatchDeals(kept, *partner, time, text, language);
  else
    DealRow(kept, time);
  return {0, text};
}

// Takes the transfer's number from the parameter DEALNO, although the reply names it ORDERNO. The
// checks run from existence to owner to status, and nothing changes unless all of them pass.
TransactionReply Market::WithdrawTransfer(const Message& trans, std::string_view params,
                                          TransactionContext& context) {
  const std::string& language = *context.language;
  const int64_t number = ParamNumber(trans, params, "DEALNO", 0);
  const std::string no = std::to_string(number);
  const std::string firm = ParamText(trans, params, "FIRMID");
  if (!firm.empty() && firm != context.user->firm)
    return {kPositive, Replace(Say(language, kOtherFirmsOrders), firm)};
  const auto found = fTransfers.find(number);
  if (found == fTransfers.end())
    return {kPositive, Replace(Say(language, kTransferNotFound), no)};
  Deal& t = found->second;
  if (t.firm != context.user->firm)
    return {kPositive, Replace(Say(language, kTransferOfOtherFirm), no)};
  if (t.status != 'O')
    return {kPositive, Replace(Say(language, kTransferNotActive), no)};
  t.status = 'W';
  DealRow(t, LocalStamp("%H%M%S"));
  return {0, Replace(Say(language, kTransferWithdrawn), no) + '\0' + "ORDERNO=" + no};
}

// Makes one move of the simulated trader: it withdraws the oldest resting order when there are too
// many, else enters a random limit order. The request is built under fMutex and carried out by
// Execute like a client's. Returns true when that request was accepted, and false also when there
// is nothing to trade.
bool Market::StreamStep(User& user, std::mt19937_64& random, size_t maxResting) {
  std::string params, name = "ORDER";
  {
    std::lock_guard lock(fMutex);
    // Keep the stream's own book small: past `maxResting` its oldest order goes. The list
    // drops the orders at its front that have filled or gone.
    std::vector<int64_t>& mine = fStreamOrders[user.id];
    // Only the front of the list is pruned. From [5 filled, 6 active, 7 filled] the 5 goes and [6,
    // 7] stays, so `resting` counts 7 until 6 has gone as well. The front of a non-empty list is
    // then an active order.
    size_t gone = 0;
    while (gone < mine.size()) {
      const auto found = fOrders.find(mine[gone]);
      if (found != fOrders.end() && found->second.active)
        break;
      ++gone;
    }
    mine.erase(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(gone));
    const size_t resting = mine.size();
    const int64_t oldest = mine.empty() ? 0 : mine.front();
    const Message* order = fIface.FindTransaction("ORDER");
    const Message* withdraw = fIface.FindTransaction("WD_ORDER_BY_NUMBER");
    if (!order)
      return false;
    // A withdrawal starts above the limit, not at it: with maxResting 10 it takes an eleventh
    // entry. An interface without WD_ORDER_BY_NUMBER goes on entering orders.
    if (resting > maxResting && withdraw) {
      name = "WD_ORDER_BY_NUMBER";
      // Fills the first input field alone, which relies on the order number being the whole input
      // of this transaction.
      params = FormatFieldText(withdraw->input[0], std::to_string(oldest));
    } else {
      // The securities of boards that take ordinary orders, swaps aside.
      std::vector<std::pair<std::string, std::string>> candidates;
      // These two lists run parallel to `candidates`: index `pick` reads all three, so a row has
      // to be added to all of them or to none.
      std::vector<int64_t> steps, references;
      Table* securities = FindTable("SECURITIES");
      if (!securities)
        return false;
      for (const Row& row : securities->rows) {
        const std::string board = Cell("SECURITIES", row.cells, "SECBOARD");
        const std::string code = Cell("SECURITIES", row.cells, "SECCODE");
        if (Cell("SECURITIES", row.cells, "INSTRTYPE") == "W" ||
            Cell("SECURITIES", row.cells, "STATUS") == "S")
          continue;
        if (const auto* b = FindRow("BOARDS", {{"BOARDID", board}})) {
          const std::string bits = Cell("BOARDS", *b, "ORDERMETHODS");
          if (!bits.empty() && (ParseFieldNumber(bits) & kOrdinaryOrders) == 0)
            continue;
        }
        // The last price comes first, then the previous day's. A security with neither has no
        // level to quote around and is left out.
        int64_t reference = ParseFieldNumber(Cell("SECURITIES", row.cells, "LAST"));
        if (reference == 0)
          reference = ParseFieldNumber(Cell("SECURITIES", row.cells, "PREVPRICE"));
        if (reference <= 0)
          continue;
        candidates.emplace_back(board, code);
        steps.push_back(
            std::max<int64_t>(1, ParseFieldNumber(Cell("SECURITIES", row.cells, "MINSTEP"))));
        references.push_back(reference);
      }
      if (candidates.empty())
        return false;
      // The draws come in a fixed order: security, side, offset, lots. Adding or moving one
      // changes the whole stream that a given seed produces.
      const size_t pick = random() % candidates.size();
      const bool buy = random() % 2 == 0;
      // Within ten steps of the reference price: some orders cross the spread and trade.
      const int64_t offset = static_cast<int64_t>(random() % 21) - 10;
      // The three extra steps move both sides away from the reference: buys fall between 13 steps
      // below and 7 above it, sells between 7 below and 13 above. With reference 755000, step 25
      // and offset 4, a buy goes in at 755000 - 100 - 75 = 754825 and a sell at 755175. The result
      // is never below one step.
      const int64_t price =
          std::max<int64_t>(steps[pick], references[pick] + (buy ? -offset : offset) * steps[pick] -
                                             (buy ? 3 : -3) * steps[pick]);
      const int64_t lots = 1 + static_cast<int64_t>(random() % 10);
      const std::vector<std::pair<std::string, std::string>> values = {
          {"SECBOARD", candidates[pick].first},
          {"SECCODE", candidates[pick].second},
          {"BUYSELL", buy ? "B" : "S"},
          {"MKTLIMIT", "L"},
          {"PRICE", Decimal(price, fPriceDecimals)},
          {"QUANTITY", std::to_string(lots)}};
      // Parameters are fixed-width texts in the order of the interface's fields, so the loop
      // follows the interface and not `values`. A field with no value here keeps its default.
      for (const Field& f : order->input) {
        std::string value = f.defaultValue;
        for (const auto& [n, v] : values)
          if (EqualsNoCase(n, f.name))
            value = v;
        params += FormatFieldText(f, value);
      }
    }
  }
  std::string language = "E";
  TransactionContext context{&user, &language};
  // The block above has released fMutex, and the lock is taken again below to record the order.
  // Other requests may change the market in between.
  const TransactionReply reply = Execute(name, params, context);
  if (reply.type == 0 && name == "ORDER") {
    const size_t at = reply.text.find("ORDERNO=");
    if (at != std::string::npos) {
      std::lock_guard lock(fMutex);
      // Eight is the length of "ORDERNO=". At most 20 characters are taken and cut at the first
      // one that is not a digit: "123" followed by a zero byte gives 123. If all are digits,
      // find_first_not_of returns npos and the text stays whole.
      fStreamOrders[user.id].push_back(ParseFieldNumber(
          reply.text.substr(at + 8, 20)
              .substr(0, reply.text.substr(at + 8, 20).find_first_not_of("0123456789"))));
    }
  }
  return reply.type == 0;
}

} // namespace exsim
