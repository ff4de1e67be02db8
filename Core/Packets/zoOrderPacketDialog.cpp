/*
 * Keeps packets of orders in a modeless window with a tab for every registered packet kind, where
 * entries are added, edited, deleted, loaded, saved and executed. ShowPackets builds or reuses the
 * single window and AddPage binds a page to its table; the page leaves columns, conversion and
 * file formats to its TOrderPacketFrameRules. Selections travel as row ids and are looked up in
 * the table again when needed, so a row that has gone in the meantime is skipped. Errors thrown by
 * a page's button handlers are shown by the wrapper around them. A timer keeps the buttons in step
 * with the connection and the selection.
 */
#include "Core/Packets/zoOrderPacketDialog.h"

#include "Base/zoUtils.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Packets/zoPacketTexts.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kConnectedState = 4;
// The status column shows a short word on its colour.
constexpr int kEntryStatusWidth = 50;

// The program's own Exception carries a QString message; what() of other exceptions is read as
// UTF-8.
QString TextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

void ShowError(QWidget* parent, const std::exception& error) {
  ShowTaskDialog(parent, TextOf(error), zoError, {mrOk});
}

// Holds the replaceable file dialog. While it is empty, RunFileDialog opens the real ones.
TPacketFileDialog& FileDialog() {
  static TPacketFileDialog dialog;
  return dialog;
}

// fileName and filterIndex go in as the initial choice and come back as the user's. When a real
// dialog is cancelled, both keep their old values and the result is false.
bool RunFileDialog(QWidget* parent, const QString& title, const QString& filter, QString& fileName,
                   int& filterIndex, bool save) {
  if (FileDialog())
    return FileDialog()(parent, title, filter, fileName, filterIndex, save);
  std::unique_ptr<TTarvoFileDialog> dialog;
  if (save) {
    dialog = std::make_unique<TTarvoSaveDialog>();
    dialog->DefaultExt = QStringLiteral("txt");
  } else {
    dialog = std::make_unique<TTarvoOpenDialog>();
  }
  dialog->Title = title;
  dialog->Filter = filter;
  dialog->FileName = fileName;
  dialog->SetFilterIndex(filterIndex);
  if (!dialog->Execute(parent))
    return false;
  fileName = dialog->FileName;
  filterIndex = dialog->FilterIndex();
  return true;
}

// The QPointer turns null by itself when the window is deleted, so callers don't meet a dangling
// instance.
QPointer<TdlgOrderPacket>& OpenInstance() {
  static QPointer<TdlgOrderPacket> instance;
  return instance;
}

} // namespace

// Hands back the previous dialog so that the caller can restore it later.
TPacketFileDialog SetPacketFileDialog(TPacketFileDialog dialog) {
  return std::exchange(FileDialog(), std::move(dialog));
}

bool RunPacketFileDialog(QWidget* parent, const QString& title, const QString& filter,
                         QString& fileName, int& filterIndex, bool save) {
  return RunFileDialog(parent, title, filter, fileName, filterIndex, save);
}

// --- page ----------------------------------------------------------------------------------

TfrmBaseOrderPacket::TfrmBaseOrderPacket(TdlgOrderPacket* parent,
                                         std::unique_ptr<TOrderPacketFrameRules> rules)
    : QWidget(parent), fParent(parent), fRules(std::move(rules)) {
  // The name is read through fRules because the rules argument was moved from in the initializer
  // list and is null by now.
  setObjectName(QStringLiteral("frm") + fRules->TransName());
  // The session's store went: the window hides, and the next packet command makes it anew.
  fRules->OnTableGone = [this] {
    if (fParent)
      fParent->hide();
  };
  // Gives the rules access to the grid's rows and selection without their knowing the widget.
  fRules->RowIds = [this](bool selectedOnly) { return RowIds(selectedOnly); };
  auto* layout = new QVBoxLayout(this);
  fGrid = new TRvsGrid(this);
  fGrid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(fGrid, 1);
  auto* buttons = new QHBoxLayout;
  const auto add = [&](const char* name, const char* caption,
                       void (TfrmBaseOrderPacket::*click)()) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QLatin1String(name));
    buttons->addWidget(button);
    // Exceptions must not escape into Qt's event loop, so the handlers may throw freely and the
    // message is shown here. The buttons are refreshed after a failure too, since part of the work
    // may have been done.
    connect(button, &QPushButton::clicked, this, [this, click] {
      try {
        (this->*click)();
      } catch (const std::exception& error) {
        ShowError(this, error);
      }
      UpdateActions();
    });
    return button;
  };
  fAdd = add("Add", "Add...", &TfrmBaseOrderPacket::AddClick);
  fEdit = add("Edit", "Edit...", &TfrmBaseOrderPacket::EditClick);
  fDelete = add("Delete", "Delete", &TfrmBaseOrderPacket::DeleteClick);
  fClear = add("Clear", "Clear", &TfrmBaseOrderPacket::ClearClick);
  buttons->addStretch();
  fLoad = add("Load", "Load...", &TfrmBaseOrderPacket::LoadClick);
  fSave = add("Save", "Save...", &TfrmBaseOrderPacket::SaveClick);
  layout->addLayout(buttons);
}

