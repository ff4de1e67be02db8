/*
 * Turns changes of orders-table rows into per-price levels of one user's active orders, and copies
 * those levels into order-book rows. Update reads a row into a contribution, applies the
 * difference from the one remembered under the row's identifier, and only then remembers the new
 * one; Remove takes the remembered one off again. TOrderQueue::Change decides every level change
 * and either applies it whole or refuses it with nothing touched. FillOwnOrders only reads the
 * levels, so a book row shows the changes applied before it was filled. The user must be set
 * before rows arrive, because without one no row counts.
 */
#include "Core/Session/zoOrderQueue.h"

#include "Core/Session/zoTarvoError.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

bool IsNullOrEmpty(const Variant& value) {
  return value.IsNull() || value.IsEmpty();
}

// A missing column, a null and an empty cell all give the empty string, so callers need no
// separate check before comparing or building a key.
QString Text(TRvsRecord* row, TRvsColumn* column) {
  if (!column)
    return QString();
  const Variant value = row->GetDataC(column);
  return IsNullOrEmpty(value) ? QString() : value.AsString().trimmed();
}

// A numeric cell read in place where the column stores a decimal or an integer of up to
// 32 bits; through the value's conversion for any other type.
TFixed Decimal(TRvsRecord* row, TRvsColumn* column) {
  // A missing column or an unreadable cell counts as zero. For the balance this means that the row
  // does not count as an active order.
  if (!column)
    return TFixed();
  TFixed fixed;
  int64_t integer = 0;
  switch (column->DataType()) {
  case dtFixed:
    return CellFixed(row, column, fixed) ? fixed : TFixed();
  case dtShortInt:
  case dtSmallInt:
  case dtInteger:
  case dtInt64:
  case dtByte:
  case dtWord:
  case dtCardinal:
    return CellInteger(row, column, integer) ? TFixed(integer) : TFixed();
  default: {
    const Variant value = row->GetDataC(column);
    return IsNullOrEmpty(value) ? TFixed() : TFixed(value);
  }
  }
}

// The trimmed characters of an 8-bit character cell, read in place; false (nothing read) for
// a column of another type or a missing column, which the caller reads as text instead.
bool CellChars(TRvsRecord* row, TRvsColumn* column, QByteArrayView& chars) {
  if (!column || column->DataType() != dtChars)
    return false;
  std::string_view bytes;
  TrimmedCellBytes(row, column, bytes);
  chars = QByteArrayView(bytes.data(), qsizetype(bytes.size()));
  return true;
}

// Whether a column holds `text` (its value trimmed), read from the cell without a copy where
// the column holds 8-bit characters and `latin` is the text's bytes (empty: no such form).
bool HoldsText(TRvsRecord* row, TRvsColumn* column, const QString& text, const QByteArray& latin) {
  if (!column)
    return text.isEmpty();
  QByteArrayView chars;
  // An empty `latin` beside a non-empty `text` means the text has non-ASCII characters. Comparing
  // bytes would then be wrong, so the cell goes through its text form, as it does for a column
  // that is not 8-bit.
  if ((latin.isEmpty() && !text.isEmpty()) || !CellChars(row, column, chars))
    return Text(row, column) == text;
  if (chars.size() != latin.size())
    return false;
  for (qsizetype i = 0; i < chars.size(); ++i) // short texts: no library call
    if (chars[i] != latin[i])
      return false;
  return true;
}

// The bytes of a text of ASCII characters, which 8-bit cells hold as they are; empty for
// any other text.
QByteArray AsciiBytes(const QString& text) {
  // One character of 0x80 or above rejects the whole text, since its byte in a cell would depend
  // on the cell's encoding.
  for (const QChar c : text)
    if (c.unicode() >= 0x80)
      return {};
  return text.toLatin1();
}

// Each code is kept as text and as bytes for the two ways HoldsText compares. The two forms must
// be changed together.
const QString kSell = QStringLiteral("S");
const QByteArray kSellBytes("S");
const QString kActive = QStringLiteral("O");
const QByteArray kActiveBytes("O");

} // namespace

