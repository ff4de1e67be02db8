#include "Core/MainForm/zoBaseMainFormView.h"

#include "Base/DialogParams.h"
#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Base/zoWindowUtils.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtThread.h"
#include "Core/Desktop/zoMDIDesktopFileDialogs.h"
#include "Core/Desktop/zoMDIDialogs.h"
#include "Core/Desktop/zoMDISheetBar.h"
#include "Core/Desktop/zoMDISheetToolBar.h"
#include "Core/Desktop/zoMDIViews.h"
#include "Core/Logon/zoChangePwdDialog.h"
#include "Core/Logon/zoLogonCredentials.h"
#include "Core/Logon/zoLogonDialogs.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormCheckMarks.h"
#include "Core/MainForm/zoBaseMainFormMessages.h"
#include "Core/MainForm/zoBaseMainFormPageImages.h"
#include "Core/MainForm/zoBaseMainFormWindowStates.h"
#include "Core/MainForm/zoDesktopLoadCommand.h"
#include "Core/MainForm/zoFirmFilterBar.h"
#include "Core/MainForm/zoMainFormDialogs.h"
#include "Core/MainForm/zoProgress.h"
#include "Core/MainForm/zoSplashForm.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoToolbarManager.h"
#include "Core/Signals/zoSignalsButton.h"
#include "Core/Updater/zoUpdateApp.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/ExceptionReport.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/FileSysInfo.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMainFault, "tradeterm.fault")

// The report hook of a main window: its core's handler, then the hook it replaced.
struct TMainReportLink {
  // Null once the core or the window has gone (the core goes first): the reports pass on.
  QPointer<TfmBaseMain> Core;
  TExceptionReportHook Previous;
};

namespace {

struct TMainReportHook {
  std::shared_ptr<TMainReportLink> Link;
  void operator()(const TExceptionReport& report) const {
    const TExceptionReportHook previous = Link->Previous;
    const auto passOn = [&previous, &report] {
      if (previous)
        previous(report);
      else
        DefaultExceptionReport(report);
    };
    if (!Link->Core) {
      passOn();
      return;
    }
    QString message = report.Message;
    if (message.isEmpty())
      message = report.ClassName;
    Link->Core->ApplicationException(message, passOn);
  }
};

constexpr int kClockIntervalMs = 500;
// The space Qt's status bar leaves between its panels, in pixels.
constexpr int kStatusPanelGap = 6;

TIndicatorColors ClientColors(TJxtClient* client) {
  if (!client)
    return IndicatorColors(mcsDisconnected, false, false);
  TJxtClientStatistics& statistics = client->Statistics();
  return IndicatorColors(client->State(), client->SystemDateTime().GWSlowdown(),
                         statistics.Stalled() || statistics.Reconnecting());
}

QString ConstText(QStringView key, const QString& english) {
  return Translator().Translate(u"Consts", key, english);
}

// Drops a trailing separator of a menu or tool bar.
void DropTrailingSeparator(QWidget* owner) {
  const QList<QAction*> actions = owner->actions();
  if (!actions.isEmpty() && actions.back()->isSeparator())
    owner->removeAction(actions.back());
}

bool EndsWithSeparatorOrEmpty(const QWidget* owner) {
  const QList<QAction*> actions = owner->actions();
  return actions.isEmpty() || actions.back()->isSeparator();
}

// A menu caption without its hot-key marks ("&&" stands for "&").
QString WithoutHotkey(const QString& caption) {
  QString text;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size())
      ++i;
    text += caption[i];
  }
  return text;
}

// Shows a separator only between two visible entries (none leading, trailing or doubled) and
// a submenu only when an entry of it is visible; whether any entry of `actions` is visible.
bool CollapseEntries(const QList<QAction*>& actions) {
  bool anyVisible = false;
  QAction* pending = nullptr; // a separator after a visible entry, shown if one follows
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      action->setVisible(false);
      if (anyVisible && !pending)
        pending = action;
      continue;
    }
    if (QMenu* sub = action->menu(); sub && !sub->property("tt.filledOnShow").toBool())
      action->setVisible(CollapseEntries(sub->actions()));
    if (!action->isVisible())
      continue;
    if (pending)
      pending->setVisible(true);
    pending = nullptr;
    anyVisible = true;
  }
  return anyVisible;
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
  Qt::KeyboardModifiers modifiers;
  if (shift & ssShift)
    modifiers |= Qt::ShiftModifier;
  if (shift & ssAlt)
    modifiers |= Qt::AltModifier;
  if (shift & ssCtrl)
    modifiers |= Qt::ControlModifier;
  return modifiers;
}

// The hourglass cursor while it lives, when asked for.
class THourglass {
 public:
  explicit THourglass(bool shown) : fShown(shown) {
    if (fShown)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~THourglass() {
    if (fShown)
      QApplication::restoreOverrideCursor();
  }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  bool fShown;
};

} // namespace

// ---- TIndicatorLabel

TIndicatorLabel::TIndicatorLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
  setAutoFillBackground(true);
  setAlignment(Qt::AlignCenter);
  setMargin(2);
}

void TIndicatorLabel::SetColors(const TIndicatorColors& colors) {
  fColors = colors;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(colors.Fill));
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colors.Text));
  setPalette(palette);
}

void TIndicatorLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnClick)
    OnClick();
  QLabel::mousePressEvent(event);
}

void TIndicatorLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Not passed on: the base would take the double click for another press.
  if (event->button() == Qt::LeftButton && OnDoubleClick) {
    OnDoubleClick();
    event->accept();
    return;
  }
  QLabel::mouseDoubleClickEvent(event);
}

// A bar of the window (a toolbar, the sheet bar or the status bar) as the toolbar manager
// sees it: its caption is the bar's title, its name the bar's object name.
class TViewToolbar : public IToolbar {
 public:
  explicit TViewToolbar(QWidget* bar) : fBar(bar) {}
  QString ToolbarCaption() const override { return fBar->windowTitle(); }
  QString ToolbarName() const override { return fBar->objectName(); }
  QWidget* Bar() const { return fBar; }

 private:
  QWidget* fBar;
};

// The main window's say on links from its firm master: the firm of the source's current
// record must be one the firm filter may take.
class TMainFirmMasterCheck : public IFirmMasterCheck {
 public:
  explicit TMainFirmMasterCheck(TfmBaseMain& core) : fCore(core) {}
  bool IsFirmMaster(const TMasterPeer* master) const override {
    return master != nullptr && master == fCore.FirmMaster();
  }
  bool AcceptsFirmLink(TRvsRecord* record) const override {
    return record != nullptr && fCore.FirmAcceptedForFilter(record);
  }

 private:
  TfmBaseMain& fCore;
};

// ---- TfmBaseMainView

