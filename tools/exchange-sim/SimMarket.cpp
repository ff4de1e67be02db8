/*
 * Keeps an exchange's market in memory: tables of fixed-width text rows, the orders with their
 * books, and the transactions that change them. The constructor and AddEngine set up the tables
 * from interfaces, LoadText fills them from a script whose order and negdeal lines run through
 * Execute, and CollectRows gives a reader what changed after its cursor. The two sides meet in
 * fVersion: a change to a row, a removal or a book event takes the next number, and a cursor
 * remembers how far it has read. Execute and CollectRows hold fMutex from start to end, and the
 * methods they call count on that lock. Securities have to be loaded before orders in them can be
 * placed.
 */
#include "tools/exchange-sim/SimMarket.h"

#include "Libs/Win1251.h"
#include "tools/exchange-sim/SimMarketText.h"
#include "tools/exchange-sim/SimWire.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace exsim {

using namespace market_text;

namespace {

// Each text is a pair, English first and Russian second. Say picks one by the session's language
// and Replace puts a value in place of %s, so both halves of a pair need the same placeholder. The
// texts that begin with ERROR go out with the reply type kPositive, the others with type 0.
const Text kSecurityNotFound{"ERROR: Security %s is not traded (302)",
                             "ОШИБКА: Инструмент %s не торгуется (302)"};
const Text kBadSide{"ERROR: Direction must be B or S (303)",
                    "ОШИБКА: Направление должно быть B или S (303)"};
const Text kBadQuantity{"ERROR: Quantity must be positive (304)",
                        "ОШИБКА: Количество должно быть больше нуля (304)"};
const Text kBadPrice{"ERROR: Price must be positive (305)",
                     "ОШИБКА: Цена должна быть больше нуля (305)"};
const Text kOrderTooLarge{"ERROR: The order's value is too large (306)",
                          "ОШИБКА: Слишком большой объем заявки (306)"};
const Text kOrderAccepted{"Order %s is registered (110)", "Заявка %s зарегистрирована (110)"};
const Text kTradeMade{"Trade %s is made (111)", "Заключена сделка %s (111)"};
const Text kRemainderCancelled{"Order %s: the remainder is withdrawn (112)",
                               "Заявка %s: остаток снят (112)"};
const Text kOrderNotFound{"ERROR: Order %s is not found (311)",
                          "ОШИБКА: Заявка %s не найдена (311)"};
const Text kOrderNotActive{"ERROR: Order %s is not active (312)",
                           "ОШИБКА: Заявка %s не активна (312)"};
const Text kNotYourOrder{"ERROR: Order %s belongs to another firm (313)",
                         "ОШИБКА: Заявка %s принадлежит другой фирме (313)"};
const Text kOrderWithdrawn{"Order %s is withdrawn (310)", "Заявка %s снята (310)"};
const Text kOrderAmended{"Order %s is amended (113)", "Заявка %s изменена (113)"};
const Text kAmendWouldTrade{"ERROR: The new price of order %s would trade; enter a new order (317)",
                            "ОШИБКА: Новая цена заявки %s привела бы к сделке; введите новую "
                            "заявку (317)"};
const Text kWrongPassword{"ERROR: The old password is wrong (322)",
                          "ОШИБКА: Неверный старый пароль (322)"};
const Text kBadNewPassword{"ERROR: The new password is not acceptable (323)",
                           "ОШИБКА: Недопустимый новый пароль (323)"};
const Text kPasswordChanged{"Password is changed (320)", "Пароль изменен (320)"};
const Text kUserPasswordSet{"Password of user %s is set (324)",
                            "Пароль пользователя %s установлен (324)"};
const Text kNotPermittedUserPassword{
    "ERROR: You are not permitted to set the passwords of other users (325)",
    "ОШИБКА: Вам не разрешено устанавливать пароли других пользователей (325)"};
const Text kNotPermittedOperatorOrder{
    "ERROR: You are not permitted to enter orders for other users (327)",
    "ОШИБКА: Вам не разрешено вводить заявки за других пользователей (327)"};
const Text kUnknownUser{"ERROR: User %s is not found (326)",
                        "ОШИБКА: Пользователь %s не найден (326)"};
const Text kBadLanguage{"ERROR: Unknown language %s (331)", "ОШИБКА: Неизвестный язык %s (331)"};
const Text kLanguageChanged{"Language is changed (330)", "Язык изменен (330)"};
const Text kNotSwap{"ERROR: %s is not a swap instrument (307)",
                    "ОШИБКА: %s не является инструментом своп (307)"};
const Text kSwapOnly{"ERROR: Swap instrument %s takes swap orders only (308)",
                     "ОШИБКА: Инструмент своп %s принимает только заявки своп (308)"};
const Text kUnknownTransaction{"ERROR: Unknown transaction %s (399)",
                               "ОШИБКА: Неизвестная транзакция %s (399)"};
const Text kNotAvailable{"ERROR: Transaction %s is not available (398)",
                         "ОШИБКА: Транзакция %s недоступна (398)"};
const Text kBadParams{"ERROR: Invalid parameters of %s (397)",
                      "ОШИБКА: Неверные параметры %s (397)"};

} // namespace

// Everything up to and including the space is cut from both ends, so NUL bytes and control
// characters go as well. The cast to unsigned char matters: Cyrillic letters in Windows-1251 lie
// above 0x7F and would compare as negative where char is signed, and so be trimmed away. A text of
// blanks gives an empty string.
std::string TrimText(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  return std::string(text.substr(begin, end - begin));
}

// Gives a value exactly field.size characters. Numbers become zero-padded digits with the decimal
// point left out: for size 9 and 4 decimals, "12.5" becomes "000125000", and for size 6 and 2
// decimals, "-1.25" becomes "-00125". Other texts are padded with spaces on the right. Rows, keys
// and parameter strings rest on this width, since their fields are found by position alone.
std::string FormatFieldText(const Field& field, std::string_view value) {
  const size_t width = static_cast<size_t>(field.size);
  std::string result(width, ' ');
  // An empty value stays blank even in a numeric field, so that "not given" can be told from zero.
  // The PRICE check for swaps and the row filters depend on the difference.
  if (value.empty())
    return result;
  if (IsNumeric(field)) {
    const int decimals = field.type == ftInteger ? 0 : field.decimals;
    std::string sign, whole, fraction;
    size_t i = 0;
    if (value[0] == '-' || value[0] == '+') {
      if (value[0] == '-')
        sign = "-";
      i = 1;
    }
    bool inFraction = false;
    for (; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '.' || c == ',')
        inFraction = true;
      else if (c >= '0' && c <= '9')
        (inFraction ? fraction : whole).push_back(c);
      else
        throw std::runtime_error("not a number for field " + field.name + ": " +
                                 std::string(value));
    }
    // The fraction is brought to the field's decimals by padding or cutting, not by rounding: with
    // 4 decimals "1.5" gives the fraction 5000 and "1.23456" gives 2345. An integer field keeps no
    // fraction at all, so "7.9" is written as 7.
    fraction.resize(static_cast<size_t>(decimals), '0');
    std::string digits = whole + fraction;
    // Leading zeros go after the sign; too long a text loses its highest digits.
    const size_t room = width > sign.size() ? width - sign.size() : 0;
    if (digits.size() < room)
      digits.insert(0, room - digits.size(), '0');
    else
      digits.erase(0, digits.size() - room);
    return (sign + digits).substr(0, width);
  }
  // A text that does not fit is refused, while a number that does not fit is shortened above. A
  // caller that passes free text has to expect the exception.
  if (value.size() > width)
    throw std::runtime_error("too long value for field " + field.name + ": " + std::string(value));
  result.replace(0, value.size(), value);
  return result;
}

// Reads a cell back as a whole number and leaves the decimals to the caller: "000125000" gives
// 125000, which is 12.5 in a field with 4 decimals. Blank text, any character that is not a digit
// (a decimal point too) and a number that is too large all give 0, so the caller cannot tell these
// from a real zero.
int64_t ParseFieldNumber(std::string_view text) {
  const std::string t = TrimText(text);
  if (t.empty())
    return 0;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  int64_t value = 0;
  for (; i < t.size(); ++i) {
    // The bound is tested before the multiplication so that value * 10 + 9 cannot overflow. The
    // largest value that may still take a digit is 922337203685477579, which gives at most
    // 9223372036854775799; the sign can then be turned without overflow too.
    if (t[i] < '0' || t[i] > '9' || value > (INT64_MAX - 9) / 10)
      return 0;
    value = value * 10 + (t[i] - '0');
  }
  return negative ? -value : value;
}

// fTables runs parallel to fIface.tables: the same index means the same table in both, and each
// Table points at its Message inside fIface. Those pointers hold only while that vector stays
// where it is, so code that adds tables has to set them again, as AddEngine does.
Market::Market(Interface iface) : fIface(std::move(iface)) {
  fTables.resize(fIface.tables.size());
  for (size_t i = 0; i < fIface.tables.size(); ++i)
    fTables[i].message = &fIface.tables[i];
  // Order prices are kept as whole numbers scaled by the decimals of the PRICE input of ORDER.
  // With 4 decimals a price of 101.25 is held as 1012500. When the interface has no such field,
  // fPriceDecimals keeps its initial value.
  if (const Message* order = fIface.FindTransaction("ORDER")) {
    const int price = order->InputIndex("PRICE");
    if (price >= 0)
      fPriceDecimals = order->input[static_cast<size_t>(price)].decimals;
  }
  // Engine 0 is the interface given to the constructor. Its table list maps each index to itself,
  // because the market's tables start as a copy of its own.
  Engine first{fIface, {}};
  for (size_t i = 0; i < fIface.tables.size(); ++i)
    first.tables.push_back(static_cast<int>(i));
  fEngines.push_back(std::move(first));
}