QString TOrderUpdateEvent::Text() const {
  // The deltas are left out. An order seen for the first time as active begins "new(->O)", with
  // nothing before the arrow.
  return Format(QStringLiteral("%s(%s->%s) %s %s%s, price=%s, actTime=%s"),
                NewOrder ? QStringLiteral("new") : QStringLiteral("update"), OldStatus, NewStatus,
                BuySell == odBuy ? QStringLiteral("B") : QStringLiteral("S"), SecBoard, SecCode,
                Price.ToString(), ActTime);
}

// Binary search, valid only while the levels stay sorted by price and then by time. With levels at
// 10 and 12, a search for 11 gives false and index 1, which is where Change inserts the new level.
bool TOrderQueue::FindLevel(const TFixed& price, const QString& actTime, int& index) const {
  auto before = [&](const TOrderQueueLevel& level) {
    const int byPrice = CompareFixed(level.Price, price);
    // Times are compared as text. Where they are not part of the level both sides are empty, and
    // the price alone decides.
    return byPrice < 0 || (byPrice == 0 && level.ActTime < actTime);
  };
  const auto it = std::partition_point(fList.begin(), fList.end(), before);
  index = int(it - fList.begin());
  return it != fList.end() && CompareFixed(it->Price, price) == 0 && it->ActTime == actTime;
}

void TOrderQueue::Apply(const TOrderUpdateEvent& event) {
  TOrderQueueLevel level;
  if (const char* refusal = Change(event.Price, event.ActTime, event.NumDelta, event.QtyDelta,
                                   event.ValueDelta, level))
    throw EJxtError(Format(QString::fromLatin1(refusal), event.Text(), level.Number,
                           int(level.Quantity), double(level.Value)),
                    QStringLiteral("TOrderQueue.Apply"));
}

// Works out the resulting level before touching the list, so a refusal needs no undoing. A level
// of 2 orders and 15 lots changed by -1 and -5 becomes 1 order and 10 lots; changed by -2 and -10
// it would keep 5 lots without an order and is refused.
const char* TOrderQueue::Change(const TFixed& price, const QString& actTime, int32_t numDelta,
                                int64_t qtyDelta, const TFixed& valueDelta,
                                TOrderQueueLevel& refused) {
  int index = 0;
  const bool found = FindLevel(price, actTime, index);
  TOrderQueueLevel* level = found ? &fList[size_t(index)] : nullptr;
  const int32_t number = (found ? level->Number : 0) + numDelta;
  const int64_t quantity = (found ? level->Quantity : 0) + qtyDelta;
  const TFixed value = (found ? level->Value : TFixed()) + valueDelta;
  const char* refusal = nullptr;
  if (number < 0)
    refusal = found ? "Negative number updating TOrderQueue: %s, num=%d, qty=%d, value=%f"
                    : "Negative number adding to TOrderQueue: %s, num=%d, qty=%d, value=%f";
  else if ((number == 0) != (quantity == 0) || quantity < 0)
    refusal = found ? "Num-qty mismatch updating TOrderQueue: %s, num=%d, qty=%d, value=%f"
                    : "Num-Qty mismatch adding to TOrderQueue: %s, num=%d, qty=%d, value=%f";
  if (refusal) {
    refused.Price = price;
    refused.ActTime = actTime;
    refused.Number = number;
    refused.Quantity = quantity;
    refused.Value = value;
    return refusal;
  }
  // The checks above guarantee that the quantity is zero here too. Without a level this is a
  // change that adds nothing, and no empty level is made for it.
  if (number == 0) {
    if (found)
      fList.erase(fList.begin() + index);
    return nullptr;
  }
  if (found) {
    level->Number = number;
    level->Quantity = quantity;
    level->Value = value;
    return nullptr;
  }
  TOrderQueueLevel added;
  added.Price = price;
  added.ActTime = actTime;
  added.Number = number;
  added.Quantity = quantity;
  added.Value = value;
  // FindLevel's index is the sorted position, so the insertion keeps the order that the next
  // search relies on.
  fList.insert(fList.begin() + index, std::move(added));
  return nullptr;
}

