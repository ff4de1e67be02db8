/*
 * Sums the orders of one user into price levels, kept per security and side, and writes those sums
 * into rows of an order-book table. Update reads an order row into a contribution, compares it
 * with the one remembered in fOrders for that row, and sends the difference as signed deltas to
 * the sorted queues; Remove takes the remembered contribution back out. FillOwnOrders looks up the
 * level that matches a book row. The user has to be set before the first order is counted. fOrders
 * and the queues change together: a level is the sum of the remembered contributions at its price
 * and activation time.
 */
#include "Core/zoOrderQueue.h"

#include "Core/zoTarvoError.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

bool IsNullOrEmpty(const Variant& value) {
  return value.IsNull() || value.IsEmpty();
}

QString Text(TRvsRecord* row, TRvsColumn* column) {
  if (!column)
    return QString();
  const Variant value = row->GetDataC(column);
  return IsNullOrEmpty(value) ? QString() : value.AsString().trimmed();
}

// A missing column and an empty cell both read as zero.
TFixed Decimal(TRvsRecord* row, TRvsColumn* column) {
  if (!column)
    return TFixed();
  const Variant value = row->GetDataC(column);
  return IsNullOrEmpty(value) ? TFixed() : TFixed(value);
}

// Whether a column holds `text` (its value trimmed), read from the cell without a copy where
// the column holds 8-bit characters and `latin` is the text's bytes (empty: no such form).
bool HoldsText(TRvsRecord* row, TRvsColumn* column, const QString& text, const QByteArray& latin) {
  if (!column)
    return text.isEmpty();
  // The byte comparison needs 8-bit cells and an ASCII text. A user identifier with other letters
  // has no byte form, so it is compared as a string instead.
  if (column->DataType() != dtChars || (latin.isEmpty() && !text.isEmpty()))
    return Text(row, column) == text;
  const void* data = nullptr;
  int size = 0;
  if (!row->GetDataP(column, data, size) || size <= 0)
    return text.isEmpty();
  const char* chars = static_cast<const char*>(data);
  // The bounds move inwards over the cell's own bytes, which stay unchanged: "S  " is compared as
  // "S".
  while (size > 0 && chars[size - 1] == ' ')
    --size;
  while (size > 0 && *chars == ' ') {
    ++chars;
    --size;
  }
  return QByteArrayView(chars, size) == QByteArrayView(latin);
}

// The bytes of a text of ASCII characters, which 8-bit cells hold as they are; empty for
// any other text.
QByteArray AsciiBytes(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80)
      return {};
  return text.toLatin1();
}

const QString kSell = QStringLiteral("S");
const QByteArray kSellBytes("S");

} // namespace

QString TOrderUpdateEvent::Text() const {
  return Format(QStringLiteral("%s(%s->%s) %s %s%s, price=%s, actTime=%s"),
                NewOrder ? QStringLiteral("new") : QStringLiteral("update"), OldStatus, NewStatus,
                BuySell == odBuy ? QStringLiteral("B") : QStringLiteral("S"), SecBoard, SecCode,
                Price.ToString(), ActTime);
}

// Binary search over levels sorted by price, then by activation time. `index` is set on a miss
// too, to the place where the level belongs: with levels at 10 and 11, a search for 10.5 returns
// false and index 1. Every insertion has to keep this order or the search stops finding levels.
bool TOrderQueue::FindLevel(const TFixed& price, const QString& actTime, int& index) const {
  auto before = [&](const TOrderQueueLevel& level) {
    const int byPrice = CompareFixed(level.Price, price);
    return byPrice < 0 || (byPrice == 0 && level.ActTime < actTime);
  };
  const auto it = std::partition_point(fList.begin(), fList.end(), before);
  index = int(it - fList.begin());
  return it != fList.end() && CompareFixed(it->Price, price) == 0 && it->ActTime == actTime;
}

