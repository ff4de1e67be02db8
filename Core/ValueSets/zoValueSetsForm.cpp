/*
 * Builds two modal dialogs over data set models: one lists boards, one tab per set and the records
 * chosen for them, the other edits the list of a single set. The widgets only mirror the model: a
 * command changes fModel and then calls Redraw, which refills the widgets from it and ends in
 * UpdateActions. While fFilling is set, the handlers that would write a widget's value back into
 * the model do nothing. Table loads asked for during construction report back later through a
 * waiter object. A registered class object runs the main dialog and passes its sets to a callback.
 */
#include "Core/ValueSets/zoValueSetsForm.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// Redraw stores both values on each board item and the delegate reads them when painting: the
// detail text under the first role, a bool under the second.
constexpr int kDetailRole = Qt::UserRole + 1;
constexpr int kHasSetRole = Qt::UserRole + 2;

// A board row: the name on the left, grey while the board has no setting for the tab's set,
// and the detail (" Yes " with a count) right-aligned in blue.
class TBoardItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints in two passes: the style draws the item without text, then the detail and the name are
  // drawn by hand, because the style knows only one text per item.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString detail = index.data(kDetailRole).toString();
    // With the text left in, the style would draw the name a second time under the one painted
    // below.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect area = opt.rect.adjusted(4, 0, -4, 0);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    painter->save();
    const int detailWidth = opt.fontMetrics.horizontalAdvance(detail);
    if (!detail.isEmpty()) {
      painter->setPen(selected ? opt.palette.highlightedText().color() : QColor(0x00, 0x2E, 0xD4));
      painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, detail);
    }
    QColor textColor =
        index.data(kHasSetRole).toBool() ? opt.palette.text().color() : QColor(0x90, 0x90, 0x90);
    // The highlight colour replaces both grey and normal text, so a selected board stays readable
    // whether or not it has a setting.
    if (selected)
      textColor = opt.palette.highlightedText().color();
    painter->setPen(textColor);
    // The name gets what the detail leaves over. In an item 229 pixels wide the area is 221; a
    // detail of 40 pixels leaves 221 - 40 - 4 = 177 for the name, which is elided beyond that.
    const QRect textArea = area.adjusted(0, 0, -detailWidth - 4, 0);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                 Qt::ElideRight, textArea.width()));
    painter->restore();
  }
};

// Makes a read-only grid that selects whole rows. The fixed row height matters beyond looks: the
// edit dialog's showEvent multiplies it by the record count to find the height it needs.
QTableWidget* NewGrid(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setFocusPolicy(Qt::StrongFocus);
  return grid;
}

// The memo is disabled, so its text colour comes from the Disabled group of the palette, which is
// why that group is the one changed. It starts hidden; Redraw shows it in place of the list.
QPlainTextEdit* NewMemo(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  memo->setEnabled(false);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  memo->setPalette(palette);
  memo->hide();
  return memo;
}

// The memo shows carriage returns as line ends.
QString MemoText(QString text) {
  // The pair has to go first: replacing single returns before it would turn one line end into two.
  // "a\r\nb\rc" becomes three lines, a, b and c.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The selection model reports one index per cell, so a selected row with three columns comes up
// three times. The set reduces this to one entry per row and yields the rows in ascending order.
std::vector<int> SelectedRows(QTableWidget* grid) {
  std::set<int> rows;
  for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  return {rows.begin(), rows.end()};
}

// Joins the texts of the named fields. A field the table lacks is left out together with its
// separator, while an empty value still takes its place between separators.
QString RecordText(TRvsView* view, int row, const QStringList& fields) {
  QStringList parts;
  TRvsRecord* record = view->Records()->GetItem(row);
  for (const QString& field : fields)
    if (TRvsColumn* column = view->Table()->Columns()->FindColumn(field))
      parts.append(record->GetDataC(column).AsString());
  return parts.join(QStringLiteral(" - "));
}

// Fills a combo with the records of `view` (text: the display fields, key: the id fields) and
// chooses `value`; `keys` receives the record keys in combo order.
void FillCombo(QComboBox* combo, TRvsView* view, const QStringList& displayFields,
               const QStringList& keysOfView, const Variant& value, QStringList& keys) {
  // Clearing and refilling changes the combo's current index and sets off its signal, so fFilling
  // must be set by the caller; both Redraw methods do so.
  combo->clear();
  keys.clear();
  // Entry 0 stands for "no default" and has an empty key. It is added to both lists, so a combo
  // index can be used directly as an index into the keys.
  combo->addItem(QString());
  keys.append(QString());
  for (int i = 0; view && i < view->Count(); ++i) {
    combo->addItem(RecordText(view, i, displayFields));
    // A key list shorter than the view yields empty keys here, so the two lists keep the same
    // length; choosing such an entry means no default.
    keys.append(keysOfView.value(i));
  }
  // A value that is not among the keys gives -1 and the empty entry is shown; the model keeps its
  // value, since nothing is written back here.
  const int index = value.IsEmpty() ? 0 : int(keys.indexOf(value.AsString()));
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

// The dialog's height grown by `missing` pixels, at most 80 % of the height of the work
// area of the screen that shows it.
int GrownHeight(QWidget* dialog, int missing) {
  // Example: with a work area 1000 pixels high the cap is 800, so a dialog of 362 missing 600
  // grows to 800, not 962. A dialog of 900 is already above the cap and stays at 900, because the
  // inner maximum keeps it from shrinking.
  QScreen* screen = dialog->screen();
  const int cap = screen ? screen->availableGeometry().height() * 8 / 10 : dialog->height();
  return std::min(dialog->height() + missing, std::max(cap, dialog->height()));
}

constexpr int kStateConnected = 4;

// Tests only that Ctrl is among the modifiers, so Ctrl+Shift+A counts as well.
bool IsSelectAll(QKeyEvent* event) {
  return event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier) != 0;
}

} // namespace

