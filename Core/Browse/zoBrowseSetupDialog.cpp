/*
 * Lets the user edit a table window's columns, styles and default context action. LoadSettings
 * copies the window's state into the dialog, and ApplySettings writes it back. Column edits go
 * from an action to its Execute method, into the fColumns model and through ColumnsChanged, which
 * rebuilds both lists and refreshes the actions. Widget rows match the model's Available and
 * Selected entries by position, so every change of the model must be followed by such a rebuild.
 */
#include "Core/Browse/zoBrowseSetupDialog.h"

#include "Base/TaskDialogs.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Core/Setup/zoStyleFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Shared by all openings for the whole run.
QString& SavedPage() {
  // A local static is built on first use, so it does not depend on the order in which global
  // objects are initialised.
  static QString page;
  return page;
}
int gSavedStyleIndex = 0;

// The icon column of the selected list: clicks here change the fixed state, and double clicks here
// do not remove the row.
constexpr int kMarkColumn = 1;

} // namespace

TdlgBrowseSetup::TdlgBrowseSetup(QWidget* popupParent)
    : TdlgDisplaySetup(popupParent), fFields(new QWidget), fAvailable(new QListWidget),
      fSelection(new QTreeWidget), fUseSel(new QAction(QStringLiteral("Select ->"), this)),
      fUseAll(new QAction(QStringLiteral("Select All"), this)),
      fDelSel(new QAction(QStringLiteral("<- Remove"), this)),
      fDelAll(new QAction(QStringLiteral("Remove All"), this)),
      fMoveUp(new QAction(QStringLiteral("^"), this)),
      fMoveDn(new QAction(QStringLiteral("v"), this)),
      fMoveTop(new QAction(QStringLiteral("^^"), this)),
      fMoveBtm(new QAction(QStringLiteral("v v"), this)),
      fReset(new QAction(QStringLiteral("Reset"), this)),
      fFixSel(new QAction(QStringLiteral("Fix"), this)), fContextMenu(new QWidget),
      fContextTree(new QTreeWidget),
      fNoDefaultAction(new QAction(QStringLiteral("No Default Item"), this)),
      fResetDefaultAction(new QAction(QStringLiteral("Reset to Initial State"), this)),
      fSetAsDefaultAction(new QAction(QStringLiteral("Set as Default"), this)) {
  setObjectName(QStringLiteral("tdlgbrowsesetup"));
  setWindowTitle(QStringLiteral("Properties"));
  MakeOwnImages();
  BuildStylesPage();
  fFields->setObjectName(QStringLiteral("Fields"));
  fAvailable->setObjectName(QStringLiteral("vtAvailable"));
  fAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fSelection->setObjectName(QStringLiteral("vtSelection"));
  fSelection->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fSelection->setRootIsDecorated(false);
  fSelection->setHeaderHidden(true);
  fSelection->setColumnCount(2);
  fSelection->header()->setStretchLastSection(false);
  fSelection->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  fSelection->header()->setSectionResizeMode(kMarkColumn, QHeaderView::Fixed);
  fSelection->header()->resizeSection(kMarkColumn, 24);
  fSelection->installEventFilter(this);
  // "Fix" has no control on the page (a hidden QAction could not be enabled) and no handler.
  fFixSel->setObjectName(QStringLiteral("FixSel"));

  fMoveUp->setToolTip(QStringLiteral("Up"));
  fMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  fMoveDn->setToolTip(QStringLiteral("Down"));
  fMoveDn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  fMoveTop->setToolTip(QStringLiteral("Top"));
  fMoveBtm->setToolTip(QStringLiteral("Bottom"));
  connect(fUseSel, &QAction::triggered, this, [this] { UseSelExecute(); });
  connect(fUseAll, &QAction::triggered, this, [this] { UseAllExecute(); });
  connect(fDelSel, &QAction::triggered, this, [this] { DelSelExecute(); });
  connect(fDelAll, &QAction::triggered, this, [this] { DelAllExecute(); });
  connect(fMoveUp, &QAction::triggered, this, [this] { MoveUpExecute(); });
  connect(fMoveDn, &QAction::triggered, this, [this] { MoveDnExecute(); });
  connect(fMoveTop, &QAction::triggered, this, [this] { MoveTopExecute(); });
  connect(fMoveBtm, &QAction::triggered, this, [this] { MoveBtmExecute(); });
  connect(fReset, &QAction::triggered, this, [this] { ResetExecute(); });
  connect(fAvailable, &QListWidget::itemDoubleClicked, this, [this] { UseSelExecute(); });
  connect(fAvailable, &QListWidget::itemSelectionChanged, this, [this] { ActionsUpdate(); });
  connect(fSelection, &QTreeWidget::itemSelectionChanged, this, [this] { ActionsUpdate(); });
  // With Ctrl or Shift held, a click on the icon only changes the selection, so extending a
  // selection does not toggle anything.
  connect(fSelection, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    if (column == kMarkColumn && QApplication::keyboardModifiers() == Qt::NoModifier)
      ToggleFixExecute(fSelection->indexOfTopLevelItem(item));
  });
  // Quick repeated clicks on the icon arrive as a double click; leaving that column out keeps them
  // from removing the row.
  connect(fSelection, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
    if (column != kMarkColumn)
      DelSelExecute();
  });

  auto* available = new QVBoxLayout;
  available->addWidget(new QLabel(QStringLiteral("Available:")));
  available->addWidget(fAvailable);
  auto* middle = new QVBoxLayout;
  auto* selected = new QVBoxLayout;
  selected->addWidget(new QLabel(QStringLiteral("Selected:")));
  selected->addWidget(fSelection);
  auto* moves = new QVBoxLayout;
  // The button copies the action's text and tool tip once, so both must be set before this runs;
  // later only the enabled state is followed.
  auto addButton = [this](QBoxLayout* layout, QAction* action, const QString& name) {
    auto* button = new QPushButton(action->text(), fFields);
    button->setObjectName(name);
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button is the receiver, so the connection ends with it and the captured pointer is not
    // used after its destruction.
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    layout->addWidget(button);
    // A shortcut works only when its action belongs to a widget, so Ctrl+Up and Ctrl+Down depend
    // on this call.
    fFields->addAction(action);
  };
  middle->addStretch();
  addButton(middle, fUseSel, QStringLiteral("btUseSel"));
  addButton(middle, fUseAll, QStringLiteral("btUseAll"));
  addButton(middle, fDelSel, QStringLiteral("btDelSel"));
  addButton(middle, fDelAll, QStringLiteral("btDelAll"));
  middle->addStretch();
  addButton(middle, fReset, QStringLiteral("btReset"));
  moves->addStretch();
  addButton(moves, fMoveTop, QStringLiteral("btMoveTop"));
  addButton(moves, fMoveUp, QStringLiteral("btMoveUp"));
  addButton(moves, fMoveDn, QStringLiteral("btMoveDn"));
  addButton(moves, fMoveBtm, QStringLiteral("btMoveBtm"));
  moves->addStretch();
  // The arrow captions are drawn in the symbol font.
  for (const char* name : {"btMoveTop", "btMoveUp", "btMoveDn", "btMoveBtm"})
    if (auto* button = fFields->findChild<QPushButton*>(QLatin1String(name))) {
      QFont symbol = button->font();
      symbol.setFamily(QStringLiteral("Symbol"));
      button->setFont(symbol);
    }
  auto* page = new QHBoxLayout(fFields);
  page->addLayout(available);
  page->addLayout(middle);
  page->addLayout(selected);
  page->addLayout(moves);
  Client()->addTab(fFields, QStringLiteral("Columns"));
  BuildContextMenuPage();
  // Connected last, so the page changes that come from adding the tabs above do not reach
  // ClientChanged.
  connect(Client(), &QTabWidget::currentChanged, this, [this](int index) { ClientChanged(index); });
}

