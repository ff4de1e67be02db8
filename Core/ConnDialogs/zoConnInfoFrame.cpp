/*
 * Shows one session's connection state in a strip with an icon, the server name, a prompt and a
 * certificates button. Init binds the session, reads the translated texts out of the labels once
 * and registers the frame for action updates. Each update then gathers facts from the session in
 * UpdateInfo, has ConnectionInfoView turn them into fView, and copies that view into the labels.
 * The button's enabled state is worked out from the same fView, so the view has to be refreshed
 * first.
 */
#include "Core/ConnDialogs/zoConnInfoFrame.h"

#include "Base/TaskDialogImages.h"
#include "Core/ConnDialogs/zoCertInfoDialog.h"
#include "Core/Connection/zoJxtThread.h"
#include "Core/Session/zoJxt.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConnectionInfo::TfrmConnectionInfo(QWidget* parent) : TfrBase(parent) {
  setObjectName(QStringLiteral("frmConnInfo"));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  setFrameShape(QFrame::NoFrame);

  fSecureIcon = new QLabel(this);
  fSecureIcon->setObjectName(QStringLiteral("SecureIcon"));
  fSecureIcon->setFixedSize(32, 32);
  // Until Init has run, this label and the hint below hold templates rather than a real state:
  // here the text with %s, there all the prompts, one per line.
  fServerName = new QLabel(QStringLiteral("%s is temporarily unavailable"), this);
  fServerName->setObjectName(QStringLiteral("ServerName"));
  QFont bold = fServerName->font();
  bold.setBold(true);
  fServerName->setFont(bold);
  fSecureHint = new QLabel(TConnInfoTexts::English().Prompts.join(u'\n'), this);
  fSecureHint->setObjectName(QStringLiteral("SecureHint"));
  fSecureHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fShowCerts = new QPushButton(QStringLiteral("&Show Certificates..."), this);
  fShowCerts->setObjectName(QStringLiteral("ShowCerts"));
  connect(fShowCerts, &QPushButton::clicked, this, [this] { ShowCertsClick(); });
  // This label and fUsingDigitalSignature are never shown or put into a layout. They only carry
  // texts that Init reads back after Localize.
  fSecondaryNotConfigured = new QLabel(QStringLiteral("Connection is not configured"), this);
  fSecondaryNotConfigured->setObjectName(QStringLiteral("SecondaryNotConfigured"));
  fSecondaryNotConfigured->hide();
  fUsingDigitalSignature = new QLabel(QStringLiteral("digitally signed"), this);
  fUsingDigitalSignature->setObjectName(QStringLiteral("UsingDigitalSignature"));
  fUsingDigitalSignature->hide();
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("CommandLine"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(fServerName);
  texts->addWidget(fSecureHint);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(fSecureIcon, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(fShowCerts, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row);
  column->addWidget(line);
}

TfrmConnectionInfo::~TfrmConnectionInfo() {
  // Pairs with the registration in Init, so that no update pass calls a frame that has been
  // destroyed.
  UnregisterActionFrame(this);
}

// A null client is allowed: the button is hidden, UpdateInfo returns at once, and later passes
// only keep the button disabled.
void TfrmConnectionInfo::Init(TJxtClient* client) {
  fTradeEngine = client;
  if (!fPromptsRead) {
    // The texts as translated: the prompt lines once, the templates from their labels.
    Localize();
    // Read once only, and before the first UpdateInfo, which overwrites fServerName and
    // fSecureHint with live text. A second reading would take the shown server name for the
    // template and a single prompt for the whole list.
    fPromptsRead = true;
    // One prompt per line, so the number and order of the lines must survive translation:
    // ConnectionInfoView picks prompts by their position.
    fTexts.Prompts = fSecureHint->text().split(u'\n');
    fTexts.UnknownServer = fServerName->text();
    fTexts.NotConfigured = fSecondaryNotConfigured->text();
    fTexts.DigitallySigned = fUsingDigitalSignature->text();
    fTexts.TestVersion = TConsts::Instance().GetValue(u"TestVersion");
    if (fTexts.TestVersion.isEmpty())
      fTexts.TestVersion = QStringLiteral("test version");
  }
  // Visibility depends on the kind of session and is set here; whether the button can be pressed
  // changes with the connection and is left to UpdateActions.
  fShowCerts->setVisible(client && client->DllKind() == dllBridge);
  UpdateInfo();
  RegisterActionFrame(this);
}

void TfrmConnectionInfo::UpdateActions() {
  if (!fTradeEngine) {
    fShowCerts->setEnabled(false);
    return;
  }
  // Comes first because ShowCertsEnabled judges by the status and signature in fView.
  UpdateInfo();
  fShowCerts->setEnabled(ShowCertsEnabled(true, fTradeEngine->DllKind(),
                                          fTradeEngine->State() == mcsConnected,
                                          fTradeEngine->ConnectAttempted(), fView));
}

// Takes a fresh set of facts on each call. A non-zero StatsResult is not handled here: it is
// passed on, and ConnectionInfoView turns it into csError.
void TfrmConnectionInfo::UpdateInfo() {
  if (!fTradeEngine)
    return;
  TConnInfoFacts facts;
  facts.StatsResult = fTradeEngine->GetConnectionStats(facts.Stats, false);
  facts.DllKind = fTradeEngine->DllKind();
  facts.Channel = fTradeEngine->ChannelStatus();
  facts.TestSystem = IsTestSystem();
  facts.IsMaster = fTradeEngine->IsMaster();
  facts.ConnectParamsConfigured = fTradeEngine->IsConnectParamsConfigured();
  facts.SessionName = fTradeEngine->Name();
  facts.NameGender = fTradeEngine->NameGender();
  facts.ErrorMessage = fTradeEngine->ErrorMessage();
  const TConnInfoView view = ConnectionInfoView(facts, fTexts);
  // fShown forces the icon on the first call. A new fView already has the status csError, so a
  // session that starts in error would otherwise compare as unchanged and get no icon. Later calls
  // redraw the icon only when the status differs.
  const bool iconChanged = !fShown || view.Status != fView.Status;
  fView = view;
  fShown = true;
  if (iconChanged)
    UpdateIcon();
  fServerName->setText(fView.ServerName);
  QPalette colours = fSecureHint->palette();
  colours.setColor(QPalette::WindowText, QColor::fromRgba(fView.PromptColor));
  fSecureHint->setPalette(colours);
  fSecureHint->setText(fView.Prompt);
}

// Works from fView, so fView must be assigned before the call. The locks are painted by
// SecureImage, the other icons come from the task dialog images.
void TfrmConnectionInfo::UpdateIcon() {
  switch (fView.Icon) {
  case TConnInfoIcon::LockOpen:
    fSecureIcon->setPixmap(SecureImage(0));
    break;
  case TConnInfoIcon::LockClosed:
    fSecureIcon->setPixmap(SecureImage(1));
    break;
  case TConnInfoIcon::Information:
    AssignTaskDialogIcon(*fSecureIcon, TTaskDialogIconName::Information);
    break;
  case TConnInfoIcon::Warning:
    AssignTaskDialogIcon(*fSecureIcon, TTaskDialogIconName::Warning);
    break;
  case TConnInfoIcon::Error:
    AssignTaskDialogIcon(*fSecureIcon, TTaskDialogIconName::Error);
    break;
  }
}

void TfrmConnectionInfo::ShowCertsClick() {
  if (!fTradeEngine)
    return;
  // An Exception raised while the certificates are being shown ends here as a message box with its
  // text, and does not pass on into the Qt signal that started the click.
  try {
    TdlgCertificateInfo::ShowCertificates(fTradeEngine);
  } catch (const Exception& error) {
    ShowTaskDialog(this, error.Message(), zoError, {mrOk}, 0, mrOk);
  }
}

// Painted from back to front: the shackle first, then the body over its lower ends, then the
// keyhole.
QPixmap TfrmConnectionInfo::SecureImage(int index) {
  QPixmap image(32, 32);
  image.fill(Qt::transparent);
  QPainter canvas(&image);
  canvas.setRenderHint(QPainter::Antialiasing);
  // The shackle: closed over the body, or swung open to the right.
  QPen shackle(QColor(0x70, 0x70, 0x70), 3.5);
  canvas.setPen(shackle);
  canvas.setBrush(Qt::NoBrush);
  QPainterPath arc;
  if (index == 1) {
    arc.moveTo(10, 16);
    arc.lineTo(10, 10);
    // The arc starts at the left (180 degrees) and runs clockwise over the top to the right. The
    // rectangle's middle height is 3 + 14 / 2 = 10, so the arc begins exactly at (10, 10), where
    // the line ended, and the right leg goes down from (22, 10).
    arc.arcTo(QRectF(10, 3, 12, 14), 180, -180);
    arc.lineTo(22, 16);
  } else {
    arc.moveTo(18, 12);
    arc.lineTo(18, 9);
    arc.arcTo(QRectF(18, 2, 10, 14), 180, -180);
    // The free leg ends at x 28, y 12: to the right of the body, which ends at 26, and above its
    // top at 15, so the lock reads as open.
    arc.lineTo(28, 12);
  }
  canvas.drawPath(arc);
  const QColor body = index == 1 ? QColor(0xD8, 0xA0, 0x20) : QColor(0xB0, 0x30, 0x20);
  canvas.setPen(QPen(body.darker(140), 1));
  canvas.setBrush(body);
  canvas.drawRoundedRect(QRectF(6, 15, 20, 14), 2, 2);
  canvas.setBrush(body.darker(170));
  canvas.drawEllipse(QRectF(14.5, 19, 3, 3));
  canvas.drawRect(QRectF(15.25, 21, 1.5, 4));
  return image;
}
