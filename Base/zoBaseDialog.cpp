/*
 * Keeps a process-wide list of the living dialogs and ties each dialog's translation, placing and
 * storing to its show and hide events. The first show prepares the dialog and may restore a stored
 * place; hiding it writes the place back. Both go through one position store under the settings
 * name, so dialogs with the same name share an entry. The list lets a restore find open copies and
 * lets SaveOpenDialogs reach dialogs that are still showing.
 */
#include "Base/zoBaseDialog.h"

#include "Base/zoBaseForm.h"
#include "Base/zoDialogPositions.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QRadioButton>
#include <QShowEvent>
#include <algorithm>

namespace {

// The list does not own the dialogs: the constructor adds the pointer and the destructor removes
// it, so no entry outlives its dialog.
std::vector<TdlgBase*>& Registry() {
  static std::vector<TdlgBase*> dialogs;
  return dialogs;
}

QWidget* DefaultPopupParent() {
  if (QWidget* modal = QApplication::activeModalWidget())
    return modal;
  return MainForm();
}

// Halves are whole numbers: a main window at left 100 and 301 wide has its centre at 100 + 150 =
// 250.
std::optional<TPoint> MainCentre() {
  const QWidget* main = MainForm();
  if (!main)
    return std::nullopt;
  const TRect bounds = FormBounds(main);
  return TPoint{bounds.Left + bounds.Width() / 2, bounds.Top + bounds.Height() / 2};
}

// The rectangle a dialog of `position` centres on (as the base form places it).
std::optional<TRect> CentreReference(const QWidget* dialog, TFormPosition position,
                                     const IScreens& screens) {
  if (position == poScreenCenter)
    return screens.DisplayOf(FormBounds(dialog)).WorkArea;
  const QWidget* main = MainForm();
  if (!main)
    return std::nullopt;
  // Any position other than poDesktopCenter is measured against the main form here.
  return PlacementReference(position == poDesktopCenter ? poDesktopCenter : poMainFormCenter,
                            FormBounds(main), main->isVisible(), dialog->isMinimized(), screens);
}

} // namespace

TdlgBase::TdlgBase(QWidget* popupParent)
    : QDialog(popupParent ? popupParent : DefaultPopupParent()) {
  setWindowTitle(QStringLiteral("dlgBase"));
  resize(220, height());
  Registry().push_back(this);
}