namespace {

// Two field lists agree when they have the same names in the same order with the same type, size
// and decimals, so that a row or parameter string laid out by one reads the same by the other.
// Names are compared without regard to case; captions, attributes and enumerations are not
// compared.
bool SameFields(const std::vector<Field>& a, const std::vector<Field>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!EqualsNoCase(a[i].name, b[i].name) || a[i].type != b[i].type || a[i].size != b[i].size ||
        a[i].decimals != b[i].decimals)
      return false;
  return true;
}

} // namespace

// Merges a further interface into the market. A table or transaction already known by name is
// shared, and has to have the same layout, since one set of rows and one handler serve every
// engine that lists it; a difference throws. The result is the engine's index, the number that
// MarketTable takes and that Execute reads from context.engine.
size_t Market::AddEngine(const Interface& iface) {
  std::lock_guard lock(fMutex);
  Engine engine{iface, {}};
  for (const Message& t : iface.tables) {
    int index = fIface.TableIndex(t.name);
    if (index >= 0) {
      const Message& known = fIface.tables[static_cast<size_t>(index)];
      if (!SameFields(known.input, t.input) || !SameFields(known.output, t.output) ||
          known.attributes != t.attributes)
        throw std::runtime_error("table " + t.name + " of " + iface.name + " differs from " +
                                 fIface.name + "'s");
    } else {
      fIface.tables.push_back(t);
      index = static_cast<int>(fIface.tables.size() - 1);
    }
    // The engine's list is in the order of its own interface and holds market indexes. If the
    // market has tables A and B and the new interface lists B and C, then C is added as index 2
    // and the list becomes {1, 2}.
    engine.tables.push_back(index);
  }
  for (const Message& t : iface.transactions) {
    if (const Message* known = fIface.FindTransaction(t.name)) {
      if (!SameFields(known->input, t.input))
        throw std::runtime_error("transaction " + t.name + " of " + iface.name + " differs from " +
                                 fIface.name + "'s");
    } else {
      fIface.transactions.push_back(t);
    }
  }
  // Enumerations are matched by name alone. The first one with a name stays, and its constants are
  // not compared with those of a later one.
  for (const EnumType& e : iface.enums) {
    bool known = false;
    for (const EnumType& k : fIface.enums)
      known = known || EqualsNoCase(k.name, e.name);
    if (!known)
      fIface.enums.push_back(e);
  }
  // The table vector may have moved.
  fTables.resize(fIface.tables.size());
  for (size_t i = 0; i < fIface.tables.size(); ++i)
    fTables[i].message = &fIface.tables[i];
  fEngines.push_back(std::move(engine));
  return fEngines.size() - 1;
}

// Turns a table number as the engine's own interface counts it into the index that CollectRows
// uses. An unknown engine or a number outside its list gives -1, which CollectRows answers with no
// rows.
int Market::MarketTable(size_t engine, int tableIndex) const {
  if (engine >= fEngines.size() || tableIndex < 0 ||
      static_cast<size_t>(tableIndex) >= fEngines[engine].tables.size())
    return -1;
  return fEngines[engine].tables[static_cast<size_t>(tableIndex)];
}

// The number only grows, so a caller can compare it with an earlier one to see whether something
// stored has changed. CollectRows may raise it too, because it runs the clock and the pending deal
// answers before it reads.
uint64_t Market::Version() {
  std::lock_guard lock(fMutex);
  return fVersion;
}

// Returns null when the merged interface has no such table. Most tables are optional for that
// reason, and the callers test the pointer and skip their writes. The pointer goes into fTables,
// so it must not be kept across a call to AddEngine, which may resize that vector.
Market::Table* Market::FindTable(std::string_view name) {
  const int index = fIface.TableIndex(name);
  return index < 0 ? nullptr : &fTables[static_cast<size_t>(index)];
}

// The key is made of formatted cells, so "7" and "007" name the same row in a numeric key field.
// It follows the order of the output fields, not the order in which values were given. A table
// without key fields has an empty key for every row and therefore holds one row at most.
std::string Market::KeyOf(const Table& table, const std::vector<std::string>& cells) const {
  std::string key;
  for (size_t i = 0; i < table.message->output.size(); ++i)
    if (table.message->output[i].attributes & kFieldKey)
      key += cells[i] + '\x01';
  return key;
}

// Adds a row or changes the one with the same key, and returns its index. Values that are not
// named leave an existing row's cells alone, while a value named with empty text blanks its cell.
// All key fields have to be among the values: a missing one counts as blank and leads to another
// row. If a name occurs twice, the last value wins.
size_t Market::Upsert(Table& table,
                      const std::vector<std::pair<std::string, std::string>>& values) {
  const Message& m = *table.message;
  std::vector<std::string> cells(m.output.size());
  for (size_t i = 0; i < m.output.size(); ++i)
    cells[i] = std::string(static_cast<size_t>(m.output[i].size), ' ');
  std::vector<bool> given(m.output.size(), false);
  for (const auto& [name, value] : values) {
    const int index = m.OutputIndex(name);
    if (index < 0)
      continue; // content may name fields that this interface leaves out
    cells[static_cast<size_t>(index)] =
        FormatFieldText(m.output[static_cast<size_t>(index)], value);
    given[static_cast<size_t>(index)] = true;
  }
  const std::string key = KeyOf(table, cells);
  const auto found = table.byKey.find(key);
  if (found == table.byKey.end()) {
    const uint64_t version = ++fVersion;
    Row row;
    row.cells = std::move(cells);
    // A new row has the same version in created, changed and every cell. byChange holds one entry
    // for each row, under its `changed` version, and that is what lets CollectRows walk the rows
    // in the order of their changes.
    row.created = row.changed = version;
    row.fieldChanged.assign(m.output.size(), version);
    table.rows.push_back(std::move(row));
    table.byKey.emplace(key, table.rows.size() - 1);
    table.byChange.emplace(version, table.rows.size() - 1);
    return table.rows.size() - 1;
  }
  Row& row = table.rows[found->second];
  bool changed = false;
  // The next version is only reserved here and is taken once a cell really differs. Writing the
  // same values again therefore leaves fVersion and the row's place in byChange as they were, and
  // no reader gets the row again.
  uint64_t version = fVersion + 1;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (given[i] && row.cells[i] != cells[i]) {
      row.cells[i] = cells[i];
      row.fieldChanged[i] = version;
      changed = true;
    }
  }
  if (changed) {
    fVersion = version;
    table.byChange.erase(row.changed);
    row.changed = version;
    table.byChange.emplace(version, found->second);
  }
  return found->second;
}

// Erasing a row moves all later rows down by one, so both indexes, which hold row positions, are
// built anew. The cost grows with the table. A key that is not there changes nothing and takes no
// version.
void Market::Remove(Table& table, const std::string& key) {
  const auto found = table.byKey.find(key);
  if (found == table.byKey.end())
    return;
  table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(found->second));
  table.byKey.clear();
  table.byChange.clear();
  for (size_t i = 0; i < table.rows.size(); ++i) {
    table.byKey.emplace(KeyOf(table, table.rows[i].cells), i);
    table.byChange.emplace(table.rows[i].changed, i);
  }
  // The version of the removal is kept on the table, since the row itself is gone. CollectRows
  // uses it for tables that are cleared on update: their readers get the whole table again and so
  // lose the removed row.
  table.removed = ++fVersion;
}

// Brings the clock row up to date at most once a second, however often it is called. NowMicros is
// split into seconds and a remainder: 1700000000123456 gives second 1700000000 and MICROSECONDS
// 123456. Without a SYSTIME table nothing happens here, and the market makers stand still as well.
void Market::TickClock() {
  Table* clock = FindTable("SYSTIME");
  const int64_t now = NowMicros();
  if (!clock || now / 1000000 == fLastClockSecond)
    return;
  fLastClockSecond = now / 1000000;
  Upsert(*clock, {{"DATE", LocalStamp("%Y%m%d")},
                  {"TIME", LocalStamp("%H%M%S")},
                  {"MICROSECONDS", std::to_string(now % 1000000)},
                  {"TRADESESSIONDATE", LocalStamp("%Y%m%d")}});
  MoveMarketMakers(fLastClockSecond);
}

// Changes cells of a row that is already known by position, with the same versioning as Upsert:
// one version for all cells changed together, none when nothing differs. byKey is not touched, so
// key fields must not be changed through this method, or the row could no longer be found by its
// key.
void Market::SetCells(Table& table, size_t rowIndex,
                      const std::vector<std::pair<std::string, std::string>>& values) {
  const Message& m = *table.message;
  Row& row = table.rows[rowIndex];
  const uint64_t version = fVersion + 1;
  bool changed = false;
  for (const auto& [name, value] : values) {
    const int index = m.OutputIndex(name);
    if (index < 0)
      continue;
    std::string text = FormatFieldText(m.output[static_cast<size_t>(index)], value);
    if (row.cells[static_cast<size_t>(index)] == text)
      continue;
    row.cells[static_cast<size_t>(index)] = std::move(text);
    row.fieldChanged[static_cast<size_t>(index)] = version;
    changed = true;
  }
  if (!changed)
    return;
  fVersion = version;
  table.byChange.erase(row.changed);
  row.changed = version;
  table.byChange.emplace(version, rowIndex);
}

