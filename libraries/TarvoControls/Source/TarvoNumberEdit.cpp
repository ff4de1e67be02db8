/*
 * Connects a QLineEdit to a TNumberEditModel so that the model judges edits and the widget shows
 * the result. Event handlers copy the read-only state and the selection into the model, let it
 * decide, then copy the selection back. Text flows both ways: the model's OnInvalidate leads to
 * ShowModelText, and the widget's textChanged leads to the model, with fShowing marking the
 * changes that ShowModelText makes itself so they do not loop back. The presentation object
 * supplies the shown text, the context menu and the handling of keys left over.
 */
#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"

#include "Platform/Ui/InputAdapter.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditPresentation.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>

const FormatSettings& NumberEditFormatSettings() {
  static const FormatSettings kSettings = FormatSettings::fromLocale();
  return kSettings;
}

// --- classic events ----------------------------------------------------------------------

TCustomVclCompatibleEventsTarvoNumberEdit::TCustomVclCompatibleEventsTarvoNumberEdit(
    QWidget* parent)
    : QLineEdit(parent) {}

void TCustomVclCompatibleEventsTarvoNumberEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (OnKeyUp) {
    // The edit has already handled the release, so what a handler writes into key is dropped.
    const KeyInput input = KeyInputOf(*event);
    uint16_t key = input.vk;
    OnKeyUp(this, key, input.shift);
  }
}

void TCustomVclCompatibleEventsTarvoNumberEdit::dragMoveEvent(QDragMoveEvent* event) {
  QLineEdit::dragMoveEvent(event);
  if (OnDragOver) {
    bool accept = event->isAccepted();
    const QPoint at = event->position().toPoint();
    OnDragOver(this, event->source(), at.x(), at.y(), accept);
    if (!accept)
      event->ignore();
  }
}

void TCustomVclCompatibleEventsTarvoNumberEdit::dropEvent(QDropEvent* event) {
  QLineEdit::dropEvent(event);
  if (OnDragDrop) {
    const QPoint at = event->position().toPoint();
    OnDragDrop(this, event->source(), at.x(), at.y());
  }
}

// --- the number edit ---------------------------------------------------------------------

// Every insert that bypasses the keys must leave a text the model accepts.
class TCustomTarvoNumberEdit::Validator : public QValidator {
 public:
  Validator(TCustomTarvoNumberEdit& edit) : QValidator(&edit), fEdit(edit) {}
  State validate(QString& input, int& pos) const override {
    (void)pos;
    // The display form is set while unfocused and is never typed into.
    if (fEdit.fShowing)
      return Acceptable;
    // There is no Intermediate answer: the model's check already lets unfinished texts such as
    // "12" or an empty one through, and Invalid makes the line edit refuse the insert.
    return fEdit.fModel.IsAcceptableText(input) ? Acceptable : Invalid;
  }

 private:
  TCustomTarvoNumberEdit& fEdit;
};

class TCustomTarvoNumberEdit::SystemClipboard : public IClipboard {
 public:
  QString Text() const override {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->text() : QString();
  }
  void SetText(const QString& text) override {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setText(text);
  }
};

TCustomTarvoNumberEdit::TCustomTarvoNumberEdit(QWidget* parent, const FormatSettings& settings)
    : TCustomVclCompatibleEventsTarvoNumberEdit(parent),
      fClipboard(std::make_unique<SystemClipboard>()), fModel(settings),
      fPresentation(std::make_unique<TStyledTarvoNumberEdit>(*this)), fButton(new QWidget(this)),
      fUp(new QToolButton(fButton)), fDown(new QToolButton(fButton)) {
  // The model keeps a plain pointer. fClipboard is declared before fModel and so outlives it; keep
  // that member order. The presentation is likewise built before fButton, fUp and fDown, so its
  // constructor must not use them.
  fModel.SetClipboard(fClipboard.get());
  setValidator(new Validator(*this));
  fButton->setObjectName(QStringLiteral("spin"));
  auto* layout = new QVBoxLayout(fButton);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* button : {fUp, fDown}) {
    // A click must not take the focus from the edit, or focusOutEvent would switch it to the
    // display form in the middle of a spin.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::ArrowCursor);
    // Size hints are ignored so that the layout shares the strip's height between the two buttons.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(button);
  }
  fUp->setObjectName(QStringLiteral("spinUp"));
  fDown->setObjectName(QStringLiteral("spinDown"));
  fUp->setArrowType(Qt::UpArrow);
  fDown->setArrowType(Qt::DownArrow);
  connect(fUp, &QToolButton::clicked, this, [this] { Spin(+1); });
  connect(fDown, &QToolButton::clicked, this, [this] { Spin(-1); });
  setTextMargins(0, 0, kSpinButtonWidth, 0);
  UpdateSpinButton();

  // The model's callbacks look up the public handlers when they fire, so those may be assigned or
  // replaced at any time.
  fModel.OnInvalidate = [this](const QString&) { ShowModelText(); };
  fModel.OnTextChange = [this] {
    if (OnTextChange)
      OnTextChange(this);
  };
  fModel.OnChange = [this] {
    if (OnChange)
      OnChange(this);
  };
  fModel.OnSpin = [this] {
    if (OnSpin)
      OnSpin(this);
  };
  fModel.OnGetSpinOrigin = [this](TNumberEditValue& origin) {
    if (OnGetSpinOrigin)
      OnGetSpinOrigin(this, origin);
  };
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (fShowing)
      return;
    if (!fModel.Focused()) {
      // Text set on the widget while it shows the display form: the number's text, as if set
      // by code, and shown in its display form again.
      fModel.SetText(text);
      // SetText stays silent when the stripped text equals the one held, so the display form is
      // restored explicitly.
      ShowModelText();
      return;
    }
    SyncSelectionToModel();
    fModel.EditTextChanged(text);
  });
  connect(this, &QLineEdit::textEdited, this, [this] { fPresentation->Typing(); });
}