TfmBaseMainView::TfmBaseMainView(QWidget* parent)
    : QMainWindow(parent), fFormat(FormatSettings::fromLocale()), fDesktop(new QWidget(this)) {
  setObjectName(QStringLiteral("fmBaseMain"));
  fDesktop->setObjectName(QStringLiteral("Desktop"));
  fDesktop->setAutoFillBackground(true);
  QPalette palette = fDesktop->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(0xFFF5F5F5));
  fDesktop->setPalette(palette);
  setCentralWidget(fDesktop);
  fCurtain = std::make_unique<TMDIBusyCurtain>(fDesktop);
  BuildStatusBar();
  fClock.setSingleShot(true);
  connect(&fClock, &QTimer::timeout, this, [this] { ClockTick(); });
  qApp->installEventFilter(this);
  // Dialogs and message boxes without a parent of their own centre on this window.
  SetMainForm(this);
}

TfmBaseMainView::~TfmBaseMainView() {
  // A splash still up goes without letting the core go on.
  if (fSplash) {
    fSplash->OnClosed = nullptr;
    delete fSplash.data();
  }
  if (MainForm() == this)
    SetMainForm(nullptr);
  // The logon dialog is this window's; nothing asks this window for anything once it goes.
  FreeKQLogonDialog();
  if (fCore) {
    TLogonHost& host = LogonHost();
    host.MainForm = nullptr;
    host.HelpSupportCaption = nullptr;
    host.Preferences = nullptr;
    host.LimitPasswordLength = nullptr;
  }
  ReleaseConnectionDialogs();
  // Table windows opened from now on link and refresh without this window.
  if (fFirmMasterCheck) {
    TfrBaseBrowse::SetRelationsManager(nullptr);
    TfrBaseBrowse::SetFirmMasterCheck(nullptr);
    TfrBaseBrowse::SetRefreshAction(nullptr);
  }
  // The table windows' command images are this window's list: no window shows them after it.
  if (TfrBaseDisplay::ActionImages() == fImages)
    TfrBaseDisplay::SetActionImages(nullptr);
  if (fReportLink) {
    TExceptionReportHook current = SetExceptionReportHook(fReportLink->Previous);
    const auto* ours = current.target<TMainReportHook>();
    // A hook installed after ours chains into it: that one stays, ours only passes on.
    if (!ours || ours->Link != fReportLink)
      SetExceptionReportHook(std::move(current));
    fReportLink->Core = nullptr;
  }
  qApp->removeEventFilter(this);
  fClock.stop();
  // The toolbar's manager goes with the core; nothing may reach the toolbar from it later.
  if (fSheets)
    fSheets->SetManager(nullptr);
}

void TfmBaseMainView::Attach(TfmBaseMain& core) {
  check(fCore == nullptr, "The main window is attached once");
  check(!core.Initialized(), "The main window's core is initialized by its window");
  fCore = &core;
  // The desktop manager asks its host for the sheet bar as soon as it has sheets, so the bar
  // exists before the manager; the back button is its first item.
  fSheets = new TSheetToolBar(core, &fSheetImages, this);
  fSheets->setWindowTitle(QStringLiteral("Sheets"));
  fSheetBack = fSheets->addAction(QStringLiteral("Back"));
  fSheetBack->setObjectName(QStringLiteral("miSheetBack"));
  fSheetBack->setToolTip(QStringLiteral("Back to the previous sheet"));
  connect(fSheetBack, &QAction::triggered, this, [this] {
    if (TMDIManager* manager = fCore->MDIManager(); manager && CanChooseLayer(*manager, sdBack))
      ChooseLayer(*manager, sdBack);
  });
  addToolBar(Qt::TopToolBarArea, fSheets);
  // Shown once a session is open.
  fSheets->hide();
  InstallSheetEditDialog();
  fTotalPageImages = AppendPageImages(fSheetImages, *fImages, fAdditionalPageImages);

  core.initialize();
  BindDesktopCommands();
  fReportLink = std::make_shared<TMainReportLink>();
  fReportLink->Core = &core;
  fReportLink->Previous = SetExceptionReportHook(TMainReportHook{fReportLink});
  TMDIManager* manager = core.MDIManager();
  fSheets->SetManager(manager);
  BuildMenus();
  // The catalogue's short cuts reach its actions from every control of this window, and the
  // idle updates keep its tool bars and short cuts in step with the active child window.
  if (TBaseMainFormActions* catalogue = core.ActionCatalogue())
    RegisterActionList(this, catalogue->Actions());
  SetMainForm(this);
  if (fSignalsButton && core.SignalManager())
    core.SignalManager()->SetUi(fSignalsButton);
  RegisterBars();
  FillToolbarsMenu();
  // Table windows link through this window's relations, ask it about links from its firm
  // master and offer its refresh command.
  TfrBaseBrowse::SetRelationsManager(core.RelationsManager());
  fFirmMasterCheck = std::make_unique<TMainFirmMasterCheck>(core);
  TfrBaseBrowse::SetFirmMasterCheck(fFirmMasterCheck.get());
  TfrBaseBrowse::SetRefreshAction(
      core.ActionCatalogue() ? core.ActionCatalogue()->FindAction(QStringLiteral("RefreshTable"))
                             : nullptr);
  // The table windows' menus and setup pages picture their commands from this window's list
  // (shared, so images added later show too).
  TfrBaseDisplay::SetActionImages(fImages);
  fStatusText->clear();
  UpdateIndicators();
  UpdateTitle(false);
  ClockTick();
  InstallLogonHost();
}

void TfmBaseMainView::InstallLogonHost() {
  TLogonHost& host = LogonHost();
  host.MainForm = [this] { return static_cast<QWidget*>(this); };
  host.HelpSupportCaption = [this] {
    TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
    TCustomAction* action =
        catalogue ? catalogue->FindAction(QStringLiteral("HelpSupport")) : nullptr;
    return action ? action->Caption() : QString();
  };
  host.Preferences = [this](const QString& /*page*/) {
    TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
    if (TCustomAction* action =
            catalogue ? catalogue->FindAction(QStringLiteral("Preferences")) : nullptr)
      action->Execute();
  };
  host.LimitPasswordLength = [this] {
    return fCore && fCore->Edition().Has(ibLimitPasswordLength);
  };
}