// Runs the market makers through a repeating cycle of breached and then kept seconds. Only rows
// whose PROCESSED cell is "N" move. UPDATETIME changes on every call, LEFTKEEPTIME only in the
// kept part. If both lengths are zero, the method does nothing.
void Market::MoveMarketMakers(int64_t second) {
  const int64_t cycle = fMmBreachSeconds + fMmClearSeconds;
  if (cycle <= 0)
    return;
  // With 20 breached and 40 kept seconds the cycle is 60: second 125 leaves 5 and is breached,
  // second 150 leaves 30 and is kept. The phase comes from the clock alone, so no state has to be
  // carried from one call to the next.
  const bool clearing = second % cycle >= fMmBreachSeconds;
  const std::string now = LocalStamp("%H%M%S");
  for (const char* name : {"MM_STATS", "EXT_MMSTATS"}) {
    Table* table = FindTable(name);
    if (!table)
      continue;
    const Message& m = *table->message;
    const int processed = m.OutputIndex("PROCESSED");
    const int keep = m.OutputIndex("LEFTKEEPTIME");
    if (processed < 0 || keep < 0 || m.OutputIndex("UPDATETIME") < 0)
      continue;
    for (size_t i = 0; i < table->rows.size(); ++i) {
      const std::vector<std::string>& cells = table->rows[i].cells;
      if (TrimText(cells[static_cast<size_t>(processed)]) != "N")
        continue;
      std::vector<std::pair<std::string, std::string>> values = {{"UPDATETIME", now}};
      if (clearing) {
        // The time left goes down by one per call, not by the seconds that have passed, so seconds
        // in which nobody ran the clock are not made up. From zero it starts again at 3600.
        const int64_t left = ParseFieldNumber(cells[static_cast<size_t>(keep)]);
        values.emplace_back("LEFTKEEPTIME", std::to_string(left > 0 ? left - 1 : 3600));
      }
      SetCells(*table, i, values);
    }
  }
}

// The separator keeps board "A" with code "BC" apart from board "AB" with code "C". The same key
// serves fBooks and fBookVersion, so both parts have to be given without padding, or the lookup
// misses the book.
std::string Market::BookKey(std::string_view board, std::string_view code) const {
  return std::string(board) + '\x01' + std::string(code);
}

void Market::LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot open market file " + path);
  std::stringstream text;
  text << file.rdbuf();
  try {
    LoadText(text.str());
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

// Carries out the script line by line, so the order of lines counts: an order needs its security's
// row first. The first bad line stops the load with its number, and the lines before it stay in
// effect. The lock is taken for each line, not for the whole text.
void Market::LoadText(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    try {
      const std::vector<std::string> w = SplitWords(line);
      if (w.empty() || w[0][0] == '#')
        continue;
      if (w[0] == "row" && w.size() >= 2) {
        std::vector<std::pair<std::string, std::string>> values;
        for (size_t i = 2; i < w.size(); ++i) {
          // The first '=' parts the name from the value, so a value may hold further ones. Only
          // the value is converted from UTF-8, because cells are kept in Windows-1251. A line with
          // just the table name gives Upsert no values and so stands for a row of blank cells.
          const size_t eq = w[i].find('=');
          if (eq == std::string::npos)
            throw std::runtime_error("NAME=VALUE expected: " + w[i]);
          std::string value;
          if (!Win1251::TryFromUtf8(w[i].substr(eq + 1), value))
            throw std::runtime_error("text not representable in Windows-1251");
          values.emplace_back(w[i].substr(0, eq), value);
        }
        std::lock_guard lock(fMutex);
        Table* table = FindTable(w[1]);
        if (!table)
          throw std::runtime_error("unknown table " + w[1]);
        Upsert(*table, values);
      } else if (w[0] == "private" && w.size() >= 3) {
        // private TABLE FIELD...: a firm sees the rows that name it in one of the fields.
        std::lock_guard lock(fMutex);
        const int index = fIface.TableIndex(w[1]);
        if (index < 0)
          throw std::runtime_error("unknown table " + w[1]);
        std::vector<size_t> fields;
        for (size_t i = 2; i < w.size(); ++i) {
          const int f = fIface.tables[static_cast<size_t>(index)].OutputIndex(w[i]);
          if (f < 0)
            throw std::runtime_error("table " + w[1] + " has no field " + w[i]);
          fields.push_back(static_cast<size_t>(f));
        }
        // A second private line for the same table replaces the fields of the first, while shared
        // lines for a table add up.
        fPrivate[index] = fields;
      } else if (w[0] == "shared" && w.size() == 3) {
        // shared TABLE FIELD=VALUE: the rows holding VALUE are seen by every firm.
        std::lock_guard lock(fMutex);
        const int index = fIface.TableIndex(w[1]);
        const size_t eq = w[2].find('=');
        if (index < 0 || eq == std::string::npos)
          throw std::runtime_error("shared TABLE FIELD=VALUE expected: " + w[1] + ' ' + w[2]);
        const int f = fIface.tables[static_cast<size_t>(index)].OutputIndex(w[2].substr(0, eq));
        if (f < 0)
          throw std::runtime_error("table " + w[1] + " has no field " + w[2].substr(0, eq));
        fShared[index].emplace_back(static_cast<size_t>(f), w[2].substr(eq + 1));
      } else if (w[0] == "order" && w.size() == 8) {
        // order USER FIRM BOARD CODE B|S PRICE QUANTITY: a resting order at start; a swap
        // (INSTRTYPE W) rests as a swap order.
        bool swap = false;
        {
          // The lock covers just this lookup and ends with the block, because Execute takes fMutex
          // itself further down.
          std::lock_guard lock(fMutex);
          swap = FindSecurity(w[3], w[4]).instrType == "W";
        }
        const std::string name = swap ? "ORDER_SWAP" : "ORDER";
        const Message* trans = fIface.FindTransaction(name);
        if (!trans)
          throw std::runtime_error("the interface has no " + name + " transaction");
        // The parameter string is built as a session would send it: blanks for the full input
        // length, then each value written at its field's offset. Fields that the line does not set
        // stay blank, and inputs that the transaction lacks are passed over.
        std::string params(static_cast<size_t>(trans->inputLength), ' ');
        const std::pair<const char*, const std::string*> inputs[] = {{"SECBOARD", &w[3]},
                                                                     {"SECCODE", &w[4]},
                                                                     {"BUYSELL", &w[5]},
                                                                     {"PRICE", &w[6]},
                                                                     {"QUANTITY", &w[7]}};
        for (const auto& [name, value] : inputs) {
          const int index = trans->InputIndex(name);
          if (index >= 0) {
            const Field& f = trans->input[static_cast<size_t>(index)];
            params.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.size),
                           FormatFieldText(f, *value));
          }
        }
        // A user made up for this one call is enough, because PlaceOrder copies the id and the
        // firm into the order. The order goes through the usual checks and matching, so a line
        // that crosses an earlier one trades with it, and a refusal ends the load.
        User user;
        user.id = w[1];
        user.firm = w[2];
        std::string language = "E";
        TransactionContext context{&user, &language};
        const TransactionReply reply = Execute(name, params, context);
        if (reply.type != 0)
          throw std::runtime_error("order refused: " + reply.text);
      } else if (w[0] == "otc-clearing" && w.size() == 4) {
        // otc-clearing FIRM MS MAXLOTS: the firm is the clearing house of the over-the-counter
        // boards; it takes a deal addressed to it MS milliseconds after it arrives when the
        // deal is of MAXLOTS lots or fewer, else refuses it.
        std::lock_guard lock(fMutex);
        fOtcFirm = w[1];
        fOtcDelayMs = std::stoll(w[2]);
        fOtcMaxLots = std::stoll(w[3]);
      } else if (w[0] == "pseudo-firm" && w.size() == 3) {
        // pseudo-firm NAME OWNER: deals addressed to the pseudo firm NAME (a FIRMS row of its
        // own) are OWNER's to see and to accept, and OWNER's counter deals may name it.
        std::string name;
        if (!Win1251::TryFromUtf8(w[1], name))
          throw std::runtime_error("text not representable in Windows-1251");
        std::lock_guard lock(fMutex);
        fPseudoOwners[name] = w[2];
      } else if (w[0] == "negdeal" && (w.size() == 9 || w.size() == 10)) {
        // negdeal USER FIRM CPFIRM BOARD CODE B|S PRICE QUANTITY [O|W]: a negotiated deal
        // addressed to CPFIRM at start, active (O) or already withdrawn (W).
        const Message* trans = fIface.FindTransaction("NEGDEAL");
        if (!trans)
          throw std::runtime_error("the interface has no NEGDEAL transaction");
        // The status is checked before the deal is entered, so that a mistyped one leaves no deal
        // behind.
        if (w.size() == 10 && w[9] != "O" && w[9] != "W")
          throw std::runtime_error("deal status O or W expected: " + w[9]);
        std::string params(static_cast<size_t>(trans->inputLength), ' ');
        std::string cpFirm;
        // The firm is converted because the names of pseudo firms are kept in Windows-1251 by the
        // pseudo-firm line. In UTF-8 a Cyrillic name would not match them.
        if (!Win1251::TryFromUtf8(w[3], cpFirm))
          throw std::runtime_error("text not representable in Windows-1251");
        const std::pair<const char*, const std::string*> inputs[] = {
            {"CPFIRMID", &cpFirm}, {"SECBOARD", &w[4]}, {"SECCODE", &w[5]},
            {"BUYSELL", &w[6]},    {"PRICE", &w[7]},    {"QUANTITY", &w[8]}};
        for (const auto& [name, value] : inputs) {
          const int index = trans->InputIndex(name);
          if (index >= 0) {
            const Field& f = trans->input[static_cast<size_t>(index)];
            params.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.size),
                           FormatFieldText(f, *value));
          }
        }
        User user;
        user.id = w[1];
        user.firm = w[2];
        std::string language = "E";
        TransactionContext context{&user, &language};
        const TransactionReply reply = Execute("NEGDEAL", params, context);
        if (reply.type != 0)
          throw std::runtime_error("negdeal refused: " + reply.text);
        if (w.size() == 10 && w[9] == "W") {
          std::lock_guard lock(fMutex);
          // The deal is taken to be the last one numbered, so nothing else may enter deals between
          // the Execute call above and this lookup. at() throws if there is no deal with that
          // number.
          Deal& deal = fDeals.at(fNextDealNo - 1);
          deal.status = 'W';
          DealRow(deal, LocalStamp("%H%M%S"));
        }
      } else if (w[0] == "lotsize" && w.size() == 4) {
        // lotsize BOARD CODE PREVIOUS: the security's lot size was PREVIOUS until today.
        std::lock_guard lock(fMutex);
        Table* securities = FindTable("SECURITIES");
        Table* history = FindTable("SYS_LOTSIZEHIST");
        if (!securities || !history)
          throw std::runtime_error("the interface has no lot-size history");
        // The row has to be there already: Upsert would otherwise add a new, nearly blank security
        // for a mistyped code instead of reporting it.
        if (!FindRow("SECURITIES", {{"SECBOARD", w[1]}, {"SECCODE", w[2]}}))
          throw std::runtime_error("unknown security " + w[1] + " " + w[2]);
        const std::string today = LocalStamp("%Y%m%d");
        Upsert(*securities, {{"SECBOARD", w[1]},
                             {"SECCODE", w[2]},
                             {"PREVLOTSIZE", w[3]},
                             {"LOTSIZECHANGEDATE", today}});
        Upsert(
            *history,
            {{"SECBOARD", w[1]}, {"SECCODE", w[2]}, {"CHANGEDATE", today}, {"PREVLOTSIZE", w[3]}});
      } else if (w[0] == "mmcycle" && w.size() == 3) {
        // mmcycle BREACH CLEAR: the market makers' cycle of breached and kept seconds.
        std::lock_guard lock(fMutex);
        fMmBreachSeconds = std::stoll(w[1]);
        fMmClearSeconds = std::stoll(w[2]);
        if (fMmBreachSeconds < 0 || fMmClearSeconds < 0)
          throw std::runtime_error("mmcycle: seconds cannot be negative");
      } else {
        throw std::runtime_error(
            "row TABLE NAME=VALUE..., private TABLE FIELD..., shared TABLE FIELD=VALUE, order "
            "USER FIRM BOARD CODE B|S "
            "PRICE QUANTITY, lotsize BOARD CODE PREVIOUS, mmcycle BREACH CLEAR, otc-clearing "
            "FIRM MS MAXLOTS or negdeal USER FIRM CPFIRM BOARD CODE B|S PRICE QUANTITY [O|W] "
            "expected");
      }
    } catch (const std::exception& e) {
      throw std::runtime_error("line " + std::to_string(lineNo) + ": " + e.what());
    }
  }
}

