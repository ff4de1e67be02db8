/*
 * Shows a lookup model's offered rows in a checkable popup grid and turns the way it closes into a
 * change of the filter condition. The model holds the marks: the grid's check list, the "Selected"
 * box and the OK button are refreshed from it, and a lock flag keeps those refreshes from being
 * taken for user input. The inline editor creates one popup and reuses it, setting its buttons,
 * then filling and sizing it, then showing it. A modal run returns its outcome and a non-modal one
 * emits it when the window hides; both end in the same handler, which updates the editor and
 * finishes the edit.
 */
#include "Core/Filters/zoLookupEditorFrame.h"

#include "Base/zoDialogPositions.h"
#include "Core/Filters/zoFilterImages.h"
#include "Platform/Rtl/Screens.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridInteraction.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* PopupButton(QWidget* parent, const QString& text, const QString& hint, int image) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(23, 23);
  // The text names the button for accessibility; the picture is what shows.
  button->setText(text);
  button->setIcon(FilterStripIcon(QStringLiteral("LookupPopup"), image));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  return button;
}

// The rectangle moved into the work area of the display holding `anchor`; the screens of
// the platform when no placement service is installed.
QRect FitToDisplay(const QRect& rect, QPoint anchor, bool fitSize) {
  // No screen is found when the anchor lies outside every display, for example in a gap between
  // two monitors; the primary screen then stands in, and with no screen at all the rectangle is
  // returned unchanged.
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return rect;
  return ToQRect(FitRectToArea(FromQRect(rect), FromQRect(screen->availableGeometry()), fitSize));
}
} // namespace

// ---- TfmLookupPopup