void TfmBaseMainView::BindDesktopCommands() {
  TBaseMainFormActions* catalogue = fCore->ActionCatalogue();
  if (!catalogue)
    return;
  const auto bind = [&](const char* name, TActionEvent execute, TActionEvent update = {}) {
    TCustomAction* action = catalogue->FindAction(QString::fromLatin1(name));
    const TMainFormActionInfo* info = catalogue->ActionInfo(QString::fromLatin1(name));
    if (!action || !info)
      return;
    action->OnExecute = std::move(execute);
    fBoundHandlers.insert(info->Handlers.value(QStringLiteral("OnExecute")));
    if (update) {
      action->OnUpdate = std::move(update);
      fBoundHandlers.insert(info->Handlers.value(QStringLiteral("OnUpdate")));
    }
  };
  // The sheet commands need a board, which a session's desktop brings.
  const auto needsBoard = [this](TBasicAction* sender) {
    TMDIManager* manager = fCore->MDIManager();
    if (auto* action = dynamic_cast<TCustomAction*>(sender))
      action->SetEnabled(manager && manager->ActiveBoard());
  };
  bind(
      "NewSheet",
      [this](TBasicAction*) {
        if (TMDIManager* manager = fCore->MDIManager(); manager && manager->ActiveBoard())
          manager->AppendLayer(manager->ActiveBoard(), -1);
      },
      needsBoard);
  bind(
      "SetupSheets",
      [this](TBasicAction*) {
        if (TMDIManager* manager = fCore->MDIManager(); manager && manager->ActiveBoard()) {
          ShowSetupSheets(*manager, fImages.get(), this);
        }
      },
      needsBoard);
  bind("GoToWindow", [this](TBasicAction*) { GoToWindow(); });
  BindConnectionDialogs();
  bind(
      "HelpAbout",
      [this](TBasicAction*) {
        TUlsoManager* ulso = fCore->Ulso();
        const bool online = ulso && fCore->ConnectionState() == mcsConnected;
        ShowAboutDialog(this, AppStringFileInfo(viFileVersion),
                        online ? ulso->Principal()->UserId() : QString());
      },
      [](TBasicAction* sender) {
        if (auto* action = dynamic_cast<TCustomAction*>(sender))
          action->SetEnabled(true);
      });
  // Outside full-screen mode too: the main window goes to the task bar.
  bind("FullScreenMinimize", [this](TBasicAction*) { showMinimized(); });
  // The active window's properties, opened on their "Styles" page.
  bind(
      "SetupStyles", [this](TBasicAction*) { ShowActiveDisplayStyles(fCore->MDIManager()); },
      [this](TBasicAction* sender) {
        if (auto* action = dynamic_cast<TCustomAction*>(sender))
          action->SetEnabled(HasActiveDisplay(fCore->MDIManager()));
      });
}

void TfmBaseMainView::GoToWindow() {
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  TZOLayer* layer = manager ? manager->ActiveLayer() : nullptr;
  if (!layer)
    return;
  TMDIFrame* chosen = ChooseWindow(*manager, layer, fImages.get(), &fSheetImages, this);
  // The window may have closed while the dialog was open.
  for (TZOFrame* open : manager->Frames())
    if (open == chosen)
      manager->SelectFrame(chosen);
}

int TfmBaseMainView::PageImagesCount() {
  return fCore ? fCore->PageImagesCount() : 0;
}

int TfmBaseMainView::IndexToIcon(int index) {
  return fCore ? fCore->IndexToIcon(index) : index;
}

int TfmBaseMainView::IconToIndex(int icon) {
  return fCore ? fCore->IconToIndex(icon) : icon;
}

TCustomAction* TfmBaseMainView::UsableAction(const TMainFormItem& item) const {
  TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
  if (!catalogue || item.Action.isEmpty())
    return nullptr;
  TContainedAction* contained = catalogue->ItemAction(item.Owner, item.Action);
  TCustomAction* action = contained ? contained->AsCustomAction() : nullptr;
  if (!action)
    return nullptr;
  // An action of the catalogue whose command is still to come would do nothing.
  if (item.Owner.isEmpty()) {
    if (const TMainFormActionInfo* info = catalogue->ActionInfo(item.Action)) {
      const QString handler = info->Handlers.value(QStringLiteral("OnExecute"));
      if (!handler.isEmpty() && PendingMainFormHandlers().contains(handler) &&
          !fBoundHandlers.contains(handler))
        return nullptr;
    }
  }
  return action;
}

void TfmBaseMainView::AddMenuItems(QMenu* menu, const std::vector<TMainFormItem>& items) {
  for (const TMainFormItem& item : items) {
    if (!item.Visible)
      continue;
    switch (item.Kind) {
    case ikSeparator:
      if (!EndsWithSeparatorOrEmpty(menu))
        menu->addSeparator();
      break;
    case ikSubmenu: {
      if (item.Name == u"ToolbarsMenu" && !fToolbarsMenu) {
        // Filled with the tool-bar menu's entries once the bars are registered.
        fToolbarsMenu = new QMenu(item.Caption, menu);
        fToolbarsMenu->setObjectName(item.Name);
        // Its entries are decided before the menu holding it collapses its entries, so
        // that it shows only with an entry to show.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateToolbarToggles(); });
        connect(fToolbarsMenu, &QMenu::aboutToShow, this, [this] { UpdateToolbarToggles(); });
        menu->addMenu(fToolbarsMenu);
        break;
      }
      if (item.Name == u"CheckMark") {
        // Filled from the session's check marks each time it opens.
        auto* marks = new QMenu(item.Caption, menu);
        marks->setObjectName(item.Name);
        connect(marks, &QMenu::aboutToShow, this, [this, marks] { FillCheckMarkMenu(marks); });
        menu->addMenu(marks);
        break;
      }
      if (item.Items.empty())
        break; // filled at run time by commands still to come
      auto* sub = new QMenu(item.Caption, menu);
      sub->setObjectName(item.Name);
      AddMenuItems(sub, item.Items);
      DropTrailingSeparator(sub);
      if (sub->isEmpty()) {
        delete sub;
        break;
      }
      ActionUpdater::WatchMenu(sub);
      connect(sub, &QMenu::aboutToShow, sub, [sub] { CollapseEntries(sub->actions()); });
      menu->addMenu(sub);
      break;
    }
    case ikAction:
      if (TCustomAction* action = UsableAction(item)) {
        QAction* entry = ActionLink::CreateAction(action, menu);
        if (!item.Name.isEmpty())
          entry->setObjectName(item.Name);
        menu->addAction(entry);
      }
      break;
    case ikToggle:
      AddToggle(menu, item, item.Caption);
      break;
    case ikPlaceholder:
    case ikControl:
      break;
    }
  }
}

void TfmBaseMainView::FillCheckMarkMenu(QMenu* menu) {
  menu->clear();
  if (!fCore)
    return;
  for (const TCheckMarkEntry& mark : CheckMarkEntries(fCore->MainStore())) {
    if (mark.SeparatorBefore)
      menu->addSeparator();
    QAction* entry = menu->addAction(mark.Caption);
    entry->setData(mark.Tag);
    connect(entry, &QAction::triggered, this, [this, tag = mark.Tag] {
      if (!fCore)
        return;
      // Many marked records take a while.
      const IRvsBrowser* browser = fCore->GetActiveBrowser();
      const bool bulk = browser && browser->GetSelection() && browser->GetSelection()->Count() > 0;
      const THourglass hourglass(bulk);
      const int marked = MarkWithCheckMark(*fCore, tag);
      TMDIManager* manager = fCore->MDIManager();
      if (auto* browse = manager ? dynamic_cast<TfrBaseBrowse*>(manager->ActiveChild()) : nullptr;
          browse && marked > 0)
        browse->ShowCheckMarkColumn();
    });
  }
}

