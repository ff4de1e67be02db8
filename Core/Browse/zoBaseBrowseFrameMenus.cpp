// The table window's commands: its content and header menus (rebuilt each time they open),
// the context actions with the default one, the filter dialogs, the column search, the
// check-mark column, copying and the grid's short cuts.
#include "Core/Browse/zoBaseBrowseFrameMenus.h"

#include "Base/TaskDialogs.h"
#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Browse/zoBrowseFiltersDialog.h"
#include "Core/Browse/zoBrowseSearch.h"
#include "Core/Browse/zoDisplaySetupDialog.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Filters/zoFilterDialogRegistry.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/WindowMessages.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Posted to the window to open the table filter once the column filter has closed.
constexpr uint32_t kShowTableFilterMessage = 970;
constexpr int kCheckMarkWidth = 50;
// The name of the table's column. The grid knows the column by a longer mapping, this name with
// ".TEXT" appended, so ShowCheckMarkColumn looks for "SYS_CHECKMARK.TEXT" while
// RebuildContextActions asks the table for the bare name.
const QString kCheckMarkColumn = QStringLiteral("SYS_CHECKMARK");

// The settings submenus are read again this long after the last request.
constexpr int kSettingsMenuDelayMs = 200;

// Returns the static pointer by reference, so that the setter can assign through the call. Null
// means that no store was set and FilterStore falls back to the settings manager. The pointer is
// only held here and never freed.
TTarvoFilters*& FilterStoreOverride() {
  static TTarvoFilters* store = nullptr;
  return store;
}

// The same pattern as FilterStoreOverride: one pointer shared by all table windows, null until
// SetRefreshAction is called, and not owned.
TCustomAction*& RefreshActionOf() {
  static TCustomAction* action = nullptr;
  return action;
}

// The fixed commands' pictures: indexes into the windows' command images.
constexpr int kSavePicture = 7;
constexpr int kFilterBuilderPicture = 8;
constexpr int kCopyPicture = 9;
constexpr int kFilterColumnPicture = 12;
constexpr int kCheckMarkPicture = 13;

// Picture `index` of the windows' command images; none without them.
QIcon CommandPicture(int index) {
  const InterfacePtr<TImageList> images = TfrBaseDisplay::ActionImages();
  return images ? images->Icon(index) : QIcon();
}

// The options are a set of bits, while `option` is the enum value; GridOptionBit turns the one
// into the other before the test.
bool Has(TVornGridOptions options, TVornGridOption option) {
  return (options & GridOptionBit(option)) != 0;
}

} // namespace

// --- The filter dialogs' view -------------------------------------------------------------

TRvsView* TBrowseFilterTarget::GetDataSet() const {
  return fWindow.GetDataSet();
}

TRvsTable* TBrowseFilterTarget::GetTable() const {
  return fWindow.Table();
}

TRvsFilter* TBrowseFilterTarget::GetFilter() const {
  // Without a browse context there is no user's filter either, so the dialogs get null and not an
  // empty filter.
  IRvsBrowseContext* context = fWindow.BrowseContext();
  return context != nullptr ? context->GetFilter() : nullptr;
}

bool TBrowseFilterTarget::CanFilter(TRvsColumn* column) const {
  // The null test must stay in front: the window's CanFilter takes null to mean the focused
  // column, so a missing column would get the answer for a different one.
  return column != nullptr && fWindow.CanFilter(column);
}

void TBrowseFilterTarget::CopyParams(TRvsParams* params) {
  fWindow.CopyParams(params);
}

QStringList TBrowseFilterTarget::GetHiddenFields() const {
  QStringList names;
  IRvsBrowseContext* context = fWindow.BrowseContext();
  const TStringList* hidden = context != nullptr ? context->GetHiddenFields() : nullptr;
  // Both a missing context and a context without a hidden list end here as an empty list.
  if (hidden != nullptr)
    for (int i = 0; i < hidden->Count(); ++i)
      names.append(hidden->Strings(i));
  return names;
}

QString TBrowseFilterTarget::ActionCaption() const {
  const InterfacePtr<IRvsContext> context = fWindow.GetContext();
  return context ? context->GetCaption() : QString();
}

QString TBrowseFilterTarget::ActionCode() const {
  return fWindow.LayoutCode();
}

void TBrowseFilterTarget::PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) {
  // Only the main window can prepare these parameters. While there is none they stay as the caller
  // passed them.
  if (TfmBaseMain* main = TfmBaseMain::MainForm())
    main->PrepareLookupFilter(column, params);
}

// --- Building the menus ---------------------------------------------------------------------