// The resources of a static library are registered by hand, outside any namespace.
static void InitImages() {
  // Without this call the linker may drop the resource data from a static library, and the image
  // strip would not be found at run time.
  Q_INIT_RESOURCE(ValueSetsImages);
}

// Copies the text of the view's records into the grid, one column per field, so the cells do not
// depend on the view afterwards. A null view leaves the headers and no rows. With a single field
// the header is hidden.
void FillValueGrid(QTableWidget* grid, TRvsView* view, const QStringList& fields) {
  // This also drops the selection, so callers that want to keep a position must read it
  // beforehand.
  grid->clearContents();
  grid->setColumnCount(int(fields.size()));
  grid->setHorizontalHeaderLabels(fields);
  grid->horizontalHeader()->setVisible(fields.size() > 1);
  const int rows = view ? view->Count() : 0;
  grid->setRowCount(rows);
  if (!view)
    return;
  // Columns are looked up once, not per row. A field the table lacks stays in the list as null,
  // which keeps the later columns under their own headers and leaves its cells empty.
  std::vector<TRvsColumn*> columns;
  for (const QString& field : fields)
    columns.push_back(view->Table()->Columns()->FindColumn(field));
  for (int row = 0; row < rows; ++row) {
    TRvsRecord* record = view->Records()->GetItem(row);
    for (size_t c = 0; c < columns.size(); ++c)
      grid->setItem(
          row, int(c),
          new QTableWidgetItem(columns[c] ? record->GetDataC(columns[c]).AsString() : QString()));
  }
}

// --- The edit dialog ------------------------------------------------------------------------

std::unique_ptr<TdlgValueSetEdit> TdlgValueSetEdit::Execute(QWidget* owner, TValueSet* set) {
  // The check runs before anything is built, so an exception from it leaves no dialog behind.
  // Despite its name the method does not show the dialog: the caller still has to pass the values,
  // call Setup and run it.
  CheckValueSetEditable(owner, set);
  return std::make_unique<TdlgValueSetEdit>(owner);
}

