// Every command of the terminal as a trader meets it: the real main window logged on to the
// local exchange, every action of its catalogue run where it is enabled, every entry of the
// table windows' context menus clicked. A command either works or is disabled with its reason
// in the status tip; none may end in an exception, a raw class or variable name, or a message
// box that nobody asked for. Modal dialogs that commands open are closed by the walk.
//
// The sheet commands, the window list and the message boxes' place are checked on their own.

#include "tests/Currency/Demo/DemoRun.h"

#include "Base/TaskDialogForm.h"
#include "Core/Desktop/zoMDILayerEditHost.h"
#include "Core/Desktop/zoMDISheetBar.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormAvailability.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace tt_test;

namespace {

// Names that only a programmer should see: classes, macro placeholders, the terminal's own
// tables and internal field names.
const QRegularExpression
    kRawName(QStringLiteral(R"(\bT(dlg|fr|fm)[A-Z]|\$\{|\bSYS_[A-Z]|[A-Z]\.TEXT\b|not found\b)"));

// One question that reached the dialog service, with the command that was running.
struct TAsked {
  QString Command;
  TMsgDlgTypeEx Kind;
  QString Text;
};

// Answers every question with its cancel choice and notes it. Installed for the whole walk.
// A test may give other answers: by a part of the question's text.
class TWalkDialogs : public ITaskDialogService {
 public:
  TWalkDialogs(std::vector<TAsked>& asked, const QString& command,
               const std::map<QString, int32_t>& answers)
      : fAsked(asked), fCommand(command), fAnswers(answers) {}
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    const QString text = QStringLiteral("%1 / %2").arg(request.MainInstruction, request.Text);
    fAsked.push_back({fCommand, request.Kind, text});
    for (const auto& [fragment, answer] : fAnswers)
      if (text.contains(fragment))
        return {answer, false};
    return {CancelChoice(request.Buttons), false};
  }

 private:
  std::vector<TAsked>& fAsked;
  const QString& fCommand;
  const std::map<QString, int32_t>& fAnswers;
};

// What the walk found wrong, per command.
struct TFault {
  QString Command;
  QString What;
};

// Faults that belong to work in progress elsewhere: the walk reports them but does not fail on
// them. Each names the command and a part of the fault's text. EXPECTED FAILURES: empty this
// list as the work lands.
struct TExpectedFault {
  const char* Command;
  const char* Fragment;
};
const TExpectedFault kExpectedFaults[] = {
    {"", ""},
};

bool Expected(const TFault& fault) {
  for (const TExpectedFault& known : kExpectedFaults)
    if (*known.Fragment && fault.Command == QLatin1String(known.Command) &&
        fault.What.contains(QLatin1String(known.Fragment)))
      return true;
  return false;
}

// The notices that commands give as their answer, by command and a part of the text; the
// walk answers them with their cancel choice. A command's confirmation of what it is about to
// send is its own question too.
const std::map<QString, QString> kAskedNotices = {
    {QStringLiteral("ExcludeSecsFromValueSet"), QStringLiteral("Data Sets")},
    {QStringLiteral("IncludeSecsInValueSet"), QStringLiteral("Data Sets")},
    {QStringLiteral("MakeActionsList"), QString()},
    {QStringLiteral("DefaultLayoutPage"), QStringLiteral("no default layout")},
};

bool AskedFor(const TAsked& question) {
  if (question.Kind == zoConfirmation || question.Kind == zoDoubleConfirm)
    return true;
  const auto notice = kAskedNotices.find(question.Command);
  return notice != kAskedNotices.end() && question.Text.contains(notice->second);
}

class TCommandWalk {
 public:
  explicit TCommandWalk(TCurrencyShell& shell)
      : fShell(shell),
        fPrevious(SetTaskDialogService(std::make_unique<TWalkDialogs>(fAsked, fCommand, Answers))) {
    // Modal dialogs and popup menus opened by a command are closed as soon as they show.
    fCloser.setInterval(10);
    QObject::connect(&fCloser, &QTimer::timeout, [this] { CloseModal(); });
    fCloser.start();
  }
  ~TCommandWalk() { SetTaskDialogService(std::move(fPrevious)); }

  TfmMain& Core() { return fShell.Core(); }
  TfmBaseMainView& View() { return fShell.View(); }
  const std::vector<TFault>& Faults() const { return fFaults; }
  const std::vector<QString>& DialogsShown() const { return fDialogsShown; }

