#pragma once
// The table layouts the table-stream target loads into, shared with the seed generator so
// that the seeds are streams of exactly these tables.

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <cstring>
#include <memory>

namespace fuzz {

// A custom value holding one integer, saved as its four bytes.
class TBox : public IInterface {
 public:
  explicit TBox(int32_t v) : value(v) {}
  int32_t value;
};

class TBoxData : public IRvsCustomData, public IRvsCustomDataStream {
 public:
  QString FormatValue(IInterface* value) override {
    return QString::number(static_cast<TBox*>(value)->value);
  }
  void SaveValue(IInterface* value, QByteArray& out) override {
    const int32_t v = static_cast<TBox*>(value)->value;
    out.append(reinterpret_cast<const char*>(&v), 4);
  }
  InterfacePtr<IInterface> LoadValue(const QByteArray& data, int& position) override {
    if (position < 0 || position + 4 > data.size())
      RvsError("StreamReadError");
    int32_t v;
    std::memcpy(&v, data.constData() + position, 4);
    position += 4;
    return InterfacePtr<IInterface>(new TBox(v));
  }
};

// A store with a board list, and the table the stream loads into.
struct TLayout {
  TRvsStore store{QStringLiteral("M")};
  TRvsTable* boards = nullptr;
  TRvsTable* table = nullptr;
};

inline void AddBoards(TLayout& layout) {
  TRvsTable* boards = layout.boards = layout.store.Tables()->Add(QStringLiteral("BOARDS"));
  boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
  boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtString)->SetLength(20);
  boards->Columns()->Add(QStringLiteral("RANK"), dtInteger);
  boards->SetPrimaryKey(QStringLiteral("BOARDID"));
  boards->Insert({QStringLiteral("CETS"), QStringLiteral("Main"), 2});
  boards->Insert({QStringLiteral("TOM"), QStringLiteral("Auction"), 1});
}

// The layout the selector names: low three bits the columns (modulo 5), bit 3 stripped nulls.
inline std::unique_ptr<TLayout> MakeLayout(uint8_t selector) {
  auto layout = std::make_unique<TLayout>();
  AddBoards(*layout);
  TRvsTable* t = layout->table = layout->store.Tables()->Add(QStringLiteral("T"));
  TRvsTableColumnList* columns = t->Columns();
  switch ((selector & 7) % 5) {
  case 0: // one column of every stored type
    for (const TRvsDataType type :
         {dtBoolean,  dtShortInt, dtSmallInt,   dtInteger,      dtInt64,    dtByte,     dtWord,
          dtCardinal, dtUInt64,   dtChars,      dtDouble,       dtCurrency, dtDateTime, dtDate,
          dtTime,     dtString,   dtWideString, dtPooledString, dtFixed,    dtCustom}) {
      TRvsColumn* column = columns->Add(QStringLiteral("C%1").arg(int(type)), type);
      if (IsStringType(type) && type != dtPooledString)
        column->SetLength(6);
      if (type == dtCustom)
        column->SetCustomData(InterfacePtr<IRvsCustomData>(new TBoxData()));
    }
    break;
  case 1: // pooled strings and a primary key
    columns->Add(QStringLiteral("ID"), dtInteger);
    columns->Add(QStringLiteral("NAME"), dtPooledString);
    columns->Add(QStringLiteral("W"), dtWideString)->SetLength(4);
    columns->Add(QStringLiteral("F"), dtFixed);
    t->SetPrimaryKey(QStringLiteral("ID"));
    break;
  case 2: // a lookup of the board name by the board code
    columns->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    columns->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
    AddLookupColumn(t, QStringLiteral("SECBOARD.Text"), QStringLiteral("BOARDS"),
                    QStringLiteral("SECBOARD"), QStringLiteral("BOARDID"),
                    QStringLiteral("BOARDNAME"));
    t->SetPrimaryKey(QStringLiteral("SECCODE"));
    break;
  case 3: { // a foreign key held as a link to the board
    columns->Add(QStringLiteral("NO"), dtInteger);
    TRvsColumn* board =
        columns->Add(QStringLiteral("BOARD"), QStringLiteral("BOARDS"), QStringLiteral("BOARDID"));
    columns->Add(QStringLiteral("QTY"), dtInteger);
    board->SetVirtualKey(true);
    t->SetPrimaryKey(QStringLiteral("NO"));
    break;
  }
  case 4: { // calculated columns, one stored and one computed on every read
    columns->Add(QStringLiteral("Q"), dtInteger);
    columns->Add(QStringLiteral("P"), dtDouble);
    columns->Add(QStringLiteral("DOUBLE"), dtInteger)->SetExpression(QStringLiteral("Q * 2"));
    TRvsColumn* live = columns->Add(QStringLiteral("BIG"), dtBoolean);
    live->SetAttributes(TRvsAttributes{caAllowNull, caDontStore});
    live->SetExpression(QStringLiteral("Q * P > 5"));
    break;
  }
  }
  if (selector & 8)
    t->SetOptions({mtoStripNulls});
  return layout;
}

} // namespace fuzz