// Works on a copy of the level and stores it only after both checks pass, so an event that raises
// leaves the queue as it was.
void TOrderQueue::Apply(const TOrderUpdateEvent& event) {
  int index = 0;
  const bool found = FindLevel(event.Price, event.ActTime, index);
  TOrderQueueLevel level;
  level.Price = event.Price;
  level.ActTime = event.ActTime;
  if (found)
    level = fList[size_t(index)];
  level.Number += event.NumDelta;
  level.Quantity += event.QtyDelta;
  level.Value += event.ValueDelta;
  auto fail = [&](const char* text) {
    throw EJxtError(Format(QString::fromLatin1(text), event.Text(), level.Number,
                           int(level.Quantity), double(level.Value)),
                    QStringLiteral("TOrderQueue.Apply"));
  };
  // Goes below zero when an order is taken out of a level that does not hold it.
  if (level.Number < 0)
    fail(found ? "Negative number updating TOrderQueue: %s, num=%d, qty=%d, value=%f"
               : "Negative number adding to TOrderQueue: %s, num=%d, qty=%d, value=%f");
  // Each counted order has a positive quantity, so the number and the quantity of a level reach
  // zero together. Orders of 5 and 3 make number 2, quantity 8; taking out the 3 leaves 1 and 5,
  // taking out the 5 leaves 0 and 0. A result such as 0 and 5 means the deltas do not match what
  // was added.
  if ((level.Number == 0) != (level.Quantity == 0) || level.Quantity < 0)
    fail(found ? "Num-qty mismatch updating TOrderQueue: %s, num=%d, qty=%d, value=%f"
               : "Num-Qty mismatch adding to TOrderQueue: %s, num=%d, qty=%d, value=%f");
  // A level without orders is not kept, so a level that is found has at least one order.
  if (level.Number == 0) {
    if (found)
      fList.erase(fList.begin() + index);
    return;
  }
  // `index` is still the position FindLevel gave, so inserting there keeps the list sorted.
  if (found)
    fList[size_t(index)] = level;
  else
    fList.insert(fList.begin() + index, level);
}

// Columns are looked up once, in the orders table. One that is absent stays null and its cells
// read as empty or zero.
TOrderBooks::TOrderBooks(TRvsTable* secsTable, TRvsTable* ordersTable, TRvsTable* bookTable)
    : fSecsTable(secsTable), fOrdersTable(ordersTable), fBookTable(bookTable) {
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
  // Activation time separates levels only if the book table has that column too. Otherwise each
  // order reads an empty time, and all orders at one price share a level.
  if (bookTable && bookTable->Columns()->FindColumn(QStringLiteral("ACTIVATIONTIME")))
    fActTimeCol = column("ACTIVATIONTIME");
}

TOrderBooks::~TOrderBooks() = default;

TOrderBook* TOrderBooks::GetByIndex(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return std::next(fList.begin(), index)->second.get();
}

// Creates the book on first request and keeps it in fList, which owns it; remembered contributions
// hold plain pointers to it. The tab keeps the parts of the key apart: "AB" with "C" and "A" with
// "BC" would otherwise give the same key.
TOrderBook* TOrderBooks::GetOrderBook(const QString& secBoard, const QString& secCode) {
  auto& slot = fList[secBoard + u'\t' + secCode];
  if (!slot) {
    TFixed lotSize(1);
    if (fSecsTable && fSecsTable->HasPrimaryKey() &&
        fSecsTable->Columns()->FindColumn(QStringLiteral("LOTSIZE")))
      if (TRvsRecord* security = fSecsTable->Find({Variant(secBoard), Variant(secCode)})) {
        const Variant lot = security->GetDataN(QStringLiteral("LOTSIZE"));
        // An empty, zero or negative lot size leaves 1, since a zero would make the value of every
        // order zero. The size is read here only, when the book is created.
        if (!IsNullOrEmpty(lot) && CompareFixed(TFixed(lot), TFixed()) > 0)
          lotSize = TFixed(lot);
      }
    slot = std::make_unique<TOrderBook>(secBoard, secCode, lotSize);
  }
  return slot.get();
}

void TOrderBooks::SetUserID(const QString& value) {
  if (value == fUserID)
    return;
  // The remembered contributions were chosen for the old user, and the order rows are not read
  // again here. Setting the same user is accepted at any time.
  if (!fList.empty() || !fOrders.empty())
    throw EJxtError(QStringLiteral("Cannot change USERID in not empty TOrderBooks"),
                    QStringLiteral("TOrderBooks.SetUserID"));
  fUserID = value;
  fUserBytes = AsciiBytes(value);
}