  // Answers other than the cancel choice, by a part of the question's text.
  std::map<QString, int32_t> Answers;
  // A modal dialog that shows while a command runs; true when it handled the dialog itself.
  std::function<bool(QDialog* dialog)> OnDialog;

  void Fault(const QString& command, const QString& what) { fFaults.push_back({command, what}); }

  void CheckText(const QString& command, const QString& where, const QString& text) {
    if (kRawName.match(text).hasMatch())
      Fault(command, QStringLiteral("raw name in %1: \"%2\"").arg(where, text));
  }

  // Runs one command as the user's click would, then checks what it left.
  void Run(const QString& command, const std::function<void()>& body) {
    fCommand = command;
    const size_t asked = fAsked.size();
    const QWidgetList before = QApplication::topLevelWidgets();
    try {
      body();
    } catch (const Exception& e) {
      Fault(command, QStringLiteral("exception: ") + e.Message());
    } catch (const std::exception& e) {
      Fault(command, QStringLiteral("exception: ") + QString::fromLocal8Bit(e.what()));
    }
    // What the command posted (a window's table, a deferred dialog) arrives.
    PumpUntil([] { return !QApplication::activeModalWidget(); }, 5000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Windows the command opened beside the main window go again.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (!before.contains(window) && window->isVisible() && window != &View()) {
        CheckText(command, QStringLiteral("window title"), window->windowTitle());
        window->close();
      }
    for (size_t i = asked; i < fAsked.size(); ++i) {
      const TAsked& question = fAsked[i];
      CheckText(command, QStringLiteral("message"), question.Text);
      if (!AskedFor(question))
        Fault(command, QStringLiteral("unasked message box: ") + question.Text);
    }
    fCommand.clear();
  }

  // The table window of that code as the active window.
  void Activate(TBaseChild* window) {
    TMDIManager* manager = Core().MDIManager();
    if (TZOFrame* frame = window ? manager->FindFrame(window) : nullptr)
      manager->SelectFrame(frame);
  }

 private:
  void CloseModal() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == fLastClosed)
      return;
    fDialogsShown.push_back(QStringLiteral("%1: %2").arg(fCommand, dialog->windowTitle()));
    CheckText(fCommand, QStringLiteral("dialog title"), dialog->windowTitle());
    fLastClosed = dialog;
    if (OnDialog && OnDialog(dialog))
      return;
    dialog->reject();
  }

  TCurrencyShell& fShell;
  QString fCommand;
  std::vector<TAsked> fAsked;
  std::vector<TFault> fFaults;
  std::vector<QString> fDialogsShown;
  std::unique_ptr<ITaskDialogService> fPrevious;
  QTimer fCloser;
  QPointer<QDialog> fLastClosed;
};

// Logs on and waits for the first start's desktop with its tables.
bool StartOnline(TDemoRun& run, ScriptedTaskDialogs& logon) {
  if (!run.StartOnline(logon))
    return false;
  TfmMain& core = run.Shell().Core();
  return PumpUntil(
      [&] {
        TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
        return securities && !WindowRows(securities).isEmpty();
      },
      30000);
}

// The catalogue's commands that end the session or the program: walked by other tests.
const std::set<QString> kLeftOut = {
    QStringLiteral("Quit"),        QStringLiteral("Connect"),
    QStringLiteral("Disconnect"),  QStringLiteral("FullScreenClose"),
    QStringLiteral("CloseWindow"), // would close the window the walk works on
};

// Every entry of a menu and its submenus, as the menu shows them.
void WalkMenu(TCommandWalk& walk, QMenu* menu, const QString& path,
              const std::function<void(QAction*, const QString&)>& visit) {
  emit menu->aboutToShow();
  for (QAction* item : menu->actions()) {
    if (item->isSeparator() || !item->isVisible())
      continue;
    const QString name = QStringLiteral("%1 > %2").arg(path, item->text());
    walk.CheckText(name, QStringLiteral("menu entry"), item->text());
    walk.CheckText(name, QStringLiteral("status tip"), item->statusTip());
    if (QMenu* sub = item->menu())
      WalkMenu(walk, sub, name, visit);
    else
      visit(item, name);
  }
}

