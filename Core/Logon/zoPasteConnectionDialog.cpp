/*
 * Builds a dialog with a box for the profile name and one per session, and returns what was left
 * ticked. Execute is the whole round trip: it passes the engines in, shows the dialog and replaces
 * the list with the ticked ones. fEngines and fEngineIds run in parallel, so a box and its ID
 * share an index.
 */
#include "Core/Logon/zoPasteConnectionDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

TdlgPasteConnection::TdlgPasteConnection(QWidget* popupParent, bool allowName,
                                         const QStringList& engines)
    : TdlgBaseOkCancel(popupParent),
      fPasteOptions(new QLabel(
          QStringLiteral("Paste the following connection settings from the clipboard:"), this)),
      fPasteName(new QCheckBox(QStringLiteral("Connection profile name"), this)),
      fPasteEngine(new QCheckBox(QStringLiteral("%s connection settings"), this)),
      fEngineIds(engines) {
  setObjectName(QStringLiteral("dlgPasteConnection"));
  setWindowTitle(QStringLiteral("Paste Connection Settings"));
  fPasteOptions->setObjectName(QStringLiteral("PasteOptions"));
  fPasteName->setObjectName(QStringLiteral("PasteName"));
  fPasteEngine->setObjectName(QStringLiteral("PasteEngine"));
  // Kept before the loop replaces the "%s" in the first box, since every further box needs the
  // pattern.
  fPastePrompt = fPasteEngine->text();
  fPasteOptions->setGeometry(12, 12, 388, 20);
  fPasteName->setGeometry(24, 40, 364, 22);
  fPasteEngine->setGeometry(24, 70, 364, 22);
  fPasteName->setEnabled(allowName);
  fPasteName->setChecked(allowName);
  int height = 150;
  // The boxes are 22 high, so the step is 33. Three engines stand at 70, 103 and 136, and the
  // height grows from 150 to 216.
  const int step = int(std::lround(fPasteEngine->height() * 1.5));
  if (engines.isEmpty()) {
    // The hidden box is not added to fEngines, so CheckedEngines returns an empty list.
    fPasteEngine->hide();
  } else {
    for (int i = 0; i < engines.size(); ++i) {
      QCheckBox* box = fPasteEngine;
      if (i > 0) {
        box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("PasteEngine%1").arg(i));
        box->setGeometry(fPasteEngine->x(), fPasteEngine->y() + step * i, fPasteEngine->width(),
                         fPasteEngine->height());
        height += step;
      }
      // The replacement works on a copy, which leaves the pattern intact for the next box.
      box->setText(QString(fPastePrompt).replace(QStringLiteral("%s"), engines[i]));
      box->setChecked(true);
      fEngines.push_back(box);
    }
  }
  // OK and Cancel come last in the tab order.
  QWidget::setTabOrder(fEngines.empty() ? static_cast<QWidget*>(fPasteName) : fEngines.back(),
                       Ok());
  QWidget::setTabOrder(Ok(), Cancel());
  setFixedSize(412, height);
}

QStringList TdlgPasteConnection::CheckedEngines() const {
  QStringList checked;
  for (size_t i = 0; i < fEngines.size(); ++i)
    if (fEngines[i]->isChecked())
      checked << fEngineIds[qsizetype(i)];
  return checked;
}

bool TdlgPasteConnection::Execute(QWidget* popupParent, bool allowName, bool& pasteName,
                                  QStringList& engines) {
  TdlgPasteConnection dialog(popupParent, allowName, engines);
  // On cancel both arguments keep the caller's values.
  if (dialog.ShowModal() != mrOk)
    return false;
  pasteName = dialog.PasteName()->isChecked();
  engines = dialog.CheckedEngines();
  return true;
}
