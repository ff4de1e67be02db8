/*
 * Translates an embedded frame once, whether its form's walk or its own show comes first, and
 * registers action frames with the updater when one exists.
 */
#include "Base/zoBaseFrame.h"

#include "Base/zoBaseForm.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QShowEvent>

TfrBase::TfrBase(QWidget* parent) : QFrame(parent) {
  resize(320, 240);
}

void TfrBase::Localize() {
  if (fLocalized)
    return;
  fLocalized = true;
  LocalizeComponent(this, &QFrame::staticMetaObject);
}

QWidget* TfrBase::ParentForm() const {
  // Starts at the parent, so a frame that is itself a window is not its own answer.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->isWindow())
      return w;
  return nullptr;
}

void TfrBase::showEvent(QShowEvent* event) {
  Localize();
  QFrame::showEvent(event);
}

void RegisterActionFrame(QObject* frame) {
  if (ActionUpdater* updater = ActionUpdater::Instance(); updater && frame)
    updater->RegisterClient(frame);
}

void UnregisterActionFrame(QObject* frame) {
  if (ActionUpdater* updater = ActionUpdater::Instance(); updater && frame)
    updater->UnregisterClient(frame);
}
