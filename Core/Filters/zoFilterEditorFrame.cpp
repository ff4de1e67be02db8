/*
 * Shows a filter condition as one band: the column label, then the condition text or the inputs
 * that edit it, then two buttons. The base frame handles the relation, the switch between text and
 * inputs and the notices to the form, while derived frames supply and fill the inputs for their
 * models. Setup carries the parameter through the model into the inputs. A user's edit goes the
 * other way, through the model into the parameter, and NotifyChanged then tells the host form.
 * Flags such as fUpdating and fFilling keep the first path from setting off the second.
 */
#include "Core/Filters/zoFilterEditorFrame.h"

#include "Base/zoPostMessage.h"
#include "Core/Filters/zoBooleanEditor.h"
#include "Core/Filters/zoDateTimeEditor.h"
#include "Core/Filters/zoFilterBuilder.h"
#include "Core/Filters/zoFilterImages.h"
#include "Core/Filters/zoLookupEditorFrame.h"
#include "Core/Filters/zoNumberEditor.h"
#include "Core/Filters/zoStringEditor.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTextLayout>
#include <QToolButton>

// The label box: the column's label in bold, then a colon that is never cut off.
class TFieldBox : public QWidget {
 public:
  explicit TFieldBox(TfrmFilterEditor* editor) : QWidget(editor), fEditor(editor) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFont font = fEditor->fModify->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    const QRect box = rect().adjusted(4, 2, -4, -2);
    const int colon = metrics.horizontalAdvance(QLatin1Char(':'));
    // The colon's width is set aside before the label is shortened: the box is 169 wide, less 8
    // for the margins leaves 161, and a colon 5 wide would leave 156 for the label.
    const QString text = metrics.elidedText(fEditor->fLabel, Qt::ElideRight, box.width() - colon);
    const int width = metrics.horizontalAdvance(text);
    painter.drawText(QRect(box.left(), box.top(), width, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.drawText(QRect(box.left() + width, box.top(), colon, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral(":"));
  }

 private:
  TfrmFilterEditor* fEditor;
};

// The condition box: the condition text, a frame while the pointer is over it; a click
// starts editing.
class TConditionBox : public QWidget {
 public:
  explicit TConditionBox(TfrmFilterEditor* editor) : QWidget(editor), fEditor(editor) {
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fEditor->DrawCondition(&painter, false);
    if (fEditor->fOverValue) {
      painter.setPen(QColor(0x80, 0x80, 0x80));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void enterEvent(QEnterEvent*) override { SetOver(true); }
  void leaveEvent(QEvent*) override { SetOver(false); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton)
      fEditor->ModifyClick();
  }

 private:
  void SetOver(bool value) {
    if (fEditor->fOverValue == value || fEditor->Alone())
      return;
    fEditor->fOverValue = value;
    update();
  }
  TfrmFilterEditor* fEditor;
};

namespace {
QHash<QString, TfrmFilterEditor::TFrameFactory>& FrameClasses() {
  static QHash<QString, TfrmFilterEditor::TFrameFactory> classes;
  return classes;
}

QToolButton* MakeButton(QWidget* parent, const QString& text, const QString& hint, int image) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(23, 23);
  // The text names the button for accessibility; the picture is what shows.
  button->setText(text);
  button->setIcon(FilterStripIcon(QStringLiteral("FilterEditor"), image));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  // Without focus of their own the buttons do not pull it out of the inputs, so a click on them
  // does not by itself end editing through FocusChanged.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

bool IsInside(const QWidget* widget, const QWidget* container) {
  // isAncestorOf does not count a widget as its own ancestor, hence the separate comparison; a
  // null widget, as when focus leaves the application, is outside.
  return widget && (widget == container || container->isAncestorOf(widget));
}

// Date and time inputs leave Enter to the form (its default button).
class TFilterDateTimeEdit : public QDateTimeEdit {
 public:
  TFilterDateTimeEdit(bool time, QWidget* parent) : QDateTimeEdit(parent) {
    setDisplayFormat(time ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(!time);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QDateTimeEdit::keyPressEvent(event);
  }
};
} // namespace

// ---- TfrmFilterEditor

TfrmFilterEditor::TfrmFilterEditor(TFilterEditorModel* model, bool owned, QObject* owner)
    : fModel(model), fOwner(owner) {
  // Only an owned model is freed with the frame; otherwise the caller must keep it alive as long
  // as the frame, since fModel is a plain pointer.
  if (owned)
    fOwnedModel.reset(model);
  if (auto* widget = qobject_cast<QWidget*>(owner))
    setParent(widget);
  setFrameShape(QFrame::StyledPanel);
  setFixedHeight(kBandHeight);
  setMinimumWidth(200);
  resize(546, kBandHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  fFieldBox = new TFieldBox(this);
  fFieldBox->setFixedWidth(169);
  row->addWidget(fFieldBox);
  auto* place = new QWidget(this);
  fStack = new QStackedLayout(place);
  fStack->setStackingMode(QStackedLayout::StackOne);
  fCondition = new TConditionBox(this);
  fEditorPlace = new QWidget(this);
  auto* editing = new QHBoxLayout(fEditorPlace);
  editing->setContentsMargins(0, 0, 0, 0);
  editing->setSpacing(0);
  fOperator = new QComboBox(fEditorPlace);
  fOperator->setFixedSize(97, 23);
  fOperator->setMaxVisibleItems(12);
  editing->addSpacing(1);
  editing->addWidget(fOperator, 0, Qt::AlignTop);
  editing->addSpacing(1);
  fInputBox = new QWidget(fEditorPlace);
  fInputLayout = new QHBoxLayout(fInputBox);
  fInputLayout->setContentsMargins(2, 0, 2, 0);
  fInputLayout->setSpacing(3);
  editing->addWidget(fInputBox, 1, Qt::AlignTop);
  fStack->addWidget(fCondition);
  fStack->addWidget(fEditorPlace);
  row->addWidget(place, 1);
  fButtonBox = new QWidget(this);
  fButtonBox->setFixedWidth(46);
  auto* buttons = new QHBoxLayout(fButtonBox);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  fModify = MakeButton(fButtonBox, QStringLiteral("\u270E"), tr("Edit criteria"), fsiEditorModify);
  fRemove =
      MakeButton(fButtonBox, QStringLiteral("\u2715"), tr("Remove criteria"), fsiEditorRemove);
  buttons->addWidget(fModify);
  buttons->addWidget(fRemove);
  row->addWidget(fButtonBox);
  connect(fOperator, &QComboBox::currentIndexChanged, this, &TfrmFilterEditor::OperatorChanged);
  connect(fModify, &QToolButton::clicked, this, [this] { ModifyClick(); });
  connect(fRemove, &QToolButton::clicked, this, &TfrmFilterEditor::RemoveClick);
  connect(qApp, &QApplication::focusChanged, this, &TfrmFilterEditor::FocusChanged);
  // Comes last because it needs the operator list, the input box and, through SetEnlarged, the
  // condition box. UpdateInputs resolves to the base class's version here, as the derived part
  // with its inputs does not exist yet.
  UpdateControls();
}

TfrmFilterEditor::~TfrmFilterEditor() {
  // QObject would cut this connection only at the end of destruction; until then a focus change
  // while the child widgets go would reach FocusChanged on a half-destroyed frame.
  disconnect(qApp, nullptr, this, nullptr);
}

void TfrmFilterEditor::RegisterFrameClass(const QString& className, const TFrameFactory& factory) {
  if (factory)
    FrameClasses().insert(className, factory);
  else
    FrameClasses().remove(className);
}

TfrmFilterEditor* TfrmFilterEditor::CreateFor(QObject* owner, IRvsFilterBrowser* browser,
                                              TRvsColumn* column, const QString& label) {
  const TFilterEditorChoice choice = TFilterEditorRegistry::Choose(column);
  TfrmFilterEditor* editor = nullptr;
  // A registered name without a factory, or a factory that returns null, falls through to the
  // built-in editors below.
  if (choice.Kind == fekRegistered) {
    const auto found = FrameClasses().constFind(choice.RegisteredClass);
    if (found != FrameClasses().constEnd())
      editor = found.value()(owner, browser, column);
  }
  if (!editor) {
    // The unique_ptr holds the model while CreateForModel may throw. The frame is built with
    // `owned` false, so ownership moves over only afterwards, with release before reset so that
    // there are never two owners.
    std::unique_ptr<TFilterEditorModel> model = CreateFilterEditorModel(browser, column);
    editor = CreateForModel(model.get(), owner, label);
    static_cast<void>(model.release());
    editor->fOwnedModel.reset(editor->fModel);
  }
  editor->fLabel = label.isEmpty() ? column->DisplayLabel() : label;
  return editor;
}

TfrmFilterEditor* TfrmFilterEditor::CreateForModel(TFilterEditorModel* model, QObject* owner,
                                                   const QString& label) {
  TfrmFilterEditor* editor;
  // The first matching cast wins, so a model class derived from one tested here has to be tested
  // before its base. The frame does not own the model.
  if (auto* lookup = dynamic_cast<TLookupEditorModel*>(model))
    editor = new TfrmLookupEditor(lookup, false, owner);
  else if (auto* text = dynamic_cast<TStringEditorModel*>(model))
    editor = new TfrmStringEditor(text, false, owner);
  else if (auto* number = dynamic_cast<TNumberEditorModel*>(model))
    editor = new TfrmNumberEditor(number, false, owner);
  else if (auto* date = dynamic_cast<TDateTimeEditorModel*>(model))
    editor = new TfrmDateTimeEditor(date, false, owner);
  else if (auto* boolean = dynamic_cast<TBooleanEditorModel*>(model))
    editor = new TfrmBooleanEditor(boolean, false, owner);
  else
    throw EAssertionFailed(QStringLiteral("No frame for the filter editor model"));
  editor->fLabel = label.isEmpty() && model->Field() ? model->Field()->DisplayLabel() : label;
  return editor;
}

void TfrmFilterEditor::SetAlone(bool value) {
  // The model may have been made alone by its host already: the frame follows it anyway.
  fModel->SetAlone(value);
  fFieldBox->setVisible(!value);
  fButtonBox->setVisible(!value);
  // Called after the model's flag is set, because ShowEditing looks at Alone(). The height for
  // "between" is not adjusted here but at the next UpdateControls.
  ShowEditing(value);
}

void TfrmFilterEditor::SetParam(TRvsParam* param) {
  fModel->SetParam(param);
  fSetupDone = false;
  if (isVisible())
    Setup();
}

// Tells Setup whether reading the parameter also wrote to it, in which case the host is notified.
// The base reports false; the date and boolean frames pass on the result of SetupAndFill.
bool TfrmFilterEditor::SetupModel() {
  fModel->Setup();
  return false;
}

void TfrmFilterEditor::Setup() {
  // Set before the binding test, so an unbound frame does not try again at each show; SetParam
  // clears it.
  fSetupDone = true;
  if (!fModel->Bound())
    return;
  const bool wrote = SetupModel();
  FillInputs();
  UpdateControls();
  // A frame that is set up again while the focus is in its inputs stays on the editing page.
  ShowEditing(Alone() || IsInside(QApplication::focusWidget(), fEditorPlace));
  UpdateCondition();
  if (wrote)
    NotifyChanged();
}

void TfrmFilterEditor::showEvent(QShowEvent* event) {
  TfrBase::showEvent(event);
  if (!fSetupDone)
    Setup();
}

void TfrmFilterEditor::UpdateControls() {
  // Refilling the list and setting its index can emit currentIndexChanged; the flag makes
  // OperatorChanged ignore that, so a refresh does not rewrite the parameter. The local struct
  // lowers it again on every way out, exceptions included.
  fUpdating = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fUpdating};
  SetEnlarged(fModel->Enlarged());
  const TRvsRelationSet relations = fModel->GetRelations();
  if (!(relations == fListLimit) || fOperator->count() == 0) {
    fListLimit = relations;
    fOperator->clear();
    // The relation travels as item data because list positions skip what is not offered: with the
    // default set, "is null" is item 6 although its relation number is 8.
    for (int r = prEQ; r <= prBW; ++r)
      if (relations.Contains(TRvsRelation(r)))
        fOperator->addItem(FilterRelationText(TRvsRelation(r)), r);
    const bool choice = fOperator->count() > 1;
    fOperator->setEnabled(choice);
    fOperator->setFocusPolicy(choice ? Qt::StrongFocus : Qt::NoFocus);
  }
  const int index = fOperator->findData(int(fModel->Relation()));
  if (index >= 0)
    fOperator->setCurrentIndex(index);
  fInputBox->setVisible(!IsNullRelation(fModel->Relation()));
  UpdateInputs();
}

void TfrmFilterEditor::OperatorChanged(int index) {
  if (fUpdating || index < 0)
    return;
  // The model takes the relation first, since UpdateControls reads it to set height, list and
  // inputs. The parameter is written after that, and only when bound.
  fModel->SetRelation(TRvsRelation(fOperator->itemData(index).toInt()));
  UpdateControls();
  if (fInputBox->isVisible())
    FocusInput();
  if (fModel->Bound()) {
    fModel->UpdateParam();
    NotifyChanged();
  }
}

void TfrmFilterEditor::FocusInput() {
  // When the input box is not on screen, as with a null relation, the search covers the whole
  // editing page, operator list included.
  QWidget* target = fInputBox->isVisible() ? fInputBox : fEditorPlace;
  for (QWidget* child : target->findChildren<QWidget*>()) {
    if (child->isVisibleTo(this) && child->isEnabled() && child->focusPolicy() & Qt::TabFocus) {
      // The page is switched before setFocus, since a hidden widget does not get the focus until
      // it is shown.
      ShowEditing(true);
      child->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  if (fOperator->isEnabled()) {
    ShowEditing(true);
    fOperator->setFocus(Qt::OtherFocusReason);
  }
}

void TfrmFilterEditor::ModifyClick() {
  FocusInput();
}

void TfrmFilterEditor::RemoveClick() {
  // The owner frees the frame when the message comes up, after this handler has returned.
  if (fOwner)
    PostMessage(fOwner.data(), kFilterEditorRemoveMessage, 0, reinterpret_cast<intptr_t>(this));
}

bool TfrmFilterEditor::Editing() const {
  return fStack->currentWidget() == fEditorPlace;
}

void TfrmFilterEditor::ShowEditing(bool editing) {
  fStack->setCurrentWidget(editing || Alone() ? fEditorPlace : fCondition);
}

void TfrmFilterEditor::FocusChanged(QWidget* old, QWidget* now) {
  if (Alone())
    return;
  // The signal reports each focus move in the application. Going from the operator list to an
  // input is inside on both sides and changes nothing; only crossing the edge of the editing page
  // switches pages.
  const bool wasIn = IsInside(old, fEditorPlace);
  const bool isIn = IsInside(now, fEditorPlace);
  if (isIn && !wasIn) {
    ShowEditing(true);
  } else if (wasIn && !isIn) {
    UpdateCondition();
    ShowEditing(false);
  }
}

void TfrmFilterEditor::UpdateCondition() {
  // The text is kept in fConditionText, which painting, measuring and the tool tip share; a change
  // in the model shows up only after this has run.
  fConditionText = fModel->ConditionText();
  fCondition->setToolTip(fConditionText);
  fCondition->update();
}

void TfrmFilterEditor::NotifyChanged() {
  UpdateCondition();
  if (auto* host = dynamic_cast<IFilterEditorHost*>(ParentForm()))
    host->FilterEditorChanged(this);
}

void TfrmFilterEditor::SetEnlarged(bool value) {
  if (fEnlarged == value)
    return;
  fEnlarged = value;
  setFixedHeight(fEnlarged ? 2 * fBandSize : fBandSize);
  // fReheight is up only during this one notice, which sets a change of height apart from a change
  // of condition; the new height is already in force by then.
  fReheight = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fReheight};
  NotifyChanged();
}

int TfrmFilterEditor::DrawCondition(QPainter* painter, bool measure) const {
  QRect box = fCondition->rect().adjusted(2, 2, -2, -2);
  // The box loses 4 in width to its margins, so a condition box 4 wide or less has nothing left
  // and is treated as 300 wide.
  if (box.width() <= 0)
    box.setWidth(fCondition->width() > 4 ? fCondition->width() - 4 : 300);
  const QFont font = fModify->font();
  const QFontMetrics metrics(font);
  const bool wrap = fEnlarged || measure;
  if (measure) {
    const QRect bounds = metrics.boundingRect(QRect(box.left(), box.top(), box.width(), 10000),
                                              Qt::AlignLeft | Qt::TextWordWrap, fConditionText);
    return bounds.height() + 4;
  }
  if (fEnlarged) {
    // Centres a band of three text lines, one pixel low. For a box 54 high and lines of 14, shrink
    // is (54 - 42) / 2 = 6, so the top moves down 7 and the bottom up 5, leaving 42. In a box
    // lower than three lines shrink is 0 and only the one-pixel shift remains.
    const int lines = 3 * metrics.height();
    const int shrink = std::max(0, (box.height() - lines) / 2);
    box.adjust(0, shrink + 1, 0, -shrink + 1);
  }
  if (painter) {
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QString text =
        wrap ? fConditionText : metrics.elidedText(fConditionText, Qt::ElideRight, box.width());
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | (wrap ? Qt::TextWordWrap : 0), text);
  }
  return box.height() + 4;
}

void TfrmFilterEditor::Popup(QPoint, QPoint) {
  Finish(0);
}

void TfrmFilterEditor::Finish(int result) {
  // The result is stored before the callback so that OnFinished can read it. Nothing of the frame
  // is used after the call.
  fEditResult = result;
  if (OnFinished)
    OnFinished(this);
}

// ---- TfrmStringEditor

TfrmStringEditor::TfrmStringEditor(TStringEditorModel* model, bool owned, QObject* owner)
    : TfrmFilterEditor(model, owned, owner) {
  fInput = new QLineEdit(InputBox());
  fInput->setFixedHeight(23);
  fInput->setMinimumWidth(97);
  InputLayout()->addWidget(fInput, 1);
  // Only the user's typing writes the parameter; text set from the parameter does not.
  connect(fInput, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (StringModel()->TextEdited(text))
      NotifyChanged();
  });
}

TStringEditorModel* TfrmStringEditor::StringModel() const {
  // The cast is unchecked: the constructor accepts only this model type, and the same holds for
  // the number, date and boolean frames below.
  return static_cast<TStringEditorModel*>(fModel);
}

void TfrmStringEditor::FillInputs() {
  const QSignalBlocker blocker(fInput);
  const int length = StringModel()->MaxLength();
  // The limit goes in before the text, because QLineEdit cuts a text longer than the current
  // limit. A model length of 0 or less sets no limit of its own and becomes 32767, the widget's
  // default.
  fInput->setMaxLength(length > 0 ? length : 32767);
  fInput->setText(StringModel()->Text());
  fInput->setModified(false);
}

// ---- TfrmNumberEditor

TfrmNumberEditor::TfrmNumberEditor(TNumberEditorModel* model, bool owned, QObject* owner)
    : TfrmFilterEditor(model, owned, owner) {
  fInput = new TTarvoNumberEdit(InputBox());
  fAddon = new TTarvoNumberEdit(InputBox());
  for (TTarvoNumberEdit* edit : {fInput, fAddon}) {
    edit->setFixedHeight(23);
    edit->setMinimumWidth(97);
    InputLayout()->addWidget(edit, 1);
    edit->OnTextChange = [this, edit](QObject*) { Edited(edit); };
  }
  InputLayout()->addStretch(0);
}

QLineEdit* TfrmNumberEditor::InputEdit() const {
  return fInput;
}

QLineEdit* TfrmNumberEditor::AddonEdit() const {
  return fAddon;
}

TNumberEditorModel* TfrmNumberEditor::NumberModel() const {
  return static_cast<TNumberEditorModel*>(fModel);
}

void TfrmNumberEditor::Edited(TTarvoNumberEdit* edit) {
  if (!edit->hasFocus())
    return; // text set from the parameter
  TNumberEditModel& input = edit == fInput ? NumberModel()->Input() : NumberModel()->Addon();
  if (NumberModel()->InputEdited(input, edit->NumberText()))
    NotifyChanged();
}

void TfrmNumberEditor::FillInputs() {
  TNumberEditorModel* model = NumberModel();
  for (TTarvoNumberEdit* edit : {fInput, fAddon}) {
    const TNumberEditModel& source = edit == fInput ? model->Input() : model->Addon();
    // Format, options, precision and length are set before the text, so that the text is taken
    // under the new rules and not under those of an earlier setup.
    edit->SetFormat(source.Format());
    edit->SetOptions(source.Options());
    edit->SetPrecision(source.Precision());
    edit->SetMaxLength(source.MaxLength());
    edit->SetNumberText(source.Text());
    edit->SetModified(false);
  }
}

void TfrmNumberEditor::UpdateInputs() {
  fAddon->setVisible(NumberModel()->AddonVisible());
}

// ---- TfrmDateTimeEditor

TfrmDateTimeEditor::TfrmDateTimeEditor(TDateTimeEditorModel* model, bool owned, QObject* owner)
    : TfrmFilterEditor(model, owned, owner) {
  const bool time = model->TimeInputs();
  fInput = new TFilterDateTimeEdit(time, InputBox());
  fAddon = new TFilterDateTimeEdit(time, InputBox());
  for (QDateTimeEdit* edit : {fInput, fAddon}) {
    edit->setFixedHeight(23);
    edit->setMinimumWidth(97);
    InputLayout()->addWidget(edit, 1);
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit](const QDateTime& value) {
      // dateTimeChanged fires for setDateTime as well as for the user, so without the flag
      // FillInputs would send the shown values back into the model and could notify the host.
      if (fFilling)
        return;
      const TDateTime day = QDateTimeToDateTime(value);
      const bool wrote =
          edit == fInput ? DateModel()->InputChanged(day) : DateModel()->AddonChanged(day);
      if (wrote)
        NotifyChanged();
    });
  }
  InputLayout()->addStretch(0);
}

TDateTimeEditorModel* TfrmDateTimeEditor::DateModel() const {
  return static_cast<TDateTimeEditorModel*>(fModel);
}

bool TfrmDateTimeEditor::SetupModel() {
  return DateModel()->SetupAndFill();
}

void TfrmDateTimeEditor::FillInputs() {
  fFilling = true;
  fInput->setDateTime(DateTimeToQDateTime(DateModel()->Input()));
  fAddon->setDateTime(DateTimeToQDateTime(DateModel()->Addon()));
  fFilling = false;
}

void TfrmDateTimeEditor::UpdateInputs() {
  fAddon->setVisible(DateModel()->AddonVisible());
}

// ---- TfrmBooleanEditor

TfrmBooleanEditor::TfrmBooleanEditor(TBooleanEditorModel* model, bool owned, QObject* owner)
    : TfrmFilterEditor(model, owned, owner) {
  fInputY = new QRadioButton(
      Translator().Translate(u"BooleanEditor", u"InputY.Caption", QStringLiteral("Yes")),
      InputBox());
  fInputN = new QRadioButton(
      Translator().Translate(u"BooleanEditor", u"InputN.Caption", QStringLiteral("No")),
      InputBox());
  InputLayout()->addWidget(fInputY);
  InputLayout()->addWidget(fInputN);
  InputLayout()->addStretch(1);
  // Radio buttons with one parent exclude each other, so choosing No switches Yes off and raises
  // this same signal; one connection covers both.
  connect(fInputY, &QRadioButton::toggled, this, [this](bool checked) {
    if (BooleanModel()->Yes() != checked && BooleanModel()->SetYes(checked))
      NotifyChanged();
  });
}

TBooleanEditorModel* TfrmBooleanEditor::BooleanModel() const {
  return static_cast<TBooleanEditorModel*>(fModel);
}

bool TfrmBooleanEditor::SetupModel() {
  return BooleanModel()->SetupAndFill();
}

void TfrmBooleanEditor::FillInputs() {
  const QSignalBlocker blockY(fInputY);
  const QSignalBlocker blockN(fInputN);
  // Both are set because Qt refuses to uncheck the checked button of an exclusive group. Going
  // from Yes to No, the first call has no effect and the second checks No, which switches Yes off;
  // the blockers keep that from reaching the toggled handler.
  fInputY->setChecked(BooleanModel()->Yes());
  fInputN->setChecked(!BooleanModel()->Yes());
}
