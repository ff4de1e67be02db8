#include "Core/TransDialogs/zoTransDialogView.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Core/TransDialogs/zoTransSideControlsView.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/InputAdapter.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// A caption set after the form was translated, with its ${name} variables expanded as the
// translation expands them; a broken variable leaves the text as it stands.
QString ExpandedCaption(const TTransControl& control) {
  try {
    return Translator().ExpandVars(control.Caption(), u"", control.Name());
  } catch (const Exception&) {
    return control.Caption();
  }
}

// The dialogs' gap between frames.
constexpr int kFrameSpacing = 12;

// The area the frames stand in: it asks for the whole height of its frames, so a dialog the
// screen can hold shows them as laid out; a taller one gets a shorter area that scrolls while
// the buttons stay below it on the screen.
class TFramesArea : public QScrollArea {
 public:
  explicit TFramesArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("sbFrames"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
  }

 protected:
  // A frame that shows or grows asks the dialog for room through the area.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
      updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

bool IsContainer(const TTransControl* control) {
  return dynamic_cast<const TTransPanel*>(control) || dynamic_cast<const TTransGroupBox*>(control);
}

// The window side of the model's view port.
class TTransDialogViewPort : public ITransDialogView {
 public:
  explicit TTransDialogViewPort(TdlgBaseTransaction& model)
      : fWindow(new TfmTransDialog(model)), fModel(model) {}
  ~TTransDialogViewPort() override { delete fWindow.data(); }

  int RunModal() override {
    if (!fWindow)
      return fModel.ModalResult();
    const int result = fWindow->exec();
    return fModel.ModalResult() != 0 ? fModel.ModalResult() : result;
  }
  void ShowNonModal() override {
    if (!fWindow)
      return;
    fWindow->show();
    fWindow->raise();
    fWindow->activateWindow();
  }
  bool IsVisible() const override { return fWindow && fWindow->isVisible(); }
  void HideView() override {
    if (!fWindow)
      return;
    if (fWindow->isModal() && fWindow->isVisible())
      fWindow->QDialog::done(fModel.ModalResult());
    else
      fWindow->hide();
  }
  void BringToFront() override {
    if (fWindow && fWindow->isVisible()) {
      fWindow->raise();
      fWindow->activateWindow();
    }
  }
  void FocusControl(TTransControl* control) override {
    if (QWidget* widget = fWindow ? fWindow->WidgetOf(control) : nullptr)
      fWindow->FocusWidget(widget);
  }
  bool OtherModalActive() const override {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != fWindow.data();
  }
  void SetOpacity(int value) override {
    if (fWindow)
      fWindow->setWindowOpacity(value / 255.0);
  }
  QObject* Window() override { return fWindow.data(); }
  void Repaint() override {
    if (fWindow)
      fWindow->update();
  }

 private:
  QPointer<TfmTransDialog> fWindow;
  TdlgBaseTransaction& fModel;
};

std::vector<TTransWidgetFactory>& WidgetFactories() {
  static std::vector<TTransWidgetFactory> factories;
  return factories;
}

} // namespace

void AddTransWidgetFactory(TTransWidgetFactory factory) {
  WidgetFactories().push_back(std::move(factory));
}

void InstallTransDialogViews() {
  AddSideControlWidgets();
  SetTransDialogViewFactory([](TdlgBaseTransaction& model) -> std::unique_ptr<ITransDialogView> {
    return std::make_unique<TTransDialogViewPort>(model);
  });
}