TdlgBrowseSetup::~TdlgBrowseSetup() {
  // The next opening selects the colour entry this one showed last.
  if (fStyleFrame->Editor().ItemIndex() >= 0)
    SetSavedStyleIndex(fStyleFrame->Editor().ItemIndex());
  // The styler lets go of the preview before the grid's side of the binding goes.
  if (fPreviewStyler != nullptr)
    fPreviewStyler->SetTarget(nullptr);
  // The preview lets go of the demo table's view before the table (and its views) goes.
  if (fPreviewGrid != nullptr)
    fPreviewGrid->SetView(nullptr);
}

// The shared source of the table windows' scheme; it is an empty function until Register fills it.
std::function<TTarvoGridScheme*()>& TdlgBrowseSetup::BrowseSchemeSource() {
  static std::function<TTarvoGridScheme*()> source;
  return source;
}

void TdlgBrowseSetup::Register(std::function<TTarvoGridScheme*()> browseScheme) {
  BrowseSchemeSource() = std::move(browseScheme);
  // The quotes windows are table windows of their own kind (the order book derives from
  // the quotes window's).
  for (const TBaseChildClass* kind : {&TfrBaseBrowse::ClassInfo(), &TfrBrowseQuotes::ClassInfo()})
    TdlgDisplaySetup::RegisterSetupClass(kind->LayoutName,
                                         [] { return std::make_unique<TdlgBrowseSetup>(); });
}

