/*
 * Follows the currency tables of the store, ties negotiated deals to their auctions and rebuilds
 * an aggregated price book. TGVStorage makes the helpers when a store is created, and they bind
 * their tables in their constructors. Table events pass through TObserver to TableNotify, which
 * sends them to BeforeRecordChange or AfterRecordChange: auction rows feed TCbAuctions, deals are
 * stamped and applied, and book changes are only noted as keys. SessionTimer later has the
 * auctions and the noted books processed. The helpers reach one another through their storage
 * pointer, so they must be freed before the storage goes.
 */
#include "Currency/fqRvsHelpers.h"

#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QHash>
#include <QtGlobal>
#include <algorithm>
#include <exception>

namespace {

TGVStorage* gStorage = nullptr;

// Compared exactly, letter case included, both by the view of deals and by the noting of changed
// book rows.
const QString kNoCcpBoard = QStringLiteral("ACBT");

// What a failure says, for the log.
QString FailureText() {
  // Rethrows the exception being handled to learn its type, so this may be called only from inside
  // a catch block; elsewhere the bare throw ends the program.
  try {
    throw;
  } catch (const Exception& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unknown failure");
  }
}

// Tells the session that a table is in use; it asks for nothing else.
class TInUseObserver : public ITarvoMessageObserver {
 public:
  void RowChanged(TTarvoMessage* /*message*/, TRvsRecord* /*record*/, bool /*update*/) override {}
};

// Shared by the book and its aggregate through their common TGVBookColumns part. None of the
// columns is marked optional.
const TGVColumn<TGVBookColumns> kBookColumns[] = {
    {"SECBOARD", &TGVBookColumns::cSecBoard}, {"SECCODE", &TGVBookColumns::cSecCode},
    {"BUYSELL", &TGVBookColumns::cBuySell},   {"PRICE", &TGVBookColumns::cPrice},
    {"QUANTITY", &TGVBookColumns::cQuantity},
};

// TGVNegdealbook::BuildBooks splits this key at the colon again, so a board or code must not hold
// a colon itself.
QString BookKey(const QString& board, const QString& code) {
  return board + u':' + code;
}

} // namespace

// ----- TGVRvsTableHelper -------------------------------------------------------------------

TGVRvsTableHelper::TGVRvsTableHelper(TGVStorage* storage, bool optional)
    : TNamedTableHelper(storage->Store(), nullptr, optional), fStorage(storage) {}

// ----- TObservableTableHelper --------------------------------------------------------------

class TObservableTableHelper::TObserver : public IRvsObserver {
 public:
  explicit TObserver(TObservableTableHelper* helper) : fHelper(helper) {}
  // The observer is reference-counted and may outlive the helper; with the pointer cleared, a late
  // event is dropped and does not reach a destroyed object.
  void Forget() { fHelper = nullptr; }
  void RecordEvent(TRvsTable* /*table*/, const TNotification& event) override {
    if (!fHelper || event.Sender->Sphere() != spData)
      return;
    // Since a failure ends here, a helper cannot veto a table change by throwing from
    // BeforeRecordChange.
    try {
      fHelper->TableNotify(event);
    } catch (...) {
      qWarning("%s: a table change was not followed: %s", qPrintable(fHelper->Table()->Name()),
               qPrintable(FailureText()));
    }
  }

 private:
  TObservableTableHelper* fHelper;
};

TObservableTableHelper::TObservableTableHelper(TGVStorage* storage, bool optional)
    : TGVRvsTableHelper(storage, optional) {}

TObservableTableHelper::~TObservableTableHelper() {
  if (!fObserver)
    return;
  // The back pointer is cut before the observer is removed. The derived part of the helper is
  // already destroyed here, so an event must no longer be handed on.
  static_cast<TObserver*>(fObserver.get())->Forget();
  if (fTable)
    fTable->RemoveObserver(fObserver);
}

void TObservableTableHelper::Bind() {
  TGVRvsTableHelper::Bind();
  // A repeated Bind must not attach a second observer, or each change would be handled twice.
  if (!fTable || fObserver)
    return;
  fObserver = MakeInterface<TObserver>(this);
  fTable->AppendObserver(fObserver);
}

