/*
 * Puts two dialogs over the filter models: TdlgFilterBuilder edits all conditions of a window in a
 * modal list, and TdlgColumnFilter edits one column beside its header. Each row is a frame that
 * views an editor owned by the model, so frames are always deleted before the model frees their
 * editors. Frames report edits through FilterEditorChanged, which refreshes the buttons. Work that
 * has to wait for the current event to end, such as showing or reopening the column dialog, is
 * posted as a message and picked up in event().
 */
#include "Core/Filters/zoFilterDialogs.h"

#include "Base/zoDialogPositions.h"
#include "Base/zoPostMessage.h"
#include "Base/zoSettings.h"
#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Browse/zoBrowseFiltersDialog.h"
#include "Core/Filters/zoFilterBrowser.h"
#include "Core/Filters/zoFilterDialogRegistry.h"
#include "Core/Filters/zoFilterImages.h"
#include "Core/Filters/zoLookupEditorFrame.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ExceptionReport.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// PageUp and PageDown move the list of conditions by this much.
constexpr int kPageScroll = 54;

// Uses the screen that holds the anchor, then the primary one; without any screen the rectangle is
// returned unchanged.
QRect FitToDisplay(const QRect& rect, QPoint anchor) {
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return rect;
  return ToQRect(FitRectToArea(FromQRect(rect), FromQRect(screen->availableGeometry()), false));
}

QToolButton* DialogToolButton(QWidget* parent, const QString& text, const QString& hint,
                              int image) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(23, 23);
  // The text names the button for accessibility; the picture is what shows.
  button->setText(text);
  button->setIcon(FilterStripIcon(QStringLiteral("ColumnFilter"), image));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  return button;
}

// Returns the frame carried by a message of the given number, or null for any other event. Only a
// matching message is marked as handled. The pointer may be out of date by the time it arrives, so
// it must be looked up among the live frames before it is used.
TfrmFilterEditor* MessageEditor(QEvent* event, uint32_t number) {
  if (event->type() != TMessageEvent::EventType())
    return nullptr;
  auto* message = static_cast<TMessageEvent*>(event);
  if (message->Message().Msg != number)
    return nullptr;
  message->SetHandled();
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<TfrmFilterEditor*>(message->Message().LParam);
}
} // namespace

void RegisterFilterDialogs() {
  TFilterDialogRegistry::RegisterTableFilter(
      kTableFilterDialogClass,
      [](IRvsFilterBrowser* browser) { return TdlgFilterBuilder::Execute(browser); });
  TFilterDialogRegistry::RegisterColumnFilter(
      kColumnFilterDialogClass,
      [](IRvsFilterBrowser* browser, TRvsColumn* column, const TRect& anchor, const Variant& value,
         std::function<void(int result)> closed) {
        // The returned dialog pointer is dropped on purpose: the dialog frees itself when it
        // closes. `closed` may be empty, hence the test inside.
        TdlgColumnFilter::Execute(browser, column, ToQRect(anchor), value,
                                  [closed = std::move(closed)](TdlgColumnFilter* dialog) {
                                    if (closed)
                                      closed(dialog->Result());
                                  });
      });
}

// ---- TdlgFilterBuilder