TfmTransDialog::TfmTransDialog(TdlgBaseTransaction& model, QWidget* popupParent)
    : TdlgBase(popupParent), fModel(model) {
  setObjectName(model.Name());
  setProperty(kTransactionDialogProperty, true);
  setWindowTitle(model.Caption());
  connect(&model, &TTransControl::Changed, this, [this] {
    SetFillColor(*this, fModel.FillColor());
    setWindowTitle(fModel.Caption());
    setEnabled(fModel.Enabled());
  });
  // A result set by the model (a reply, OK in packet mode) ends a modal window's loop.
  connect(&model, &TdlgBaseTransaction::ModalResultChanged, this, [this] {
    if (isModal() && isVisible() && fModel.ModalResult() != 0)
      TdlgBase::done(fModel.ModalResult());
  });
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(kFrameSpacing);
  fFrames = new TFramesArea(this);
  auto* body = new QWidget(fFrames);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kFrameSpacing);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The dialog's own buttons stand in one row: OK, the others (a repeat button), Cancel.
  QWidget* okWidget = nullptr;
  QWidget* cancelWidget = nullptr;
  std::vector<QWidget*> otherButtons;
  for (TTransControl* child : model.Controls()) {
    QWidget* widget = Build(child, body);
    if (child == model.Ok())
      okWidget = widget;
    else if (child == model.Cancel())
      cancelWidget = widget;
    else if (dynamic_cast<TTransButton*>(child))
      otherButtons.push_back(widget);
    else
      layout->addWidget(widget);
  }
  if (okWidget)
    buttons->addWidget(okWidget);
  for (QWidget* widget : otherButtons)
    buttons->addWidget(widget);
  if (cancelWidget)
    buttons->addWidget(cancelWidget);
  layout->addStretch(1);
  fFrames->setWidget(body);
  outer->addWidget(fFrames, 1);
  outer->addLayout(buttons);
  if (auto* ok = qobject_cast<QPushButton*>(WidgetOf(model.Ok())))
    ok->setDefault(true);
  resize(FittingSize());
  if (ActionUpdater* updater = ActionUpdater::Instance())
    updater->RegisterClient(this);
  SetFillColor(*this, fModel.FillColor());
  qApp->installEventFilter(this);
  // The model's active control follows the focus inside the window.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || now->window() != this)
      return;
    TTransControl* focused = nullptr;
    for (const auto& [control, widget] : fWidgets)
      if (widget == now)
        focused = const_cast<TTransControl*>(control);
    TdlgBaseTransaction::Guarded([&] { fModel.ControlFocused(focused); });
  });
  // A window that goes first (its popup parent closing) takes a non-modal model along.
  connect(this, &QObject::destroyed, &model, [&model] { model.FormClosed(); });
}

TfmTransDialog::~TfmTransDialog() {
  if (ActionUpdater* updater = ActionUpdater::Instance())
    updater->UnregisterClient(this);
}

QWidget* TfmTransDialog::WidgetOf(const TTransControl* control) const {
  const auto found = fWidgets.find(control);
  return found != fWidgets.end() ? found->second.data() : nullptr;
}

