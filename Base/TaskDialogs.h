#pragma once
// The task dialog's questions with extra inputs (TDialogParameter): an edit, a check box, a
// memo or a list placed under the body. The dialog service and the plain message functions
// are the run-time layer's (Platform/Rtl/TaskDialogService.h).

#include "Base/DialogParams.h"
#include "Platform/Rtl/TaskDialogService.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QObject;

// ShowTaskDialogEx with extra inputs, which the call owns and frees when the dialog has closed:
// they write back only when the answer is neither none, Cancel nor Abort.
int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         std::unique_ptr<TDialogParameter> visibleParam,
                         std::unique_ptr<TDialogParameter> moreParam,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton);
// Asks for one line of text (at most 64 characters, not blank) under `prompt`, with OK and
// Cancel; `value` receives the text only when OK was chosen.
bool ShowInputQuery(QObject* popupParent, const QString& caption, const QString& prompt,
                    QString& value);
bool TaskInputQuery(const QString& caption, const QString& prompt, QString& value);
