/*
 * Keeps a table within a row limit that can move. AddRow raises the limit by RowStep while MaxRows
 * and the memory load allow it; a table that may not grow tries to take a step from Orders through
 * MakeRoomInOrders, and a full Orders table gives up finished orders through PurgeRows. PurgeRows
 * takes its rows from the filtered view held by TPurgedOrders and logs them first when LogReused
 * is set. RowThreshold, the table's MaxRecords and the flags carry the state from call to call.
 */
#include "Core/Session/zoTarvoRowLimits.h"

#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDir>

namespace {

int64_t IntOf(TRvsRecord* row, TRvsColumn* column, bool& isNull) {
  const Variant value = row->GetDataC(column);
  isNull = value.IsNull() || value.IsEmpty();
  return isNull ? 0 : value.AsInt64();
}

} // namespace

// An order with QUANTITY 100, BALANCE 60 and HIDDEN 40 passes; with BALANCE 60 and no HIDDEN, 40
// were executed and the row stays. A table that lacks STATUS, BALANCE or QUANTITY has no
// candidates at all.
bool PurgeCandidateFilter(TRvsRecord* row) {
  const TRvsTableColumnList* columns = row->Table()->Columns();
  TRvsColumn* status = columns->FindColumn(QStringLiteral("STATUS"));
  TRvsColumn* balance = columns->FindColumn(QStringLiteral("BALANCE"));
  TRvsColumn* quantity = columns->FindColumn(QStringLiteral("QUANTITY"));
  TRvsColumn* hidden = columns->FindColumn(QStringLiteral("HIDDEN"));
  if (!status || !balance || !quantity)
    return false;
  const QString text = VarToStr(row->GetDataC(status));
  if (text.isEmpty() || !QStringLiteral("CDFRSW").contains(text[0]))
    return false;
  bool isNull = false;
  int64_t done = IntOf(row, balance, isNull);
  if (hidden)
    done += IntOf(row, hidden, isNull);
  return done == IntOf(row, quantity, isNull);
}

// Learns of the Orders table's end, so that nothing is touched after it.
class TPurgedOrders::TTableWatch : public IRvsSexton {
 public:
  explicit TTableWatch(TPurgedOrders* owner) : fOwner(owner) {}
  void TableDestroying(TRvsTable* table) override {
    if (fOwner && table == fOwner->fOrders) {
      fOwner->fOrders = nullptr;
      fOwner->fView = nullptr; // freed with its table
    }
  }
  void Forget() { fOwner = nullptr; }

 private:
  TPurgedOrders* fOwner;
};

TPurgedOrders::TPurgedOrders(TRvsTable* orders, const QString& folder)
    : fOrders(orders), fFolder(folder) {
  fView = orders->Select(
      QString(), QString(),
      [](TRvsView*, TRvsRecord* row, bool& accept) { accept = PurgeCandidateFilter(row); }, true);
  fWatch = MakeInterface<TTableWatch>(this);
  orders->AppendSexton(fWatch);
}

TPurgedOrders::~TPurgedOrders() {
  // The exporter was created on fView, so it goes before the view is deleted.
  CloseExporter();
  // The watch is held by interface pointers and may outlive this object, so its way back is cut.
  fWatch->Forget();
  if (fOrders) {
    fOrders->RemoveSexton(fWatch);
    if (fView && fOrders->Views()->IndexOf(fView) >= 0)
      delete fView;
  }
}

TRvsView* TPurgedOrders::OrdersToPurge() const {
  return fView;
}

void TPurgedOrders::LogCandidates(int count) {
  if (!fView || count <= 0 || fView->Count() == 0)
    return;
  if (!fExporter) {
    CloseExporter();
    fFileName = QDir(fFolder.isEmpty() ? QDir::currentPath() : fFolder)
                    .filePath(QStringLiteral("PurgedOrders.csv"));
    auto stream = std::make_unique<QFile>(fFileName);
    if (!stream->open(QIODevice::WriteOnly | QIODevice::Append))
      throw EStreamWriteError(QStringLiteral("Stream write error: %1").arg(stream->errorString()));
    const bool fresh = stream->size() == 0;
    fExporter = TRvsExporter::Create<TRvsTextExporter>(fView);
    fExporter->Delimiter = u',';
    if (!fresh)
      fExporter->Options.Exclude(eoColumnNames);
    fStream = std::move(stream);
  } else {
    // The header went out with the first rows.
    fExporter->Options.Exclude(eoColumnNames);
  }
  fExporter->SaveToStream(*fStream, 0, count - 1);
  // Flushed at once because PurgeRows deletes these rows next.
  fStream->flush();
}