void TfrBaseBrowse::BuildMenus() {
  // The target keeps a reference to this window and is owned by it, so it goes when the window
  // goes. ShowFieldFilter and ShowTableFilter hand it to the dialogs.
  fFilterTarget = std::make_unique<TBrowseFilterTarget>(*this);

  // The content menu: the context actions go above BrowseSeparator; the display frame's
  // Templates submenu stays where the filter commands end.
  QAction* templates = TemplatesMenu->menuAction();
  // Every item inserted before `templates` lands directly above it, so the insertions down to the
  // second separator appear in the order written here. The items added later with addMenu,
  // addAction and addSeparator go to the end of the menu, below Templates.
  BrowseSeparator = new QAction(ContentMenu);
  BrowseSeparator->setSeparator(true);
  ContentMenu->insertAction(templates, BrowseSeparator);
  miCopy = new QAction(tr("&Copy"), ContentMenu);
  connect(miCopy, &QAction::triggered, this,
          [this] { Grid->DataGrid().CopyToClipboard(false, false); });
  ContentMenu->insertAction(templates, miCopy);
  FindMenu = new QAction(tr("Find..."), ContentMenu);
  FindMenu->setVisible(false);
  connect(FindMenu, &QAction::triggered, this, [this] { ColumnSearch(); });
  ContentMenu->insertAction(templates, FindMenu);
  CheckMarkMenu = new QMenu(tr("Mark With"), ContentMenu);
  ContentMenu->insertMenu(templates, CheckMarkMenu);
  ContentMenu->insertSeparator(templates);
  FilterBuilder = new QAction(tr("&Filter..."), ContentMenu);
  connect(FilterBuilder, &QAction::triggered, this, [this] { ShowTableFilter(); });
  ContentMenu->insertAction(templates, FilterBuilder);
  FilterColumn = new QAction(tr("Column Filter..."), ContentMenu);
  // The focused cell is read when the command runs, not when the menu is built, so the filter
  // opens for the cell that has the focus at that moment.
  connect(FilterColumn, &QAction::triggered, this,
          [this] { ShowFieldFilter(Grid->DataGrid().Current()); });
  ContentMenu->insertAction(templates, FilterColumn);
  FilterActive = new QAction(tr("Filter Active"), ContentMenu);
  FilterActive->setCheckable(true);
  // Qt emits triggered for the user's choice but not for setChecked. ContentMenuPopup can
  // therefore set the check mark from the filter without switching the filter through this
  // handler.
  connect(FilterActive, &QAction::triggered, this, [this](bool checked) {
    IRvsBrowseContext* context = BrowseContext();
    if (context != nullptr && context->GetFilter() != nullptr)
      context->GetFilter()->SetActive(checked);
  });
  ContentMenu->insertAction(templates, FilterActive);
  ContentMenu->insertSeparator(templates);
  FiltersMenu = ContentMenu->addMenu(tr("Filters"));
  // The two separators also serve as markers: RebuildFiltersMenu deletes everything between them
  // and inserts the named filters before FilterSep2. Any fixed item placed between them would be
  // deleted with the filters.
  FilterSep1 = FiltersMenu->addSeparator();
  FilterSep1->setVisible(false);
  FilterSep2 = FiltersMenu->addSeparator();
  FiltersMenu->addSeparator();
  FilterSave = FiltersMenu->addAction(tr("Save..."));
  FilterList = FiltersMenu->addAction(tr("Setup..."));
  // Stays disabled until RebuildFiltersMenu finds at least one filter for the window's code.
  FilterList->setEnabled(false);
  connect(FilterSave, &QAction::triggered, this, [this] { FilterListClick(true); });
  connect(FilterList, &QAction::triggered, this, [this] { FilterListClick(false); });
  fFiltersMenuTimer = new QTimer(this);
  fFiltersMenuTimer->setSingleShot(true);
  fFiltersMenuTimer->setInterval(kSettingsMenuDelayMs);
  connect(fFiltersMenuTimer, &QTimer::timeout, this, [this] { RebuildFiltersMenu(); });
  connect(FiltersMenu, &QMenu::aboutToShow, this, [this] {
    // The rebuild below makes a pending delayed one superfluous, so the timer is stopped first and
    // the store is not read a second time for the same request.
    fFiltersMenuTimer->stop();
    RebuildFiltersMenu();
  });
  ContentMenu->addSeparator();
  RefreshTable = ContentMenu->addAction(tr("&Refresh"));
  RefreshTable->setVisible(false);
  StylesSetup = ContentMenu->addAction(tr("Properties..."));
  connect(StylesSetup, &QAction::triggered, this,
          [this] { TdlgDisplaySetup::Execute(this, QStringLiteral("Styles")); });
  connect(ContentMenu, &QMenu::aboutToShow, this, [this] { ContentMenuPopup(); });

  HeaderMenu = new QMenu(this);
  SortAscending = HeaderMenu->addAction(tr("Sort &Ascending"));
  SortDescending = HeaderMenu->addAction(tr("Sort &Descending"));
  SortNothing = HeaderMenu->addAction(tr("Do not Sort"));
  SortAscending->setCheckable(true);
  SortDescending->setCheckable(true);
  // The sort, hide and filter commands of this menu take their column from TargetColumn, which
  // PopupHeaderMenu sets before the menu opens. Opening HeaderMenu in another way would leave them
  // working on the column of the time before.
  connect(SortAscending, &QAction::triggered, this, [this] { SortHeaderClick(siAscending); });
  connect(SortDescending, &QAction::triggered, this, [this] { SortHeaderClick(siDescending); });
  connect(SortNothing, &QAction::triggered, this, [this] { SortHeaderClick(siNothing); });
  HeaderColumnFilter = HeaderMenu->addAction(tr("Column Filter..."));
  connect(HeaderColumnFilter, &QAction::triggered, this, [this] {
    // The column comes from the header that was clicked, the row from the focus. With TargetColumn
    // 3 and the focus on cell (1, 7) the filter opens for cell (3, 7) and is offered that record's
    // value.
    const int row = Grid->DataGrid().Current().Y;
    ShowFieldFilter(TPoint{TargetColumn, row});
  });
  HeaderMenu->addSeparator();
  ColumnRemove = HeaderMenu->addAction(tr("Hide Column"));
  connect(ColumnRemove, &QAction::triggered, this, [this] { ColumnRemoveClick(); });
  ColumnAdjust = HeaderMenu->addAction(tr("Adjust Columns"));
  ColumnAdjust->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  connect(ColumnAdjust, &QAction::triggered, this, [this] { ColumnAdjustClick(); });
  HeaderMenu->addSeparator();
  ColumnsFitAll = HeaderMenu->addAction(tr("Fit All Columns"));
  HeaderWrap = HeaderMenu->addAction(tr("Wrap Words"));
  HeaderCollapse = HeaderMenu->addAction(tr("Collapse Header"));
  for (QAction* item : {ColumnsFitAll, HeaderWrap, HeaderCollapse})
    item->setCheckable(true);
  connect(ColumnsFitAll, &QAction::triggered, this, [this] { ToggleGridOption(vgoFitWidth); });
  connect(HeaderWrap, &QAction::triggered, this, [this] { ToggleHeaderOption(vhoWordWrap); });
  connect(HeaderCollapse, &QAction::triggered, this, [this] { ToggleHeaderOption(vhoTinySize); });
  HeaderMenu->addSeparator();
  EditColumns = HeaderMenu->addAction(tr("Setup Columns..."));
  connect(EditColumns, &QAction::triggered, this,
          [this] { TdlgDisplaySetup::Execute(this, QStringLiteral("Fields")); });
  connect(HeaderMenu, &QMenu::aboutToShow, this, [this] { HeaderMenuPopup(); });

  WireGridEvents();
  // ShowFieldFilter posts this message to the window when the column filter is closed with mrYes.
  // The result 1 marks it as handled.
  SetMessageHandler(this, kShowTableFilterMessage, [this](TMessage& message) {
    ShowTableFilter();
    message.Result = 1;
  });
}

