#pragma once
// TdlgExecutePacket: the window of a packet run (caption "Enter Packet"). It shows the
// counters "Done:", "Errors:" and "Registered:", the progress bar, the execution options and
// the Enter / Stop / Continue button; the run itself is TPacketRun over the session facade.
// Confirmations and results are asked through the dialog service. A reply that comes after
// the window has gone is dropped: the jobs' handler object goes with the window.

#include "Base/zoBaseDialog.h"
#include "Core/Packets/zoExecutePacket.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TOrderPacketFrameRules;
class TPacketJobs;
class TUlsoManager;

class TdlgExecutePacket : public TdlgBase, public IPacketRunPort {
  Q_OBJECT

 public:
  // The entries to send: the page's view in grid order, or `rowIds` for the selection.
  TdlgExecutePacket(QWidget* owner, TUlsoManager* manager, TOrderPacketFrameRules& frame,
                    std::vector<uint32_t> rowIds);
  ~TdlgExecutePacket() override;

  bool CanWorkOffline() const override { return true; }
  TPacketRun& Run() { return *fRun; }
  QPushButton* StartStop() const { return fStartStop; }
  QCheckBox* BatchMode() const { return fBatchMode; }
  // The outcome's picture: 0 all entered, 1 some, 2 none (-1 before the end).
  int ResultIcon() const { return fResultIcon; }

  void StartStopClick();
  void UpdateActions();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  // IPacketRunPort
  bool Connected() override;
  int PendingJobs() override;
  void Send(const QString& transName, const TRvsParams& params, int64_t ref) override;
  int Validate(const QString& transName, TRvsParams& params) override;
  TPacketConfirmAnswer Confirm(const QString& transName, const TRvsParams& params,
                               const QString& prompt) override;
  TPacketErrorAnswer ShowError(const QString& text) override;
  void ShowSuccess(const QString& text) override;
  int64_t NowMs() override;

  void TakeOptions();
  void ShowProgress();
  void RunEnded();

  TUlsoManager* fManager;
  std::unique_ptr<TPacketRun> fRun;
  std::unique_ptr<TPacketJobs> fJobs;
  QLabel* fTotalsNum = nullptr;
  QLabel* fErrorsNum = nullptr;
  QLabel* fSuccessNum = nullptr;
  QLabel* fStatus = nullptr;
  QLabel* fResultPicture = nullptr;
  QProgressBar* fProgressBar = nullptr;
  QPushButton* fStartStop = nullptr;
  QPushButton* fClose = nullptr;
  QCheckBox* fExecuteAgain = nullptr;
  QCheckBox* fDeleteExecuted = nullptr;
  QCheckBox* fValidateParams = nullptr;
  QCheckBox* fAskConfirmation = nullptr;
  QCheckBox* fShowSuccess = nullptr;
  QCheckBox* fCloseDone = nullptr;
  QCheckBox* fBatchMode = nullptr;
  QTimer* fProgressTimer = nullptr;
  int fResultIcon = -1;
};