// Builds the widgets and connects them, but fills nothing; the lists stay empty until Setup gives
// the model its view and set.
TdlgValueSetEdit::TdlgValueSetEdit(QWidget* owner) : TdlgBaseOkCancel(owner) {
  setObjectName(QStringLiteral("dlgValueSetEdit"));
  setWindowTitle(tr("Edit Data Set"));
  resize(632, 322 + 40);
  auto* available = new QLabel(tr("Available:"), this);
  fSelectedLabel = new QLabel(tr("Selected:"), this);
  fAllList = NewGrid(this);
  fAllList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fSelList = NewGrid(this);
  fSelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fInfoMemo = NewMemo(this);
  fAdd = new QPushButton(tr("Select ->"), this);
  fDelete = new QPushButton(tr("<- Remove"), this);
  fAddAll = new QPushButton(tr("Select All"), this);
  fDeleteAll = new QPushButton(tr("Remove All"), this);
  fClear = new QPushButton(tr("Clear"), this);
  // In a Qt dialog a focused auto-default button takes the Enter key, which would run a list
  // command instead of the dialog's default button.
  for (QPushButton* button : {fAdd, fDelete, fAddAll, fDeleteAll, fClear})
    button->setAutoDefault(false);
  fDefaultPanel = new QWidget(this);
  auto* defaultRow = new QHBoxLayout(fDefaultPanel);
  defaultRow->setContentsMargins(0, 0, 0, 0);
  defaultRow->addWidget(new QLabel(tr("Default value:"), fDefaultPanel));
  fDefault = new QComboBox(fDefaultPanel);
  defaultRow->addWidget(fDefault, 1);
  fDeleteDefault = new QPushButton(QStringLiteral("X"), fDefaultPanel);
  fDeleteDefault->setToolTip(tr("Delete default value"));
  fDeleteDefault->setAutoDefault(false);
  fDeleteDefault->setFixedWidth(24);
  defaultRow->addWidget(fDeleteDefault);
  fDefaultPanel->hide();
  fExcludeMode = new QCheckBox(tr("Automatically add new records to data set"), this);

  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {fAdd, fDelete, fAddAll, fDeleteAll, fClear})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(available);
  left->addWidget(fAllList, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(fSelectedLabel);
  right->addWidget(fSelList, 1);
  right->addWidget(fInfoMemo, 1);
  right->addWidget(fDefaultPanel);
  auto* lists = new QHBoxLayout;
  lists->addLayout(left, 1);
  lists->addLayout(buttons);
  lists->addLayout(right, 1);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 48);
  page->addLayout(lists, 1);
  page->addWidget(fExcludeMode);

  connect(fAdd, &QPushButton::clicked, this, &TdlgValueSetEdit::AddClick);
  connect(fDelete, &QPushButton::clicked, this, &TdlgValueSetEdit::DeleteClick);
  // The clicked cell is ignored: both double clicks work on the selected rows, just like the
  // buttons.
  connect(fAllList, &QTableWidget::cellDoubleClicked, this, [this] { AddClick(); });
  connect(fSelList, &QTableWidget::cellDoubleClicked, this, [this] { DeleteClick(); });
  connect(fAddAll, &QPushButton::clicked, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fModel.AddAll();
    QApplication::restoreOverrideCursor();
    Redraw();
  });
  connect(fDeleteAll, &QPushButton::clicked, this, [this] {
    fModel.DeleteAll();
    Redraw();
  });
  connect(fClear, &QPushButton::clicked, this, [this] {
    fModel.Clear();
    Redraw();
  });
  connect(fDeleteDefault, &QPushButton::clicked, this, [this] {
    fModel.SetDefault(Variant());
    Redraw();
  });
  // The signal also fires when Redraw sets the box from the model; the flag keeps that from being
  // written back as a user's change.
  connect(fExcludeMode, &QCheckBox::toggled, this, [this](bool checked) {
    if (fFilling)
      return;
    fModel.SetExcludeMode(checked);
    Redraw();
  });
  connect(fDefault, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (fFilling)
      return;
    // An index outside the list, such as -1 for no entry, gives an empty key, which like entry 0
    // becomes an empty Variant and so removes the default. The combo already shows the choice, so
    // only the buttons are brought up to date.
    const QString key = fDefaultKeys.value(index);
    fModel.SetDefault(key.isEmpty() ? Variant() : Variant(key));
    UpdateActions();
  });
  // The event filter handles Ctrl+A and Enter in both grids; the selection signal keeps the
  // "Select" and "Remove" buttons in step with the marked rows.
  for (QTableWidget* grid : {fAllList, fSelList}) {
    grid->installEventFilter(this);
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TdlgValueSetEdit::UpdateActions);
  }
}

// Must run before the dialog is shown, because showEvent takes the record count from the model.
// The set may not be null. The default value panel appears only for sets that support defaults.
void TdlgValueSetEdit::Setup(TRvsView* view, TValueSet* set, const QString& boards,
                             bool allowEmptyPrompt, const Variant& defaultValue) {
  fModel.Setup(view, set, boards, allowEmptyPrompt, defaultValue);
  setWindowTitle(fModel.Caption(tr("Edit Data Set")));
  fDefaultPanel->setVisible(set->HasDefaults());
  Redraw();
}

// Refilling the grids loses the selection, so it is skipped when the model reports that nothing
// was added.
void TdlgValueSetEdit::AddClick() {
  if (fModel.Add(SelectedRows(fAllList)))
    Redraw();
}

void TdlgValueSetEdit::DeleteClick() {
  if (fModel.Remove(SelectedRows(fSelList)))
    Redraw();
}

void TdlgValueSetEdit::Redraw() {
  // The check box and the combo signal while they are being set below; this flag makes their
  // handlers return at once.
  fFilling = true;
  TValueSet* set = fModel.Set();
  fSelectedLabel->setText(fModel.SelectedTitle());
  // Both positions are read before the fill, which resets them.
  const int allRow = fAllList->currentRow();
  const int selRow = fSelList->currentRow();
  FillValueGrid(fAllList, fModel.AvailableView(), set->ChoiceFields());
  FillValueGrid(fSelList, fModel.SelectedView(), set->DisplayFields());
  // Puts the current row back, or on the last row if the list got shorter: with row 9 current and
  // 8 rows left, row 7 is taken. NoUpdate moves only the current cell and selects nothing, so the
  // user has to mark rows again.
  if (fAllList->rowCount() > 0 && allRow >= 0)
    fAllList->setCurrentCell(std::min(allRow, fAllList->rowCount() - 1), 0,
                             QItemSelectionModel::NoUpdate);
  if (fSelList->rowCount() > 0 && selRow >= 0)
    fSelList->setCurrentCell(std::min(selRow, fSelList->rowCount() - 1), 0,
                             QItemSelectionModel::NoUpdate);
  const QString prompt = fModel.Prompt();
  fInfoMemo->setPlainText(MemoText(prompt));
  // Memo and list share one place in the layout: any prompt text hides the list, an empty one
  // brings it back.
  fInfoMemo->setVisible(!prompt.isEmpty());
  fSelList->setVisible(prompt.isEmpty());
  fExcludeMode->setChecked(fModel.ExcludeMode());
  if (set->HasDefaults()) {
    // Without a list every available record may be the default; with one, only its records.
    TRvsView* source = fModel.Values() ? fModel.SelectedView() : fModel.AvailableView();
    const QStringList keys = fModel.Values() ? fModel.SelectedKeys() : fModel.AvailableKeys();
    FillCombo(fDefault, source, set->DisplayFields(), keys, fModel.Default(), fDefaultKeys);
  }
  // UpdateActions does not test this flag and may already have run on selection signals during the
  // fill, so the call after it settles the buttons on the final state.
  fFilling = false;
  UpdateActions();
}

