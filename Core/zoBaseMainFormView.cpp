/*
 * Builds the main window's visible shell around a TfmBaseMain core: status bar, sheet bar, Window
 * menu and the desktop on which board panels are created. The constructor makes the parts that
 * need no core; Attach then connects one core, initializes it and starts the clock. From there a
 * single-shot timer refreshes the time, the indicators and the back button and arms itself again.
 * Closing is a round trip between closeEvent, the core's Quit and CloseWindow, which share two
 * flags. Sheet keys arrive by two routes, the application's event filter and DispatchDialogKey,
 * and meet in SheetKey.
 */
#include "Core/zoBaseMainFormView.h"

#include "Base/TaskDialogs.h"
#include "Core/zoJxt.h"
#include "Core/zoLogonCredentials.h"
#include "Core/zoMDISheetBar.h"
#include "Core/zoMDISheetToolBar.h"
#include "Core/zoMDIViews.h"
#include "Core/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SteadyClock.h"
#include "libraries/TarvoControls/Source/MDI.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>

// Of zoMDILayerEditDialog.h (CoreForms), whose dialog base declares a border style "bsSingle"
// of its own beside the desktop widgets' one: the two headers cannot meet in one file.
void InstallSheetEditDialog();

namespace {

// Upper limit of the clock's wait: the caption is refreshed at least twice a second.
constexpr int kClockIntervalMs = 500;

// A missing client is painted like a disconnected one, so callers can pass null before a session
// manager exists. Stalled and reconnecting are merged into one flag for the colour choice.
TIndicatorColors ClientColors(TJxtClient* client) {
  if (!client)
    return IndicatorColors(mcsDisconnected, false, false);
  TJxtClientStatistics& statistics = client->Statistics();
  return IndicatorColors(client->State(), client->SystemDateTime().GWSlowdown(),
                         statistics.Stalled() || statistics.Reconnecting());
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

} // namespace

// ---- TIndicatorLabel

TIndicatorLabel::TIndicatorLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
  // Without this the label would not paint its Window colour, and the fill set in SetColors would
  // stay invisible.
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
  // The click handler runs before the base class sees the press, and other buttons go to the base
  // alone.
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
  // The curtain is built on fDesktop, so the desktop has to exist by now.
  fCurtain = std::make_unique<TMDIBusyCurtain>(fDesktop);
  BuildStatusBar();
  fClock.setSingleShot(true);
  connect(&fClock, &QTimer::timeout, this, [this] { ClockTick(); });
  // Filters events of the whole application, because a key press goes to the focused child widget
  // and not to this window. eventFilter then sorts out the presses that concern this window.
  qApp->installEventFilter(this);
}

TfmBaseMainView::~TfmBaseMainView() {
  // Taken off first, so that no key press reaches eventFilter while the window is being torn down.
  qApp->removeEventFilter(this);
  fClock.stop();
  // The toolbar's manager goes with the core; nothing may reach the toolbar from it later.
  if (fSheets)
    fSheets->SetManager(nullptr);
}

// Runs once, with a core that is not yet initialized. The order matters: the sheet bar must exist
// before initialize, the manager can be fetched only after it, and the first ClockTick needs the
// back button made here.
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
    // Checked again at the click, since the button's enabled state is only as fresh as the last
    // clock tick.
    if (TMDIManager* manager = fCore->MDIManager(); manager && CanChooseLayer(*manager, sdBack))
      ChooseLayer(*manager, sdBack);
  });
  addToolBar(Qt::TopToolBarArea, fSheets);
  // Shown once a session is open.
  fSheets->hide();
  InstallSheetEditDialog();

  // During this call the core can already call back into the window, which is why fCore and
  // fSheets are set above.
  core.initialize();
  TMDIManager* manager = core.MDIManager();
  fSheets->SetManager(manager);
  BuildMenus();
  fStatusText->clear();
  UpdateIndicators();
  UpdateTitle(false);
  // The first tick is called directly; it arms the timer, and each later tick arms the next.
  ClockTick();
}

void TfmBaseMainView::BuildMenus() {
  // The action catalogue's menus and tool bars are built in front of the Window menu.
  fWindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
  fWindowMenu->setObjectName(QStringLiteral("WindowMenu"));
  // The menu is refilled each time it opens, so it needs no updating when windows or sheets
  // change.
  connect(fWindowMenu, &QMenu::aboutToShow, this, [this] { PopulateWindowMenu(); });
}

