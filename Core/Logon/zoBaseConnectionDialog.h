#pragma once
// TdlgBaseConnection: the dialog that edits one connection profile of a list through a frame
// of its own (IBaseConnectionFrame). OK is offered only with a name, and taken only with a
// name no other profile of the list has; the frame saves into the profile when the dialog
// closes with OK, and Cancel leaves the profile as it was.

#include "Base/zoBaseOkCancelDialog.h"

#include <QString>
#include <QTimer>

class IBaseConnectionFrame;
class TKQConnection;
class TKQConnections;

class TdlgBaseConnection : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  TdlgBaseConnection(QWidget* popupParent, TKQConnections* connections, TKQConnection* item);

  IBaseConnectionFrame* Frame() const { return fFrmConnection; }
  TKQConnection* CurrentItem() const { return fCurrentItem; }
  // Checks the name, trimmed (and written back into the frame); false when it is empty or
  // another profile has it, after the message.
  bool ValidateName();
  void UpdateActions();

  void done(int result) override;

 protected:
  // Finds the frame among the dialog's children; EAssertionFailed "Frame MUST implement
  // IBaseConnectionFrame" when none is one. A descendant calls it once its frame exists.
  void FindConnectionFrame();
  void showEvent(QShowEvent* event) override;

 private:
  QString fInvalidName;
  TKQConnection* fCurrentItem;
  TKQConnections* fConnections;
  IBaseConnectionFrame* fFrmConnection = nullptr;
  QTimer fUpdater;
};
