#include "Base/TaskDialogForm.h"

#include "Base/TaskDialogLayout.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/QtServices.h"
#include "Platform/Ui/QtTaskDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <cmath>

// A parameter's control over a widget. It keeps the last text and check state once the
// dialog has closed, since the parameters read them when they are freed after the dialog.
class TDialogWidgetControl : public IDialogControl {
 public:
  TDialogWidgetControl(TDialogControlKind kind, QWidget* widget) : fKind(kind), fWidget(widget) {}

  TDialogControlKind Kind() const override { return fKind; }
  void SetBounds(const TRectF& bounds) override {
    fBounds = bounds;
    if (fWidget)
      fWidget->setGeometry(int(std::lround(bounds.Left)), int(std::lround(bounds.Top)),
                           int(std::lround(bounds.Width())), int(std::lround(bounds.Height())));
  }
  TRectF Bounds() const override { return fBounds; }
  void SetVisible(bool visible) override {
    if (fWidget)
      fWidget->setVisible(visible);
  }
  void SetEnabled(bool enabled) override {
    if (fWidget)
      fWidget->setEnabled(enabled);
  }
  void SetReadOnly(bool readOnly) override {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      memo->setReadOnly(readOnly);
    else if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      edit->setReadOnly(readOnly);
  }
  QString Text() const override {
    if (fFrozen)
      return fText;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      return memo->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      return edit->text();
    if (auto* check = qobject_cast<QCheckBox*>(fWidget))
      return check->text();
    return fText;
  }
  void SetText(const QString& text) override {
    fText = text;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      memo->setPlainText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      edit->setText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(fWidget))
      check->setText(text);
  }
  bool Checked() const override {
    if (fFrozen)
      return fChecked;
    auto* check = qobject_cast<QCheckBox*>(fWidget);
    return check != nullptr ? check->isChecked() : fChecked;
  }
  void SetChecked(bool checked) override {
    fChecked = checked;
    if (auto* check = qobject_cast<QCheckBox*>(fWidget))
      check->setChecked(checked);
  }
  void SetWordWrap(bool wordWrap) override {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
  void SetMaxLength(int maxLength) override {
    if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      edit->setMaxLength(maxLength);
  }
  void SelectAll() override {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      memo->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      edit->selectAll();
  }
  void SetRows(const QStringList& rows, int columnCount,
               const std::vector<TDialogTextAlign>& align) override {
    auto* list = qobject_cast<QTreeWidget*>(fWidget);
    if (list == nullptr)
      return;
    list->clear();
    list->setColumnCount(std::max(1, columnCount));
    for (const QString& row : rows) {
      auto* item = new QTreeWidgetItem(list, row.split(QLatin1Char('\t')));
      for (size_t c = 0; c < align.size() && int(c) < list->columnCount(); ++c)
        item->setTextAlignment(int(c), align[c] == TDialogTextAlign::Center     ? Qt::AlignCenter
                                       : align[c] == TDialogTextAlign::Trailing ? Qt::AlignRight
                                                                                : Qt::AlignLeft);
    }
  }

  // Takes the widget's state for the reads after the dialog.
  void Freeze() {
    fText = Text();
    fChecked = Checked();
    fFrozen = true;
  }

 private:
  TDialogControlKind fKind;
  QPointer<QWidget> fWidget;
  TRectF fBounds;
  QString fText;
  bool fChecked = false;
  bool fFrozen = false;
};

Q_LOGGING_CATEGORY(lcTaskDialogForm, "tradeterm.dialog")

namespace {

QPlainTextEdit* MakeTextView(QWidget* parent, const QString& text, const QFont& font) {
  auto* view = new QPlainTextEdit(parent);
  view->setFrameShape(QFrame::NoFrame);
  view->setReadOnly(true);
  view->setFont(font);
  view->setPlainText(text);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->document()->setDocumentMargin(0);
  view->viewport()->setAutoFillBackground(false);
  view->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;}"));
  return view;
}

// The text edit wraps a line a few pixels before its width (the cursor's room): its width
// gets them on top of the measured text's.
constexpr int kTextViewSlack = 4;

QRect ToQRect(const TRectF& r) {
  return {int(std::lround(r.Left)), int(std::lround(r.Top)), int(std::lround(r.Width())),
          int(std::lround(r.Height()))};
}

bool IsEnglish() {
  return QLocale().language() == QLocale::English || QLocale().language() == QLocale::C;
}

} // namespace