// The grid is a child widget and is destroyed by the QWidget base, later than the member fRules.
// Without this call it would outlive the view it shows.
TfrmBaseOrderPacket::~TfrmBaseOrderPacket() {
  // The grid lets go of the page's view before the rules free it.
  fGrid->SetView(nullptr);
}

// The order matters: the rules take the table and prepare the columns, then the grid receives the
// view, and after that its columns are shown, hidden and moved. An empty ShownColumns leaves the
// grid's layout as it is.
void TfrmBaseOrderPacket::Setup(TRvsTable* table, const QStringList& fields) {
  fRules->SetupGrid(table);
  fRules->SetupColumns(fields);
  TCustomRvsGrid& grid = fGrid->DataGrid();
  grid.SetOptions(grid.Options() | GridOptionBit(vgoMultiSelect));
  fGrid->SetView(fRules->View());
  const QStringList& shown = fRules->ShownColumns();
  if (!shown.isEmpty()) {
    TRvsGridColumns& columns = grid.Columns();
    columns.BeginUpdate();
    for (int i = 0; i < columns.Count(); ++i) {
      TRvsGridColumn* column = columns.Items(i);
      // Changes the visibility bit alone and keeps the column's other options.
      const bool visible = shown.contains(column->Mapping(), Qt::CaseInsensitive);
      TVornColumnOptions options = column->Options();
      options =
          visible ? options | ColumnOptionBit(vcoVisible) : options & ~ColumnOptionBit(vcoVisible);
      column->SetOptions(options);
    }
    // Columns are placed from left to right, so a later move does not disturb those already
    // placed. With the columns A, B, C and A, C to show, A goes to 0 and C to 1, which pushes B to
    // 2. The clamp covers a list of names longer than the grid's columns.
    for (int i = 0; i < shown.size(); ++i)
      if (TRvsGridColumn* column = columns.Find(shown[i]))
        column->SetIndex(std::min(i, columns.Count() - 1));
    if (TRvsGridColumn* status = columns.Find(kEntryStatusColumn + QStringLiteral(".TEXT")))
      status->SetWidth(kEntryStatusWidth);
    columns.EndUpdate();
  }
  UpdateActions();
}

int TfrmBaseOrderPacket::RowCount() const {
  TRvsView* view = fRules->View();
  return view ? view->Count() : 0;
}

// Counts the focused row as one selected entry when none is marked, as RowIds does.
int TfrmBaseOrderPacket::SelectedCount() const {
  return int(RowIds(true).size());
}

// The ids come in view order, whatever the order of marking: with the rows 1 to 5 and first 4,
// then 2 marked, the result is 2, 4. With nothing marked, selectedOnly falls back to the focused
// row, and without a focus the result is empty. Marked records that the view does not hold are
// left out, and the focused row does not replace them.
std::vector<uint32_t> TfrmBaseOrderPacket::RowIds(bool selectedOnly) const {
  std::vector<uint32_t> rows;
  TRvsView* view = fRules->View();
  if (!view)
    return rows;
  TRvsGridBookmarks* selection = fGrid->DataGrid().Selection();
  const bool marked = selection && selection->Count() > 0;
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* record = view->Records()->GetItem(i);
    if (!selectedOnly || (marked && selection->Contains(record)))
      rows.push_back(record->RowID());
  }
  if (selectedOnly && !marked)
    if (TRvsRecord* focused = fGrid->DataGrid().FocusedRow())
      rows.push_back(focused->RowID());
  return rows;
}