// The walk over everything: the context menus, the catalogue, the main menu.
void WalkEverything(TCommandWalk& walk) {
  TfmMain& core = walk.Core();
  TBaseMainFormActions* catalogue = core.ActionCatalogue();
  if (!catalogue)
    return ADD_FAILURE() << "no catalogue", void();
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  if (!securities)
    return ADD_FAILURE() << "no securities window", void();

  // The context menus of the first start's windows, each entry clicked with its window
  // active and its first row focused.
  std::vector<TfrBaseBrowse*> windows;
  for (TZOFrame* frame : core.MDIManager()->Frames())
    if (auto* browse = dynamic_cast<TfrBaseBrowse*>(frame->Window()))
      windows.push_back(browse);
  EXPECT_FALSE(windows.empty());
  for (TfrBaseBrowse* window : windows) {
    const QPointer<QWidget> alive(window);
    const QString code = window->LayoutCodeShort();
    walk.Activate(window);
    if (window->Grid && window->Grid->DataGrid().RowCount() > 0)
      window->Grid->DataGrid().MoveFocusTo(TPoint{0, 0}, true, 0);
    WalkMenu(walk, window->ContentMenu, code, [&](QAction* item, const QString& name) {
      if (!item->isEnabled())
        return;
      if (const ActionLink* link = ActionLink::Of(item);
          link && link->CustomAction() && kLeftOut.count(link->CustomAction()->Name()))
        return;
      if (!alive)
        return;
      walk.Activate(window);
      walk.Run(name, [&] { item->trigger(); });
    });
    // The caption's menu too, but for closing the window; windows it opens go again.
    if (!alive)
      continue;
    const size_t frames = core.MDIManager()->Frames().size();
    WalkMenu(walk, window->CaptionMenu(), code + QStringLiteral(" caption"),
             [&](QAction* item, const QString& name) {
               if (!item->isEnabled() || !alive || item == window->CloseWindow)
                 return;
               walk.Activate(window);
               walk.Run(name, [&] { item->trigger(); });
             });
    while (core.MDIManager()->Frames().size() > frames)
      core.MDIManager()->Frames().back()->Free();
  }

  // Every command of the catalogue with the securities window active.
  TActionList* actions = catalogue->Actions();
  for (int i = 0; i < actions->ActionCount(); ++i) {
    TCustomAction* action = static_cast<TContainedAction*>(actions->Actions(i))->AsCustomAction();
    if (!action)
      continue;
    const QString name = action->Name();
    const TMainFormActionInfo* info = catalogue->ActionInfo(name);
    if (kLeftOut.count(name) || (info && info->Kind == akExit))
      continue;
    walk.Activate(BrowseWindow(core, QStringLiteral("Secs")));
    action->Update();
    walk.CheckText(name, QStringLiteral("caption"), action->Caption());
    walk.CheckText(name, QStringLiteral("hint"), action->Hint());
    if (!action->Visible())
      continue;
    if (!action->Enabled())
      continue;
    const size_t windowsBefore = core.MDIManager()->Frames().size();
    walk.Run(name, [&] { action->Execute(); });
    // Windows the command opened go again, so that the desktop stays the first start's.
    while (core.MDIManager()->Frames().size() > windowsBefore)
      core.MDIManager()->Frames().back()->Free();
  }

  // Every entry of the main menu and the tool bars, as the walk above left the window: a
  // command that cannot run here is disabled and its status tip says why.
  const TCommandAvailability availability(core);
  const auto checkEntry = [&](QAction* item, const QString& name) {
    const ActionLink* link = ActionLink::Of(item);
    TCustomAction* action = link ? link->CustomAction() : nullptr;
    if (!action || availability.MissingPart(action).isEmpty())
      return;
    if (item->isEnabled() || !item->statusTip().startsWith(QStringLiteral("Not available: ")))
      walk.Fault(name, QStringLiteral("cannot run, but is enabled or does not say why: \"%1\"")
                           .arg(item->statusTip()));
  };
  for (QAction* top : walk.View().menuBar()->actions())
    if (QMenu* menu = top->menu())
      WalkMenu(walk, menu, top->text(), checkEntry);
  for (QToolBar* bar : walk.View().findChildren<QToolBar*>())
    for (QAction* item : bar->actions())
      if (!item->isSeparator() && item->isVisible()) {
        const QString name = QStringLiteral("%1 > %2").arg(bar->windowTitle(), item->text());
        walk.CheckText(name, QStringLiteral("tool bar entry"), item->text());
        checkEntry(item, name);
      }

  std::vector<TFault> unexpected;
  for (const TFault& fault : walk.Faults()) {
    std::printf("[walk] %s: %s%s\n", qPrintable(fault.Command), qPrintable(fault.What),
                Expected(fault) ? "  (expected)" : "");
    if (!Expected(fault))
      unexpected.push_back(fault);
  }
  for (const QString& dialog : walk.DialogsShown())
    std::printf("[walk] dialog closed: %s\n", qPrintable(dialog));
  if (!unexpected.empty())
    ADD_FAILURE() << unexpected.size()
                  << " faults, the first: " << unexpected.front().Command.toStdString() << ": "
                  << unexpected.front().What.toStdString();
}

} // namespace

