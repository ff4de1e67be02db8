#pragma once
// TdlgSelectBoards: after the trading session has connected, the user chooses the boards the
// session receives: the active markets, and for the markets chosen their boards grouped
// under headers. A strip above rotates warnings about the clearing connection and an
// expiring certificate key; a bridged connection shows its status line there too.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/ConnDialogs/zoCertInfoRules.h"
#include "Core/ConnDialogs/zoSelectBoardsRules.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QStringList>
#include <QTimer>

#include <memory>

class QLabel;
class QListWidget;
class TfrmConnectionInfo;
class TRvsStore;
class TUlsoManager;

class TdlgSelectBoards : public TdlgBaseOkCancel, public IActionUpdates {
  Q_OBJECT

 public:
  // `manager` and `store` are not owned; the store's "MARKETS" and "BOARDS" tables are read
  // at creation.
  TdlgSelectBoards(QWidget* owner, TUlsoManager* manager, TRvsStore* store);
  ~TdlgSelectBoards() override;

  // The chosen "BOARDID" values: the caller sets the stored ones before showing the dialog
  // and reads the choice after OK.
  QStringList SelectedBoards() const { return fModel->SelectedBoards(); }
  void SetSelectedBoards(const QStringList& boards) { fModel->SetSelectedBoards(boards); }

  void UpdateActions() override;
  // The certificate job's completion: the key-expiry warning when it is due.
  void CertsLoaded(TTarvoJob* job);
  void AddWarning(const QString& text);

  const TSelectBoardsModel& Model() const { return *fModel; }
  QListWidget* Markets() const { return fMarketList; }
  QListWidget* BoardList() const { return fBoardList; }
  QLabel* Summary() const { return fSummary; }
  QLabel* WarningText() const { return fWarningText; }
  QWidget* Warnings() const { return fWarnings; }
  TfrmConnectionInfo* ConnInfo() const { return fConnInfo; }
  QTimer& WarningTimer() { return fWarningTimer; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitWarnings();
  void FillMarkets();
  void ShowBoards();
  void MarketsClick();
  void BoardListClick();
  void ShowNextWarning();
  void FitToBoards();

  TUlsoManager* fManager;
  TRvsStore* fStore;
  std::unique_ptr<TSelectBoardsModel> fModel;
  QString fInfoStr;
  TWarningRotation fWarningList;
  bool fFilling = false;
  bool fShownOnce = false;
  std::unique_ptr<TCertJobReceiver> fReceiver;
  QTimer fWarningTimer;
  TfrmConnectionInfo* fConnInfo;
  QWidget* fWarnings;
  QLabel* fWarningText;
  QLabel* fMultiConnectRequired;
  QLabel* fSecondaryNotConfigured;
  QLabel* fPrivateKeyExpires;
  QLabel* fOtherBoards;
  QLabel* fNotListed;
  QListWidget* fMarketList;
  QListWidget* fBoardList;
  QLabel* fSummary;
  QLabel* fSelectionHint;
};