void TPurgedOrders::CloseExporter() {
  fExporter.reset();
  fStream.reset();
  fFileName.clear();
}

// Row limits of a message

TRvsRecord* TTarvoMessage::AddRow(const std::vector<Variant>& values) {
  if (Flags.Has(tmfOverflow))
    return nullptr;
  const int count = RvsTable->Records()->Count();
  // With RowThreshold 1000, RowStep 500 and 1000 rows, next is 1500. With 1200 rows the loop has
  // already brought the threshold to 1500, and next stays 1500.
  if (count >= RowThreshold && RvsTable->MaxRecords() == 0) {
    while (RowThreshold < count)
      RowThreshold += RowStep;
    const int32_t next = RowThreshold == count ? RowThreshold + RowStep : RowThreshold;
    const uint64_t load = Market ? Market->MemoryStatusValue(8) : 0;
    bool grow = (MaxRows == 0 || next <= MaxRows) && load < uint64_t(MemoryLoadLimit);
    // Another table may take a step of room from Orders; Orders itself stops here.
    if (!grow && TableType != tttOrders && Market && Market->MakeRoomInOrders())
      grow = true;
    // A nonzero MaxRecords makes later calls skip this block, which fixes the limit and ends the
    // memory queries for this table.
    if (!grow)
      RvsTable->SetMaxRecords(RowThreshold);
    if (grow)
      RowThreshold = next;
  }
  if (count < RowThreshold)
    return RvsTable->Insert(values);
  // Full: an old row must go for the new one.
  const TTarvoSet<TTarvoMessageFlag> before = Flags;
  Flags.Include(tmfLowMemory);
  TRvsRecord* record = nullptr;
  if (PurgeRows(1) == 1)
    record = RvsTable->Insert(values);
  else
    Flags.Include(tmfOverflow);
  // Raised when a flag is newly set, so not again for each row that replaces an old one.
  if (!(Flags == before) && Market && Market->OnTableOverflow)
    Market->OnTableOverflow(this);
  return record;
}

int TTarvoMessage::PurgeRows(int count) {
  if (TableType != tttOrders || !Market || !RvsTable)
    return 0;
  count = qMax(count, 1);
  if (!Market->PurgedOrders)
    Market->PurgedOrders = std::make_unique<TPurgedOrders>(RvsTable, Market->PurgedOrdersFolder);
  TPurgedOrders& purged = *Market->PurgedOrders;
  TRvsView* candidates = purged.OrdersToPurge();
  if (!candidates)
    return 0;
  const bool freeze = count >= 2;
  if (freeze)
    RvsTable->FreezeControls();
  int removed = 0;
  try {
    bool logged = true;
    if (LogReused) {
      try {
        // Logs candidates from the front of the view, the same end the loop below deletes from.
        purged.LogCandidates(count);
      } catch (const Exception&) {
        logged = false; // a log that cannot be written keeps the rows
      }
    }
    while (logged && removed < count && candidates->Count() > 0) {
      // The view drops a deleted row, so item 0 is then the next candidate.
      candidates->Records()->GetItem(0)->Delete();
      ++removed;
    }
  } catch (...) {
    if (freeze)
      RvsTable->UnlockControls();
    throw;
  }
  if (freeze)
    RvsTable->UnlockControls();
  return removed;
}

bool TTarvoIface::MakeRoomInOrders() {
  TTarvoMessage* orders = OrdersTable;
  if (!orders || !orders->RvsTable)
    return false;
  // With RowThreshold 3000, RowStep 500 and 2900 rows, reduced is 2500 and 400 orders must go. If
  // PurgeRows removes just 300, those are gone but the threshold stays 3000 and the caller gets no
  // room.
  const int32_t reduced = orders->RowThreshold - orders->RowStep;
  if (reduced <= 0)
    return false;
  const TTarvoSet<TTarvoMessageFlag> before = orders->Flags;
  orders->Flags.Include(tmfLowMemory);
  const int excess = orders->RvsTable->Records()->Count() - reduced;
  const bool success = excess <= 0 || orders->PurgeRows(excess) == excess;
  if (success)
    orders->RowThreshold = reduced;
  // Set on failure too: after this call AddRow no longer raises the limit of Orders.
  orders->RvsTable->SetMaxRecords(orders->RowThreshold);
  if (!(orders->Flags == before) && OnTableOverflow)
    OnTableOverflow(orders);
  return success;
}
