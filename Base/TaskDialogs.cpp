#include "Base/TaskDialogs.h"

#include "Base/SecretNames.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcTaskDialog, "tradeterm.dialog")

QString TaskDialogDefaultCaption;

namespace {

std::unique_ptr<ITaskDialogService>& InstalledService() {
  static std::unique_ptr<ITaskDialogService> service;
  return service;
}

bool HasButton(const std::vector<int32_t>& buttons, int32_t result) {
  return std::any_of(buttons.begin(), buttons.end(),
                     [result](int32_t button) { return ButtonResult(button) == result; });
}

const char* KindName(TMsgDlgTypeEx kind) {
  static constexpr std::array<const char*, 6> kNames = {
      "custom", "warning", "error", "information", "confirmation", "double confirmation"};
  const auto index = static_cast<size_t>(kind);
  return index < kNames.size() ? kNames[index] : "custom";
}

} // namespace

int32_t CancelChoice(const std::vector<int32_t>& buttons) {
  for (const int32_t candidate : {mrCancel, mrClose, mrNo, mrOk})
    if (HasButton(buttons, candidate))
      return candidate;
  return mrNone;
}

int32_t DefaultChoice(const std::vector<int32_t>& buttons, int32_t defaultButton) {
  if (buttons.size() == 1)
    return ButtonResult(buttons.front());
  if (HasButton(buttons, ButtonResult(defaultButton)))
    return ButtonResult(defaultButton);
  for (const int32_t candidate : {mrOk, mrYes, mrRetry})
    if (HasButton(buttons, candidate))
      return candidate;
  return mrNone;
}

QString TextForLog(const QString& text) {
  // A name, optional blanks, '=', then the value up to ';' or the end of the line.
  static const QRegularExpression kParameter(
      QStringLiteral("([A-Za-z_][A-Za-z0-9_.]*\\s*=)[^;\\n\\r]*"));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    if (IsSecretParamName(line))
      line = QStringLiteral("<withheld>");
    else
      line.replace(kParameter, QStringLiteral("\\1<withheld>"));
  }
  return lines.join(QLatin1Char('\n'));
}

TTaskDialogAnswer THeadlessTaskDialogService::Ask(const TTaskDialogRequest& request) {
  TTaskDialogAnswer answer;
  answer.ModalResult = CancelChoice(request.Buttons);
  QStringList buttons;
  for (const int32_t button : request.Buttons)
    buttons << QString::number(ButtonResult(button));
  qCInfo(lcTaskDialog).noquote().nospace()
      << "No window to ask: " << KindName(request.Kind) << " \"" << TextForLog(request.Caption)
      << "\": \"" << TextForLog(request.MainInstruction) << "\" / \"" << TextForLog(request.Text)
      << "\", buttons " << buttons.join(QLatin1Char(',')) << ", answered " << answer.ModalResult;
  return answer;
}

std::unique_ptr<ITaskDialogService>
SetTaskDialogService(std::unique_ptr<ITaskDialogService> service) {
  std::unique_ptr<ITaskDialogService> previous = std::move(InstalledService());
  InstalledService() = std::move(service);
  return previous;
}

ITaskDialogService& TaskDialogService() {
  static THeadlessTaskDialogService headless;
  ITaskDialogService* installed = InstalledService().get();
  return installed != nullptr ? *installed : headless;
}

int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         std::unique_ptr<TDialogParameter> visibleParam,
                         std::unique_ptr<TDialogParameter> moreParam,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton) {
  TTaskDialogRequest request;
  request.PopupParent = popupParent;
  request.Caption = caption.isEmpty() ? TaskDialogDefaultCaption : caption;
  request.MainInstruction = mainInstruction;
  request.Text = text;
  request.Footnote = footnote;
  request.Kind = kind;
  request.Buttons = buttons;
  request.ButtonCaptions = buttonCaptions;
  request.DefaultButton = defaultButton;
  request.CheckBox = checkState != nullptr || kind == zoDoubleConfirm;
  request.HelpContext = helpContext;
  request.VisibleParam = visibleParam.get();
  request.MoreParam = moreParam.get();
  if (checkState != nullptr)
    *checkState = false;
  const TTaskDialogAnswer answer = TaskDialogService().Ask(request);
  const int32_t result = ButtonResult(answer.ModalResult);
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

int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton) {
  return ShowTaskDialogEx(popupParent, caption, text, buttons, buttonCaptions, nullptr, nullptr,
                          mainInstruction, footnote, kind, checkState, helpContext, defaultButton);
}

int32_t TaskMessageDlgEx(const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton) {
  return ShowTaskDialogEx(nullptr, caption, text, buttons, buttonCaptions, mainInstruction,
                          footnote, kind, checkState, helpContext, defaultButton);
}

int32_t ShowTaskDialog(QObject* popupParent, const QString& msg, TMsgDlgTypeEx kind,
                       const std::vector<int32_t>& buttons, int32_t helpContext,
                       int32_t defaultButton, bool* checkState, const QString& text) {
  return ShowTaskDialogEx(popupParent, QString(), text, buttons, QStringList(), msg, QString(),
                          kind, checkState, helpContext, defaultButton);
}

int32_t TaskMessageDlg(const QString& msg, TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons,
                       int32_t helpContext, int32_t defaultButton, bool* checkState,
                       const QString& text) {
  return ShowTaskDialog(nullptr, msg, kind, buttons, helpContext, defaultButton, checkState, text);
}

bool ShowInputQuery(QObject* popupParent, const QString& caption, const QString& prompt,
                    QString& value) {
  return ShowTaskDialogEx(popupParent, caption, QString(), {mrOk, mrCancel}, QStringList(),
                          std::make_unique<TdpEdit>(&value, true, 64, false), nullptr, prompt,
                          QString(), zoConfirmation, nullptr, 0, mrOk) == mrOk;
}

bool TaskInputQuery(const QString& caption, const QString& prompt, QString& value) {
  return ShowInputQuery(nullptr, caption, prompt, value);
}
