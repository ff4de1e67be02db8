/*
 * Runs a table window's properties dialog from opening to closing. Create picks the concrete
 * dialog by the window's kind and binds it; the first show asks the window for its pages and reads
 * the settings into the controls. From then on a change counter drives the buttons: a click or a
 * page's report raises it, applying writes the controls back, and each completed reading sets it
 * to zero. A lock held during a reading keeps the controls it fills from counting as edits.
 * Closing hands the pages back to the window, after the last apply has used them.
 */
#include "Core/Browse/zoDisplaySetupDialog.h"

#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Browse/zoDisplayTemplatesDialog.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoControls/Source/TarvoTabSheet.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace {

// Built on first call, so a registration made while other units are still initialising their
// statics finds the list ready.
std::vector<std::pair<QString, TdlgDisplaySetup::TFactory>>& SetupClasses() {
  static std::vector<std::pair<QString, TdlgDisplaySetup::TFactory>> classes;
  return classes;
}

// Gives end() when the name is absent. The iterator must be used before the list changes, since
// adding or erasing an entry can invalidate it.
auto FindSetupClass(const QString& layoutName) {
  auto& classes = SetupClasses();
  return std::find_if(classes.begin(), classes.end(), [&](const auto& entry) {
    return entry.first.compare(layoutName, Qt::CaseInsensitive) == 0;
  });
}

} // namespace

TfrBaseDisplay* TdlgDisplaySetup::Display() const {
  return fDisplay.data();
}

// A name keeps a single entry: registering it again, even in other letter case, replaces the
// factory.
void TdlgDisplaySetup::RegisterSetupClass(const QString& layoutName, TFactory factory) {
  auto found = FindSetupClass(layoutName);
  if (found != SetupClasses().end())
    found->second = std::move(factory);
  else
    SetupClasses().emplace_back(layoutName, std::move(factory));
}

void TdlgDisplaySetup::UnregisterSetupClass(const QString& layoutName) {
  auto found = FindSetupClass(layoutName);
  if (found != SetupClasses().end())
    SetupClasses().erase(found);
}

std::unique_ptr<TdlgDisplaySetup> TdlgDisplaySetup::Create(TfrBaseDisplay* window,
                                                           const QString& page) {
  // No window is not an error: the result is null and Execute then does nothing. The exception
  // below is for a window whose kinds yield no dialog.
  if (window == nullptr)
    return nullptr;
  std::unique_ptr<TdlgDisplaySetup> dialog;
  // A kind without a dialog of its own takes the one of the kind it derives from.
  for (const TBaseChildClass* kind = &window->Class(); kind != nullptr && !dialog;
       kind = kind->Parent) {
    auto found = FindSetupClass(kind->LayoutName);
    // An entry with an empty factory, or a factory that returns null, counts as no dialog, and the
    // search goes on to the parent kind.
    if (found != SetupClasses().end() && found->second)
      dialog = found->second();
  }
  if (!dialog)
    throw EAssertionFailed(
        QStringLiteral("It's time to implement setup dialog for %1").arg(window->LayoutName()));
  // Done after construction because SetDisplay is virtual: called from the base constructor it
  // would not reach the concrete dialog's override. The page name must also be in place before the
  // dialog shows, as the first reading uses it.
  dialog->SetDisplay(window);
  dialog->fPageName = page;
  return dialog;
}

void TdlgDisplaySetup::Execute(TfrBaseDisplay* window, const QString& page) {
  std::unique_ptr<TdlgDisplaySetup> dialog = Create(window, page);
  if (!dialog)
    return;
  dialog->ShowModal();
  // The page is remembered after Cancel as well as after OK. Its object name is the key, the same
  // one ReadSettings compares when it selects a page.
  if (QWidget* current = dialog->fClient->currentWidget())
    dialog->SetSavedPage(current->objectName());
}

