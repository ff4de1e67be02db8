// The table stream: cached tables that the session reads back from disk, into tables of
// every layout the engine has (every column type, pooled strings, custom values with
// their own stream form, lookups, virtual keys, calculated columns), with and without
// stripped nulls and a record filter. Every cell of what loads is read, formatted and
// sorted on; what loads must save and load again into the same layout.
//
// Input: one selector byte (low three bits: the layout; bit 3: stripped nulls; bit 4: a
// filter that keeps every other record), then the stream.

#include "fuzz/FuzzSupport.h"

#include "fuzz/RvsLayouts.h"

#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

#include <QBuffer>

namespace {

using fuzz::MakeLayout;
using fuzz::TLayout;

// Reads every cell of every record the way views, grids and exports do.
void Touch(TRvsTable* table) {
  TRvsTableColumnList* columns = table->Columns();
  for (int r = 0; r < table->Records()->Count(); ++r) {
    TRvsRecord* row = table->Records()->Records(r);
    for (int c = 0; c < columns->Count(); ++c) {
      TRvsColumn* column = columns->Items(c);
      try {
        (void)row->GetDataC(column);
        (void)row->Format(column);
      } catch (const Exception&) {
      }
    }
  }
  if (columns->Count() > 0) {
    try {
      TRvsView* view = table->Select(columns->Items(columns->Count() - 1)->Name());
      (void)view->Count();
    } catch (const Exception&) {
    }
  }
}

bool Load(TRvsTable* table, const QByteArray& bytes, bool filtered) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  int seen = 0;
  const TRvsFilterRecordEvent filter = [&seen](TRvsTable*, TRvsRecord*, bool& accept) {
    accept = seen++ % 2 == 0;
  };
  try {
    LoadTableFromStream(table, buffer, filtered ? filter : TRvsFilterRecordEvent(), nullptr);
    return true;
  } catch (const ERvsError&) {
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterStandardExpressionLibraries();
    return true;
  }();
  (void)registered;
  const fuzz::TInput input(data, size);
  const std::unique_ptr<TLayout> layout = MakeLayout(input.Selector);
  const bool loaded = Load(layout->table, input.Bytes(), input.Selector & 0x10);
  fuzz::Expect(layout->table->Status() == mtsRegular, "a table left loading");
  Touch(layout->table);
  if (!loaded)
    return 0;

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  SaveTableToStream(layout->table, saved, true, nullptr);
  const std::unique_ptr<TLayout> again = MakeLayout(input.Selector);
  fuzz::Expect(Load(again->table, saved.data(), false), "a saved table does not load");
  fuzz::Expect(again->table->Records()->Count() == layout->table->Records()->Count(),
               "a saved table loads another number of records");
  Touch(again->table);
  return 0;
}