// Null without a display or when the display is not a table window, so callers test the result.
TfrBaseBrowse* TdlgBrowseSetup::Browse() const {
  return qobject_cast<TfrBaseBrowse*>(Display());
}

QString TdlgBrowseSetup::GetSavedPage() const {
  return SavedPage();
}
void TdlgBrowseSetup::SetSavedPage(const QString& page) {
  SavedPage() = page;
}
int TdlgBrowseSetup::GetSavedStyleIndex() const {
  return gSavedStyleIndex;
}
void TdlgBrowseSetup::SetSavedStyleIndex(int index) {
  gSavedStyleIndex = index;
}

void TdlgBrowseSetup::SetDisplay(TfrBaseDisplay* display) {
  // Browse() reads Display(), so the base class has to take the new display before the code below
  // asks for it.
  TdlgDisplaySetup::SetDisplay(display);
  const InterfacePtr<IRvsContext> context = display ? display->Context() : nullptr;
  setWindowTitle(
      QStringLiteral("%1 - %2").arg(windowTitle(), context ? context->GetCaption() : QString()));
  TfrBaseBrowse* browse = Browse();
  IRvsBrowseContext* browseContext = browse != nullptr ? browse->BrowseContext() : nullptr;
  BuildPreview(browseContext != nullptr ? browseContext->GetStore() : nullptr);
}

// Tells whether the tab is offered at all, not whether its page is in front.
bool TdlgBrowseSetup::FieldsShown() const {
  return Client()->isTabVisible(Client()->indexOf(fFields));
}

void TdlgBrowseSetup::LoadSettings() {
  TdlgDisplaySetup::LoadSettings();
  LoadStyles();
  LoadScheme();
  LoadColumns();
  LoadContextMenu();
}

void TdlgBrowseSetup::LoadColumns() {
  TfrBaseBrowse* browse = Browse();
  const bool hasTable = browse != nullptr && browse->Table() != nullptr;
  // Without a table the tab is hidden and the model emptied. FieldsShown is then false, which
  // keeps OK available despite the empty selection and stops ApplyColumns from writing it.
  Client()->setTabVisible(Client()->indexOf(fFields), hasTable);
  if (!hasTable) {
    fColumns.Load({});
    FillTrees();
    return;
  }
  std::vector<TSetupGridColumn> grid;
  // Entries carry no name, only a caption and flags. Their order matters, because ApplyColumns
  // later uses each entry's Column as an index into LayoutColumns. A column unknown to the table
  // is listed under its plain name.
  for (const TLayoutColumn& column : browse->LayoutColumns()) {
    const TRvsColumn* source = browse->Table()->Columns()->FindColumn(column.Name);
    grid.push_back(
        {source != nullptr ? source->DisplayLabel() : column.Name, column.Visible, column.Fixed});
  }
  fColumns.Load(grid);
  FillTrees();
}

void TdlgBrowseSetup::ApplySettings() {
  TfrBaseBrowse* browse = Browse();
  if (browse == nullptr)
    return;
  ApplyStyles(browse->Grid->DataGrid(), PageStyles());
  ApplyColumns();
  // The window's default action is touched only when the context page was shown; there, a null
  // choice means that the user wants no default.
  if (fContextPageShown) {
    if (fChosenDefault != nullptr)
      browse->SetDefaultAction(fChosenDefault);
    else
      browse->ClearDefaultAction();
  }
  // The destructor stores this index as well, so closing without applying also carries it to the
  // next opening. A negative index leaves the remembered one alone.
  if (fStyleFrame->Editor().ItemIndex() >= 0)
    SetSavedStyleIndex(fStyleFrame->Editor().ItemIndex());
  fStyleFrame->Save();
}

bool TdlgBrowseSetup::HasChanges() const {
  // Style edits are counted by the style frame, so they have to be added to what the base dialog
  // knows.
  return TdlgDisplaySetup::HasChanges() || fStyleFrame->Changes() > 0;
}