// The status is filled even for an order that does not count, because Apply puts it into the event
// as the new status. Without a user no order counts.
TOrderBooks::TContribution TOrderBooks::Read(TRvsRecord* row) {
  TContribution result;
  result.Status = Text(row, fStatusCol);
  if (fUserID.isEmpty() || !HoldsText(row, fUserCol, fUserID, fUserBytes))
    return result;
  const TFixed balance = Decimal(row, fBalanceCol);
  result.Quantity = int64_t(balance);
  // A zero balance must not count: it would add 1 to the number and 0 to the quantity, which the
  // queue refuses.
  if (result.Status != QLatin1String("O") || result.Quantity <= 0)
    return result;
  result.SecBoard = Text(row, fBoardCol);
  result.SecCode = Text(row, fCodeCol);
  // Anything other than "S" is taken as a buy.
  result.BuySell = HoldsText(row, fBuySellCol, kSell, kSellBytes) ? odSell : odBuy;
  result.Price = Decimal(row, fPriceCol);
  result.ActTime = Text(row, fActTimeCol);
  result.Book = GetOrderBook(result.SecBoard, result.SecCode);
  // Price times balance times lot size: 10.5 with a balance of 4 and lots of 100 gives 4200.
  result.Value = result.Price * TFixed(result.Quantity) * result.Book->LotSize();
  result.Counts = true;
  return result;
}

// Moves an order from its old contribution to its new one; either may be absent. If neither
// counts, no queue is touched.
void TOrderBooks::Apply(const TContribution& before, const TContribution& after, bool newOrder) {
  auto event = [&](const TContribution& c, int sign) {
    TOrderUpdateEvent e;
    e.SecBoard = c.SecBoard;
    e.SecCode = c.SecCode;
    e.BuySell = c.BuySell;
    e.Price = c.Price;
    e.ActTime = c.ActTime;
    e.NumDelta = sign;
    e.QtyDelta = sign * c.Quantity;
    e.ValueDelta = sign > 0 ? c.Value : -c.Value;
    e.NewOrder = newOrder;
    e.OldStatus = before.Status;
    e.NewStatus = after.Status;
    return e;
  };
  const bool sameLevel = before.Counts && after.Counts && before.SecBoard == after.SecBoard &&
                         before.SecCode == after.SecCode && before.BuySell == after.BuySell &&
                         CompareFixed(before.Price, after.Price) == 0 &&
                         before.ActTime == after.ActTime;
  // An order that stays on its level needs one event with a number delta of 0. A balance falling
  // from 10 to 4 sends quantity -6, and the level keeps its count of orders.
  if (sameLevel) {
    TOrderUpdateEvent e = event(after, 0);
    e.QtyDelta = after.Quantity - before.Quantity;
    e.ValueDelta = after.Value - before.Value;
    after.Book->Orders(after.BuySell).Apply(e);
    return;
  }
  TOrderQueue* from = before.Counts ? &before.Book->Orders(before.BuySell) : nullptr;
  TOrderQueue* to = after.Counts ? &after.Book->Orders(after.BuySell) : nullptr;
  // The old level is reduced first: if that raises, nothing has been added anywhere yet.
  if (from)
    from->Apply(event(before, -1));
  if (to) {
    try {
      to->Apply(event(after, 1));
    } catch (...) {
      if (from) // put the order back where it was, so that the books stay as before
        from->Apply(event(before, 1));
      throw;
    }
  }
}

// The row already holds its new values, so the old ones come from fOrders by row identifier.
// fOrders is changed only after Apply succeeds; if Apply raises, it still describes what the
// queues contain.
void TOrderBooks::Update(bool newOrder, TRvsRecord* ordersRow) {
  if (!ordersRow)
    return;
  const uint32_t id = ordersRow->RowID();
  TContribution after = Read(ordersRow);
  const auto it = fOrders.find(id);
  const TContribution before = it != fOrders.end() ? it->second : TContribution();
  Apply(before, after, newOrder);
  if (after.Counts)
    fOrders[id] = std::move(after);
  else if (it != fOrders.end())
    fOrders.erase(it);
}

// Uses the remembered contribution and not the row's cells, which may have changed since. An order
// that was not counted is ignored.
void TOrderBooks::Remove(TRvsRecord* ordersRow) {
  if (!ordersRow)
    return;
  const auto it = fOrders.find(ordersRow->RowID());
  if (it == fOrders.end())
    return;
  TContribution gone;
  gone.Status = it->second.Status;
  Apply(it->second, gone, false);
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
  // Uses find, not GetOrderBook, so that a book row without own orders does not create a book.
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
  // With no own orders at this level the cells become null, not zero, which also clears totals
  // written earlier.
  put(myOrders, level ? Variant(level->Number) : Variant::Null());
  put(volume, level ? Variant(static_cast<long long>(level->Quantity)) : Variant::Null());
  put(value, level ? Variant(level->Value) : Variant::Null());
  if (!editing)
    bookRow->Post();
}