TEST(CommandWalk, EveryCommandWorksOrSaysWhyNot) {
  TDemoRun run;
  ScriptedTaskDialogs logon;
  ASSERT_TRUE(StartOnline(run, logon));
  {
    TCommandWalk walk(run.Shell());
    WalkEverything(walk);
  }
  run.Quit(logon);
}

namespace {

// The captions of the active board's user sheets, in order.
QStringList SheetCaptions(TfmMain& core) {
  QStringList captions;
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  for (int i = 1; board && i < board->Count(); ++i)
    captions << board->Item(i)->Caption();
  return captions;
}

// Focuses the last row of a dialog's list grid (the `index`-th of its grids) as End does.
void FocusLastRow(QDialog* dialog, int index) {
  QList<QAbstractScrollArea*> grids;
  for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>())
    if (!qobject_cast<QAbstractItemView*>(area))
      grids << area;
  ASSERT_GT(grids.size(), index);
  grids[index]->setFocus();
  QTest::keyClick(grids[index], Qt::Key_End);
}

void Click(QDialog* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == text && button->isEnabled()) {
      button->click();
      return;
    }
  ADD_FAILURE() << "no enabled button " << text.toStdString() << " in "
                << dialog->windowTitle().toStdString();
}

} // namespace

// The sheets from the menus: Move to Sheet > New Window... and New Sheet... ask for the name
// over the main window and add the sheet; Setup Sheets renames and removes it; Go to Window
// (the Window menu's entry and Alt+0) brings the chosen window forward.
TEST(CommandWalk, SheetsAndTheWindowListFromTheMenus) {
  TDemoRun run;
  ScriptedTaskDialogs logon;
  ASSERT_TRUE(StartOnline(run, logon));
  {
    TCommandWalk walk(run.Shell());
    TfmMain& core = walk.Core();
    TfmBaseMainView& view = walk.View();
    TMDIManager* manager = core.MDIManager();
    TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
    ASSERT_NE(securities, nullptr);
    const QStringList sheetsBefore = SheetCaptions(core);

    // The sheet edit dialog's name, and what it is shown over.
    QString name;
    QWidget* editParent = nullptr;
    walk.OnDialog = [&](QDialog* dialog) {
      const QString title = dialog->windowTitle();
      if (title == QStringLiteral("Add Sheet") || title == QStringLiteral("Edit Sheet")) {
        editParent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        auto* edit = dialog->findChild<QLineEdit*>();
        if (!edit)
          return false;
        edit->setText(name);
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
        return true;
      }
      if (title == QStringLiteral("Go To Window")) {
        FocusLastRow(dialog, 0);
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
        return true;
      }
      return false;
    };

    // The securities window moves to a new sheet named in the dialog.
    walk.Activate(securities);
    QMenu* moveTo = view.MoveToSheetMenu();
    ASSERT_NE(moveTo, nullptr);
    emit moveTo->aboutToShow();
    ASSERT_FALSE(moveTo->actions().isEmpty());
    QAction* newWindow = moveTo->actions().last();
    EXPECT_EQ(newWindow->text(), QStringLiteral("New Window..."));
    name = QStringLiteral("Desk 2");
    walk.Run(QStringLiteral("Move to Sheet > New Window..."), [&] { newWindow->trigger(); });
    EXPECT_EQ(editParent, &view);
    EXPECT_EQ(SheetCaptions(core), QStringList(sheetsBefore) << QStringLiteral("Desk 2"));
    TZOFrame* securitiesFrame = manager->FindFrame(securities);
    ASSERT_NE(securitiesFrame, nullptr);
    EXPECT_EQ(securitiesFrame->Layer()->Caption(), QStringLiteral("Desk 2"));

    // New Sheet adds an empty sheet after the last one and shows it.
    TCustomAction* newSheet = core.ActionCatalogue()->FindAction(QStringLiteral("NewSheet"));
    ASSERT_NE(newSheet, nullptr);
    name = QStringLiteral("Desk 3");
    walk.Run(QStringLiteral("NewSheet"), [&] { newSheet->Execute(); });
    EXPECT_EQ(SheetCaptions(core).last(), QStringLiteral("Desk 3"));
    EXPECT_EQ(manager->ActiveLayer()->Caption(), QStringLiteral("Desk 3"));

    // Setup Sheets: the last sheet renamed, then, opened again, removed.
    TCustomAction* setup = core.ActionCatalogue()->FindAction(QStringLiteral("SetupSheets"));
    ASSERT_NE(setup, nullptr);
    name = QStringLiteral("Orders desk");
    const auto setupOnce = [&](const QString& button) {
      const auto previous = walk.OnDialog;
      walk.OnDialog = [&, previous, button](QDialog* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Setup Sheets"))
          return previous(dialog);
        QTimer::singleShot(0, dialog, [dialog, button] {
          FocusLastRow(dialog, 0);
          Click(dialog, button);
          dialog->accept();
        });
        return true;
      };
      walk.Run(QStringLiteral("SetupSheets"), [&] { setup->Execute(); });
      walk.OnDialog = previous;
    };
    setupOnce(QStringLiteral("Modify..."));
    EXPECT_EQ(SheetCaptions(core), QStringList(sheetsBefore) << QStringLiteral("Desk 2")
                                                             << QStringLiteral("Orders desk"));
    walk.Answers[QStringLiteral("Delete sheet 'Orders desk'")] = mrYes;
    setupOnce(QStringLiteral("Delete"));
    EXPECT_EQ(SheetCaptions(core), QStringList(sheetsBefore) << QStringLiteral("Desk 2"));

    // Go to Window from the Window menu's last entry, then with Alt+0: the window chosen, the
    // list's last (the securities window, alone on the last sheet), is the active one
    // afterwards, on its sheet.
    manager->ActiveBoard()->SetActive(1);
    ASSERT_NE(manager->ActiveFrame(), securitiesFrame);
    QMenu* windowMenu = view.WindowMenu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QAction* goTo = windowMenu->actions().last();
    EXPECT_EQ(goTo->text().section(u'\t', 0, 0), QStringLiteral("&Go to Window..."));
    EXPECT_TRUE(goTo->isEnabled());
    walk.Run(QStringLiteral("Window > Go to Window..."), [&] { goTo->trigger(); });
    EXPECT_EQ(manager->ActiveFrame(), securitiesFrame);
    manager->ActiveBoard()->SetActive(1);
    EXPECT_TRUE(std::any_of(walk.DialogsShown().begin(), walk.DialogsShown().end(),
                            [](const QString& shown) { return shown.endsWith(u"Go To Window"); }));
    const size_t shown = walk.DialogsShown().size();
    walk.Run(QStringLiteral("Alt+0"), [&] { QTest::keyClick(&view, Qt::Key_0, Qt::AltModifier); });
    EXPECT_EQ(walk.DialogsShown().size(), shown + 1);
    EXPECT_EQ(manager->ActiveFrame(), securitiesFrame);

    for (const TFault& fault : walk.Faults())
      ADD_FAILURE() << fault.Command.toStdString() << ": " << fault.What.toStdString();
  }
  run.Quit(logon);
}

