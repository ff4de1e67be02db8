/*
 * Turns each message call into one request, hands it to the installed ITaskDialogService and
 * returns the answer as a plain modal result. The message functions only arrange their arguments
 * differently and meet in ShowTaskDialogEx, which builds the request, asks it and writes back the
 * check state. When no service is installed, a headless one logs the question and answers what
 * CancelChoice picks. Captions, instructions and body texts go through TextForLog before they
 * reach the log.
 */
#include "Platform/Rtl/TaskDialogService.h"

#include "Platform/Rtl/SecretNames.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcTaskDialog, "tradeterm.dialog")

QString TaskDialogDefaultCaption;

namespace {

// The slot is created on first use, so a service can be installed even while other static objects
// are still being initialised.
std::unique_ptr<ITaskDialogService>& InstalledService() {
  static std::unique_ptr<ITaskDialogService> service;
  return service;
}

// Only the list's values lose their flag bit here, so `result` must come without it: a button
// 0x10001 matches mrOk (1), but no button matches 0x10001.
bool HasButton(const std::vector<int32_t>& buttons, int32_t result) {
  return std::any_of(buttons.begin(), buttons.end(),
                     [result](int32_t button) { return ButtonResult(button) == result; });
}

const char* KindName(TMsgDlgTypeEx kind) {
  // The order must follow TMsgDlgTypeEx, whose value is the index. A value outside the
  // enumeration, a negative one included, becomes an index past the end and reads "custom".
  static constexpr std::array<const char*, 6> kNames = {
      "custom", "warning", "error", "information", "confirmation", "double confirmation"};
  const auto index = static_cast<size_t>(kind);
  return index < kNames.size() ? kNames[index] : "custom";
}

} // namespace

namespace {

// A line of the dialog log at the level of the question's kind.
void LogAtKindLevel(TMsgDlgTypeEx kind, const QString& line) {
  switch (kind) {
  case zoError:
    // The line carries its own quotation marks; without noquote() the stream would add another
    // pair and escape those inside.
    qCCritical(lcTaskDialog).noquote() << line;
    break;
  case zoWarning:
    qCWarning(lcTaskDialog).noquote() << line;
    break;
  default:
    qCInfo(lcTaskDialog).noquote() << line;
    break;
  }
}

} // namespace

void LogTaskDialogQuestion(const TTaskDialogRequest& request) {
  const char* label = request.Kind == zoError         ? "Error"
                      : request.Kind == zoWarning     ? "Warning"
                      : request.Kind == zoInformation ? "Information"
                                                      : "Question";
  // One arg() call fills all four places in a single pass, so a "%2" inside a caption or body is
  // left as text.
  LogAtKindLevel(request.Kind,
                 QStringLiteral("%1 \"%2\": \"%3\" / \"%4\"")
                     .arg(QLatin1String(label), TextForLog(request.Caption),
                          TextForLog(request.MainInstruction), TextForLog(request.Text)));
}

int32_t CancelChoice(const std::vector<int32_t>& buttons) {
  // The order of the candidates decides, not that of the buttons: Yes and No give No, and a lone
  // OK gives OK.
  for (const int32_t candidate : {mrCancel, mrClose, mrNo, mrOk})
    if (HasButton(buttons, candidate))
      return candidate;
  return mrNone;
}

int32_t DefaultChoice(const std::vector<int32_t>& buttons, int32_t defaultButton) {
  if (buttons.size() == 1)
    return ButtonResult(buttons.front());
  // With the usual mrNone nothing matches unless a button has the value 0, and the preferences
  // below apply: Yes and No then give Yes. No and Cancel with no default given yield mrNone.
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
  // Splitting first keeps a match within its line and lets one secret line be withheld without
  // losing the others.
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    // The whole line is tested as if it were a name, so a mere mention of "password" withholds it.
    // "UserPW=1" does not end in "PW" and passes this test, but the replacement below still hides
    // the 1. "Login=ivan; Port=5" becomes "Login=<withheld>; Port=<withheld>".
    if (IsSecretParamName(line))
      line = QStringLiteral("<withheld>");
    else
      line.replace(kParameter, QStringLiteral("\\1<withheld>"));
  }
  return lines.join(QLatin1Char('\n'));
}