void TfrBaseBrowse::UpdatePopupMenu(int kinds) {
  TfrBaseDisplay::UpdatePopupMenu(kinds);
  // `kinds` is a set of bits: 1 rebuilds the context actions at once, 4 queues a new reading of
  // the named filters, so 5 does both. The separators are arranged right after the rebuild,
  // because new items and the visibility of the check-mark submenu change which separators stand
  // next to each other.
  if ((kinds & 1) != 0) {
    RebuildContextActions();
    HideRedundantSeparators();
  }
  if ((kinds & 4) != 0)
    QueueFiltersMenu();
}

void TfrBaseBrowse::QueueFiltersMenu() {
  // Starting a running timer restarts it, which is what joins a burst. Requests at 0, 100 and 150
  // ms lead to one rebuild, at about 350 ms.
  fFiltersMenuTimer->start();
}

void TfrBaseBrowse::SetRefreshAction(TCustomAction* action) {
  RefreshActionOf() = action;
}

TCustomAction* TfrBaseBrowse::RefreshAction() {
  return RefreshActionOf();
}

TRvsMarketType TfrBaseBrowse::MainMarket() const {
  // The count is tested first because the active board is dereferenced without a null check. With
  // no boards the market is mktAnything.
  return Manager().Count() > 0 ? Manager().ActiveBoard()->Market() : mktAnything;
}

void TfrBaseBrowse::SettingsChanged() {
  TfrBaseDisplay::SettingsChanged();
  // Both values are compared with those that RebuildContextActions noted at its last run. When
  // neither changed, the existing items, and with them the default action the user chose, stay as
  // they are.
  if (ShowCtxActionsOption() != fShownCtxActions || MainMarket() != fCtxActionsMarket)
    UpdatePopupMenu(1);
  Grid->DataGrid().InvalidateData();
}

void TfrBaseBrowse::HideRedundantSeparators() {
  // Worked example: separator, Copy, separator, a hidden command, separator, Refresh. The first
  // separator is hidden because nothing precedes it, the second shows after Copy, the hidden
  // command is passed over, and the third is hidden because the last visible item is a separator.
  // The result is Copy, separator, Refresh.
  QAction* previous = nullptr; // the last visible item, separators included
  for (QAction* item : ContentMenu->actions()) {
    if (item->isSeparator()) {
      // A separator shows only after a visible command; a later one may hide it again.
      item->setVisible(previous != nullptr && !previous->isSeparator());
      if (item->isVisible())
        previous = item;
    } else if (item->isVisible()) {
      previous = item;
    }
  }
  // One step is enough here, since the loop leaves no two visible separators in a row and so at
  // most one at the end.
  if (previous != nullptr && previous->isSeparator())
    previous->setVisible(false);
}

void TfrBaseBrowse::SetFilterStore(TTarvoFilters* store) {
  FilterStoreOverride() = store;
}

TTarvoFilters* TfrBaseBrowse::FilterStore() {
  // A store that was set goes before the settings manager, which is then not asked at all.
  if (FilterStoreOverride() != nullptr)
    return FilterStoreOverride();
  try {
    TTarvoSettingsManager* manager = SettingsManager();
    return manager != nullptr ? manager->Filters() : nullptr;
  } catch (const Exception&) {
    return nullptr; // no settings manager is installed
  }
}

void TfrBaseBrowse::RebuildFiltersMenu() {
  // This list is a copy, so the positions computed from it stay valid while items are removed from
  // the menu. With FilterSep1 at 0, two filters and FilterSep2 at 3, the loop deletes the items at
  // 1 and 2.
  const QList<QAction*> items = FiltersMenu->actions();
  const qsizetype first = items.indexOf(FilterSep1) + 1;
  const qsizetype last = items.indexOf(FilterSep2);
  for (qsizetype i = first; i < last; ++i) {
    FiltersMenu->removeAction(items[i]);
    // Removing an action only takes it out of the menu. The menu is still its parent, so without
    // the delete the old items would pile up with every rebuild.
    delete items[i];
  }
  TTarvoFilters* store = FilterStore();
  const QStringList names = store != nullptr ? store->Enum(LayoutCode()) : QStringList();
  for (const QString& name : names) {
    // The text may be a shortened form of the name. The full name goes into the tool tip and into
    // the handler, so the lookup in the store does not depend on what the menu shows.
    auto* item = new QAction(ShortMenuName(name), FiltersMenu);
    item->setToolTip(name);
    connect(item, &QAction::triggered, this, [this, name] { ApplyNamedFilter(name); });
    // Inserting before FilterSep2 each time keeps the filters in the order in which the store
    // lists them.
    FiltersMenu->insertAction(FilterSep2, item);
  }
  FilterSep1->setVisible(!names.isEmpty());
  FilterList->setEnabled(!names.isEmpty());
}