void TObservableTableHelper::BeforeRecordChange(TRvsRecord* /*record*/, int /*kind*/) {}

void TObservableTableHelper::AfterRecordChange(TRvsRecord* /*record*/, int /*kind*/) {}

void TObservableTableHelper::TableNotify(const TNotification& event) {
  // Inserts and deletes come from the record list with the record as target; updates from
  // the record itself. Kinds: 0 insert, 1 update, 2 delete.
  struct TRoute {
    TRvsAction Action;
    int Kind;
    bool After;
  };
  static constexpr TRoute kRoutes[] = {
      {acPrepareInsert, 0, false}, {acConfirmInsert, 0, true},  {acPrepareUpdate, 1, false},
      {acConfirmUpdate, 1, true},  {acPrepareDelete, 2, false}, {acConfirmDelete, 2, true},
  };
  // Looks up the stage and the kind of change by action; an action outside the table is ignored.
  const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                  [&](const TRoute& each) { return each.Action == event.Action; });
  if (route == std::end(kRoutes))
    return;
  TRvsTableRecordList* records = fTable->Records();
  TRvsRecord* record = nullptr;
  // The check against this table's record list comes before the cast: an update must be sent by a
  // record the list owns, an insert or delete by the list itself. Otherwise the record stays null
  // and the event is dropped.
  if (route->Kind == 1)
    record = event.Sender->Owner() == records ? static_cast<TRvsRecord*>(event.Sender) : nullptr;
  else
    record = event.Sender == records ? static_cast<TRvsRecord*>(event.Target) : nullptr;
  if (!record)
    return;
  if (route->After)
    AfterRecordChange(record, route->Kind);
  else
    BeforeRecordChange(record, route->Kind);
}

// ----- TGVAuctStats ------------------------------------------------------------------------

TGVAuctStats::TGVAuctStats(TGVStorage* storage) : TObservableTableHelper(storage, true) {
  // The table is optional, as are STATUS, BUYSELL and AUCTNO, so the methods below test those
  // pointers before they use them.
  TableNames(QStringLiteral("TGVAuctStats"), QStringLiteral("AUCTSTATS"), true);
  static const TGVColumn<TGVAuctStats> kColumns[] = {
      {"SECBOARD", &TGVAuctStats::cSecBoard},     {"SECCODE", &TGVAuctStats::cSecCode},
      {"PERIOD", &TGVAuctStats::cPeriod},         {"STARTTIME", &TGVAuctStats::cStartTime},
      {"ENDTIME", &TGVAuctStats::cEndTime},       {"STATUS", &TGVAuctStats::cStatus, true},
      {"BUYSELL", &TGVAuctStats::cBuySell, true}, {"AUCTNO", &TGVAuctStats::cAuctNo, true},
  };
  Columns(this, kColumns);
  Bind();
}

bool TGVAuctStats::HasActiveAuction(TRvsRecord* record) const {
  if (!record || !HasNoCcpCbAuctions() || !cStatus || !fTable)
    return false;
  // A record without the security's columns has no auction.
  TRvsTableColumnList* columns = record->Table()->Columns();
  // The record may come from another table, so its columns are found by name in its own table and
  // not taken from this helper's members.
  TRvsColumn* boardColumn = columns->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* codeColumn = columns->FindColumn(QStringLiteral("SECCODE"));
  if (!boardColumn || !codeColumn)
    return false;
  const TRvsRecordHelper source(record);
  const QString board = source.AsString(boardColumn);
  const QString code = source.AsString(codeColumn);
  TRvsTableRecordList* records = fTable->Records();
  // A walk over the whole table that stops at the first match, so its cost grows with the number
  // of rows. Rows without an auction number do not count, even with status "A".
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    if (row->GetIsNullC(cAuctNo))
      continue;
    const TRvsRecordHelper each(row);
    if (each.AsString(cStatus) == u"A" && each.AsString(cSecBoard) == board &&
        each.AsString(cSecCode) == code)
      return true;
  }
  return false;
}