// Add and Edit also need the packet kind's dialog class to be found in the class registry by its
// name. Edit takes exactly one entry, while Delete takes one or more.
void TfrmBaseOrderPacket::UpdateActions() {
  const bool dialog =
      !fRules->DialogClass().isEmpty() && GetClassAs<TTransDialogClass>(fRules->DialogClass());
  const int selected = SelectedCount();
  const bool rows = RowCount() > 0;
  fAdd->setEnabled(dialog);
  fEdit->setEnabled(dialog && selected == 1);
  fDelete->setEnabled(selected > 0);
  fClear->setEnabled(rows);
  fSave->setEnabled(rows);
  fLoad->setEnabled(true);
}

// The common path of Add and Edit: the transaction dialog is filled from params, and its result
// goes into a new row when record is null, else into that record. Cancelling leaves the table
// untouched.
void TfrmBaseOrderPacket::EntryRoad(TRvsParams& params, TRvsRecord* record) {
  const auto meta = GetClassAs<TTransDialogClass>(fRules->DialogClass());
  if (!meta)
    return;
  // Both numbers are read up front, because the parameters gathered from the dialog later take the
  // place of params.
  const Variant acceptedOrder = params.Find(QStringLiteral("ACCEPTEDORDERNO"))
                                    ? params.Find(QStringLiteral("ACCEPTEDORDERNO"))->Value()
                                    : Variant();
  const Variant acceptedQuote = params.Find(QStringLiteral("ACCEPTEDQUOTENO"))
                                    ? params.Find(QStringLiteral("ACCEPTEDQUOTENO"))->Value()
                                    : Variant();
  // The modal loop can outlive the dialog, for example when its parent is destroyed meanwhile, so
  // the guarded pointer is tested again after ShowModal.
  QPointer<TdlgBaseTransaction> dialog =
      TdlgBaseTransaction::Create(meta->Meta(), fParent, fParent->Store(), dmPacket, mktAnything);
  if (!dialog)
    return;
  dialog->RestoreParams(&params);
  const int result = dialog->ShowModal();
  if (!dialog)
    return;
  if (result != mrOk || !dialog->OriginalParams()) {
    delete dialog.data();
    return;
  }
  // OriginalParams is reached through the dialog, so the values are copied before the dialog is
  // deleted.
  TRvsParams gathered;
  gathered.Assign(*dialog->OriginalParams());
  delete dialog.data();
  // An edited entry keeps its link to the accepted order or quote. The order number takes
  // precedence: if both are filled, the quote number is not put back here. A new entry gets
  // neither.
  if (record) {
    if (!acceptedOrder.IsEmpty() && !acceptedOrder.IsNull())
      gathered.Put(QStringLiteral("ACCEPTEDORDERNO"), acceptedOrder);
    else if (!acceptedQuote.IsEmpty() && !acceptedQuote.IsNull())
      gathered.Put(QStringLiteral("ACCEPTEDQUOTENO"), acceptedQuote);
  }
  // This applies to edits as well, so an entry that was bound to no market becomes bound to the
  // page's market once it is edited.
  if (fRules->MultiMarket)
    gathered.Put(QStringLiteral("SYS_MARKETID"), Variant(fRules->MarketId));
  TRvsTable* table = fRules->Table();
  if (record) {
    // A failed conversion or post must not leave the record in edit state, so the edit is
    // cancelled and the error passed on to the button's wrapper.
    record->Edit();
    try {
      fRules->ParamsToRecord(gathered, record);
      record->Post();
    } catch (...) {
      record->Cancel();
      throw;
    }
    return;
  }
  // The row stays owned here until the table has accepted it, so an exception from the conversion
  // or from Add frees it.
  std::unique_ptr<TRvsRecord> row = table->NewRow();
  fRules->ParamsToRecord(gathered, row.get());
  table->Records()->Add(row.get());
  (void)row.release(); // the table owns it now
}

void TfrmBaseOrderPacket::AddClick() {
  TRvsParams params;
  fRules->InitNewParams(params);
  EntryRoad(params, nullptr);
}

void TfrmBaseOrderPacket::EditClick() {
  // The one selected entry (the focused one when none is marked).
  const std::vector<uint32_t> ids = RowIds(true);
  TRvsTable* table = fRules->Table();
  // With several marked entries, or an id the table no longer knows, the record stays null and
  // nothing is opened.
  TRvsRecord* record =
      ids.size() == 1 && table ? table->Records()->FindRowID(ids.front()) : nullptr;
  if (!record)
    return;
  TRvsParams params;
  fRules->RecordToParams(record, params);
  EntryRoad(params, record);
}