void TfmBaseMainView::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusToolbar"));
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
  // A click stores its moment, which ServerClockText receives together with the current time. Qt
  // sends a press before a double click, so a double click first sets the moment and then clears
  // it.
  fSysTime->OnClick = [this] {
    fSysTimeClick = SteadyClock().NowMs();
    UpdateSystemClock();
  };
  fSysTime->OnDoubleClick = [this] {
    fSysTimeClick.reset();
    UpdateSystemClock();
  };
  bar->addPermanentWidget(fSysTime);
  fSecondaryState = new TIndicatorLabel(QStringLiteral("RE"), bar);
  fSecondaryState->setObjectName(QStringLiteral("SecondaryState"));
  fSecondaryState->setMinimumWidth(32);
  bar->addPermanentWidget(fSecondaryState);
  // Both indicators start in the disconnected colours, as there is no core to ask yet.
  fSysTime->SetColors(IndicatorColors(mcsDisconnected, false, false));
  fSecondaryState->SetColors(IndicatorColors(mcsDisconnected, false, false));
}

void TfmBaseMainView::SetTitleParts(std::vector<TTitleConstant> constants,
                                    const QString& appTitle) {
  fTitleConstants = std::move(constants);
  fAppTitle = appTitle;
}

// Without a core or session manager the user and profile values stay empty and ComposeTitle works
// with the constants alone. The application's name stands in when SetTitleParts gave no title.
void TfmBaseMainView::UpdateTitle(bool withUser) {
  TTitleValues values;
  if (fCore && fCore->Ulso()) {
    TJxtClient* principal = fCore->Ulso()->Principal();
    values.UserId = principal->UserId();
    values.UserName = principal->UserName();
    values.ProfileName = fCore->LastLogon().Profile;
  }
  const QString appTitle = fAppTitle.isEmpty() ? QCoreApplication::applicationName() : fAppTitle;
  const QString title = ComposeTitle(fTitleConstants, values, withUser, appTitle, QString());
  setWindowTitle(title);
}

void TfmBaseMainView::UpdateIndicators() {
  TUlsoManager* ulso = fCore ? fCore->Ulso() : nullptr;
  fSysTime->SetColors(ClientColors(ulso ? ulso->Principal() : nullptr));
  fSecondaryState->SetColors(ClientColors(ulso ? ulso->Secondary() : nullptr));
}

// Returns the milliseconds of the server time shown, which ClockTick uses to plan the next tick.
// Without a session manager the input keeps its default times and the caption is still set.
uint32_t TfmBaseMainView::UpdateSystemClock() {
  TServerClockInput input;
  if (TUlsoManager* ulso = fCore ? fCore->Ulso() : nullptr) {
    input.ServerTime = ulso->SystemDateTime();
    input.RateDate = ulso->Principal()->SystemDateTime().RateDate();
    input.TradeSessionDate = ulso->TradeSessionDate();
  }
  // Click and current time come from the same steady clock, so their difference does not jump when
  // the system time is changed.
  input.ClickMs = fSysTimeClick;
  input.NowMs = SteadyClock().NowMs();
  const TServerClockText text = ServerClockText(input, fFormat);
  fSysTime->setToolTip(text.Hint);
  fSysTime->setText(text.Caption);
  fSysTimeCaption = text.Caption;
  return text.Milliseconds;
}

void TfmBaseMainView::ClockTick() {
  const uint32_t milliseconds = UpdateSystemClock();
  UpdateIndicators();
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  // Uses fSheetBack without a test, which holds because the timer is first started in Attach,
  // after the button was made.
  fSheetBack->setEnabled(manager && CanChooseLayer(*manager, sdBack));
  // The next tick falls on the server clock's next whole or half second.
  const int next = milliseconds == 0 ? kClockIntervalMs
                                     : kClockIntervalMs - int(milliseconds % kClockIntervalMs);
  fClock.start(next);
}

// Fills the logon from the file named by an environment variable. On false the logon has not been
// changed: the file is read completely into a separate object first, and a failure there is shown
// to the user.
bool TfmBaseMainView::AskLogon(TConnectLogon& logon) {
  const QString fileName = qEnvironmentVariable(kCredentialsVariable);
  if (fileName.isEmpty()) {
    ShowError(QStringLiteral("There is no logon dialog yet: name a credentials file in %1")
                  .arg(QLatin1String(kCredentialsVariable)));
    return false;
  }
  try {
    TConnectLogon read = ReadLogonCredentials(fileName);
    // The old password is wiped before the new one is moved in, since afterwards its buffer could
    // no longer be reached from here. The temporary object is wiped as well once its fields are
    // taken.
    WipePassword(logon);
    logon.User = std::move(read.User);
    logon.Password = std::move(read.Password);
    WipePassword(read);
    // A file without a profile keeps the profile the caller had already put into the logon.
    if (!read.Profile.isEmpty())
      logon.Profile = std::move(read.Profile);
    return true;
  } catch (const Exception& e) {
    ShowError(e.Message());
    return false;
  }
}

void TfmBaseMainView::ShowError(const QString& message) {
  TaskMessageDlg(message, zoError, {mrOk});
}

