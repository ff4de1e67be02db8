#pragma once
// TdlgUpdateApp: the modal dialog that shows the download of an update list's files, a thin
// view over TUpdateDownload. It ends with OK when every wanted file is stored, with Cancel
// when the user stops it and with Abort after an error.

#include "Base/zoBaseDialog.h"
#include "Core/Updater/zoUpdateDownload.h"

#include <QElapsedTimer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TTarvoUpdater;

class TdlgUpdateApp : public TdlgBase {
  Q_OBJECT

 public:
  TdlgUpdateApp(TTarvoUpdater& updater, QWidget* popupParent = nullptr);
  ~TdlgUpdateApp() override;

  TUpdateDownload& Download() { return *fDownload; }
  // Set when the system is shutting down: the dialog closes without asking.
  bool WindowsShutdown = false;

  void reject() override;

  // The form's components, owned by the dialog.
  QLabel* FileName;
  QLabel* lbFileName;
  QLabel* Speed;
  QLabel* TimeLeft;
  QLabel* lbSpeed;
  QLabel* lbRemain;
  QPushButton* Stop;
  QProgressBar* pbProgress;
  QTimer* EstimateTimer;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  bool FormCloseQuery();
  void EstimateTimerTimer();
  void UpdateView();
  void Finished(int32_t modalResult);

  std::unique_ptr<TUpdateDownload> fDownload;
  QElapsedTimer fStart;
  bool fShown = false;
  bool fFinished = false;
  uint32_t fScale = 1; // bytes per step of the progress bar
};