void TfrBaseBrowse::ApplyNamedFilter(const QString& name) {
  IRvsBrowseContext* context = BrowseContext();
  TTarvoFilters* store = FilterStore();
  if (context == nullptr || context->GetFilter() == nullptr || store == nullptr)
    return;
  TRvsTable* table = Table();
  // The last argument decides for each column named in the stored filter whether its condition is
  // taken over. It refuses columns that the table does not have, and refuses all of them while the
  // window has no table.
  LoadNamedFilter(store->Find(LayoutCode(), name), QString(), *context->GetFilter(), true,
                  [this, table](const QString& column) {
                    TRvsColumn* found =
                        table != nullptr ? table->Columns()->FindColumn(column) : nullptr;
                    // The null test keeps CanFilter from answering for the focused column when the
                    // name was not found.
                    return found != nullptr && CanFilter(found);
                  });
}

void TfrBaseBrowse::SaveNamedFilter(const QString& name) {
  IRvsBrowseContext* context = BrowseContext();
  TTarvoFilters* store = FilterStore();
  if (context != nullptr && context->GetFilter() != nullptr && store != nullptr)
    ::SaveNamedFilter(*store, LayoutCode(), name, *context->GetFilter());
}

void TfrBaseBrowse::FilterListClick(bool save) {
  TTarvoFilters* store = FilterStore();
  if (store == nullptr)
    return;
  // One dialog serves both commands, with SaveMode as the difference. It works through the
  // callbacks below, which use this window and `store` directly; it is modal and lives on the
  // stack, so they are not needed after ShowModal returns.
  TdlgBrowseFilters dialog(this);
  const InterfacePtr<IRvsContext> context = GetContext();
  dialog.SetAction(LayoutCode(), context ? context->GetCaption() : QString());
  dialog.SetStore(store);
  dialog.SaveMode = save;
  dialog.OnAppend = [this](TdlgBasePresets&, const QString& name) { SaveNamedFilter(name); };
  dialog.OnDelete = [this, store](TdlgBasePresets&, const QString& name) {
    store->Drop(LayoutCode(), name);
  };
  // Choosing a filter applies it first and then closes the dialog through its modal result.
  dialog.OnSelect = [this](TdlgBasePresets& sender, const QString& name) {
    ApplyNamedFilter(name);
    sender.SetModalResult(mrOk);
  };
  dialog.ShowModal();
  // The list of filters belongs to the window's code and not to this window alone, so a change is
  // announced to all windows of the code. Bit 4 leads each of them to QueueFiltersMenu.
  if (dialog.Modified())
    UpdateAllPopups(LayoutCode(), 4);
}

void TfrBaseBrowse::RebuildContextActions() {
  // The items are freed here, so the two pointers into the old list are cleared before anything
  // can return early. DefaultAction and RunDefaultAction would otherwise follow a deleted item.
  for (QAction* item : fCtxActionItems) {
    ContentMenu->removeAction(item);
    delete item;
  }
  fCtxActionItems.clear();
  fDefaultContentMenuItem = nullptr;
  fDesignDefaultAction = nullptr;
  // Noted before the early return below, so that a window whose context has no actions also counts
  // as built for these settings and SettingsChanged does not rebuild it every time.
  fShownCtxActions = ShowCtxActionsOption();
  fCtxActionsMarket = MainMarket();
  IRvsBrowseContext* context = BrowseContext();
  TRvsActionItems* items = context != nullptr ? context->GetItems() : nullptr;
  TRvsTable* table = Table();
  const bool checkMarks =
      table != nullptr && table->Columns()->FindColumn(kCheckMarkColumn) != nullptr;
  // Also done before the early return: the submenu depends on the table's columns and not on
  // whether the context offers actions.
  CheckMarkMenu->menuAction()->setVisible(checkMarks);
  CheckMarkMenu->menuAction()->setEnabled(checkMarks);
  if (items == nullptr)
    return;
  // Two passes are needed. The default can only be picked with all entries known, and the items
  // are created afterwards with that choice at hand.
  std::vector<TCtxActionEntry> entries;
  for (int i = 0; i < items->Count(); ++i) {
    const TRvsActionItem* item = items->Items(i);
    TCtxActionEntry entry;
    TContainedAction* action = item->Action();
    TCustomAction* custom = action != nullptr ? action->AsCustomAction() : nullptr;
    // An entry without an action stands for a separator. One whose action is not a TCustomAction
    // has an action but is not shown, so it yields neither an item nor a separator.
    entry.HasAction = action != nullptr;
    entry.Shown = custom != nullptr && CtxActionShown(custom->Name());
    entry.Visible = custom != nullptr && custom->Visible();
    entry.IsDefault = item->Options().Contains(aoDefault);
    entries.push_back(entry);
  }
  const int defaultIndex = DefaultCtxActionIndex(entries);
  // The item that is first after the old context actions were removed is the anchor for the new
  // ones. Null makes insertAction append.
  QAction* before = ContentMenu->actions().isEmpty() ? nullptr : ContentMenu->actions().first();
  // Running backwards, each item is inserted before the one made just before it. For A, separator,
  // B the menu receives B, then the separator above it, then A on top, and so ends in the
  // context's order; prepend gives fCtxActionItems the same order.
  for (int i = items->Count() - 1; i >= 0; --i) {
    const TRvsActionItem* item = items->Items(i);
    QAction* menuItem = nullptr;
    if (!entries[size_t(i)].HasAction) {
      menuItem = new QAction(ContentMenu);
      menuItem->setSeparator(true);
    } else if (entries[size_t(i)].Shown) {
      menuItem =
          ActionLink::CreateAction(item->Action()->AsCustomAction(), ContentMenu, ActionImages());
      if (item->Options().Contains(aoNoImage))
        menuItem->setIcon(QIcon());
      // The flag is kept on the menu item itself, because ContentMenuPopup and RunDefaultAction
      // have only the item at hand and not the context's action item.
      menuItem->setProperty("requireRecord", item->Options().Contains(aoRequireRecord));
      // Reached only for an entry that is shown. If the chosen default has no menu item, both
      // default pointers stay null and nothing is in bold.
      if (i == defaultIndex) {
        QFont bold = menuItem->font();
        bold.setBold(true);
        menuItem->setFont(bold);
        fDefaultContentMenuItem = menuItem;
        // Kept apart from the current default, so that SaveDefaultAction can tell a changed
        // default from the designated one and LoadDefaultAction can return to it.
        fDesignDefaultAction = item->Action();
      }
    }
    if (menuItem == nullptr)
      continue;
    ContentMenu->insertAction(before, menuItem);
    before = menuItem;
    fCtxActionItems.prepend(menuItem);
  }
}