QWidget* TfmTransDialog::Build(TTransControl* control, QWidget* parent) {
  for (const TTransWidgetFactory& factory : WidgetFactories())
    if (QWidget* made = factory(*this, control, parent)) {
      made->setObjectName(control->Name());
      fFactoryMade.insert(control);
      Bind(control, made);
      return made;
    }
  QWidget* widget = nullptr;
  if (auto* group = dynamic_cast<TTransGroupBox*>(control)) {
    auto* box = new QGroupBox(group->Caption(), parent);
    auto* row = new QHBoxLayout(box);
    for (TTransControl* child : group->Controls())
      row->addWidget(Build(child, box));
    widget = box;
  } else if (IsContainer(control)) {
    QWidget* box = control->Caption().isEmpty() ? new QWidget(parent)
                                                : new QGroupBox(control->Caption(), parent);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    // All widgets first, in the controls' order (the tab order), then the rows: a label with
    // a focus control among its siblings is that field's caption, on the label's row.
    std::vector<QWidget*> built;
    for (TTransControl* child : control->Controls())
      built.push_back(Build(child, box));
    const std::vector<TTransControl*>& children = control->Controls();
    const auto indexOf = [&children](const TTransControl* sibling) {
      const auto found = std::find(children.begin(), children.end(), sibling);
      return found != children.end() ? int(found - children.begin()) : -1;
    };
    std::vector<bool> captioned(children.size(), false);
    for (const TTransControl* child : children)
      if (const auto* label = dynamic_cast<const TTransLabel*>(child))
        if (const int field = indexOf(label->FocusControl); field >= 0)
          captioned[size_t(field)] = true;
    for (size_t i = 0; i < children.size(); ++i) {
      TTransControl* child = children[i];
      QWidget* inner = built[i];
      if (captioned[i])
        continue;
      if (const auto* label = dynamic_cast<const TTransLabel*>(child)) {
        if (const int field = indexOf(label->FocusControl); field >= 0) {
          if (auto* text = qobject_cast<QLabel*>(inner))
            text->setBuddy(built[size_t(field)]);
          form->addRow(inner, built[size_t(field)]);
          if (!children[size_t(field)]->Visible())
            inner->setVisible(false);
        } else {
          form->addRow(inner);
        }
      } else if (IsContainer(child) || dynamic_cast<TTransCheckBox*>(child) ||
                 dynamic_cast<TTransButton*>(child) || child->Caption().isEmpty()) {
        form->addRow(inner);
      } else {
        form->addRow(child->Caption(), inner);
      }
    }
    widget = box;
  } else if (auto* edit = dynamic_cast<TTransEdit*>(control)) {
    auto* line = new QLineEdit(parent);
    if (edit->MaxLength > 0)
      line->setMaxLength(edit->MaxLength);
    if (edit->Password)
      line->setEchoMode(QLineEdit::Password);
    connect(line, &QLineEdit::textEdited, edit, [this, edit](const QString& text) {
      TdlgBaseTransaction::Guarded([&] { edit->SetText(text); });
    });
    widget = line;
  } else if (auto* check = dynamic_cast<TTransCheckBox*>(control)) {
    auto* box = new QCheckBox(check->Caption(), parent);
    connect(box, &QCheckBox::clicked, check, [this, check](bool on) {
      TdlgBaseTransaction::Guarded([&] { check->SetChecked(on); });
    });
    widget = box;
  } else if (auto* radio = dynamic_cast<TTransRadioButton*>(control)) {
    auto* button = new QRadioButton(radio->Caption(), parent);
    connect(button, &QRadioButton::clicked, radio, [this, radio](bool on) {
      TdlgBaseTransaction::Guarded([&] { radio->SetChecked(on); });
    });
    widget = button;
  } else if (auto* combo = dynamic_cast<TTransComboBox*>(control)) {
    auto* box = new QComboBox(parent);
    connect(box, &QComboBox::activated, combo, [this, combo](int index) {
      TdlgBaseTransaction::Guarded([&] { combo->SetItemIndex(index); });
    });
    widget = box;
  } else if (auto* button = dynamic_cast<TTransButton*>(control)) {
    auto* push = new QPushButton(button->Caption(), parent);
    connect(push, &QPushButton::clicked, button, [button] { button->Click(); });
    widget = push;
  } else {
    widget = new QLabel(control->Caption(), parent);
  }
  widget->setObjectName(control->Name());
  // The counterparty-edit hint stands in a light grey frame one unit wider than its text.
  if (control == fModel.HintControl)
    widget->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #D3D3D3; }"));
  Bind(control, widget);
  return widget;
}

void TfmTransDialog::Bind(TTransControl* control, QWidget* widget) {
  fWidgets[control] = widget;
  connect(control, &TTransControl::Changed, widget,
          [this, control, widget] { Sync(control, widget); });
  connect(control, &QObject::destroyed, this, [this, control] {
    fWidgets.erase(control);
    fFactoryMade.erase(control);
    fShownCaptions.erase(control);
  });
  // A control that a frame removes from its form takes its widget along.
  connect(control, &QObject::destroyed, widget, [widget] {
    widget->hide();
    widget->deleteLater();
  });
  Sync(control, widget);
}