void TGVAuctStats::AfterRecordChange(TRvsRecord* record, int kind) {
  // Without the optional columns, or without a number in the row, there is no auction to register.
  if (!cAuctNo || !cBuySell || record->GetIsNullC(cAuctNo))
    return;
  const TRvsRecordHelper row(record);
  if (row.AsString(cPeriod) != u"B" ||
      !TCbAuctions::IsNoCcpCbAuctionsBoard(row.AsString(cSecBoard)))
    return;
  TCbAuctions* auctions = fStorage->CbAuctions();
  if (!auctions)
    return;
  // Deletion (kind 2) falls through: a removed row does not take its auction out of TCbAuctions.
  if (kind == 0)
    auctions->AddAuction(record);
  else if (kind == 1)
    auctions->UpdateAuction(record);
}

// ----- TGVFirms ----------------------------------------------------------------------------

TGVFirms::TGVFirms(TGVStorage* storage) : TObservableTableHelper(storage) {
  TableNames(QStringLiteral("TGVFirms"), QStringLiteral("FIRMS"));
  static const TGVColumn<TGVFirms> kColumns[] = {
      {"FIRMID", &TGVFirms::cFirmID},     {"FIRMNAME", &TGVFirms::cFirmName},
      {"TYPE", &TGVFirms::cFirmType},     {"EXCHANGE", &TGVFirms::cExchange},
      {"FIRMCODE", &TGVFirms::cFirmCode},
  };
  Columns(this, kColumns);
  Bind();
}

void TGVFirms::GetPseudoFirms(QStringList& list) const {
  // Cleared first, so a caller without a bound table gets an empty list and not its old contents.
  list.clear();
  if (!fTable)
    return;
  TRvsView* view = fTable->DefaultView();
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* row = view->Records()->GetItem(i);
    const TRvsRecordHelper firm(row);
    // One shared bit is enough: 0x2001 & 0x6000 is 0x2000, so that firm is listed, while 0x1001 &
    // 0x6000 is 0 and that firm is not.
    if ((firm.AsInteger(cFirmType) & kPseudoFirmMask) != 0)
      list << firm.AsString(cFirmID);
  }
}

// ----- TGVNegdeals -------------------------------------------------------------------------

TGVNegdeals::TGVNegdeals(TGVStorage* storage) : TObservableTableHelper(storage) {
  TableNames(QStringLiteral("TGVNegdeals"), QStringLiteral("NEGDEALS"));
  static const TGVColumn<TGVNegdeals> kColumns[] = {
      {"DEALNO", &TGVNegdeals::cDealNo},     {"DEALTIME", &TGVNegdeals::cDealTime},
      {"SECBOARD", &TGVNegdeals::cSecBoard}, {"SECCODE", &TGVNegdeals::cSecCode},
      {"BUYSELL", &TGVNegdeals::cBuySell},   {"PRICE", &TGVNegdeals::cPrice},
      {"QUANTITY", &TGVNegdeals::cQuantity}, {"BALANCE", &TGVNegdeals::cBalance},
      {"STATUS", &TGVNegdeals::cStatus},     {"AUCTNO", &TGVNegdeals::cAuctNo, true},
  };
  Columns(this, kColumns);
  Bind();
}

TGVNegdeals::~TGVNegdeals() {
  // The table may have dropped the view already, so it is deleted only while the table still lists
  // it; otherwise it could be freed twice.
  if (fCbView && fTable && fTable->Views()->IndexOf(fCbView) >= 0)
    delete fCbView;
}

void TGVNegdeals::Bind() {
  TObservableTableHelper::Bind();
  if (!fTable || fCbView)
    return;
  // The filter captures the column pointer and not the helper, so the view does not depend on the
  // helper's lifetime.
  TRvsColumn* board = cSecBoard;
  fCbView =
      fTable->SelectA(QString(), QString(), [board](TRvsView*, TRvsRecord* row, bool& accept) {
        accept = TRvsRecordHelper(row).AsString(board) == kNoCcpBoard;
      });
}

// Any other status, an empty one included, makes the deal inactive, and ApplyDealToAuction passes
// that on to the auction.
bool TGVNegdeals::IsActiveStatus(const QString& status) {
  return status == u"E" || status == u"O" || status == u"Q" || status == u"T";
}

