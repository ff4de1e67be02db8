/*
 * Puts a TfrmConnection into the base connection dialog and sizes it to the room above the OK
 * button.
 */
#include "Core/Logon/zoConnectionDialog.h"

#include "Core/Logon/zoConnectionFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

TdlgConnection::TdlgConnection(QWidget* popupParent, TKQConnections* connections,
                               TKQConnection* item)
    : TdlgBaseConnection(popupParent, connections, item), fFrmConnection(new TfrmConnection(this)) {
  setObjectName(QStringLiteral("dlgConnection"));
  resize(452, 428);
  // The frame fills the space above the buttons.
  fFrmConnection->setGeometry(0, 0, width(), Ok()->y() - 8);
  fFrmConnection->setMinimumSize(452, 380);
  // The base constructor ran before the frame existed, so the search has to wait until here.
  FindConnectionFrame();
}