void TdlgValueSetEdit::UpdateActions() {
  const bool allSelected = fAllList->selectionModel()->hasSelection();
  const bool selSelected = fSelList->selectionModel()->hasSelection();
  fAdd->setEnabled(allSelected);
  fDelete->setEnabled(fModel.CanRemove(selSelected));
  fAddAll->setEnabled(fModel.CanAddAll());
  fDeleteAll->setEnabled(fModel.CanDeleteAll());
  fClear->setEnabled(fModel.CanClear());
  // A default can be a filled Variant with an empty text; that counts as no default too, so there
  // is nothing to delete.
  fDeleteDefault->setEnabled(!fModel.Default().IsEmpty() && !fModel.Default().AsString().isEmpty());
}

// Grows the dialog once, on its first showing, so that all available records fit if the screen
// allows; later showings keep the user's size. Example: 40 rows of 18 pixels, no header and a
// frame of 1 need 722; with 250 shown the dialog is to grow by 472.
void TdlgValueSetEdit::showEvent(QShowEvent* event) {
  if (!fSized) {
    fSized = true;
    const int needed =
        fAllList->verticalHeader()->defaultSectionSize() * fModel.AvailableRecordCount() +
        (fAllList->horizontalHeader()->isVisible()
             ? fAllList->horizontalHeader()->sizeHint().height()
             : 0) +
        2 * fAllList->frameWidth();
    const int shown = fAllList->height();
    if (shown < needed)
      resize(width(), GrownHeight(this, needed - shown));
  }
  TdlgBaseOkCancel::showEvent(event);
}

// Enter moves the marked rows across. It is swallowed even when the matching button is disabled,
// otherwise it would reach the dialog and could press its default button.
bool TdlgValueSetEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if (grid && IsSelectAll(key)) {
      grid->selectAll();
      return true;
    }
    if (grid && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (grid == fAllList && fAdd->isEnabled())
        AddClick();
      else if (grid == fSelList && fDelete->isEnabled())
        DeleteClick();
      return true;
    }
  }
  return TdlgBaseOkCancel::eventFilter(watched, event);
}

// --- The value sets dialog ------------------------------------------------------------------

class TdlgValueSets::TLoadWaiter : public TComponent {
 public:
  // Receives the done event of the table loads and passes it on. The dialog owns the waiter, so
  // the plain pointer back to it is valid as long as the waiter exists.
  explicit TLoadWaiter(TdlgValueSets* dialog) : fDialog(dialog) {}
  void Done(TTarvoJob* job) { fDialog->LoadTableDone(job); }

 private:
  TdlgValueSets* fDialog;
};