void TfmBaseMainView::FocusBrowserRecord(IRvsBrowser* browser, TRvsRecord* record) {
  auto* browse = dynamic_cast<TfrBaseBrowse*>(browser);
  if (!browse || !browse->Grid || !record)
    return;
  TCustomRvsGrid& grid = browse->Grid->DataGrid();
  TRvsView* view = grid.Model().ActualView();
  const int row = view ? view->IndexOf(record) : -1;
  if (row >= 0)
    grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, 0);
}

QWidget* TfmBaseMainView::BarNamed(const QString& name) const {
  for (QToolBar* bar : fToolbars)
    if (bar->objectName() == name)
      return bar;
  if (fSheets && fSheets->objectName() == name)
    return fSheets;
  QStatusBar* status = statusBar();
  return status->objectName() == name ? status : nullptr;
}

QAction* TfmBaseMainView::AddToggle(QMenu* menu, const TMainFormItem& item,
                                    const QString& caption) {
  if (item.Toolbar.isEmpty())
    return nullptr;
  // The bar is looked up when used: tool bars are built after the menus.
  auto* entry = new QAction(caption, menu);
  if (!item.Name.isEmpty())
    entry->setObjectName(item.Name);
  entry->setCheckable(true);
  entry->setProperty("tt.toolbar", item.Toolbar);
  connect(entry, &QAction::triggered, this, [this, entry](bool checked) {
    if (QWidget* bar = BarNamed(entry->property("tt.toolbar").toString()))
      bar->setVisible(checked);
  });
  // The check mark follows the bar whenever the menu opens.
  connect(menu, &QMenu::aboutToShow, entry, [this, entry] {
    QWidget* bar = BarNamed(entry->property("tt.toolbar").toString());
    entry->setChecked(bar && !bar->isHidden());
  });
  menu->addAction(entry);
  return entry;
}

void TfmBaseMainView::FillToolbarsMenu() {
  TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
  if (!fToolbarsMenu || !catalogue)
    return;
  fToolbarsMenu->clear();
  fToolbarToggles.clear();
  for (const TMainFormMenu& popup : catalogue->Popups()) {
    if (popup.Name != u"ToolbarPopup")
      continue;
    for (const TMainFormItem& item : popup.Items) {
      if (!item.Visible)
        continue;
      if (item.Kind == ikSeparator) {
        if (!EndsWithSeparatorOrEmpty(fToolbarsMenu))
          fToolbarsMenu->addSeparator();
        continue;
      }
      if (item.Kind == ikAction) {
        if (TCustomAction* action = UsableAction(item))
          fToolbarsMenu->addAction(ActionLink::CreateAction(action, fToolbarsMenu));
        continue;
      }
      if (item.Kind != ikToggle)
        continue;
      // An entry stands for an existing bar only, under the caption it is registered with.
      const IToolbar* registered = RegisteredToolbar(item.Toolbar);
      if (!BarNamed(item.Toolbar) || !registered)
        continue;
      fToolbarToggles.push_back(
          AddToggle(fToolbarsMenu, item, fCore->ToolbarManager()->ToolbarCaption(registered)));
    }
  }
  DropTrailingSeparator(fToolbarsMenu);
}

void TfmBaseMainView::UpdateToolbarToggles() {
  const bool sheetsShown = fSheets && !fSheets->isHidden();
  for (QAction* toggle : fToolbarToggles) {
    const QString name = toggle->property("tt.toolbar").toString();
    QWidget* bar = BarNamed(name);
    toggle->setVisible(bar && fCore->ToolbarToggleVisible(name, bar->isEnabled(), sheetsShown));
  }
  CollapseEntries(fToolbarsMenu->actions());
}

void TfmBaseMainView::AddToolbarItems(QToolBar* bar, const std::vector<TMainFormItem>& items) {
  for (const TMainFormItem& item : items) {
    if (!item.Visible)
      continue;
    if (item.Kind == ikSeparator) {
      if (!EndsWithSeparatorOrEmpty(bar))
        bar->addSeparator();
    } else if (item.Kind == ikAction) {
      if (TCustomAction* action = UsableAction(item)) {
        QAction* entry = ActionLink::CreateAction(action, bar);
        if (!item.Name.isEmpty())
          entry->setObjectName(item.Name);
        bar->addAction(entry);
      }
    } else if (item.Kind == ikControl && item.Name == u"SignalsMenu" && !fSignalsButton) {
      fSignalsButton = new TSignalsButton(*fCore, item.Caption, bar);
      fSignalsButton->SetImages(&*fImages);
      bar->addWidget(fSignalsButton);
    }
  }
}

void TfmBaseMainView::BuildMenus() {
  // The catalogue's menus in its order; its Window menu gets the window's own list of windows
  // behind its items (last when the catalogue has none). Menus left without items are left
  // out.
  // The sheet bar exists before the language is chosen: its texts are set now.
  fSheetBack->setText(
      Translator().Translate(u"BaseMain", u"miSheetBack.Caption", QStringLiteral("Back")));
  fSheetBack->setToolTip(Translator().Translate(u"BaseMain", u"miSheetBack.Hint",
                                                QStringLiteral("Back to the previous sheet")));
  if (TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr) {
    if (const TMainFormToolbar* sheets = catalogue->FindToolbar(QStringLiteral("SheetsToolbar"));
        sheets && !sheets->Caption.isEmpty())
      fSheets->setWindowTitle(sheets->Caption);
    for (const TMainFormItem& top : catalogue->MainMenu().Items) {
      if (top.Kind != ikSubmenu || !top.Visible)
        continue;
      if (top.Name == u"WinMenu") {
        BuildWindowMenu(&top);
        continue;
      }
      auto* menu = new QMenu(top.Caption, menuBar());
      menu->setObjectName(top.Name);
      AddMenuItems(menu, top.Items);
      DropTrailingSeparator(menu);
      if (menu->isEmpty()) {
        delete menu;
        continue;
      }
      ActionUpdater::WatchMenu(menu);
      connect(menu, &QMenu::aboutToShow, menu, [menu] { CollapseEntries(menu->actions()); });
      menuBar()->addMenu(menu);
    }
    for (const TMainFormToolbar& description : catalogue->Toolbars()) {
      // The firm filter's bar holds controls over the window's firm filter.
      if (description.Name == u"FirmFilterToolbar" && fCore->FirmFilter()) {
        fFirmFilterBar = new TFirmFilterBar(*fCore->FirmFilter(), description.Caption, this);
        addToolBar(Qt::BottomToolBarArea, fFirmFilterBar);
        fFirmFilterBar->setVisible(description.Visible);
        fToolbars.push_back(fFirmFilterBar);
        continue;
      }
      auto* bar = new QToolBar(description.Caption, this);
      bar->setObjectName(description.Name);
      AddToolbarItems(bar, description.Items);
      DropTrailingSeparator(bar);
      if (bar->actions().isEmpty()) {
        delete bar;
        continue;
      }
      addToolBar(description.Dock == u"dkBottom" ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar);
      bar->setVisible(description.Visible);
      fToolbars.push_back(bar);
    }
  }
  if (!fWindowMenu)
    BuildWindowMenu(nullptr);
}