void TdlgBrowseSetup::ApplyColumns() {
  TfrBaseBrowse* browse = Browse();
  // An empty selection would leave the window without columns: it is never written.
  if (browse == nullptr || !FieldsShown() || fColumns.Selected().empty())
    return;
  // The layout is read afresh and each column copied whole, so only order, Visible and Fixed
  // change. The index tests below skip entries that no longer fit the grid.
  const std::vector<TLayoutColumn> grid = browse->LayoutColumns();
  std::vector<TLayoutColumn> columns;
  // For a grid A, B, C with C and A selected in that order, the result is C, A, then B hidden.
  for (const TSetupColumn& entry : fColumns.Selected()) {
    if (entry.Column < 0 || entry.Column >= int(grid.size()))
      continue;
    TLayoutColumn column = grid[std::size_t(entry.Column)];
    column.Visible = true;
    column.Fixed = entry.Fixed;
    columns.push_back(column);
  }
  // Unselected columns are passed on too, behind the visible ones, and lose their fixed state.
  for (const TSetupColumn& entry : fColumns.Available()) {
    if (entry.Column < 0 || entry.Column >= int(grid.size()))
      continue;
    TLayoutColumn column = grid[std::size_t(entry.Column)];
    column.Visible = false;
    column.Fixed = false;
    columns.push_back(column);
  }
  browse->ApplyLayoutColumns(columns);
}

std::vector<int> TdlgBrowseSetup::SelectedRows() const {
  std::vector<int> rows;
  // Walking the rows gives ascending numbers, whatever order the user picked them in.
  for (int i = 0; i < fSelection->topLevelItemCount(); ++i)
    if (fSelection->topLevelItem(i)->isSelected())
      rows.push_back(i);
  return rows;
}

std::vector<int> TdlgBrowseSetup::AvailableRows() const {
  std::vector<int> rows;
  for (int i = 0; i < fAvailable->count(); ++i)
    if (fAvailable->item(i)->isSelected())
      rows.push_back(i);
  return rows;
}

std::vector<int> TdlgBrowseSetup::DefaultColumns() const {
  std::vector<int> columns;
  TfrBaseBrowse* browse = Browse();
  IRvsBrowseContext* context = browse ? browse->BrowseContext() : nullptr;
  const TStringList* fields = context ? context->GetFields() : nullptr;
  // An empty result means that no default is known, and ActionsUpdate then disables Reset.
  if (fields == nullptr)
    return columns;
  const std::vector<TLayoutColumn> grid = browse->LayoutColumns();
  const auto gridIndex = [&grid](const QString& name) {
    // Field names match grid names without regard to case; the first match wins.
    for (std::size_t c = 0; c < grid.size(); ++c)
      if (grid[c].Name.compare(name, Qt::CaseInsensitive) == 0)
        return int(c);
    return -1;
  };
  for (int i = 0; i < fields->Count(); ++i) {
    int column = gridIndex((*fields)[i]);
    // A lookup key the grid does not show stands for the column showing what it selects.
    if (column < 0 && browse->Table() != nullptr)
      if (const TRvsColumn* key = browse->Table()->Columns()->FindColumn((*fields)[i]))
        if (key->IsLookupKey() && key->TargetField() != nullptr)
          column = gridIndex(key->TargetField()->Name());
    // A lookup key and its target may both be listed. If both lead to grid column 3, it is taken
    // once, at the place of the first.
    if (column >= 0 && std::find(columns.begin(), columns.end(), column) == columns.end())
      columns.push_back(column);
  }
  return columns;
}

// Rebuilds both lists from the model. Clearing destroys the items with their selection and focus,
// so the caller passes in what to restore: rows for the selection, a grid column for the focus. A
// negative focusColumn restores no focus.
void TdlgBrowseSetup::FillTrees(const std::vector<int>& selectRows, int focusColumn) {
  fAvailable->clear();
  for (const TSetupColumn& entry : fColumns.Available())
    fAvailable->addItem(entry.Caption);
  fSelection->clear();
  QTreeWidgetItem* focused = nullptr;
  for (const TSetupColumn& entry : fColumns.Selected()) {
    auto* item = new QTreeWidgetItem(fSelection);
    item->setText(0, entry.Caption);
    item->setIcon(kMarkColumn, OwnImage(entry.Fixed ? kFixedImage : kMovableImage));
    item->setToolTip(kMarkColumn,
                     entry.Fixed ? QStringLiteral("Fixed") : QStringLiteral("Movable"));
    if (entry.Column == focusColumn && focusColumn >= 0)
      focused = item;
  }
  // NoUpdate moves the focus without selecting the item; the selection comes solely from
  // selectRows.
  if (focused != nullptr)
    fSelection->setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
  for (int row : selectRows)
    if (QTreeWidgetItem* item = fSelection->topLevelItem(row))
      item->setSelected(true);
  // Refilling can change the counts without any selection signal, so the actions are refreshed
  // explicitly.
  ActionsUpdate();
}