void TfmTransDialog::Sync(TTransControl* control, QWidget* widget) {
  if (fSyncing)
    return;
  fSyncing = true;
  widget->setEnabled(control->Enabled());
  widget->setVisible(control->Visible());
  // A field of a form row takes its caption's label with it.
  if (QWidget* parent = widget->parentWidget())
    if (auto* form = qobject_cast<QFormLayout*>(parent->layout()))
      if (QWidget* label = form->labelForField(widget))
        label->setVisible(control->Visible());
  if (fFactoryMade.count(control) != 0) {
    fSyncing = false;
    return;
  }
  // The form's translation rewrites the widgets' texts, not the controls' captions: a caption
  // goes to its widget only when it is new or the control has changed it since, so that a
  // later change of another property leaves the translated text standing.
  const auto [shown, first] = fShownCaptions.try_emplace(control, control->Caption());
  const bool captionChanged = first || shown->second != control->Caption();
  shown->second = control->Caption();
  const QString caption = first ? control->Caption() : ExpandedCaption(*control);
  if (auto* edit = dynamic_cast<TTransEdit*>(control)) {
    auto* line = static_cast<QLineEdit*>(widget);
    if (line->text() != edit->Text())
      line->setText(edit->Text());
    line->setReadOnly(edit->ReadOnly());
    line->setPlaceholderText(edit->Prompt());
  } else if (auto* check = dynamic_cast<TTransCheckBox*>(control)) {
    static_cast<QCheckBox*>(widget)->setChecked(check->Checked());
    if (captionChanged)
      static_cast<QCheckBox*>(widget)->setText(caption);
  } else if (auto* radio = dynamic_cast<TTransRadioButton*>(control)) {
    auto* button = static_cast<QRadioButton*>(widget);
    button->setAutoExclusive(false);
    button->setChecked(radio->Checked());
    button->setAutoExclusive(true);
    if (captionChanged)
      button->setText(caption);
  } else if (auto* combo = dynamic_cast<TTransComboBox*>(control)) {
    auto* box = static_cast<QComboBox*>(widget);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
      shown << box->itemText(i);
    if (shown != combo->Items()) {
      box->clear();
      box->addItems(combo->Items());
    }
    box->setCurrentIndex(combo->ItemIndex());
  } else if (auto* button = dynamic_cast<TTransButton*>(control)) {
    if (captionChanged)
      static_cast<QPushButton*>(widget)->setText(caption);
  } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
    if (captionChanged)
      label->setText(caption);
    if (auto* model = dynamic_cast<TTransLabel*>(control); model && model->Color() != 0) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, QColor::fromRgba(model->Color()));
      label->setPalette(palette);
    }
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    if (captionChanged)
      box->setTitle(caption);
  }
  widget->setToolTip(control->Hint);
  fSyncing = false;
}

void TfmTransDialog::UpdateActions() {
  TdlgBaseTransaction::Guarded([this] { fModel.UpdateActions(); });
}

void TfmTransDialog::SettingsChanged() {
  TdlgBaseTransaction::Guarded([this] { fModel.SettingsChanged(); });
}

void TfmTransDialog::reject() {
  // Escape presses the model's cancel button (Restore in a change dialog).
  TdlgBaseTransaction::Guarded([this] {
    if (TTransButton* button = fModel.CancelButton())
      button->Click();
    else
      fModel.CancelClick();
  });
}

bool TfmTransDialog::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Tab goes to the model before any widget of the window sees it: a focused widget may
  // claim the key for itself, and no short cut passes it on.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (key->modifiers() & Qt::ControlModifier) && widget && widget->window() == this) {
      bool handled = false;
      TdlgBaseTransaction::Guarded([&] { handled = fModel.DispatchDialogKey(KeyInputOf(*key)); });
      if (handled)
        return true;
    }
  }
  return TdlgBase::eventFilter(watched, event);
}