void TfmBaseMainView::BuildWindowMenu(const TMainFormItem* menu) {
  const std::vector<TMainFormItem>* items = menu ? &menu->Items : nullptr;
  fWindowMenu = menuBar()->addMenu(menu && !menu->Caption.isEmpty() ? menu->Caption
                                                                    : QStringLiteral("&Window"));
  fWindowMenu->setObjectName(QStringLiteral("WindowMenu"));
  // Filled each time it opens: never left out for being empty.
  fWindowMenu->setProperty("tt.filledOnShow", true);
  const auto addMoveToSheet = [this](const QString& caption) {
    fMoveToSheet =
        fWindowMenu->addMenu(caption.isEmpty() ? QStringLiteral("&Move to Sheet") : caption);
    fMoveToSheet->setObjectName(QStringLiteral("MoveToSheet"));
    fMoveToSheet->setProperty("tt.filledOnShow", true);
    connect(fMoveToSheet, &QMenu::aboutToShow, this,
            [this] { PopulateMoveToSheetMenu(fMoveToSheet); });
  };
  if (items)
    for (const TMainFormItem& item : *items) {
      if (!item.Visible)
        continue;
      if (item.Kind == ikSubmenu && item.Name == u"MoveToSheet")
        addMoveToSheet(item.Caption);
      else if (item.Kind != ikSeparator || item.Name != u"miLastWindowMenuItem")
        AddMenuItems(fWindowMenu, {item});
    }
  if (!fMoveToSheet)
    addMoveToSheet(QString());
  // The list of windows and dialogs follows the catalogue's items.
  fLastWindowMenuItem = fWindowMenu->addSeparator();
  fLastWindowMenuItem->setObjectName(QStringLiteral("miLastWindowMenuItem"));
  fLastWindowMenuItem->setVisible(false);
  ActionUpdater::WatchMenu(fWindowMenu);
  connect(fWindowMenu, &QMenu::aboutToShow, this, [this] { PopulateWindowMenu(); });
}

void TfmBaseMainView::RegisterBars() {
  std::vector<QWidget*> bars(fToolbars.begin(), fToolbars.end());
  bars.push_back(fSheets);
  bars.push_back(statusBar());
  fCore->RegisterToolbars([this, bars](const QString& name) -> const IToolbar* {
    for (QWidget* bar : bars)
      if (bar && bar->objectName() == name) {
        for (const auto& known : fRegisteredBars)
          if (known->Bar() == bar)
            return known.get();
        return fRegisteredBars.emplace_back(std::make_unique<TViewToolbar>(bar)).get();
      }
    return nullptr;
  });
}

const IToolbar* TfmBaseMainView::RegisteredToolbar(const QString& name) const {
  for (const auto& bar : fRegisteredBars)
    if (bar->ToolbarName() == name)
      return bar.get();
  return nullptr;
}

void TfmBaseMainView::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusToolbar"));
  bar->setWindowTitle(QStringLiteral("Status Bar"));
  bar->setSizeGripEnabled(false);
  fStatusText = new QLabel(bar);
  fStatusText->setObjectName(QStringLiteral("StatusText"));
  bar->addWidget(fStatusText, 1);
  fProgressBar = new QProgressBar(bar);
  fProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  fProgressBar->setMaximumWidth(160);
  fProgressBar->hide();
  bar->addWidget(fProgressBar);
  fSysTime = new TIndicatorLabel(QString(), bar);
  fSysTime->setObjectName(QStringLiteral("SysTime"));
  fSysTime->setMinimumWidth(90);
  fSysTime->OnClick = [this] {
    fSysTimeClick = SteadyClock().NowMs();
    UpdateSystemClock();
  };
  fSysTime->OnDoubleClick = [this] {
    fSysTimeClick.reset();
    UpdateSystemClock();
    if (fCore && fCore->SessionIsOpen() && fCore->Ulso())
      ShowServerInfo(fCore->Ulso()->Principal());
  };
  bar->addPermanentWidget(fSysTime);
  fSecondaryState = new TIndicatorLabel(QStringLiteral("RE"), bar);
  fSecondaryState->setObjectName(QStringLiteral("SecondaryState"));
  // Never narrower than its caption with the label's margins in the bar's font.
  fSecondaryState->setMinimumWidth(
      std::max(32, fSecondaryState->fontMetrics().horizontalAdvance(fSecondaryState->text()) +
                       2 * fSecondaryState->margin()));
  fSecondaryState->OnDoubleClick = [this] {
    if (fCore && fCore->SessionIsOpen() && fCore->Ulso())
      ShowServerInfo(fCore->Ulso()->Secondary());
  };
  bar->addPermanentWidget(fSecondaryState);
  // The bar leaves nothing after its last panel: the gap its panels have between them keeps
  // the clearing indicator off the window's edge, where it looks cut.
  bar->setContentsMargins(0, 0, kStatusPanelGap, 0);
  fSysTime->SetColors(IndicatorColors(mcsDisconnected, false, false));
  fSecondaryState->SetColors(IndicatorColors(mcsDisconnected, false, false));
}

void TfmBaseMainView::SetTitleParts(std::vector<TTitleConstant> constants,
                                    const QString& appTitle) {
  fTitleConstants = std::move(constants);
  fAppTitle = appTitle;
}

void TfmBaseMainView::UpdateTitle(bool withUser) {
  TTitleValues values;
  if (fCore && fCore->Ulso()) {
    TJxtClient* principal = fCore->Ulso()->Principal();
    values.UserId = principal->UserId();
    values.UserName = principal->UserName();
    values.ProfileName = fCore->LastLogon().Profile;
    values.MarketName = MarketTypeText(fCore->CurrentMarket());
  }
  values.UserRole = AccessManager().UserRoleSafe();
  if (const TUserRole* role = AccessManager().Roles().Find(values.UserRole))
    if (!role->Description.isEmpty())
      values.UserRole = role->Description;
  const QString appTitle = fAppTitle.isEmpty() ? QCoreApplication::applicationName() : fAppTitle;
  // Test or production data while a session is open, as the trading system reports it.
  TCaptionSuffixFacts facts;
  facts.SessionOpen = withUser;
  facts.TestBuild = IsTestVersion();
  facts.TestSystem = IsTestSystem();
  facts.Demo = IsDemoMode();
  facts.Offline = fCore && fCore->OfflineMode();
  const QString title =
      ComposeTitle(fTitleConstants, values, withUser, appTitle, CaptionSuffix(facts));
  setWindowTitle(title);
}

