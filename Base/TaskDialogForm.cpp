/*
 * Shows a task dialog as a Qt form and returns the chosen button and the check box state. Ask
 * refuses any thread but the GUI one, builds a dialog whose constructor measures the texts,
 * computes one layout and places every pane from it, then waits in Execute on a local event loop.
 * Buttons, Escape and the close box all end in Finish, which freezes the parameter controls, hides
 * the form and quits that loop. The loop pointer doubles as the sign that a question is open: the
 * destructor and the close handler behave differently while it is set. Parameters create their
 * controls through the dialog or a pane and may read them after the answer, so controls keep a
 * copy of their state.
 */
#include "Base/TaskDialogForm.h"

#include "Base/TaskDialogImages.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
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
  // Only the two text kinds have a read-only state; for a check box or a list the call does
  // nothing.
  void SetReadOnly(bool readOnly) override {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      memo->setReadOnly(readOnly);
    else if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      edit->setReadOnly(readOnly);
  }
  QString Text() const override {
    if (fFrozen)
      return fText;
    // The cast gives null both for a widget of another kind and for one already freed, so either
    // case falls through to the stored text.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fWidget))
      return memo->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(fWidget))
      return edit->text();
    if (auto* check = qobject_cast<QCheckBox*>(fWidget))
      return check->text();
    // Reached for a list, or for a control whose widget went before Freeze: the answer is then the
    // last text given to SetText, not what the user typed.
    return fText;
  }
  void SetText(const QString& text) override {
    // Stored even when the widget shows it, so that kinds without a text and controls without a
    // widget still return it.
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
  // Limits single-line edits only; a memo accepts text of any length.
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
    // A tree widget needs at least one column to show its rows, so a count of 0 becomes 1.
    list->setColumnCount(std::max(1, columnCount));
    for (const QString& row : rows) {
      // Tabs separate the cells: "A\tB\tC" gives three. The list owns the item, and the next
      // clear() frees it.
      auto* item = new QTreeWidgetItem(list, row.split(QLatin1Char('\t')));
      // Stops at the shorter of the two: with two columns and three alignments the third is
      // ignored, and columns beyond the alignments keep the default.
      for (size_t c = 0; c < align.size() && int(c) < list->columnCount(); ++c)
        item->setTextAlignment(int(c), align[c] == TDialogTextAlign::Center     ? Qt::AlignCenter
                                       : align[c] == TDialogTextAlign::Trailing ? Qt::AlignRight
                                                                                : Qt::AlignLeft);
    }
  }

  // Takes the widget's state for the reads after the dialog.
  void Freeze() {
    // The flag must be set last, because Text() and Checked() return the stored fields once it is
    // on. For the same reason a second Freeze changes nothing.
    fText = Text();
    fChecked = Checked();
    fFrozen = true;
  }

 private:
  TDialogControlKind fKind;
  // Qt clears this pointer when the widget is freed with its parent; the setters then only update
  // the fields and the getters answer from them.
  QPointer<QWidget> fWidget;
  TRectF fBounds;
  QString fText;
  bool fChecked = false;
  bool fFrozen = false;
};

Q_LOGGING_CATEGORY(lcTaskDialogForm, "tradeterm.dialog")

