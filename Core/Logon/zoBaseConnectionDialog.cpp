/*
 * Drives a profile frame found among the child objects: showing the dialog loads the profile into
 * it, a timer keeps the OK button in step with the name, and closing with OK saves. A descendant
 * has to build its frame and call FindConnectionFrame before the dialog is shown; until then OK
 * stays disabled once UpdateActions has run.
 */
#include "Core/Logon/zoBaseConnectionDialog.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/zoBaseConnectionFrame.h"
#include "Core/Logon/zoConnectionProfile.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QPushButton>
#include <QShowEvent>

TdlgBaseConnection::TdlgBaseConnection(QWidget* popupParent, TKQConnections* connections,
                                       TKQConnection* item)
    : TdlgBaseOkCancel(popupParent),
      fInvalidName(Translator().Translate(u"Connection", u"InvalidName",
                                          QStringLiteral("Profile should have a unique name"))),
      fCurrentItem(item), fConnections(connections) {
  setWindowTitle(QStringLiteral("Connection Profile"));
  resize(452, 412);
  // The form's action update: OK only with a name.
  fUpdater.setInterval(100);
  connect(&fUpdater, &QTimer::timeout, this, [this] { UpdateActions(); });
  // Cuts the existing connections from the OK button to this dialog, so that a click closes it
  // only through ValidateName.
  disconnect(Ok(), nullptr, this, nullptr);
  connect(Ok(), &QPushButton::clicked, this, [this] {
    if (ValidateName())
      done(mrOk);
  });
}

void TdlgBaseConnection::FindConnectionFrame() {
  // The interface is no QObject, so each descendant object, at any depth, is tested by
  // dynamic_cast; the first match wins.
  for (QObject* child : findChildren<QObject*>())
    if (auto* frame = dynamic_cast<IBaseConnectionFrame*>(child)) {
      fFrmConnection = frame;
      return;
    }
  throw EAssertionFailed(QStringLiteral("Frame MUST implement IBaseConnectionFrame"));
}

void TdlgBaseConnection::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, such as after minimizing; loading again then
  // would overwrite the user's edits.
  if (!event->spontaneous() && fFrmConnection) {
    fFrmConnection->Load(fCurrentItem);
    UpdateActions();
    fUpdater.start();
  }
  TdlgBaseOkCancel::showEvent(event);
}

void TdlgBaseConnection::UpdateActions() {
  Ok()->setEnabled(fFrmConnection && !fFrmConnection->GetProfileName().trimmed().isEmpty());
}

bool TdlgBaseConnection::ValidateName() {
  if (!fFrmConnection)
    return false;
  const QString name = fFrmConnection->GetProfileName().trimmed();
  // Written back before the check, so Save later reads the trimmed name.
  fFrmConnection->SetProfileName(name);
  const bool valid =
      fConnections ? IsUniqueProfileName(name, *fConnections, fCurrentItem) : !name.isEmpty();
  if (!valid)
    ShowTaskDialog(this, fInvalidName, zoError, {mrOk});
  return valid;
}

void TdlgBaseConnection::done(int result) {
  fUpdater.stop();
  // Saves before the base closes the dialog. The name is not checked here; that belongs to the
  // click handler.
  if ((result == mrOk || result == mrYes) && fFrmConnection)
    fFrmConnection->Save(fCurrentItem);
  TdlgBaseOkCancel::done(result);
}