TfmLookupPopup::TfmLookupPopup(TLookupEditorModel* editor, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), fEditor(editor),
      fPopup(tr("Selected")) {
  setMinimumWidth(175);
  resize(400, 238);
  auto* interior = new QVBoxLayout(this);
  interior->setContentsMargins(4, 4, 4, 4);
  interior->setSpacing(4);
  auto* markers = new QHBoxLayout();
  fSelected = new QCheckBox(tr("Selected"), this);
  fSelected->setTristate(true);
  fSingle = PopupButton(this, QStringLiteral("abc"), tr("Filter by matching substring"),
                        fsiPopupSubstring);
  markers->addWidget(fSelected, 1);
  markers->addWidget(fSingle);
  interior->addLayout(markers);
  fGrid = new TRvsGrid(this);
  interior->addWidget(fGrid, 1);
  auto* controls = new QHBoxLayout();
  fButtons = new QWidget(this);
  auto* buttons = new QHBoxLayout(fButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  fClear =
      PopupButton(fButtons, QStringLiteral("\u2715"), tr("Turn off column filter"), fsiPopupClear);
  fFilter = PopupButton(fButtons, QStringLiteral("\u2261"), tr("Open the complex filter dialog"),
                        fsiPopupComplex);
  buttons->addWidget(fClear);
  buttons->addWidget(fFilter);
  controls->addWidget(fButtons);
  controls->addStretch(1);
  fOK = new QPushButton(tr("OK"), this);
  fOK->setDefault(true);
  fCancel = new QPushButton(tr("Cancel"), this);
  controls->addWidget(fOK);
  controls->addWidget(fCancel);
  interior->addLayout(controls);

  TCustomRvsGrid& grid = fGrid->DataGrid();
  grid.SetOptions(GridOptionBit(vgoColLines) | GridOptionBit(vgoSearchable) |
                  GridOptionBit(vgoMultiSelect) | GridOptionBit(vgoColRibbon) |
                  GridOptionBit(vgoCheckboxes) | GridOptionBit(vgoFitWidth));
  // The model takes the mark before UpdateCounter runs, because the counter reads the model's
  // count and not the grid's. While fLocked is set the grid is being filled from the model, so
  // nothing is written back.
  fGrid->Interaction().OnRowChecked = [this](TCustomVornGrid&, int row) {
    if (fLocked || row < 0 || row >= fEditor->RowCount())
      return;
    fEditor->SetRowMarked(row, fGrid->DataGrid().GetRowChecked(row));
    UpdateCounter();
  };
  fGrid->Interaction().OnChecksChanged = [this](TCustomVornGrid&) { UpdateCounter(); };
  grid.OnFormatCell = [this](TCustomVornGrid&, ICanvas& canvas, const TRect&, TPoint cell,
                             TTarvoDrawStates) {
    // Chosen rows in bold.
    auto* painter = dynamic_cast<TPainterCanvas*>(&canvas);
    if (!painter || !painter->Painter() || cell.Y < 0 || cell.Y >= fEditor->RowCount())
      return;
    QFont font = painter->Painter()->font();
    font.setBold(fEditor->IsRowMarked(cell.Y));
    painter->Painter()->setFont(font);
  };
  connect(fOK, &QPushButton::clicked, this, [this] { ButtonClicked(lprOK); });
  connect(fCancel, &QPushButton::clicked, this, [this] { ButtonClicked(lprCancel); });
  connect(fClear, &QToolButton::clicked, this, [this] { ButtonClicked(lprClear); });
  connect(fFilter, &QToolButton::clicked, this, [this] { ButtonClicked(lprComplex); });
  connect(fSingle, &QToolButton::clicked, this, [this] { ButtonClicked(lprSubstring); });
  // Bound to clicked, which Qt emits for user clicks but not for setCheckState, so UpdateCounter
  // can set the box without marking or unmarking rows.
  connect(fSelected, &QCheckBox::clicked, this, &TfmLookupPopup::SelectedClicked);
}

TfmLookupPopup::~TfmLookupPopup() {
  // The rows' view belongs to the editor's model.
  fGrid->SetView(nullptr);
}

void TfmLookupPopup::SetButtons(bool alone, bool single) {
  fButtons->setVisible(alone);
  fSingle->setVisible(single);
}

// Rebuilds the grid's check list from the model's marks, under fLocked so that callbacks raised on
// the way change neither marks nor counter. It also hands fPopup the counts and the candidate
// focus rows that showEvent relies on, so it has to run before the window is shown.
void TfmLookupPopup::SyncChecks() {
  fLocked = true;
  TCustomRvsGrid& grid = fGrid->DataGrid();
  if (grid.View() != fEditor->View())
    grid.SetView(fEditor->View());
  TRvsGridBookmarks* checks = grid.CheckList();
  int firstChosen = -1;
  if (checks) {
    checks->Clear();
    for (int i = 0; i < fEditor->RowCount(); ++i)
      if (fEditor->IsRowMarked(i)) {
        checks->Append(fEditor->Row(i));
        if (firstChosen < 0)
          firstChosen = i;
      }
  }
  fLocked = false;
  fPopup.Show(fEditor->RowCount(), fEditor->MarkedCount(), fEditor->StartupRow(), firstChosen);
}

void TfmLookupPopup::Prepare(QPoint point, QPoint anchor) {
  TCustomRvsGrid& grid = fGrid->DataGrid();
  // The columns are rebuilt only when the grid holds another view; reopening on the same view
  // keeps them and refreshes just the checks and the size.
  if (grid.View() != fEditor->View()) {
    // The columns first, so that the view brings none of its own.
    grid.SetView(nullptr);
    grid.Columns().Clear();
    auto addColumn = [&](TRvsColumn* column) {
      if (!column)
        return;
      TRvsGridColumn* added = grid.Columns().Add();
      added->SetMapping(column->Name());
      added->SetOptions(added->Options() & ~TVornColumnOptions(1u << vcoDraggable));
    };
    TRvsColumn* show = fEditor->ShowField();
    TRvsColumn* code = fEditor->CodeField();
    if (fEditor->EnumTable()) {
      if (code != show)
        addColumn(code);
      addColumn(show);
      grid.Header().SetOptions(grid.Header().Options() & ~TVornHeaderOptions(1u << vhoVisible));
    } else {
      addColumn(show);
      // The code column joins the display column only if it is visible and distinct. For a code of
      // length 1 a description column, when there is one other than the display column, takes its
      // place: the row then shows the description rather than a single letter.
      if (code && code != show && code->Visible()) {
        TRvsColumn* desc = fEditor->DescField();
        addColumn(code->Length() == 1 && desc && desc != show ? desc : code);
      }
    }
    grid.SetView(fEditor->View());
    setWindowTitle(fEditor->DataTable() ? fEditor->DataTable()->Caption() : QString());
    grid.OptimizeColumns();
  }
  SyncChecks();
  UpdateCounter();
  // Sizing: every row when they fit in half the screen, else as many as fill a third.
  const QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 768;
  const int rows = fEditor->RowCount();
  int height = grid.GetDesiredHeight(rows);
  // On a 1080 pixel screen, 100 rows needing 2000 pixels exceed the 540 allowed: 3 * 2000 / 100 =
  // 60, and 1080 / 60 = 18 rows, about 360 pixels. The rows > 0 test guards the division.
  if (height > screenHeight / 2 && rows > 0)
    height = grid.GetDesiredHeight(screenHeight / ((3 * height) / rows));
  // What the window needs around the grid: the margins, the "Selected" band and the buttons.
  layout()->activate();
  // The layout's hint includes the grid's own hint, so the difference is what surrounds the grid.
  // It depends on which buttons are visible, which is why SetButtons must come before Prepare.
  const int extraHeight = std::max(0, layout()->sizeHint().height() - fGrid->sizeHint().height());
  const int extraWidth = std::max(8, layout()->sizeHint().width() - fGrid->sizeHint().width());
  // A fifth is added to the width the columns ask for, with a floor of 175: a desired 200 gives
  // 240, a desired 100 gives 175.
  const int gridWidth = std::max(175, int(1.2 * grid.DesiredWidth()));
  const QRect wanted(point, QSize(extraWidth + gridWidth, extraHeight + height));
  setGeometry(FitToDisplay(wanted, anchor, true));
}

// While fModal is set, buttons end the dialog through done() and hideEvent emits nothing, so the
// caller gets the outcome once, as the return value.
int TfmLookupPopup::RunModal() {
  fModal = true;
  exec();
  fModal = false;
  return fPopup.ModalResult();
}

void TfmLookupPopup::ShowNonModal() {
  fModal = false;
  show();
}

// Clears the state of the previous showing: fClosing, so that the next hide can emit Finished
// again, and the outcome, so that an old button result is not reported. The focus row is checked
// against the grid's current row count before it is used.
void TfmLookupPopup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fClosing = false;
  fPopup.Close(0);
  const int row = fPopup.FocusRow();
  if (row >= 0 && row < fGrid->DataGrid().RowCount())
    fGrid->DataGrid().MoveFocusTo(TPoint(0, row), true, {});
  fGrid->setFocus(Qt::PopupFocusReason);
}