namespace {

// A frameless, read-only view without document margin, so that the text starts at the very edge of
// its layout rectangle. The background is transparent, which lets a customizer's pane colour show
// through. Scroll bars are off, so the rectangle must be large enough for the whole text.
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

// Position and size are rounded separately, so the right edge can differ by a pixel from the
// rounded one: left 10.4 and width 20.4 give 10 and 20, ending at 30, while 30.8 would round to
// 31.
QRect ToQRect(const TRectF& r) {
  return {int(std::lround(r.Left)), int(std::lround(r.Top)), int(std::lround(r.Width())),
          int(std::lround(r.Height()))};
}

// Looks at the application's default locale; the "C" locale counts as English.
bool IsEnglish() {
  return QLocale().language() == QLocale::English || QLocale().language() == QLocale::C;
}

// The font a customizer makes of `base`: size, colour and style as it gives them.
QFont CustomizedFont(const QFont& base, const TFontCustomizer* custom, QColor& color) {
  // Without a customizer both the font and `color` stay as they came in; otherwise `color` is
  // input and output, the starting colour going in and the customized one coming back.
  if (custom == nullptr)
    return base;
  TDialogTextSettings settings;
  settings.Size = base.pointSizeF();
  settings.Color = color.rgba();
  settings.Style =
      uint8_t((base.bold() ? fsBold : 0) | (base.italic() ? fsItalic : 0) |
              (base.underline() ? fsUnderline : 0) | (base.strikeOut() ? fsStrikeOut : 0));
  custom->Update(settings, 0xFF);
  QFont font = base;
  // A font sized in pixels reports a point size of -1. Unless the customizer sets a size, this
  // test keeps such a font at its pixel size.
  if (settings.Size > 0)
    font.setPointSizeF(settings.Size);
  font.setBold((settings.Style & fsBold) != 0);
  font.setItalic((settings.Style & fsItalic) != 0);
  font.setUnderline((settings.Style & fsUnderline) != 0);
  font.setStrikeOut((settings.Style & fsStrikeOut) != 0);
  color = QColor::fromRgba(settings.Color);
  return font;
}

Qt::Alignment ToQtAlignment(TDialogTextAlign align) {
  switch (align) {
  case TDialogTextAlign::Center:
    return Qt::AlignHCenter;
  case TDialogTextAlign::Trailing:
    return Qt::AlignRight;
  default:
    return Qt::AlignLeft;
  }
}

void SetTextLook(QPlainTextEdit& view, const QColor& color, Qt::Alignment align) {
  QPalette palette = view.palette();
  palette.setColor(QPalette::Text, color);
  view.setPalette(palette);
  // The option is copied and put back so that only the alignment changes and the document's other
  // text options, such as wrapping, survive.
  QTextOption option = view.document()->defaultTextOption();
  option.setAlignment(align);
  view.document()->setDefaultTextOption(option);
}

// A sunken line along the top edge of `parent`, which owns it.
QFrame* MakeLine(QWidget* parent, int width) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, width, int(TaskDialogDesign::kCommandLineHeight));
  return line;
}

// The shared icon's or a given picture's pixmap at `size` logical pixels.
QPixmap Picture(const QIcon& shared, const QByteArray& given, int size, qreal ratio) {
  // Picture data that is empty or cannot be decoded falls through to the shared icon.
  if (!given.isEmpty()) {
    QPixmap pixmap;
    if (pixmap.loadFromData(given)) {
      // Scaling is done in device pixels and the ratio set afterwards, so the picture is sharp yet
      // keeps its logical size: size 32 at ratio 1.5 gives a box of 48 pixels drawn as 32. The
      // aspect ratio is kept, so a 64 by 32 picture becomes 48 by 24.
      pixmap =
          pixmap.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      pixmap.setDevicePixelRatio(ratio);
      return pixmap;
    }
  }
  return shared.pixmap(QSize(size, size), ratio);
}

} // namespace

// A parameter's parent: one pane of the dialog, whose width is the parameter's.
class TTaskDialog::TParamPane : public IDialogControlParent {
 public:
  TParamPane(TTaskDialog& dialog, QWidget* pane) : fDialog(dialog), fPane(pane) {}
  // 0 once the pane has been freed.
  double Width() const override { return fPane != nullptr ? fPane->width() : 0; }
  IDialogControl* CreateControl(TDialogControlKind kind) override {
    return fDialog.CreateControlIn(fPane, kind);
  }

 private:
  TTaskDialog& fDialog;
  QPointer<QWidget> fPane;
};