void TfmBaseMainView::UpdateIndicators() {
  TUlsoManager* ulso = fCore ? fCore->Ulso() : nullptr;
  fSysTime->SetColors(ClientColors(ulso ? ulso->Principal() : nullptr));
  fSecondaryState->SetColors(ClientColors(ulso ? ulso->Secondary() : nullptr));
  // The clearing engine's indicator only for sessions with both engines: once the trading
  // engine is connected that is exactly while the clearing engine is enabled.
  fSecondaryState->setVisible(fCore && fCore->Environment().ClearingEnabled);
}

uint32_t TfmBaseMainView::UpdateSystemClock() {
  TServerClockInput input;
  if (TUlsoManager* ulso = fCore ? fCore->Ulso() : nullptr) {
    input.ServerTime = ulso->SystemDateTime();
    input.RateDate = ulso->Principal()->SystemDateTime().RateDate();
    input.TradeSessionDate = ulso->TradeSessionDate();
  }
  input.ClickMs = fSysTimeClick;
  input.NowMs = SteadyClock().NowMs();
  const TServerClockText text = ServerClockText(input, fFormat);
  fSysTime->setToolTip(text.Hint);
  fSysTime->setText(text.Caption);
  // Queued table loads are retried once per second of server time.
  if (text.TimeText != fSysTimeCaption) {
    fSysTimeCaption = text.TimeText;
    if (fCore)
      fCore->ServerSecondPassed();
  }
  return text.Milliseconds;
}

void TfmBaseMainView::ClockTick() {
  const uint32_t milliseconds = UpdateSystemClock();
  UpdateIndicators();
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  fSheetBack->setEnabled(manager && CanChooseLayer(*manager, sdBack));
  // The next tick falls on the server clock's next whole or half second.
  const int next = milliseconds == 0 ? kClockIntervalMs
                                     : kClockIntervalMs - int(milliseconds % kClockIntervalMs);
  fClock.start(next);
}

bool TfmBaseMainView::AskLogon(TConnectLogon& logon) {
  TLogonAnswers answers;
  if (!AskKQLogon(answers, [this](const QString& error) { ShowError(error); }))
    return false;
  WipeSecret(logon.Password);
  logon.User = std::move(answers.User);
  logon.Password = std::move(answers.Password);
  if (!answers.Profile.isEmpty())
    logon.Profile = std::move(answers.Profile);
  logon.NoCache = answers.NoCache;
  logon.NoLayout = answers.NoLayout;
  logon.TurnOnLogging = answers.TurnOnLogging;
  logon.OfflinePath = std::move(answers.OfflinePath);
  logon.InterfaceID = std::move(answers.InterfaceID);
  logon.RiskIfaceID = std::move(answers.RiskIfaceID);
  return true;
}

void TfmBaseMainView::LogonSucceeded() {
  FreeKQLogonDialog();
}

void TfmBaseMainView::ShowError(const QString& message) {
  TaskMessageDlg(message, zoError, {mrOk});
}

void TfmBaseMainView::ShowTaskError(const QString& caption, const QString& text,
                                    const QString& details) {
  std::unique_ptr<TDialogParameter> more;
  if (!details.isEmpty())
    more = std::make_unique<TdpMemo>(details, true);
  ShowTaskDialogEx(this, caption, QString(), {mrOk}, QStringList(), nullptr, std::move(more), text,
                   QString(), zoError, nullptr, 0, mrOk);
}

void TfmBaseMainView::ShowStatusText(const QString& text) {
  fStatusText->setText(text);
}

void TfmBaseMainView::ShowProgressBar(const TIndicatorBar& bar) {
  fProgressBar->setRange(bar.Minimum, std::max(bar.Minimum, bar.Maximum));
  fProgressBar->setValue(std::clamp(bar.Value, bar.Minimum, std::max(bar.Minimum, bar.Maximum)));
  fProgressBar->setVisible(bar.Visible);
}

bool TfmBaseMainView::ShowSplash(int visibleMs, const std::function<void()>& closed) {
  auto* splash = new TfmSplash(nullptr, QCoreApplication::applicationName(),
                               QStringLiteral("SplashImage"), QStringLiteral("SplashMask"));
  fSplash = splash;
  // The main window is the active one again once the splash has gone, for the logon.
  splash->OnClosed = [this, closed] {
    if (isVisible())
      activateWindow();
    closed();
  };
  splash->show();
  HideSplash(visibleMs);
  return true;
}

bool TfmBaseMainView::ConfirmQuit(bool& dontAskAgain) {
  bool checked = false;
  const int32_t answer = ShowTaskDialog(
      this, ConstText(u"ConfirmQuit", QStringLiteral("Are you sure you want to quit?")),
      zoConfirmation, {mrYes, mrNo}, 0, mrNo, &checked);
  dontAskAgain = checked;
  return answer == mrYes;
}

bool TfmBaseMainView::ChangePassword() {
  if (!fCore || !fCore->Ulso())
    return false;
  return ExecuteChangePassword(*fCore);
}

void TfmBaseMainView::SessionClosed(bool abnormal) {
  (void)abnormal;
  // The images the session's sheets added go with it.
  TrimPageImages(fSheetImages, fTotalPageImages);
  fSheets->hide();
  UpdateIndicators();
  UpdateTitle(false);
}

void TfmBaseMainView::ShowConnectionState(TTarvoClientState state) {
  fStatusText->clear();
  UpdateIndicators();
  if (state == mcsDisconnected)
    UpdateTitle(false);
}

void TfmBaseMainView::ActionRightsChanged() {
  TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
  if (!catalogue)
    return;
  // Only the rights' part of the update pass: the actions' own handlers run when their
  // menus open, and may need what the session has not loaded yet.
  TActionList* actions = catalogue->Actions();
  for (int i = 0; i < actions->ActionCount(); ++i) {
    bool handled = false;
    fCore->ActionRights().Update(actions->Actions(i), handled);
    // Menus are left out by the rights alone: a permitted command counts as shown, whatever an
    // earlier update pass made of it (one under a modal dialog, say); its own handler decides
    // again on the next pass and when its menu opens.
    if (TCustomAction* custom = actions->Actions(i)->AsCustomAction(); custom && !handled)
      custom->SetVisible(true);
  }
  CollapseEntries(menuBar()->actions());
  const TMenuRights& menus = fCore->ActionRights().Menus();
  for (QAction* top : menuBar()->actions())
    if (top->menu() && !menus.Allows(top->menu()->objectName()))
      top->setVisible(false);
  for (QToolBar* bar : fToolbars)
    CollapseEntries(bar->actions());
  // The firm filter is for the users whose rights give them its command.
  if (fFirmFilterBar)
    if (TCustomAction* byFirm = catalogue->FindAction(QStringLiteral("FilterByFirm")))
      fFirmFilterBar->setVisible(byFirm->Visible());
}

