/*
 * Builds the options dialog as a set of tab pages, fills it from a TSetupEnvironment and writes
 * the edited values back when it is accepted. SetupEnvironmentOf gathers settings, access rights
 * and callbacks from the main window, so the dialog mostly works on what it is handed. The
 * constructor creates the controls, the first showEvent runs LoadSettings, and done runs
 * SaveSettings before closing. Connection profiles and title constants are edited in working
 * copies that reach the settings in SaveSettings. The page, scheme and style in view at closing
 * are kept in function-local statics, where the next dialog of the same run finds them.
 */
#include "Core/Setup/zoBaseSetupDialog.h"

#include "Base/JdqExport.h"
#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Logon/zoConnectionDialog.h"
#include "Core/Logon/zoConnectionFrame.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Core/Setup/zoColorBoxFrame.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// ---- Remembered state

QString& SetupPageName() {
  // The static outlives the dialog: done stores the object name of the page in front, and
  // LoadSettings returns to it if that page is still shown. While it is empty LoadSettings leaves
  // the current tab alone.
  static QString name;
  return name;
}

QString& SetupSessionID() {
  // A request for one opening: LoadSettings brings the tab of the session with this ID to the
  // front, and done clears it, so the next dialog does not jump there again.
  static QString id;
  return id;
}

int& SetupSchemeIndex() {
  // Row in the scheme list. LoadSettings checks it against the current number of schemes, so a
  // value from a longer list, or -1 from an empty one, is ignored.
  static int index = 0;
  return index;
}

int& SetupStyleIndex() {
  // Row in the style editor's item list, taken by done from the editor and bounds-checked by
  // LoadSettings before use.
  static int index = 0;
  return index;
}

// ---- Unit routines

void SetCheckIfVisible(QCheckBox* box, bool value) {
  // The test is for enabled, not visible. A disabled box keeps the state it had, so LoadSettings
  // has to set the values before it applies the access rights that disable boxes.
  if (box->isEnabled())
    box->setChecked(value);
}

bool GetCheckIfVisible(const QCheckBox* box, bool def) {
  // Counterpart of SetCheckIfVisible for saving: a disabled box answers with def. Passing the
  // stored option as def leaves a setting untouched when the user had no right to change it.
  return box->isEnabled() ? box->isChecked() : def;
}

QTreeWidgetItem* TreeNodeByIndex(QTreeWidget* grid, int index) {
  // An index outside the top-level rows gives null instead of reaching the tree, so callers can
  // pass one past the end and test the result.
  return index >= 0 && index < grid->topLevelItemCount() ? grid->topLevelItem(index) : nullptr;
}

int FirstSelectedIndex(QTreeWidget* grid) {
  // The scan goes from the top and gives -1 when nothing is selected, unlike LastSelectedIndex,
  // which then gives the row count.
  for (int i = 0; i < grid->topLevelItemCount(); ++i)
    if (grid->topLevelItem(i)->isSelected())
      return i;
  return -1;
}

int LastSelectedIndex(QTreeWidget* grid) {
  // With nothing selected the result is the row count, one past the last row. A caller must not
  // take it for an existing row without checking.
  for (int i = grid->topLevelItemCount() - 1; i >= 0; --i)
    if (grid->topLevelItem(i)->isSelected())
      return i;
  return grid->topLevelItemCount();
}

void DeleteSelectedRows(QTreeWidget* grid) {
  if (grid->topLevelItemCount() == 0)
    return;
  // The first selected row is noted before deletion, because the new selection is placed where the
  // deleted block began.
  int index = FirstSelectedIndex(grid);
  if (index < 0)
    index = grid->topLevelItemCount();
  // selectedItems returns a list by value, so deleting items while walking it does not disturb the
  // loop. Deleting a QTreeWidgetItem also takes it out of its tree.
  for (QTreeWidgetItem* item : grid->selectedItems())
    delete item;
  if (grid->topLevelItemCount() == 0)
    return;
  // The index is capped to the last remaining row. With five rows and rows 1 and 2 deleted, index
  // 1 is the former row 3; with rows 3 and 4 deleted, index 3 is capped to 2. If nothing was
  // selected, the last row gets selected.
  QTreeWidgetItem* node = TreeNodeByIndex(grid, std::min(index, grid->topLevelItemCount() - 1));
  grid->setCurrentItem(node);
  node->setSelected(true);
}

void SelectNodeRange(QTreeWidget* grid, int fromIndex, int toIndex) {
  // The range is half-open: fromIndex is selected, toIndex is not. Indexes without a row are
  // skipped.
  grid->clearSelection();
  for (int i = fromIndex; i < toIndex; ++i)
    if (QTreeWidgetItem* node = TreeNodeByIndex(grid, i))
      node->setSelected(true);
  // The row after the range is scrolled to first and the first row of the range last, so when both
  // do not fit in the view the start of the range wins.
  if (QTreeWidgetItem* node = TreeNodeByIndex(grid, toIndex))
    grid->scrollToItem(node);
  if (QTreeWidgetItem* node = TreeNodeByIndex(grid, fromIndex))
    grid->scrollToItem(node);
}

// ---- The main window's environment

TSetupEnvironment SetupEnvironmentOf(TfmBaseMain& main, const QStringList& arguments) {
  TSetupEnvironment environment;
  // The pointers taken from here and from the main window are borrowed; the environment owns none
  // of them and must not outlive their owners.
  TKQSettingsManager* settings = KQSettings();
  environment.Globals = settings->Globals();
  environment.Profile = settings->Profile();
  environment.MDIManager = main.MDIManager();
  // The order of this vector becomes the order of the scheme list, and SchemeChanged uses the
  // list's row as an index into it.
  for (const auto& [name, scheme] : main.ColorSchemes().Registered())
    environment.Schemes.push_back(scheme);
  const TAccessManager& access = AccessManager();
  // Without a role the three rights below are false and MemberOf is not even asked, because &&
  // stops at the first false operand.
  const bool role = !access.UserRoleSafe().isEmpty();
  environment.TransactionsAllowed = role && access.MemberOf(QStringLiteral("TransactionsAllowed"));
  environment.ClassicTableMenu = role && access.MemberOf(QStringLiteral("ClassicTableMenu"));
  environment.Traders = role && access.MemberOf(QStringLiteral("Traders"));
  environment.IsAdministrator = main.IsAdministrator();
  environment.AdminMightTrade = main.AdministratorMightTrade();
  // Without a session or its principal the field keeps its default. Otherwise the session decides
  // whether the gateway delay option can appear.
  if (TUlsoManager* ulso = main.Ulso(); ulso && ulso->Principal())
    environment.CanGWSlowdown = ulso->Principal()->SystemDateTime().CanGWSlowdown();
  environment.TestBuild = IsTestVersion();
  // The first argument is skipped as the program's own name, so it cannot be taken for a switch.
  environment.NoSaveCache = HasCommandLineSwitch(arguments.mid(1), u"nosavecache");
  environment.Languages = Translator().Enumerate();
  // The hot keys of the window's menu, reset to the manager's default map.
  environment.CreateKeyMapEditor = [](QWidget* parent) -> QWidget* {
    auto* editor = new TfrKeyMapEditor(parent);
    editor->setObjectName(QStringLiteral("KeyMapEditor"));
    return editor;
  };
  // The lambda holds the main window by reference, as SaveKeyMap below does, so both callbacks may
  // be called only while that window exists.
  environment.LoadKeyMap = [&main](QWidget* widget) {
    auto* editor = qobject_cast<TfrKeyMapEditor*>(widget);
    TKeyMapManager* manager = main.KeyMapManager();
    // qobject_cast gives null for another kind of widget, and the window may have no key map
    // manager; in both cases nothing is loaded.
    if (!editor || !manager)
      return;
    // The editor receives the address of the manager's own map, not a copy made here, so the
    // manager has to stay alive while the editor uses it.
    editor->SetDefaults(&manager->DefaultMap());
    editor->SetMainMenu(main.ActionCatalogue());
  };
  environment.SaveKeyMap = [&main](QWidget* widget) {
    auto* editor = qobject_cast<TfrKeyMapEditor*>(widget);
    TKeyMapManager* manager = main.KeyMapManager();
    // An unmodified editor is left alone, so accepting the dialog without touching the hot keys
    // causes no save and no reload.
    if (!editor || !manager || !editor->Modified())
      return;
    // The editor saves first and the manager reloads afterwards; in the other order the manager
    // would reload before the new keys were stored.
    editor->Save();
    manager->ReloadFromMenu();
  };
  TStringList versions;
  // The order of this list matters: LoadSettings falls back to its last entry when the profile's
  // version is not found.
  LoadCompatibilityVersions(versions);
  for (int i = 0; i < versions.Count(); ++i)
    environment.JdqVersions << versions.Strings(i);
  return environment;
}