TContainedAction* TfrBaseBrowse::DefaultAction() const {
  const ActionLink* link =
      fDefaultContentMenuItem != nullptr ? ActionLink::Of(fDefaultContentMenuItem) : nullptr;
  return link != nullptr ? link->CustomAction() : nullptr;
}

// --- Opening the menus ----------------------------------------------------------------------

void TfrBaseBrowse::PopupContentMenu(const QPoint& globalPos) {
  ContentMenu->popup(globalPos);
}

void TfrBaseBrowse::PopupHeaderMenu(int col, const QPoint& globalPos) {
  // Must be set before the menu opens: HeaderMenuPopup runs as it opens and reads the column to
  // decide what is enabled and checked.
  TargetColumn = col;
  HeaderMenu->popup(globalPos);
}

bool TfrBaseBrowse::GridContextMenu(QObject* watched, QContextMenuEvent* event) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // A menu key has no mouse position to go by, so the content menu opens at the lower left
    // corner of the focused cell, even if the mouse is over the header.
    const TRect cell = grid.GetActualCellBounds(grid.Current());
    PopupContentMenu(Grid->viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom)));
    return true;
  }
  // An event from the viewport already has viewport coordinates, while one from the grid widget
  // has that widget's own and is mapped. The cell lookup below needs the former.
  const QPoint local =
      watched == Grid->viewport() ? event->pos() : Grid->viewport()->mapFrom(Grid, event->pos());
  const TPoint point{local.x(), local.y()};
  // Lead is where the rows begin. With a Lead of 20, a click at y = 12 opens the header menu and
  // one at y = 25 the content menu.
  if (point.Y < grid.RowAxis().Lead) {
    const TPoint cell = grid.GetCellAtPoint(point);
    PopupHeaderMenu(cell.X >= 0 && cell.X < grid.ColCount() ? cell.X : -1, event->globalPos());
    return true;
  }
  PopupContentMenu(event->globalPos());
  return true;
}

void TfrBaseBrowse::ContentMenuPopup() {
  const TCustomRvsGrid& grid = Grid->DataGrid();
  // The focus can be outside the rows, for example in an empty table, so both ends are tested.
  // RunDefaultAction calls this method too, without any menu opening, and relies on the enabled
  // states it sets.
  const bool hasRow = grid.Current().Y >= 0 && grid.Current().Y < grid.RowCount();
  for (QAction* item : fCtxActionItems) {
    const ActionLink* link = ActionLink::Of(item);
    // Only items that need a record are set here. The others are passed over, and this method
    // leaves their state alone.
    if (link == nullptr || !item->property("requireRecord").toBool())
      continue;
    TCustomAction* action = link->CustomAction();
    // The action is updated first, so that the two values passed on the next line are the present
    // ones and not those of the last update.
    action->Update();
    item->setEnabled(RequireRecordItemEnabled(action->Enabled(), action->Visible(), hasRow));
  }
  IRvsBrowseContext* context = BrowseContext();
  TRvsFilter* filter = context != nullptr ? context->GetFilter() : nullptr;
  // Copying and the column filter need a focused column as well as a row. The search below asks
  // only for a row.
  const bool cellShown = hasRow && grid.Current().X >= 0 && grid.Current().X < grid.ColCount();
  miCopy->setEnabled(cellShown);
  miCopy->setIcon(CommandPicture(kCopyPicture));
  CheckMarkMenu->setIcon(CommandPicture(kCheckMarkPicture));
  FilterBuilder->setIcon(CommandPicture(kFilterBuilderPicture));
  if (FilterColumn != nullptr)
    FilterColumn->setIcon(CommandPicture(kFilterColumnPicture));
  FilterSave->setIcon(CommandPicture(kSavePicture));
  FindMenu->setEnabled(hasRow);
  // The visibility was decided by RebuildContextActions from the table's columns. A table without
  // check marks therefore keeps the submenu disabled even with a row in focus.
  CheckMarkMenu->menuAction()->setEnabled(hasRow && CheckMarkMenu->menuAction()->isVisible());
  const bool filters = context != nullptr && !context->GetOptions().Contains(boNoFilters);
  FilterBuilder->setEnabled(filters && filter != nullptr && Table() != nullptr);
  // A window without column filters has taken the item away.
  if (FilterColumn != nullptr)
    FilterColumn->setEnabled(filters && filter != nullptr && cellShown && CanFilter(nullptr));
  // A filter without conditions has nothing to switch on or off, nor to save, so both commands
  // depend on the number of parameters.
  FilterActive->setEnabled(filter != nullptr && filter->Params()->Count() > 0);
  // Qt flips the check mark by itself when the item is chosen. Reading it from the filter at each
  // opening keeps it right when the filter was changed elsewhere.
  FilterActive->setChecked(filter != nullptr && filter->Active());
  FilterSave->setEnabled(filter != nullptr && filter->Params()->Count() > 0);
}