TOrderBooks::TOrderBooks(TRvsTable* secsTable, TRvsTable* ordersTable, TRvsTable* bookTable)
    : fSecsTable(secsTable), fOrdersTable(ordersTable), fBookTable(bookTable) {
  // The columns are looked up once and kept, as Read runs for each changed row. Without an orders
  // table they stay null; a null user column matches no user, so no row counts.
  auto column = [&](const char* name) {
    return ordersTable ? ordersTable->Columns()->FindColumn(QString::fromLatin1(name)) : nullptr;
  };
  fUserCol = column("USERID");
  fBoardCol = column("SECBOARD");
  fCodeCol = column("SECCODE");
  fStatusCol = column("STATUS");
  fBuySellCol = column("BUYSELL");
  fPriceCol = column("PRICE");
  fBalanceCol = column("BALANCE");
  if (bookTable && bookTable->Columns()->FindColumn(QStringLiteral("ACTIVATIONTIME")))
    fActTimeCol = column("ACTIVATIONTIME");
}

TOrderBooks::~TOrderBooks() = default;

TOrderBook* TOrderBooks::GetByIndex(int index) const {
  // An index out of range gives null. The books come in the order of their map keys, and a new
  // book can shift the index of others.
  if (index < 0 || index >= Count())
    return nullptr;
  return std::next(fList.begin(), index)->second.get();
}

TOrderBook* TOrderBooks::GetOrderBook(const QString& secBoard, const QString& secCode) {
  // The tab keeps board "A" with code "BC" apart from board "AB" with code "C". FillOwnOrders must
  // build its key in the same way.
  auto& slot = fList[secBoard + u'\t' + secCode];
  if (!slot) {
    // The unit value is settled when the book is made and kept for its lifetime. Without a
    // security row, or without a positive LOTSIZE, one lot at price 1 is worth 1.
    TFixed unitValue(1);
    bool canCalcValue = true;
    TRvsRecord* security = fSecsTable && fSecsTable->HasPrimaryKey()
                               ? fSecsTable->Find({Variant(secBoard), Variant(secCode)})
                               : nullptr;
    // A positive decimal of the security's column, or none.
    const auto positive = [&](const char* name) -> std::optional<TFixed> {
      if (!security || !fSecsTable->Columns()->FindColumn(QString::fromLatin1(name)))
        return std::nullopt;
      const Variant cell = security->GetDataN(QString::fromLatin1(name));
      if (IsNullOrEmpty(cell) || CompareFixed(TFixed(cell), TFixed()) <= 0)
        return std::nullopt;
      return TFixed(cell);
    };
    if (const std::optional<TFixed> lot = positive("LOTSIZE"))
      unitValue = *lot;
    const QString quoteBasis =
        security && fSecsTable->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"))
            ? VarToStr(security->GetDataN(QStringLiteral("QUOTEBASIS"))).trimmed()
            : QString();
    if (quoteBasis == u"F") {
      // Percent of the face value: FACEVALUE / 100 per unit of price, exactly.
      const std::optional<TFixed> face = positive("FACEVALUE");
      // With LOTSIZE 10 and FACEVALUE 1000 the unit value is 10 * 1000 * 0.01 = 100, so 3 lots at
      // 98.5 are worth 29550. Without a face value the levels still count orders and lots, and
      // only VALUE is written as null.
      canCalcValue = face.has_value();
      if (face)
        unitValue = unitValue * *face * TFixed(1, 2);
    } else if (quoteBasis == u"A") {
      canCalcValue = false;
    }
    slot = std::make_unique<TOrderBook>(secBoard, secCode, unitValue, canCalcValue);
  }
  return slot.get();
}

void TOrderBooks::SetUserID(const QString& value) {
  // Setting the same user again is accepted even when books exist. A different one is refused
  // then, because the levels and remembered rows belong to the former user.
  if (value == fUserID)
    return;
  if (!fList.empty() || !fOrders.empty())
    throw EJxtError(QStringLiteral("Cannot change USERID in not empty TOrderBooks"),
                    QStringLiteral("TOrderBooks.SetUserID"));
  fUserID = value;
  // Kept beside the text so that Read can compare the user cell byte by byte.
  fUserBytes = AsciiBytes(value);
}