// The order matters: texts and fonts first, then the measuring that feeds the layout, then the
// widgets at the rectangles it returned. Buttons and check box come after the parameters'
// controls, so the enabled states are settled at the end.
TTaskDialog::TTaskDialog(const TTaskDialogRequest& request, QWidget* popupParent)
    : TTarvoForm(popupParent), fRequest(request) {
  Position = poMainFormCenter;
  setWindowTitle(request.Caption);
  setWindowModality(Qt::ApplicationModal);
  const bool english = IsEnglish();
  const QString instruction = FormatTaskDialogText(request.MainInstruction, english);
  const QString body = FormatTaskDialogText(request.Text, english);
  // A customizer in place of the more-options parameter changes the look instead of adding
  // controls.
  const auto* customizer = dynamic_cast<const TdpCustomizer*>(request.MoreParam);
  // Null for a customizer, so that everything below that tests this pointer builds no More options
  // area for it.
  TDialogParameter* moreParam = customizer != nullptr ? nullptr : request.MoreParam;

  QColor instructionColor = palette().color(QPalette::Text);
  QColor bodyColor = instructionColor;
  QFont instructionFont = font();
  // Enlarged before the customizer sees it: a 10 point form font reaches the customizer as 13
  // points bold, and stays so if it changes nothing.
  instructionFont.setPointSizeF(instructionFont.pointSizeF() * 1.3);
  instructionFont.setBold(true);
  instructionFont = CustomizedFont(instructionFont,
                                   customizer != nullptr ? customizer->MainInstFont.get() : nullptr,
                                   instructionColor);
  const QFont bodyFont = CustomizedFont(
      font(), customizer != nullptr ? customizer->BodyTextFont.get() : nullptr, bodyColor);
  // Each text is measured with the font it is drawn with. These measurers are locals, so
  // parameters may hold a pointer to one only until this constructor ends.
  const TQtTextMeasurer measurer(font());
  const TQtTextMeasurer bodyMeasurer(bodyFont);
  const TQtTextMeasurer instructionMeasurer(instructionFont);

  TTaskDialogLayoutInput input;
  const QScreen* screen =
      popupParent != nullptr ? popupParent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // QRect's right() and bottom() name the last pixel inside, while TRect is given the edge after
    // it: an area 1920 wide starting at 0 has right() 1919 and is passed as 1920.
    input.WorkArea = TRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  }
  input.MainInstruction = instruction;
  input.Body = body;
  for (size_t i = 0; i < request.Buttons.size(); ++i)
    input.ButtonCaptions << TaskDialogButtonCaption(request.Buttons[i], request.ButtonCaptions,
                                                    int(i));
  // A help context always shows the footnote; without a text it points at F1.
  QString footnote = request.Footnote;
  if (footnote.isEmpty() && request.HelpContext != 0)
    footnote = TaskDialogHelpHint();
  input.HasFootnote = !footnote.isEmpty();
  input.Footnote = footnote;
  if (TDialogParameter* param = request.VisibleParam) {
    // The measurer is handed over before the minimum sizes are asked for, and taken away again
    // once the controls are made.
    param->SetMeasurer(&measurer);
    input.HasVisibleParam = true;
    input.VisibleParamMinWidth = param->MinWidth();
    input.VisibleParamMinHeight = param->MinHeight();
  }
  if (moreParam != nullptr) {
    moreParam->SetMeasurer(&measurer);
    input.HasMoreParam = true;
    input.MoreParamMinWidth = moreParam->MinWidth();
    input.MoreParamMinHeight = moreParam->MinHeight();
  }
  if (customizer != nullptr) {
    input.FixedWidth = customizer->DialogWidth();
    input.FixedHeight = customizer->DialogHeight();
  }
  fLayout = LayOutTaskDialog(input, measurer, instructionMeasurer,
                             customizer != nullptr ? &bodyMeasurer : nullptr);
  const TTaskDialogLayout& layout = fLayout;
  fClientWidth = layout.ClientWidth;
  // Rounded up so that a fraction never cuts the content: 400.3 becomes 401.
  const int clientWidth = int(std::ceil(layout.ClientWidth));

  fContent = new QWidget(this);
  fContent->setGeometry(0, 0, clientWidth, int(std::ceil(layout.ContentHeight)));
  if (customizer != nullptr) {
    QPalette fill = fContent->palette();
    fill.setColor(QPalette::Window, QColor::fromRgba(customizer->Color));
    fContent->setPalette(fill);
    fContent->setAutoFillBackground(true);
  }

  fIcon = new QLabel(fContent);
  fIcon->setGeometry(ToQRect(layout.Icon));
  const TTaskDialogIconName iconName = TaskDialogIconFor(request.Kind);
  // The label exists in every dialog but stays empty when there is neither a given image nor an
  // icon for the kind.
  if (!request.IconImage.isEmpty() || iconName != TTaskDialogIconName::None)
    fIcon->setPixmap(Picture(TTaskDialogImages::Instance().Icon(iconName), request.IconImage,
                             int(TaskDialogDesign::kIconSize), devicePixelRatioF()));

  const Qt::Alignment align =
      ToQtAlignment(customizer != nullptr ? customizer->Alignment : TDialogTextAlign::Leading);
  if (!instruction.isEmpty()) {
    fInstruction = MakeTextView(fContent, instruction, instructionFont);
    SetTextLook(*fInstruction, instructionColor, align);
    fInstruction->setGeometry(ToQRect(layout.MainInstruction).adjusted(0, 0, kTextViewSlack, 0));
  }
  if (!body.isEmpty()) {
    fBody = MakeTextView(fContent, body, bodyFont);
    SetTextLook(*fBody, bodyColor, align);
    fBody->setGeometry(ToQRect(layout.Body).adjusted(0, 0, kTextViewSlack, 0));
  }
  if (TDialogParameter* param = request.VisibleParam) {
    auto* pane = new QWidget(fContent);
    pane->setGeometry(ToQRect(layout.VisibleParams));
    fVisiblePane = std::make_unique<TParamPane>(*this, pane);
    // The pane is already at its place in the dialog, so the parameter starts at 0 within it.
    double y = 0;
    param->ExpandControlsOn(*fVisiblePane, y, layout.VisibleParams.Height(), 0);
    // Detached because the measurer dies with this constructor while the parameter lives on with
    // the caller.
    param->SetMeasurer(nullptr);
  }
  if (moreParam != nullptr) {
    // The area stands at the bottom of the content, hidden until the button opens it; its
    // controls exist from the start, so they write back whether it was opened or not.
    fMorePane = new QWidget(fContent);
    fMorePane->setGeometry(ToQRect(layout.More));
    fMorePane->hide();
    fMoreParamPane = std::make_unique<TParamPane>(*this, fMorePane);
    double y = 0;
    moreParam->ExpandControlsOn(*fMoreParamPane, y, layout.More.Height(), 0);
    moreParam->SetMeasurer(nullptr);
  }

  fCommand = new QWidget(this);
  fCommand->setGeometry(0, 0, clientWidth, int(std::ceil(layout.CommandHeight)));
  MakeLine(fCommand, clientWidth);
  // The default and cancel results are fixed here, before the buttons that are compared with them.
  // The cancel result decides what Escape and the close box do.
  fDefault = DefaultChoice(request.Buttons, request.DefaultButton);
  fCancel = CancelChoice(request.Buttons);
  for (size_t i = 0; i < request.Buttons.size() && i < layout.Buttons.size(); ++i) {
    const int32_t result = ButtonResult(request.Buttons[i]);
    auto* button = new QPushButton(input.ButtonCaptions[qsizetype(i)], fCommand);
    // The layout gives button positions from the top of the dialog, but the buttons live in the
    // command pane below the content: with a content height of 200, a button at 210 stands at 10
    // in its pane.
    button->setGeometry(ToQRect(layout.Buttons[i]).translated(0, -int(layout.ContentHeight)));
    button->setAutoDefault(false);
    button->setDefault(result == fDefault);
    // The result is captured by value, since each button needs its own after the loop has moved
    // on.
    connect(button, &QPushButton::clicked, this, [this, result] { Finish(result); });
    fButtons.emplace_back(result, button);
  }
  // The width left of the first button, less two margins, but never under 40; a first button at 30
  // therefore still gives 40. Without buttons the whole client width counts.
  const int leftRoom =
      std::max(40, int(layout.Buttons.empty() ? layout.ClientWidth : layout.Buttons.front().Left) -
                       int(TaskDialogDesign::kMargin) * 2);
  if (moreParam != nullptr) {
    // With a more-options parameter the button takes the check box's place.
    fMoreButton = new QPushButton(TaskDialogMoreCaption(false), fCommand);
    fMoreButton->setFlat(true);
    fMoreButton->setIcon(TTaskDialogImages::Instance().ShowHideImage(0));
    fMoreButton->setIconSize(QSize(16, 16));
    fMoreButton->setAutoDefault(false);
    fMoreButton->setStyleSheet(QStringLiteral("QPushButton{text-align:left;}"));
    // The button grows with the room up to 154: a room of 100 gives 102, and from 152 on it stays
    // 154.
    fMoreButton->setGeometry(14, 9, std::min(154, leftRoom + 2), 24);
    connect(fMoreButton, &QPushButton::clicked, this, [this] { ToggleMore(); });
  } else if (request.CheckBox || request.Kind == zoDoubleConfirm) {
    fCheck = new QCheckBox(TaskDialogCheckBoxCaption(request.Kind, request.Buttons), fCommand);
    // Centres the box, 20 high, in the command pane: a pane of 42 puts it at 11.
    const double top = (layout.CommandHeight - 20) / 2;
    fCheck->setGeometry(int(TaskDialogDesign::kMargin), int(std::lround(top)), leftRoom, 20);
    connect(fCheck, &QCheckBox::toggled, this, [this] { UpdateOkEnabled(); });
  }
  if (input.HasFootnote)
    BuildFootnote(footnote);
  // Has to follow BuildFootnote, as it places the footnote only when that pane exists.
  PlacePanes(layout.ContentHeight);
  // Calls made while the parameter built its controls found no buttons yet, so the first real
  // state is set here: a double confirmation, for example, starts with its accepting button
  // disabled until ticked.
  UpdateOkEnabled();
  // Without a cancel choice there is nothing for the close box to mean.
  if (fCancel == mrNone)
    setWindowFlag(Qt::WindowCloseButtonHint, false);
  if (request.HelpContext != 0)
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setFixedSize(clientWidth, int(std::ceil(layout.ClientHeight)));
  if (QPushButton* def = Button(fDefault))
    def->setFocus();
}