int Market::CollectRows(int tableIndex, std::string_view params, TableCursor& cursor,
                        size_t pageLimit, std::string& out, const std::string* firm) {
  std::lock_guard lock(fMutex);
  if (tableIndex < 0 || static_cast<size_t>(tableIndex) >= fTables.size())
    return 0;
  // The clock and the waiting deal answers run before the rows are read, so that their changes are
  // part of this answer. Run afterwards, they would be seen only at the next call.
  TickClock();
  AnswerOtcDeals();
  Table& table = fTables[static_cast<size_t>(tableIndex)];
  const Message& m = *table.message;
  // The order book table keeps no rows of its own; its levels are worked out from fBooks at each
  // request, so it leaves before the row logic.
  if (m.attributes & kTableOrderBook)
    return CollectBook(params, cursor, out);
  // These tables answer a question: the result row is written first, from the request's
  // parameters, and then found by the same filters and cursor as any other row.
  if (m.name == "YIELD")
    AnswerYield(table, params);
  if (m.name == "ONEORDER" || m.name == "ONENEGDEAL")
    AnswerOneRecord(table, params);

  // Input fields that are also output fields filter the rows when given.
  std::vector<std::pair<size_t, std::string>> filters;
  // A blank input field, or one that starts beyond the end of the parameters, sets no filter. The
  // comparison is on trimmed text, not on numbers, so a numeric filter has to come with the zero
  // padding of the cell: "7" does not match "0007".
  for (const Field& in : m.input) {
    const int outIndex = m.OutputIndex(in.name);
    if (outIndex < 0 || static_cast<size_t>(in.offset) >= params.size())
      continue;
    const std::string text =
        TrimText(params.substr(static_cast<size_t>(in.offset), static_cast<size_t>(in.size)));
    if (!text.empty())
      filters.emplace_back(static_cast<size_t>(outIndex), text);
  }
  // Only tables named by a private line have owner fields, and only a call with a firm is bound by
  // them. The shared values matter just for such tables, since `passes` accepts every filtered row
  // when there are no owners.
  const std::vector<size_t>* owners = nullptr;
  if (const auto found = fPrivate.find(tableIndex); firm && found != fPrivate.end())
    owners = &found->second;
  const std::vector<std::pair<size_t, std::string>>* shared = nullptr;
  if (const auto found = fShared.find(tableIndex); found != fShared.end())
    shared = &found->second;
  // A table that the client clears on every update gets all its rows, whole, whenever
  // one of them changed.
  const bool clearedOnUpdate = (m.attributes & kTableClearOnUpdate) != 0;
  // The last entry of byChange is the newest change in the table, so one look is enough. Removals
  // have to be compared separately, as a removed row leaves no entry there.
  const bool anyChanged = table.removed > cursor.seen ||
                          (!table.byChange.empty() && table.byChange.rbegin()->first > cursor.seen);
  if (clearedOnUpdate && anyChanged)
    cursor.loading = true;
  if (clearedOnUpdate)
    pageLimit = 0; // a later page would clear the earlier one
  // A row has to match all filters, but a single owner field naming the firm is enough.
  // AddresseeFirm comes in between so that a row addressed to a pseudo firm counts as its owner's.
  const auto passes = [&](const Row& row) {
    for (const auto& [index, text] : filters)
      if (TrimText(row.cells[index]) != text)
        return false;
    if (!owners)
      return true;
    for (size_t f : *owners)
      if (AddresseeFirm(TrimText(row.cells[f])) == *firm)
        return true;
    if (shared)
      for (const auto& [f, value] : *shared)
        if (TrimText(row.cells[f]) == value)
          return true;
    return false;
  };

  // The rows changed since the cursor in the order of their changes (every row of a table
  // cleared on update), page by page: a page ends before the next row that would go in it
  // once it is full.
  int count = 0;
  uint64_t lastSent = 0;
  const size_t fieldCount = m.output.size();
  // With changes at versions 5, 8 and 9 and a cursor at 5, the walk starts at 8. A table that is
  // cleared on update starts from its first entry instead, because the client keeps nothing of
  // what it had.
  for (auto next = clearedOnUpdate && anyChanged ? table.byChange.begin()
                                                 : table.byChange.upper_bound(cursor.seen);
       next != table.byChange.end(); ++next) {
    const Row& row = table.rows[next->second];
    if (!passes(row))
      continue;
    // The test for count > 0 lets at least one row into each page, even one longer than the limit;
    // without it such a row would hold up the reader for good. A limit of 0 means no pages.
    // out.size() also counts what the caller had put there before.
    if (pageLimit > 0 && count > 0 && out.size() >= pageLimit) {
      cursor.seen = lastSent;
      // The rest has to go as whole rows, since the cursor now stands at the last row sent. Take a
      // cursor at 5, a row with cells changed at 6 and 12, and a page that ends at 10: compared
      // with 10, the change of version 6 would be lost.
      cursor.loading = true;
      return count;
    }
    std::vector<uint8_t> changedFields;
    // A row created after the cursor is new to the reader and must go whole. Tables with more than
    // 255 fields do so too, because the count and the field numbers of a partial row take one byte
    // each.
    const bool whole = cursor.loading || row.created > cursor.seen || fieldCount > 255;
    // A partial row carries the key fields besides the changed ones: the client finds the
    // row it updates by them.
    if (!whole)
      for (size_t f = 0; f < fieldCount; ++f)
        if (row.fieldChanged[f] > cursor.seen || (m.output[f].attributes & kFieldKey))
          changedFields.push_back(static_cast<uint8_t>(f));
    Writer w;
    if (whole || changedFields.size() == fieldCount) {
      // A field count of 0 marks a whole row. A partial row cannot come out with 0, since its
      // `changed` version is that of at least one cell and lies after the cursor.
      w.U8(0);
      w.U32(static_cast<uint32_t>(m.outputLength));
      for (const std::string& cell : row.cells)
        w.Bytes(cell);
    } else {
      // The length covers the field numbers and the texts, but not the count byte. With two fields
      // of 12 and 1 characters it is 2 + 13 = 15, followed by the two numbers and then the texts
      // in the same order.
      uint32_t length = static_cast<uint32_t>(changedFields.size());
      for (uint8_t f : changedFields)
        length += static_cast<uint32_t>(m.output[f].size);
      w.U8(static_cast<uint8_t>(changedFields.size()));
      w.U32(length);
      for (uint8_t f : changedFields)
        w.U8(f);
      for (uint8_t f : changedFields)
        w.Bytes(row.cells[f]);
    }
    out += w.Data();
    ++count;
    lastSent = row.changed;
  }
  // The cursor goes to the market's version, not to that of the last row sent, so rows held back
  // by a filter or by ownership are not looked at again. This loses nothing, because the lock is
  // held throughout.
  cursor.seen = fVersion;
  cursor.loading = false;
  // A table cleared on every update that has lost its rows still counts as a change: the
  // caller sends a block without rows.
  return clearedOnUpdate && anyChanged && count == 0 ? -1 : count;
}

