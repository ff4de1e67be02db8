/*
 * Fetches a channel's two certificates in the background and shows the one whose tab is selected.
 * The constructor reads the statistics and queues the job; its completion passes through
 * CertsLoaded, SetCertificates and CertsChange to ShowCertificate, which fills the controls from
 * the view that CertificateView works out. fExecuting is true while the job is awaited: it holds
 * back tab changes and makes done ask CanClose first. fCurrentCert points at the certificate on
 * display, which is the one SaveClick writes.
 */
#include "Core/ConnDialogs/zoCertInfoDialog.h"

#include "Base/TaskDialogImages.h"
#include "Base/zoWindowUtils.h"
#include "Core/ConnDialogs/zoConnInfoRules.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtJobQueue.h"
#include "Core/Session/zoUlsoSessions.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Builds four read-only rows and hands the fields back through `edits`; the widgets belong to the
// group. The prefix keeps the object names of the two groups apart: "Owner" gives the label
// "OwnerFirm" and the field "edOwnerFirm" in row 0.
QGroupBox* NameGroup(QWidget* parent, const QString& name, const QString& title,
                     const QString& prefix, QLineEdit* (&edits)[4]) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(name);
  auto* grid = new QGridLayout(group);
  static const char* const kLabels[] = {"Organization:", "Name:", "Description:", "Subject:"};
  static const char* const kNames[] = {"Firm", "Name", "Descr", "Subject"};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kLabels[i]), group);
    label->setObjectName(prefix + QString::fromLatin1(kNames[i]));
    edits[i] = new QLineEdit(group);
    edits[i]->setObjectName(QStringLiteral("ed") + prefix + QString::fromLatin1(kNames[i]));
    edits[i]->setReadOnly(true);
    label->setBuddy(edits[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(edits[i], i, 1);
  }
  return group;
}

// The order must match the rows of NameGroup, since the index is the one link between a value and
// its label.
void SetNames(QLineEdit* (&edits)[4], const TConnCertName& name) {
  edits[0]->setText(name.OrganizationName);
  edits[1]->setText(name.Surname);
  edits[2]->setText(name.Description);
  edits[3]->setText(name.Subject);
}

} // namespace