void TfmBaseMainView::ShowClearingState(const TTarvoJob& job) {
  // The headline and, below it, the reason.
  QStringList lines;
  for (const QString& line : {job.ErrorClass(), job.ErrorMsg()})
    if (!line.isEmpty() && !lines.contains(line))
      lines << line;
  fClearingResult = lines.join(u'\n');
  UpdateIndicators();
  UpdateClearingHint();
}

void TfmBaseMainView::ShowClearingSignal(const QString& signal) {
  fClearingSignal = signal;
  UpdateClearingHint();
}

void TfmBaseMainView::UpdateClearingHint() {
  QStringList lines;
  if (!fClearingResult.isEmpty())
    lines << fClearingResult;
  if (!fClearingSignal.isEmpty()) {
    TBaseMainFormActions* catalogue = fCore ? fCore->ActionCatalogue() : nullptr;
    TCustomAction* action = catalogue ? catalogue->FindAction(fClearingSignal) : nullptr;
    const QString caption = action ? WithoutHotkey(action->Caption()) : fClearingSignal;
    if (!lines.contains(caption))
      lines << caption;
  }
  fSecondaryState->setToolTip(lines.join(u'\n'));
}

void TfmBaseMainView::RemindUpdate() {
  if (fUpdater)
    fUpdater->RemindAboutUpdate(false);
}

void TfmBaseMainView::ShowDesktopName(bool saveMode) {
  if (!fCore)
    return;
  TTarvoOpenDialog open;
  TTarvoSaveDialog save;
  DesktopLoadExecute(*fCore, *SettingsManager()->Layouts(), saveMode, open, save);
}

bool TfmBaseMainView::ImportDefaultLayout(const QString& initialDir) {
  if (!fCore)
    return false;
  TTarvoOpenDialog open;
  return ImportLayout(fCore->DesktopFile(), open, nullptr, initialDir);
}

void TfmBaseMainView::DesktopRead() {
  UpdateSystemClock();
  UpdateIndicators();
  UpdateTitle(fCore && fCore->SessionIsOpen());
  if (fCore)
    fCore->TrackRoleAndMarket(false);
}

void TfmBaseMainView::SetFormColor(uint32_t color) {
  QPalette palette = fDesktop->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(color));
  fDesktop->setPalette(palette);
}

void TfmBaseMainView::SaveDialogPositions(TXmlNode element) {
  SaveDesktopDialogs(element);
}

void TfmBaseMainView::SessionOpened() {
  fSheets->show();
  UpdateTitle(true);
}

void TfmBaseMainView::CloseWindow() {
  fCloseAllowed = true;
  if (!fInCloseEvent)
    close();
}

void TfmBaseMainView::closeEvent(QCloseEvent* event) {
  if (fCloseAllowed || !fCore) {
    event->accept();
    return;
  }
  fInCloseEvent = true;
  fCore->Quit();
  fInCloseEvent = false;
  if (fCloseAllowed)
    event->accept();
  else
    event->ignore();
}

void TfmBaseMainView::setVisible(bool visible) {
  if (visible && !isVisible() && !testAttribute(Qt::WA_Resized) && !isMaximized() &&
      !isFullScreen())
    if (const QScreen* display = screen())
      setGeometry(display->availableGeometry());
  QMainWindow::setVisible(visible);
}

void TfmBaseMainView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The core acts on the first showing only.
  if (fCore)
    fCore->FormShowingChanged(true);
}

std::unique_ptr<IMDIPanel> TfmBaseMainView::CreateBoardPanel() {
  return TMDIPanel::CreateOn(fDesktop);
}

IMDISheetBar* TfmBaseMainView::SheetBar() {
  return fSheets;
}

void TfmBaseMainView::SetDesktopBusy(bool busy) {
  fCurtain->SetBusy(busy);
}

bool TfmBaseMainView::SheetKey(int key, Qt::KeyboardModifiers modifiers) {
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  return manager && SheetDialogKey(*manager, key, modifiers);
}

bool TfmBaseMainView::DispatchDialogKey(const KeyInput& key) {
  // Virtual keys of the digits are their characters, as Qt's key codes are.
  return key.vk != 0 && SheetKey(key.vk, ModifiersOf(key.shift));
}

bool TfmBaseMainView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    // Transaction dialogs are seen as they open, in that order, so that the session timer's
    // check of the Window menu never walks every widget of the program.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow() && widget->property(kTransactionDialogProperty).toBool() &&
        std::find(fSeenDialogs.begin(), fSeenDialogs.end(), widget) == fSeenDialogs.end())
      fSeenDialogs.emplace_back(widget);
  }
  if (event->type() != QEvent::KeyPress)
    return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!(key->modifiers() & Qt::AltModifier) || key->key() < Qt::Key_0 || key->key() > Qt::Key_9)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this)
    return false;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
    return false;
  // Alt+0 is the window list's, through its command (which may be disabled or hidden).
  if (key->key() == Qt::Key_0) {
    if (key->modifiers() != Qt::AltModifier || !fCore || !fCore->ActionCatalogue())
      return false;
    TCustomAction* goTo = fCore->ActionCatalogue()->FindAction(QStringLiteral("GoToWindow"));
    return goTo && goTo->Execute();
  }
  return SheetKey(key->key(), key->modifiers());
}

void TfmBaseMainView::PopulateWindowMenu() {
  if (fCore)
    fCore->UpdateWindowActionStates();
  // The catalogue's entries above the list: separators only between visible ones.
  QList<QAction*> fixed;
  for (QAction* action : fWindowMenu->actions()) {
    if (action == fLastWindowMenuItem)
      break;
    fixed << action;
  }
  CollapseEntries(fixed);
  UpdateWinMenu(true);
}