// ---- TdlgBaseSetup

namespace {

// Name of the dynamic property in which AddPage keeps a page's tag. PageVisibility shows pages
// with tag 0 only when user options are shown; a nonzero tag lifts that condition.
constexpr char kTag[] = "tt.setupTag";

// Lays the widgets out left to right in a new container. The callers pass controls made without a
// parent; setParent hands them to the row, which then owns them. The closing stretch keeps them
// packed to the left.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* widget : widgets) {
    widget->setParent(row);
    layout->addWidget(widget);
  }
  layout->addStretch(1);
  return row;
}

QLabel* Label(const char* name, const QString& text) {
  // Created without a parent, so the caller has to put it into a row or a layout, which takes
  // ownership. The same holds for NumberEdit.
  auto* label = new QLabel(text);
  label->setObjectName(QLatin1String(name));
  return label;
}

QLineEdit* NumberEdit(const char* name, int maxLength) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  // The length limit is the sole restriction set here: no validator is attached, so other
  // characters can be typed and the reading code has to cope with them.
  edit->setMaxLength(maxLength);
  edit->setFixedWidth(60);
  return edit;
}

// One decimal where the edit's three characters hold it ("0.2" .. "9.9"), whole seconds
// above.
QString FormatRefresh(double value) {
  // The limit is 9.95 because one decimal could round up to the four characters of "10.0" from
  // there. So 9.94 gives "9.9", while 9.95 gives "10".
  return QString::number(value, 'f', value < 9.95 ? 1 : 0);
}

} // namespace

// Creates the controls with no stored values in them; those come with the first show. The order of
// the Build calls is the order of the tabs.
TdlgBaseSetup::TdlgBaseSetup(TSetupEnvironment environment, QWidget* parent)
    : TdlgBaseOkCancel(parent), fEnvironment(std::move(environment)) {
  setObjectName(QStringLiteral("dlgBaseSetup"));
  setWindowTitle(tr("Options"));
  resize(640, 520);
  // The user edits this copy, so cancelling the dialog leaves the real connections as they were.
  // Without Globals there is no copy, and the profile handlers return at once.
  if (fEnvironment.Globals)
    fConnectionsCopy = fEnvironment.Globals->Connections().EditingCopy();
  fPages = new QTabWidget(this);
  fPages->setObjectName(QStringLiteral("pcSetup"));
  fPages->setGeometry(8, 8, 624, 462);
  BuildGeneralPage();
  BuildToolsPage();
  BuildViewPage();
  BuildActionsPage();
  BuildAdvancedPage();
  BuildTablesPage();
  BuildSignalsPage();
  BuildKeyboardPage();
  // This has to follow BuildViewPage, which creates the list. One entry per scheme, in the same
  // order, keeps list rows and vector indexes equal, as SchemeChanged requires.
  for (TTarvoCustomScheme* scheme : fEnvironment.Schemes)
    fSchemes->addItem(scheme->Caption());
  if (fSchemes->count() > 0)
    fSchemes->setCurrentIndex(0);
}

TdlgBaseSetup::~TdlgBaseSetup() = default;

// Creates a page with an empty vertical layout and appends it as a tab. The Build methods cast
// page->layout() to QVBoxLayout without a check, so the layout type must stay as it is.
QWidget* TdlgBaseSetup::AddPage(const QString& name, const QString& caption, int tag) {
  auto* page = new QWidget(fPages);
  page->setObjectName(name);
  page->setProperty(kTag, tag);
  // The page's title is its caption as the pack gives it; Localize puts it on the tab.
  page->setWindowTitle(caption);
  new QVBoxLayout(page);
  fPages->addTab(page, caption);
  return page;
}

void TdlgBaseSetup::Localize() {
  // The base runs first because the loop copies the page titles onto the tabs; copying earlier
  // would miss titles changed by the base. Pages without a title keep their tab text.
  TdlgBaseOkCancel::Localize();
  for (int i = 0; i < fPages->count(); ++i)
    if (!fPages->widget(i)->windowTitle().isEmpty())
      fPages->setTabText(i, fPages->widget(i)->windowTitle());
}

// Appends a widget to a column but keeps a trailing stretch at the end. With four items of which
// the last is a spacer, the widget goes in at index 3; without a spacer it goes in at 4. A parent
// without a box layout is left unchanged.
void TdlgBaseSetup::AddToColumn(QWidget* parent, QWidget* widget) {
  auto* column = qobject_cast<QBoxLayout*>(parent->layout());
  if (!column)
    return;
  const int count = column->count();
  const bool stretched = count > 0 && column->itemAt(count - 1)->spacerItem() != nullptr;
  column->insertWidget(stretched ? count - 1 : count, widget);
}

// The object name is the key by which Check later finds the box, and callers use that result
// without a null test. Renaming a box here means renaming it in the loading, saving and enabling
// code too.
QCheckBox* TdlgBaseSetup::NewCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  AddToColumn(parent, box);
  return box;
}

QGroupBox* TdlgBaseSetup::NewGroup(QWidget* parent, const char* name, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QLatin1String(name));
  // The group gets its own column, so NewCheck can take the group as parent in the same way as a
  // page.
  new QVBoxLayout(group);
  AddToColumn(parent, group);
  return group;
}

void TdlgBaseSetup::BuildGeneralPage() {
  // Tag 1 keeps this page available when no user options are shown, since connections have to be
  // set up before anyone logs on.
  QWidget* page = AddPage(QStringLiteral("GeneralPage"), tr("Connection"), 1);
  fProfile = new QComboBox;
  fProfile->setObjectName(QStringLiteral("cbProfile"));
  fProfile->setMaxVisibleItems(30);
  fProfile->setMinimumWidth(220);
  fModify = new QPushButton(tr("Modify..."));
  fModify->setObjectName(QStringLiteral("ConnectionModify"));
  fAppend = new QPushButton(tr("Add..."));
  fAppend->setObjectName(QStringLiteral("ConnectionAppend"));
  fDelete = new QPushButton(tr("Delete"));
  fDelete->setObjectName(QStringLiteral("ConnectionDelete"));
  page->layout()->addWidget(Label("ActiveProfile", tr("Active profile:")));
  page->layout()->addWidget(Row(page, {fProfile, fModify, fAppend, fDelete}));
  auto* connection = new QGroupBox(page);
  connection->setObjectName(QStringLiteral("paConnection"));
  auto* connectionLayout = new QVBoxLayout(connection);
  fConnectionView = new TfrmConnection(connection);
  fConnectionView->setObjectName(QStringLiteral("frmConnection"));
  // The page shows the profile; its dialog edits it.
  fConnectionView->setEnabled(false);
  fUnknownDll = new QLabel(tr("Unknown type of JxtSrl.dll"), connection);
  fUnknownDll->setObjectName(QStringLiteral("UnknownDLL"));
  connectionLayout->addWidget(fConnectionView, 1);
  connectionLayout->addWidget(fUnknownDll);
  page->layout()->addWidget(connection);
  NewCheck(page, "SyncTime", tr("Synchronize local PC time with the trading system"));
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  // currentIndexChanged also fires when code changes the list. FillProfiles and the handlers
  // therefore raise fUpdatingProfiles while they rebuild it, and ProfileChanged returns early.
  connect(fProfile, &QComboBox::currentIndexChanged, this, [this] { ProfileChanged(); });
  connect(fDelete, &QPushButton::clicked, this, [this] { ConnectionDeleteClick(); });
  connect(fModify, &QPushButton::clicked, this, [this] { ConnectionModifyClick(); });
  connect(fAppend, &QPushButton::clicked, this, [this] { ConnectionAppendClick(); });
}

