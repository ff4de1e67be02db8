/*
 * Keeps track of the main window and places other windows relative to it. When a TTarvoForm is
 * shown by the program, showEvent calls FormShowingChanged, which first places the form and then
 * refreshes the main window's actions. Placement measures the frame, asks the placement rules for
 * an area and a centred rectangle, and moves the form there.
 */
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include "Platform/Ui/ActionUpdater.h"

#include <QPointer>
#include <QShowEvent>

namespace {

// A QPointer turns null when its widget is deleted, so MainForm does not return a dangling pointer
// from here.
QPointer<QWidget>& MainFormPointer() {
  static QPointer<QWidget> form;
  return form;
}

} // namespace

QWidget* MainForm() {
  // The local pointer also serves when an updater exists but has no main form yet.
  if (const ActionUpdater* updater = ActionUpdater::Instance())
    if (QWidget* form = updater->MainForm())
      return form;
  return MainFormPointer().data();
}

void SetMainForm(QWidget* form) {
  MainFormPointer() = form;
  if (ActionUpdater* updater = ActionUpdater::Instance())
    updater->SetMainForm(form);
}

void UpdateMainFormActions(const QWidget* form) {
  QWidget* main = MainForm();
  // The main window does not refresh itself through this path, and a non-modal form leaves its
  // actions alone.
  if (main && main != form && form->isModal())
    ActionUpdater::UpdateForm(main);
}

TRect FormBounds(const QWidget* form) {
  return FromQRect(form->frameGeometry());
}

TRect StoredBounds(const QWidget* form) {
  return TRect(FromQPoint(form->pos()), FromQSize(form->size()));
}

void PlaceForm(QWidget* form, TFormPosition& position, const QWidget* owner) {
  if (position != poDesktopCenter && position != poMainFormCenter)
    return;
  const QWidget* main = MainForm();
  const QWidget* reference = position == poDesktopCenter && owner ? owner : main;
  // Returning here, or below without an area, leaves position unchanged, so the next show tries
  // again.
  if (!reference || reference == form)
    return;
  const IScreens& screens = Screens();
  const std::optional<TRect> area = PlacementReference(
      position, FormBounds(reference), reference->isVisible(), form->isMinimized(), screens);
  if (!area)
    return;
  // The size includes the frame, and move() of a top-level window also positions the frame, so
  // both sides of the calculation agree.
  const TRect place = CentredPlace(*area, FormBounds(form).Size(), screens);
  form->move(place.Left, place.Top);
  // Marks the form as placed: a later show returns at the first test and leaves the window where
  // the user put it.
  position = poDesigned;
}

void SetPopupParentOf(QWidget* form, QWidget* popupParent) {
  if (popupParent == form || popupParent == form->parentWidget())
    return;
  // The flags are passed explicitly because setParent without them would turn the window into an
  // embedded child. Qt hides a widget when its parent changes, so a visible form has to be shown
  // again.
  form->setParent(popupParent, form->windowFlags() | Qt::Window);
}

TTarvoForm::TTarvoForm(QWidget* popupParent) : QWidget(popupParent, Qt::Window) {}

void TTarvoForm::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window, and must not place the form again.
  if (!event->spontaneous())
    FormShowingChanged(true);
  QWidget::showEvent(event);
}

void TTarvoForm::FormShowingChanged(bool showing) {
  if (!showing)
    return;
  PlaceForm(this, Position, parentWidget());
  UpdateMainFormActions(this);
}
