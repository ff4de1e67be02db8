#pragma once
// The main window's way into the logon dialog, without its widget headers: the answers of the
// logon dialog (shown unless the command line answered it).

#include <QString>
#include <functional>

class QWidget;

// What the dialog asks of the main window.
struct TLogonHost {
  // The main window and owner of the dialog.
  std::function<QWidget*()> MainForm;
  // The caption of the main window's support command, shown as the footnote.
  std::function<QString()> HelpSupportCaption;
  // Opens the setup dialog at the page named (the main window's preferences command).
  std::function<void(const QString& page)> Preferences;
  // The password fields take 8 characters instead of 10.
  std::function<bool()> LimitPasswordLength;
  // A folder chosen by the user under `prompt`, starting at `start`; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& prompt, const QString& start)> ChooseFolder;
};
TLogonHost& LogonHost();

struct TLogonAnswers {
  QString User;
  QString Password;
  // The profile chosen (made the current one by the dialog); empty when none was.
  QString Profile;
  bool NoCache = false;
  bool NoLayout = false;
  // The logging box was offered and ticked.
  bool TurnOnLogging = false;
  QString OfflinePath;
  QString InterfaceID;
  QString RiskIfaceID;
};

// Obtains the logon dialog (made when there is none), tells `showError` what its command line
// could not give, shows it unless it already answers OK, and reads its answers. False when the
// user cancelled. Either way the dialog keeps no password and will ask again next time.
bool AskKQLogon(TLogonAnswers& answers, const std::function<void(const QString&)>& showError);
// Frees the logon dialog, if there is one.
void FreeKQLogonDialog();
