/*
 * Translates a window's object tree and configures the translator used for it. LocalizeComponent
 * walks the children first and the component last, while frames met on the way run their own
 * Localize. TfmBase starts this once, from its first show that the program itself causes.
 */
#include "Base/zoBaseForm.h"

#include "Base/zoBaseFrame.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QShowEvent>

namespace {

// Expands every object below `parent`; a frame is translated as a whole and not entered.
void ExpandBelow(QObject* parent) {
  for (QObject* child : parent->children()) {
    if (auto* frame = qobject_cast<TfrBase*>(child)) {
      frame->Localize();
      continue;
    }
    Translator().ExpandClassVars(child);
    ExpandBelow(child);
  }
}

} // namespace

// The component itself is not tested for being a frame, so a frame's Localize can pass itself in
// without calling itself again.
void LocalizeComponent(QObject* component, const QMetaObject* stopClass) {
  if (!component)
    return;
  ExpandBelow(component);
  Translator().ExpandClassVars(component);
  Translator().Localize(component, stopClass);
}

void ConfigureFormsTranslator() {
  SetTranslatorClass(CreateTranslatorOf<TTarvoResourceTranslator>);
  TTarvoTranslator::Priority() = {QStringLiteral("RVS"),  QStringLiteral("TaskDialog"),
                                  QStringLiteral("Libs"), QStringLiteral("Core"),
                                  QStringLiteral("RTDE"), QStringLiteral("Repo"),
                                  QStringLiteral("Qmv")};
  TTarvoTranslator::Prefixes() = {QStringLiteral("Tfm"), QStringLiteral("Tdlg"),
                                  QStringLiteral("Tfrm"), QStringLiteral("Tfr"),
                                  QStringLiteral("Tmdl")};
}

TfmBase::TfmBase(QWidget* popupParent) : TTarvoForm(popupParent) {
  setWindowTitle(QStringLiteral("fmBase"));
  resize(224, 88);
}

TfmBase::~TfmBase() {
  // Pops from the back so that later objects go before the earlier ones they may use, and before
  // the base class destroys the child widgets.
  while (!fObjects.empty())
    fObjects.pop_back();
}

void TfmBase::Localize() {
  LocalizeComponent(this, &QWidget::staticMetaObject);
}

void TfmBase::showEvent(QShowEvent* event) {
  if (!fLocalized && !event->spontaneous()) {
    fLocalized = true;
    Localize();
  }
  TTarvoForm::showEvent(event);
}