TOrderBook* TOrderBooks::BookOf(TRvsRecord* row) {
  QByteArrayView board;
  QByteArrayView code;
  // If either column is not 8-bit, the book is found by text through fList and the cell map is not
  // used.
  if (!CellChars(row, fBoardCol, board) || !CellChars(row, fCodeCol, code))
    return GetOrderBook(Text(row, fBoardCol), Text(row, fCodeCol));
  const std::pair<std::string_view, std::string_view> key(
      std::string_view(board.data(), size_t(board.size())),
      std::string_view(code.data(), size_t(code.size())));
  const auto it = fBooksByCells.find(key);
  if (it != fBooksByCells.end())
    return it->second;
  TOrderBook* book = GetOrderBook(Text(row, fBoardCol), Text(row, fCodeCol));
  // The map gets its own copies of the characters, since `key` only views the row's cells. The
  // book pointer stays valid because books are held by unique_ptr and are not removed from fList.
  fBooksByCells.emplace(std::pair<std::string, std::string>(key.first, key.second), book);
  return book;
}

TOrderBooks::TContribution TOrderBooks::Read(TRvsRecord* row) {
  TContribution result;
  // The user is tested first, so a row of another user costs one comparison and creates no book.
  if (fUserID.isEmpty() || !HoldsText(row, fUserCol, fUserID, fUserBytes))
    return result;
  const TFixed balance = Decimal(row, fBalanceCol);
  result.Quantity = int64_t(balance);
  if (!HoldsText(row, fStatusCol, kActive, kActiveBytes) || result.Quantity <= 0)
    return result;
  // Any code other than "S" counts as a buy; FillOwnOrders uses the same rule, so both look at the
  // same side.
  result.BuySell = HoldsText(row, fBuySellCol, kSell, kSellBytes) ? odSell : odBuy;
  result.Price = Decimal(row, fPriceCol);
  result.ActTime = Text(row, fActTimeCol);
  result.Book = BookOf(row);
  // A balance of 4 at price 12.5 with a unit value of 10 gives 500.
  result.Value = result.Price * TFixed(result.Quantity) * result.Book->LotSize();
  result.Counts = true;
  return result;
}

// Moves the books from one contribution to the other; one that does not count stands for no order.
// A refusal throws, and the callers update fOrders only after this returns.
void TOrderBooks::Apply(const TContribution& before, const TContribution& after, bool newOrder,
                        TRvsRecord* row) {
  // The event of a refused change, built only for its message.
  auto refuse = [&](const char* refusal, const TContribution& c, const TOrderQueueLevel& level) {
    TOrderUpdateEvent e;
    e.SecBoard = c.Book->SecBoard();
    e.SecCode = c.Book->SecCode();
    e.BuySell = c.BuySell;
    e.Price = c.Price;
    e.ActTime = c.ActTime;
    e.NewOrder = newOrder;
    // Only active rows are remembered: the status before is the active one or none.
    e.OldStatus = before.Counts ? kActive : QString();
    e.NewStatus = row ? Text(row, fStatusCol) : kActive;
    throw EJxtError(Format(QString::fromLatin1(refusal), e.Text(), level.Number,
                           int(level.Quantity), double(level.Value)),
                    QStringLiteral("TOrderQueue.Apply"));
  };
  TOrderQueueLevel refused;
  const bool sameLevel = before.Counts && after.Counts && before.Book == after.Book &&
                         before.BuySell == after.BuySell &&
                         CompareFixed(before.Price, after.Price) == 0 &&
                         before.ActTime == after.ActTime;
  // An order staying at its level changes only quantity and value. A partial fill from 10 lots to
  // 4 is applied as 0 orders and -6 lots, so the level is not removed and inserted again.
  if (sameLevel) {
    if (const char* refusal =
            after.Book->Orders(after.BuySell)
                .Change(after.Price, after.ActTime, 0, after.Quantity - before.Quantity,
                        after.Value - before.Value, refused))
      refuse(refusal, after, refused);
    return;
  }
  // Otherwise the old contribution comes off first and the new one goes on after it. A new order
  // has no `from`, and a filled or withdrawn one has no `to`.
  TOrderQueue* from = before.Counts ? &before.Book->Orders(before.BuySell) : nullptr;
  TOrderQueue* to = after.Counts ? &after.Book->Orders(after.BuySell) : nullptr;
  if (from)
    if (const char* refusal = from->Change(before.Price, before.ActTime, -1, -before.Quantity,
                                           -before.Value, refused))
      refuse(refusal, before, refused);
  if (to)
    if (const char* refusal =
            to->Change(after.Price, after.ActTime, 1, after.Quantity, after.Value, refused)) {
      if (from) { // put the order back where it was, so that the books stay as before
        TOrderQueueLevel ignored;
        from->Change(before.Price, before.ActTime, 1, before.Quantity, before.Value, ignored);
      }
      refuse(refusal, after, refused);
    }
}