// Writes the row that a yield request asks for. Exactly one of PRICE and YIELD has to be given;
// with both or neither no row is written. A price of 95 gives (100 / 95 - 1) x 100 = 5.2632, and a
// yield of 5.2632 gives back 95.0000.
void Market::AnswerYield(Table& table, std::string_view params) {
  const Message& m = *table.message;
  const bool fromPrice = !ParamText(m, params, "PRICE").empty();
  if (fromPrice == !ParamText(m, params, "YIELD").empty())
    return;
  // A bond repaid at 100 at the settlement date: yield = (100 / price - 1) x 100 and back,
  // both to four decimals.
  const double given = double(ParamNumber(m, params, fromPrice ? "PRICE" : "YIELD", 4)) / 1e4;
  // The bounds keep the divisor above zero: the price itself in one direction, 1 + yield / 100 in
  // the other.
  if (fromPrice ? given <= 0 : given <= -100)
    return;
  const double other = fromPrice ? (100.0 / given - 1.0) * 100.0 : 100.0 / (1.0 + given / 100.0);
  const auto text = [](double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return std::string(buffer);
  };
  // The request's own values stay as they came, so that its filter finds the row.
  const std::string calcType = ParamText(m, params, "CALCTYPE");
  Upsert(table, {{"SECBOARD", ParamText(m, params, "SECBOARD")},
                 {"SECCODE", ParamText(m, params, "SECCODE")},
                 {"TRADEDATE", ParamText(m, params, "TRADEDATE")},
                 {"CALCTYPE", calcType.empty() ? (fromPrice ? "P" : "Y") : calcType},
                 {"PRICE", text(fromPrice ? given : other)},
                 {"YIELD", text(fromPrice ? other : given)}});
}

// Sends a security's book as whole rows, never as partial ones, whenever its version lies beyond
// the cursor. The result is the number of levels, 0 when the book has not changed and -1 when it
// is now empty. Pages do not apply here.
int Market::CollectBook(std::string_view params, TableCursor& cursor, std::string& out) {
  const Message* bookMessage = nullptr;
  for (const Message& t : fIface.tables)
    if (t.attributes & kTableOrderBook)
      bookMessage = &t;
  const Message& m = *bookMessage;
  const std::string board = ParamText(m, params, "SECBOARD");
  const std::string code = ParamText(m, params, "SECCODE");
  // A depth that is missing, unreadable or not positive stands for 10 prices on each side.
  int64_t depth = ParamNumber(m, params, "DEPTH", 0);
  if (depth <= 0)
    depth = 10;
  const auto found = fBookVersion.find(BookKey(board, code));
  const uint64_t bookVersion = found == fBookVersion.end() ? 0 : found->second;
  // A reader that is still loading gets the book even if it has not changed. A security without
  // any book event has version 0, so later calls find nothing new. Moving the cursor forward here
  // is right, as the book has been compared with all versions up to now.
  if (!cursor.loading && bookVersion <= cursor.seen) {
    cursor.seen = fVersion;
    return 0;
  }
  cursor.seen = fVersion;
  cursor.loading = false;

  // The `depth` prices nearest the spread on one side, best first, with their lots.
  auto nearest = [depth](const BookSide& side) {
    // A side is sorted best price first, so orders at one price stand together and comparing with
    // the last entry is enough to group them. Offers of 5 and 3 lots at 101 and 4 at 102 give, at
    // depth 1, one level of 8 lots at 101. Only `balance` is added up, so an iceberg's hidden lots
    // do not show in the book.
    std::vector<std::pair<int64_t, int64_t>> prices;
    for (const auto& [place, o] : side) {
      if (prices.empty() || prices.back().first != o->price) {
        if (prices.size() == static_cast<size_t>(depth))
          break;
        prices.emplace_back(o->price, 0);
      }
      prices.back().second += o->balance;
    }
    return prices;
  };
  std::vector<std::pair<int64_t, int64_t>> sellLevels, buyLevels;
  if (const auto book = fBooks.find(BookKey(board, code)); book != fBooks.end()) {
    sellLevels = nearest(book->second.offers);
    buyLevels = nearest(book->second.bids);
  }
  // Offers from the highest price down, then bids from the highest down.
  std::vector<std::pair<bool, std::pair<int64_t, int64_t>>> levels;
  for (auto it = sellLevels.rbegin(); it != sellLevels.rend(); ++it)
    levels.push_back({false, *it});
  for (const auto& level : buyLevels)
    levels.push_back({true, level});

  const int priceIndex = m.OutputIndex("PRICE");
  // Levels are held with the decimals of order prices, while the book's PRICE field may have its
  // own, so the price is rescaled before it is written.
  const int priceDecimals =
      priceIndex >= 0 ? m.output[static_cast<size_t>(priceIndex)].decimals : fPriceDecimals;
  for (const auto& [buy, level] : levels) {
    std::vector<std::string> cells;
    for (const Field& f : m.output) {
      std::string value;
      if (EqualsNoCase(f.name, "BUYSELL"))
        value.assign(1, buy ? 'B' : 'S');
      else if (EqualsNoCase(f.name, "PRICE"))
        value = Decimal(Rescale(level.first, fPriceDecimals, priceDecimals), priceDecimals);
      else if (EqualsNoCase(f.name, "QUANTITY"))
        value = std::to_string(level.second);
      else if (EqualsNoCase(f.name, "SECBOARD"))
        value = board;
      else if (EqualsNoCase(f.name, "SECCODE"))
        value = code;
      cells.push_back(FormatFieldText(f, value));
    }
    Writer w;
    w.U8(0);
    w.U32(static_cast<uint32_t>(m.outputLength));
    for (const std::string& cell : cells)
      w.Bytes(cell);
    out += w.Data();
  }
  // An emptied book still counts as a change: the caller sends a block without rows.
  return levels.empty() ? -1 : static_cast<int>(levels.size());
}

// Names the input fields that hold something other than spaces. The position is counted up from
// the field sizes, and the walk stops at the first field that the parameters do not cover in full.
// Each field is looked at once, so further repeats of a variable block add no names. An unknown
// transaction gives an empty list.
std::vector<std::string> Market::FilledFields(std::string_view name, std::string_view params) {
  std::lock_guard lock(fMutex);
  std::vector<std::string> names;
  const Message* trans = fIface.FindTransaction(name);
  if (!trans)
    return names;
  size_t offset = 0;
  for (const Field& f : trans->input) {
    const size_t size = static_cast<size_t>(f.size);
    if (offset + size > params.size())
      break;
    if (params.substr(offset, size).find_first_not_of(" \0", 0) != std::string_view::npos)
      names.push_back(f.name);
    offset += size;
  }
  return names;
}

// Checks that the transaction is known, open to the session's engine and of the right length, then
// passes it to its handler. The lock is held until the handler returns, so PlaceOrder and the
// others see a market that does not change under them and must not take the lock again.
TransactionReply Market::Execute(std::string_view name, std::string_view params,
                                 TransactionContext& context) {
  std::lock_guard lock(fMutex);
  const std::string& language = *context.language;
  const Message* trans = fIface.FindTransaction(name);
  if (!trans)
    return {kPositive, Replace(Say(language, kUnknownTransaction), std::string(name))};
  // The merged interface knows the transactions of all engines, so a session is checked against
  // its own engine here. One that belongs only to another engine is reported as unknown, with the
  // same text as above.
  if (context.engine < fEngines.size() &&
      !fEngines[context.engine].iface.FindTransaction(trans->name))
    return {kPositive, Replace(Say(language, kUnknownTransaction), std::string(name))};
  // A variable block of input fields repeats: the parameters hold the other fields once
  // and the block any number of times.
  int fixedLength = 0, blockLength = 0;
  for (const Field& f : trans->input)
    (f.attributes & kFieldVarBlock ? blockLength : fixedLength) += f.size;
  // With 20 characters of single fields and a block of 12, a length of 44 fits, as 24 is two
  // blocks, while 50 does not. A length of just 20, no block at all, passes this test too, so
  // handlers have to cope with an empty list. Without a block the length has to match exactly.
  const bool lengthFits = blockLength > 0
                              ? params.size() >= static_cast<size_t>(fixedLength) &&
                                    (params.size() - static_cast<size_t>(fixedLength)) %
                                            static_cast<size_t>(blockLength) ==
                                        0
                              : params.size() == static_cast<size_t>(trans->inputLength);
  if (!lengthFits)
    return {kPositive, Replace(Say(language, kBadParams), trans->name)};
  if (EqualsNoCase(trans->name, "ORDER") || EqualsNoCase(trans->name, "ORDER_SWAP"))
    return PlaceOrder(*trans, params, context);
  if (EqualsNoCase(trans->name, "OPR_ORDER") || EqualsNoCase(trans->name, "OPR_ORDER_SWAP"))
    return PlaceOperatorOrder(*trans, params, context);
  if (EqualsNoCase(trans->name, "WD_ORDERS"))
    return WithdrawOrders(*trans, params, context);
  if (EqualsNoCase(trans->name, "WD_ORDERS_PKT"))
    return WithdrawPacket(*trans, params, context);
  if (EqualsNoCase(trans->name, "NEGDEAL"))
    return EnterDeal(*trans, params, context, false, false);
  if (EqualsNoCase(trans->name, "NEGDEAL_SWAP"))
    return EnterDeal(*trans, params, context, true, false);
  if (EqualsNoCase(trans->name, "COMPLEX_NEGDEAL"))
    return EnterDeal(*trans, params, context, false, true);
  if (EqualsNoCase(trans->name, "COMPLEX_NEGDEAL_SWAP"))
    return EnterDeal(*trans, params, context, true, true);
  if (EqualsNoCase(trans->name, "RISK_TRANSFER"))
    return EnterDeal(*trans, params, context, false, true, true);
  if (EqualsNoCase(trans->name, "WD_NEGDEAL"))
    return WithdrawDeals(*trans, params, context, false);
  if (EqualsNoCase(trans->name, "WD_NEGDEAL_BY_NUMBER"))
    return WithdrawDeals(*trans, params, context, true);
  if (EqualsNoCase(trans->name, "COMPLEX_TRANSFER"))
    return EnterTransfer(*trans, params, context);
  if (EqualsNoCase(trans->name, "WD_TRANSFER"))
    return WithdrawTransfer(*trans, params, context);
  if (EqualsNoCase(trans->name, "USER_HEARTBEAT"))
    return {0, ""};
  if (EqualsNoCase(trans->name, "WD_ORDER_BY_NUMBER"))
    return Withdraw(*trans, params, context);
  if (EqualsNoCase(trans->name, "AMEND_ORDER"))
    return Amend(*trans, params, context);
  if (EqualsNoCase(trans->name, "CHANGE_PASSWORD"))
    return ChangePassword(*trans, params, context);
  if (EqualsNoCase(trans->name, "OPR_USER_PASSWORD"))
    return SetUserPassword(*trans, params, context);
  if (EqualsNoCase(trans->name, "CHANGE_LANGUAGE"))
    return ChangeLanguage(*trans, params, context);
  if (EqualsNoCase(trans->name, "MESSAGE_SEND"))
    return SendMessage(*trans, params, context);
  if (EqualsNoCase(trans->name, "SET_LIMIT1"))
    return SetLimit1(*trans, params, context);
  // Reached by transactions that the interface lists but that no branch above handles; the text
  // differs from that for an unknown name.
  return {kPositive, Replace(Say(language, kNotAvailable), trans->name)};
}

