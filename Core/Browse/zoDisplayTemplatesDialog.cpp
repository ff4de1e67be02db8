/*
 * Connects the general presets dialog to the template store and to one table window. The overrides
 * list, save, rename, delete and apply templates, each found by the window's LayoutName, its
 * LayoutCode and the template's name, and the base class then or beforehand does its own step
 * under the same name. The sheet commands take a separate path through LoadInto, which loads one
 * stored entry into several windows. The window is held by a guarded pointer and the store may be
 * absent, so both are tested before use.
 */
#include "Core/Browse/zoDisplayTemplatesDialog.h"

#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

// Null for a window without a frame. Two such windows therefore compare as being on the same
// sheet.
TMDILayer* SheetOf(TfrBaseDisplay* window) {
  return window->Frame() != nullptr ? window->Frame()->Layer() : nullptr;
}

} // namespace

TdlgDisplayTemplates::TdlgDisplayTemplates(QWidget* popupParent)
    : TdlgBasePresets(popupParent), fDefault(new QAction(QStringLiteral("Set Default"), this)),
      fLoadSheet(new QAction(QStringLiteral("To current sheet"), this)),
      fLoadAll(new QAction(QStringLiteral("To all sheets"), this)), fApplyMenu(new QMenu(this)),
      fApplyCommands(new QPushButton(this)) {
  setObjectName(QStringLiteral("tdlgdisplaytemplates"));
  setWindowTitle(QStringLiteral("Templates"));
  PromptText = QStringLiteral("Template name:");
  ExistsMessage = QStringLiteral("Template %s already exists");
  Select()->setText(QStringLiteral("Apply"));
  Select()->setToolTip(QStringLiteral("Apply template settings to the current window"));
  btSelect()->setText(Select()->text());

  // Kept for the layout of the buttons; choosing a default template is not offered here.
  fDefault->setObjectName(QStringLiteral("Default"));
  fDefault->setToolTip(QStringLiteral("Set template as default for new windows"));
  fDefault->setVisible(false);
  fDefault->setEnabled(false);

  fLoadSheet->setObjectName(QStringLiteral("LoadSheet"));
  fLoadSheet->setToolTip(
      QStringLiteral("Apply template settings to all similar windows on the current sheet"));
  fLoadAll->setObjectName(QStringLiteral("LoadAll"));
  fLoadAll->setToolTip(
      QStringLiteral("Apply template settings to all similar windows on all sheets"));
  connect(fLoadSheet, &QAction::triggered, this, [this] { LoadSheetExecute(); });
  connect(fLoadAll, &QAction::triggered, this, [this] { LoadAllExecute(); });
  fApplyMenu->setObjectName(QStringLiteral("ApplyMenu"));
  fApplyMenu->addAction(fLoadSheet);
  fApplyMenu->addAction(fLoadAll);
  fApplyCommands->setObjectName(QStringLiteral("ApplyCommands"));
  fApplyCommands->setText(QStringLiteral("Apply to"));
  fApplyCommands->setMenu(fApplyMenu);
  // Beside "Apply": the commands go where the base put its Select button.
  const int at = ButtonsLayout()->indexOf(btSelect());
  // With the Select button at position 2 this one goes in at 3, directly after it.
  ButtonsLayout()->insertWidget(at + 1, fApplyCommands);
  // The sheet commands follow "Apply", whose state the base keeps.
  connect(Select(), &QAction::changed, this, [this] { FollowSelect(); });
  // The signal reports only later changes, so the starting state is copied once by hand.
  FollowSelect();
}

TdlgDisplayTemplates::~TdlgDisplayTemplates() = default;

bool TdlgDisplayTemplates::Execute(TfrBaseDisplay* display, bool saveMode) {
  TdlgDisplayTemplates dialog;
  // The mode and the window must be set before showing, because FormShow reads them for the title
  // and for the "Apply to" button.
  dialog.Standalone = true;
  dialog.SaveMode = saveMode;
  dialog.SetDisplay(display);
  dialog.ShowModal();
  return dialog.ResultFlag();
}

void TdlgDisplayTemplates::SetDisplay(TfrBaseDisplay* display) {
  fDisplay = display;
}

// Looked up at each call, so a store set later takes effect at once. Null when none is set and
// there is no settings manager; the list is then empty and nothing is stored.
TTarvoTemplates* TdlgDisplayTemplates::Store() const {
  if (fStore != nullptr)
    return fStore;
  TTarvoSettingsManager* manager = SettingsManager();
  return manager != nullptr ? manager->Templates() : nullptr;
}

