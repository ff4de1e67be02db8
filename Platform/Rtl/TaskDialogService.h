#pragma once
// The one modal message and confirmation dialog of the terminal, as the code below the window
// layers reaches it: every question goes to a replaceable dialog service. The window layers
// install the service that shows the task dialog; until then (and in every headless run) the
// built-in service logs the question and answers its cancel choice. The questions with extra
// inputs are asked through Base/TaskDialogs.h.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QObject;
class TDialogParameter;

// Kind of a message; the value decides the icon and the check box's caption.
enum TMsgDlgTypeEx : int64_t {
  zoCustom,
  zoWarning,
  zoError,
  zoInformation,
  zoConfirmation,
  // A confirmation that the user must tick before OK is enabled.
  zoDoubleConfirm,
};

// Modal results, which the buttons are given as.
enum TModalResult : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrTryAgain = 10,
  mrContinue = 11,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14,
};

// Bit 16 of a button value is a flag that comparisons and the button's modal result ignore.
inline constexpr int32_t kButtonFlag = 0x10000;
inline constexpr int32_t ButtonResult(int32_t button) {
  return button & ~kButtonFlag;
}

// One question as the dialog service receives it.
struct TTaskDialogRequest {
  QObject* PopupParent = nullptr;
  QString Caption;
  QString MainInstruction;
  QString Text;
  QString Footnote;
  TMsgDlgTypeEx Kind = zoCustom;
  // Modal results, bit 16 possibly set, in the order the buttons stand.
  std::vector<int32_t> Buttons;
  // Captions by button index; a missing or empty one takes the standard caption.
  QStringList ButtonCaptions;
  int32_t DefaultButton = mrNone;
  // Whether the dialog shows its check box (a check state was asked for, or the kind is
  // zoDoubleConfirm).
  bool CheckBox = false;
  int32_t HelpContext = 0;
  // Extra inputs, owned by the caller of Ask and valid during it: the one shown always under
  // the body and the one in the "More options" area (either may be null). A service that
  // shows them places their controls; they write back after Ask returns an accepting result.
  TDialogParameter* VisibleParam = nullptr;
  TDialogParameter* MoreParam = nullptr;
  // A picture shown in place of the kind's icon, and one in place of the footnote's icon
  // (encoded image files, PNG for instance; empty: the standard ones).
  QByteArray IconImage;
  QByteArray FootnoteImage;
};

struct TTaskDialogAnswer {
  int32_t ModalResult = mrNone;
  // The check box's state when the dialog closed.
  bool Checked = false;
};

class ITaskDialogService {
 public:
  virtual ~ITaskDialogService() = default;
  virtual TTaskDialogAnswer Ask(const TTaskDialogRequest& request) = 0;
};

// The dialog's button for Esc and the close box: Cancel, then Close, then No, then OK;
// mrNone when the dialog has none of them.
int32_t CancelChoice(const std::vector<int32_t>& buttons);
// The default button: the only one; else the first equal to `defaultButton`; else OK, Yes,
// Retry; mrNone when none of them is there.
int32_t DefaultChoice(const std::vector<int32_t>& buttons, int32_t defaultButton);

// A text as it may be written to a log: a line that names a secret is withheld whole,
// and the value of every "name=value" (up to a ';' or the line's end) is withheld, since
// parameter blocks carry logins, accounts and keys that way.
QString TextForLog(const QString& text);

// Writes a question that is being shown to the log under the name of its kind: an error as a
// critical line "Error", a warning as a warning line "Warning", information as "Information",
// confirmations and the rest as "Question"; with the caption, the main instruction and the
// body as TextForLog gives them.
void LogTaskDialogQuestion(const TTaskDialogRequest& request);

// The service that answers without a window: it logs the question (as TextForLog gives it,
// an error as a critical line, a warning as a warning) and answers the cancel choice.
class THeadlessTaskDialogService : public ITaskDialogService {
 public:
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override;
};

// Installs a service and returns the one it replaces; nullptr restores the headless one.
// GUI thread.
std::unique_ptr<ITaskDialogService>
SetTaskDialogService(std::unique_ptr<ITaskDialogService> service);
ITaskDialogService& TaskDialogService();

// The caption used when a call gives none (the main window sets it).
extern QString TaskDialogDefaultCaption;

// The question every message function asks: an empty caption takes TaskDialogDefaultCaption,
// and the check box shows when a check state is asked for or the kind is zoDoubleConfirm.
TTaskDialogRequest MakeTaskDialogRequest(QObject* popupParent, const QString& caption,
                                         const QString& text, const std::vector<int32_t>& buttons,
                                         const QStringList& buttonCaptions,
                                         const QString& mainInstruction, const QString& footnote,
                                         TMsgDlgTypeEx kind, bool checkStateAsked,
                                         int32_t helpContext, int32_t defaultButton);

// The core of every message function. `checkState`, when given, is reset to false before the
// question and receives the check box's state afterwards.
int32_t ShowTaskDialogEx(QObject* popupParent, const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton);
int32_t TaskMessageDlgEx(const QString& caption, const QString& text,
                         const std::vector<int32_t>& buttons, const QStringList& buttonCaptions,
                         const QString& mainInstruction, const QString& footnote,
                         TMsgDlgTypeEx kind, bool* checkState, int32_t helpContext,
                         int32_t defaultButton);
// `msg` is the main instruction, `text` the body.
int32_t ShowTaskDialog(QObject* popupParent, const QString& msg, TMsgDlgTypeEx kind,
                       const std::vector<int32_t>& buttons, int32_t helpContext = 0,
                       int32_t defaultButton = mrNone, bool* checkState = nullptr,
                       const QString& text = QString());
int32_t TaskMessageDlg(const QString& msg, TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons,
                       int32_t helpContext = 0, int32_t defaultButton = mrNone,
                       bool* checkState = nullptr, const QString& text = QString());