void TfmTransDialog::done(int result) {
  if (fModel.ModalResult() == 0)
    fModel.SetModalResult(result);
  TdlgBase::done(fModel.ModalResult());
}

void TfmTransDialog::closeEvent(QCloseEvent* event) {
  if (!fModel.CanClose()) {
    event->ignore();
    return;
  }
  TdlgBase::closeEvent(event);
  if (!isModal())
    TdlgBaseTransaction::Guarded([this] { fModel.FormClosed(); });
}

void TfmTransDialog::FocusWidget(QWidget* widget) {
  widget->setFocus(Qt::OtherFocusReason);
  if (fFrames->isAncestorOf(widget))
    fFrames->ensureWidgetVisible(widget);
}

QSize TfmTransDialog::ScreenRoom() const {
  const QScreen* shown = screen();
  if (!shown)
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The window manager's frame (the title bar) is on the screen too.
  const QSize decoration = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
  return shown->availableGeometry().size() - decoration;
}

QSize TfmTransDialog::FittingSize() const {
  QSize wanted = sizeHint();
  const QSize room = ScreenRoom();
  // Frames taller than the room scroll: the scroll bar takes its width beside them.
  if (wanted.height() > room.height())
    wanted.rwidth() += fFrames->verticalScrollBar()->sizeHint().width();
  return wanted.boundedTo(room);
}

// The frames the dialog's creation hid after the window was made leave no gap: the window
// takes the size its contents ask when it is first shown (a single border keeps it then).
void TfmTransDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !fShown) {
    fShown = true;
    // The frames' changes may not have reached the window's layout yet: the frames hidden
    // since the window was made lay out their parents only on the layout requests still
    // waiting in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    fFrames->updateGeometry();
    if (QLayout* rows = layout())
      rows->activate();
    const QSize wanted = FittingSize();
    if (minimumSize() == maximumSize())
      setFixedSize(wanted);
    else
      resize(wanted);
  }
  TdlgBase::showEvent(event);
}

// Frames show warnings and fill second lines after the window took its size, and a dialog
// of fixed size would squeeze its edits and cut its texts to make room: the window grows to
// what its contents ask and does not shrink by itself, but when it widens. It stays within
// the screen: what the screen cannot hold scrolls, the buttons below the frames stay in sight.
bool TfmTransDialog::event(QEvent* event) {
  const bool handled = TdlgBase::event(event);
  // Frames that scroll open at their top (the frames' first focus may have moved them), with
  // the control that has the focus in sight.
  if (event->type() == QEvent::Show && !event->spontaneous())
    QMetaObject::invokeMethod(
        this,
        [this] {
          fFrames->verticalScrollBar()->setValue(0);
          if (QWidget* focused = focusWidget(); focused && fFrames->isAncestorOf(focused))
            fFrames->ensureWidgetVisible(focused);
        },
        Qt::QueuedConnection);
  if (event->type() == QEvent::LayoutRequest) {
    const QSize fitting = FittingSize();
    QSize wanted = fitting.expandedTo(size());
    // A window that widens (its lists got their items) lays its frames out anew: the height
    // the narrower one needed for wrapped lines and scroll bars would be a gap now.
    if (wanted.width() > width())
      wanted.setHeight(fitting.height());
    wanted = wanted.boundedTo(ScreenRoom());
    if (wanted != size()) {
      if (minimumSize() == maximumSize())
        setFixedSize(wanted);
      else
        resize(wanted);
    }
  }
  return handled;
}

void TfmTransDialog::changeEvent(QEvent* event) {
  TdlgBase::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isModal() &&
      (fModel.ClassOptions() & tcoBlendInactive))
    setWindowOpacity(isActiveWindow() ? 1.0 : fModel.InactiveOpacity() / 255.0);
}
