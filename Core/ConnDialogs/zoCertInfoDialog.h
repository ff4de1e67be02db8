#pragma once
// TdlgCertificateInfo: the two certificates of one session's channel, the server's and the
// workstation's own, each with its status, owner, issuer and validity, and the export of the
// one shown to a ".cer" file. The certificates come from a job of the session's worker, so
// the dialog opens with "Loading info..." and fills itself when the job is done.

#include "Base/zoBaseDialog.h"
#include "Core/ConnDialogs/zoCertInfoRules.h"
#include "jxtsrl/jxtsrl.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class TJxtClient;
class TTarvoSaveDialog;

class TdlgCertificateInfo : public TdlgBase {
  Q_OBJECT

 public:
  // Reads the statistics (their error raises EJxtError; the dialog is then not shown) and
  // queues the certificate job.
  explicit TdlgCertificateInfo(TJxtClient* client, QWidget* popupParent = nullptr);
  ~TdlgCertificateInfo() override;

  // Opens the dialog modally for the session and frees it when it closes.
  static void ShowCertificates(TJxtClient* client);

  // The job's completion (on the GUI thread).
  void CertsLoaded(TTarvoJob* job);
  bool Executing() const { return fExecuting; }
  // Shows the certificates as a finished job would (a job's, or a file's in tests).
  void SetCertificates(TConnCertificate client, TConnCertificate server);

  QTabBar* Certs() const { return fCerts; }
  QLabel* CertStatus() const { return fCertStatus; }
  QPushButton* SaveButton() const { return fSave; }
  TTarvoSaveDialog& SaveDlg() { return *fSaveDlg; }
  TCertInfoTexts Texts;

  void done(int result) override;

 private:
  void CertsChange();
  void ShowCertificate(const TConnCertificate& cert);
  void SaveClick();
  bool CanClose();

  TJxtClient* fTradeEngine;
  TJxtConnStats fConnStats{};
  TConnCertificate fClientCert;
  TConnCertificate fServerCert;
  const TConnCertificate* fCurrentCert = nullptr;
  bool fExecuting = false;
  std::unique_ptr<TCertJobReceiver> fReceiver;
  std::unique_ptr<TTarvoSaveDialog> fSaveDlg;
  QTabBar* fCerts;
  QLabel* fImgStatus;
  QLabel* fCertStatus;
  QWidget* fOwnerInfo;
  QWidget* fIssuerInfo;
  QLineEdit* fOwnerEdits[4];
  QLineEdit* fIssuerEdits[4];
  QLabel* fTermCaptions[4];
  QLabel* fDates[4];
  QPushButton* fSave;
  QPushButton* fClose;
};
