#include "Core/ConnDialogs/zoSelectBoardsForm.h"
#include "Core/ConnDialogs/zoServerInfoDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/ActionList.h"

// The main window's connection dialogs: the board selection after the logon, the connection
// information and the confirmation of a bridge connection.

bool TfmBaseMainView::SelectBoards(QStringList& boards, const QStringList& available) {
  // The dialog lists the boards of the main store's table, which `available` names.
  (void)available;
  TUlsoManager* ulso = fCore ? fCore->Ulso() : nullptr;
  if (!ulso)
    return false;
  TModalResult result = mrCancel;
  {
    TdlgSelectBoards dialog(this, ulso, fCore->MainStore());
    dialog.SetSelectedBoards(boards);
    result = dialog.ShowModal();
    boards = dialog.SelectedBoards();
  }
  // The window the user returns to is this one, whatever the window system chose.
  activateWindow();
  return result == mrOk && !boards.isEmpty();
}

void TfmBaseMainView::ShowServerInfo(TJxtClient* client) {
  if (fCore && fCore->Ulso() && client)
    TdlgServerInfo::ShowInstance(fCore->Ulso(), client);
}

bool TfmBaseMainView::ConfirmConnect(TJxtClient* client) {
  return !fCore || !fCore->Ulso() || TdlgServerInfo::ConfirmConnectError(fCore->Ulso(), client);
}

void TfmBaseMainView::BindConnectionDialogs() {
  // "Setup Connection..." of the connection information opens the preferences.
  TdlgServerInfo::SetSetupConnection([this](TJxtClient*) {
    if (TBaseMainFormActions* actions = fCore ? fCore->ActionCatalogue() : nullptr)
      if (TCustomAction* preferences = actions->FindAction(QStringLiteral("Preferences")))
        preferences->Execute();
  });
}

void TfmBaseMainView::ReleaseConnectionDialogs() {
  TdlgServerInfo::SetSetupConnection(nullptr);
  delete TdlgServerInfo::Instance();
}