TdlgCertificateInfo::TdlgCertificateInfo(TJxtClient* client, QWidget* popupParent)
    : TdlgBase(popupParent), fTradeEngine(client),
      fReceiver(std::make_unique<TCertJobReceiver>([this](TTarvoJob* job) { CertsLoaded(job); })),
      fSaveDlg(std::make_unique<TTarvoSaveDialog>()) {
  setObjectName(QStringLiteral("dlgCertificateInfo"));
  // The "%s" stays in the title until ShowCertificates puts it through CertificatesCaption with
  // the server's name.
  setWindowTitle(QStringLiteral("Certificates: %s"));
  fSaveDlg->Title = QStringLiteral("Save Certificate");
  fSaveDlg->Filter = QStringLiteral("Certificate files (*.cer)|*.cer");
  fSaveDlg->DefaultExt = QStringLiteral("cer");

  fCerts = new QTabBar(this);
  fCerts->setObjectName(QStringLiteral("Certs"));
  // CertsChange takes tab 0 for the server's certificate, so the order of the two tabs matters.
  fCerts->addTab(QStringLiteral("Server Certificate"));
  fCerts->addTab(QStringLiteral("Workstation Certificate"));
  // Connected after the tabs are added, because the first addTab emits currentChanged, and
  // CertsChange would then use controls that are not built yet.
  connect(fCerts, &QTabBar::currentChanged, this, [this] { CertsChange(); });
  fImgStatus = new QLabel(this);
  fImgStatus->setObjectName(QStringLiteral("imgStatus"));
  fImgStatus->setFixedSize(32, 32);
  fCertStatus = new QLabel(QStringLiteral("Loading info..."), this);
  fCertStatus->setObjectName(QStringLiteral("CertStatus"));
  fCertStatus->setWordWrap(true);
  fOwnerInfo = NameGroup(this, QStringLiteral("OwnerInfo"), QStringLiteral(" Owner info "),
                         QStringLiteral("Owner"), fOwnerEdits);
  fIssuerInfo =
      NameGroup(this, QStringLiteral("IssuerInfo"), QStringLiteral(" Certificate issued by"),
                QStringLiteral("Issuer"), fIssuerEdits);
  static const char* const kCaptions[][2] = {{"CertTerms", "Certificate is valid from"},
                                             {"CertRange", "to"},
                                             {"KeyTerms", "Private key is valid from"},
                                             {"KeyRange", "to"}};
  static const char* const kDates[] = {"lblValidFrom", "lblValidTo", "lblKeyValidFrom",
                                       "lblKeyValidTo"};
  auto* terms = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    fTermCaptions[i] = new QLabel(QString::fromLatin1(kCaptions[i][1]), this);
    fTermCaptions[i]->setObjectName(QString::fromLatin1(kCaptions[i][0]));
    fDates[i] = new QLabel(QStringLiteral("-"), this);
    fDates[i]->setObjectName(QString::fromLatin1(kDates[i]));
    // Two pairs to a row, caption before date: i = 3 lands in row 1, with its caption in column 2
    // and its date in column 3.
    terms->addWidget(fTermCaptions[i], i / 2, (i % 2) * 2);
    terms->addWidget(fDates[i], i / 2, (i % 2) * 2 + 1);
  }
  fSave = new QPushButton(QStringLiteral("Export..."), this);
  fSave->setObjectName(QStringLiteral("btnSave"));
  fSave->setEnabled(false);
  connect(fSave, &QPushButton::clicked, this, [this] { SaveClick(); });
  fClose = new QPushButton(QStringLiteral("Close"), this);
  fClose->setObjectName(QStringLiteral("btnClose"));
  fClose->setDefault(true);
  connect(fClose, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* status = new QHBoxLayout;
  status->addWidget(fImgStatus, 0, Qt::AlignTop);
  status->addWidget(fCertStatus, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fSave);
  buttons->addStretch(1);
  buttons->addWidget(fClose);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fCerts);
  column->addLayout(status);
  column->addWidget(fOwnerInfo);
  column->addWidget(fIssuerInfo);
  column->addLayout(terms);
  column->addLayout(buttons);
  resize(600, 460);

  // Without a client no job is queued, and the dialog waits for SetCertificates and can be closed
  // freely.
  if (!fTradeEngine)
    return;
  // Read before the job is queued, so an error raised here leaves no job behind that reports to
  // this dialog. The caption and the channel's protection are taken from these statistics later.
  fTradeEngine->GetConnectionStats(fConnStats, true);
  // Set before queuing, so the completion finds the flag on and clears it.
  fExecuting = true;
  fCerts->setEnabled(false);
  fTradeEngine->GetConnectionCerts(fReceiver->Handler());
}

// Defined here, where TTarvoSaveDialog is complete; the header just declares it, and unique_ptr
// needs the full type to delete it.
TdlgCertificateInfo::~TdlgCertificateInfo() = default;

void TdlgCertificateInfo::ShowCertificates(TJxtClient* client) {
  TdlgCertificateInfo dialog(client);
  dialog.Localize();
  // The title is read after Localize, so the server's name goes into the text that Localize left.
  dialog.setWindowTitle(
      CertificatesCaption(dialog.windowTitle(), StatsServerName(dialog.fConnStats)));
  dialog.ShowModal();
}

void TdlgCertificateInfo::CertsLoaded(TTarvoJob* job) {
  // Cleared before anything else: CertsChange returns early while it is set, and the done call
  // below would try to interrupt a job that has already finished.
  fExecuting = false;
  fCerts->setEnabled(true);
  if (!job->Success()) {
    QString details;
    ShowJobError(job, details);
    done(mrCancel);
    return;
  }
  // A job of another type changes nothing, and the status text stays as it was.
  if (auto* certs = dynamic_cast<TTarvoCertInfoJob*>(job))
    SetCertificates(certs->MyCert(), certs->ServerCert());
}

