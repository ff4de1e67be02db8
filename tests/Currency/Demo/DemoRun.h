#pragma once
// The terminal's run against the local exchange, in-process: a temporary folder that stands
// for the home folders (HOME and XDG_* point into it while the object lives), the currency
// market of both engines with TLS and a stream of other traders' orders, the settings written
// by the same step scripts/run uses, and the main window as the program builds it.

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqDemoSetup.h"
#include "Currency/fqSettings.h"
#include "Currency/fqShell.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/support/BoardSelectionAnswer.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tt_test {

class TDemoRun {
 public:
  // `extraConfig`: further lines of the local exchange's configuration (a "market-add FILE"
  // of the data folder, say).
  explicit TDemoRun(const std::vector<std::string>& extraConfig = {}) : fSim(Options(extraConfig)) {
    TBoardSelectionAnswer::Instance().Reset();
    for (const char* name : kHomeVariables)
      fSaved.emplace_back(name, qgetenv(name));
    const QString root = QString::fromStdString(fRoot.Path());
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/home/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/home/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/home/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (root + QStringLiteral("/home/.local/state")).toUtf8());
    // The window system's run-time folder too, which Qt would otherwise make in /tmp.
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    fSim.Stream(20);
    static bool started = false;
    if (!started) {
      StartCurrencyEdition();
      started = true;
    }
    TDemoSettings settings;
    settings.TradingAddress = QStringLiteral("127.0.0.1:%1").arg(fSim.Port(0));
    settings.ClearingAddress = QStringLiteral("127.0.0.1:%1").arg(fSim.Port(1));
    settings.CaFile = QString::fromStdString(fSim.CaCertPath());
    settings.PasswordFile = PasswordFile();
    settings.Password = QStringLiteral("demo1");
    fConfigFile = WriteDemoSettings(settings);
    // The terminal reads the settings afresh, as a process of its own would.
    FreeSettingsManager();
  }
  ~TDemoRun() {
    TBoardSelectionAnswer::Instance().Reset();
    fShell.reset();
    FreeSettingsManager();
    for (const auto& [name, value] : fSaved) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  TDemoRun(const TDemoRun&) = delete;
  TDemoRun& operator=(const TDemoRun&) = delete;

  // The main window, shown at `size`, started as scripts/run starts it ("-user MU0001
  // -password @FILE -noselectboards") with "-nss": the logon dialog is answered by the command
  // line, the automatic logon starts without the splash form's wait and takes the boards the
  // demo setup stored in the trader's profile without asking. An empty size leaves the window
  // as the program opens it. `arguments` replaces the command line (the program's name
  // first).
  TCurrencyShell& Start(QSize size = QSize(1280, 800), const QStringList& arguments = {}) {
    fShell = std::make_unique<TCurrencyShell>(
        core_test::LibraryFolder(), QStringLiteral(TT_LAYOUTS_FOLDER),
        arguments.isEmpty() ? DemoCommandLine(PasswordFile()) << QStringLiteral("-nss")
                            : arguments);
    fShell->OnSessionChanged = [this](const QString& user) { fSessionReports << user; };
    if (!size.isEmpty())
      fShell->View().resize(size);
    fShell->View().show();
    return *fShell;
  }
  TCurrencyShell& Shell() { return *fShell; }
  void Close() { fShell.reset(); }

  // Starts the window at `size` and waits until the session is online; the note shown after
  // logging on is put off through `dialogs`.
  bool StartOnline(ScriptedTaskDialogs& dialogs, QSize size = QSize(1280, 800)) {
    dialogs.Answer(mrCancel, QStringLiteral("logged on"));
    Start(size);
    return core_test::PumpUntil([&] { return Online(); }, kLogonMs);
  }

  // The trader quits: the window asks (answered through `dialogs`), both engines disconnect,
  // the window goes and the shell with it; the next start reads the settings from the files,
  // as a new process would.
  void Quit(ScriptedTaskDialogs& dialogs) {
    TfmMain& core = fShell->Core();
    TfmBaseMainView& view = fShell->View();
    dialogs.Answer(mrYes, QStringLiteral("quit"));
    view.close();
    EXPECT_TRUE(core_test::PumpUntil(
        [&] { return core.ConnectionState() == mcsDisconnected && !view.isVisible(); }, 20000));
    Close();
    FreeSettingsManager();
  }

  // How long a logon to the local exchange may take on a loaded machine.
  static constexpr int kLogonMs = 60000;

  // Both engines connected, the trading session open and its securities loaded: what a trader
  // does next (a dialog over a security, a book) finds them, however loaded the machine.
  bool Online() const {
    if (!fShell)
      return false;
    TfmMain& core = fShell->Core();
    TUlsoManager* ulso = core.Ulso();
    if (!ulso || core.ConnectionState() != mcsConnected ||
        ulso->Secondary()->State() != mcsConnected || core.InitState() != isInitialized)
      return false;
    const TRvsTable* securities =
        core.Store() ? core.Store()->Tables()->FindTable(QStringLiteral("SECURITIES")) : nullptr;
    return !securities || securities->Records()->Count() > 0;
  }

  const std::string& Root() const { return fRoot.Path(); }
  // The demo trader's password file (mode 0600), as demo-setup writes it.
  QString PasswordFile() const { return QString::fromStdString(fRoot.File("password")); }
  const QString& ConfigFile() const { return fConfigFile; }
  ExchangeSim& Sim() { return fSim; }
  // The board selection of each logon; its default answer is back for every run.
  TBoardSelectionAnswer& BoardSelection() { return TBoardSelectionAnswer::Instance(); }
  // The users the shell reported at each session's opening, an empty entry at each closing.
  const QStringList& SessionReports() const { return fSessionReports; }

 private:
  static ExchangeSimOptions Options(const std::vector<std::string>& extraConfig) {
    ExchangeSimOptions options = FxMarketOptions();
    options.tls = true;
    options.extraConfig = extraConfig;
    return options;
  }
  static constexpr const char* kHomeVariables[] = {"HOME",           "XDG_CONFIG_HOME",
                                                   "XDG_DATA_HOME",  "XDG_CACHE_HOME",
                                                   "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

  TempFolder fRoot{"tt-demo"};
  ExchangeSim fSim;
  std::vector<std::pair<const char*, QByteArray>> fSaved;
  QString fConfigFile;
  QStringList fSessionReports;
  std::unique_ptr<TCurrencyShell> fShell;
};

// Answers the logon dialog once it is shown modally: `password` typed into its password field
// and OK pressed, as the user would. The dialog's fields are found by their names.
inline void AnswerLogonDialog(const QString& password) {
  QTimer::singleShot(20, [password] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QLatin1String("dlgKQLogon")) {
      AnswerLogonDialog(password);
      return;
    }
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("edPassword"));
    auto* ok = modal->findChild<QPushButton*>(QStringLiteral("Ok"));
    if (!edit || !ok)
      return;
    edit->setFocus();
    QTest::keyClicks(edit, password);
    ok->click();
  });
}

