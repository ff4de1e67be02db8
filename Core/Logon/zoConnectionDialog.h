#pragma once
// TdlgConnection: the connection profile dialog over the profile frame TfrmConnection.

#include "Core/Logon/zoBaseConnectionDialog.h"

class TfrmConnection;

class TdlgConnection : public TdlgBaseConnection {
  Q_OBJECT

 public:
  TdlgConnection(QWidget* popupParent, TKQConnections* connections, TKQConnection* item);

  TfrmConnection* FrmConnection() const { return fFrmConnection; }

 private:
  TfrmConnection* fFrmConnection;
};