TdlgFilterBuilder::TdlgFilterBuilder(IRvsFilterBrowser* browser, QWidget* popupParent)
    : TdlgBase(popupParent), fBrowser(browser),
      fModel(std::make_unique<TFilterBuilderModel>(browser, tr("Filter"))) {
  setWindowTitle(fModel->Caption());
  resize(586, 378);
  auto* outer = new QVBoxLayout(this);
  auto* interior = new QFrame(this);
  interior->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(interior);
  inner->setContentsMargins(3, 3, 3, 3);
  fContents = new QScrollArea(interior);
  fContents->setWidgetResizable(true);
  fContents->setFrameShape(QFrame::NoFrame);
  fList = new QWidget(fContents);
  fListLayout = new QVBoxLayout(fList);
  fListLayout->setContentsMargins(0, 0, 0, 0);
  fListLayout->setSpacing(3);
  fEmptyFilter =
      new QLabel(tr("Filter is not set. Click \"Append Criteria\" button to setup filter"), fList);
  fEmptyFilter->setAlignment(Qt::AlignCenter);
  fEmptyFilter->setWordWrap(true);
  fListLayout->addWidget(fEmptyFilter);
  // The stretch stays the last item and pushes the rows to the top; AddFrame relies on this order
  // of label, rows, stretch.
  fListLayout->addStretch(1);
  fContents->setWidget(fList);
  inner->addWidget(fContents, 1);
  auto* controls = new QHBoxLayout();
  fAppend = new QPushButton(tr("Append Criteria..."), interior);
  fClear = new QPushButton(tr("Clear Filter"), interior);
  controls->addWidget(fAppend);
  controls->addStretch(1);
  controls->addWidget(fClear);
  inner->addLayout(controls);
  outer->addWidget(interior, 1);
  auto* commands = new QHBoxLayout();
  fSave = new QPushButton(tr("Save..."), this);
  fLoad = new QPushButton(tr("Load..."), this);
  for (QPushButton* button : {fSave, fLoad}) {
    // With auto-default on, Enter on a focused Save or Load would press that button instead of the
    // default OK.
    button->setAutoDefault(false);
    commands->addWidget(button);
  }
  commands->addStretch(1);
  fOK = new QPushButton(tr("OK"), this);
  fOK->setDefault(true);
  fCancel = new QPushButton(tr("Cancel"), this);
  fApply = new QPushButton(tr("Apply"), this);
  commands->addWidget(fOK);
  commands->addWidget(fCancel);
  commands->addWidget(fApply);
  outer->addLayout(commands);
  fFieldsMenu = new QMenu(this);

  connect(fAppend, &QPushButton::clicked, this,
          [this] { fFieldsMenu->popup(fAppend->mapToGlobal(QPoint(fAppend->width(), 0))); });
  connect(fClear, &QPushButton::clicked, this, &TdlgFilterBuilder::ClearFilter);
  connect(fApply, &QPushButton::clicked, this, &TdlgFilterBuilder::ApplyFilter);
  connect(fOK, &QPushButton::clicked, this, [this] {
    ApplyFilter();
    done(mrOk);
  });
  connect(fCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(fSave, &QPushButton::clicked, this, [this] { SaveExecute(true); });
  connect(fLoad, &QPushButton::clicked, this, [this] { SaveExecute(false); });

  for (int i = 0; i < fModel->EditorCount(); ++i)
    AddFrame(fModel->Editor(i));
  BuildMenu();
  UpdateActions();
  fAppend->setFocus();
}

// Qt would delete the frames as child widgets only in the base destructor, when fModel and its
// editors are already gone.
TdlgFilterBuilder::~TdlgFilterBuilder() {
  // The frames view the model's editors: they go first.
  for (TfrmFilterEditor* frame : fFrames)
    delete frame;
  fFrames.clear();
}

// The result tells whether saved filters changed, not whether a filter was applied: fModified is
// raised in SaveExecute alone.
bool TdlgFilterBuilder::Execute(IRvsFilterBrowser* browser) {
  TdlgFilterBuilder dialog(browser);
  dialog.ShowModal();
  return dialog.Modified();
}

// A store set on the dialog wins over the one of the settings manager. Null means there are no
// saved filters, and the methods that use the store here test for it.
TTarvoFilters* TdlgFilterBuilder::FiltersStore() const {
  if (fFiltersStore != nullptr)
    return fFiltersStore;
  // A dialog made without the program's settings (no manager installed) has no saved filters.
  try {
    TTarvoSettingsManager* manager = SettingsManager();
    return manager != nullptr ? manager->Filters() : nullptr;
  } catch (const EAssertionFailed&) {
    return nullptr;
  }
}

QStringList TdlgFilterBuilder::SavedFilters() const {
  TTarvoFilters* store = FiltersStore();
  return store != nullptr ? store->Enum(fBrowser->ActionCode()) : QStringList();
}

// Save passes true and Load false; the list dialog is the same. The callbacks run inside
// ShowModal, while both dialogs are alive.
void TdlgFilterBuilder::SaveExecute(bool saveMode) {
  TdlgBrowseFilters presets(this);
  presets.SetAction(fBrowser->ActionCode(), fBrowser->ActionCaption());
  presets.SetStore(FiltersStore());
  presets.SaveMode = saveMode;
  presets.OnAppend = [this](TdlgBasePresets&, const QString& name) { PresetAppend(name); };
  presets.OnSelect = [this](TdlgBasePresets&, const QString& name) { PresetSelect(name); };
  presets.OnDelete = [this](TdlgBasePresets&, const QString& name) { PresetDelete(name); };
  presets.ShowModal();
  // Raised but never lowered, so a later visit without changes does not hide an earlier one.
  if (presets.Modified())
    fModified = true;
  UpdateActions();
}

void TdlgFilterBuilder::PresetAppend(const QString& name) {
  TTarvoFilters* store = FiltersStore();
  if (store == nullptr)
    return;
  TXmlNode entry = store->Find(fBrowser->ActionCode(), name, true);
  if (!entry)
    return;
  // The conditions as edited here, applied or not, with the filter's Active flag.
  const TRvsFilter* subject = fModel->Subject();
  // An entry that already exists under this name loses its old conditions first, or they would
  // stay beside the new ones.
  entry.RemoveChildren();
  entry.SetBoolAttribute(QStringLiteral("Active"), subject->Active());
  XmlSaveParams(entry, QString(), *subject->Params());
}

void TdlgFilterBuilder::PresetSelect(const QString& name) {
  TTarvoFilters* store = FiltersStore();
  if (store == nullptr)
    return;
  const TXmlNode entry = store->Find(fBrowser->ActionCode(), name);
  if (!entry)
    return;
  TRvsTable* table = fBrowser->GetTable();
  // Read into a separate filter first, so the edited conditions and their rows stay until the
  // entry has been loaded. Conditions on columns the table lacks are left out by the callback.
  TRvsFilter loaded;
  LoadNamedFilter(entry, QString(), loaded, false, [table](const QString& column) {
    return table->Columns()->FindColumn(column) != nullptr;
  });
  // The rows view the model's editors: they go before the model replaces them.
  for (TfrmFilterEditor* frame : fFrames)
    delete frame;
  fFrames.clear();
  // Replaces the edited copy only; the window is filtered by it once the user applies.
  fModel->LoadFilter(loaded);
  for (int i = 0; i < fModel->EditorCount(); ++i)
    AddFrame(fModel->Editor(i));
  BuildMenu();
  UpdateActions();
}

void TdlgFilterBuilder::PresetDelete(const QString& name) {
  if (TTarvoFilters* store = FiltersStore())
    store->Drop(fBrowser->ActionCode(), name);
}

// Prefers the caption of the column list, which can be a lookup target's label, so that a row is
// named like its menu item. A column outside the list falls back to its own label.
QString TdlgFilterBuilder::CaptionOf(const TRvsColumn* column) const {
  for (int i = 0; i < fModel->ColumnCount(); ++i)
    if (fModel->Column(i) == column)
      return fModel->ColumnCaption(i);
  return column ? column->DisplayLabel() : QString();
}

void TdlgFilterBuilder::BuildMenu() {
  fFieldsMenu->clear();
  for (int i = 0; i < fModel->ColumnCount(); ++i) {
    QAction* item = fFieldsMenu->addAction(fModel->ColumnCaption(i));
    // The action captures the column itself, so it does not depend on the position in the list.
    TRvsColumn* column = fModel->Column(i);
    // A column that has a condition keeps its item, merely hidden, until RemoveEditor or a clear
    // offers it again and the menu is rebuilt.
    item->setVisible(fModel->ColumnOffered(i));
    connect(item, &QAction::triggered, this, [this, column] {
      // Qt does not support exceptions that leave a slot, so they are reported here.
      try {
        // Null when the column already has a condition; then there is nothing to open.
        if (TfrmFilterEditor* editor = AddColumn(column)) {
          const QPoint at = editor->ModifyButton()->mapToGlobal(QPoint(0, 0));
          editor->Popup(at, at);
        }
      } catch (...) {
        ReportCurrentException(this, QStringLiteral("TdlgFilterBuilder.FieldItemSelect"));
      }
    });
  }
}

TfrmFilterEditor* TdlgFilterBuilder::AddFrame(TFilterEditorModel* model) {
  // While the lock is set, a height change reported by the new row does not scroll the list.
  fSizeLock = true;
  TfrmFilterEditor* frame =
      TfrmFilterEditor::CreateForModel(model, this, CaptionOf(model->Field()));
  frame->setParent(fList);
  // Index 0 is the empty-filter label, so with two rows present the third goes to index 3, just
  // before the stretch.
  fListLayout->insertWidget(int(fFrames.size()) + 1, frame);
  fFrames.push_back(frame);
  frame->show();
  fSizeLock = false;
  return frame;
}

TfrmFilterEditor* TdlgFilterBuilder::AddColumn(TRvsColumn* column) {
  TFilterEditorModel* model = fModel->AddEditor(column);
  if (!model)
    return nullptr;
  TfrmFilterEditor* frame = AddFrame(model);
  BuildMenu();
  UpdateActions();
  // Focus and scrolling make sense only once the dialog is on screen.
  if (isVisible()) {
    frame->FocusInput();
    fContents->ensureWidgetVisible(frame, 0, 0);
  }
  return frame;
}

void TdlgFilterBuilder::RemoveEditor(TfrmFilterEditor* editor) {
  // Only a frame still in the list is touched. For any other pointer just the address is compared,
  // so a second removal message for the same row does nothing.
  const auto found = std::find(fFrames.begin(), fFrames.end(), editor);
  if (found == fFrames.end())
    return;
  fFrames.erase(found);
  // The model is fetched before the frame is deleted, and it is removed after the frame, which
  // still views it until then.
  TFilterEditorModel* model = editor->Model();
  fSizeLock = true;
  delete editor;
  fModel->RemoveEditor(model);
  fSizeLock = false;
  BuildMenu();
  UpdateActions();
}

// The rows must go here first: the model's ApplyFilter also drops invalid editors, and any row
// left over would then view a freed one. The loop tests and then decrements its unsigned index, so
// three rows are visited as 2, 1, 0, and removing one does not move those still to come.
void TdlgFilterBuilder::ApplyFilter() {
  // Conditions that are not valid go with their rows before the model writes the filter.
  for (size_t i = fFrames.size(); i-- > 0;)
    if (!fFrames[i]->Valid())
      RemoveEditor(fFrames[i]);
  fModel->ApplyFilter();
  UpdateActions();
}

void TdlgFilterBuilder::ClearFilter() {
  for (TfrmFilterEditor* frame : fFrames)
    delete frame;
  fFrames.clear();
  fModel->Clear();
  BuildMenu();
  UpdateActions();
}

void TdlgFilterBuilder::UpdateActions() {
  fApply->setEnabled(fModel->ApplyEnabled());
  fClear->setEnabled(fModel->ClearEnabled());
  fAppend->setEnabled(fModel->AppendEnabled());
  // Save follows the same rule as Clear: the copy holds at least one condition. Conditions without
  // a row count too, so both buttons can be enabled while the empty-filter label shows, as that
  // goes by the rows.
  fSave->setEnabled(fModel->ClearEnabled());
  fLoad->setEnabled(!SavedFilters().isEmpty());
  fEmptyFilter->setVisible(fFrames.empty());
}

void TdlgFilterBuilder::FilterEditorChanged(TfrmFilterEditor* editor) {
  UpdateActions();
  // A row that changed its height may have moved partly out of view, so it is scrolled back,
  // except while rows are being added or removed.
  if (editor->Reheight() && !fSizeLock)
    fContents->ensureWidgetVisible(editor, 0, 0);
}

bool TdlgFilterBuilder::event(QEvent* event) {
  if (event->type() == TMessageEvent::EventType()) {
    if (TfrmFilterEditor* editor = MessageEditor(event, kFilterEditorRemoveMessage)) {
      RemoveEditor(editor);
      return true;
    }
  }
  return TdlgBase::event(event);
}

void TdlgFilterBuilder::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    QScrollBar* bar = fContents->verticalScrollBar();
    // Only a list that overflows scrolls; otherwise the key reaches the focused control.
    if (bar->maximum() > 0) {
      // Qt keeps the value within the bar's range: PageUp at 30 asks for -24 and ends at 0.
      bar->setValue(bar->value() + (event->key() == Qt::Key_PageUp ? -kPageScroll : kPageScroll));
      event->accept();
      return;
    }
  }
  TdlgBase::keyPressEvent(event);
}