// The table window that the action `code` opened, if it is on the desktop.
inline TfrBaseBrowse* BrowseWindow(TfmMain& core, const QString& code) {
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  for (int i = 0; board && i < board->Count(); ++i)
    for (int j = 0; j < board->Item(i)->Count(); ++j)
      if (auto* frame = dynamic_cast<TZOFrame*>(board->Item(i)->Item(j)))
        if (auto* browse = dynamic_cast<TfrBaseBrowse*>(frame->Window());
            browse && browse->LayoutCodeShort() == code)
          return browse;
  return nullptr;
}

// A window of the active sheet (or of the on-top sheet) with its rectangle on the desktop.
struct TPlacedWindow {
  QString Code;
  TRect Rect;
  TRect Area; // the work area of the window's sheet
};

// The open windows of the active board's active and on-top sheets, each where it is.
inline std::vector<TPlacedWindow> PlacedWindows(TfmMain& core) {
  std::vector<TPlacedWindow> placed;
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  if (!board)
    return placed;
  for (TMDILayer* layer : {board->Item(0), board->ActiveLayer()}) {
    for (int j = 0; layer && j < layer->Count(); ++j)
      if (auto* frame = dynamic_cast<TZOFrame*>(layer->Item(j)); frame && frame->Window()) {
        const TPoint at = frame->GetLocation();
        placed.push_back(
            {frame->Window()->LayoutCodeShort(),
             TRect::Bounds(at.X, at.Y, frame->Bounds().Width(), frame->Bounds().Height()),
             layer->Panel() ? layer->Panel()->WorkArea() : TRect()});
      }
    if (layer == board->ActiveLayer())
      break;
  }
  return placed;
}

// What the probes of a desktop found wrong: windows that leave their sheet's work area, and
// pairs of windows that overlap (the first-start desktop's windows share no pixel).
inline QStringList DesktopFaults(const std::vector<TPlacedWindow>& windows) {
  QStringList faults;
  auto text = [](const TRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.Left).arg(r.Top).arg(r.Width()).arg(r.Height());
  };
  for (size_t i = 0; i < windows.size(); ++i) {
    const TPlacedWindow& w = windows[i];
    if (w.Rect.Intersect(w.Area) != w.Rect)
      faults << w.Code + text(w.Rect) + QStringLiteral(" outside ") + text(w.Area);
    for (size_t j = i + 1; j < windows.size(); ++j)
      if (w.Rect.IntersectsWith(windows[j].Rect))
        faults << w.Code + text(w.Rect) + QStringLiteral(" overlaps ") + windows[j].Code +
                      text(windows[j].Rect);
  }
  return faults;
}

// The rows a table window shows, each as the texts of its cells.
inline QStringList WindowRows(TfrBaseBrowse* window) {
  QStringList rows;
  TRvsView* view = window && window->Grid ? window->Grid->View() : nullptr;
  if (!view)
    return rows;
  TRvsColumnList* columns = view->ViewTable()->Columns();
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* row = (*view->Records())[i];
    QStringList cells;
    for (int c = 0; c < columns->Count(); ++c)
      cells << VarToStr(row->GetDataC(columns->Items(c)));
    rows << cells.join(u'|');
  }
  return rows;
}

} // namespace tt_test