void TdlgDisplayTemplates::FollowSelect() {
  fLoadSheet->setEnabled(Select()->isEnabled());
  fLoadAll->setEnabled(Select()->isEnabled());
}

// Empty when nothing is selected, which LoadInto takes as nothing to do.
QString TdlgDisplayTemplates::SelectedName() const {
  const int index = SelectedIndex();
  return index >= 0 ? Presets()->item(index)->text() : QString();
}

void TdlgDisplayTemplates::FormShow() {
  TdlgBasePresets::FormShow();
  if (fDisplay) {
    const InterfacePtr<IRvsContext> context = fDisplay->Context();
    const QString caption = context ? context->GetCaption() : QString();
    setWindowTitle(QStringLiteral("Templates - %1").arg(caption));
  }
  // Opened from the properties dialog, Standalone stays false and the button is hidden; opened
  // through Execute it shows for loading but not for saving.
  fApplyCommands->setVisible(Standalone && !SaveMode);
  FollowSelect();
}

void TdlgDisplayTemplates::FillList(QStringList& list) {
  // Cleared first, so without a window or a store the list comes out empty rather than keeping its
  // old names.
  list.clear();
  if (fDisplay && Store() != nullptr)
    list = Store()->Enum(fDisplay->LayoutName(), fDisplay->LayoutCode());
}

void TdlgDisplayTemplates::DoAppend(const QString& name) {
  if (fDisplay && Store() != nullptr) {
    TXmlNode entry = Store()->Find(fDisplay->LayoutName(), fDisplay->LayoutCode(), name, true);
    // The entry is filled before the base class's step. It is written with lmTemplate, the same
    // mode the loading calls pass.
    fDisplay->SaveLayout(entry, lmTemplate);
  }
  TdlgBasePresets::DoAppend(name);
}

void TdlgDisplayTemplates::DoRename(const QString& oldName, const QString& newName) {
  if (fDisplay && Store() != nullptr) {
    TXmlNode entry = Store()->Find(fDisplay->LayoutName(), fDisplay->LayoutCode(), oldName);
    // Only the Name attribute changes, so the stored layout survives the rename. If the old name
    // is not in the store, the base class's step still runs.
    if (entry)
      entry.SetAttribute(QStringLiteral("Name"), newName);
  }
  TdlgBasePresets::DoRename(oldName, newName);
}

void TdlgDisplayTemplates::DoRemove(const QString& name) {
  // The base class's step comes first here, the reverse of appending and renaming.
  TdlgBasePresets::DoRemove(name);
  if (fDisplay && Store() != nullptr)
    Store()->Drop(fDisplay->LayoutName(), fDisplay->LayoutCode(), name);
}

void TdlgDisplayTemplates::DoSelect(const QString& name) {
  if (fDisplay) {
    // Without a store the node is empty, which leads to the default layout just as a missing
    // template does.
    const TXmlNode entry = Store() != nullptr
                               ? Store()->Find(fDisplay->LayoutName(), fDisplay->LayoutCode(), name)
                               : TXmlNode();
    if (entry)
      fDisplay->LoadLayout(entry, lmTemplate);
    else
      fDisplay->SetDefaultLayout();
  }
  TdlgBasePresets::DoSelect(name);
}

void TdlgDisplayTemplates::LoadInto(bool sameSheet) {
  const QString name = SelectedName();
  if (!fDisplay || name.isEmpty() || Store() == nullptr)
    return;
  const TXmlNode entry = Store()->Find(fDisplay->LayoutName(), fDisplay->LayoutCode(), name);
  // Unlike DoSelect, a missing template leaves the windows as they are instead of giving them the
  // default layout. The base class's DoSelect is not called on this path either.
  if (!entry)
    return;
  TMDILayer* sheet = SheetOf(fDisplay);
  for (TfrBaseDisplay* window : TfrBaseDisplay::EnumerateFrames(fDisplay->LayoutCode())) {
    // The enumeration goes by code alone, while templates are kept per kind and code. A window of
    // another kind with the same code is passed over, since this layout was not stored for it.
    if (window->LayoutName() != fDisplay->LayoutName())
      continue;
    if (sameSheet && SheetOf(window) != sheet)
      continue;
    window->LoadLayout(entry, lmTemplate);
  }
}

void TdlgDisplayTemplates::LoadSheetExecute() {
  LoadInto(true);
}

void TdlgDisplayTemplates::LoadAllExecute() {
  LoadInto(false);
}