// Builds the pane at the top left corner; PlacePanes later moves it under the command pane.
void TTaskDialog::BuildFootnote(const QString& footnote) {
  const int clientWidth = int(std::ceil(fLayout.ClientWidth));
  fFootnote = new QWidget(this);
  fFootnote->setGeometry(0, 0, clientWidth, int(std::ceil(fLayout.FootnoteHeight)));
  MakeLine(fFootnote, clientWidth);
  auto* icon = new QLabel(fFootnote);
  icon->setGeometry(ToQRect(fLayout.FootnoteIcon));
  icon->setPixmap(Picture(TTaskDialogImages::Instance().FootnoteIcon(), fRequest.FootnoteImage, 16,
                          devicePixelRatioF()));
  fFootnoteText = new QLabel(footnote, fFootnote);
  fFootnoteText->setWordWrap(true);
  fFootnoteText->setGeometry(ToQRect(fLayout.FootnoteText).adjusted(0, 0, kTextViewSlack, 0));
  if (fRequest.HelpContext != 0) {
    // The hint looks like a link: a hand over it and underlined while the mouse is there.
    fFootnoteText->setCursor(Qt::PointingHandCursor);
    // Lets eventFilter see the mouse enter and leave the label; without a help context no filter
    // is needed.
    fFootnoteText->installEventFilter(this);
  }
}

