/*
 * Fits the preset dialog to stored desktop layouts: the list comes from fLayouts, with the
 * previous session as an extra first row in load mode, and buttons for files are added. FillList
 * sets fHasSession, and SortList and the Can hooks read it, so filling must come before sorting,
 * as RefreshList does. Renaming is written into the layout here; saving, deleting, loading and the
 * file work reach the caller through events.
 */
#include "Core/Desktop/zoDesktopNameDialog.h"

#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "libraries/TarvoLocale/Source/zoBaseUtils.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Both titles in one text, divided by "|"; FormShow picks one of them by SaveMode.
const QString kCaption = QStringLiteral("Load Desktop|Save Desktop");
// Looked up together with an empty name, which is how the previous session is stored.
const QString kSessionType = QStringLiteral("session");

} // namespace

// The layouts are held by reference and must outlive the dialog.
TdlgDesktopName::TdlgDesktopName(TTarvoLayouts& layouts, QWidget* popupParent)
    : TdlgBasePresets(popupParent), fLayouts(layouts),
      fLastKnown(QStringLiteral("<Previous session>")),
      fNames(new QLabel(QStringLiteral("Existing settings:"), this)),
      fExport(new QPushButton(QStringLiteral("Save to File..."), this)),
      fImport(new QPushButton(QStringLiteral("Load from File..."), this)),
      fSamples(new QPushButton(QStringLiteral("Samples..."), this)) {
  setObjectName(QStringLiteral("dlgDesktopName"));
  setWindowTitle(kCaption);
  PromptText = QStringLiteral("Desktop name:");
  // Set on the actions, not the buttons: the binding made by the base constructor carries the
  // hints over.
  Append()->setToolTip(QStringLiteral("Save current layout as a new desktop"));
  Rename()->setToolTip(QStringLiteral("Rename desktop layout"));
  Remove()->setToolTip(QStringLiteral("Remove saved desktop layout"));
  Select()->setToolTip(QStringLiteral("Load saved desktop layout"));
  fNames->setObjectName(QStringLiteral("Names"));
  fExport->setObjectName(QStringLiteral("Export"));
  fExport->setToolTip(QStringLiteral("Save desktop layout to file"));
  fImport->setObjectName(QStringLiteral("Import"));
  fImport->setToolTip(QStringLiteral("Load desktop layout from file"));
  fSamples->setObjectName(QStringLiteral("Samples"));
  fSamples->setToolTip(QStringLiteral("Load sample desktop layout from file"));
  for (QPushButton* button : {fExport, fImport, fSamples})
    button->setAutoDefault(false);
  connect(fExport, &QPushButton::clicked, this, [this] { ExportClick(); });
  connect(fImport, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(fSamples, &QPushButton::clicked, this, [this] { SamplesClick(); });

  // "Existing settings:" above the list; the file buttons below the name buttons. In save
  // mode the hidden load buttons leave no gap, so Rename and Delete move up.
  ListLayout()->insertWidget(ListLayout()->indexOf(Presets()), fNames);
  // Before the stretch that keeps Close at the bottom.
  const int stretchAt = ButtonsLayout()->indexOf(Close()) - 1;
  // Inserting at one fixed position pushes the earlier ones down, so the column reads Export,
  // Import, Samples from top to bottom.
  ButtonsLayout()->insertWidget(stretchAt, fSamples);
  ButtonsLayout()->insertWidget(stretchAt, fImport);
  ButtonsLayout()->insertWidget(stretchAt, fExport);
  resize(468, 380);
}

void TdlgDesktopName::FormShow() {
  TdlgBasePresets::FormShow();
  setWindowTitle(PipePart(kCaption, SaveMode));
  // A file button appears only when its event has a handler and the mode fits.
  fExport->setVisible(OnExport && SaveMode);
  fImport->setVisible(OnImport && !SaveMode);
  fSamples->setVisible(OnImport && !SaveMode);
  Rename()->setVisible(true);
  Remove()->setVisible(true);
}

void TdlgDesktopName::FillList(QStringList& list) {
  list = fLayouts.Enum();
  // Worked out anew on each fill; in save mode it is false, so row 0 is then an ordinary desktop.
  fHasSession = !SaveMode && fLayouts.Find(QString(), kSessionType);
  if (fHasSession)
    list.prepend(fLastKnown);
}

// The session row is taken out, the rest sorted and the row put back: "<Previous session>",
// "Zeta", "alpha" becomes "<Previous session>", "alpha", "Zeta". IsSessionEntry relies on it
// staying at index 0, also when a rename sorts again.
void TdlgDesktopName::SortList(QStringList& list) {
  if (!fHasSession || list.isEmpty()) {
    TdlgBasePresets::SortList(list);
    return;
  }
  const QString first = list.takeFirst();
  TdlgBasePresets::SortList(list);
  list.prepend(first);
}

// The base goes first, so OnRename fires while the layout still has its old name. If nothing is
// found under that name afterwards, nothing is written.
void TdlgDesktopName::DoRename(const QString& oldName, const QString& newName) {
  TdlgBasePresets::DoRename(oldName, newName);
  if (TXmlNode layout = fLayouts.Find(oldName))
    layout.SetAttribute(QStringLiteral("Name"), newName);
}

void TdlgDesktopName::DoSelect(const QString& name) {
  // Decided by position, not by text, so a desktop that a user gave the same label is still loaded
  // by its name.
  TdlgBasePresets::DoSelect(IsSessionEntry(SelectedIndex()) ? QString() : name);
}

bool TdlgDesktopName::CanAppendAt(int index) {
  return !IsSessionEntry(index);
}

bool TdlgDesktopName::CanRenameAt(int index) {
  return !IsSessionEntry(index);
}

bool TdlgDesktopName::CanRemoveAt(int index) {
  return !IsSessionEntry(index);
}

void TdlgDesktopName::ExportClick() {
  if (OnExport)
    OnExport(*this);
}

void TdlgDesktopName::ImportClick() {
  if (OnImport)
    OnImport(*this, QString());
}

void TdlgDesktopName::SamplesClick() {
  if (OnImport)
    OnImport(*this, ApplicationFolder() + QStringLiteral("Layouts"));
}