void TGVNegdeals::ApplyDealToAuction(TRvsRecord* record, TCbAuctions::TCbAuction* auction) {
  const TRvsRecordHelper deal(record);
  // The stamp is written before the deal is applied, so it stays even when the levels have to be
  // made again. Only a failed assertion is handled here; other exceptions go on to the caller.
  record->SetDataC(cAuctNo, auction->AuctionNo());
  const bool active = IsActiveStatus(deal.AsString(cStatus));
  const int dealNo = deal.AsInteger(cDealNo);
  try {
    auction->ApplyDeal(dealNo, active, deal.AsInt64(cQuantity), deal.AsFixed(cPrice));
  } catch (const EAssertionFailed& error) {
    qWarning("Auction %d: %s; its levels are made again", auction->AuctionNo(),
             qPrintable(error.Message()));
    auction->Rebuild();
  }
}

// Works at the prepare stage, so the AUCTNO written here becomes part of the change under way and
// needs no edit of its own.
void TGVNegdeals::BeforeRecordChange(TRvsRecord* record, int kind) {
  if (!cAuctNo)
    return;
  TCbAuctions* auctions = fStorage->CbAuctions();
  if (!auctions)
    return;
  const TRvsRecordHelper deal(record);
  // Deletion relies on the stamp alone and does not look at the board. The deal is applied as
  // inactive with zero quantity, which withdraws what it added.
  if (kind == 2) {
    // A deal that goes leaves its auction's levels.
    if (!record->GetIsNullC(cAuctNo))
      if (TCbAuctions::TCbAuction* auction = auctions->FindByNo(deal.AsInteger(cAuctNo)))
        auction->ApplyDeal(deal.AsInteger(cDealNo), false, 0, TFixed());
    return;
  }
  if (!TCbAuctions::IsNoCcpCbAuctionsBoard(deal.AsString(cSecBoard)))
    return;
  TCbAuctions::TCbAuction* auction = nullptr;
  // A stamped deal stays with its auction through updates, even if its time or side changes. An
  // insert is matched by board, code, side and time, whatever number the row brings.
  if (kind == 1 && !record->GetIsNullC(cAuctNo))
    auction = auctions->FindByNo(deal.AsInteger(cAuctNo));
  else
    auction = auctions->FindAuction(deal.AsString(cSecBoard), deal.AsString(cSecCode),
                                    deal.AsChar(cBuySell), deal.AsTime(cDealTime));
  // When no auction is found, the stamp is cleared, also one whose auction is no longer known.
  // AssignAuctions looks only at unstamped deals, so it can match this one later.
  if (auction)
    ApplyDealToAuction(record, auction);
  else
    record->SetNullC(cAuctNo);
}

void TGVNegdeals::AssignAuctions() {
  TCbAuctions* auctions = fStorage->CbAuctions();
  // The flag keeps a nested call from walking the same view while this one is posting records.
  if (!fCbView || !cAuctNo || !auctions || fAssigning)
    return;
  fAssigning = true;
  bool frozen = false;
  try {
    // The view filters on the board alone, so stamping a deal does not take its row out of the
    // view and the index stays valid.
    for (int i = 0; i < fCbView->Count(); ++i) {
      TRvsRecord* record = fCbView->Records()->GetItem(i);
      if (!record->GetIsNullC(cAuctNo))
        continue;
      const TRvsRecordHelper deal(record);
      TCbAuctions::TCbAuction* auction =
          auctions->FindAuction(deal.AsString(cSecBoard), deal.AsString(cSecCode),
                                deal.AsChar(cBuySell), deal.AsTime(cDealTime));
      if (!auction)
        continue;
      // Controls are frozen only when the first deal is about to be changed, so a pass that finds
      // nothing leaves them alone.
      if (!frozen) {
        fTable->FreezeControls();
        frozen = true;
      }
      // Posting tells this helper again; the contribution is replaced, not added twice.
      record->Edit();
      ApplyDealToAuction(record, auction);
      record->Post();
    }
  } catch (...) {
    // Both states must be undone before the exception goes on: a flag left set would turn later
    // calls into no-ops, and the table's controls would stay frozen.
    if (frozen)
      fTable->UnlockControls();
    fAssigning = false;
    throw;
  }
  if (frozen)
    fTable->UnlockControls();
  fAssigning = false;
}