// Enters an order in four steps: read and check the fields, work out all amounts without changing
// anything, match against the other side of the book, then keep or withdraw what is left. Refusals
// come only from the first two steps, before an order number is used or a row written, and a new
// check belongs there as well.
TransactionReply Market::PlaceOrder(const Message& trans, std::string_view params,
                                    TransactionContext& context) {
  const std::string& language = *context.language;
  const std::string board = ParamText(trans, params, "SECBOARD");
  const std::string code = ParamText(trans, params, "SECCODE");
  const std::string side = ParamText(trans, params, "BUYSELL");
  const std::string kind = ParamText(trans, params, "MKTLIMIT");
  const std::string immediate = ParamText(trans, params, "IMMCANCEL");
  const int64_t price = ParamNumber(trans, params, "PRICE", fPriceDecimals);
  const int64_t quantity = ParamNumber(trans, params, "QUANTITY", 0);
  const bool market = kind == "M";
  // A volume-weighted average price order: it fills whole against the book, best price first,
  // when the average of its trades is at or better than its price; else nothing trades.
  const bool vwap = kind == "W";

  Table* securities = FindTable("SECURITIES");
  int64_t lotSize = 1, volToday = 0, valToday = 0;
  bool known = false;
  if (securities) {
    for (const Row& row : securities->rows) {
      const Message& sm = *securities->message;
      const int b = sm.OutputIndex("SECBOARD"), c = sm.OutputIndex("SECCODE");
      if (b >= 0 && c >= 0 && TrimText(row.cells[static_cast<size_t>(b)]) == board &&
          TrimText(row.cells[static_cast<size_t>(c)]) == code) {
        known = true;
        auto number = [&](const char* field) {
          const int i = sm.OutputIndex(field);
          return i < 0 ? 0 : ParseFieldNumber(row.cells[static_cast<size_t>(i)]);
        };
        // A blank or zero LOTSIZE counts as 1, so that it does not turn every value into zero.
        // VALTODAY is read in hundredths, matching valueDecimals below.
        lotSize = std::max<int64_t>(1, number("LOTSIZE"));
        volToday = number("VOLTODAY");
        valToday = number("VALTODAY");
      }
    }
  }
  if (!known)
    return {kPositive, Replace(Say(language, kSecurityNotFound), board + "/" + code)};
  if (side != "B" && side != "S")
    return {kPositive, Say(language, kBadSide)};
  // An iceberg order shows QUANTITY lots at a time and keeps HIDDEN lots more out of the
  // book; it trades all of them.
  const int64_t hidden = ParamNumber(trans, params, "HIDDEN", 0);
  // `size` is the whole order: 10 lots shown and 90 hidden make 100. The sum is checked for
  // overflow because both parts come straight from the request.
  int64_t size = 0;
  if (quantity <= 0 || hidden < 0 || __builtin_add_overflow(quantity, hidden, &size))
    return {kPositive, Say(language, kBadQuantity)};
  const bool swap =
      EqualsNoCase(trans.name, "ORDER_SWAP") || EqualsNoCase(trans.name, "OPR_ORDER_SWAP");
  // A swap's price is the difference of its legs' prices: zero or negative too, but given.
  if (swap ? ParamText(trans, params, "PRICE").empty() : !market && price <= 0)
    return {kPositive, Say(language, kBadPrice)};
  const Security security = FindSecurity(board, code);
  if (swap && security.instrType != "W")
    return {kPositive, Replace(Say(language, kNotSwap), code)};
  if (!swap && security.instrType == "W")
    return {kPositive, Replace(Say(language, kSwapOnly), code)};
  // Transactions name the trading account differently; ACCOUNT is preferred when the transaction
  // has that input, else TRDACCID is read.
  std::string account =
      ParamText(trans, params, trans.InputIndex("ACCOUNT") >= 0 ? "ACCOUNT" : "TRDACCID");
  const std::string clientCode = ParamText(trans, params, "CLIENTCODE");
  std::string bankAccount;
  if (std::string refusal =
          CheckTrading(context, board, code, kOrdinaryOrders, account, clientCode, &bankAccount);
      !refusal.empty())
    return {kPositive, refusal};

  // Every amount the order moves is worked out in checked arithmetic before anything
  // changes: its own value, the value of the trades it makes (with the opposite orders its
  // price reaches, best price first, as the matching below takes them) and the security's
  // day totals after them.
  const int valueDecimals = 2;
  const bool buy = side == "B";
  Book& book = fBooks[BookKey(board, code)];
  BookSide& opposite = buy ? book.offers : book.bids;
  // Whether a limit order at `price` trades with the resting order `o`.
  auto reaches = [&](const Order& o) {
    return market || vwap || (buy ? o.price <= price : o.price >= price);
  };
  int64_t ownValue = 0, tradeValue = 0, traded = 0;
  // A rehearsal of the matching. Take a buy of 10 at 101 against offers of 4 at 100 and 8 at 101,
  // with a lot of 1: it finds 4 + 6 = 10 lots worth 400 + 606 = 1006, against an own value of
  // 1010. An iceberg's parts queue behind others at their price, but that does not alter the sum,
  // since all lots at one price cost the same.
  bool fits = CheckedProduct(price, size, lotSize, ownValue);
  for (const auto& [place, o] : opposite) {
    if (!fits || traded == size || !reaches(*o))
      break;
    // A resting iceberg's hidden lots trade at its price too, as its parts show.
    const int64_t lots = std::min(o->balance + o->hidden, size - traded);
    int64_t value = 0;
    fits = CheckedProduct(o->price, lots, lotSize, value) &&
           !__builtin_add_overflow(tradeValue, value, &tradeValue);
    traded += lots;
  }
  // `total` is thrown away; its two sums are formed only to learn whether the day totals would
  // overflow when UpdateSecurity adds the trades to them.
  int64_t ownScaled = 0, tradeScaled = 0, total = 0;
  fits = fits && CheckedRescale(ownValue, fPriceDecimals, valueDecimals, ownScaled) &&
         CheckedRescale(tradeValue, fPriceDecimals, valueDecimals, tradeScaled) &&
         !__builtin_add_overflow(valToday, tradeScaled, &total) &&
         !__builtin_add_overflow(volToday, traded, &total);
  if (!fits)
    return {kPositive, Say(language, kOrderTooLarge)};
  // Fill or kill: the order trades only when the book fills all of it; an average-price order
  // also only when its trades' value is within its own (at its price).
  const bool averageOff = vwap && (buy ? tradeValue > ownValue : tradeValue < ownValue);
  // A killed order is not refused. It gets its number and its row, skips the matching and ends as
  // withdrawn. In the example above an average-price buy at 101 trades, as 1006 is within 1010; if
  // the book held only 9 lots within reach, it would be killed.
  const bool kill = ((immediate == "N" || vwap) && traded < size) || averageOff;

  Order order;
  order.number = fNextOrderNo++;
  order.board = board;
  order.code = code;
  order.user = context.user->id;
  order.firm = context.user->firm;
  order.buy = buy;
  order.price = price;
  // The whole iceberg while it meets the book; what is left is split into its parts below.
  order.balance = size;
  // A `shown` of 0 marks an ordinary order. For an iceberg it keeps the size of each visible part,
  // which the matching needs again when a part is used up.
  order.shown = hidden > 0 ? quantity : 0;
  order.queue = fNextQueue++;
  order.account = account;
  order.bankAccount = bankAccount;
  order.clientCode = clientCode;
  order.brokerRef = ParamText(trans, params, "BROKERREF");
  order.settleCode = security.settleCode;
  const std::string orderNo = std::to_string(order.number);
  const std::string time = LocalStamp("%H%M%S");
  // The reply has a text for people, a NUL byte, and then NAME=value pairs for programs; each
  // trade or withdrawal adds another such piece after a line break. The NUL is added as a single
  // character because in a string literal it would end the text.
  std::string text = Replace(Say(language, kOrderAccepted), orderNo) + '\0' + "ORDERNO=" + orderNo;

  Table* ordersTable = FindTable("ORDERS");
  Table* tradesTable = FindTable("TRADES");
  // The multiplication is plain because the rehearsal has already worked out these products, or
  // larger ones at the same price, in checked arithmetic.
  auto valueOf = [&](int64_t tradePrice, int64_t lots) {
    return Decimal(Rescale(tradePrice * lots * lotSize, fPriceDecimals, valueDecimals),
                   valueDecimals);
  };
  // Updates just the columns that matching can change and leaves the rest of the row as entered.
  // This relies on ORDERNO being the only key field of ORDERS. The empty WITHDRAWTIME blanks the
  // cell of an order that is not withdrawn.
  auto orderRow = [&](const Order& o, const std::string& status) {
    if (!ordersTable)
      return;
    std::vector<std::pair<std::string, std::string>> values = {
        {"ORDERNO", std::to_string(o.number)},
        {"STATUS", status},
        {"BALANCE", std::to_string(o.balance)},
        {"UPDATETIME", time},
        {"WITHDRAWTIME", status == "W" ? time : ""}};
    // An iceberg's BALANCE is the part it shows; HIDDEN the lots still kept out of the book.
    if (o.shown > 0)
      values.emplace_back("HIDDEN", std::to_string(o.hidden));
    Upsert(*ordersTable, values);
  };
  // Records one side of a trade under a number of its own, so the matching calls it twice, once
  // for each order, and each row carries that order's user, firm and accounts. Settle receives the
  // value in price decimals, not in the hundredths shown in the row.
  auto addTrade = [&](const Order& o, int64_t tradePrice, int64_t lots) {
    const int64_t tradeNo = fNextTradeNo++;
    if (tradesTable)
      Upsert(*tradesTable, {{"TRADENO", std::to_string(tradeNo)},
                            {"ORDERNO", std::to_string(o.number)},
                            {"TRADETIME", time},
                            {"BUYSELL", o.buy ? "B" : "S"},
                            {"SECBOARD", o.board},
                            {"SECCODE", o.code},
                            {"PRICE", Decimal(tradePrice, fPriceDecimals)},
                            {"QUANTITY", std::to_string(lots)},
                            {"VALUE", valueOf(tradePrice, lots)},
                            {"USERID", o.user},
                            {"FIRMID", o.firm},
                            {"AMOUNT", std::to_string(lots * lotSize)},
                            {"ACCOUNT", o.account},
                            {"BANKACCID", o.bankAccount},
                            {"CLIENTCODE", o.clientCode},
                            {"BROKERREF", o.brokerRef},
                            {"SETTLECODE", o.settleCode},
                            {"TRADETYPE", "T"}});
    Settle(o.firm, o.account, o.bankAccount, security, o.buy, lots, tradePrice * lots * lotSize,
           tradeNo, o.board, o.code, tradePrice, 'T');
    return tradeNo;
  };

  // The row is written as open before the matching starts, so that the later status updates find
  // it complete. For an iceberg QUANTITY, BALANCE and VALUE describe only the part it shows.
  if (ordersTable)
    Upsert(*ordersTable, {{"ORDERNO", orderNo},
                          {"ORDERTIME", time},
                          {"STATUS", "O"},
                          {"BUYSELL", side},
                          {"MKTLIMIT", market ? "M"
                                       : vwap ? "W"
                                              : "L"},
                          {"SECBOARD", board},
                          {"SECCODE", code},
                          {"PRICE", Decimal(price, fPriceDecimals)},
                          {"QUANTITY", std::to_string(quantity)},
                          {"BALANCE", std::to_string(quantity)},
                          {"HIDDEN", ParamText(trans, params, "HIDDEN")},
                          {"VALUE", valueOf(price, quantity)},
                          {"USERID", order.user},
                          {"FIRMID", order.firm},
                          {"TRDACCID", account},
                          {"ACCOUNT", account},
                          {"BANKACCID", bankAccount},
                          {"AMOUNT", std::to_string(quantity * lotSize)},
                          {"SETTLECODE", security.settleCode},
                          {"UPDATETIME", time},
                          {"CLIENTCODE", clientCode},
                          {"BROKERREF", ParamText(trans, params, "BROKERREF")},
                          {"IMMCANCEL", immediate},
                          {"SPLITFLAG", ParamText(trans, params, "SPLITFLAG")}});

  // Price-time priority: the best opposite price first, the oldest order first.
  int64_t lastPrice = 0, volume = 0, value = 0;
  // Each pass trades with the first order of the other side, at that order's price and not the
  // incoming one's. A pass uses up the incoming order or the resting order's visible part, so the
  // loop comes to an end.
  while (!kill && order.balance > 0 && !opposite.empty() && reaches(*opposite.begin()->second)) {
    Order* best = opposite.begin()->second;
    const int64_t lots = std::min(order.balance, best->balance);
    order.balance -= lots;
    best->balance -= lots;
    // The place is erased before the queue number changes, because the number is part of what
    // orders the side. An iceberg showing 10 with 25 hidden comes back with 10 and 15 hidden, then
    // 10 and 5, then a last part of 5. Only when nothing is hidden does the order stop being
    // active.
    if (best->balance == 0) {
      opposite.erase(opposite.begin());
      if (best->hidden > 0) {
        // The iceberg's next part shows, behind the orders already at its price.
        best->balance = std::min(best->shown, best->hidden);
        best->hidden -= best->balance;
        best->queue = fNextQueue++;
        opposite.emplace(BookPlace(*best), best);
      } else {
        best->active = false;
      }
    }
    // "M" stands for an order that is used up. An iceberg with a new part is still active and so
    // stays "O", now with the new BALANCE and HIDDEN.
    orderRow(*best, best->active ? "O" : "M");
    const int64_t tradeNo = addTrade(order, best->price, lots);
    addTrade(*best, best->price, lots);
    RecordAllTrade(tradeNo, time, order, best->price, lots, lotSize);
    lastPrice = best->price;
    volume += lots;
    value += best->price * lots * lotSize;
    text += "\r\n" + Replace(Say(language, kTradeMade), std::to_string(tradeNo)) + '\0' +
            "TRADENO=" + std::to_string(tradeNo) + ";ORDERNO=" + orderNo;
  }
  std::string status = order.balance == 0 ? "M" : "O";
  // Only a plain limit order may rest in the book. For the other kinds what is left is withdrawn
  // at once; for a killed order that is its full size.
  if (order.balance > 0 && (market || vwap || immediate == "N" || immediate == "W")) {
    order.active = false;
    status = "W";
    text +=
        "\r\n" + Replace(Say(language, kRemainderCancelled), orderNo) + '\0' + "ORDERNO=" + orderNo;
  }
  order.active = status == "O";
  // Until here `balance` held the whole iceberg. With 70 lots left and 10 shown it becomes 10,
  // with 60 hidden. The split has to come after the matching, which needs the full size, and
  // before the row is written and the order joins the book, where only the visible part may count.
  if (order.shown > 0) {
    const int64_t left = order.balance;
    order.balance = std::min(order.shown, left);
    order.hidden = left - order.balance;
  }
  orderRow(order, status);
  // fOrders owns the order and the book holds a pointer to the stored one, so the order is moved
  // into fOrders first. Entries must stay at their address as long as a book points at them.
  Order& kept = fOrders.emplace(order.number, std::move(order)).first->second;
  if (kept.active)
    (buy ? book.bids : book.offers).emplace(BookPlace(kept), &kept);
  if (volume > 0) {
    const std::string last = Decimal(lastPrice, fPriceDecimals);
    UpdateSecurity(board, code, &last, volume, Rescale(value, fPriceDecimals, valueDecimals));
  }
  // The version goes up for every order entered, even one that left the book as it was, so readers
  // of this book get it once more. The quotes are taken from the book and therefore come after the
  // order has joined it.
  fBookVersion[BookKey(board, code)] = ++fVersion;
  UpdateQuotes(board, code);
  return {0, text};
}