// The common end of every column edit. Loading calls FillTrees directly instead, so filling the
// dialog does not go through Changed.
void TdlgBrowseSetup::ColumnsChanged(const std::vector<int>& selectRows, int focusColumn) {
  FillTrees(selectRows, focusColumn);
  Changed();
}

void TdlgBrowseSetup::UseSelExecute() {
  const std::vector<int> rows = AvailableRows();
  if (rows.empty())
    return;
  // The place depends on the rows selected on the right, so it is worked out before the insertion.
  // The rows Insert returns become the new selection.
  const int at =
      TBrowseSetupColumns::UseSelPosition(SelectedRows(), int(fColumns.Selected().size()));
  ColumnsChanged(fColumns.Insert(rows, at));
}

void TdlgBrowseSetup::UseAllExecute() {
  // Works through the visible selection, so the block lands where "Select ->" would put it.
  fAvailable->selectAll();
  UseSelExecute();
}

void TdlgBrowseSetup::DelSelExecute() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty())
    return;
  fColumns.Remove(rows);
  // Nothing stays selected after a removal, so pressing Delete again does nothing until a row is
  // chosen.
  ColumnsChanged({});
}

void TdlgBrowseSetup::DelAllExecute() {
  fSelection->selectAll();
  DelSelExecute();
}

void TdlgBrowseSetup::MoveExecute(int position) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty())
    return;
  // The focused row stays focused wherever the block takes it.
  QTreeWidgetItem* current = fSelection->currentItem();
  const int row = current != nullptr ? fSelection->indexOfTopLevelItem(current) : -1;
  // The focus is remembered by grid column, since row numbers change with the move, and it must be
  // read before Move runs. If the focused row 2 holds column 5 and goes to row 0, FillTrees finds
  // it again by the 5.
  const int focusColumn = row >= 0 && row < int(fColumns.Selected().size())
                              ? fColumns.Selected()[std::size_t(row)].Column
                              : -1;
  ColumnsChanged(fColumns.Move(rows, position), focusColumn);
}

void TdlgBrowseSetup::MoveUpExecute() {
  const std::vector<int> rows = SelectedRows();
  // The test is repeated here, so a call that does not come through the enabled action cannot move
  // the block past the top.
  if (TBrowseSetupColumns::CanMoveUp(rows))
    MoveExecute(TBrowseSetupColumns::MoveUpPosition(rows));
}

void TdlgBrowseSetup::MoveDnExecute() {
  const std::vector<int> rows = SelectedRows();
  if (TBrowseSetupColumns::CanMoveDown(rows, int(fColumns.Selected().size())))
    MoveExecute(TBrowseSetupColumns::MoveDownPosition(rows));
}

void TdlgBrowseSetup::MoveTopExecute() {
  if (TBrowseSetupColumns::CanMoveUp(SelectedRows()))
    MoveExecute(TBrowseSetupColumns::MoveTopPosition());
}

void TdlgBrowseSetup::MoveBtmExecute() {
  if (TBrowseSetupColumns::CanMoveDown(SelectedRows(), int(fColumns.Selected().size())))
    MoveExecute(TBrowseSetupColumns::MoveBottomPosition(int(fColumns.Selected().size())));
}

void TdlgBrowseSetup::ResetExecute() {
  fColumns.Reset(DefaultColumns());
  ColumnsChanged({});
}

void TdlgBrowseSetup::ToggleFixExecute(int row) {
  // A row of -1, which indexOfTopLevelItem gives for an item it does not find, ends here.
  if (row < 0 || row >= int(fColumns.Selected().size()))
    return;
  // The row that ToggleFix returns is the only one selected afterwards.
  ColumnsChanged({fColumns.ToggleFix(row)});
}