// Rows are deleted from the last to the first, so a removal does not shift the positions of rows
// before it. The frozen controls and the override cursor are released on both ways out; Qt stacks
// override cursors, so a missed restore would leave the busy cursor on. Rows deleted before an
// exception are not put back.
void TfrmBaseOrderPacket::DeleteRows(const std::vector<TRvsRecord*>& rows) {
  TRvsTable* table = fRules->Table();
  QApplication::setOverrideCursor(Qt::BusyCursor);
  table->FreezeControls();
  try {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      (*it)->Delete();
  } catch (...) {
    table->UnlockControls();
    QApplication::restoreOverrideCursor();
    throw;
  }
  table->UnlockControls();
  QApplication::restoreOverrideCursor();
}

void TfrmBaseOrderPacket::DeleteClick() {
  const std::vector<uint32_t> ids = RowIds(true);
  if (ids.empty())
    return;
  // The question names the number of rows selected when the button was clicked. Their ids are
  // turned into records after the answer, since rows can disappear while the question is open.
  const int count = int(ids.size());
  if (ShowTaskDialog(this, Format(FormatPlural(PacketText("DeletePacket"), count), count),
                     zoConfirmation, {mrYes, mrNo}, 0, mrNo) != mrYes)
    return;
  std::vector<TRvsRecord*> rows;
  for (uint32_t id : ids)
    if (TRvsRecord* record = fRules->Table()->Records()->FindRowID(id))
      rows.push_back(record);
  DeleteRows(rows);
}

void TfrmBaseOrderPacket::ClearClick() {
  if (ShowTaskDialog(this, PacketText("ClearPacket"), zoConfirmation, {mrYes, mrNo}, 0, mrNo) !=
      mrYes)
    return;
  // Clears the rows of the view, not the whole table: entries the view filters out, such as those
  // of another market, stay.
  std::vector<TRvsRecord*> rows;
  for (uint32_t id : RowIds(false))
    if (TRvsRecord* record = fRules->Table()->Records()->FindRowID(id))
      rows.push_back(record);
  DeleteRows(rows);
}

void TfrmBaseOrderPacket::SaveClick() {
  QString fileName;
  // Filter indexes count from 1. The chosen one goes to the rules together with the name.
  int filterIndex = 1;
  if (!RunFileDialog(this, QStringLiteral("Save Packet"), TOrderPacketFrameRules::SaveFilter(),
                     fileName, filterIndex, true))
    return;
  fRules->SavePacket(fileName, filterIndex, FormatSettings::fromLocale());
}

// Cancelling ends quietly, while a file that cannot be opened raises an exception for the button's
// wrapper to show.
void TfrmBaseOrderPacket::LoadClick() {
  QString fileName;
  int filterIndex = 1;
  if (!RunFileDialog(this, QStringLiteral("Load Packet"), fRules->LoadFilter(), fileName,
                     filterIndex, false))
    return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        Format(QStringLiteral("Cannot open file \"%s\". %s"), fileName, file.errorString()));
  const QByteArray bytes = file.readAll();
  TUlsoManager* manager = fParent->Manager();
  // Without a session manager the rules receive a null market.
  IUlsoSecurities* market = manager ? manager->Market() : nullptr;
  // The rules ask and report through these two callbacks and so need no widgets of their own. The
  // first returns the button pressed, with Yes to All among the choices; the second merely
  // informs.
  fRules->LoadPacket(
      bytes, fileName, filterIndex, FormatSettings::fromLocale(), market, mktAnything,
      [this](const QString& text) {
        return ShowTaskDialog(this, text, zoConfirmation, {mrYes, mrYesToAll, mrNo}, 0, mrYes);
      },
      [this](const QString& text) { ShowTaskDialog(this, text, zoInformation, {mrOk}); });
}

// --- window --------------------------------------------------------------------------------

int& TdlgOrderPacket::RememberedPage() {
  // The static outlives the window, so a window built anew opens on the page that was last in use.
  static int page = 0;
  return page;
}

TdlgOrderPacket* TdlgOrderPacket::Instance() {
  return OpenInstance().data();
}