// Adds an order's trades to the security's day figures, reading the present totals back from the
// row's cells. `value` is in hundredths, like the VALTODAY cell: 150000 stands for 1500.00. `last`
// is used without a test, so it has to point to a price.
void Market::UpdateSecurity(const std::string& board, const std::string& code,
                            const std::string* last, int64_t volume, int64_t value) {
  Table* securities = FindTable("SECURITIES");
  if (!securities)
    return;
  const Message& sm = *securities->message;
  for (const Row& row : securities->rows) {
    const int b = sm.OutputIndex("SECBOARD"), c = sm.OutputIndex("SECCODE");
    if (b < 0 || c < 0 || TrimText(row.cells[static_cast<size_t>(b)]) != board ||
        TrimText(row.cells[static_cast<size_t>(c)]) != code)
      continue;
    auto number = [&](const char* name) {
      const int i = sm.OutputIndex(name);
      return i < 0 ? 0 : ParseFieldNumber(row.cells[static_cast<size_t>(i)]);
    };
    const int64_t trades = number("NUMTRADES") + 1;
    const int64_t volToday = number("VOLTODAY") + volume;
    const int64_t valToday = number("VALTODAY") + value;
    Upsert(*securities, {{"SECBOARD", board},
                         {"SECCODE", code},
                         {"LAST", *last},
                         {"NUMTRADES", std::to_string(trades)},
                         {"VOLTODAY", std::to_string(volToday)},
                         {"VALTODAY", Decimal(valToday, 2)}});
    return;
  }
}

// Writes the best price of each side into the security's row, or "0" for an empty side. It may be
// called after any change of a book, because Upsert takes no version when both prices are as
// before.
void Market::UpdateQuotes(const std::string& board, const std::string& code) {
  Table* securities = FindTable("SECURITIES");
  if (!securities)
    return;
  int64_t bid = 0, offer = 0;
  if (const auto book = fBooks.find(BookKey(board, code)); book != fBooks.end()) {
    if (!book->second.bids.empty())
      bid = book->second.bids.begin()->second->price;
    if (!book->second.offers.empty())
      offer = book->second.offers.begin()->second->price;
  }
  Upsert(*securities, {{"SECBOARD", board},
                       {"SECCODE", code},
                       {"BID", bid ? Decimal(bid, fPriceDecimals) : "0"},
                       {"OFFER", offer ? Decimal(offer, fPriceDecimals) : "0"}});
}