namespace {

// A transaction dialog class that only counts its showings.
class TCountingDialogClass : public TTransactionDialogClass {
 public:
  explicit TCountingDialogClass(QString name) : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  int Show(TRvsStore*, const TRvsParams&, const QString&) override {
    ++Shown;
    return mrCancel;
  }
  int Shown = 0;

 private:
  QString fName;
};

// The log lines of one category with their level, while the object lives.
class TLogLines {
 public:
  explicit TLogLines(const char* category) : fCategory(category) {
    Instance() = this;
    fPrevious = qInstallMessageHandler(&TLogLines::Handle);
  }
  ~TLogLines() {
    qInstallMessageHandler(fPrevious);
    Instance() = nullptr;
  }
  const std::vector<std::pair<QtMsgType, QString>>& Lines() const { return fLines; }

 private:
  static TLogLines*& Instance() {
    static TLogLines* instance = nullptr;
    return instance;
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    TLogLines* self = Instance();
    if (self && context.category && self->fCategory == context.category)
      self->fLines.emplace_back(type, text);
    else if (self && self->fPrevious)
      self->fPrevious(type, context, text);
  }

  QByteArray fCategory;
  QtMessageHandler fPrevious = nullptr;
  std::vector<std::pair<QtMsgType, QString>> fLines;
};

} // namespace