// Stacks the panes from top to bottom and leaves their widths alone: content of 200 and a command
// pane of 50 put the footnote at 250. The form's own height is the caller's business.
void TTaskDialog::PlacePanes(double contentHeight) {
  const int content = int(std::lround(contentHeight));
  fContent->resize(fContent->width(), content);
  fCommand->move(0, content);
  if (fFootnote != nullptr)
    fFootnote->move(0, content + fCommand->height());
}

void TTaskDialog::ToggleMore() {
  if (fMorePane == nullptr)
    return;
  fMoreOpen = !fMoreOpen;
  const QRect frame = frameGeometry();
  // The height of title bar and borders: a frame of 330 around a client area of 300 gives 30. The
  // layout needs it to fit the whole window, not just its client area, into the work area.
  const int frameHeight = frame.height() - height();
  TRect workArea;
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    workArea = TRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  }
  const TTaskDialogLayout::TMoreState state =
      fLayout.MoreOptions(fMoreOpen, frame.top(), frameHeight, workArea);
  fMorePane->setVisible(fMoreOpen);
  PlacePanes(state.ContentHeight);
  // The size was fixed at construction, so it must be fixed anew; a plain resize would be held to
  // the old height.
  setFixedSize(width(), int(std::ceil(state.ClientHeight)));
  // The layout may ask for another top edge when the form changes height; the left edge stays. A
  // form not yet shown is not moved.
  if (isVisible() && state.FormTop != frame.top())
    move(frame.left(), state.FormTop);
  fMoreButton->setText(TaskDialogMoreCaption(fMoreOpen));
  fMoreButton->setIcon(TTaskDialogImages::Instance().ShowHideImage(fMoreOpen ? 1 : 0));
}