// ---- TdlgColumnFilter

TdlgColumnFilter::TdlgColumnFilter(IRvsFilterBrowser* browser, TRvsColumn* column,
                                   const QRect& anchor, const Variant& value, TClosedEvent onClosed)
    : fAnchor(anchor), fModel(std::make_unique<TColumnFilterModel>(browser, column, value)),
      fOnClosed(std::move(onClosed)) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  // The dialog grows and shrinks with its editor.
  BorderStyle = bsSizeable;
  setWindowTitle(tr("Filter"));
  // Close frees the dialog through deleteLater, so Qt must not also delete it when the window
  // closes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* interior = new QVBoxLayout(this);
  interior->setContentsMargins(4, 4, 4, 4);
  interior->setSpacing(2);
  fContents = new QWidget(this);
  auto* contents = new QVBoxLayout(fContents);
  contents->setContentsMargins(0, 0, 0, 0);
  fEditor = TfrmFilterEditor::CreateForModel(fModel->Editor(), this);
  fEditor->setParent(fContents);
  fEditor->SetAlone(true);
  contents->addWidget(fEditor);
  interior->addWidget(fContents);
  auto* commands = new QHBoxLayout();
  fClearButton = DialogToolButton(this, QStringLiteral("\u2715"), tr("Turn off column filter"),
                                  fsiColumnClear);
  fFilterButton = DialogToolButton(this, QStringLiteral("\u2261"),
                                   tr("Open the complex filter dialog"), fsiColumnComplex);
  commands->addWidget(fClearButton);
  commands->addWidget(fFilterButton);
  commands->addStretch(1);
  fOK = new QPushButton(tr("OK"), this);
  fOK->setDefault(true);
  fOK->setEnabled(false);
  fCancel = new QPushButton(tr("Cancel"), this);
  commands->addWidget(fOK);
  commands->addWidget(fCancel);
  interior->addLayout(commands);
  resize(216 + 8, fEditor->height() + 33 + 10);
  setMinimumWidth(216);

  connect(fOK, &QPushButton::clicked, this, [this] { Close(cfrOK); });
  connect(fCancel, &QPushButton::clicked, this, [this] { Close(cfrCancel); });
  connect(fClearButton, &QToolButton::clicked, this, [this] { Close(cfrClear); });
  connect(fFilterButton, &QToolButton::clicked, this, [this] { Close(cfrComplex); });
  UpdateActions();
}