void TfmBaseMainView::ShowConnectionState(TTarvoClientState state) {
  fStatusText->clear();
  UpdateIndicators();
  // Other states leave the title alone; the form with the user is set by SessionOpened.
  if (state == mcsDisconnected)
    UpdateTitle(false);
}

void TfmBaseMainView::SessionOpened() {
  fSheets->show();
  UpdateTitle(true);
}

// Gives the permission to close that closeEvent looks for. Called from inside closeEvent, through
// Quit, it only sets the flag, because the event in progress completes the closing and a nested
// close would be redundant.
void TfmBaseMainView::CloseWindow() {
  fCloseAllowed = true;
  if (!fInCloseEvent)
    close();
}

void TfmBaseMainView::closeEvent(QCloseEvent* event) {
  // Without a core there is nobody to ask, so the window simply closes.
  if (fCloseAllowed || !fCore) {
    event->accept();
    return;
  }
  fInCloseEvent = true;
  // Quit may call CloseWindow before it returns, and then the event is accepted. If it does not,
  // the event is ignored and the window stays open until a later CloseWindow closes it.
  fCore->Quit();
  fInCloseEvent = false;
  if (fCloseAllowed)
    event->accept();
  else
    event->ignore();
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

// For keys that arrive as virtual key codes instead of Qt events. A code of 0 means no key and is
// refused.
bool TfmBaseMainView::DispatchDialogKey(const KeyInput& key) {
  // Virtual keys of the digits are their characters, as Qt's key codes are.
  return key.vk != 0 && SheetKey(key.vk, ModifiersOf(key.shift));
}

bool TfmBaseMainView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress)
    return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only Alt with 1 to 9 goes further; Alt+0 and plain digits return false and travel on to their
  // widget.
  if (!(key->modifiers() & Qt::AltModifier) || key->key() < Qt::Key_1 || key->key() > Qt::Key_9)
    return false;
  // Qt can offer the same press to a window object that is not a widget; the cast drops it, so the
  // key is handled once. Presses in other top-level windows are dropped by the second test.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this)
    return false;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
    return false;
  // True consumes the press, so the focused widget does not see it; false lets it through.
  return SheetKey(key->key(), key->modifiers());
}

void TfmBaseMainView::PopulateWindowMenu() {
  fWindowMenu->clear();
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  if (!manager)
    return;
  for (const TWindowMenuEntry& entry : WindowMenuEntries(*manager)) {
    if (entry.Kind == TWindowMenuEntry::Window) {
      QAction* item = fWindowMenu->addAction(entry.Text);
      // Checkable only when checked, so that unchecked entries show no empty box.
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
      // The captured frame may be closed before the item is triggered. Its pointer is therefore
      // only compared with the frames now open and is used only after a match.
      connect(item, &QAction::triggered, this, [this, frame] {
        if (TMDIManager* current = fCore->MDIManager())
          for (TZOFrame* open : current->Frames())
            if (open == frame)
              current->SelectFrame(frame);
      });
    } else {
      // The window list dialog opens from here once it exists.
      const QString text = entry.Kind == TWindowMenuEntry::OtherWindows
                               ? entry.Text
                               : QStringLiteral("&Go to Window...");
      QAction* item = fWindowMenu->addAction(text);
      item->setCheckable(entry.Checked);
      item->setChecked(entry.Checked);
      item->setEnabled(false);
    }
  }
  QMenu* move = fWindowMenu->addMenu(QStringLiteral("&Move to Sheet"));
  move->setObjectName(QStringLiteral("MoveToSheetMenu"));
  PopulateMoveToSheetMenu(move);
  // Without a manager the submenu has no entries and is greyed out.
  move->setEnabled(!move->isEmpty());
}

void TfmBaseMainView::PopulateMoveToSheetMenu(QMenu* menu) {
  menu->clear();
  TMDIManager* manager = fCore ? fCore->MDIManager() : nullptr;
  if (!manager)
    return;
  // The group makes the sheets exclusive, so one at most is checked. It belongs to the menu,
  // whereas clear removes only the actions, so each refill adds another group until the menu is
  // deleted.
  auto* group = new QActionGroup(menu);
  for (const TMoveToSheetEntry& entry : MoveToSheetEntries(*manager)) {
    if (entry.Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* item = menu->addAction(entry.Text);
    // An entry without a layer stays outside the group and passes null to MoveToLayer when
    // triggered.
    if (entry.Layer) {
      item->setCheckable(true);
      item->setChecked(entry.Checked);
      group->addAction(item);
      // An icon number outside the image list leaves the entry without a picture.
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
        // The search starts at 1, so item 0 of the board is not taken as a target. The captured
        // pointer is only compared here, and without an active board nothing is moved.
        for (int i = 1; board && i < board->Count(); ++i)
          onBoard = onBoard || board->Item(i) == layer;
        if (!onBoard)
          return;
      }
      current->MoveToLayer(frame, layer);
    });
  }
}
