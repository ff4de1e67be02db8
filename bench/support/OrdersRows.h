#pragma once
// A realistic ORDERS shape for session benchmarks: 30 fields, 302 bytes of text a row.
//
//   const tt_test::StructIface iface = bench_rows::OrdersIface();
//   const std::string texts = bench_rows::RowTexts(key); // the row's fields, fixed width

#include "tests/support/StructureBuilder.h"

#include <cstdio>
#include <string>

namespace bench_rows {

// 10 integers of 10 (the first the key), 10 texts of 12, 6 fixed of 9, 2 dates, 2 times.
inline tt_test::StructIface OrdersIface() {
  tt_test::StructIface iface;
  tt_test::StructMessage orders("ORDERS", 1);
  for (int i = 0; i < 10; ++i)
    orders.output.emplace_back("INT" + std::to_string(i), tt_test::kInt, 10, 0, i == 0 ? 1 : 0);
  for (int i = 0; i < 10; ++i)
    orders.output.emplace_back("TEXT" + std::to_string(i), tt_test::kChar, 12);
  for (int i = 0; i < 6; ++i)
    orders.output.emplace_back("FIXED" + std::to_string(i), tt_test::kFixed, 9, 4);
  for (int i = 0; i < 2; ++i)
    orders.output.emplace_back("DATE" + std::to_string(i), tt_test::kDate, 8);
  for (int i = 0; i < 2; ++i)
    orders.output.emplace_back("TIME" + std::to_string(i), tt_test::kTime, 6);
  iface.tables.push_back(orders);
  return iface;
}

// The row of `key`: its fields in wire order, each padded to its width.
inline std::string RowTexts(int key) {
  char number[16];
  std::string row;
  for (int i = 0; i < 10; ++i) {
    std::snprintf(number, sizeof number, "%010d", i == 0 ? key : key * 7 + i);
    row += number;
  }
  for (int i = 0; i < 10; ++i)
    row += i == 0 ? "USD000UTSTOM" : "TEXT  " + std::to_string(100000 + i);
  for (int i = 0; i < 6; ++i) {
    std::snprintf(number, sizeof number, "%09d", 926000 + key % 1000 + i);
    row += number;
  }
  row += "2026123120270105";
  row += "101530235959";
  return row;
}

} // namespace bench_rows