TdlgColumnFilter::~TdlgColumnFilter() {
  // The frame views the model's editor, so it is deleted here, before the members are destroyed.
  delete fEditor;
}

// Starts with the editor's own popup, not with the dialog: the dialog is shown only if the editor
// finishes with cfrNone. The dialog owns itself and is deleted after Close, so the returned
// pointer must not be kept beyond the onClosed call.
TdlgColumnFilter* TdlgColumnFilter::Execute(IRvsFilterBrowser* browser, TRvsColumn* column,
                                            const QRect& anchor, const Variant& value,
                                            TClosedEvent onClosed) {
  auto* dialog = new TdlgColumnFilter(browser, column, anchor, value, std::move(onClosed));
  dialog->PopupEditor();
  return dialog;
}

void TdlgColumnFilter::PopupEditor() {
  fEditor->OnFinished = [this](TfrmFilterEditor* editor) { EditorFinished(editor); };
  // QRect::bottom() is the last row inside the rectangle, hence the extra pixel: a header at y 100
  // with height 20 ends at 119, and the popup starts at 120.
  fEditor->Popup(fAnchor.bottomLeft() + QPoint(0, 1), fAnchor.bottomRight() + QPoint(0, 1));
}

// Any result but cfrNone closes the dialog at once, without it ever having been shown if this was
// the first popup.
void TdlgColumnFilter::EditorFinished(TfrmFilterEditor* editor) {
  const int result = editor->EditResult();
  if (result == cfrNone) {
    // The editor needs the dialog: shown under the header once this event is over.
    const QRect wanted(fAnchor.bottomLeft() + QPoint(0, 1), size());
    setGeometry(FitToDisplay(wanted, fAnchor.bottomRight()));
    PostMessage(this, kColumnFilterShowMessage, 0, 0);
    return;
  }
  Close(result);
}