// ----- TGVCbAuctOrders ---------------------------------------------------------------------

TGVCbAuctOrders::TGVCbAuctOrders(TGVStorage* storage) : TGVRvsTableHelper(storage) {
  // This helper has no observer: the table is an output, filled from SessionTimer through
  // StoreToRVS.
  TableNames(QStringLiteral("TGVCbAuctOrders"), QStringLiteral("CBAUCTORDERS"));
  static const TGVColumn<TGVCbAuctOrders> kColumns[] = {
      {"AUCTNO", &TGVCbAuctOrders::cAuctNo},
      {"LEVEL", &TGVCbAuctOrders::cLevel},
      {"SECBOARD", &TGVCbAuctOrders::cSecBoard},
      {"SECCODE", &TGVCbAuctOrders::cSecCode},
      {"BUYSELL", &TGVCbAuctOrders::cBuySell},
      {"COUNT", &TGVCbAuctOrders::cCount},
      {"RUNNINGCOUNT", &TGVCbAuctOrders::cRunningCount},
      {"PRICE", &TGVCbAuctOrders::cPrice},
      {"QUANTITY", &TGVCbAuctOrders::cQuantity},
      {"RUNNINGQUANTITY", &TGVCbAuctOrders::cRunningQuantity},
      {"WAPRICE", &TGVCbAuctOrders::cWaPrice},
  };
  Columns(this, kColumns);
  Bind();
}

// ----- TGVNegdealbook ----------------------------------------------------------------------

TGVNegdealbook::TGVNegdealbook(TGVStorage* storage) : TObservableTableHelper(storage) {
  TableNames(QStringLiteral("TGVNegdealbook"), QStringLiteral("NEGDEALBOOK"));
  Columns(static_cast<TGVBookColumns*>(this), kBookColumns);
  Bind();
  // Must follow Bind, because Message looks the interface message up by the bound table's name.
  // Without a session facade nothing is registered and the book still works.
  if (TTarvoMessage* message = Message()) {
    fInUse = std::make_shared<TInUseObserver>();
    message->AppendObserver(fInUse);
  }
}

TGVNegdealbook::~TGVNegdealbook() {
  // The message is looked up again and not kept, since the session may have gone meanwhile; then
  // there is nothing left to unregister from.
  if (TTarvoMessage* message = fInUse ? Message() : nullptr)
    message->RemoveObserver(fInUse);
}

TTarvoMessage* TGVNegdealbook::Message() const {
  TUlsoManager* facade = fStorage->Facade();
  TTarvoIface* market = facade ? facade->Market() : nullptr;
  TTarvoMessage* message = market && fTable ? market->Tables.FindMessage(fTable->Name()) : nullptr;
  return message && message->IsTable() ? message : nullptr;
}