// A command whose dialog is not registered is disabled and says why; once the dialog class
// is registered the same command enables by itself and opens it. Message boxes open over the
// main window's centre, and an error is logged as an error. A sheet icon read from a file
// joins the main window's sheet images.
TEST(CommandWalk, DialogCommandsFollowTheRegistryAndBoxesCentreOnTheWindow) {
  TDemoRun run;
  ScriptedTaskDialogs logon;
  ASSERT_TRUE(StartOnline(run, logon));
  TfmMain& core = run.Shell().Core();
  TfmBaseMainView& view = run.Shell().View();
  {
    TCommandWalk walk(run.Shell());
    walk.Activate(BrowseWindow(core, QStringLiteral("Secs")));
    // The planned operations' calculation opens its dialog by class name.
    TCustomAction* command = core.ActionCatalogue()->FindAction(QStringLiteral("CalcPlannedOps"));
    ASSERT_NE(command, nullptr);
    command->Update();
    EXPECT_FALSE(command->Enabled());
    EXPECT_TRUE(command->Hint().startsWith(QStringLiteral("Not available: needs the ")))
        << command->Hint().toStdString();
    EXPECT_FALSE(kRawName.match(command->Hint()).hasMatch()) << command->Hint().toStdString();
    // Whatever the update passes before (under the logon's board selection, say) made of its
    // hint, a hint written while the command is disabled is its own, newer one: the reason
    // shows over it, and it comes back when the command can run.
    const QString own = QStringLiteral("Planned operations|Calculates the planned operations");
    command->SetHint(own);
    command->Update();
    EXPECT_TRUE(command->Hint().startsWith(QStringLiteral("Not available: needs the ")))
        << command->Hint().toStdString();

    auto dialog = std::make_shared<TCountingDialogClass>(QStringLiteral("TdlgPlannedOpsEx"));
    RegisterClass(dialog);
    command->Update();
    EXPECT_TRUE(command->Enabled()) << command->Hint().toStdString();
    EXPECT_EQ(command->Hint(), own);
    walk.Run(QStringLiteral("CalcPlannedOps"), [&] { command->Execute(); });
    EXPECT_EQ(dialog->Shown, 1);
    UnregisterClass(dialog->ClassName());
    command->Update();
    EXPECT_FALSE(command->Enabled());
    for (const TFault& fault : walk.Faults())
      ADD_FAILURE() << fault.Command.toStdString() << ": " << fault.What.toStdString();
  }

  {
    // The real message box, its place taken as it shows, closed with Esc.
    std::unique_ptr<ITaskDialogService> previous = InstallTaskDialogForms();
    // Inside the screen, so that nothing has to be moved back onto it.
    const QRect screen = view.screen()->availableGeometry();
    view.setGeometry(screen.left() + screen.width() / 4, screen.top() + screen.height() / 4,
                     screen.width() / 2, screen.height() / 2);
    QPoint boxCentre;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("TTaskDialog")) {
          boxCentre = window->frameGeometry().center();
          QTest::keyClick(window, Qt::Key_Escape);
          return;
        }
    });
    poll.start();
    const TLogLines log("tradeterm.dialog");
    ShowTaskDialog(nullptr, QStringLiteral("The order was refused"), zoError, {mrOk});
    poll.stop();
    SetTaskDialogService(std::move(previous));
    const QPoint windowCentre = view.frameGeometry().center();
    EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 4)
        << boxCentre.x() << "," << boxCentre.y() << " against " << windowCentre.x() << ","
        << windowCentre.y();
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front().first, QtCriticalMsg);
    EXPECT_TRUE(log.Lines().front().second.startsWith(QStringLiteral("Error ")))
        << log.Lines().front().second.toStdString();
  }

  // A sheet's icon from its file: the loader finds the main window's sheet images.
  const QString icon = QString::fromStdString(run.Root()) + QStringLiteral("/sheet.png");
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(icon));
  const int images = view.SheetImages().Count();
  EXPECT_EQ(LoadSheetIcon(core, icon), images);
  EXPECT_EQ(view.SheetImages().Count(), images + 1);
  run.Quit(logon);
}
