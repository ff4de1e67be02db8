#pragma once
// Row limits of interface tables: the orders removed from a full Orders table to make room
// for new ones, with their optional log "PurgedOrders.csv".

#include "Platform/Rtl/Variant.h"

#include <QFile>
#include <QString>

#include <memory>

class TRvsRecord;
class TRvsTable;
class TRvsTextExporter;
class TRvsView;

// Whether an Orders row may be removed: finished (status C, D, F, R, S or W) with nothing
// executed, that is BALANCE (0 when null) plus HIDDEN (when present and not null) equal to
// QUANTITY (0 when null).
bool PurgeCandidateFilter(TRvsRecord* row);

// The purge candidates of an Orders table in the table's order (oldest first), and the log
// they are written to before they go.
class TPurgedOrders {
 public:
  // `folder` holds the log; the working folder when empty.
  TPurgedOrders(TRvsTable* orders, const QString& folder);
  ~TPurgedOrders();
  TPurgedOrders(const TPurgedOrders&) = delete;
  TPurgedOrders& operator=(const TPurgedOrders&) = delete;

  // The candidates; null once the Orders table is gone.
  TRvsView* OrdersToPurge() const;
  const QString& PurgedOrdersFileName() const { return fFileName; }
  // Appends candidates 0 .. count - 1 to "PurgedOrders.csv" (the header line only when the
  // file is new); raises on a write error.
  void LogCandidates(int count);
  // Frees the exporter and its file and clears the file name.
  void CloseExporter();

 private:
  class TTableWatch;
  TRvsTable* fOrders;
  TRvsView* fView = nullptr;
  InterfacePtr<TTableWatch> fWatch;
  QString fFolder;
  QString fFileName;
  std::unique_ptr<QFile> fStream;
  std::unique_ptr<TRvsTextExporter> fExporter;
};