void TdlgBaseSetup::BuildToolsPage() {
  QWidget* page = AddPage(QStringLiteral("ToolsPage"), tr("Tools"), 1);
  fLang = new QComboBox;
  fLang->setObjectName(QStringLiteral("cbLang"));
  page->layout()->addWidget(Label("lLang", tr("Application language:")));
  page->layout()->addWidget(
      Row(page, {fLang, Label("lLangNote", tr("(activates at next program start)"))}));
  NewCheck(page, "AutoLogon", tr("Show Login dialog at program startup"));
  NewCheck(page, "ConfirmQuit", tr("Request quit confirmation"));
  fShowInTitle = new QGroupBox(tr(" Show in main window caption "), page);
  fShowInTitle->setObjectName(QStringLiteral("ShowInTitle"));
  auto* title = new QHBoxLayout(fShowInTitle);
  fTitleConsts = new QTreeWidget(fShowInTitle);
  fTitleConsts->setObjectName(QStringLiteral("vtTitleConsts"));
  fTitleConsts->setHeaderHidden(true);
  fTitleConsts->setRootIsDecorated(false);
  // Several rows can be selected, so Up and Down move a whole selection at once.
  fTitleConsts->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* buttons = new QVBoxLayout;
  fTitleUp = new QPushButton(tr("&Up"), fShowInTitle);
  fTitleUp->setObjectName(QStringLiteral("TitleConstUp"));
  fTitleDown = new QPushButton(tr("&Down"), fShowInTitle);
  fTitleDown->setObjectName(QStringLiteral("TitleConstDown"));
  buttons->addWidget(fTitleUp);
  buttons->addWidget(fTitleDown);
  buttons->addStretch(1);
  title->addWidget(fTitleConsts, 1);
  title->addLayout(buttons);
  page->layout()->addWidget(fShowInTitle);
  NewCheck(page, "Telemetry", tr("Allow gathering anonymous statistics on the application usage"));
  NewCheck(page, "CheckGWSlowdown", tr("Monitor gateway delays"));
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  connect(fTitleUp, &QPushButton::clicked, this, [this] { TitleConstUpClick(); });
  connect(fTitleDown, &QPushButton::clicked, this, [this] { TitleConstDownClick(); });
  connect(fTitleConsts, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    // The row number doubles as the index into fAppTitleConstsCopy, which holds because
    // FillTitleConsts creates the rows in that order. The fShowUserOptions test keeps the
    // placeholder row from being written into the copy.
    const int row = fTitleConsts->indexOfTopLevelItem(item);
    if (fShowUserOptions && row >= 0 && row < fAppTitleConstsCopy.Count())
      fAppTitleConstsCopy.Item(row).Visible = item->checkState(0) == Qt::Checked;
  });
  // Whether Up and Down are possible depends on the selected rows, so each change of the selection
  // runs the enabling code again.
  connect(fTitleConsts, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
}

void TdlgBaseSetup::BuildViewPage() {
  // With tag 0 the page needs user options, and SaveSettings leaves the desktop and the styles
  // alone while the page is not shown.
  QWidget* page = AddPage(QStringLiteral("ViewPage"), tr("View"), 0);
  auto* desktop = new QGroupBox(tr(" Desktop "), page);
  desktop->setObjectName(QStringLiteral("Desktop"));
  auto* grid = new QFormLayout(desktop);
  fDesktopColor = new TfrmColorBox(desktop);
  fDesktopColor->setObjectName(QStringLiteral("clDesktopColor"));
  grid->addRow(tr("Background color:"), fDesktopColor);
  auto* snapToGrid = new QCheckBox(tr("Snap to grid"), desktop);
  snapToGrid->setObjectName(QStringLiteral("SnapToGridCb"));
  fGridX = NumberEdit("GridSizeX", 4);
  fGridY = NumberEdit("GridSizeY", 4);
  grid->addRow(snapToGrid, Row(desktop, {Label("lGridSize", tr("Grid size:")), fGridX, fGridY}));
  auto* toParent = new QCheckBox(tr("Snap to borders"), desktop);
  toParent->setObjectName(QStringLiteral("SnapToParent"));
  auto* toChild = new QCheckBox(tr("Snap to neighbors"), desktop);
  toChild->setObjectName(QStringLiteral("SnapToChild"));
  fSnapX = NumberEdit("SnapDistX", 4);
  fSnapY = NumberEdit("SnapDistY", 4);
  grid->addRow(toParent, Row(desktop, {Label("lSnapDist", tr("Snap distance:")), fSnapX, fSnapY}));
  // The empty widget fills the field column, so this box lines up with the checks above that have
  // edits beside them.
  grid->addRow(toChild, new QWidget(desktop));
  auto* keepInside = new QCheckBox(tr("Keep windows inside"), desktop);
  keepInside->setObjectName(QStringLiteral("KeepInsideCb"));
  grid->addRow(keepInside, new QWidget(desktop));
  page->layout()->addWidget(desktop);
  QGroupBox* colors = NewGroup(page, "Colors", tr(" Colors "));
  fSchemes = new QComboBox(colors);
  fSchemes->setObjectName(QStringLiteral("cbSchemes"));
  colors->layout()->addWidget(Row(colors, {Label("lSchemes", tr("Scheme:")), fSchemes}));
  fStyles = new TfrStyleScheme(colors);
  static_cast<QVBoxLayout*>(colors->layout())->addWidget(fStyles, 1);
  // One handler serves the three boxes because the snap distance depends on two of them together.
  for (QCheckBox* box : {snapToGrid, toParent, toChild})
    connect(box, &QCheckBox::toggled, this, [this] { SnapChecksChanged(); });
  connect(fSchemes, &QComboBox::currentIndexChanged, this, [this] { SchemeChanged(); });
}

void TdlgBaseSetup::BuildActionsPage() {
  QWidget* page = AddPage(QStringLiteral("ActionsPage"), tr("Actions"), 0);
  NewCheck(page, "SyncTrans", tr("Show successful transaction execution results"));
  NewCheck(page, "ConfirmTrans", tr("Request confirmation before transaction execution"));
  QGroupBox* order = NewGroup(page, "ActionOrder", tr(" Transaction entry dialog "));
  NewCheck(order, "ShowCpFirmName", tr("Show firm name before identifier in firm lists"));
  NewCheck(order, "BestSumAsQuantity",
           tr("Take the total quantity of the best quotes when entering from orderbook"));
  NewCheck(order, "GrayPlusChangesPrice",
           tr("Use \"Num pad +\" and \"Num pad -\" to change price"));
  NewCheck(order, "SpaceTogglesBuySell", tr("Use \"Space\" to toggle order direction (buy/sell)"));
  NewCheck(order, "ThousandSeparators", tr("Show thousand separators in numeric fields"));
  NewCheck(page, "NotModalOrderWindows", tr("Non-modal transaction dialogs"));
  NewCheck(page, "AllowMultipleOrdersAtOneTime",
           tr("Allow multiple transaction dialogs at one time (five copies maximum)"));
  QCheckBox* blend = NewCheck(page, "BlendOrders", tr("Blend inactive transaction dialogs"));
  fBlending = new QSlider(Qt::Horizontal);
  fBlending->setObjectName(QStringLiteral("tbBlendingAmount"));
  // The slider limits what setValue accepts: a stored position outside 10 to 40 is moved to the
  // nearer end when the profile is loaded.
  fBlending->setRange(10, 40);
  fBlendingPercent = Label("lPercentBlending", QString());
  page->layout()->addWidget(Row(page, {fBlending, fBlendingPercent}));
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  // The label follows the slider through the signal. LoadSettings sets the text as well, because
  // no signal comes when the loaded value equals the current one.
  connect(fBlending, &QSlider::valueChanged, this,
          [this](int value) { fBlendingPercent->setText(BlendingPercentText(value)); });
  connect(blend, &QCheckBox::toggled, this, [this] { UpdateActions(); });
  connect(Check(QStringLiteral("NotModalOrderWindows")), &QCheckBox::toggled, this,
          [this] { UpdateActions(); });
}