// The single way out for buttons, keys, the editor and a lost focus. fDone blocks calls after the
// dialog has finished, and fClosing blocks those that come from inside this method.
void TdlgColumnFilter::Close(int result) {
  if (fDone || fClosing)
    return;
  // Hiding an active window deactivates it: that is no loss of the focus.
  fClosing = true;
  // Clears the flag on every exit. Without it the reopen path would leave fClosing set, and the
  // dialog could never be closed again.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fClosing};
  fResult = result;
  try {
    // On cfsReopen the dialog lives on: the result is cleared, the window hidden, and the posted
    // message opens the editor again after this call has returned.
    if (fModel->ApplyResult(result) == cfsReopen) {
      fResult = cfrNone;
      hide();
      PostMessage(this, kColumnFilterReopenMessage, 0, 0);
      return;
    }
  } catch (...) {
    // A failure is reported and the dialog still closes, with the result that was asked for.
    ReportCurrentException(this, QStringLiteral("TdlgColumnFilter.ApplyResult"));
  }
  // Set before hiding and before the callback, so nothing that they trigger can finish the dialog
  // a second time.
  fDone = true;
  hide();
  if (fOnClosed)
    fOnClosed(this);
  // Deferred, because this often runs inside a signal of one of the dialog's own children. The
  // callback above therefore still gets a live dialog.
  deleteLater();
}