// The order counts: widgets first, then the model is opened, tabs and boards are filled from it,
// and only then are their signals connected. The closing UpdateView and Redraw bring the page to
// the model's state.
TdlgValueSets::TdlgValueSets(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
                             const QString& boardId, const TValueSetsSession& session,
                             QWidget* owner)
    : TdlgBaseOkCancel(owner), fModel(sets, store), fSession(session),
      fLoadWaiter(std::make_unique<TLoadWaiter>(this)) {
  setObjectName(QStringLiteral("dlgValueSets"));
  setWindowTitle(tr("Data Sets"));
  resize(672, 396 + 40);
  fBoardList = new QListWidget(this);
  fBoardList->setFixedWidth(229);
  fBoardList->setItemDelegate(new TBoardItemDelegate(fBoardList));
  fBoardList->installEventFilter(this);
  fTabs = new QTabBar(this);
  fTabs->setExpanding(false);
  fSelectedLabel = new QLabel(tr("Selected:"), this);
  fSelected = NewGrid(this);
  fSelected->setSelectionMode(QAbstractItemView::SingleSelection);
  fInfoMemo = NewMemo(this);
  fEdit = new QPushButton(tr("Edit..."), this);
  fClear = new QPushButton(tr("Clear"), this);
  fClearCommands = new QPushButton(QStringLiteral("v"), this);
  fClearCommands->setFixedWidth(22);
  fUnload = new QPushButton(tr("Unload"), this);
  for (QPushButton* button : {fEdit, fClear, fClearCommands, fUnload})
    button->setAutoDefault(false);

  fDefaultPanel = new QWidget(this);
  auto* defaultRow = new QHBoxLayout(fDefaultPanel);
  defaultRow->setContentsMargins(0, 0, 0, 0);
  defaultRow->addWidget(new QLabel(tr("Default value:"), fDefaultPanel));
  fDefault = new QComboBox(fDefaultPanel);
  defaultRow->addWidget(fDefault, 1);
  fDeleteDefault = new QPushButton(tr("Delete"), fDefaultPanel);
  fDeleteDefault->setAutoDefault(false);
  defaultRow->addWidget(fDeleteDefault);

  fFilePanel = new QWidget(this);
  auto* fileRow = new QHBoxLayout(fFilePanel);
  fileRow->setContentsMargins(0, 0, 0, 0);
  fFileNameLabel = new QLabel(tr("File name:"), fFilePanel);
  fileRow->addWidget(fFileNameLabel);
  fFileName = new QLineEdit(fFilePanel);
  fFileName->setReadOnly(true);
  // The field is read-only; the filter lets Delete and Backspace in it unload the file.
  fFileName->installEventFilter(this);
  fileRow->addWidget(fFileName, 1);
  fBrowse = new QPushButton(tr("Browse..."), fFilePanel);
  fBrowse->setAutoDefault(false);
  fileRow->addWidget(fBrowse);
  fAutoLoad = new QCheckBox(tr("Load automatically"), fFilePanel);
  fAutoLoad->setChecked(true);
  fileRow->addWidget(fAutoLoad);
  fSave = new QPushButton(tr("Save..."), this);
  fLoad = new QPushButton(tr("Load..."), this);
  for (QPushButton* button : {fSave, fLoad})
    button->setAutoDefault(false);

  fOpenDlg.DefaultExt = QStringLiteral("txt");
  fOpenDlg.Filter = QStringLiteral("CSV (comma-separated) (*.csv)|*.csv|Text files "
                                   "(tab-separated) (*.txt)|*.txt|All files (*.*)|*.*");
  const QString dataSetsFilter = QStringLiteral("XML-files (*.xml)|*.xml|All files (*.*)|*.*");
  fSaveValueSetsDlg.DefaultExt = QStringLiteral("xml");
  fSaveValueSetsDlg.Filter = dataSetsFilter;
  fSaveValueSetsDlg.Title = tr("Save Data Sets");
  fLoadValueSetsDlg.DefaultExt = QStringLiteral("xml");
  fLoadValueSetsDlg.Filter = dataSetsFilter;
  fLoadValueSetsDlg.Title = tr("Load Data Sets");

  fBoardsHeader = new QWidget(this);
  auto* boardsHeader = new QHBoxLayout(fBoardsHeader);
  boardsHeader->setContentsMargins(0, 0, 0, 0);
  boardsHeader->addWidget(new QLabel(tr("Boards:"), fBoardsHeader));
  boardsHeader->addStretch();
  boardsHeader->addWidget(new QLabel(tr("Has value set"), fBoardsHeader));
  auto* left = new QVBoxLayout;
  left->addWidget(fBoardsHeader);
  left->addWidget(fBoardList, 1);
  auto* commands = new QHBoxLayout;
  commands->addWidget(fSelectedLabel, 1);
  commands->addWidget(fEdit);
  commands->addWidget(fClear);
  commands->setSpacing(2);
  commands->addWidget(fClearCommands);
  commands->addWidget(fUnload);
  // One content area under the tab bar; the tabs carry no pages of their own.
  auto* content = new QVBoxLayout;
  content->addWidget(fTabs);
  content->addLayout(commands);
  content->addWidget(fSelected, 1);
  content->addWidget(fInfoMemo, 1);
  content->addWidget(fDefaultPanel);
  content->addWidget(fFilePanel);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(content, 1);
  // "Save..." and "Load..." stand at the bottom left, level with OK and Cancel.
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(fSave);
  fileButtons->addWidget(fLoad);
  fileButtons->addStretch();
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 8);
  page->addLayout(columns, 1);
  page->addLayout(fileButtons);

  // Images 0 to 2: no chosen board, some, every chosen board has a list; 3 and 4: the menu.
  InitImages();
  fImages = std::make_unique<TImageList>();
  // The path lies in the resource that InitImages registers, so that call has to come before this
  // one.
  fImages->AddStrip(QStringLiteral(":/valuesets/ValueSets"));
  auto* clearMenu = new QMenu(this);
  fClearBoardAction = clearMenu->addAction(fImages->Icon(3), tr("Clear for Board"), this,
                                           &TdlgValueSets::ClearBoard);
  clearMenu->addAction(fImages->Icon(4), tr("Clear All"), this, &TdlgValueSets::ClearAll);
  connect(fClearCommands, &QPushButton::clicked, this,
          [this, clearMenu] { clearMenu->popup(fClearCommands->mapToGlobal(QPoint(0, 0))); });

  if (fSession.SingleBoardMarket) {
    // One board: no list to choose from, and the dialog narrower by the list's room.
    fBoardsHeader->hide();
    fBoardList->hide();
    fClearBoardAction->setVisible(false);
    // The list is 229 wide and the left margin 8, so the dialog shrinks from 672 to 672 - 229 - 8
    // = 435.
    resize(width() - fBoardList->width() - page->contentsMargins().left(), height());
  }

  // Tabs, boards and the initial choice below are all read from the model, so it has to be opened
  // first.
  fModel.Open(valueSet, boardId, fSession.SingleBoardMarket);
  fFilling = true;
  // Tabs are added in the order of the sets, so a tab's index is also the set's index;
  // SetCurrentIndex and TabImage rely on it.
  for (int i = 0; i < fModel.ResultingSets().Count(); ++i) {
    TValueSet* set = fModel.ResultingSets().GetByIndex(i);
    if (const auto* external = dynamic_cast<const TExternalValueSet*>(set))
      for (const QString& table : external->LinkedTables)
        RequestTable(table);
    else
      RequestTable(set->TableName());
    fTabs->addTab(set->Name());
  }
  fTabs->setCurrentIndex(fModel.CurrentIndex());
  // The mode is set before the boards are marked, since single selection would keep only the last
  // of several.
  fBoardList->setSelectionMode(fModel.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  // Row i of the list is board i of the model. Redraw and BoardsChanged use the row as the model's
  // index, so the list must not be sorted or filtered on its own.
  for (int i = 0; i < fModel.BoardCount(); ++i)
    fBoardList->addItem(fModel.BoardName(i));
  // A chosen board that the model does not list has a negative index and is passed over.
  for (const QString& board : fModel.SelectedBoards())
    if (const int row = fModel.BoardIndex(board); row >= 0)
      fBoardList->item(row)->setSelected(true);
  fFilling = false;

  connect(fBoardList, &QListWidget::itemSelectionChanged, this, &TdlgValueSets::BoardsChanged);
  // The double click follows the state of the "Edit..." button, so it cannot start an edit that
  // the button refuses.
  connect(fBoardList, &QListWidget::itemDoubleClicked, this, [this] {
    if (fEdit->isEnabled())
      EditSelection();
  });
  connect(fSelected, &QTableWidget::cellDoubleClicked, this, [this] {
    if (fEdit->isEnabled())
      EditSelection();
  });
  connect(fTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (fFilling)
      return;
    fModel.SetCurrentIndex(index);
    fModel.UpdateView(true);
    Redraw();
  });
  connect(fEdit, &QPushButton::clicked, this, [this] { EditSelection(); });
  connect(fClear, &QPushButton::clicked, this, [this] {
    if (fModel.FileMode())
      fModel.UnloadExternalFile();
    else
      fModel.ClearSelection();
    Redraw();
  });
  connect(fUnload, &QPushButton::clicked, this, [this] {
    fModel.UnloadExternalFile();
    Redraw();
  });
  connect(fBrowse, &QPushButton::clicked, this, &TdlgValueSets::BrowseClick);
  connect(fSave, &QPushButton::clicked, this, &TdlgValueSets::SaveClick);
  connect(fLoad, &QPushButton::clicked, this, &TdlgValueSets::LoadClick);
  // Connected after the box got its initial tick, so that tick never reaches the model; later
  // changes made by Redraw are held back by the flag.
  connect(fAutoLoad, &QCheckBox::toggled, this, [this](bool checked) {
    if (!fFilling)
      fModel.SetAutoLoad(checked);
  });
  connect(fDeleteDefault, &QPushButton::clicked, this, [this] {
    fModel.SetDefault(Variant());
    Redraw();
  });
  // Unlike in the edit dialog, the whole page is redrawn, as the board details and tab images are
  // read from the model again. This refills the very combo that sent the signal, and fFilling
  // stops it from coming back here.
  connect(fDefault, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (fFilling)
      return;
    const QString key = fDefaultKeys.value(index);
    fModel.SetDefault(key.isEmpty() ? Variant() : Variant(key));
    Redraw();
  });
  fModel.UpdateView(true);
  Redraw();
}