TdlgOrderPacket::TdlgOrderPacket(TfmBaseMain& form, QWidget* parent)
    : TdlgBase(parent), fForm(form) {
  setObjectName(QStringLiteral("dlgOrderPacket"));
  setWindowTitle(QStringLiteral("Enter Packet"));
  // Closing frees the window, whereas the hide() called when a page's table goes leaves it alive
  // for ShowPackets to find and replace.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  BorderStyle = bsSizeable;
  resize(720, 420);
  auto* layout = new QVBoxLayout(this);
  fPackets = new QTabWidget(this);
  fPackets->setObjectName(QStringLiteral("Packets"));
  layout->addWidget(fPackets, 1);
  auto* buttons = new QHBoxLayout;
  fExecuteAll = new QPushButton(QStringLiteral("Enter Whole Packet"), this);
  fExecuteAll->setObjectName(QStringLiteral("ExecuteAll"));
  fExecuteSel = new QPushButton(QStringLiteral("Enter Selected Orders"), this);
  fExecuteSel->setObjectName(QStringLiteral("ExecuteSel"));
  fClose = new QPushButton(QStringLiteral("Close"), this);
  fClose->setObjectName(QStringLiteral("Cancel"));
  buttons->addWidget(fExecuteAll);
  buttons->addWidget(fExecuteSel);
  fCalcProvision = new QPushButton(QStringLiteral("Calculate Provision..."), this);
  fCalcProvision->setObjectName(QStringLiteral("Ok"));
  fCalcProvision->setVisible(false);
  buttons->addStretch();
  buttons->addWidget(fCalcProvision);
  buttons->addWidget(fClose);
  layout->addLayout(buttons);
  connect(fCalcProvision, &QPushButton::clicked, this, [this] { CalcProvisionClick(); });
  connect(fExecuteAll, &QPushButton::clicked, this, [this] { Execute(true); });
  connect(fExecuteSel, &QPushButton::clicked, this, [this] { Execute(false); });
  connect(fClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(fPackets, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
  // The buttons follow the connection and the grid's selection.
  fUpdater = new QTimer(this);
  fUpdater->setInterval(250);
  connect(fUpdater, &QTimer::timeout, this, [this] { UpdateActions(); });
  fUpdater->start();
  OpenInstance() = this;
}

// The entry is cleared only if it still points here, so a late destruction cannot unregister a
// newer window.
TdlgOrderPacket::~TdlgOrderPacket() {
  if (OpenInstance() == this)
    OpenInstance() = nullptr;
}

TUlsoManager* TdlgOrderPacket::Manager() const {
  return fForm.Ulso();
}

TRvsStore* TdlgOrderPacket::Store() const {
  return fForm.MainStore();
}

// QTabWidget::widget gives null for an index out of range, and the cast passes it on.
TfrmBaseOrderPacket* TdlgOrderPacket::Frame(int index) const {
  return qobject_cast<TfrmBaseOrderPacket*>(fPackets->widget(index));
}

TfrmBaseOrderPacket* TdlgOrderPacket::CurrentFrame() const {
  return qobject_cast<TfrmBaseOrderPacket*>(fPackets->currentWidget());
}

// The table is looked up before the tab is added, so an unknown name raises without leaving a
// half-made tab. Cached rows are loaded before Setup shows the table.
void TdlgOrderPacket::AddPage(const QString& caption, const QString& tableName,
                              TfrmBaseOrderPacket* frame, const QStringList& fields) {
  TRvsStore* store = Store();
  TRvsTable* table = store ? store->FindTable(tableName) : nullptr;
  if (!table)
    throw Exception(Format(QStringLiteral("Item named \"%s\" not found"), tableName));
  if (TUlsoManager* manager = Manager())
    manager->LoadTableFromCache(table);
  // The first tab added makes currentChanged fire, so UpdateActions already runs on the frame
  // before Setup has given it a table. RowCount and RowIds must therefore keep accepting a null
  // view.
  fPackets->addTab(frame, caption);
  frame->Setup(table, fields);
}

// An index out of range is ignored: a remembered page 3 in a window with two tabs leaves the
// current tab in place.
void TdlgOrderPacket::DisplayPage(int pageIndex) {
  if (pageIndex >= 0 && pageIndex < fPackets->count())
    fPackets->setCurrentIndex(pageIndex);
}

void TdlgOrderPacket::showEvent(QShowEvent* event) {
  TdlgBase::showEvent(event);
  DisplayPage(RememberedPage());
  UpdateActions();
}

void TdlgOrderPacket::hideEvent(QHideEvent* event) {
  // With no tabs currentIndex is -1, which is stored as page 0.
  RememberedPage() = fPackets->currentIndex() >= 0 ? fPackets->currentIndex() : 0;
  TdlgBase::hideEvent(event);
}

void TdlgOrderPacket::UpdateActions() {
  TfrmBaseOrderPacket* frame = CurrentFrame();
  if (frame)
    frame->UpdateActions();
  TUlsoManager* manager = Manager();
  // Both execute buttons need the connected state, rows to send and the consent of the page's
  // rules. A missing page ends the conditions below before frame is used.
  const bool connected = manager && manager->State() == kConnectedState;
  fExecuteAll->setEnabled(connected && frame && frame->RowCount() > 0 &&
                          frame->Rules().CanExecute(false));
  fExecuteSel->setEnabled(connected && frame && frame->SelectedCount() > 0 &&
                          frame->Rules().CanExecute(true));
}

// The flag is inverted on the way: all == true asks RowIds for every row, false for the marked
// ones or the focused one. The ids are collected before the modal window opens, and an error
// raised while it is being constructed is shown as well.
void TdlgOrderPacket::Execute(bool all) {
  TfrmBaseOrderPacket* frame = CurrentFrame();
  if (!frame)
    return;
  try {
    TdlgExecutePacket run(this, Manager(), frame->Rules(), frame->RowIds(!all));
    run.ShowModal();
  } catch (const std::exception& error) {
    ShowError(this, error);
  }
  UpdateActions();
}

// The button starts hidden and appears once there is a calculator, the edition has the feature and
// the user belongs to the group. Passing an empty function hides it again.
void TdlgOrderPacket::SetProvisionCalculator(std::function<void(TRvsRecord* entry)> calculate) {
  fCalculate = std::move(calculate);
  fCalcProvision->setVisible(fCalculate && fForm.Edition().Has(ibCalcProvision) &&
                             AccessManager().MemberOf(QStringLiteral("TransactionsAllowed")));
}

void TdlgOrderPacket::CalcProvisionClick() {
  TfrmBaseOrderPacket* frame = CurrentFrame();
  if (!fCalculate || !frame)
    return;
  const std::vector<uint32_t> ids = frame->RowIds(true);
  TRvsTable* table = frame->Rules().Table();
  // Of several marked entries the first in view order is used. With none, or with a row that has
  // gone, the calculator receives null and must accept it.
  TRvsRecord* entry = !ids.empty() && table ? table->Records()->FindRowID(ids.front()) : nullptr;
  try {
    fCalculate(entry);
  } catch (const std::exception& error) {
    ShowError(this, error);
  }
}

// Returns null when no packet kinds are registered. Otherwise it brings up the existing window,
// hidden or not, or builds a new one with a page per kind in registry order.
TdlgOrderPacket* TdlgOrderPacket::ShowPackets(TfmBaseMain& form, TOrderPacketManager& registry) {
  if (registry.Count() == 0)
    return nullptr;
  TdlgOrderPacket* dialog = Instance();
  if (dialog) {
    // A single page without a table makes the whole window stale, because pages are bound to their
    // tables only while the window is being built. Deleting it directly also clears the registered
    // instance before the new window registers itself.
    bool stale = false;
    for (int i = 0; i < dialog->Packets()->count(); ++i)
      stale = stale || !dialog->Frame(i)->Rules().Table();
    if (stale) {
      delete dialog;
      dialog = nullptr;
    }
  }
  if (!dialog) {
    dialog = new TdlgOrderPacket(form);
    for (int i = 0; i < registry.Count(); ++i) {
      TOrderPacket* kind = registry.GetPacket(i);
      auto rules = TOrderPacketFrameRules::Create(kind->FrameClass(), kind->TransName(),
                                                  kind->DialogClass(), kind->ImporterClass());
      // The market settings go into the rules before AddPage, since that call runs Setup and shows
      // the entries. With one supported market, MarketId is left alone and EntryRoad adds no
      // SYS_MARKETID.
      rules->MultiMarket = SupportedMarketCount() > 1;
      // The dialog belongs to the main window's current market: its entries and those bound
      // to no market are shown, new ones are bound to it.
      if (rules->MultiMarket)
        rules->MarketId = MarketSuffix(form.CurrentMarket());
      auto* frame = new TfrmBaseOrderPacket(dialog, std::move(rules));
      dialog->AddPage(kind->Caption(), kind->TableName(), frame, kind->Columns());
    }
  }
  dialog->DisplayPage(RememberedPage());
  // show() brings back a hidden window; raise() and activateWindow() bring forward one that is
  // already open behind others.
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}