void TfrBaseBrowse::HeaderMenuPopup() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  TRvsGridColumn* column = TargetColumn >= 0 && TargetColumn < grid.ColCount()
                               ? grid.ColumnByCell(TargetColumn)
                               : nullptr;
  IRvsBrowseContext* context = BrowseContext();
  // The state of the grid, column and context is gathered into plain values, HeaderMenuStateOf
  // decides from them alone, and the lines after it only carry the answer over to the items.
  THeaderMenuInput input;
  input.OverColumn = column != nullptr;
  input.SortMode = column != nullptr ? column->SortMode() : 0;
  input.HideSort = Has(grid.Options(), vgoHideSort);
  input.GridColumns = grid.ColCount();
  // A grid column may have no table column bound to it. Without the middle test CanFilter would
  // receive null and answer for the focused column, not for the one under the mouse.
  input.CanFilter =
      column != nullptr && column->Binding() != nullptr && CanFilter(column->Binding());
  input.NoFilters = context != nullptr && context->GetOptions().Contains(boNoFilters);
  input.FitWidth = Has(grid.Options(), vgoFitWidth);
  input.WordWrap = grid.Header().HasOption(vhoWordWrap);
  input.TinySize = grid.Header().HasOption(vhoTinySize);
  const THeaderMenuState state = HeaderMenuStateOf(input);
  SortAscending->setChecked(state.AscendingChecked);
  SortDescending->setChecked(state.DescendingChecked);
  SortAscending->setEnabled(state.AscendingEnabled);
  SortDescending->setEnabled(state.AscendingEnabled);
  SortNothing->setEnabled(state.NothingEnabled);
  ColumnRemove->setEnabled(state.RemoveEnabled);
  HeaderColumnFilter->setEnabled(state.ColumnFilterEnabled);
  ColumnsFitAll->setChecked(state.FitAllChecked);
  HeaderWrap->setChecked(state.WrapChecked);
  HeaderCollapse->setChecked(state.CollapseChecked);
}

// --- Header commands ------------------------------------------------------------------------

void TfrBaseBrowse::SortHeaderClick(int item) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  // TargetColumn keeps its value after the menu has closed, and the number of columns can change
  // in the meantime, so the range is tested again when the command runs.
  if (Grid->View() == nullptr || TargetColumn < 0 || TargetColumn >= grid.ColCount())
    return;
  TRvsGridColumn* column = grid.ColumnByCell(TargetColumn);
  if (column == nullptr)
    return;
  // The order goes through ApplyOrder as text built from the chosen item and the column's mapping.
  // The header is repainted afterwards, since it is what shows the sort mark.
  ApplyOrder(SortItemOrder(TSortItem(item), column->Mapping()));
  Grid->RepaintHeader();
}

void TfrBaseBrowse::ColumnRemoveClick() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  // The last column shown cannot be hidden.
  if (TargetColumn < 0 || TargetColumn >= grid.ColCount() || grid.ColCount() <= 1)
    return;
  TRvsGridColumn* column = grid.ColumnByCell(TargetColumn);
  // Only the visible bit is cleared. The column stays in the grid's collection with its other
  // options and can be shown again.
  if (column != nullptr)
    column->SetOptions(column->Options() & ~ColumnOptionBit(vcoVisible));
}

void TfrBaseBrowse::ColumnAdjustClick() {
  // Qt keeps override cursors on a stack, so this call needs exactly one matching restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Grid->DataGrid().OptimizeColumns();
  QApplication::restoreOverrideCursor();
}

void TfrBaseBrowse::ToggleGridOption(int option) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  // Exclusive or flips this one bit and keeps the rest: options 0101 with the bit 0100 become
  // 0001, and a second call gives 0101 again. The item's check mark is read back from the grid at
  // the next opening.
  grid.SetOptions(grid.Options() ^ GridOptionBit(TVornGridOption(option)));
}

void TfrBaseBrowse::ToggleHeaderOption(int option) {
  TVornGridHeader& header = Grid->DataGrid().Header();
  header.SetOptions(header.Options() ^ HeaderOptionBit(TVornHeaderOption(option)));
}

// --- Filters ----------------------------------------------------------------------------------

bool TfrBaseBrowse::ColumnTestedByUserFilter(const QString& name) const {
  IRvsBrowseContext* context = BrowseContext();
  const TRvsFilter* filter = context != nullptr ? context->GetFilter() : nullptr;
  // An inactive filter tests no column, even if it holds a condition on it, so switching the
  // filter off also clears the marks on the header's combos.
  return filter != nullptr && filter->Active() && filter->Params()->Find(name) != nullptr;
}

void TfrBaseBrowse::ShowFieldFilter(TPoint cell) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  if (cell.X < 0 || cell.X >= grid.ColCount())
    return;
  TRvsGridColumn* gridColumn = grid.ColumnByCell(cell.X);
  TRvsColumn* column = gridColumn != nullptr ? gridColumn->Binding() : nullptr;
  if (column == nullptr)
    return;
  // A reference column is filtered by the field it refers to. The replacement comes before the
  // CanFilter test, so the test, the value and the dialog all concern the same column.
  if (column->IsReference() && column->SourceField() != nullptr)
    column = column->SourceField();
  if (!CanFilter(column)) {
    TaskMessageDlg(tr("Cannot filter by %1").arg(column->DisplayLabel()), zoWarning, {mrOk});
    return;
  }
  // Stays empty when the row is outside the grid, as with the header menu over an empty table; the
  // filter then opens without a value to start from.
  Variant value;
  if (TRvsRecord* row = cell.Y >= 0 && cell.Y < grid.RowCount() ? grid.RecordOf(cell.Y) : nullptr)
    value = RecordParamValue(row, column);
  // Row -1 is the header cell of the column. The dialog is anchored to it in screen coordinates:
  // for a header cell 80 wide and 20 high whose corner maps to (600, 300), the rectangle is 600,
  // 300, 680, 320.
  const TRect header = grid.GetActualCellBounds(TPoint{cell.X, -1});
  const QPoint topLeft = Grid->viewport()->mapToGlobal(QPoint(header.Left, header.Top));
  const TRect anchor{topLeft.x(), topLeft.y(), topLeft.x() + header.Width(),
                     topLeft.y() + header.Bottom - header.Top};
  // The callback may run after this method has returned and even after the window was closed. The
  // QPointer turns null when the window is deleted, which the callback tests first.
  const QPointer<TfrBaseBrowse> self(this);
  TFilterDialogRegistry::ShowFieldFilter(
      fFilterTarget.get(), column, anchor, value, [self](int result) {
        if (self.isNull())
          return;
        // These two results may have changed the conditions, so the combo marks in the header are
        // drawn again. For mrYes the table filter is requested by a posted message and not called
        // here, so that this callback can return and the column filter can finish closing first.
        if (result == mrOk || result == mrAbort)
          self->Grid->RepaintHeader();
        else if (result == mrYes)
          PostMessage(self.data(), kShowTableFilterMessage, 0, 0);
      });
}