// Inserts, updates and deletes count alike. Only the key is noted, and the rows are read later in
// BuildBooks, so a burst of changes to one security costs one rebuild.
void TGVNegdealbook::BeforeRecordChange(TRvsRecord* record, int /*kind*/) {
  const TRvsRecordHelper row(record);
  const QString board = row.AsString(cSecBoard);
  if (board != kNoCcpBoard)
    return;
  const QString key = BookKey(board, row.AsString(cSecCode));
  // Finds the place that keeps the list sorted. With "ACBT:A" and "ACBT:C" noted, "ACBT:B" lands
  // on "ACBT:C", differs from it and goes in before it. The search and the equality test must
  // ignore case in the same way, or duplicates would slip in.
  const auto at = std::lower_bound(
      fUpdatedBooks.begin(), fUpdatedBooks.end(), key,
      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  if (at == fUpdatedBooks.end() || at->compare(key, Qt::CaseInsensitive) != 0)
    fUpdatedBooks.insert(at, key);
}

void TGVNegdealbook::BuildBooks() {
  if (fUpdatedBooks.isEmpty())
    return;
  TGVNegdealbookAgg* aggregated = fStorage->NegdealbookAgg();
  // With no aggregate to fill, the notes are dropped so that they do not pile up from tick to
  // tick.
  if (!aggregated || !aggregated->Table()) {
    fUpdatedBooks.clear();
    return;
  }
  std::vector<std::pair<QString, QString>> books;
  for (const QString& key : std::as_const(fUpdatedBooks)) {
    const QStringList parts = key.split(u':');
    if (parts.size() == 2)
      books.emplace_back(parts[0], parts[1]);
  }
  // Cleared before the rebuild, so a key noted while it runs is kept for the next call.
  fUpdatedBooks.clear();
  TRvsTable* target = aggregated->Table();
  // One freeze spans the removal of the old rows and the adding of the new ones. Both ways out
  // below must release it.
  target->FreezeControls();
  try {
    aggregated->BuildBooks(books);
  } catch (...) {
    target->UnlockControls();
    throw;
  }
  target->UnlockControls();
}

// ----- TGVNegdealbookAgg -------------------------------------------------------------------

TGVNegdealbookAgg::TGVNegdealbookAgg(TGVStorage* storage) : TObservableTableHelper(storage) {
  TableNames(QStringLiteral("TGVNegdealbookAgg"), QStringLiteral("NEGDEAL_ORDERBOOK"));
  Columns(static_cast<TGVBookColumns*>(this), kBookColumns);
  Bind();
}

void TGVNegdealbookAgg::BuildBook(const QString& board, const QString& security) {
  BuildBooks({{board, security}});
}

void TGVNegdealbookAgg::BuildBooks(const std::vector<std::pair<QString, QString>>& books) {
  // Maps a key to its position in `books`, which is also its position in `rows`. This holds only
  // while `books` names each security once, as the noted list does.
  QHash<QString, int> index;
  for (const auto& [board, security] : books)
    index.insert(BookKey(board, security), int(index.size()));
  const auto bookOf = [&](TRvsRecord* row, TRvsColumn* board, TRvsColumn* code) {
    const TRvsRecordHelper each(row);
    return index.value(BookKey(each.AsString(board), each.AsString(code)), -1);
  };
  TRvsTableRecordList* records = fTable->Records();
  // Goes from the end, so deleting a row does not shift those still to be checked.
  for (int i = records->Count() - 1; i >= 0; --i)
    if (bookOf(records->Records(i), cSecBoard, cSecCode) >= 0)
      records->DeleteAt(i);
  TGVNegdealbook* book = fStorage->Negdealbook();
  // The old rows are gone by now, so without a source book these securities are left with no
  // aggregated rows.
  if (!book || !book->Table())
    return;
  // Each book's rows in price order; rows of one price keep the table's order.
  struct TEntry {
    TFixed Price;
    TRvsRecord* Row;
  };
  std::vector<std::vector<TEntry>> rows(books.size());
  TRvsTableRecordList* source = book->Table()->Records();
  for (int i = 0; i < source->Count(); ++i) {
    TRvsRecord* row = source->Records(i);
    const int at = bookOf(row, book->cSecBoard, book->cSecCode);
    if (at >= 0)
      rows[size_t(at)].push_back({TRvsRecordHelper(row).AsFixed(book->cPrice), row});
  }
  for (size_t b = 0; b < books.size(); ++b) {
    std::vector<TEntry>& entries = rows[b];
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& x, const TEntry& y) {
      return CompareFixed(x.Price, y.Price) < 0;
    });
    // An empty side means that no run is open yet; a security without source rows therefore adds
    // nothing.
    QString side;
    TFixed price;
    int64_t quantity = 0;
    for (const TEntry& entry : entries) {
      const TRvsRecordHelper each(entry.Row);
      const QString rowSide = each.AsString(book->cBuySell);
      // Only neighbours are merged. At one price, B 10, B 5, S 7 give B 15 and S 7, while B 10, S
      // 7, B 5 give three rows, because the sort does not group by side.
      if (!side.isEmpty() && rowSide == side && CompareFixed(entry.Price, price) == 0) {
        quantity += each.AsInt64(book->cQuantity);
        continue;
      }
      if (!side.isEmpty())
        AddBookRow(books[b].first, books[b].second, side, price, quantity);
      side = rowSide;
      price = entry.Price;
      quantity = each.AsInt64(book->cQuantity);
    }
    // The loop writes a run only when the next one begins, so the last run is written here.
    if (!side.isEmpty())
      AddBookRow(books[b].first, books[b].second, side, price, quantity);
  }
}