TCustomTarvoNumberEdit::~TCustomTarvoNumberEdit() {
  // The callbacks capture this; they are cut first so that a notification during teardown cannot
  // run on a half-destroyed edit.
  fModel.OnInvalidate = nullptr;
  fModel.OnTextChange = nullptr;
  fModel.OnChange = nullptr;
  fModel.OnSpin = nullptr;
  fModel.OnGetSpinOrigin = nullptr;
}

void TCustomTarvoNumberEdit::SetAlignment(TNumberEditAlignment value) {
  fModel.SetAlignment(value);
  // Indexed by the alignment read back from the model, which caps it at taCenter; the raw argument
  // could run past the table.
  static const Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  setAlignment(kAlignments[fModel.Alignment()] | Qt::AlignVCenter);
}

void TCustomTarvoNumberEdit::SetOptions(TNumberEditOptions value) {
  fModel.SetOptions(value);
  UpdateSpinButton();
}

void TCustomTarvoNumberEdit::SetTextPrompt(const QString& value) {
  setPlaceholderText(value);
  fModel.SetTextPrompt(value);
}

void TCustomTarvoNumberEdit::SetReadOnly(bool value) {
  setReadOnly(value);
  fModel.SetReadOnly(value);
}

void TCustomTarvoNumberEdit::UpdateSpinButton() {
  fButton->setVisible(!fModel.HasOption(neoNoSpin));
  // isVisibleTo answers for the button's own state even before the edit is shown, when isVisible
  // would still be false and the margin would be lost.
  setTextMargins(0, 0, fButton->isVisibleTo(this) ? kSpinButtonWidth : 0, 0);
  PlaceSpinButton();
}

void TCustomTarvoNumberEdit::PlaceSpinButton() {
  // One pixel is left for the frame. QRect::right() is the last pixel inside, hence the + 1: a
  // width of 100 puts the button at 83 to 98.
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  fButton->setGeometry(inner.right() + 1 - kSpinButtonWidth, inner.top(), kSpinButtonWidth,
                       inner.height());
}

void TCustomTarvoNumberEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceSpinButton();
}

void TCustomTarvoNumberEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // setReadOnly called directly on the QLineEdit base also reaches the model this way.
  if (event->type() == QEvent::ReadOnlyChange)
    fModel.SetReadOnly(isReadOnly());
}

void TCustomTarvoNumberEdit::SyncSelectionToModel() {
  // Positions carry over only while both sides hold the same text: in a grouped "1,234" the caret
  // offsets differ from those in "1234".
  if (fShowing || fModel.Text() != text())
    return;
  if (hasSelectedText())
    fModel.SetSelection(selectionStart(), int(selectedText().size()));
  else
    fModel.SetSelection(cursorPosition(), 0);
}

void TCustomTarvoNumberEdit::SyncSelectionFromModel() {
  if (!fModel.Focused() || fModel.Text() != text())
    return;
  if (fModel.SelLength() > 0)
    setSelection(fModel.SelStart(), fModel.SelLength());
  else
    setCursorPosition(fModel.SelStart());
}

void TCustomTarvoNumberEdit::ShowModelText() {
  const QString shown = fPresentation->DisplayText(fModel.Text());
  // An equal text is not set again, because setText moves the caret and clears the undo history.
  if (shown != text()) {
    fShowing = true;
    setText(shown);
    fShowing = false;
  }
  SyncSelectionFromModel();
}

void TCustomTarvoNumberEdit::Spin(int delta) {
  // The buttons pass no modifiers, so a click is one step whatever keys are held.
  fModel.SetReadOnly(isReadOnly());
  SyncSelectionToModel();
  fModel.HandleSpin(0, delta);
  SyncSelectionFromModel();
}

