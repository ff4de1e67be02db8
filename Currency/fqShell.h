#pragma once
// The currency edition's start-up and its main window as the program runs them, for the
// program's entry and for tests that run the terminal in-process.
//
// The settings come from the user's home folders: config.xml (options and connection
// profiles) in the application-data folder of the settings manager, which follows
// XDG_CONFIG_HOME (else HOME/.config). The logon dialog answers the logon; the command line's
// "-user ID -password @FILE" (or "-password -" for standard input) answers it unshown.

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Currency/fqMainForm.h"

#include <QStringList>

#include <functional>
#include <memory>

class TPluginManager;
class TVornAnalytics;
class IOtctSession;

// The edition's registrations, in their order; once per process, after the application
// object exists and before the first window (a second call does nothing).
void StartCurrencyEdition();

// The main window over the edition's core, with the settings of the home folders read: the
// current connection profile serves the Connect action and the automatic logon, which
// starts when the window is first shown (with AutoLogon on). Each session's profile brings the
// user's last desktop back; on a first start the layout file of the "Layouts" folder beside
// the executable is loaded. The window opens where it was when the last shell went (over the
// work area on a first start). Destroying it saves the settings with the window's place.
class TCurrencyShell {
 public:
  // `libraryFolder`: where the client library libjxtsrl.so lies; `layoutsFolder`: the
  // desktops of a first start ("Layouts" beside the executable); `arguments`: the program's
  // command line (the program first), whose "layout" switch names the desktop after logon and
  // whose logon switches the logon dialog applies.
  // The plug-ins come from the "Plugins" folder beside the executable.
  TCurrencyShell(const QString& libraryFolder, const QString& layoutsFolder,
                 const QStringList& arguments = {});
  ~TCurrencyShell();
  TCurrencyShell(const TCurrencyShell&) = delete;
  TCurrencyShell& operator=(const TCurrencyShell&) = delete;

  // Told when a session has opened and when it has closed (the user's ID; empty on close).
  std::function<void(const QString& user)> OnSessionChanged;

  TfmBaseMainView& View() { return *fView; }
  TfmMain& Core() { return *fCore; }
  // The folder config.xml was read from, with a trailing separator.
  const QString& SettingsFolder() const { return fSettingsFolder; }
  // The usage analytics of the settings; it tracks only when they enable it and name a
  // server and a token.
  TVornAnalytics& Analytics() { return *fAnalytics; }

 private:
  class TView;

  QString fSettingsFolder;
  QString fLayoutsFolder;
  std::unique_ptr<TVornAnalytics> fAnalytics;
  std::unique_ptr<TfmBaseMainView> fView;
  std::unique_ptr<TfmMain> fCore;
  // The over-the-counter follow-ups' view of the window's session.
  std::unique_ptr<IOtctSession> fOtctSession;
};

// The program's main window from start to end inside an application object: the questions and
// notices as dialogs, the edition's start-up, the main window over `libraryFolder` and
// `layoutsFolder` with the command line `arguments`, and the message loop; returns when the
// window has closed. `shown`, when set, is called with the shell once the window is shown.
int RunCurrencyEdition(const QString& libraryFolder, const QString& layoutsFolder,
                       const QStringList& arguments,
                       const std::function<void(TCurrencyShell&)>& shown = {});

// The program without options: the application object, the edition's start-up, the main
// window (the client library beside the executable) and the message loop; returns when the
// window has closed. On standard error: once the message loop runs with the window shown,
// "tradeterm: offline"; then each session's opening and closing ("tradeterm: MU0001 online",
// "tradeterm: offline").
int RunMainWindow(int argc, char* argv[]);