TdlgBase::~TdlgBase() {
  auto& dialogs = Registry();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

void TdlgBase::SetPopupParent(QWidget* popupParent) {
  SetPopupParentOf(this, popupParent);
}

void TdlgBase::Localize() {
  // A form that translates itself as it is made is not translated again when shown: that
  // would put the designed texts back over what it has shown since.
  fLocalized = true;
  LocalizeComponent(this, &QDialog::staticMetaObject);
}

// The name comes from the object's run-time meta-object, so a subclass without Q_OBJECT shares the
// entry of its nearest base that has it.
QString TdlgBase::GetSettingsName() const {
  return QString::fromLatin1(metaObject()->className());
}

TModalResult TdlgBase::ShowModal() {
  return TModalResult(exec());
}

const std::vector<TdlgBase*>& TdlgBase::Dialogs() {
  return Registry();
}

void TdlgBase::SetRadioGroupItemIndex(QGroupBox* group, int index, bool onlyEnabled) {
  if (!group)
    return;
  std::vector<QRadioButton*> buttons;
  for (QObject* child : group->children())
    if (auto* button = qobject_cast<QRadioButton*>(child))
      buttons.push_back(button);
  QRadioButton* chosen = nullptr;
  // With buttons 0 to 2, index 1 and button 1 disabled, onlyEnabled moves on to button 2; without
  // it the loop stops after button 1 whatever its state. A negative or too large index skips the
  // loop and leaves the choice to the fallback below.
  for (int i = index; i >= 0 && i < int(buttons.size()) && !chosen; ++i) {
    if (!onlyEnabled || buttons[std::size_t(i)]->isEnabled())
      chosen = buttons[std::size_t(i)];
    if (!onlyEnabled)
      break;
  }
  if (!chosen)
    for (auto it = buttons.rbegin(); it != buttons.rend() && !chosen; ++it)
      if ((*it)->isEnabled())
        chosen = *it;
  if (!chosen)
    return;
  const QWidget* focus = focusWidget();
  // Focus moves only within the group, so a choice made by code does not pull it from another
  // control.
  const bool focusInGroup = focus && group->isAncestorOf(focus);
  chosen->setChecked(true);
  if (focusInGroup)
    chosen->setFocus();
}

void TdlgBase::showEvent(QShowEvent* event) {
  // Spontaneous events come from the window system, for example when a minimised window returns;
  // skipping them leaves the dialog where the user put it.
  if (!event->spontaneous()) {
    if (!fLocalized) {
      Localize();
      fLocalized = true;
    }
    if (!fRestored) {
      // Set for dialogs that keep no position too; it marks that the first show has happened, and
      // no place is stored before that.
      fRestored = true;
      if (KeepsPosition()) {
        // Remembered before Position may turn into poDesigned, because SavePosition still has to
        // know which centre the dialog started from.
        fInitialPosition = Position;
        if ((Position == poScreenCenter || Position == poMainFormCenter) && RestorePosition())
          Position = poDesigned;
      }
      // Must follow the translation and the restore, since a restore may resize the dialog and the
      // size is frozen here.
      if (BorderStyle == bsSingle)
        setFixedSize(size());
    }
    PlaceForm(this, Position, parentWidget());
    UpdateMainFormActions(this);
  }
  QDialog::showEvent(event);
}

void TdlgBase::hideEvent(QHideEvent* event) {
  if (!event->spontaneous() && fRestored && KeepsPosition())
    SavePosition();
  QDialog::hideEvent(event);
}

bool TdlgBase::RestorePosition() {
  const IScreens& screens = Screens();
  const QString name = GetSettingsName();
  TRestoreRequest request;
  request.Size = FromQSize(size());
  request.Sizeable = BorderStyle == bsSizeable;
  // The first visible dialog of the same name, in creation order, becomes the open copy; the
  // places of all of them are passed on.
  for (const TdlgBase* other : Registry()) {
    if (other == this || !other->isVisible() || other->GetSettingsName() != name)
      continue;
    if (!request.OpenCopy)
      request.OpenCopy = StoredBounds(other);
    request.OthersOfKind.push_back(StoredBounds(other));
  }
  request.Stored = DialogPositions().Read(name);
  if (const QWidget* main = MainForm())
    request.MainBounds = FormBounds(main);
  request.CentreReference = CentreReference(this, Position, screens);
  const TRestoreAnswer answer = RestoreDialogPlace(request, screens);
  // The size is applied even when no place results; the caller then keeps its centring position.
  if (answer.Size != request.Size)
    resize(ToQSize(answer.Size));
  if (!answer.Bounds)
    return false;
  move(answer.Bounds->Left, answer.Bounds->Top);
  return true;
}

void TdlgBase::SavePosition() {
  const TRect bounds = FormBounds(this);
  const TRect stored = StoredBounds(this);
  // A dialog still on its starting centre is stored as centred, not by coordinates. One that
  // started as poDesigned never counts as centred and stores its place.
  bool centred = false;
  if (fInitialPosition == poScreenCenter) {
    centred = IsCentredOn(bounds, Screens().DisplayOf(bounds).WorkArea);
  } else if (fInitialPosition == poMainFormCenter) {
    if (const QWidget* main = MainForm())
      centred = IsCentredOn(bounds, FormBounds(main));
  }
  if (centred)
    DialogPositions().WriteCentred(GetSettingsName());
  else
    DialogPositions().WritePlace(GetSettingsName(), stored, MainCentre());
}

void LoadDialogsSettings(const TXmlNode& element) {
  DialogPositions().Load(element);
}

void SaveOpenDialogs(TXmlNode element) {
  for (TdlgBase* dialog : Registry())
    if (dialog->isVisible() && dialog->fRestored && dialog->KeepsPosition())
      dialog->SavePosition();
  DialogPositions().Save(element);
}

TXmlNode DialogSettingsNode(const TdlgBase& dialog, bool create) {
  return DialogPositions().Node(dialog.GetSettingsName(), create);
}