void TdlgBaseSetup::BuildAdvancedPage() {
  QWidget* page = AddPage(QStringLiteral("AdvancedPage"), tr("Adv. Options"), 0);
  NewCheck(page, "MyOrderbookPerUser",
           tr("Highlight user's orderbooks instead of firm's ones (activates at next logon)"));
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TdlgBaseSetup::BuildTablesPage() {
  QWidget* page = AddPage(QStringLiteral("TablesPage"), tr("Tables"), 0);
  // Three characters are enough for "0.2" or "60"; FormatRefresh depends on this length when it
  // drops the decimal.
  fRefresh = NumberEdit("neRefresh", 3);
  auto* secs = Label("lSecs", tr("sec."));
  page->layout()->addWidget(
      Row(page, {Label("lRefresh", tr("Table refresh rate:")), fRefresh, secs}));
  fLifeTime = NumberEdit("neSecsLifeTime", 3);
  // One translation serves both labels.
  page->layout()->addWidget(
      Row(page, {Label("lLifeTime", tr("Highlight changes in securities and indices for:")),
                 fLifeTime, Label("lSecs2", secs->text())}));
  NewCheck(page, "ClassicMenu", tr("Show \"Table\" menu without subitems"));
  NewCheck(page, "cbShowActionsInCtx", tr("Show actions in context menus for tables"));
  NewCheck(page, "cbCacheTables", tr("Cache tables loaded from the Trading System"));
  QGroupBox* exportBox = NewGroup(page, "ExportBox", tr(" Export "));
  fJdqVersion = new QComboBox(exportBox);
  fJdqVersion->setObjectName(QStringLiteral("cbJdqVersion"));
  exportBox->layout()->addWidget(Row(
      exportBox, {Label("JdqCompatibility", tr("Export JDQ compatible data according to version:")),
                  fJdqVersion}));
  NewCheck(exportBox, "FieldsFromWindow", tr("Use field ordering of current window"));
  fPrettyColumnNames = new QComboBox;
  fPrettyColumnNames->setObjectName(QStringLiteral("cbPrettyColumnNames"));
  // Row 0 stands for PrettyColumnNames false and row 1 for true, so the order of the two texts is
  // part of the setting.
  fPrettyColumnNames->addItems({tr("Identifier"), tr("Caption")});
  page->layout()->addWidget(
      Row(page, {Label("lColumnHeaders", tr("Column headers:")), fPrettyColumnNames}));
  fReferenceMode = new QComboBox;
  fReferenceMode->setObjectName(QStringLiteral("cbReferenceMode"));
  // The row number is converted straight to and from ReferenceKeyMode, so these texts must stay in
  // the order of that enum's values.
  fReferenceMode->addItems({tr("Name"), tr("Code"), tr("Both")});
  fReferenceModeLabel = Label("ReferenceMode", tr("Display reference columns as:"));
  page->layout()->addWidget(Row(page, {fReferenceModeLabel, fReferenceMode}));
  QCheckBox* dde = NewCheck(page, "EnableDDEServer", tr("Enable DDE server (Securities)"));
  // There is no DDE on this platform: the box stays hidden and its value is kept.
  dde->setVisible(false);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  // textEdited reports typing but not setText, so correcting the text in the handler does not call
  // it again. An empty optional leaves the text as typed.
  connect(fRefresh, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const std::optional<double> value = RefreshWhileTyping(text))
      fRefresh->setText(FormatRefresh(*value));
  });
  // The stricter pass runs when the edit is left or Enter is pressed, so unfinished input is
  // tolerated during typing and normalized afterwards.
  connect(fRefresh, &QLineEdit::editingFinished, this,
          [this] { fRefresh->setText(FormatRefresh(RefreshOnLeave(fRefresh->text()))); });
  connect(fLifeTime, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const std::optional<int> value = LifeTimeWhileTyping(text))
      fLifeTime->setText(QString::number(*value));
  });
  connect(fLifeTime, &QLineEdit::editingFinished, this,
          [this] { fLifeTime->setText(QString::number(LifeTimeOnLeave(fLifeTime->text()))); });
  // This covers later clicks. LoadSettings sets the same enabled state directly, because toggled
  // is silent when setChecked changes nothing.
  connect(Check(QStringLiteral("FieldsFromWindow")), &QCheckBox::toggled, this, [this](bool on) {
    fReferenceMode->setEnabled(on);
    fReferenceModeLabel->setEnabled(on);
  });
}