void TfmLookupPopup::hideEvent(QHideEvent* event) {
  // Buttons and outside clicks both arrive here in non-modal use, since ButtonClicked only calls
  // hide(). fClosing is set before the signal so that one showing emits it at most once.
  QDialog::hideEvent(event);
  // A popup hides when it loses the focus (a click elsewhere): no outcome then.
  if (!fModal && !fClosing) {
    fClosing = true;
    emit Finished(fPopup.ModalResult());
  }
}

void TfmLookupPopup::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    MarkAll(true);
    return;
  }
  // Escape is handled here because QDialog would reject the dialog without recording lprCancel in
  // fPopup.
  if (event->key() == Qt::Key_Escape) {
    ButtonClicked(lprCancel);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Enter is consumed even when OK is disabled, so it neither closes the window nor reaches
    // QDialog's default button handling.
    if (fOK->isEnabled())
      ButtonClicked(lprOK);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmLookupPopup::ButtonClicked(int result) {
  // The result has to be stored first: hide() runs hideEvent, which reads it from fPopup at once.
  fPopup.Close(result);
  if (fModal)
    done(result);
  else
    hide();
}

// Marks or unmarks every offered row in both the model and the check list. The list is emptied
// first so that rows already checked are not appended twice, and the lock is released before
// UpdateCounter, which returns at once while it is set.
void TfmLookupPopup::MarkAll(bool marked) {
  fLocked = true;
  TRvsGridBookmarks* checks = fGrid->DataGrid().CheckList();
  if (checks)
    checks->Clear();
  for (int i = 0; i < fEditor->RowCount(); ++i) {
    fEditor->SetRowMarked(i, marked);
    if (marked && checks)
      checks->Append(fEditor->Row(i));
  }
  fLocked = false;
  fGrid->viewport()->update();
  UpdateCounter();
}

void TfmLookupPopup::SelectedClicked() {
  if (fLocked)
    return;
  const Qt::CheckState state = fSelected->checkState();
  if (state == Qt::PartiallyChecked) {
    // Clicks go unchecked -> checked; the grayed state only shows a partial choice.
    UpdateCounter();
    return;
  }
  // fPopup learns the new state before the rows change; MarkAll then ends in UpdateCounter, which
  // passes it the new count and reads the box's text and state back.
  fPopup.SelectedClicked(state == Qt::Checked ? ssChecked : ssUnchecked);
  MarkAll(state == Qt::Checked);
}

// Passes the model's count to fPopup and copies its answer to the widgets. The OK state set at the
// end also decides whether Enter confirms in keyPressEvent.
void TfmLookupPopup::UpdateCounter() {
  if (fLocked)
    return;
  fPopup.ChosenChanged(fEditor->MarkedCount());
  fLocked = true;
  fSelected->setText(fPopup.SelectedText());
  switch (fPopup.SelectedState()) {
  case ssUnchecked:
    fSelected->setCheckState(Qt::Unchecked);
    break;
  case ssChecked:
    fSelected->setCheckState(Qt::Checked);
    break;
  case ssGrayed:
    fSelected->setCheckState(Qt::PartiallyChecked);
    break;
  }
  QFont font = fSelected->font();
  font.setBold(fPopup.SelectedBold());
  fSelected->setFont(font);
  fLocked = false;
  fOK->setEnabled(fPopup.OKEnabled());
}

// ---- TfrmLookupEditor

TfrmLookupEditor::TfrmLookupEditor(TLookupEditorModel* model, bool owned, QObject* owner)
    : TfrmStringEditor(model, owned, owner) {
  fChoices = new QToolButton(this);
  fChoices->setAutoRaise(true);
  fChoices->setFixedSize(23, 23);
  fChoices->setIconSize(QSize(16, 16));
  // Without a focus policy, clicking the mode button leaves the keyboard focus where it was.
  fChoices->setFocusPolicy(Qt::NoFocus);
  InputLayout()->addWidget(fChoices);
  connect(fChoices, &QToolButton::clicked, this, &TfrmLookupEditor::ChoicesClick);
}

TfrmLookupEditor::~TfrmLookupEditor() {
  // The popup is also a Qt child of this widget. Deleting it here removes it from the parent, so
  // it is not freed twice, and ends it before the base class destructor runs.
  delete fPopupForm;
}

void TfrmLookupEditor::UpdateMode() {
  TLookupEditorModel* model = LookupModel();
  const bool list = model->WantsPopup();
  OperatorBox()->setVisible(!list);
  fInput->setVisible(!list);
  fChoices->setVisible(model->ChoicesVisible());
  fChoices->setEnabled(model->ChoicesEnabled());
  // The button shows the mode a click leads to, not the current one: in list mode it offers the
  // substring filter.
  fChoices->setText(list ? QStringLiteral("abc") : QStringLiteral("\u2630"));
  fChoices->setIcon(FilterStripIcon(QStringLiteral("FilterEditor"),
                                    list ? fsiEditorSubstring : fsiEditorValueList));
  fChoices->setToolTip(list ? tr("Filter by matching substring") : tr("Filter by value list"));
}

void TfrmLookupEditor::FillInputs() {
  TfrmStringEditor::FillInputs();
  UpdateMode();
}

void TfrmLookupEditor::UpdateInputs() {
  TfrmStringEditor::UpdateInputs();
  // In value-list mode the inputs are the condition text and the mode button.
  InputBox()->setVisible(true);
  // Runs after the base class, whose choice of visible inputs it overrides for the current mode.
  UpdateMode();
}

void TfrmLookupEditor::UpdateCondition() {
  TfrmStringEditor::UpdateCondition();
  if (Alone())
    return;
  // Only the returned height is used here. With a band of 40, a text of 55 enlarges the editor,
  // one of 30 shrinks an enlarged one, and exactly 40 changes nothing, so the size does not flip
  // back and forth at the limit.
  const int height = DrawCondition(nullptr, true);
  if (!Enlarged() && height > BandSize())
    SetEnlarged(true);
  else if (Enlarged() && height < BandSize())
    SetEnlarged(false);
}

void TfrmLookupEditor::ModifyClick() {
  TfrmStringEditor::ModifyClick();
  if (LookupModel()->WantsPopup()) {
    const QPoint at = ModifyButton()->mapToGlobal(QPoint(0, 0));
    Popup(at, at);
  }
}

void TfrmLookupEditor::ChoicesClick() {
  TLookupEditorModel* model = LookupModel();
  model->SetWantsPopup(!model->WantsPopup());
  UpdateControls();
  if (!Alone()) {
    // The parameter is brought up to date before listeners are told. ModifyClick then reads the
    // new mode and opens the list only if the switch was to list mode.
    model->UpdateParam();
    NotifyChanged();
    ModifyClick();
    return;
  }
  // Alone: the column filter reopens the editor in its new mode.
  Finish(lprSubstring);
}

void TfrmLookupEditor::Popup(QPoint point, QPoint anchor) {
  TLookupEditorModel* model = LookupModel();
  if (!model->WantsPopup()) {
    TfrmStringEditor::Popup(point, anchor);
    return;
  }
  // Rows are chosen by value in list mode, so a substring relation left from the other mode is
  // replaced by equality before the popup opens.
  model->SetRelation(prEQ);
  // The model selected and marked the rows when it read the parameter.
  if (!fPopupForm) {
    fPopupForm = new TfmLookupPopup(model, this);
    connect(fPopupForm, &TfmLookupPopup::Finished, this, &TfrmLookupEditor::PopupHidden);
  }
  fPopupForm->SetButtons(Alone(), !model->EnumTable());
  fPopupForm->Prepare(point, anchor);
  // An alone editor returns here with the popup still open, and its outcome comes later through
  // Finished. Otherwise RunModal blocks and its result goes straight to PopupHidden.
  if (Alone()) {
    fPopupForm->ShowNonModal();
    return;
  }
  PopupHidden(fPopupForm->RunModal());
}

void TfrmLookupEditor::PopupHidden(int result) {
  TLookupEditorModel* model = LookupModel();
  // The switch below works on the model's outcome, which can differ from the button: OK with
  // nothing chosen in an alone editor (1) comes back as lprClear (3).
  const int outcome = model->PopupHidden(result);
  fEditResult = outcome;
  switch (outcome) {
  case lprOK:
  case lprSubstring:
    UpdateControls();
    NotifyChanged();
    if (outcome == lprSubstring && !Alone())
      FocusInput();
    break;
  case lprClear:
    if (!Alone())
      RemoveButton()->click();
    break;
  default:
    // Cancel and the remaining outcomes only redraw the condition; no change is announced, but
    // Finish still receives the outcome.
    UpdateCondition();
    break;
  }
  Finish(outcome);
}