void TGVNegdealbookAgg::AddBookRow(const QString& board, const QString& security,
                                   const QString& side, const TFixed& price, int64_t quantity) {
  std::unique_ptr<TRvsRecord> row = fTable->NewRow();
  row->SetDataC(cSecBoard, board);
  row->SetDataC(cSecCode, security);
  row->SetDataC(cBuySell, side);
  row->SetDataC(cPrice, VarFixedCreate(price));
  row->SetDataC(cQuantity, Variant(quantity));
  // The pointer is released only after Add has returned, so a throw up to that point still frees
  // the row.
  fTable->Records()->Add(row.get());
  (void)row.release();
}

// ----- TGVStorage --------------------------------------------------------------------------

TGVStorage::TGVStorage(TComponent* owner) : TmdlKQBaseActions(owner) {
  gStorage = this;
}

TGVStorage::~TGVStorage() {
  // Must come before the members are destroyed: the book helper's destructor calls Facade(), and
  // fFacadeSource, declared last, would be destroyed ahead of the helpers.
  FreeHelpers();
  // If a newer storage has registered itself meanwhile, its entry is left in place.
  if (gStorage == this)
    gStorage = nullptr;
}

TGVStorage* TGVStorage::Instance() {
  return gStorage;
}

TRvsStore* TGVStorage::Store() const {
  if (fStore)
    return fStore;
  return Host() ? Host()->GetMainStore() : nullptr;
}

void TGVStorage::HandleBroadcast(TBroadcast& broadcast) {
  TmdlKQBaseActions::HandleBroadcast(broadcast);
  switch (broadcast.Reason()) {
  case irTarvoSessionTimer:
    SessionTimer();
    break;
  case irTarvoStoreCreated:
    CreateHelpers();
    break;
  case irTarvoStoreDestroyed:
    FreeHelpers();
    break;
  default:
    break;
  }
}

void TGVStorage::CreateHelpers() {
  if (!Store())
    return;
  // Each helper on its own: a table the session lacks leaves that helper out (logged), and
  // the others work.
  const auto make = [this](auto& field, const char* name) {
    using THelper = typename std::remove_reference_t<decltype(field)>::element_type;
    try {
      field = std::make_unique<THelper>(this);
    } catch (...) {
      field.reset();
      qWarning("%s not created: %s", name, qPrintable(FailureText()));
    }
  };
  // Made first, because helpers look it up through CbAuctions() as soon as events of their bound
  // tables arrive. It is made outside `make`, so a failure here goes to the caller.
  fCbAuctions = std::make_unique<TCbAuctions>(this);
  make(fAuctStats, "TGVAuctStats");
  make(fFirms, "TGVFirms");
  make(fNegdeals, "TGVNegdeals");
  make(fNegdealbook, "TGVNegdealbook");
  make(fNegdealbookAgg, "TGVNegdealbookAgg");
  make(fCbAuctOrders, "TGVCbAuctOrders");
}

void TGVStorage::FreeHelpers() {
  const auto free = [](auto& field) {
    // The field is emptied before the helper is destroyed, so an accessor called during its
    // destructor returns null and not a half-destroyed object.
    auto gone = std::move(field);
    gone.reset();
  };
  free(fCbAuctOrders);
  free(fNegdealbookAgg);
  free(fNegdealbook);
  free(fNegdeals);
  free(fFirms);
  free(fAuctStats);
  // Goes last, since the deal and auction helpers call into it while they are alive.
  free(fCbAuctions);
}

void TGVStorage::SessionTimer() {
  try {
    if (fCbAuctions) {
      // Deals are applied before the levels are stored, so the stored levels include this tick's
      // deals. The steps share one try block: a failure in one skips those after it until the next
      // tick.
      if (fNegdeals)
        fCbAuctions->ApplyToNegdeals(*fNegdeals);
      if (fCbAuctOrders)
        fCbAuctions->StoreToRVS(*fCbAuctOrders);
    }
    if (fNegdealbook)
      fNegdealbook->BuildBooks();
  } catch (...) {
    // The bus would withdraw the storage for good; the next tick tries again.
    qWarning("Currency storage tick: %s", qPrintable(FailureText()));
  }
}