TdlgValueSets::~TdlgValueSets() {
  fSelected->clearContents();
}

// The request is announced to the model before the load starts, so even a load that finishes at
// once finds it noted. A failed start is answered by LoadDone in the handler below, so the model
// does not go on waiting. Without a manager nothing is requested and the page shows the store's
// tables as they are.
void TdlgValueSets::RequestTable(const QString& name) {
  if (!fSession.Manager || name.isEmpty())
    return;
  fModel.LoadRequested();
  try {
    fSession.Manager->LoadTable(name, nullptr, false,
                                TTarvoJobDoneEvent(fLoadWaiter.get(), &TLoadWaiter::Done), tltLoad,
                                0);
  } catch (const Exception&) {
    // A table the market lacks, or a session without its interface yet (the dialog also
    // works offline): there is nothing to wait for, and the page shows what the store holds.
    fModel.LoadDone(false, false, QString());
  }
}

// The job may be null or of another class; the cast then gives null, and the model gets false and
// an empty message name. The model decides whether the page has to be rebuilt.
void TdlgValueSets::LoadTableDone(TTarvoJob* job) {
  auto* load = dynamic_cast<TTarvoLoadTableJob*>(job);
  const bool redraw = fModel.LoadDone(job && job->Success(), load && load->fKQAccessed,
                                      load ? load->MessageName() : QString());
  if (redraw) {
    fModel.UpdateView(false);
    Redraw();
  }
}