TdlgDisplaySetup::TdlgDisplaySetup(QWidget* popupParent)
    : TdlgBase(popupParent), fClient(new QTabWidget(this)), fStyles(new QWidget),
      fTitleTop(new QRadioButton(QStringLiteral("Top"))),
      fTitleLeft(new QRadioButton(QStringLiteral("Left"))),
      fTitleTiny(new QCheckBox(QStringLiteral("Tiny"))),
      fTitleShow(new QCheckBox(QStringLiteral("Show title"))),
      fApply(new QAction(QStringLiteral("Apply"), this)),
      fSave(new QAction(QStringLiteral("Save Settings as Template..."), this)),
      fLoad(new QAction(QStringLiteral("Load..."), this)),
      fOk(new QPushButton(QStringLiteral("OK"))), fBtApply(new QPushButton(fApply->text())),
      fCancel(new QPushButton(QStringLiteral("Cancel"))), fBtSave(new QPushButton(fSave->text())),
      fBtLoad(new QPushButton(fLoad->text())) {
  setObjectName(QStringLiteral("tdlgdisplaysetup"));
  fClient->setObjectName(QStringLiteral("Client"));
  fStyles->setObjectName(QStringLiteral("Styles"));
  fClient->addTab(fStyles, QStringLiteral("Appearance"));

  auto* title = new QGroupBox(QStringLiteral(" Title "), fStyles);
  title->setObjectName(QStringLiteral("Title"));
  auto* titleLayout = new QVBoxLayout(title);
  for (QWidget* control :
       std::initializer_list<QWidget*>{fTitleTop, fTitleLeft, fTitleTiny, fTitleShow})
    titleLayout->addWidget(control);
  fTitleTop->setObjectName(QStringLiteral("TitleTop"));
  fTitleLeft->setObjectName(QStringLiteral("TitleLeft"));
  fTitleTiny->setObjectName(QStringLiteral("TitleTiny"));
  fTitleShow->setObjectName(QStringLiteral("TitleShow"));
  fTitleTop->setChecked(true);
  fTitleTop->setEnabled(false);
  fTitleLeft->setEnabled(false);
  fTitleTiny->setEnabled(false);
  auto* stylesLayout = new QVBoxLayout(fStyles);
  stylesLayout->addWidget(title);
  stylesLayout->addStretch();
  // Listens to clicked, which setChecked does not emit, so ReadTitle can fill these controls
  // without passing through TitleClick.
  for (QAbstractButton* control :
       std::initializer_list<QAbstractButton*>{fTitleTop, fTitleLeft, fTitleTiny, fTitleShow})
    connect(control, &QAbstractButton::clicked, this, [this] { TitleClick(); });

  fOk->setObjectName(QStringLiteral("OK"));
  fOk->setDefault(true);
  fBtApply->setObjectName(QStringLiteral("btApply"));
  fCancel->setObjectName(QStringLiteral("Cancel"));
  fBtSave->setObjectName(QStringLiteral("btSave"));
  fBtLoad->setObjectName(QStringLiteral("btLoad"));
  connect(fOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(fCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(fBtApply, &QPushButton::clicked, fApply, &QAction::trigger);
  connect(fBtSave, &QPushButton::clicked, fSave, &QAction::trigger);
  connect(fBtLoad, &QPushButton::clicked, fLoad, &QAction::trigger);
  connect(fApply, &QAction::triggered, this, [this] { ApplyExecute(); });
  connect(fSave, &QAction::triggered, this, [this] { LoadExecute(true); });
  connect(fLoad, &QAction::triggered, this, [this] { LoadExecute(false); });
  // Each button copies the enabled state of its action, so other code switches only the action.
  // Example: ActionsUpdate disables fApply, its changed signal fires, and the Apply button goes
  // grey.
  for (QPushButton* button : {fBtApply, fBtSave, fBtLoad}) {
    QAction* action = button == fBtApply ? fApply : button == fBtSave ? fSave : fLoad;
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
  }

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(fBtSave);
  bottom->addWidget(fBtLoad);
  bottom->addStretch();
  bottom->addWidget(fOk);
  bottom->addWidget(fBtApply);
  bottom->addWidget(fCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fClient);
  layout->addLayout(bottom);
  // Must follow the connections above: the button learns of the disabled state only through the
  // action's changed signal. LoadSettings enables it again once a template is found.
  fLoad->setEnabled(false);
}

// Covers a dialog destroyed without passing through done; after done the flag is already down and
// this does nothing.
TdlgDisplaySetup::~TdlgDisplaySetup() {
  DropSheets();
}

void TdlgDisplaySetup::DropSheets() {
  if (!fSheetsMade)
    return;
  // Lowered before the call, so a nested call cannot hand the pages back twice. The window may
  // already be gone, in which case only the flag changes.
  fSheetsMade = false;
  if (fDisplay)
    fDisplay->DropPropertySheets();
}

TTarvoTemplates* TdlgDisplaySetup::Templates() const {
  if (fTemplates != nullptr)
    return fTemplates;
  TTarvoSettingsManager* manager = SettingsManager();
  return manager != nullptr ? manager->Templates() : nullptr;
}

void TdlgDisplaySetup::SetDisplay(TfrBaseDisplay* display) {
  fDisplay = display;
}

// The sheet takes over the frame's object name, which is what the saved page is matched against; a
// frame without a name cannot be told apart from other unnamed pages. A null frame gives an empty,
// unnamed page.
void TdlgDisplaySetup::AddSheet(const QString& caption, int imageIndex, QWidget* frame) {
  auto* sheet = new TTarvoTabSheet;
  sheet->setObjectName(frame != nullptr ? frame->objectName() : QString());
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  if (frame != nullptr)
    layout->addWidget(frame);
  // The page's picture is one of the windows' (none for -1 or without them).
  const InterfacePtr<TImageList> images = TfrBaseDisplay::ActionImages();
  fClient->addTab(sheet, images && imageIndex >= 0 ? images->Icon(imageIndex) : QIcon(), caption);
}

// The buttons are refreshed even during a reading, when the count stays as it was.
void TdlgDisplaySetup::Changed() {
  if (!Loading())
    ++fChangeCount;
  ActionsUpdate();
}

void TdlgDisplaySetup::showEvent(QShowEvent* event) {
  // The window's pages come first: the base dialog fixes its size as it shows, and that size
  // must hold every page whole.
  if (!event->spontaneous() && !fSheetsMade && fDisplay) {
    // Raised before the window adds its pages, so that if it throws part way DropSheets still asks
    // it to take them back.
    fSheetsMade = true;
    fDisplay->MakePropertySheets(*this);
    // Only ever grows the dialog: at 400x300 with a minimum hint of 520x280 it becomes 520x300.
    resize(size().expandedTo(minimumSizeHint()));
  }
  TdlgBase::showEvent(event);
  // A spontaneous show comes from the window system, for instance on restoring a minimised window.
  // Reading again then would overwrite edits not yet applied and reset their count.
  if (event->spontaneous())
    return;
  fShown = true;
  ReadSettings();
}

// Without a frame only "Show title" is disabled; the other controls keep their state and
// TitleChanged is not called.
void TdlgDisplaySetup::ReadTitle() {
  TZOFrame* frame = fDisplay ? fDisplay->Frame() : nullptr;
  fTitleShow->setEnabled(frame != nullptr);
  if (frame == nullptr)
    return;
  // An exclusive radio group refuses to uncheck its checked button, so for hpLeft this call may
  // leave Top checked; checking Left on the next line is what clears it.
  fTitleTop->setChecked(frame->HeaderPosition == hpTop);
  fTitleLeft->setChecked(frame->HeaderPosition == hpLeft);
  fTitleShow->setChecked(frame->HeaderVisible);
  fTitleTiny->setChecked(frame->HeaderTiny);
  for (QWidget* control : std::initializer_list<QWidget*>{fTitleTop, fTitleLeft, fTitleTiny})
    control->setEnabled(frame->HeaderVisible);
  TitleChanged();
}

void TdlgDisplaySetup::LoadSettings() {
  ReadTitle();
  TTarvoTemplates* store = Templates();
  fLoad->setEnabled(fDisplay && store != nullptr &&
                    !store->Enum(fDisplay->LayoutName(), fDisplay->LayoutCode()).isEmpty());
}

void TdlgDisplaySetup::ReadSettings() {
  // The lock is a counter, so readings may nest. It has to come down on an exception too, or
  // Changed would ignore every later edit.
  ++fLoadLock;
  try {
    LoadSettings();
    if (fSheetsMade && fDisplay)
      fDisplay->InitPropertySheets();
  } catch (...) {
    --fLoadLock;
    throw;
  }
  // Cleared only here, after LoadSettings and InitPropertySheets, so both can ask FirstReading and
  // get true. Later readings leave the page the user is on.
  if (fShown) {
    fShown = false;
    // A requested page goes in through the saved-page setter and comes back through the getter, so
    // one search below serves both the requested and the remembered page.
    if (!fPageName.isEmpty())
      SetSavedPage(fPageName);
    const QString saved = GetSavedPage();
    // A page hidden for this window (or unknown) leaves the first page selected.
    for (int i = 0; i < fClient->count(); ++i)
      if (fClient->widget(i)->objectName() == saved && fClient->isTabVisible(i)) {
        fClient->setCurrentIndex(i);
        break;
      }
  }
  --fLoadLock;
  fChangeCount = 0;
  ActionsUpdate();
}

// Counts clicks, not differences: ticking "Tiny" and clearing it again gives a count of 2, and
// Apply stays enabled.
void TdlgDisplaySetup::TitleClick() {
  for (QWidget* control : std::initializer_list<QWidget*>{fTitleTop, fTitleLeft, fTitleTiny})
    control->setEnabled(fTitleShow->isChecked());
  TitleChanged();
  Changed();
}

void TdlgDisplaySetup::ActionsUpdate() {
  fApply->setEnabled(HasChanges());
  // A template is saved from the window's own layout, not from these controls, so saving waits
  // until no edits are pending; otherwise the template would lack them.
  fSave->setEnabled(!HasChanges());
}

void TdlgDisplaySetup::ApplyExecute() {
  if (HasChanges() && fDisplay) {
    // The title goes to the frame before ApplySettings, so the concrete dialog's code already
    // finds the new header values there.
    if (TZOFrame* frame = fDisplay->Frame()) {
      frame->HeaderTiny = fTitleTiny->isChecked();
      frame->HeaderVisible = fTitleShow->isChecked();
      frame->HeaderPosition = fTitleLeft->isChecked() ? hpLeft : hpTop;
    }
    ApplySettings();
    if (fSheetsMade && fDisplay)
      fDisplay->SavePropertySheets();
    fChangeCount = 0;
  }
  // Runs even when nothing was written, so the controls show what the window now holds.
  ReadSettings();
}

void TdlgDisplaySetup::LoadExecute(bool save) {
  if (!fDisplay)
    return;
  TdlgDisplayTemplates templates(this);
  templates.SetStore(Templates());
  templates.SetDisplay(fDisplay);
  templates.SaveMode = save;
  templates.OnSelect = [this, &templates](TdlgBasePresets&, const QString&) {
    fReadingTemplate = true;
    // The guard lowers the flag even if the reading throws; ReadingTemplate is true for this one
    // reading only.
    const auto done = qScopeGuard([this] { fReadingTemplate = false; });
    ReadSettings();
    templates.SetModalResult(mrOk);
  };
  templates.ShowModal();
  if (templates.ResultFlag()) {
    TfrBaseDisplay::UpdateAllPopups(fDisplay->LayoutCode(), 0);
    // Saving, renaming or deleting may have added the first template or removed the last, so the
    // Load action's state is worked out again.
    LoadSettings();
  }
}

void TdlgDisplaySetup::done(int result) {
  // The flag stops a second OK that arrives during the apply from applying again.
  if (result == mrOk && !fApplying) {
    fApplying = true;
    ApplyExecute();
    fApplying = false;
  }
  // Has to come after the apply: once the pages are dropped, ApplyExecute no longer calls
  // SavePropertySheets. On Cancel they go back unsaved.
  DropSheets();
  TdlgBase::done(result);
}