void TdlgCertificateInfo::SetCertificates(TConnCertificate client, TConnCertificate server) {
  // The members are assigned in place, so fCurrentCert keeps pointing at a valid certificate when
  // new ones arrive.
  fClientCert = std::move(client);
  fServerCert = std::move(server);
  CertsChange();
}

void TdlgCertificateInfo::CertsChange() {
  if (fExecuting)
    return;
  fCurrentCert = fCerts->currentIndex() == 0 ? &fServerCert : &fClientCert;
  ShowCertificate(*fCurrentCert);
}

void TdlgCertificateInfo::ShowCertificate(const TConnCertificate& cert) {
  // One of the two bits is enough: a channel that is signed but not encrypted counts as protected.
  const bool protectedChannel = (fConnStats.Properties & (kStatsEncrypted | kStatsSigned)) != 0;
  const TCertInfoView view =
      CertificateView(cert, protectedChannel, Texts, FormatSettings::fromLocale());
  SetEnabledRecursive(fOwnerInfo, view.HasCert);
  SetEnabledRecursive(fIssuerInfo, view.HasCert);
  for (QLabel* caption : fTermCaptions)
    caption->setEnabled(view.HasCert);
  fCertStatus->setText(view.Status);
  SetNames(fOwnerEdits, view.Owner);
  SetNames(fIssuerEdits, view.Issuer);
  // The same order as fDates: certificate from and to, then private key from and to.
  const QString dates[] = {view.ValidFrom, view.ValidTo, view.KeyValidFrom, view.KeyValidTo};
  for (int i = 0; i < 4; ++i)
    fDates[i]->setText(dates[i]);
  switch (view.Icon) {
  case TCertIcon::Information:
    AssignTaskDialogIcon(*fImgStatus, TTaskDialogIconName::Information);
    break;
  case TCertIcon::Warning:
    AssignTaskDialogIcon(*fImgStatus, TTaskDialogIconName::Warning);
    break;
  case TCertIcon::Error:
    AssignTaskDialogIcon(*fImgStatus, TTaskDialogIconName::Error);
    break;
  }
  fSave->setEnabled(view.ExportEnabled);
}

void TdlgCertificateInfo::SaveClick() {
  // There is no current certificate until CertsChange has run once with no job pending; cancelling
  // the file dialog also ends here.
  if (!fCurrentCert || !fSaveDlg->Execute(this))
    return;
  try {
    QFile file(fSaveDlg->FileName);
    // The first step that fails ends the chain and throws. Comparing the count catches a partial
    // write as well as the -1 of a failed one, and flush() brings out errors that QFile's buffer
    // would hold back until closing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(fCurrentCert->CertEncoded) != fCurrentCert->CertEncoded.size() || !file.flush())
      throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                          .arg(fSaveDlg->FileName, file.errorString()));
  } catch (const Exception& error) {
    // A failed export is shown as a message and the dialog stays open, so another file can be
    // chosen.
    ShowTaskDialog(this, error.Message(), zoError, {mrOk}, 0, mrOk);
  }
}

bool TdlgCertificateInfo::CanClose() {
  // Tries to take back this dialog's own certificate job; a count above 0 means that it was
  // interrupted and no result needs waiting for.
  if (fExecuting && fTradeEngine &&
      fTradeEngine->JobQueue().InterruptJob(tjtCertInfo, fReceiver->Handler(), true) > 0) {
    fExecuting = false;
    fCerts->setEnabled(true);
  }
  // If the job could not be interrupted, closing is refused while the session is connected, since
  // the receiver it reports to lives in this dialog. With InterruptJob returning 0 on a connected
  // session the result is false, until CertsLoaded clears the flag. A lost session or a closing
  // application lets the dialog go.
  return !fExecuting || !fTradeEngine || fTradeEngine->State() != mcsConnected ||
         QApplication::closingDown();
}

void TdlgCertificateInfo::done(int result) {
  // A refused close leaves the dialog open with no message; the Close button works again once the
  // job has reported.
  if (!CanClose())
    return;
  TdlgBase::done(result);
}