void TdlgColumnFilter::UpdateActions() {
  fOK->setEnabled(fModel->OKEnabled());
}

void TdlgColumnFilter::FilterEditorChanged(TfrmFilterEditor* editor) {
  UpdateActions();
  if (editor->Reheight()) {
    // The layout takes the editor's new height first, so that shrinking is not held back.
    const int target = height() + (editor->Enlarged() ? editor->BandSize() : -editor->BandSize());
    fContents->layout()->activate();
    layout()->activate();
    resize(width(), target);
  }
}

bool TdlgColumnFilter::event(QEvent* event) {
  if (event->type() == TMessageEvent::EventType()) {
    auto* message = static_cast<TMessageEvent*>(event);
    const uint32_t number = message->Message().Msg;
    if (number == kColumnFilterShowMessage) {
      message->SetHandled();
      // The message is posted, so the dialog may have finished before it arrives; then it must not
      // appear again.
      if (!fDone) {
        // Activation can change back and forth while the window comes up; the flag keeps
        // changeEvent from taking that for a lost focus.
        fShowing = true;
        show();
        raise();
        activateWindow();
        fShowing = false;
        fEditor->FocusInput();
      }
      return true;
    }
    if (number == kColumnFilterReopenMessage) {
      message->SetHandled();
      // Same check as above: a finished dialog only waits for its deletion.
      if (!fDone)
        PopupEditor();
      return true;
    }
  }
  return TdlgBase::event(event);
}

void TdlgColumnFilter::showEvent(QShowEvent* event) {
  TdlgBase::showEvent(event);
  // The condition may have changed while the dialog was hidden, so OK is brought up to date at
  // each show.
  UpdateActions();
}

void TdlgColumnFilter::changeEvent(QEvent* event) {
  TdlgBase::changeEvent(event);
  // Losing the focus cancels unless a result is set already.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !fShowing &&
      !fDone)
    Close(TColumnFilterModel::FocusLostResult(fResult));
}

void TdlgColumnFilter::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Goes through Close, so the model and the onClosed callback learn of the cancel.
    Close(cfrCancel);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // With OK disabled, Enter is swallowed and does not reach the base class.
    if (fOK->isEnabled())
      Close(cfrOK);
    return;
  }
  TdlgBase::keyPressEvent(event);
}