// An order may be withdrawn by any user of the firm that entered it, not only by its own user. The
// checks run in the order found, own firm, active, so an order of another firm is reported as such
// whatever its state. The BALANCE in the reply is what was still visible when the order left the
// book.
TransactionReply Market::Withdraw(const Message& trans, std::string_view params,
                                  TransactionContext& context) {
  const std::string& language = *context.language;
  const int64_t number = ParamNumber(trans, params, "ORDERNO", 0);
  const std::string orderNo = std::to_string(number);
  if (const auto found = fOrders.find(number); found != fOrders.end()) {
    Order& o = found->second;
    if (o.firm != context.user->firm)
      return {kPositive, Replace(Say(language, kNotYourOrder), orderNo)};
    if (!o.active)
      return {kPositive, Replace(Say(language, kOrderNotActive), orderNo)};
    WithdrawOrder(o, LocalStamp("%H%M%S"));
    return {0, Replace(Say(language, kOrderWithdrawn), orderNo) + '\0' + "ORDERNO=" + orderNo +
                   ";BALANCE=" + std::to_string(o.balance)};
  }
  return {kPositive, Replace(Say(language, kOrderNotFound), orderNo)};
}

// Changes a resting order in place under its old number. A blank or zero PRICE or QUANTITY keeps
// what the order has, and a transaction without one of these inputs does the same. A new price may
// not trade: for a buy with the best offer at 102, 101 is accepted and 102 is refused.
TransactionReply Market::Amend(const Message& trans, std::string_view params,
                               TransactionContext& context) {
  const std::string& language = *context.language;
  const int64_t number = ParamNumber(trans, params, "ORDERNO", 0);
  const std::string orderNo = std::to_string(number);
  const auto found = fOrders.find(number);
  if (found == fOrders.end())
    return {kPositive, Replace(Say(language, kOrderNotFound), orderNo)};
  Order& o = found->second;
  if (o.firm != context.user->firm)
    return {kPositive, Replace(Say(language, kNotYourOrder), orderNo)};
  if (!o.active)
    return {kPositive, Replace(Say(language, kOrderNotActive), orderNo)};
  const int64_t price =
      trans.InputIndex("PRICE") >= 0 ? ParamNumber(trans, params, "PRICE", fPriceDecimals) : 0;
  const int64_t quantity =
      trans.InputIndex("QUANTITY") >= 0 ? ParamNumber(trans, params, "QUANTITY", 0) : 0;
  if (price < 0)
    return {kPositive, Say(language, kBadPrice)};
  if (quantity < 0)
    return {kPositive, Say(language, kBadQuantity)};
  Book& book = fBooks[BookKey(o.board, o.code)];
  BookSide& own = o.buy ? book.bids : book.offers;
  const BookSide& opposite = o.buy ? book.offers : book.bids;
  const int64_t newPrice = price > 0 ? price : o.price;
  // The test runs even when only the quantity changes; it then compares the order's present price.
  if (!opposite.empty()) {
    const int64_t best = opposite.begin()->second->price;
    if (o.buy ? best <= newPrice : best >= newPrice)
      return {kPositive, Replace(Say(language, kAmendWouldTrade), orderNo)};
  }
  // The order's place depends on its price, so it has to leave the book before the price changes;
  // afterwards the old place could no longer be worked out and would stay behind. The queue number
  // is not renewed, so the order takes its place at the new price by its original age.
  own.erase(BookPlace(o));
  o.price = newPrice;
  // The quantity replaces what is left to trade, not the size first entered: an order of 10 with 4
  // left that is amended to 6 has 6 left. The row's QUANTITY and VALUE are not rewritten.
  if (quantity > 0)
    o.balance = quantity;
  own.emplace(BookPlace(o), &o);
  if (Table* ordersTable = FindTable("ORDERS"))
    Upsert(*ordersTable, {{"ORDERNO", orderNo},
                          {"PRICE", Decimal(o.price, fPriceDecimals)},
                          {"BALANCE", std::to_string(o.balance)},
                          {"UPDATETIME", LocalStamp("%H%M%S")}});
  fBookVersion[BookKey(o.board, o.code)] = ++fVersion;
  UpdateQuotes(o.board, o.code);
  return {0, Replace(Say(language, kOrderAmended), orderNo) + '\0' + "ORDERNO=" + orderNo};
}

// Takes an order out of its book and marks its row. The order has to be active, which Withdraw
// checks first, and its price must be unchanged since it joined the book, or its place is not
// found. `balance` is left alone, so callers can still report it.
void Market::WithdrawOrder(Order& o, const std::string& time) {
  o.active = false;
  Book& book = fBooks[BookKey(o.board, o.code)];
  (o.buy ? book.bids : book.offers).erase(BookPlace(o));
  if (Table* ordersTable = FindTable("ORDERS"))
    Upsert(*ordersTable, {{"ORDERNO", std::to_string(o.number)},
                          {"STATUS", "W"},
                          {"UPDATETIME", time},
                          {"WITHDRAWTIME", time}});
  fBookVersion[BookKey(o.board, o.code)] = ++fVersion;
  UpdateQuotes(o.board, o.code);
}

// Both passwords are found by position because the fields' names are not relied on here; an
// interface that swaps the two fields would break this. The new password is written to the user
// that the context points at, not to a copy.
TransactionReply Market::ChangePassword(const Message& trans, std::string_view params,
                                        TransactionContext& context) {
  const std::string& language = *context.language;
  // The old password is the first input field, the new one the second.
  if (trans.input.size() < 2)
    return {kPositive, Replace(Say(language, kBadParams), trans.name)};
  const std::string oldPassword = ParamText(trans, params, trans.input[0].name);
  const std::string newPassword = ParamText(trans, params, trans.input[1].name);
  if (oldPassword != context.user->password)
    return {kPositive, Say(language, kWrongPassword)};
  // SetUserPassword applies the same rule to a new password, so the two have to be changed
  // together.
  if (newPassword.empty() || newPassword.find_first_of(" =;") != std::string::npos)
    return {kPositive, Say(language, kBadNewPassword)};
  context.user->password = newPassword;
  return {0, Say(language, kPasswordChanged)};
}

// Lets a user with one of the four roles enter an order for somebody else. Without a user list in
// the context the request is refused just like one from a user who lacks the role, since there is
// nobody to look up.
TransactionReply Market::PlaceOperatorOrder(const Message& trans, std::string_view params,
                                            TransactionContext& context) {
  const std::string& language = *context.language;
  bool administrator = false;
  for (const char* role : {"TECHADMIN", "MAKLER", "CLEARADMIN", "REGMAKLER"})
    administrator |= EqualsNoCase(context.user->role, role);
  if (!administrator || !context.users)
    return {kPositive, Say(language, kNotPermittedOperatorOrder)};
  const std::string userId = ParamText(trans, params, "USERFIRMID");
  for (User& user : *context.users)
    if (user.id == userId) {
      // The order is the user's, checked and placed as if the user had entered it.
      TransactionContext behalf = context;
      // Only the user is exchanged in the copied context. The order therefore carries the other
      // user's id and firm and passes that user's checks, while the replies stay in the language
      // of the operator who sent it.
      behalf.user = &user;
      return PlaceOrder(trans, params, behalf);
    }
  return {kPositive, Replace(Say(language, kUnknownUser), userId)};
}

// Sets a password without asking for the old one, which is why the role is checked first. The
// password is written only after every check has passed, so a refused request leaves it as it was.
// CHANGEPWDLOGON has to be "Y" or "N", and counts as "N" when the interface has no such field.
TransactionReply Market::SetUserPassword(const Message& trans, std::string_view params,
                                         TransactionContext& context) {
  const std::string& language = *context.language;
  bool administrator = false;
  for (const char* role : {"TECHADMIN", "MAKLER", "CLEARADMIN", "REGMAKLER"})
    administrator |= EqualsNoCase(context.user->role, role);
  if (!administrator || !context.users)
    return {kPositive, Say(language, kNotPermittedUserPassword)};
  const std::string userId = ParamText(trans, params, "USERID");
  const std::string newPassword = ParamText(trans, params, "NEWPW");
  const std::string force =
      trans.InputIndex("CHANGEPWDLOGON") >= 0 ? ParamText(trans, params, "CHANGEPWDLOGON") : "N";
  if (force != "Y" && force != "N")
    return {kPositive, Replace(Say(language, kBadParams), trans.name)};
  User* target = nullptr;
  for (User& user : *context.users)
    if (user.id == userId)
      target = &user;
  if (!target)
    return {kPositive, Replace(Say(language, kUnknownUser), userId)};
  if (newPassword.empty() || newPassword.find_first_of(" =;") != std::string::npos)
    return {kPositive, Say(language, kBadNewPassword)};
  target->password = newPassword;
  return {0, Replace(Say(language, kUserPasswordSet), userId)};
}

// The new language is stored through the context's pointer, so it holds for the session's later
// requests. A refusal is worded in the present language and the confirmation already in the new
// one.
TransactionReply Market::ChangeLanguage(const Message& trans, std::string_view params,
                                        TransactionContext& context) {
  const std::string wanted = ParamText(trans, params, "LANGUAGEID");
  if (wanted != "E" && wanted != "R")
    return {kPositive, Replace(Say(*context.language, kBadLanguage), wanted)};
  *context.language = wanted;
  return {0, Say(wanted, kLanguageChanged)};
}

} // namespace exsim