bool TTaskDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fFootnoteText && fFootnoteText != nullptr &&
      (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    QFont f = fFootnoteText->font();
    f.setUnderline(event->type() == QEvent::Enter);
    fFootnoteText->setFont(f);
  }
  // The label's events are only watched here, and go on to the base class like all others.
  return TTarvoForm::eventFilter(watched, event);
}

TTaskDialog::~TTaskDialog() {
  // The loop pointer is set only while Execute waits. A dialog freed after its answer, the usual
  // case, has nothing to rescue and lets its controls go with it.
  if (fLoop == nullptr)
    return;
  // Freed under its question (its parent window went): the question ends with the cancel
  // choice, and the controls, which the caller's parameters read after the question, stay
  // with what they held.
  static std::vector<std::unique_ptr<TDialogWidgetControl>> orphans;
  // This runs before Qt frees the child widgets, so Freeze can still read them. Moving the owning
  // pointers leaves the control objects at their addresses, which keeps the parameters' pointers
  // valid; the static list then holds them until the program ends.
  for (auto& control : fControls) {
    control->Freeze();
    orphans.push_back(std::move(control));
  }
  // Wakes Execute, which finds its guarded pointer null and answers without touching the dialog.
  fLoop->quit();
}

double TTaskDialog::Width() const {
  return fClientWidth;
}

// Controls requested from the dialog itself land in the content pane; those requested from a
// TParamPane land in that pane.
IDialogControl* TTaskDialog::CreateControl(TDialogControlKind kind) {
  return CreateControlIn(fContent, kind);
}

IDialogControl* TTaskDialog::CreateControlIn(QWidget* host, TDialogControlKind kind) {
  QWidget* widget = nullptr;
  switch (kind) {
  case TDialogControlKind::Memo:
    widget = new QPlainTextEdit(host);
    break;
  case TDialogControlKind::CheckBox:
    widget = new QCheckBox(host);
    break;
  case TDialogControlKind::Edit:
    widget = new QLineEdit(host);
    // Each change of the text asks the parameter again whether its input is allowed. This also
    // fires for text set while the parameter is still creating its controls, so InputAllowed must
    // cope with that stage.
    connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this,
            [this] { UpdateOkEnabled(); });
    break;
  case TDialogControlKind::ListView:
    widget = new QTreeWidget(host);
    static_cast<QTreeWidget*>(widget)->setHeaderHidden(true);
    break;
  }
  // The vector owns the controls through pointers, so an address returned earlier stays valid when
  // the vector grows.
  fControls.push_back(std::make_unique<TDialogWidgetControl>(kind, widget));
  return fControls.back().get();
}

void TTaskDialog::UpdateOkEnabled() {
  // A double confirmation is accepted only once ticked; a parameter may refuse its input.
  // With a More options area the dialog has no check box, and nothing to tick.
  const bool confirmed =
      fRequest.Kind != zoDoubleConfirm || fCheck == nullptr || fCheck->isChecked();
  // Only the visible parameter can refuse; the one under More options is not asked.
  const bool allowed = fRequest.VisibleParam == nullptr || fRequest.VisibleParam->InputAllowed();
  // OK, and Yes in a double confirmation, need both the tick and allowed input. Another default
  // button needs only allowed input, and the rest are left enabled: in an unticked Yes/No double
  // confirmation with No as neither default nor OK, Yes is disabled and No can still be clicked.
  for (auto& [result, button] : fButtons) {
    if (result == mrOk || (fRequest.Kind == zoDoubleConfirm && result == mrYes))
      button->setEnabled(confirmed && allowed);
    else if (result == fDefault)
      button->setEnabled(allowed);
  }
}

