/*
 * Asks a question through the dialog service with up to two extra inputs attached. The caller
 * hands over ownership of the inputs, the service works on raw pointers to them, and their
 * destruction carries the entered values back. ShowInputQuery builds a one-line text prompt on
 * this, and TaskInputQuery is the same prompt without a popup parent.
 */
#include "Base/TaskDialogs.h"

int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         std::unique_ptr<TDialogParameter> visibleParam,
                         std::unique_ptr<TDialogParameter> moreParam,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton) {
  TTaskDialogRequest request =
      MakeTaskDialogRequest(popupParent, caption, text, buttons, buttonCaptions, mainInstruction,
                            footnote, kind, checkState != nullptr, helpContext, defaultButton);
  // The request only borrows these pointers, so both parameters must stay alive until Ask has
  // returned.
  request.VisibleParam = visibleParam.get();
  request.MoreParam = moreParam.get();
  if (checkState != nullptr)
    *checkState = false;
  const TTaskDialogAnswer answer = TaskDialogService().Ask(request);
  const int32_t result = ButtonResult(answer.ModalResult);
  // Collapsing must come before the resets below, since a parameter that is no longer expanded
  // writes nothing back.
  if (result == mrNone || result == mrCancel || result == mrAbort)
    for (TDialogParameter* param : {visibleParam.get(), moreParam.get()})
      if (param != nullptr)
        param->SetExpanded(false);
  // Freeing the parameters writes their values back (when still marked expanded).
  visibleParam.reset();
  moreParam.reset();
  if (checkState != nullptr)
    *checkState = answer.Checked;
  return result;
}

bool ShowInputQuery(QObject* popupParent, const QString& caption, const QString& prompt,
                    QString& value) {
  // The edit writes `value` inside this call, so the text is in place before the comparison with
  // mrOk.
  return ShowTaskDialogEx(popupParent, caption, QString(), {mrOk, mrCancel}, QStringList(),
                          std::make_unique<TdpEdit>(&value, true, 64, false), nullptr, prompt,
                          QString(), zoConfirmation, nullptr, 0, mrOk) == mrOk;
}

bool TaskInputQuery(const QString& caption, const QString& prompt, QString& value) {
  return ShowInputQuery(nullptr, caption, prompt, value);
}
