/*
 * Supplies the exporter tests with a ten-column table, fixed format settings and helpers that read
 * a file or run a Python script on one. Expected bytes in the tests depend on the column order,
 * the three rows and the pinned settings together, so a change to one of them changes those
 * results.
 */
#pragma once
// A small table of every value kind the exporters write: nulls, Cyrillic text, quotes, a TAB
// and a line break, 64-bit limits, money, exact decimals, dates and times.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/RunCommand.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <string>

namespace export_test {

inline std::unique_ptr<TRvsTable> MakeSampleTable(bool withRows = true) {
  RegisterStandardExpressionLibraries();
  auto table = std::make_unique<TRvsTable>(QStringLiteral("TRADES"));
  table->SetCaption(QStringLiteral("Trades"));
  TRvsTableColumnList* c = table->Columns();
  c->Add(QStringLiteral("ID"), dtInteger);
  c->Add(QStringLiteral("NAME"), dtString)->SetLength(20);
  c->Add(QStringLiteral("FLAG"), dtBoolean);
  c->Add(QStringLiteral("QTY"), dtInt64);
  c->Add(QStringLiteral("PRICE"), dtDouble)->SetDecimals(2);
  c->Add(QStringLiteral("AMOUNT"), dtCurrency)->SetDecimals(2);
  c->Add(QStringLiteral("EXACT"), dtFixed)->SetDecimals(4);
  c->Add(QStringLiteral("WHEN"), dtDateTime);
  c->Add(QStringLiteral("DAY"), dtDate);
  c->Add(QStringLiteral("AT"), dtTime);
  if (!withRows)
    return table;
  // Insert takes values by position, in the order the columns were added. Currency is scaled by
  // 10000, so 123400 is 12.34; TFixed(12345, 4) is 1.2345.
  table->Insert({1, QStringLiteral("Plain"), true, (long long)INT64_MAX, 1.5,
                 Currency::FromScaled(123400), VarFixedCreate(TFixed(12345, 4)),
                 EncodeDateTime(2024, 1, 31, 12, 30, 15, 0), EncodeDate(2024, 2, 29),
                 EncodeTime(9, 5, 0, 0)});
  // Here -100 scaled is -0.01 and TFixed(-5, 1) is -0.5. WHEN gets a date with no time part, which
  // the text export writes as the date alone.
  table->Insert({2, QString::fromUtf8("Кириллица \"q\""), false, (long long)INT64_MIN, -0.25,
                 Currency::FromScaled(-100), VarFixedCreate(TFixed(-5, 1)),
                 EncodeDate(2024, 12, 31), EncodeDate(1999, 1, 1), EncodeTime(23, 59, 59, 0)});
  table->Insert({3, QStringLiteral("a\tb\r\nc"), Variant::Null(), Variant::Null(), Variant::Null(),
                 Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
                 Variant::Null()});
  return table;
}

// Settings that do not depend on the machine's locale.
inline void PinSettings(FormatSettings& fs) {
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = QChar(0);
  // The slash in the date pattern stands for this separator, so dd/mm/yyyy gives 31.01.2024.
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u':';
  fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  // Minutes are nn, since mm also means the month.
  fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
  fs.CurrencyDecimals = 2;
  fs.CurrencyString = QStringLiteral("$");
}

// A file that cannot be opened gives an empty array, just as an empty file does, so a test sees a
// mismatch and not an exception.
inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

// With -c the script text takes the place of a file name, so the argument reaches it as
// sys.argv[1].
inline tt_test::CommandResult Python(const std::string& script, const std::string& argument) {
  return tt_test::RunCommand({"/usr/bin/python3", "-c", script, argument});
}

} // namespace export_test
