#pragma once
// TdlgPasteConnection: which parts of a pasted connection profile to take over: the profile's
// name, and the settings of each session the text holds (all ticked at first).

#include "Base/zoBaseOkCancelDialog.h"

#include <QStringList>
#include <vector>

class QCheckBox;
class QLabel;

class TdlgPasteConnection : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // `allowName`: the name can be taken (ticked then); one box per engine of `engines`.
  TdlgPasteConnection(QWidget* popupParent, bool allowName, const QStringList& engines);

  QCheckBox* PasteName() const { return fPasteName; }
  const std::vector<QCheckBox*>& Engines() const { return fEngines; }
  // The ticked engines, in order.
  QStringList CheckedEngines() const;

  // Shows the dialog; on OK `pasteName` and `engines` receive the choice, and true comes back.
  static bool Execute(QWidget* popupParent, bool allowName, bool& pasteName, QStringList& engines);

 private:
  QLabel* fPasteOptions;
  QCheckBox* fPasteName;
  QCheckBox* fPasteEngine;
  QString fPastePrompt;
  QStringList fEngineIds;
  std::vector<QCheckBox*> fEngines;
};
