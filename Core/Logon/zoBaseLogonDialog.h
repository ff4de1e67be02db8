#pragma once
// TdlgBaseLogon: the logon dialog's base: the connection profile to log on through, two start
// options, the setup button and the single instance of the process. The dialog connects
// nothing: the main window's connect command reads the answers from it.
//
// At most one logon dialog exists. GetLogonDialog(true) makes it (of the registered class,
// owned by the main window) when there is none; the main window frees it after a successful
// connection, so that the next logon builds a fresh one. A dialog whose command line answers
// everything is made with its result already OK and is not shown.

#include "Core/Logon/zoBaseMoreOptionsDialog.h"
#include "Core/Logon/zoLogonDialogs.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TKQConnection;
class TKQSettingsManager;
class TdlgBaseLogon;

using TLogonDialogClass = std::function<TdlgBaseLogon*(QWidget* owner)>;
// Registers the class GetLogonDialog makes; an empty one is ignored.
void SetLogonDialogClass(TLogonDialogClass dialogClass);
// The logon dialog; with `create` made when there is none. EAssertionFailed "Logoin dialog
// class must be init" when no class is registered.
TdlgBaseLogon* GetLogonDialog(bool create);
// The edition's settings manager when one is installed; null otherwise.
TKQSettingsManager* LogonSettings();
// Frees the logon dialog, if there is one (the main window, after a successful connection).
void FreeLogonDialog();

class TdlgBaseLogon : public TdlgBaseMoreOptions {
  Q_OBJECT

 public:
  explicit TdlgBaseLogon(QWidget* owner);
  ~TdlgBaseLogon() override;

  // The second step of the creation, once the whole class is built: the command line, the
  // options, the result OK when nothing is to be asked.
  virtual void FormCreate();

  void SetOptionsHidden(bool hidden) override;
  virtual void UpdateProfileInfo();
  // Applies the command line; true when the logon proceeds without showing the dialog.
  virtual bool ProcessCommandLine() { return false; }
  virtual bool CanLogon() { return true; }
  virtual int SupportInfoCode() { return int(0x80000001U); }

  // The profiles of the settings, sorted; the current one selected.
  void LoadProfiles();
  // The profile chosen in the combo box; null when none is.
  TKQConnection* SelectedProfile() const;
  // The form's periodic action update.
  virtual void UpdateActions();

  QComboBox* Profiles() const { return fProfile; }
  QLabel* ConnectToName() const { return fConnectToName; }
  QToolButton* SetupConn() const { return fSetupConn; }
  QCheckBox* NoCache() const { return fNoCache; }
  QCheckBox* NoLayout() const { return fNoLayout; }
  QLabel* FootnoteText() const { return fFootnoteText; }

 protected:
  void SetupConnClick();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The row of the profile, for descendants to add theirs below.
  QBoxLayout* FieldsLayout() const { return fFields; }

 private:
  void ProfileChange(int index);

  QLabel* fImage;
  QLabel* fConnectTo;
  QComboBox* fProfile;
  QLabel* fConnectToName;
  QToolButton* fSetupConn;
  QCheckBox* fNoCache;
  QCheckBox* fNoLayout;
  QWidget* fFootnotePane;
  QLabel* fFootnoteIcon;
  QLabel* fFootnoteText;
  QBoxLayout* fFields;
  QTimer* fUpdater;
};
