// The tab-delimited text importers: order packets, validation rules and other files that
// users pick, read into a table of every value kind (with a lookup key and its reference,
// and the security columns the exchange's importer checks). What loads is exported as text
// and read again.
//
// Input: one selector byte (bit 0: ioIgnoreWrongColumns; bit 1: ioIgnoreWrongContent;
// bit 2: ioRaiseErrors; bit 3: the exchange's importer with its security checks; bit 4:
// '.' and "dd.mm.yyyy" instead of ',' and "mm/dd/yyyy"; bit 5: dates with day and month
// names, times with am/pm and a quoted literal), then the file.

#include "fuzz/FuzzSupport.h"

#include "Core/Import/zoRvsImport.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

#include <QBuffer>

namespace {

class TSecurities : public IUlsoSecurities {
 public:
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override {
    return board == QStringLiteral("TQBR") && code == QStringLiteral("SBER") ? fAny : nullptr;
  }
  TRvsMarketType BoardMarket(const QString& board) override {
    return board == QStringLiteral("TQBR") ? mktEquities : mktNone;
  }
  TRvsRecord* fAny = nullptr;
};

struct TTarget {
  TRvsStore store{QStringLiteral("F")};
  TRvsTable* boards;
  TRvsTable* table;

  TTarget() {
    boards = store.Tables()->Add(QStringLiteral("BOARDS"));
    boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
    boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtString)->SetLength(20);
    boards->SetPrimaryKey(QStringLiteral("BOARDID"));
    boards->Insert({QStringLiteral("TQBR"), QStringLiteral("Main")});
    table = store.Tables()->Add(QStringLiteral("T"));
    TRvsTableColumnList* c = table->Columns();
    c->Add(QStringLiteral("ID"), dtInteger);
    c->Add(QStringLiteral("S"), dtString)->SetLength(8);
    c->Add(QStringLiteral("C"), dtChars)->SetLength(3);
    c->Add(QStringLiteral("P"), dtPooledString)->SetLength(6);
    c->Add(QStringLiteral("W"), dtWideString)->SetLength(5);
    c->Add(QStringLiteral("B"), dtBoolean);
    c->Add(QStringLiteral("I8"), dtShortInt);
    c->Add(QStringLiteral("U64"), dtUInt64);
    c->Add(QStringLiteral("D"), dtDouble)->SetDecimals(2);
    c->Add(QStringLiteral("G"), dtDouble);
    c->Add(QStringLiteral("M"), dtCurrency);
    c->Add(QStringLiteral("X"), dtFixed)->SetDecimals(3);
    c->Add(QStringLiteral("DT"), dtDateTime);
    c->Add(QStringLiteral("DA"), dtDate);
    c->Add(QStringLiteral("TI"), dtTime);
    c->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    c->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
    c->Add(QStringLiteral("SYS_MARKETID"), dtInteger);
    AddLookupColumn(table, QStringLiteral("SECBOARD.Text"), QStringLiteral("BOARDS"),
                    QStringLiteral("SECBOARD"), QStringLiteral("BOARDID"),
                    QStringLiteral("BOARDNAME"));
  }
};

TRvsImportResult Import(TRvsTable* table, const QByteArray& bytes, uint8_t selector,
                        const FormatSettings& settings) {
  TRvsImportOptions options;
  options.Set(ioIgnoreWrongColumns, selector & 1);
  options.Set(ioIgnoreWrongContent, selector & 2);
  options.Set(ioRaiseErrors, selector & 4);
  TRvsImportResult result = irFailed;
  try {
    if (selector & 8) {
      TSecurities securities;
      TRvsUlsoImporter importer(table, &securities);
      importer.FormatSettings = settings;
      importer.OnQuestion = [](void*, const QString&) { return kAnswerYes; };
      importer.OnMessage = [](void*, const QString&) {};
      result = importer.LoadFromBytes(nullptr, bytes, QStringLiteral("f.txt"), {}, mktEquities,
                                      imVerboose, options);
    } else {
      TRvsTextImporter importer(table);
      importer.FormatSettings = settings;
      result = importer.LoadFromBytes(bytes, QStringLiteral("f.txt"), {}, imNormal, options);
      fuzz::Expect(result != irSuccess || importer.ReadCount() == importer.LoadCount(),
                   "success with records left out");
      fuzz::Expect(importer.LoadCount() == table->Records()->Count(), "count of loaded records");
    }
  } catch (const EImportFileError&) {
  } catch (const EImportLineError&) {
  } catch (const EImportColumnError&) {
  }
  return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterStandardExpressionLibraries(), true);
  (void)registered;
  const fuzz::TInput input(data, size);
  FormatSettings settings = FormatSettings::Invariant();
  if (input.Selector & 16) {
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.DateSeparator = u'.';
  } else {
    settings.DecimalSeparator = u',';
  }
  if (input.Selector & 32) {
    settings.ShortDateFormat = QStringLiteral("ddd, d mmmm yyyy");
    settings.LongTimeFormat = QStringLiteral("h:nn 'h' am/pm");
  }
  TTarget target;
  Import(target.table, input.Bytes(), input.Selector, settings);
  // Whatever loaded is written as the text exporter writes it and read again.
  auto exporter = TRvsExporter::Create<TRvsTextExporter>(target.table->DefaultView());
  exporter->FormatSettings = settings;
  exporter->FormatSettings.ThousandSeparator = QChar(0);
  exporter->Delimiter = u'\t';
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  exporter->SaveToStream(buffer);
  TTarget again;
  Import(again.table, buffer.data(), input.Selector & ~uint8_t(4), settings);
  return 0;
}