void TfrBaseBrowse::ShowTableFilter() {
  bool changed = false;
  // `changed` is filled by the call on its left, so the order of the two operands matters. It
  // concerns the saved filters; a dialog that altered only this window's filter does not touch the
  // other windows' menus.
  if (TFilterDialogRegistry::ShowTableFilter(fFilterTarget.get(), changed) && changed)
    UpdateAllPopups(LayoutCode(), 4);
}

void TfrBaseBrowse::ResetFieldFilter(TPoint cell) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetFilter() == nullptr || cell.X < 0 ||
      cell.X >= grid.ColCount())
    return;
  TRvsGridColumn* gridColumn = grid.ColumnByCell(cell.X);
  TRvsColumn* column = gridColumn != nullptr ? gridColumn->Binding() : nullptr;
  if (column == nullptr)
    return;
  // The same replacement as in ShowFieldFilter. The condition was stored under the source field's
  // name and would not be found under the reference column's.
  if (column->IsReference() && column->SourceField() != nullptr)
    column = column->SourceField();
  // The header is repainted only when a condition was really dropped. A column that cannot be
  // filtered is passed over without the warning that ShowFieldFilter gives.
  if (CanFilter(column) && ResetColumnFilter(*context->GetFilter(), column->Name()))
    Grid->RepaintHeader();
}

// --- Search, check marks, keys -------------------------------------------------------------

void TfrBaseBrowse::ColumnSearch(const QString& firstChar) {
  // The searcher is made at the first search and kept for later ones. The context's
  // boSearchContains is therefore read once, and a later change of it does not reach an existing
  // searcher.
  if (!fSearcher) {
    IRvsBrowseContext* context = BrowseContext();
    const bool contains = context != nullptr && context->GetOptions().Contains(boSearchContains);
    fSearcher = std::make_unique<TBrowseSearch>(*Grid, !contains);
  }
  fSearcher->Start(firstChar);
}

void TfrBaseBrowse::ShowCheckMarkColumn() {
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  TRvsGridColumn* column = columns.Find(kCheckMarkColumn + QStringLiteral(".TEXT"));
  // A column that is already visible keeps the place and width the user gave it.
  if (column == nullptr || column->HasOption(vcoVisible))
    return;
  TRvsGridColumn* focused = Grid->DataGrid().ColumnByCell(Grid->DataGrid().Current().X);
  // Index is the position in the collection, hidden columns included, and so can differ from the
  // display cell: with one hidden column at the front, display cell 2 is index 3. Without a
  // focused column the check marks go to the front.
  const int position = focused != nullptr ? focused->Index() : 0;
  column->SetIndex(position);
  column->SetOptions(column->Options() | ColumnOptionBit(vcoVisible) | ColumnOptionBit(vcoFixed));
  column->SetWidth(kCheckMarkWidth);
}

bool TfrBaseBrowse::GridShortCut(int key, Qt::KeyboardModifiers modifiers) {
  // Control must be the only modifier, apart from the keypad flag, which is masked out.
  // Ctrl+Shift+W is left to others.
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
    return false;
  if (key == Qt::Key_W) {
    // Goes through the menu's action, so the key and the menu command share one handler.
    ColumnAdjust->trigger();
    return true;
  }
  if (key == Qt::Key_H) {
    ResetFieldFilter(Grid->DataGrid().Current());
    return true;
  }
  return false;
}

bool TfrBaseBrowse::GridKeyPress(const QKeyEvent& key) {
  if ((key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != 0)
    return false;
  const QString text = key.text();
  const TCustomRvsGrid& grid = Grid->DataGrid();
  // Arrow and function keys give no text, and a space is excluded on its own because isPrint
  // accepts it. Shift+A arrives as "A" and starts the search; F5 or a space on the same row does
  // not.
  if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace() || grid.Current().Y < 0 ||
      grid.Current().Y >= grid.RowCount())
    return false;
  ColumnSearch(text);
  // True tells the caller that the key is taken; its character is already in the find box.
  return true;
}

void TfrBaseBrowse::RunDefaultAction() {
  QAction* item = fDefaultContentMenuItem;
  const ActionLink* link = item != nullptr ? ActionLink::Of(item) : nullptr;
  TCustomAction* action = link != nullptr ? link->CustomAction() : nullptr;
  if (action == nullptr)
    return;
  // No menu has to be open for Enter or a double click, so the items' states may be old. This
  // brings those that need a record up to date, their actions included, which is why only the
  // other kind is updated below.
  ContentMenuPopup();
  const bool requireRecord = item->property("requireRecord").toBool();
  if (!requireRecord)
    action->Update();
  // DefaultActionRuns gets both the action's own state and the menu item's. The item's state
  // carries the test for a focused row made in ContentMenuPopup.
  if (DefaultActionRuns(requireRecord, action->Enabled(), action->Visible(), item->isEnabled()))
    ExecuteAction(*action);
}

