#pragma once
// The quick order panel's port over the running terminal: the edition's main window, its
// session, value sets and broker references, the profile, the access rights, the
// confirmation that records without asking and the task dialogs. GUI thread only.

#include "Currency/fqTurboOrder.h"

#include <functional>
#include <memory>
#include <utility>

class QWidget;

// `noAccountText` and `warningTexts` (title, text) give the panel's translated texts.
std::unique_ptr<ITurboOrderPort>
MakeMainWindowTurboPort(QWidget* popupParent, std::function<QString()> noAccountText,
                        std::function<std::pair<QString, QString>()> warningTexts);