TTaskDialog::TTaskDialog(const TTaskDialogRequest& request, QWidget* popupParent)
    : TTarvoForm(popupParent), fRequest(request) {
  Position = poMainFormCenter;
  setWindowTitle(request.Caption);
  setWindowModality(Qt::ApplicationModal);
  const bool english = IsEnglish();
  const QString instruction = FormatTaskDialogText(request.MainInstruction, english);
  const QString body = FormatTaskDialogText(request.Text, english);

  QFont instructionFont = font();
  instructionFont.setPointSizeF(instructionFont.pointSizeF() * 1.3);
  instructionFont.setBold(true);
  const TQtTextMeasurer measurer(font());
  const TQtTextMeasurer instructionMeasurer(instructionFont);

  TTaskDialogLayoutInput input;
  const QScreen* screen =
      popupParent != nullptr ? popupParent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    input.WorkArea = TRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  }
  input.MainInstruction = instruction;
  input.Body = body;
  for (size_t i = 0; i < request.Buttons.size(); ++i)
    input.ButtonCaptions << TaskDialogButtonCaption(request.Buttons[i], request.ButtonCaptions,
                                                    int(i));
  if (TDialogParameter* param = request.VisibleParam) {
    param->SetMeasurer(&measurer);
    input.HasVisibleParam = true;
    input.VisibleParamMinWidth = param->MinWidth();
    input.VisibleParamMinHeight = param->MinHeight();
  }
  const TTaskDialogLayout layout = LayOutTaskDialog(input, measurer, instructionMeasurer);
  fClientWidth = layout.ClientWidth;

  if (!instruction.isEmpty()) {
    fInstruction = MakeTextView(this, instruction, instructionFont);
    fInstruction->setGeometry(ToQRect(layout.MainInstruction).adjusted(0, 0, kTextViewSlack, 0));
  }
  if (!body.isEmpty()) {
    fBody = MakeTextView(this, body, font());
    fBody->setGeometry(ToQRect(layout.Body).adjusted(0, 0, kTextViewSlack, 0));
  }
  if (TDialogParameter* param = request.VisibleParam) {
    double y = layout.VisibleParams.Top;
    param->ExpandControlsOn(*this, y, layout.VisibleParams.Height(), layout.VisibleParams.Left);
    param->SetMeasurer(nullptr);
  }

  fDefault = DefaultChoice(request.Buttons, request.DefaultButton);
  fCancel = CancelChoice(request.Buttons);
  for (size_t i = 0; i < request.Buttons.size() && i < layout.Buttons.size(); ++i) {
    const int32_t result = ButtonResult(request.Buttons[i]);
    auto* button = new QPushButton(input.ButtonCaptions[qsizetype(i)], this);
    button->setGeometry(ToQRect(layout.Buttons[i]));
    button->setAutoDefault(false);
    button->setDefault(result == fDefault);
    connect(button, &QPushButton::clicked, this, [this, result] { Finish(result); });
    fButtons.emplace_back(result, button);
  }
  if (request.CheckBox) {
    fCheck = new QCheckBox(TaskDialogCheckBoxCaption(request.Kind, request.Buttons), this);
    const double top = layout.ContentHeight + (layout.CommandHeight - 20) / 2;
    fCheck->setGeometry(int(TaskDialogDesign::kMargin), int(std::lround(top)),
                        std::max(40, int(layout.Buttons.empty() ? layout.ClientWidth
                                                                : layout.Buttons.front().Left) -
                                         int(TaskDialogDesign::kMargin) * 2),
                        20);
    connect(fCheck, &QCheckBox::toggled, this, [this] { UpdateOkEnabled(); });
  }
  UpdateOkEnabled();
  // Without a cancel choice there is nothing for the close box to mean.
  if (fCancel == mrNone)
    setWindowFlag(Qt::WindowCloseButtonHint, false);
  setFixedSize(int(std::ceil(layout.ClientWidth)), int(std::ceil(layout.ClientHeight)));
  if (QPushButton* def = Button(fDefault))
    def->setFocus();
}

TTaskDialog::~TTaskDialog() = default;

double TTaskDialog::Width() const {
  return fClientWidth;
}