bool TCustomTarvoNumberEdit::ProcessClear() {
  SyncSelectionToModel();
  // Only asks whether the text left after the removal would be acceptable; nothing is changed
  // here.
  return fModel.ProcessCutClear();
}

bool TCustomTarvoNumberEdit::ProcessClipboard() {
  SyncSelectionToModel();
  return fModel.ProcessClipBoardText();
}

bool TCustomTarvoNumberEdit::CutToClipboard() {
  const bool accepted = !fModel.ReadOnly() && ProcessCut();
  // The widget does the actual cut, and its textChanged signal brings the new text to the model.
  if (accepted)
    cut();
  return accepted;
}

bool TCustomTarvoNumberEdit::PasteFromClipboard() {
  const bool accepted = ProcessClipboard();
  if (accepted) {
    paste();
    fPresentation->Typing();
  }
  return accepted;
}

void TCustomTarvoNumberEdit::keyPressEvent(QKeyEvent* event) {
  fModel.SetReadOnly(isReadOnly());
  SyncSelectionToModel();
  const KeyInput input = KeyInputOf(*event);
  uint16_t vk = input.vk;
  char16_t ch = input.ch;
  // Backspace is a number character: the text without the character before the caret must
  // stand too.
  const bool typed = (ch >= 0x20 && ch != 0x7F) || ch == 8;
  bool consumed = false;
  if (typed) {
    // The model may rewrite ch to the locale's separator, or set it to 0 when the key is refused
    // or already applied.
    fModel.KeyCharPress(ch);
    consumed = ch == 0;
    // A multiplier letter has replaced the model's text and moved its caret, so the widget's caret
    // follows.
    if (fModel.LastKeyConsumed())
      SyncSelectionFromModel();
  } else if (vk == VK_UP || vk == VK_DOWN) {
    consumed = fModel.HandleSpin(input.shift, vk == VK_UP ? +1 : -1);
    SyncSelectionFromModel();
  } else {
    fModel.KeyPress(vk, input.shift);
  }
  // Handlers run after the model and get the key by reference; setting it to 0 swallows the key.
  if (OnKeyDown)
    OnKeyDown(this, vk, input.shift);
  if (typed && ch != 0 && OnKeyPress)
    OnKeyPress(this, ch, input.shift);
  if (consumed || (input.vk != 0 && vk == 0) || (typed && ch == 0)) {
    event->accept();
    return;
  }
  if (typed && ch != 8) {
    // The character as the model let it through ("," "." "/" are the separator by now).
    insert(QString(QChar(ch)));
    event->accept();
    return;
  }
  // Backspace, having passed the model's check, and the non-character keys go on with the original
  // event.
  fPresentation->KeyDown(event);
}

void TCustomTarvoNumberEdit::wheelEvent(QWheelEvent* event) {
  fModel.SetReadOnly(isReadOnly());
  SyncSelectionToModel();
  const MouseInput input = MouseInputOf(*event);
  // Some platforms turn a wheel move with a modifier into a horizontal one, so x stands in when y
  // is 0. The size of the move is dropped: 120 and 240 are both one step.
  const int delta =
      event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (fModel.HandleSpin(input.shift, delta < 1 ? -1 : +1)) {
    SyncSelectionFromModel();
    event->accept();
  } else {
    // A refused spin leaves the event to the parent, which can scroll with it.
    event->ignore();
  }
}

void TCustomTarvoNumberEdit::focusInEvent(QFocusEvent* event) {
  // The model must know of the focus before the text is shown, or the display form would come
  // back. The text is swapped before the base handler runs, since that may select it and setText
  // would undo the selection.
  fModel.SetFocused(true);
  fModel.Reformat();
  ShowModelText();
  QLineEdit::focusInEvent(event);
  SyncSelectionToModel();
}

void TCustomTarvoNumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The selection is read while the widget still shows the number's own text; after the swap to
  // the display form the positions would no longer match.
  SyncSelectionToModel();
  fModel.SetFocused(false);
  fModel.Reformat();
  fModel.SetSelection(fModel.SelStart(), 0);
  ShowModelText();
}

void TCustomTarvoNumberEdit::dropEvent(QDropEvent* event) {
  // A drop goes into the number's own text, never into its display form.
  if (!hasFocus())
    setFocus(Qt::OtherFocusReason);
  TCustomVclCompatibleEventsTarvoNumberEdit::dropEvent(event);
}

void TCustomTarvoNumberEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton)
    fPresentation->DoubleClick();
}

void TCustomTarvoNumberEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = fPresentation->CreateContextMenu();
  // popup returns at once, so the menu has to free itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}