// QDialog's accept and reject both end here, so this is the one place that can refuse to close:
// returning without the inherited call keeps the dialog open. Any result but mrCancel is put to
// the model as a confirming close, and a missing manager counts as not connected.
void TdlgValueSets::done(int result) {
  const bool connected = fSession.Manager && fSession.Manager->State() == kStateConnected;
  if (!fModel.CanClose(result != mrCancel, connected, false))
    return;
  TdlgBaseOkCancel::done(result);
}

// Grows the dialog once so that the boards fit: 40 rows of 17 pixels need 680, so with 340 visible
// it is to gain 340, within the screen limit. A list hidden for a single board asks for no growth.
void TdlgValueSets::showEvent(QShowEvent* event) {
  if (!fSized) {
    fSized = true;
    const int rowHeight = fBoardList->count() > 0 ? fBoardList->sizeHintForRow(0) : 0;
    const int needed = rowHeight * fBoardList->count();
    const int shown = fBoardList->viewport()->height();
    if (fBoardList->isVisibleTo(this) && shown < needed)
      resize(width(), GrownHeight(this, needed - shown));
  }
  TdlgBaseOkCancel::showEvent(event);
}

void TdlgValueSets::BrowseClick() {
  // The cast also covers a missing current set: both null and a set of another class end the
  // command.
  auto* external = dynamic_cast<TExternalValueSet*>(fModel.CurrentSet());
  if (!external)
    return;
  const QFileInfo current(external->FileName());
  fOpenDlg.Title = Format(fModel.Texts().OpenDlgTitle, fModel.FileNameKind());
  // The folder is left empty for a set without a file, because absolutePath of an empty name would
  // yield the program's current directory.
  fOpenDlg.InitialDir = external->FileName().isEmpty() ? QString() : current.absolutePath();
  fOpenDlg.FileName = current.fileName();
  if (fOpenDlg.Execute(this))
    fModel.LoadExternalFile(this, fOpenDlg.FileName);
  else
    fModel.UpdateView(true);
  Redraw();
}

void TdlgValueSets::SaveClick() {
  if (fSaveValueSetsDlg.Execute(this))
    fModel.Save(fSaveValueSetsDlg.FileName);
}

void TdlgValueSets::LoadClick() {
  // ReadOnly is tested first, so the file dialog does not even open when the sets may not change.
  // Saving has no such test, as it leaves the sets alone.
  if (fModel.ReadOnly || !fLoadValueSetsDlg.Execute(this))
    return;
  fModel.Load(this, fLoadValueSetsDlg.FileName, FileSetFolders);
  Redraw();
}

// Passes the whole selection to the model each time, in ascending order; with no board marked that
// is an empty list.
void TdlgValueSets::BoardsChanged() {
  if (fFilling)
    return;
  std::vector<int> rows;
  for (int i = 0; i < fBoardList->count(); ++i)
    if (fBoardList->item(i)->isSelected())
      rows.push_back(i);
  fModel.SetChosen(rows);
  fModel.UpdateView(false);
  Redraw();
}

// Brings every part of the page in line with the model: board rows, tab images, the record list or
// the prompt, the file panel and the default value. It is the common end of the commands that
// change the model.
void TdlgValueSets::Redraw() {
  fFilling = true;
  TValueSet* set = fModel.CurrentSet();
  for (int i = 0; i < fBoardList->count(); ++i) {
    QListWidgetItem* item = fBoardList->item(i);
    item->setData(kDetailRole, fModel.BoardDetail(fModel.BoardId(i)));
    item->setData(kHasSetRole, fModel.BoardHasSettings(fModel.BoardId(i)));
  }
  fBoardList->viewport()->update();
  for (int i = 0; i < fTabs->count(); ++i)
    fTabs->setTabIcon(i, fImages->Icon(fModel.TabImage(i)));
  fSelectedLabel->setText(fModel.SelectedTitle());
  // The dialog owns the view and frees the previous one here. The old grid cells hold copied text,
  // so they do not depend on it.
  fSelectedView.reset(fModel.SelectView(true));
  // Without a current set there are no fields, which leaves the grid without columns.
  FillValueGrid(fSelected, fSelectedView.get(), set ? set->DisplayFields() : QStringList());
  const bool listShown = fModel.SelectedListActive();
  fSelected->setVisible(listShown);
  fInfoMemo->setVisible(!listShown);
  fInfoMemo->setPlainText(listShown ? QString() : MemoText(fModel.Prompt()));
  const bool fileMode = fModel.FileMode();
  fFilePanel->setVisible(fileMode);
  fUnload->setVisible(fileMode);
  fClear->setVisible(!fileMode);
  fClearCommands->setVisible(!fileMode);
  if (fileMode) {
    // The cast is unchecked: it relies on FileMode being true only while the current set is an
    // external one.
    auto* external = static_cast<TExternalValueSet*>(set);
    fFileNameLabel->setText(fModel.FileNameCaption());
    fFileName->setText(external->FileName());
    fAutoLoad->setChecked(external->AutoLoad());
  }
  fDefaultPanel->setVisible(fModel.DefaultsActive());
  if (fModel.DefaultsActive()) {
    // With a list common to the chosen boards only its records may be the default; without one the
    // available records are offered. The view can be freed at the end of the block, since the
    // combo and the keys are copies. DefaultsActive must imply a current set, as it is used here
    // without a test.
    std::unique_ptr<TRvsView> source(fModel.SelectView(fModel.CommonList() != nullptr));
    FillCombo(fDefault, source.get(), set->DisplayFields(), fModel.Keys(source.get()),
              fModel.DefaultValue(), fDefaultKeys);
  }
  fFilling = false;
  UpdateActions();
}