TTaskDialogAnswer THeadlessTaskDialogService::Ask(const TTaskDialogRequest& request) {
  TTaskDialogAnswer answer;
  // `Checked` keeps its default of false, so a question of kind zoDoubleConfirm never comes back
  // ticked from here.
  answer.ModalResult = CancelChoice(request.Buttons);
  QStringList buttons;
  for (const int32_t button : request.Buttons)
    buttons << QString::number(ButtonResult(button));
  LogAtKindLevel(request.Kind,
                 QStringLiteral("No window to ask: %1 \"%2\": \"%3\" / \"%4\", buttons %5, "
                                "answered %6")
                     .arg(QLatin1String(KindName(request.Kind)), TextForLog(request.Caption),
                          TextForLog(request.MainInstruction), TextForLog(request.Text),
                          buttons.join(QLatin1Char(',')))
                     .arg(answer.ModalResult));
  return answer;
}

// Ownership moves both ways. The caller can keep the returned service and install it again later;
// letting it go destroys it, along with any use of references TaskDialogService() gave out for it.
std::unique_ptr<ITaskDialogService>
SetTaskDialogService(std::unique_ptr<ITaskDialogService> service) {
  std::unique_ptr<ITaskDialogService> previous = std::move(InstalledService());
  InstalledService() = std::move(service);
  return previous;
}

ITaskDialogService& TaskDialogService() {
  static THeadlessTaskDialogService headless;
  // Looked up on each call, so a newly installed service takes effect with the next question.
  ITaskDialogService* installed = InstalledService().get();
  return installed != nullptr ? *installed : headless;
}

TTaskDialogRequest MakeTaskDialogRequest(QObject* popupParent, const QString& caption,
                                         const QString& text, const std::vector<int32_t>& buttons,
                                         const QStringList& buttonCaptions,
                                         const QString& mainInstruction, const QString& footnote,
                                         TMsgDlgTypeEx kind, bool checkStateAsked,
                                         int32_t helpContext, int32_t defaultButton) {
  // The extra inputs and the two images have no parameter here and keep their defaults, null and
  // empty.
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
  // A double confirmation needs its check box even when the caller does not ask for the state.
  request.CheckBox = checkStateAsked || kind == zoDoubleConfirm;
  request.HelpContext = helpContext;
  return request;
}

int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton) {
  const TTaskDialogRequest request =
      MakeTaskDialogRequest(popupParent, caption, text, buttons, buttonCaptions, mainInstruction,
                            footnote, kind, checkState != nullptr, helpContext, defaultButton);
  // Reset before asking, so that the caller does not find an old value if Ask throws.
  if (checkState != nullptr)
    *checkState = false;
  const TTaskDialogAnswer answer = TaskDialogService().Ask(request);
  if (checkState != nullptr)
    *checkState = answer.Checked;
  // Callers can compare with mrYes directly even when a service returns the button value as it was
  // given: 0x10006 becomes 6.
  return ButtonResult(answer.ModalResult);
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
  // The empty caption makes MakeTaskDialogRequest fall back to TaskDialogDefaultCaption, and the
  // empty list of captions leaves the buttons their standard ones.
  return ShowTaskDialogEx(popupParent, QString(), text, buttons, QStringList(), msg, QString(),
                          kind, checkState, helpContext, defaultButton);
}

int32_t TaskMessageDlg(const QString& msg, TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons,
                       int32_t helpContext, int32_t defaultButton, bool* checkState,
                       const QString& text) {
  return ShowTaskDialog(nullptr, msg, kind, buttons, helpContext, defaultButton, checkState, text);
}
