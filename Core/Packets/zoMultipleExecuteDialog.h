#pragma once
// TdlgMultipleExecute: the progress window of a multiple execution (caption "Multiple
// Execute", or the transaction's description): "Done:", "Succeded:" and "Errors:" with their
// counts, a progress bar and Stop. The run (TMultipleExecuteRun) starts by a queued call
// once the window shows; at its end the report is shown when asked for and the window
// closes. A reply that comes after the window has gone is dropped.
//
// MassExecute: the class entry point of the table windows and the edition's actions. The
// lists of a view's records (the bookmarked ones, else all), sorted; "No records found to
// process" when there are none; a member of "WdAllKQOrders" is asked before more than 1000
// lists, and Yes keeps the first 1000 in sort order; every list gets "$TRANSID$"; the
// confirmation names the count.

#include "Base/zoBaseDialog.h"
#include "Core/Packets/zoMultipleExecute.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TPacketJobs;
class TUlsoManager;

class TdlgMultipleExecute : public TdlgBase, public IMultipleExecutePort {
  Q_OBJECT

 public:
  TdlgMultipleExecute(QWidget* owner, TUlsoManager* manager);
  ~TdlgMultipleExecute() override;

  static constexpr int kLimitedCount = 1000;

  TMultipleExecuteRun& Run() { return *fRun; }
  QPushButton* StopButton() const { return fStop; }
  // Runs the lists modally; the outcome's key ("Success" ...). `showReport`: the report is
  // shown at the end.
  QString Execute(const QString& transName, bool showReport);
  const QString& LastReport() const { return fReport; }

  // IMultipleExecutePort
  void Send(const QString& transName, const TRvsParams& params, int64_t ref) override;
  int64_t NowMs() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowProgress();

  TUlsoManager* fManager;
  std::unique_ptr<TMultipleExecuteRun> fRun;
  std::unique_ptr<TPacketJobs> fJobs;
  QLabel* fTotalsNum = nullptr;
  QLabel* fSuccessNum = nullptr;
  QLabel* fErrorsNum = nullptr;
  QProgressBar* fProgressBar = nullptr;
  QPushButton* fStop = nullptr;
  QTimer* fProgressTimer = nullptr;
  QString fTotalsPrompt;
  QString fReport;
  QString fPendingName;
  bool fShowReport = false;
  bool fStarted = false;
  bool fProgressPending = false;
};

struct TMassExecuteRequest {
  QWidget* Owner = nullptr;
  QString TransName;
  const TRvsParams* Params = nullptr;
  // A format with "%d" and plural groups.
  QString Confirmation;
  bool ForceConfirm = false;
  TRvsView* View = nullptr;
  // The selected records, or null for every record of the view.
  const std::vector<TRvsRecord*>* Bookmarks = nullptr;
  TMassRecordFilter Filter;
  TMassComparer Comparer;
  TMassTransIdProvider TransIdProvider;
};

// The run's outcome key, or empty when nothing ran.
QString MassExecute(const TMassExecuteRequest& request);

// The main window's multiple execution of ready lists in the progress window.
void InstallMultipleExecuteWindow();