void TdlgBaseSetup::BuildSignalsPage() {
  QWidget* page = AddPage(QStringLiteral("SignalsPage"), tr("Signals"), 0);
  QCheckBox* soundOn = NewCheck(page, "SignalSoundOn", tr("Enable sounds"));
  fSoundFile = new QLineEdit;
  fSoundFile->setObjectName(QStringLiteral("SoundFileName"));
  fSoundFile->setReadOnly(true);
  // The text is also a marker: showEvent remembers it as fStandardSoundStr, and a field showing
  // exactly that text means that no sound file was chosen.
  fSoundFile->setText(tr("< Standard >"));
  fSoundFile->setMinimumWidth(260);
  const auto button = [](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  fBrowseSound = button("BrowseSound", QStringLiteral("..."), tr("Choose special sound"));
  fStandardSound = button("StandardSound", QStringLiteral("X"), tr("Standard sound"));
  fPlaySound = button("PlaySound", QStringLiteral(">"), tr("Play sound"));
  page->layout()->addWidget(Row(page, {fSoundFile, fBrowseSound, fStandardSound, fPlaySound}));
  NewCheck(page, "ShowUrgentMessages", tr("Interrupt when urgent message received"));
  NewCheck(page, "SignalTaskButton",
           tr("Flash application button on the taskbar when application is inactive"));
  NewCheck(page, "RepeatSignalsOnReconnect", tr("Repeat signals when reconnected"));
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  connect(soundOn, &QCheckBox::toggled, this, [this] { SoundOnChanged(); });
  connect(fStandardSound, &QToolButton::clicked, this, [this] { StandardSoundClick(); });
  // No sound is played on this platform: the button only marks the sound as touched.
  connect(fPlaySound, &QToolButton::clicked, this, [this] { fSoundModified = true; });
  connect(fBrowseSound, &QToolButton::clicked, this, [this] {
    QFileDialog dialog(this, tr("Open Sound File"));
    dialog.setObjectName(QStringLiteral("OpenWavDialog"));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setNameFilter(tr("Sound files (*.wav)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The marker text is not a file name, so the file dialog is given a starting file only when a
    // real one was chosen.
    if (fSoundFile->text() != fStandardSoundStr)
      dialog.selectFile(fSoundFile->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      fSoundFile->setText(dialog.selectedFiles().front());
      fSoundModified = true;
    }
  });
}

void TdlgBaseSetup::BuildKeyboardPage() {
  QWidget* page = AddPage(QStringLiteral("KeyboardPage"), tr("Hot Keys"), 0);
  if (fEnvironment.CreateKeyMapEditor)
    fKeyMapEditor = fEnvironment.CreateKeyMapEditor(page);
  // Covers both a missing factory and a factory that returned null, so fKeyMapEditor is set to a
  // widget in every case.
  if (!fKeyMapEditor) {
    fKeyMapEditor = new QLabel(tr("The hot keys of the main menu's commands"), page);
    fKeyMapEditor->setObjectName(QStringLiteral("KeyMapEditor"));
  }
  page->layout()->addWidget(fKeyMapEditor);
}

QWidget* TdlgBaseSetup::Page(const QString& name) const {
  // The comparison ignores case, in contrast to Control and Check, where findChild needs the exact
  // object name.
  for (int i = 0; i < fPages->count(); ++i)
    if (fPages->widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return fPages->widget(i);
  return nullptr;
}

bool TdlgBaseSetup::PageShown(const QString& name) const {
  QWidget* page = Page(name);
  // True when the page exists and its tab is visible, whether or not it is in front. The answer
  // depends on PageVisibility, which LoadSettings therefore runs first.
  return page && fPages->isTabVisible(fPages->indexOf(page));
}

QWidget* TdlgBaseSetup::Control(const QString& name) const {
  return findChild<QWidget*>(name);
}

QCheckBox* TdlgBaseSetup::Check(const QString& name) const {
  // Searches the whole dialog, nested groups included, and gives null for an unknown name or
  // another widget type.
  return findChild<QCheckBox*>(name);
}

QString TdlgBaseSetup::RepeatText(const TSignalItemSettings& event) const {
  // Without a reminder a fixed text is returned. Otherwise the start time and the interval are put
  // into the prompt; the interval is divided by 60, so 900 appears as 15.
  if (!event.Remind)
    return NoRepeatPrompt;
  QString text = RepeatEventPrompt;
  text.replace(QStringLiteral("%s"), event.Startup.toString(QStringLiteral("hh:mm")));
  text.replace(QStringLiteral("%d"), QString::number(event.Interval / 60));
  return text;
}

void TdlgBaseSetup::AddPropertySheet(const QString& name, const QString& caption, QWidget* frame) {
  QWidget* page = AddPage(name, caption, 0);
  // Listed frames take part in loading and saving if they implement ITarvoPropertySheet. showEvent
  // loads the settings once, so a frame should be added before the first show.
  fAddedFrames.push_back(frame);
  frame->setParent(page);
  page->layout()->addWidget(frame);
}

void TdlgBaseSetup::showEvent(QShowEvent* event) {
  // The base handles the event before the sound field is read, so the marker is the text as it
  // stands after the base's work.
  TdlgBaseOkCancel::showEvent(event);
  // An empty marker means the dialog has not been loaded yet. It is taken before LoadSettings,
  // which may replace the text with the profile's file. Later shows find it set and keep the
  // user's edits.
  if (fStandardSoundStr.isEmpty()) {
    fStandardSoundStr = fSoundFile->text();
    LoadSettings();
  }
}

void TdlgBaseSetup::done(int result) {
  // Only acceptance saves. The remembered position below is stored for a cancelled dialog as well.
  if (result == QDialog::Accepted)
    SaveSettings();
  QWidget* page = fPages->currentWidget();
  SetupPageName() = page ? page->objectName() : QString();
  SetupSessionID().clear();
  SetupStyleIndex() = fStyles->Editor().ItemIndex();
  SetupSchemeIndex() = fSchemes->currentIndex();
  // The base call comes last, so saving and remembering happen while the dialog is still open.
  TdlgBaseOkCancel::done(result);
}

void TdlgBaseSetup::PageVisibility() {
  for (int i = 0; i < fPages->count(); ++i) {
    QWidget* page = fPages->widget(i);
    bool anyChild = false;
    // isHidden is used rather than isVisible because controls on a tab behind another one are not
    // visible, yet not hidden either. A page whose direct children were all hidden loses its tab.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      anyChild = anyChild || !child->isHidden();
    fPages->setTabVisible(i, (page->property(kTag).toInt() != 0 || fShowUserOptions) && anyChild);
  }
}

// Fills the controls in a fixed order: tab visibility, remembered positions, values, and access
// rights at the end. Any of Globals, Profile and MDIManager may be null, and its controls then
// keep their defaults or are disabled.
void TdlgBaseSetup::LoadSettings() {
  TKQGlobals* globals = fEnvironment.Globals;
  TKQProfile* profile = fShowUserOptions ? fEnvironment.Profile : nullptr;
  PageVisibility();
  // A remembered page that needs user options is skipped when they are not shown, and the current
  // tab stays.
  if (!SetupPageName().isEmpty())
    if (QWidget* page = Page(SetupPageName()); page && PageShown(page->objectName()))
      fPages->setCurrentWidget(page);
  if (SetupSchemeIndex() >= 0 && SetupSchemeIndex() < fSchemes->count()) {
    // Setting the same index again sends no signal, so SchemeChanged is called explicitly. The
    // scheme goes before the style row, because the style frame works on the scheme it was given.
    fSchemes->setCurrentIndex(SetupSchemeIndex());
    SchemeChanged();
  }
  if (SetupStyleIndex() >= 0 && SetupStyleIndex() < fStyles->lbItems()->count()) {
    fStyles->lbItems()->setCurrentRow(SetupStyleIndex());
    fStyles->lbItemsClick();
  }
  if (globals) {
    // The copy is taken afresh, so the dialog starts from the connections as they are at the first
    // show, not as they were at construction.
    fConnectionsCopy = globals->Connections().EditingCopy();
    FillProfiles();
  }
  // FillProfiles suppresses this handler while it fills the list, so the current profile has to be
  // shown by a direct call.
  ProfileChanged();
  // The session the caller asked for (a client's engine code) shows on the frame's tab.
  if (!SetupSessionID().isEmpty()) {
    // The position in the vector is used as the tab number. IDs are compared without regard to
    // case, and if several match, the last one stays selected.
    const std::vector<TConnectionSession>& sessions = fConnectionView->Sessions();
    for (std::size_t i = 0; i < sessions.size(); ++i)
      if (sessions[i].ID.compare(SetupSessionID(), Qt::CaseInsensitive) == 0)
        fConnectionView->SessionTabs()->setCurrentIndex(int(i));
  }

  fLang->clear();
  fLang->addItems(OfferedLanguages(fEnvironment.Languages, kSupportedLanguages));
  // A saved language that is not offered gives -1 and no selection; SaveSettings then keeps the
  // stored language.
  if (globals)
    fLang->setCurrentIndex(fLang->findText(globals->Language));
  QCheckBox* telemetry = Check(QStringLiteral("Telemetry"));
  QCheckBox* gwSlowdown = Check(QStringLiteral("CheckGWSlowdown"));
  if (globals) {
    Check(QStringLiteral("ConfirmQuit"))->setChecked(globals->ConfirmQuit);
    Check(QStringLiteral("AutoLogon"))->setChecked(globals->AutoLogon);
    Check(QStringLiteral("SyncTime"))->setChecked(globals->SyncKQTime);
    telemetry->setChecked(globals->AnalyticsEnabled);
  }
  // The box is hidden, not merely disabled, outside test builds. SaveSettings checks isHidden and
  // leaves the stored choice alone.
  telemetry->setVisible(fEnvironment.TestBuild);
  telemetry->setEnabled(fEnvironment.TestBuild);
  // The option needs both a user and a session that allows it; otherwise it is hidden, which also
  // makes SaveSettings skip it.
  const bool gwShown = fShowUserOptions && fEnvironment.CanGWSlowdown;
  gwSlowdown->setVisible(gwShown);
  gwSlowdown->setEnabled(gwShown);
  gwSlowdown->setChecked(profile && profile->CheckGWSlowdown);

  if (TMDIManager* mdi = fEnvironment.MDIManager) {
    fDesktopColor->SetSelected(mdi->Color());
    const TSnapping& snapping = mdi->Snapping();
    Check(QStringLiteral("SnapToGridCb"))->setChecked(snapping.SnapToGrid);
    Check(QStringLiteral("SnapToParent"))->setChecked(snapping.ParentSnap);
    Check(QStringLiteral("SnapToChild"))->setChecked(snapping.FriendSnap);
    Check(QStringLiteral("KeepInsideCb"))->setChecked(snapping.KeepInside);
    fGridX->setText(QString::number(snapping.GridSize().X()));
    fGridY->setText(QString::number(snapping.GridSize().Y()));
    fSnapX->setText(QString::number(snapping.SnapSize().X()));
    fSnapY->setText(QString::number(snapping.SnapSize().Y()));
  }
  // Called directly because boxes that were already in the loaded state send no toggled signal,
  // and the size edits would keep a wrong enabled state.
  SnapChecksChanged();
  SchemeChanged();

  if (profile) {
    // Moves and check marks act on this copy, which SaveSettings writes back, so cancelling
    // discards them.
    fAppTitleConstsCopy = profile->TitleConstants();
    fRefresh->setText(FormatRefresh(profile->RefreshInterval));
    // The box says the opposite of the option: AsyncTransactions true shows it unchecked.
    // SaveSettings inverts it again, and NotModalOrderWindows works the same way with
    // ModalDialogs.
    SetCheckIfVisible(Check(QStringLiteral("SyncTrans")), !profile->AsyncTransactions);
    SetCheckIfVisible(Check(QStringLiteral("ConfirmTrans")), profile->ConfirmTransactions);
    SetCheckIfVisible(Check(QStringLiteral("ClassicMenu")),
                      profile->SimpleTablesMenu || fEnvironment.ClassicTableMenu);
    SetCheckIfVisible(Check(QStringLiteral("BestSumAsQuantity")), profile->BestSumAsQuantity);
    SetCheckIfVisible(Check(QStringLiteral("GrayPlusChangesPrice")), profile->GrayPlusAddsPrice);
    SetCheckIfVisible(Check(QStringLiteral("SpaceTogglesBuySell")), profile->SpaceTogglesBuySell);
    SetCheckIfVisible(Check(QStringLiteral("ThousandSeparators")), profile->ThousandSeparators);
    Check(QStringLiteral("ShowCpFirmName"))->setChecked(profile->NamesInsteadOfIds);
    Check(QStringLiteral("NotModalOrderWindows"))->setChecked(!profile->ModalDialogs);
    Check(QStringLiteral("AllowMultipleOrdersAtOneTime"))->setChecked(profile->MultipleOrderDialog);
    Check(QStringLiteral("FieldsFromWindow"))->setChecked(profile->FieldsFromWindow);
    Check(QStringLiteral("EnableDDEServer"))->setChecked(profile->EnableDDEServer);
    Check(QStringLiteral("cbShowActionsInCtx"))->setChecked(profile->ShowCtxActions);
    Check(QStringLiteral("ShowUrgentMessages"))->setChecked(profile->ShowUrgentMessages);
    fPrettyColumnNames->setCurrentIndex(profile->PrettyColumnNames ? 1 : 0);
    fReferenceMode->setCurrentIndex(int(profile->ReferenceKeyMode));
    fReferenceMode->setEnabled(profile->FieldsFromWindow);
    fReferenceModeLabel->setEnabled(profile->FieldsFromWindow);
    QCheckBox* blend = Check(QStringLiteral("BlendOrders"));
    blend->setChecked(profile->BlendInactiveOrders);
    blend->setEnabled(false);
    fBlending->setValue(BlendingToPosition(profile->BlendingValue));
    fBlendingPercent->setText(BlendingPercentText(fBlending->value()));
    // The slider and its percentage are hidden while the box stays disabled. The stored value is
    // still loaded into the slider because SaveSettings reads the position back.
    fBlending->setVisible(false);
    fBlendingPercent->setVisible(false);
    QCheckBox* cache = Check(QStringLiteral("cbCacheTables"));
    // With the cache switched off on the command line the box shows off and cannot be changed.
    // SaveSettings then skips it, so the profile's own choice survives such a run.
    cache->setChecked(profile->CacheTables && !fEnvironment.NoSaveCache);
    cache->setEnabled(!fEnvironment.NoSaveCache);
    TSignalSettings& signalSettings = profile->Signals();
    Check(QStringLiteral("SignalSoundOn"))->setChecked(signalSettings.SoundOn);
    Check(QStringLiteral("SignalTaskButton"))->setChecked(signalSettings.FlashOn);
    Check(QStringLiteral("RepeatSignalsOnReconnect"))->setChecked(signalSettings.Replay);
    // An empty file name leaves the marker text in the field, which stands for the standard sound.
    if (!signalSettings.SoundWav.isEmpty())
      fSoundFile->setText(signalSettings.SoundWav);
    // The stored value is 1000 times the displayed one. The integer division drops the rest, so
    // 5500 shows as 5.
    fLifeTime->setText(QString::number(profile->Shaders().LifeTime / 1000));
    fJdqVersion->clear();
    fJdqVersion->addItems(fEnvironment.JdqVersions);
    fJdqVersion->setEnabled(fJdqVersion->count() > 0);
    const int jdq = fJdqVersion->findText(profile->JdqCompatibility);
    // An unknown version falls back to the last entry. With an empty list the result is 0 - 1 =
    // -1, no selection, and the disabled list is not saved.
    fJdqVersion->setCurrentIndex(jdq >= 0 ? jdq : fJdqVersion->count() - 1);
  }
  SoundOnChanged();
  // Needs the copy taken above. It blocks the tree's signals, so the buttons are brought up to
  // date by UpdateActions at the end.
  FillTitleConsts();
  const bool titles = profile != nullptr;
  fShowInTitle->setEnabled(titles);
  fTitleConsts->setEnabled(titles);
  fTitleUp->setEnabled(titles);
  fTitleDown->setEnabled(titles);

  QCheckBox* perUser = Check(QStringLiteral("MyOrderbookPerUser"));
  // The state is set before the value because SetCheckIfVisible skips a disabled box. For a user
  // without the Traders right the box is not filled, and SaveSettings keeps the profile's value.
  perUser->setEnabled(profile && fEnvironment.Traders);
  if (profile)
    SetCheckIfVisible(perUser, profile->MyOrderbookPerUser);

  if (fEnvironment.LoadKeyMap)
    fEnvironment.LoadKeyMap(fKeyMapEditor);
  // The cast goes from the widget to an interface it may also implement; a frame without that
  // interface is displayed but neither loaded nor saved.
  for (QWidget* frame : fAddedFrames)
    if (auto* sheet = dynamic_cast<ITarvoPropertySheet*>(frame))
      sheet->LoadPropertySheet();

  TSetupAccessFacts facts;
  facts.ShowUserOptions = profile != nullptr;
  facts.TransactionsAllowed = fEnvironment.TransactionsAllowed;
  facts.AdminMightTrade = fEnvironment.AdminMightTrade;
  facts.IsAdministrator = fEnvironment.IsAdministrator;
  facts.ClassicTableMenu = fEnvironment.ClassicTableMenu;
  // The rights are applied after the values were set. Disabling the boxes earlier would make
  // SetCheckIfVisible skip them, and they would not show what the profile holds.
  const TSetupAccess access = SetupAccess(facts);
  Check(QStringLiteral("SyncTrans"))->setEnabled(access.SyncTrans);
  Check(QStringLiteral("ConfirmTrans"))->setEnabled(access.ConfirmTrans);
  for (const char* name :
       {"BestSumAsQuantity", "GrayPlusChangesPrice", "SpaceTogglesBuySell", "ThousandSeparators"})
    Check(QLatin1String(name))->setEnabled(access.EntryOptions);
  Check(QStringLiteral("ClassicMenu"))->setEnabled(access.ClassicMenu);
  // Comes last because it reads the enabled and checked states set above, for instance to decide
  // whether several order dialogs can be allowed.
  UpdateActions();
}

// Writes the controls back with the same conditions under which LoadSettings filled them, so
// options that were hidden, disabled or not loaded keep their stored values.
void TdlgBaseSetup::SaveSettings() {
  TKQGlobals* globals = fEnvironment.Globals;
  TKQProfile* profile = fShowUserOptions ? fEnvironment.Profile : nullptr;
  if (globals && fConnectionsCopy) {
    // What the connection frame holds goes into the copy first, otherwise Assign would hand over a
    // copy without it.
    StoreConnectionEdits();
    globals->Connections().Assign(*fConnectionsCopy);
    if (fLang->currentIndex() >= 0)
      globals->Language = fLang->currentText();
    globals->ConfirmQuit = Check(QStringLiteral("ConfirmQuit"))->isChecked();
    globals->AutoLogon = Check(QStringLiteral("AutoLogon"))->isChecked();
    globals->SyncKQTime = Check(QStringLiteral("SyncTime"))->isChecked();
    if (!Check(QStringLiteral("Telemetry"))->isHidden())
      globals->AnalyticsEnabled = Check(QStringLiteral("Telemetry"))->isChecked();
    // The connection profiles live in the configuration file.
    globals->Save();
  }
  // isHidden stays false for a control on a tab that is not in front, so the option is saved
  // whichever page the user closed the dialog on.
  if (profile && !Check(QStringLiteral("CheckGWSlowdown"))->isHidden())
    profile->CheckGWSlowdown = Check(QStringLiteral("CheckGWSlowdown"))->isChecked();

  if (PageShown(QStringLiteral("ViewPage"))) {
    if (TMDIManager* mdi = fEnvironment.MDIManager) {
      mdi->SetColor(fDesktopColor->Selected());
      // The callback is optional; SetupEnvironmentOf does not set it.
      if (fEnvironment.SetFormColor)
        fEnvironment.SetFormColor(fDesktopColor->Selected());
      TSnapping& snapping = mdi->Snapping();
      snapping.KeepInside = Check(QStringLiteral("KeepInsideCb"))->isChecked();
      snapping.SnapToGrid = Check(QStringLiteral("SnapToGridCb"))->isChecked();
      snapping.ParentSnap = Check(QStringLiteral("SnapToParent"))->isChecked();
      snapping.FriendSnap = Check(QStringLiteral("SnapToChild"))->isChecked();
      // Stores a number only if the text is a whole number after trimming. " 8" gives 8, while an
      // empty field or "8px" leaves the old size in place.
      const auto take = [](QLineEdit* edit, const std::function<void(int)>& set) {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        if (ok)
          set(value);
      };
      take(fGridX, [&snapping](int v) { snapping.GridSize().SetX(v); });
      take(fGridY, [&snapping](int v) { snapping.GridSize().SetY(v); });
      take(fSnapX, [&snapping](int v) { snapping.SnapSize().SetX(v); });
      take(fSnapY, [&snapping](int v) { snapping.SnapSize().SetY(v); });
    }
    fStyles->Save();
  }

  if (profile) {
    bool ok = false;
    // Text that is not a number keeps the old interval. A number is held between 0.2 and 60, so
    // 0.1 is stored as 0.2 and 75 as 60.
    const double refresh = QLocale().toDouble(fRefresh->text().trimmed(), &ok);
    if (ok)
      profile->RefreshInterval = std::clamp(refresh, 0.2, 60.0);
    // The two negations cancel out for a disabled box: the default is !AsyncTransactions, and
    // negating it again gives back the stored value.
    profile->AsyncTransactions =
        !GetCheckIfVisible(Check(QStringLiteral("SyncTrans")), !profile->AsyncTransactions);
    // Passes the option as its own default, so a disabled box writes back the value it already
    // had.
    const auto keep = [this](const char* name, bool& option) {
      option = GetCheckIfVisible(Check(QLatin1String(name)), option);
    };
    keep("ConfirmTrans", profile->ConfirmTransactions);
    keep("ClassicMenu", profile->SimpleTablesMenu);
    keep("BestSumAsQuantity", profile->BestSumAsQuantity);
    keep("BlendOrders", profile->BlendInactiveOrders);
    keep("GrayPlusChangesPrice", profile->GrayPlusAddsPrice);
    keep("SpaceTogglesBuySell", profile->SpaceTogglesBuySell);
    keep("ThousandSeparators", profile->ThousandSeparators);
    keep("MyOrderbookPerUser", profile->MyOrderbookPerUser);
    profile->FieldsFromWindow = Check(QStringLiteral("FieldsFromWindow"))->isChecked();
    // The box for this option is invisible but was filled by LoadSettings, so reading it back
    // returns the stored value unchanged.
    profile->EnableDDEServer = Check(QStringLiteral("EnableDDEServer"))->isChecked();
    profile->NamesInsteadOfIds = Check(QStringLiteral("ShowCpFirmName"))->isChecked();
    profile->ShowCtxActions = Check(QStringLiteral("cbShowActionsInCtx"))->isChecked();
    profile->ShowUrgentMessages = Check(QStringLiteral("ShowUrgentMessages"))->isChecked();
    profile->MultipleOrderDialog =
        Check(QStringLiteral("AllowMultipleOrdersAtOneTime"))->isChecked();
    profile->ModalDialogs = !Check(QStringLiteral("NotModalOrderWindows"))->isChecked();
    profile->PrettyColumnNames = fPrettyColumnNames->currentIndex() > 0;
    // With no row selected the index is -1, which must not be converted to the enum, so the old
    // mode stays.
    if (fReferenceMode->currentIndex() >= 0)
      profile->ReferenceKeyMode =
          decltype(profile->ReferenceKeyMode)(fReferenceMode->currentIndex());
    profile->BlendingValue = PositionToBlending(fBlending->value());
    if (!fEnvironment.NoSaveCache)
      profile->CacheTables = Check(QStringLiteral("cbCacheTables"))->isChecked();
    TSignalSettings& signalSettings = profile->Signals();
    signalSettings.SoundOn = Check(QStringLiteral("SignalSoundOn"))->isChecked();
    signalSettings.FlashOn = Check(QStringLiteral("SignalTaskButton"))->isChecked();
    signalSettings.Replay = Check(QStringLiteral("RepeatSignalsOnReconnect"))->isChecked();
    // The marker text is turned back into an empty name, so a translated label does not end up in
    // the settings as a file name.
    signalSettings.SoundWav =
        fSoundFile->text() == fStandardSoundStr ? QString() : fSoundFile->text();
    // Back to the stored unit: 5 becomes 5000. LifeTimeOnLeave handles the text here too, so the
    // result does not depend on the edit having lost focus.
    profile->Shaders().LifeTime = uint32_t(LifeTimeOnLeave(fLifeTime->text())) * 1000;
    if (fJdqVersion->isEnabled() && fJdqVersion->currentIndex() >= 0)
      profile->JdqCompatibility = fJdqVersion->currentText();
    profile->TitleConstants() = fAppTitleConstsCopy;
  }
  // This runs without a profile too; the callback itself decides whether there is something to
  // save.
  if (fEnvironment.SaveKeyMap)
    fEnvironment.SaveKeyMap(fKeyMapEditor);
  for (QWidget* frame : fAddedFrames)
    if (auto* sheet = dynamic_cast<ITarvoPropertySheet*>(frame))
      sheet->SavePropertySheet();
}

// Rebuilds the profile list from the copy, sorted by name, and selects the current connection.
// ProfileChanged is suppressed meanwhile, so the callers call it afterwards.
void TdlgBaseSetup::FillProfiles() {
  fUpdatingProfiles = true;
  // The guard resets the flag on every way out, including an exception; a flag left raised would
  // make ProfileChanged ignore all later choices.
  const auto done = qScopeGuard([this] { fUpdatingProfiles = false; });
  fProfile->clear();
  std::vector<TTarvoConnection*> profiles;
  profiles.reserve(std::size_t(fConnectionsCopy->Count()));
  for (int i = 0; i < fConnectionsCopy->Count(); ++i)
    profiles.push_back(fConnectionsCopy->Item(i));
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The sort follows the locale and ignores case; being stable, it leaves equal names in the order
  // of the connection list.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [&collator](const TTarvoConnection* a, const TTarvoConnection* b) {
                     return collator.compare(a->Name, b->Name) < 0;
                   });
  // The list is sorted, so its rows do not match the connection list's indexes. Each entry carries
  // a pointer to its connection in the copy instead, valid until that connection is removed or the
  // copy is replaced.
  for (TTarvoConnection* profile : profiles)
    fProfile->addItem(profile->Name, QVariant::fromValue(static_cast<void*>(profile)));
  TTarvoConnection* current =
      fConnectionsCopy->ActiveIndex() >= 0 ? fConnectionsCopy->Current() : nullptr;
  // The selection is made by name, so of two profiles with the same name the upper one is
  // selected.
  fProfile->setCurrentIndex(current ? fProfile->findText(current->Name) : -1);
}

void TdlgBaseSetup::ProfileChanged() {
  if (fUpdatingProfiles || !fConnectionsCopy)
    return;
  // The frame still belongs to the profile shown before, so its contents are stored there before
  // InitCurrent switches to the new one.
  StoreConnectionEdits();
  if (fProfile->currentIndex() >= 0)
    fConnectionsCopy->InitCurrent(
        static_cast<TTarvoConnection*>(fProfile->currentData().value<void*>()));
  ShowConnection();
  UpdateActions();
}

void TdlgBaseSetup::ShowConnection() {
  // Null for two reasons: no active connection, or one of another type. Both hide the frame and
  // show the label instead.
  auto* profile = fConnectionsCopy && fConnectionsCopy->ActiveIndex() >= 0
                      ? dynamic_cast<TKQConnection*>(fConnectionsCopy->Current())
                      : nullptr;
  fConnectionView->setVisible(profile != nullptr);
  fUnknownDll->setVisible(profile == nullptr);
  fConnectionView->SetConnection(profile);
  if (profile)
    fConnectionView->Load(profile);
}

void TdlgBaseSetup::StoreConnectionEdits() {
  // Writes to the connection the frame holds, whichever list row is selected. That connection must
  // still exist, so deletion has to switch the frame away first.
  if (TKQConnection* shown = fConnectionView->Connection())
    fConnectionView->Save(shown);
}

bool TdlgBaseSetup::EditConnection(TTarvoConnection& profile, const QString& caption) {
  // A callback from the environment replaces the built-in dialog. Without one, the list and the
  // profile must have the expected types, or the edit counts as refused.
  if (fEnvironment.EditConnection)
    return fEnvironment.EditConnection(*fConnectionsCopy, profile, caption);
  auto* list = dynamic_cast<TKQConnections*>(fConnectionsCopy.get());
  auto* item = dynamic_cast<TKQConnection*>(&profile);
  if (!list || !item)
    return false;
  TdlgConnection dialog(this, list, item);
  dialog.setWindowTitle(caption);
  const int result = dialog.exec();
  return result == QDialog::Accepted;
}

void TdlgBaseSetup::ConnectionDeleteClick() {
  // The last remaining profile cannot be deleted; UpdateActions disables the button under the same
  // condition.
  if (!fConnectionsCopy || fProfile->count() < 2 || fProfile->currentIndex() < 0)
    return;
  const int row = fProfile->currentIndex();
  // The pointer is read before the entry leaves the list, since afterwards the current data
  // belongs to another profile.
  auto* noted = static_cast<TTarvoConnection*>(fProfile->currentData().value<void*>());
  {
    fUpdatingProfiles = true;
    const auto done = qScopeGuard([this] { fUpdatingProfiles = false; });
    fProfile->removeItem(row);
    // The next profile moves into the freed row. Deleting row 1 of three selects the new row 1;
    // deleting row 2 leaves two entries, so row 1 is selected.
    fProfile->setCurrentIndex(row < fProfile->count() ? row : fProfile->count() - 1);
  }
  // The order matters: ProfileChanged first stores into the old profile and moves the frame to the
  // next one, and only then is the old one removed. Otherwise the frame would write to a removed
  // connection.
  ProfileChanged();
  fConnectionsCopy->Remove(noted);
  UpdateActions();
}

void TdlgBaseSetup::ConnectionModifyClick() {
  if (!fConnectionsCopy || fConnectionsCopy->ActiveIndex() < 0)
    return;
  StoreConnectionEdits();
  TTarvoConnection* current = fConnectionsCopy->Current();
  // An accepted edit may have changed the name, so the list is rebuilt to show and sort it
  // correctly.
  if (EditConnection(*current, EditProfile))
    FillProfiles();
  ProfileChanged();
}

void TdlgBaseSetup::ConnectionAppendClick() {
  if (!fConnectionsCopy)
    return;
  StoreConnectionEdits();
  // The connection joins the copy before it is edited, because the edit dialog works on the list
  // as well. A refusal takes it out again below.
  TTarvoConnection* added = fConnectionsCopy->Add();
  if (auto* kq = dynamic_cast<TKQConnection*>(added))
    kq->ClearUsers();
  added->Name = QStringLiteral("<new>");
  bool accepted = false;
  {
    // Changes of the list's selection are ignored while the new profile is being edited.
    fUpdatingProfiles = true;
    const auto done = qScopeGuard([this] { fUpdatingProfiles = false; });
    accepted = EditConnection(*added, NewProfile);
  }
  if (accepted) {
    // The new connection becomes current before the refill, because FillProfiles selects the
    // current one.
    fConnectionsCopy->InitCurrent(added);
    FillProfiles();
  } else {
    fConnectionsCopy->Remove(added);
  }
  ProfileChanged();
}

void TdlgBaseSetup::SchemeChanged() {
  const int row = fSchemes->currentIndex();
  // With no selection, or a row without a scheme behind it, the style frame keeps what it has.
  if (row < 0 || row >= int(fEnvironment.Schemes.size()))
    return;
  TTarvoCustomScheme* scheme = fEnvironment.Schemes[std::size_t(row)];
  fStyles->Init(scheme, &scheme->Styles(), false);
}

void TdlgBaseSetup::FillTitleConsts() {
  // Setting the check states would send itemChanged, whose handler writes into the copy being read
  // here. Selection signals are blocked as well, so callers refresh the buttons themselves.
  const QSignalBlocker blocker(fTitleConsts);
  fTitleConsts->clear();
  if (!fShowUserOptions || !fEnvironment.Profile) {
    auto* item = new QTreeWidgetItem(fTitleConsts, {UserNotRegistered});
    // The placeholder is neither selectable nor checkable, so Up and Down find no selected row to
    // move.
    item->setFlags(Qt::ItemIsEnabled);
    return;
  }
  for (int i = 0; i < fAppTitleConstsCopy.Count(); ++i) {
    const TAppTitleConstant& constant = fAppTitleConstsCopy.Item(i);
    auto* item = new QTreeWidgetItem(fTitleConsts, {constant.Name});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, constant.Visible ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<int> TdlgBaseSetup::SelectedTitleRows() const {
  std::vector<int> rows;
  // Rows are collected from top to bottom, so the result is in ascending order whatever order the
  // user clicked them in.
  for (int i = 0; i < fTitleConsts->topLevelItemCount(); ++i)
    if (fTitleConsts->topLevelItem(i)->isSelected())
      rows.push_back(i);
  return rows;
}

void TdlgBaseSetup::MoveTitleConsts(int target) {
  const std::vector<int> selected = SelectedTitleRows();
  if (selected.empty() || !fShowUserOptions)
    return;
  const int focused = fTitleConsts->indexOfTopLevelItem(fTitleConsts->currentItem());
  // The focused constant is remembered by its key, since the refill deletes the tree items and the
  // move changes the row numbers.
  const QString focusedKey = focused >= 0 && focused < fAppTitleConstsCopy.Count()
                                 ? fAppTitleConstsCopy.Item(focused).Key
                                 : QString();
  const std::vector<int> moved = MoveTitleConstants(fAppTitleConstsCopy, selected, target);
  FillTitleConsts();
  // NoUpdate sets the focus without touching the selection, which the next call sets for the moved
  // rows.
  for (int i = 0; i < fAppTitleConstsCopy.Count(); ++i)
    if (fAppTitleConstsCopy.Item(i).Key == focusedKey)
      fTitleConsts->setCurrentItem(fTitleConsts->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
  // SelectNodeRange excludes its end, hence the + 1: rows 2 and 3 are passed as 2 and 4. Taking
  // the first and last position treats the moved rows as one block.
  SelectNodeRange(fTitleConsts, moved.front(), moved.back() + 1);
  UpdateActions();
}

void TdlgBaseSetup::TitleConstUpClick() {
  const std::vector<int> selected = SelectedTitleRows();
  if (!selected.empty())
    MoveTitleConsts(TitleConstUpTarget(selected));
}

void TdlgBaseSetup::TitleConstDownClick() {
  const std::vector<int> selected = SelectedTitleRows();
  if (!selected.empty())
    MoveTitleConsts(TitleConstDownTarget(selected));
}

void TdlgBaseSetup::StandardSoundClick() {
  // Puts the marker text back, which SaveSettings stores as an empty file name.
  fSoundFile->setText(fStandardSoundStr);
  fSoundModified = true;
}

void TdlgBaseSetup::SnapChecksChanged() {
  const bool grid = Check(QStringLiteral("SnapToGridCb"))->isChecked();
  fGridX->setEnabled(grid);
  fGridY->setEnabled(grid);
  // One pair of distances serves both kinds of snapping, so the edits stay enabled while at least
  // one of the boxes is checked.
  const bool snap = Check(QStringLiteral("SnapToParent"))->isChecked() ||
                    Check(QStringLiteral("SnapToChild"))->isChecked();
  fSnapX->setEnabled(snap);
  fSnapY->setEnabled(snap);
}

void TdlgBaseSetup::SoundOnChanged() {
  const bool on = Check(QStringLiteral("SignalSoundOn"))->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{fSoundFile, fBrowseSound, fStandardSound, fPlaySound})
    control->setEnabled(on);
}

void TdlgBaseSetup::UpdateActions() {
  fAppend->setEnabled(true);
  // Modifying needs a selected profile, and deleting needs a second one to remain, which matches
  // the tests in the click handlers.
  fModify->setEnabled(fProfile->currentIndex() >= 0);
  fDelete->setEnabled(fProfile->count() > 1);
  QCheckBox* notModal = Check(QStringLiteral("NotModalOrderWindows"));
  // Several dialogs at once make sense only when they are not modal, so this box follows the other
  // one, both its check mark and its enabled state.
  Check(QStringLiteral("AllowMultipleOrdersAtOneTime"))
      ->setEnabled(notModal->isEnabled() && notModal->isChecked());
  QCheckBox* blend = Check(QStringLiteral("BlendOrders"));
  blend->setEnabled(false);
  fBlending->setEnabled(blend->isEnabled() && blend->isChecked());
  fBlendingPercent->setEnabled(fBlending->isEnabled());
  // Without a user the list holds just the placeholder, and the buttons keep the disabled state
  // LoadSettings gave them.
  if (fShowUserOptions && fEnvironment.Profile) {
    const std::vector<int> selected = SelectedTitleRows();
    fTitleUp->setEnabled(TitleConstUpEnabled(selected));
    fTitleDown->setEnabled(TitleConstDownEnabled(selected, fTitleConsts->topLevelItemCount()));
  }
}