void TfmBaseMainView::FreeWindowMenuItems() {
  fWinMenuContent.reset();
  if (!fWindowMenu || !fLastWindowMenuItem)
    return;
  const QList<QAction*> actions = fWindowMenu->actions();
  const qsizetype last = actions.indexOf(fLastWindowMenuItem);
  // Later: an item's own click may be what led here.
  for (qsizetype i = actions.size() - 1; i > last; --i) {
    fWindowMenu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  fLastWindowMenuItem->setVisible(false);
}

std::vector<QWidget*> TfmBaseMainView::OpenTransactionDialogs() {
  if (fModalDialogs)
    return {};
  // A dialog closed since drops out; one shown again comes back as the latest.
  fSeenDialogs.erase(std::remove_if(fSeenDialogs.begin(), fSeenDialogs.end(),
                                    [](const QPointer<QWidget>& seen) {
                                      return !seen || !seen->isVisible() ||
                                             !seen->property(kTransactionDialogProperty).toBool();
                                    }),
                     fSeenDialogs.end());
  std::vector<QWidget*> open;
  for (auto it = fSeenDialogs.rbegin(); it != fSeenDialogs.rend(); ++it)
    open.push_back(it->data());
  return open;
}

void TfmBaseMainView::UpdateWinMenu(bool force) {
  if (!fWindowMenu || !fLastWindowMenuItem)
    return;
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  const std::vector<TWindowMenuEntry> windows =
      manager ? WindowMenuEntries(*manager) : std::vector<TWindowMenuEntry>();
  const std::vector<QWidget*> dialogs = OpenTransactionDialogs();
  TWinMenuContent content;
  content.Windows.reserve(windows.size());
  for (const TWindowMenuEntry& entry : windows)
    content.Windows.push_back(
        {int(entry.Kind), entry.Checked, entry.OnTop, entry.Frame, entry.Text});
  for (QWidget* dialog : dialogs)
    content.Dialogs.push_back({dialog, dialog->windowTitle()});
  if (!force && fWinMenuContent && content == *fWinMenuContent)
    return;
  FreeWindowMenuItems();
  fWinMenuContent = std::move(content);
  for (const TWindowMenuEntry& entry : windows) {
    if (entry.Kind == TWindowMenuEntry::Window) {
      QAction* item = fWindowMenu->addAction(entry.Text);
      item->setCheckable(entry.Checked);
      item->setChecked(entry.Checked);
      // QMenu has no text colour per item: the on-top sheet's windows are set in italics.
      if (entry.OnTop)
        item->setFont([&] {
          QFont font = item->font();
          font.setItalic(true);
          return font;
        }());
      TMDIFrame* frame = entry.Frame;
      connect(item, &QAction::triggered, this, [this, frame] {
        if (TMDIManager* current = fCore->MDIManager())
          for (TZOFrame* open : current->Frames())
            if (open == frame)
              current->SelectFrame(frame);
      });
    } else {
      // Both open the window list; the last entry is the Go to Window command itself.
      TCustomAction* goTo = fCore->ActionCatalogue()
                                ? fCore->ActionCatalogue()->FindAction(QStringLiteral("GoToWindow"))
                                : nullptr;
      QAction* item = nullptr;
      if (entry.Kind == TWindowMenuEntry::GoToWindow && goTo) {
        item = ActionLink::CreateAction(goTo, fWindowMenu);
        fWindowMenu->addAction(item);
      } else {
        item = fWindowMenu->addAction(entry.Kind == TWindowMenuEntry::OtherWindows
                                          ? entry.Text
                                          : QStringLiteral("&Go to Window..."));
        connect(item, &QAction::triggered, this, [this] { GoToWindow(); });
      }
      item->setCheckable(entry.Checked);
      item->setChecked(entry.Checked);
    }
  }
  if (!dialogs.empty()) {
    fWindowMenu->addSeparator();
    for (QWidget* dialog : dialogs)
      AddDialogMenuItem(dialog);
  }
  fLastWindowMenuItem->setVisible(!windows.empty());
}

QAction* TfmBaseMainView::AddDialogMenuItem(QWidget* form) {
  QAction* item = fWindowMenu->addAction(form->windowTitle());
  const QPointer<QWidget> target(form);
  connect(item, &QAction::triggered, this, [target] {
    // Looked up among the open windows at the click: a dialog closed since the menu was
    // built stays closed.
    if (!target || !QApplication::topLevelWidgets().contains(target.data()) || !target->isVisible())
      return;
    if (target->isMinimized())
      target->showNormal();
    target->raise();
    target->activateWindow();
  });
  return item;
}

bool TfmBaseMainView::IsActiveForm() {
  return isActiveWindow();
}

bool TfmBaseMainView::ActiveColumnFilterable() {
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  const auto* browse = manager ? dynamic_cast<TfrBaseBrowse*>(manager->ActiveChild()) : nullptr;
  return browse && browse->CanFilter(nullptr);
}

void TfmBaseMainView::ShowWindowStates(const TWindowActionStates& states) {
  const auto apply = [](QMenu* menu, const TActionState& state) {
    if (!menu)
      return;
    if (state.Visible)
      menu->menuAction()->setVisible(*state.Visible);
    if (state.Enabled)
      menu->menuAction()->setEnabled(*state.Enabled);
  };
  QMenu* checkMark = menuBar()->findChild<QMenu*>(QStringLiteral("CheckMark"));
  apply(fMoveToSheet, states.MoveToSheet);
  apply(checkMark, states.CheckMark);
  if (!states.FreeWindowItems)
    return;
  if (fMoveToSheet)
    fMoveToSheet->clear();
  if (checkMark)
    checkMark->clear();
  FreeWindowMenuItems();
}

void TfmBaseMainView::TraceReport(const QString& text) {
  qCCritical(lcMainFault).noquote() << TextForLog(text);
}

int TfmBaseMainView::CloseOpenForms(bool closeModal, bool closeOthers) {
  return ::CloseOpenForms(closeModal, closeOthers);
}

std::vector<QObject*> TfmBaseMainView::TopLevelForms() {
  std::vector<QObject*> forms;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this)
      forms.push_back(window);
  return forms;
}

void TfmBaseMainView::RefreshTimedMenus() {
  // Only while the Window menu is open: it is built afresh each time it opens, so the ticks
  // keep an open one in step and cost nothing otherwise.
  if (fWindowMenu && fWindowMenu->isVisible())
    UpdateWinMenu(false);
  // The tool-bar popup's entries follow the session (the firm filter's master comes and goes
  // with it) while the popup is open; it decides them afresh each time it opens.
  if (fCore && fToolbarsMenu && fToolbarsMenu->isVisible())
    UpdateToolbarToggles();
}

void TfmBaseMainView::PopulateMoveToSheetMenu(QMenu* menu) {
  menu->clear();
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  if (!manager)
    return;
  auto* group = new QActionGroup(menu);
  for (const TMoveToSheetEntry& entry : MoveToSheetEntries(*manager)) {
    if (entry.Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* item = menu->addAction(entry.Text);
    if (entry.Layer) {
      item->setCheckable(true);
      item->setChecked(entry.Checked);
      group->addAction(item);
      if (entry.Icon >= 0 && entry.Icon < fSheetImages.Count())
        item->setIcon(fSheetImages.Icon(entry.Icon));
    }
    TMDILayer* layer = entry.Layer;
    connect(item, &QAction::triggered, this, [this, layer] {
      TMDIManager* current = fCore->MDIManager();
      TZOFrame* frame = current ? current->ActiveFrame() : nullptr;
      if (!frame)
        return;
      // The sheet may have gone since the menu was filled.
      if (layer) {
        TMDIBoard* board = current->ActiveBoard();
        bool onBoard = false;
        for (int i = 1; board && i < board->Count(); ++i)
          onBoard = onBoard || board->Item(i) == layer;
        if (!onBoard)
          return;
      }
      current->MoveToLayer(frame, layer);
    });
  }
}