// Derives the enabled state from the model and from the file name shown, so Redraw has to set that
// text first. With ReadOnly set, OK is disabled along with the commands that change the sets.
void TdlgValueSets::UpdateActions() {
  const bool writable = !fModel.ReadOnly;
  fLoad->setEnabled(writable);
  Ok()->setEnabled(writable);
  fBrowse->setEnabled(writable);
  fAutoLoad->setEnabled(writable && !fFileName->text().isEmpty());
  fEdit->setEnabled(fModel.CanEdit());
  fClear->setEnabled(fModel.CanClear(!fFileName->text().isEmpty()));
  fUnload->setEnabled(writable && !fFileName->text().isEmpty());
  fDefault->setEnabled(fModel.CanChangeDefault());
  fDeleteDefault->setEnabled(fModel.CanChangeDefault() && !fModel.DefaultValue().IsEmpty());
}

// Runs the edit dialog for the current set and takes its result over only on acceptance. If
// `prepare` is given it replaces exec: it gets the finished dialog, and its return value counts as
// the dialog's result.
void TdlgValueSets::EditSelection(const std::function<int(TdlgValueSetEdit&)>& prepare) {
  TValueSet* set = fModel.CurrentSet();
  if (!set || !fModel.CanEdit())
    return;
  std::unique_ptr<TdlgValueSetEdit> dialog = TdlgValueSetEdit::Execute(this, set);
  // The list goes in before Setup, because Setup draws the dialog from the model's values straight
  // away.
  dialog->SetValues(fModel.CommonList());
  dialog->Setup(fModel.SelectView(false), set, fModel.SelectedBoards().join(u','), true,
                fModel.DefaultValue());
  const int result = prepare ? prepare(*dialog) : dialog->exec();
  if (result == QDialog::Accepted)
    fModel.ApplyEdit(dialog->Values(), dialog->Default());
  // Redraws after a cancelled edit too; the model is then unchanged.
  Redraw();
}

// Ctrl+A marks all boards only where several may be chosen; otherwise the key goes on to the
// normal handling. Deleting in the file name field drops the loaded file and not single
// characters.
bool TdlgValueSets::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == fBoardList && IsSelectAll(key) && fModel.MultiSelect()) {
      fBoardList->selectAll();
      return true;
    }
    if (watched == fFileName && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
      fModel.UnloadExternalFile();
      Redraw();
      return true;
    }
  }
  return TdlgBaseOkCancel::eventFilter(watched, event);
}

std::unique_ptr<TdlgValueSets>
TValueSetsDialogClass::Create(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
                              const QString& boardId, const TValueSetsSession& session,
                              QWidget* owner) const {
  return std::make_unique<TdlgValueSets>(sets, store, valueSet, boardId, session, owner);
}

// The callback runs after a cancel as well, with `accepted` false. It gets a reference into the
// dialog, which is freed on return, so it has to copy what it wants to keep. An owner that is null
// or not a widget leaves the dialog without a parent.
void TValueSetsDialogClass::Edit(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
                                 const QString& boardId, IUlsoManager* manager,
                                 bool singleBoardMarket, QObject* owner,
                                 const TFinished& finished) const {
  std::unique_ptr<TdlgValueSets> dialog = Create(
      sets, store, valueSet, boardId, {manager, singleBoardMarket}, qobject_cast<QWidget*>(owner));
  const bool accepted = dialog->ShowModal() == mrOk;
  if (finished)
    finished(dialog->ResultingSets(), accepted);
}

// Has to run before the core looks the dialog family up by name.
void RegisterValueSetsDialogs() {
  RegisterClass(std::make_shared<TValueSetsDialogClass>());
}