void TdlgBrowseSetup::ActionsUpdate() {
  // The base class goes first, because the Apply state read further down is only narrowed here,
  // not decided.
  TdlgDisplaySetup::ActionsUpdate();
  const std::vector<int> rows = SelectedRows();
  const int count = int(fColumns.Selected().size());
  fUseSel->setEnabled(!AvailableRows().empty());
  fUseAll->setEnabled(!fColumns.Available().empty());
  fDelSel->setEnabled(!rows.empty());
  fDelAll->setEnabled(count > 0);
  fFixSel->setEnabled(fColumns.AllowFixed() && fDelSel->isEnabled());
  fMoveUp->setEnabled(TBrowseSetupColumns::CanMoveUp(rows));
  fMoveTop->setEnabled(fMoveUp->isEnabled());
  fMoveDn->setEnabled(TBrowseSetupColumns::CanMoveDown(rows, count));
  fMoveBtm->setEnabled(fMoveDn->isEnabled());
  const std::vector<int> defaults = DefaultColumns();
  // Reset is offered only when defaults exist and the model differs from them.
  fReset->setEnabled(!defaults.empty() && !fColumns.IsDefault(defaults));
  // Nothing to show is never written back.
  const bool columnsOk = !FieldsShown() || count > 0;
  Ok()->setEnabled(columnsOk);
  // An Apply button that is already off stays off; this line can only disable it.
  Apply()->setEnabled(columnsOk && Apply()->isEnabled());
  QTreeWidgetItem* current = fContextTree->currentItem();
  const int row = current != nullptr ? fContextTree->indexOfTopLevelItem(current) : -1;
  // Tree rows index fContextEntries directly, so both must keep the same order. Without a current
  // row nothing is offered.
  TContainedAction* offered = row >= 0 && row < int(fContextEntries.size())
                                  ? fContextEntries[std::size_t(row)].Action
                                  : nullptr;
  fNoDefaultAction->setEnabled(fChosenDefault != nullptr);
  fSetAsDefaultAction->setEnabled(offered != nullptr && offered != fChosenDefault);
  // Compared with the default noted as initial, so choosing that one again turns the reset off.
  fResetDefaultAction->setEnabled(fChosenDefault != fInitialDefault);
}

bool TdlgBrowseSetup::eventFilter(QObject* watched, QEvent* event) {
  // Only Delete without modifiers is taken, and returning true keeps the tree from handling the
  // key as well.
  if (watched == fSelection && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    DelSelExecute();
    return true;
  }
  return TdlgDisplaySetup::eventFilter(watched, event);
}

void TdlgBrowseSetup::ClientChanged(int index) {
  // Setting the index below emits currentChanged at once and enters this method again; the flag
  // ends that inner call.
  if (fSwitching)
    return;
  const int fieldsPage = Client()->indexOf(fFields);
  // Leaving the columns page with nothing selected is undone. fLastPage is not touched, as that
  // page is in front again.
  if (fLastPage == fieldsPage && index != fieldsPage && fColumns.Selected().empty() &&
      FieldsShown()) {
    fSwitching = true;
    Client()->setCurrentIndex(fieldsPage);
    fSwitching = false;
    ShowTaskDialog(this, kEmptyFieldsList, zoWarning, {mrOk});
    return;
  }
  // The window may ask for its page's changes to be applied before it is left.
  QWidget* left = Client()->widget(fLastPage);
  // Qt reports the change after it has happened, so refusing means switching back. An fLastPage
  // that names no page gives a null widget and skips the question.
  if (left != nullptr && index != fLastPage && Display() != nullptr &&
      !Display()->CanSwitchFromPage(left)) {
    const TSheetQuestion question = SplitSheetQuestion(kCantSwitchSheetText);
    const int answer = ShowTaskDialogEx(this, question.Title, question.Message, {mrYes, mrNo}, {},
                                        QString(), QString(), zoConfirmation, nullptr, 0, mrYes);
    fSwitching = true;
    // Yes applies the settings and stays on the new page; any other answer returns to the old one.
    // The flag also covers ApplyExecute, so page changes during it are not examined.
    if (answer == mrYes) {
      ApplyExecute();
    } else {
      Client()->setCurrentIndex(fLastPage);
    }
    fSwitching = false;
    // After a return the old page is current again, so fLastPage must keep its value.
    if (answer != mrYes)
      return;
  }
  // Reached only when the switch stands, so fLastPage names the page to examine at the next
  // change.
  fLastPage = index;
}