void TfrBaseBrowse::WireGridEvents() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  // Looks the column up anew at each call, so the handlers below stay right after columns were
  // moved, hidden or rebuilt. Null for a cell without column or a column without binding.
  const auto bindingOf = [this](int col) -> TRvsColumn* {
    TRvsGridColumn* column = Grid->DataGrid().ColumnByCell(col);
    return column != nullptr ? column->Binding() : nullptr;
  };
  grid.OnCanColCombo = [this, bindingOf](TCustomVornGrid&, int col, bool& allow) {
    TRvsColumn* column = bindingOf(col);
    allow = column != nullptr && CanFilter(column);
  };
  grid.OnColComboActive = [this, bindingOf](TCustomVornGrid&, int col, bool& allow) {
    TRvsColumn* column = bindingOf(col);
    allow = column != nullptr && ColumnTestedByUserFilter(column->Name());
  };
  grid.OnColumnCombo = [this](TCustomVornGrid& sender, int col) {
    const int row = sender.Current().Y;
    // The focus moves to the column being filtered and keeps its row. Without a focused row it
    // stays where it is, and the filter opens with no value.
    if (row >= 0 && row < sender.RowCount())
      sender.MoveFocusTo(TPoint{col, row}, true, 0);
    ShowFieldFilter(TPoint{col, row});
  };
  grid.OnClickCell = [this](TCustomVornGrid&, TPoint cell) {
    // The grid sorted itself on a header click: the window's order follows.
    IRvsBrowseContext* context = BrowseContext();
    if (cell.Y < 0 && context != nullptr && Grid->View() != nullptr)
      context->SetOrder(Grid->View()->OrderBy());
  };
  grid.OnColumnMoved = [this](TCustomVornGrid&, int col) { GridColumnMoved(col); };
}

void TfrBaseBrowse::GridColumnMoved(int col) {
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  if (col < 0 || col >= columns.Count())
    return;
  // Counts only fixed columns that are visible, since hidden ones take no place in the fixed
  // block. The moved column is included if it was fixed before the move.
  int fixedCount = 0;
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible) && columns.Items(i)->HasOption(vcoFixed))
      ++fixedCount;
  // `col` is used here as an index into the collection, as the range test above also assumes, and
  // not as a display cell.
  TRvsGridColumn* column = columns.Items(col);
  const bool wasFixed = column->HasOption(vcoFixed);
  // The option is flipped only if the new state differs from the old one, so the exclusive or
  // always ends in the state that FixedAfterColumnMove returned.
  if (FixColumns && FixedAfterColumnMove(wasFixed, col, fixedCount) != wasFixed)
    column->SetOptions(column->Options() ^ ColumnOptionBit(vcoFixed));
  // The context's order is applied again after every move, whether or not the column's fixed state
  // changed.
  IRvsBrowseContext* context = BrowseContext();
  if (context != nullptr)
    ApplyOrder(context->GetOrder());
}

void TfrBaseBrowse::SetDefaultAction(TContainedAction* action) {
  if (action == nullptr || !DefaultActionCustomizable())
    return;
  // The action must be among the items built last. One that is not found leaves the previous
  // default in force and in bold.
  for (QAction* item : fCtxActionItems) {
    const ActionLink* link = ActionLink::Of(item);
    if (link == nullptr || link->CustomAction() != action)
      continue;
    // The old item loses its bold type before the new one gets it. In the other order, choosing
    // the present default again would leave it plain.
    if (fDefaultContentMenuItem != nullptr) {
      QFont plain = fDefaultContentMenuItem->font();
      plain.setBold(false);
      fDefaultContentMenuItem->setFont(plain);
    }
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    fDefaultContentMenuItem = item;
    return;
  }
}

void TfrBaseBrowse::ClearDefaultAction() {
  if (fDefaultContentMenuItem == nullptr)
    return;
  QFont plain = fDefaultContentMenuItem->font();
  plain.setBold(false);
  fDefaultContentMenuItem->setFont(plain);
  fDefaultContentMenuItem = nullptr;
}

void TfrBaseBrowse::SaveDefaultAction(TXmlNode node) const {
  const QString element = QStringLiteral("ContextMenu");
  TContainedAction* present = DefaultAction();
  // Three cases are told apart in the layout: the designated default writes no element, another
  // action writes its name, and a default taken away writes an empty name. An element left by an
  // earlier save has to be removed here, or LoadDefaultAction would bring the old choice back.
  if (!DefaultActionCustomizable() || present == fDesignDefaultAction) {
    const TXmlNode old = node.Child(element);
    if (!old.IsNull())
      node.RemoveChild(old);
    return;
  }
  // Null here means that the default was cleared although the context designates one, which the
  // empty attribute records.
  const TCustomAction* custom = present != nullptr ? present->AsCustomAction() : nullptr;
  node.NeedChild(element).SetAttribute(QStringLiteral("DefaultAction"),
                                       custom != nullptr ? custom->Name() : QString());
}

void TfrBaseBrowse::LoadDefaultAction(const TXmlNode& node) {
  if (!DefaultActionCustomizable())
    return;
  // The names are looked up among the present context-action items, so RebuildContextActions must
  // have run for the window's context before this method.
  const TXmlNode element = node.Child(QStringLiteral("ContextMenu"));
  const QString attribute = QStringLiteral("DefaultAction");
  if (element.IsNull() || !element.HasAttribute(attribute)) {
    // A layout without the attribute stands for the designated default. If the context designates
    // none, the call does nothing.
    SetDefaultAction(fDesignDefaultAction);
    return;
  }
  const QString name = element.Attribute(attribute);
  // Written for a window whose default was taken away: none again.
  if (name.isEmpty()) {
    ClearDefaultAction();
    return;
  }
  for (QAction* item : fCtxActionItems) {
    const ActionLink* link = ActionLink::Of(item);
    TCustomAction* action = link != nullptr ? link->CustomAction() : nullptr;
    // Names are compared without regard to case. If no item bears the stored name, for example
    // because the action is not shown now, the loop ends and the current default stays.
    if (action != nullptr && action->Name().compare(name, Qt::CaseInsensitive) == 0) {
      SetDefaultAction(action);
      return;
    }
  }
}