void TOrderBooks::Update(bool newOrder, TRvsRecord* ordersRow) {
  if (!ordersRow)
    return;
  const uint32_t id = ordersRow->RowID();
  TContribution after = Read(ordersRow);
  const auto it = fOrders.find(id);
  // A row not remembered had no effect on the books so far, so it is applied against an empty
  // contribution. It is remembered only if it counts.
  if (it == fOrders.end()) {
    Apply(TContribution(), after, newOrder, ordersRow);
    if (after.Counts)
      fOrders.emplace(id, std::move(after));
    return;
  }
  Apply(it->second, after, newOrder, ordersRow);
  if (after.Counts)
    it->second = std::move(after);
  else
    fOrders.erase(it);
}

void TOrderBooks::Remove(TRvsRecord* ordersRow) {
  if (!ordersRow)
    return;
  const auto it = fOrders.find(ordersRow->RowID());
  if (it == fOrders.end())
    return;
  // Takes off what was remembered and not what the row's cells hold now, so the level loses
  // exactly what this row added.
  Apply(it->second, TContribution(), false, nullptr);
  fOrders.erase(it);
}

void TOrderBooks::FillOwnOrders(TRvsRecord* bookRow) {
  if (!bookRow)
    return;
  TRvsCustomTable* table = bookRow->Table();
  auto column = [&](const char* name) {
    return table->Columns()->FindColumn(QString::fromLatin1(name));
  };
  TRvsColumn* myOrders = column("MYORDERS");
  TRvsColumn* volume = column("VOLUME");
  TRvsColumn* value = column("VALUE");
  const QString board = Text(bookRow, column("SECBOARD"));
  const QString code = Text(bookRow, column("SECCODE"));
  const TOrderDirection side =
      Text(bookRow, column("BUYSELL")) == QLatin1String("S") ? odSell : odBuy;
  const TFixed price = Decimal(bookRow, column("PRICE"));
  const QString actTime = fActTimeCol ? Text(bookRow, column("ACTIVATIONTIME")) : QString();
  // A plain look-up instead of GetOrderBook, so that filling a row of a security without own
  // orders creates no book.
  const auto book = fList.find(board + u'\t' + code);
  const TOrderQueueLevel* level = nullptr;
  int index = 0;
  if (book != fList.end() && book->second->Orders(side).FindLevel(price, actTime, index))
    level = &book->second->Orders(side).GetLevel(index);
  auto put = [&](TRvsColumn* c, const Variant& v) {
    if (c)
      bookRow->SetDataC(c, v);
  };
  // A row being decoded is in an edit already; a stored row is edited for these writes.
  const bool editing = bookRow->Proposed() != nullptr;
  if (!editing)
    bookRow->Edit();
  put(myOrders, level ? Variant(level->Number) : Variant::Null());
  put(volume, level ? Variant(static_cast<long long>(level->Quantity)) : Variant::Null());
  // Testing `level` first also guards `book`, which is the end iterator when the security has no
  // book.
  put(value, level && book->second->CanCalcValue() ? Variant(level->Value) : Variant::Null());
  // Only an edit begun here is posted; one that was already open is left for its owner to finish.
  if (!editing)
    bookRow->Post();
}