// The first button with this result, or null when there is none; mrNone as the default therefore
// simply finds nothing unless a button carries it.
QPushButton* TTaskDialog::Button(int32_t result) const {
  for (const auto& [r, button] : fButtons)
    if (r == result)
      return button;
  return nullptr;
}

// Collects what the dialog shows at this moment, so edited parameter values and the current button
// captions are copied, not those of the request.
QString TTaskDialog::CopyText() const {
  TTaskDialogCopySource source;
  source.Caption = windowTitle();
  if (fInstruction != nullptr)
    source.MainInstruction = fInstruction->toPlainText();
  if (fBody != nullptr)
    source.Body = fBody->toPlainText();
  if (fRequest.VisibleParam != nullptr)
    source.ParameterTexts << fRequest.VisibleParam->ToText();
  // The pane is tested and not the request's parameter, because that may be a customizer, for
  // which no pane was made and which has no values to copy.
  if (fMorePane != nullptr)
    source.ParameterTexts << fRequest.MoreParam->ToText();
  if (fFootnoteText != nullptr)
    source.Footnote = fFootnoteText->text();
  for (const auto& [result, button] : fButtons)
    source.ButtonCaptions << button->text();
  return TaskDialogCopyText(source);
}

void TTaskDialog::Finish(int32_t result) {
  fResult = result;
  // Frozen while the widgets still exist, since the parameters may read the controls after the
  // form has been freed.
  for (auto& control : fControls)
    control->Freeze();
  hide();
  if (fLoop != nullptr)
    fLoop->quit();
}

// Sees only the keys that the focused child did not handle itself; a text view with the focus, for
// instance, copies its own selection.
void TTaskDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(CopyText());
    return;
  }
  // Swallowed even without a cancel choice, so the base form never gets an Escape that could close
  // the question unanswered.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (fCancel != mrNone)
      Finish(fCancel);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // A focused button wins over the default one, so Tab to No and then Enter answers No. A
    // disabled target is not clicked, and the key is still used up.
    QPushButton* target = focused != nullptr ? focused : Button(fDefault);
    if (target != nullptr && target->isEnabled())
      target->click();
    return;
  }
  TTarvoForm::keyPressEvent(event);
}

void TTaskDialog::closeEvent(QCloseEvent* event) {
  // While a question is open the window may close only if a cancel choice exists to stand for the
  // answer; the system can request a close even without a close box.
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
  // The form can be freed while the loop runs, so what is needed afterwards is kept in locals:
  // this guard and a copy of the cancel result.
  const QPointer<TTaskDialog> alive(this);
  const int32_t cancel = fCancel;
  show();
  activateWindow();
  loop.exec(QEventLoop::DialogExec);
  TTaskDialogAnswer answer;
  // No member may be touched on this path. The answer is the cancel choice, or mrNone if the
  // dialog had none, and the check box state stays at its default.
  if (alive.isNull()) {
    answer.ModalResult = cancel;
    return answer;
  }
  // The loop is a local about to end; a pointer left behind would make the destructor quit a dead
  // loop and keep the controls as orphans.
  fLoop = nullptr;
  hide();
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
  // Task dialogs can be stacked, so this climbs until it meets another kind of window or null; a
  // null parent ends the climb too.
  while (auto* other = qobject_cast<TTaskDialog*>(parent))
    parent = other->PopupParent();
  // The widgets are freed later: the parameters read their controls after Ask returns.
  const QPointer<TTaskDialog> dialog = new TTaskDialog(request, parent);
  LogTaskDialogQuestion(request);
  const TTaskDialogAnswer answer = dialog->Execute();
  // Null when the parent window took the dialog along during the question.
  if (!dialog.isNull())
    dialog->deleteLater();
  qCInfo(lcTaskDialogForm).noquote().nospace()
      << "Answer to \"" << TextForLog(request.MainInstruction) << "\": " << answer.ModalResult
      << (answer.Checked ? ", checked" : "");
  return answer;
}

// Whatever SetTaskDialogService returns is passed on, and the caller owns it.
std::unique_ptr<ITaskDialogService> InstallTaskDialogForms() {
  return SetTaskDialogService(std::make_unique<TFormTaskDialogService>());
}
