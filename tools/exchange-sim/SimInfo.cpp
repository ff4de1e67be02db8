// The information tables that answer for one record of another table.

#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimMarketText.h"

namespace exsim {

using namespace market_text;

namespace {

// A cell as a person writes it, so that Upsert lays it out again for the other table's field.
std::string PlainText(const Field& field, const std::string& cell) {
  // A blank cell stays empty instead of becoming a zero. Integer fields are written without
  // decimals whatever their decimals value says.
  std::string text = TrimText(cell);
  if (text.empty() || !IsNumeric(field))
    return text;
  return Decimal(ParseFieldNumber(text), field.type == ftInteger ? 0 : field.decimals);
}

} // namespace

// Copies the first matching row of ORDERS or NEGDEALS into the table. Without a number, a source
// table, its key column or a match, the table is left as it is.
void Market::AnswerOneRecord(Table& table, std::string_view params) {
  const Message& m = *table.message;
  const bool order = m.name == "ONEORDER";
  const std::string number = TrimText(ParamText(m, params, "ORDERNO"));
  if (number.empty())
    return;
  // Both sides go through the same number parsing, so values are compared and not the padded text.
  const std::string wanted = std::to_string(ParseFieldNumber(number));
  Table* source = FindTable(order ? "ORDERS" : "NEGDEALS");
  if (!source)
    return;
  const Message& from = *source->message;
  const int keyIndex = from.OutputIndex(order ? "ORDERNO" : "DEALNO");
  if (keyIndex < 0)
    return;
  for (const Row& row : source->rows) {
    const std::string key = TrimText(row.cells[static_cast<size_t>(keyIndex)]);
    if (key.empty() || std::to_string(ParseFieldNumber(key)) != wanted)
      continue;
    std::vector<std::pair<std::string, std::string>> values;
    // Cells run parallel to the output fields, so one index serves both.
    for (size_t f = 0; f < from.output.size(); ++f)
      values.emplace_back(from.output[f].name, PlainText(from.output[f], row.cells[f]));
    // The deal was looked up by DEALNO, so the number asked for is added under the name the
    // request uses.
    if (!order)
      values.emplace_back("ORDERNO", wanted);
    Upsert(table, values);
    return;
  }
}

// The row for this board and security wins over the general one for the settlement code. Once
// found, its date is returned even if blank; with neither row the result is empty.
std::string Market::SettleDateOf(const std::string& board, const std::string& code,
                                 const std::string& settleCode) {
  if (settleCode.empty())
    return {};
  if (const auto* row = FindRow(
          "SEC_SETTLECODE", {{"SECBOARD", board}, {"SECCODE", code}, {"SETTLECODE", settleCode}}))
    return Cell("SEC_SETTLECODE", *row, "SETTLEDATE");
  if (const auto* row = FindRow("SETTLECODES", {{"SETTLECODE", settleCode}}))
    return Cell("SETTLECODES", *row, "SETTLEDATE");
  return {};
}

} // namespace exsim