IDialogControl* TTaskDialog::CreateControl(TDialogControlKind kind) {
  QWidget* widget = nullptr;
  switch (kind) {
  case TDialogControlKind::Memo:
    widget = new QPlainTextEdit(this);
    break;
  case TDialogControlKind::CheckBox:
    widget = new QCheckBox(this);
    break;
  case TDialogControlKind::Edit:
    widget = new QLineEdit(this);
    connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this,
            [this] { UpdateOkEnabled(); });
    break;
  case TDialogControlKind::ListView:
    widget = new QTreeWidget(this);
    static_cast<QTreeWidget*>(widget)->setHeaderHidden(true);
    break;
  }
  fControls.push_back(std::make_unique<TDialogWidgetControl>(kind, widget));
  return fControls.back().get();
}

void TTaskDialog::UpdateOkEnabled() {
  // A double confirmation is accepted only once ticked; a parameter may refuse its input.
  const bool confirmed = fRequest.Kind != zoDoubleConfirm || (fCheck && fCheck->isChecked());
  const bool allowed = fRequest.VisibleParam == nullptr || fRequest.VisibleParam->InputAllowed();
  for (auto& [result, button] : fButtons) {
    if (result == mrOk || (fRequest.Kind == zoDoubleConfirm && result == mrYes))
      button->setEnabled(confirmed && allowed);
    else if (result == fDefault)
      button->setEnabled(allowed);
  }
}

QPushButton* TTaskDialog::Button(int32_t result) const {
  for (const auto& [r, button] : fButtons)
    if (r == result)
      return button;
  return nullptr;
}

QString TTaskDialog::CopyText() const {
  TTaskDialogCopySource source;
  source.Caption = windowTitle();
  if (fInstruction != nullptr)
    source.MainInstruction = fInstruction->toPlainText();
  if (fBody != nullptr)
    source.Body = fBody->toPlainText();
  if (fRequest.VisibleParam != nullptr)
    source.ParameterTexts << fRequest.VisibleParam->ToText();
  source.Footnote = fRequest.Footnote;
  for (const auto& [result, button] : fButtons)
    source.ButtonCaptions << button->text();
  return TaskDialogCopyText(source);
}

void TTaskDialog::Finish(int32_t result) {
  fResult = result;
  for (auto& control : fControls)
    control->Freeze();
  hide();
  if (fLoop != nullptr)
    fLoop->quit();
}

void TTaskDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(CopyText());
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (fCancel != mrNone)
      Finish(fCancel);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused != nullptr ? focused : Button(fDefault);
    if (target != nullptr && target->isEnabled())
      target->click();
    return;
  }
  TTarvoForm::keyPressEvent(event);
}

void TTaskDialog::closeEvent(QCloseEvent* event) {
  if (fLoop != nullptr && fCancel == mrNone) {
    event->ignore();
    return;
  }
  if (fLoop != nullptr)
    Finish(fCancel);
  event->accept();
}

TTaskDialogAnswer TTaskDialog::Execute() {
  QEventLoop loop;
  fLoop = &loop;
  fResult = mrNone;
  show();
  activateWindow();
  loop.exec(QEventLoop::DialogExec);
  fLoop = nullptr;
  hide();
  TTaskDialogAnswer answer;
  answer.ModalResult = fResult;
  answer.Checked = fCheck != nullptr && fCheck->isChecked();
  return answer;
}

TTaskDialogAnswer TFormTaskDialogService::Ask(const TTaskDialogRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread())
    throw EAssertionFailed(QStringLiteral("A dialog can only be shown from the GUI thread: \"%1\"")
                               .arg(TextForLog(request.MainInstruction)));
  // Never over another task dialog: over its own parent instead.
  QWidget* parent = TQtTaskDialogService::DialogParent(request.PopupParent);
  while (auto* other = qobject_cast<TTaskDialog*>(parent))
    parent = other->PopupParent();
  // The widgets are freed later: the parameters read their controls after Ask returns.
  auto* dialog = new TTaskDialog(request, parent);
  qCInfo(lcTaskDialogForm).noquote().nospace()
      << "Question \"" << TextForLog(request.Caption) << "\": \""
      << TextForLog(request.MainInstruction) << "\" / \"" << TextForLog(request.Text) << "\"";
  const TTaskDialogAnswer answer = dialog->Execute();
  dialog->deleteLater();
  qCInfo(lcTaskDialogForm).noquote().nospace()
      << "Answer to \"" << TextForLog(request.MainInstruction) << "\": " << answer.ModalResult
      << (answer.Checked ? ", checked" : "");
  return answer;
}

std::unique_ptr<ITaskDialogService> InstallTaskDialogForms() {
  return SetTaskDialogService(std::make_unique<TFormTaskDialogService>());
}
