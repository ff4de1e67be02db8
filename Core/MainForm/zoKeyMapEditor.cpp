/*
 * Lets the user change the hot keys of the main menu's commands on a working copy, fKeyMap, which
 * reaches the menu only in Save. SetMainMenu loads the copy and fills the box of top-level menus;
 * BuildTree shows the chosen menu's commands as a tree. FocusChanged makes one command the target
 * and hands its key to TShortCutEditHook, which turns key strokes in the edit box into a
 * combination. CheckTyped judges that combination, and Assign stores it in the copy and builds the
 * tree again. Tree nodes and fTopItems point into the menu's own items, so the menu must stay
 * unchanged while shown; TKeyMapMenuWatch empties the frame when it is freed.
 */
#include "Core/MainForm/zoKeyMapEditor.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Ui/InputAdapter.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// Forgets the frame's menu when the menu is freed.
class TKeyMapMenuWatch : public TComponent {
 public:
  explicit TKeyMapMenuWatch(std::function<void()> freed) : fFreed(std::move(freed)) {}
  // Moves the free notification from the old menu to the new one; null just ends the watch.
  void Watch(TComponent* menu) {
    if (fMenu)
      RemoveFreeNotification(fMenu);
    fMenu = menu;
    if (fMenu)
      FreeNotification(fMenu);
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == fMenu) {
      // Cleared before the callback, because fFreed leads to SetMainMenu(nullptr) and back into
      // Watch, which would otherwise call RemoveFreeNotification on the component being freed.
      fMenu = nullptr;
      fFreed();
    }
  }

 private:
  std::function<void()> fFreed;
  TComponent* fMenu = nullptr;
};

// ---------------------------------------------------------------------------------------------

TShortCutEditHook::TShortCutEditHook(QObject* parent) : QObject(parent) {
  // The text follows every change the capture reports, but the owner hears of it only when the
  // hook is not itself writing to the box.
  fCapture.OnChange = [this] {
    ShowValue();
    if (!fIsLocked && OnChange)
      OnChange();
  };
}

TShortCutEditHook::~TShortCutEditHook() {
  SetEditor(nullptr);
}

// The box is read-only because its text is written by ShowValue and not typed. Null detaches the
// hook, which must happen while the old box still exists.
void TShortCutEditHook::SetEditor(QLineEdit* editor) {
  if (editor == fEditor)
    return;
  if (fEditor)
    fEditor->removeEventFilter(this);
  fEditor = editor;
  if (fEditor) {
    fEditor->setReadOnly(true);
    fEditor->installEventFilter(this);
  }
  ShowValue();
}

void TShortCutEditHook::SetShortCut(TShortCut shortCut) {
  fCapture.SetShortCut(shortCut);
  // Called here as well, so the box is right even if the capture reports no change for an equal
  // value.
  ShowValue();
}

void TShortCutEditHook::ShowValue() {
  if (!fEditor)
    return;
  // The former lock is kept and put back, so a call made while the hook is already locked does not
  // unlock it too early.
  const bool locked = fIsLocked;
  fIsLocked = true;
  fEditor->setText(fCapture.Text());
  fEditor->selectAll();
  fIsLocked = locked;
}

bool TShortCutEditHook::eventFilter(QObject* watched, QEvent* event) {
  if (watched != fEditor)
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::ShortcutOverride: {
    // Every key but the focus keys is the box's: no command's short cut runs from it.
    auto* key = static_cast<QKeyEvent*>(event);
    // Once this event is accepted, Qt sends the combination on as an ordinary key press. Ctrl+S,
    // for example, arrives in the KeyPress case below instead of running a command bound to it.
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
      event->accept();
    return false;
  }
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab and Backtab pass through, so the keyboard can still leave the box; they cannot be
    // captured as hot keys.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
      return false;
    // Repeats of a held key are swallowed, so the capture gets one KeyDown for each real press.
    if (key->isAutoRepeat())
      return true;
    const KeyInput input = KeyInputOf(*key);
    const TShortCutCapture::TKeyResult result = event->type() == QEvent::KeyPress
                                                    ? fCapture.KeyDown(input.vk, input.shift)
                                                    : fCapture.KeyUp(input.vk, input.shift);
    if (result.SelectAll)
      fEditor->selectAll();
    // The line edit gets none of the captured keys, otherwise it would act on combinations such as
    // Ctrl+C itself.
    return true;
  }
  case QEvent::FocusOut:
    // Releases that come after the focus has left are not seen here, so the capture is told that
    // input has ended.
    fCapture.Exit();
    return false;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr TAlphaColor kNormalTextColor = 0xFF000000;
constexpr TAlphaColor kParentRowColor = 0xFFF5F5F5;
constexpr int kHotKeyColumnWidth = 84;

// Null when the item names no action, the menu has none of that name, or the action is not a
// custom action. Callers treat all three cases alike.
TCustomAction* ItemActionOf(const TBaseMainFormActions& menu, const TMainFormItem& item) {
  TContainedAction* contained =
      item.Action.isEmpty() ? nullptr : menu.ItemAction(item.Owner, item.Action);
  return contained ? contained->AsCustomAction() : nullptr;
}

// The items of a menu that are commands, as the menu bar shows them: entries whose action
// exists (not one of a module that is not attached) and submenus holding such entries; not
// separators, controls or the edition's placeholders.
bool IsCommandItem(const TBaseMainFormActions& menu, const TMainFormItem& item) {
  // Tested before the kind, so a hidden submenu drops out with everything below it, even if its
  // children are visible.
  if (!item.Visible)
    return false;
  if (item.Kind == ikAction)
    return ItemActionOf(menu, item) != nullptr;
  if (item.Kind != ikSubmenu)
    return false;
  // One command at any depth is enough. A submenu holding nothing but separators, or submenus that
  // are empty themselves, is left out.
  for (const TMainFormItem& child : item.Items)
    if (IsCommandItem(menu, child))
      return true;
  return false;
}

// Gives the form a style sheet takes; the alpha part is dropped, so 0xFFF5F5F5 becomes "#f5f5f5".
QString ColorName(TAlphaColor color) {
  return QColor::fromRgba(color).name();
}

} // namespace

TfrKeyMapEditor::TfrKeyMapEditor(QWidget* parent)
    : TfrBase(parent), fScheme(new QWidget(this)), fSchemeBox(new QComboBox(fScheme)),
      fKeyMapPanel(new QWidget(this)), fCommandsLabel(new QLabel(tr("Commands:"), fKeyMapPanel)),
      fCommands(new QComboBox(fKeyMapPanel)), fTree(new GridTree::TVirtualStringTree(fKeyMapPanel)),
      fCombinationLabel(new QLabel(tr("Hot key:"), fKeyMapPanel)),
      fCombination(new QLineEdit(fKeyMapPanel)),
      fAssign(new QPushButton(tr("Assign"), fKeyMapPanel)),
      fClear(new QPushButton(tr("Clear"), fKeyMapPanel)), fDescription(new QLabel(fKeyMapPanel)),
      fResetAll(new QPushButton(tr("Reset All Hot Keys"), fKeyMapPanel)),
      fEditHook(new TShortCutEditHook(this)),
      fMenuWatch(std::make_unique<TKeyMapMenuWatch>([this] { SetMainMenu(nullptr); })) {
  setObjectName(QStringLiteral("frKeyMapEditor"));
  fScheme->setObjectName(QStringLiteral("paScheme"));
  fSchemeBox->setObjectName(QStringLiteral("cbScheme"));
  fKeyMapPanel->setObjectName(QStringLiteral("paKeyMap"));
  fCommandsLabel->setObjectName(QStringLiteral("Commands"));
  fCommands->setObjectName(QStringLiteral("cbCommands"));
  fTree->setObjectName(QStringLiteral("vtCommands"));
  fCombinationLabel->setObjectName(QStringLiteral("Combination"));
  fCombination->setObjectName(QStringLiteral("edCombination"));
  fAssign->setObjectName(QStringLiteral("Assign"));
  fClear->setObjectName(QStringLiteral("Clear"));
  fDescription->setObjectName(QStringLiteral("Description"));
  fResetAll->setObjectName(QStringLiteral("ResetAll"));

  // The scheme row has no function.
  auto* schemeRow = new QHBoxLayout(fScheme);
  schemeRow->setContentsMargins(0, 0, 0, 0);
  schemeRow->addWidget(new QLabel(tr("Scheme:"), fScheme));
  schemeRow->addWidget(fSchemeBox, 1);
  fScheme->hide();

  fCommands->setMaxVisibleItems(50);
  fCommandsLabel->setBuddy(fCommands);
  fCombinationLabel->setBuddy(fCombination);
  fCombination->setReadOnly(true);
  fDescription->setWordWrap(true);
  fDescription->setStyleSheet(QStringLiteral("color: %1").arg(ColorName(kReservedShortCutColor)));
  fDescription->hide();

  auto* grid = new QGridLayout(fKeyMapPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(fCommandsLabel, 0, 0);
  grid->addWidget(fCommands, 0, 1, 1, 3);
  grid->addWidget(fTree, 1, 0, 1, 4);
  grid->setRowStretch(1, 1);
  grid->addWidget(fCombinationLabel, 2, 0);
  grid->addWidget(fCombination, 2, 1);
  grid->addWidget(fAssign, 2, 2);
  grid->addWidget(fClear, 2, 3);
  grid->addWidget(fDescription, 3, 0, 1, 4);
  grid->addWidget(fResetAll, 4, 0, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(fScheme);
  layout->addWidget(fKeyMapPanel, 1);

  TVirtualStringTreeModel& tree = fTree->Tree();
  TVTHeader& header = tree.Header();
  TVTHeaderOptions headerOptions = header.Options();
  for (TVTHeaderOption option : {hoVisible, hoAutoResize})
    headerOptions.Include(option);
  header.SetOptions(headerOptions);
  // The hot-key column is as wide as a long combination in the frame's font.
  const int hotKeyWidth = std::max(
      kHotKeyColumnWidth, fontMetrics().horizontalAdvance(QStringLiteral("Shift+Ctrl+Space")) + 12);
  // The 240 is a starting width: the event filter sets the command column anew at each resize of
  // the viewport.
  for (auto [caption, width] :
       {std::pair{tr("Command"), 240}, std::pair{tr("Hot key"), hotKeyWidth}}) {
    TVirtualTreeColumn& column = header.Columns().Add();
    column.SetText(caption);
    column.SetWidth(width);
  }
  TVTSelectionOptions selection = tree.TreeOptions().SelectionOptions();
  selection.Include(toFullRowSelect);
  tree.TreeOptions().SetSelectionOptions(selection);
  tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                          QString& text) {
    // A node not in fNodes gets an empty text. This can happen while BuildTree is adding nodes,
    // since a node enters the tree before its data enters fNodes.
    const auto found = fNodes.constFind(node);
    text.clear();
    if (found == fNodes.cend())
      return;
    const TNodeData& data = found.value();
    if (column <= 0) {
      // The menu item's own caption comes first; the action's caption stands in when the item has
      // none.
      text = StripHotKey(data.Item->Caption.isEmpty() && data.Action ? data.Action->Caption()
                                                                     : data.Item->Caption);
    } else if (data.Action) {
      // The key is read from the working copy and not from the action, so assignments not yet
      // saved are visible in the grid.
      if (const TKey* key = fKeyMap.Keys().Find(data.Action->Name());
          key && HasShortCutKey(key->ShortCut()))
        text = ShortCutText(key->ShortCut());
    }
  };
  // Collapsing is refused, so the tree stays as BuildTree expanded it and no command can be folded
  // out of sight.
  tree.OnCollapsing = [](TBaseVirtualTree*, PVirtualNode, bool& allowed) { allowed = false; };
  tree.OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex) {
    FocusChanged(node);
  };
  TVornTreeGridModel& model = fTree->Model();
  model.OnPaintText = [this](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node,
                             TColumnIndex column, TVTTextType) {
    const auto found = fNodes.constFind(node);
    // A colour of 0 stands for none and leaves the canvas as it is.
    if (column == 1 && found != fNodes.cend() && found.value().Color != 0)
      canvas.SetBrushColor(found.value().Color);
  };
  model.OnBeforeCellPaint = [this](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node,
                                   TColumnIndex, TVTCellPaintMode, const TRect&, TRect&) {
    const auto found = fNodes.constFind(node);
    if (found != fNodes.cend() && found.value().Item->Kind == ikSubmenu)
      canvas.SetBrushColor(kParentRowColor);
  };
  model.OnGetImageIndex = [this](TBaseVirtualTree*, PVirtualNode node, TVTImageKind kind,
                                 TColumnIndex column, bool&, int& index) {
    const auto found = fNodes.constFind(node);
    // Icons belong to the command column and to rows with an action; for submenu rows the index is
    // left untouched.
    if (column <= 0 && (kind == ikNormal || kind == ikSelected) && found != fNodes.cend() &&
        found.value().Action)
      index = found.value().Action->ImageIndex();
  };

  connect(fCommands, &QComboBox::currentIndexChanged, this,
          [this](int row) { CommandChanged(row); });
  connect(fAssign, &QPushButton::clicked, this, [this] { Assign(); });
  connect(fClear, &QPushButton::clicked, this, [this] { ClearKey(); });
  connect(fResetAll, &QPushButton::clicked, this, [this] { ResetAll(); });
  fEditHook->SetEditor(fCombination);
  fEditHook->OnChange = [this] { CheckTyped(); };
  fTree->viewport()->installEventFilter(this);
  // Nothing is focused yet; FocusChanged enables these controls once a command row has the focus.
  for (QWidget* control :
       {static_cast<QWidget*>(fAssign), static_cast<QWidget*>(fClear),
        static_cast<QWidget*>(fCombinationLabel), static_cast<QWidget*>(fCombination)})
    control->setEnabled(false);
  RegisterFrameReservedShortCuts(ShortCutReserved);
}

TfrKeyMapEditor::~TfrKeyMapEditor() {
  // The box goes with the frame's children, before the hook.
  fEditHook->SetEditor(nullptr);
  // The tree is a child widget, deleted by the QWidget base after this class's own members are
  // gone. A late request for text or a change of focus would otherwise reach fNodes and fKeyMap
  // after their destruction.
  fTree->Tree().OnGetText = nullptr;
  fTree->Tree().OnFocusChanged = nullptr;
  fEditHook->OnChange = nullptr;
  // The menu may outlive the frame, and its end must not call back into a frame that is gone.
  fMenuWatch->Watch(nullptr);
}

bool TfrKeyMapEditor::eventFilter(QObject* watched, QEvent* event) {
  // The command column takes the width the hot-key column leaves.
  if (watched == fTree->viewport() && event->type() == QEvent::Resize) {
    TVirtualTreeColumns& columns = fTree->Tree().Header().Columns();
    // Less the grid's row indicator and a column line.
    const int rest = fTree->viewport()->width() - columns.Items(1).Width() -
                     TCustomVornGrid::kIndicatorWidth - 2;
    // With a viewport of 500 and a hot-key column of 120, the command column gets 378 less the
    // indicator's width. It does not go below 80, however narrow the frame becomes.
    columns.Items(0).SetWidth(std::max(80, rest));
  }
  return TfrBase::eventFilter(watched, event);
}

void TfrKeyMapEditor::RegisterReservedShortCut(TShortCut shortCut, const QString& hint) {
  TReservedShortCuts::Register(shortCut, hint);
}

void TfrKeyMapEditor::CleanupReservedShortCuts() {
  TReservedShortCuts::Cleanup();
}

void TfrKeyMapEditor::Localize() {
  TfrBase::Localize();
  const auto text = [](const char16_t* name, const QString& fallback) {
    return Translator().Translate(u"KeyMapEditor", name, fallback);
  };
  // Each present text is its own fallback, so an entry missing from the language pack keeps the
  // wording already there.
  ShortCutConflict = text(u"ShortCutConflict", ShortCutConflict);
  ShortCutReserved = text(u"ShortCutReserved", ShortCutReserved);
  ShortCutInvalid = text(u"ShortCutInvalid", ShortCutInvalid);
  // The tree's column captions are no controls of their own: they have keys of their own.
  TVirtualTreeColumns& columns = fTree->Tree().Header().Columns();
  columns.Items(0).SetText(text(u"CommandColumn", columns.Items(0).Text()));
  columns.Items(1).SetText(text(u"HotKeyColumn", columns.Items(1).Text()));
}

void TfrKeyMapEditor::SetImages(const IImageList* images) {
  fTree->Model().Images = images;
  fTree->viewport()->update();
}

// Changes not yet saved are dropped with the old menu. Passing the menu already set does nothing,
// so it does not reload the keys.
void TfrKeyMapEditor::SetMainMenu(TBaseMainFormActions* menu) {
  if (menu == fMainMenu)
    return;
  fMainMenu = menu;
  fMenuWatch->Watch(menu);
  fModified = false;
  {
    const QSignalBlocker blocker(fCommands);
    fCommands->clear();
  }
  fTopItems.clear();
  if (!fMainMenu) {
    // The keys go first, then BuildTree drops the nodes that point into the old menu and, by way
    // of FocusChanged(nullptr), clears fAction and fTarget.
    fKeyMap.Keys().Clear();
    BuildTree();
    return;
  }
  LoadKeyMapFromMenu(fMainMenu, fKeyMap);
  {
    // The first entry added becomes current and would emit currentIndexChanged, building the tree
    // before the list is complete.
    const QSignalBlocker blocker(fCommands);
    for (const TMainFormItem& item : fMainMenu->MainMenu().Items) {
      if (!IsCommandItem(*fMainMenu, item))
        continue;
      // Box and vector grow in the same step, so a row number in fCommands is also the index into
      // fTopItems.
      fTopItems.push_back(&item);
      fCommands->addItem(StripHotKey(item.Caption));
    }
  }
  fCommands->setCurrentIndex(fTopItems.empty() ? -1 : 0);
  // Called directly because the first entry became current while signals were blocked: setting
  // index 0 again emits nothing, and the tree would stay as it was.
  CommandChanged(fCommands->currentIndex());
}

void TfrKeyMapEditor::CommandChanged(int row) {
  (void)row;
  BuildTree();
}

// Makes all nodes new, which invalidates every PVirtualNode held from before. The first node gets
// the focus; callers that want another must set it afterwards.
void TfrKeyMapEditor::BuildTree() {
  TVirtualStringTreeModel& tree = fTree->Tree();
  tree.BeginUpdate();
  tree.Clear();
  fNodes.clear();
  const int row = fCommands->currentIndex();
  if (row >= 0 && row < int(fTopItems.size()))
    AddNodes(nullptr, fTopItems[size_t(row)]->Items);
  tree.EndUpdate();
  tree.FullExpand();
  PVirtualNode first = tree.GetFirst();
  if (first) {
    tree.ScrollIntoView(first, false);
    tree.SetFocusedNode(first);
    tree.SetSelected(first, true);
  }
  // Runs for an empty tree too, where null switches the controls off and clears the target.
  FocusChanged(first);
  fTree->viewport()->update();
}

void TfrKeyMapEditor::AddNodes(PVirtualNode parent, const std::vector<TMainFormItem>& items) {
  for (const TMainFormItem& item : items) {
    if (!IsCommandItem(*fMainMenu, item))
      continue;
    PVirtualNode node = fTree->Tree().AddChild(parent);
    TNodeData data;
    data.Item = &item;
    data.Action = ItemActionOf(*fMainMenu, item);
    if (data.Action) {
      // Need must yield a key for every action shown, since the result is used without a test.
      TKey* key = fKeyMap.Keys().Need(data.Action->Name());
      // The colour is worked out once, when the node is made. A new key for one command can start
      // or end a conflict with another, which is why the whole tree is built again after an
      // assignment.
      data.Color = CheckShortCut(fKeyMap, key, key->ShortCut(), NormalColor(), Texts()).Color;
    }
    fNodes.insert(node, data);
    AddNodes(node, item.Items);
  }
}

void TfrKeyMapEditor::InitNodes() {
  // The tree is built again, so that the grid asks for every text and colour afresh, and the
  // focused command stays focused.
  const QString focused = fAction ? fAction->Name() : QString();
  BuildTree();
  if (!focused.isEmpty())
    FocusAction(focused);
}

TShortCutTexts TfrKeyMapEditor::Texts() const {
  TShortCutTexts texts;
  texts.Conflict = ShortCutConflict;
  texts.Reserved = ShortCutReserved;
  texts.Invalid = ShortCutInvalid;
  return texts;
}

TAlphaColor TfrKeyMapEditor::NormalColor() const {
  return kNormalTextColor;
}

void TfrKeyMapEditor::FocusChanged(PVirtualNode node) {
  const auto found = node ? fNodes.constFind(node) : fNodes.cend();
  TCustomAction* action = found != fNodes.cend() ? found.value().Action : nullptr;
  // The selection follows the focus, so the highlighted row is the one that Assign and Clear work
  // on.
  if (node && found != fNodes.cend() && !fTree->Tree().GetSelected(node)) {
    fTree->Tree().ClearSelection();
    fTree->Tree().SetSelected(node, true);
  }
  fAction = action;
  // fTarget points into fKeyMap, so it has to be looked up again after the map is loaded or
  // replaced.
  fTarget = action ? fKeyMap.Keys().Need(action->Name()) : nullptr;
  for (QWidget* control :
       {static_cast<QWidget*>(fAssign), static_cast<QWidget*>(fClear),
        static_cast<QWidget*>(fCombinationLabel), static_cast<QWidget*>(fCombination)})
    control->setEnabled(action != nullptr);
  if (!action) {
    fEditHook->SetShortCut(scNone);
    fCombination->clear();
    fDescription->hide();
    return;
  }
  // The hook always starts unmodified at the command's key.
  fEditHook->SetShortCut(scNone);
  fEditHook->SetShortCut(fTarget->ShortCut());
  CheckTyped();
}

// Shows the conflict, reserved or invalid message for the combination in the box. It changes no
// key, so a combination can be tried out before Assign.
void TfrKeyMapEditor::CheckTyped() {
  if (!fTarget) {
    fDescription->hide();
    return;
  }
  const TShortCutCheck check =
      CheckShortCut(fKeyMap, fTarget, fEditHook->Capture().Shown(), NormalColor(), Texts());
  fDescription->setText(check.Description);
  fDescription->setStyleSheet(QStringLiteral("color: %1").arg(ColorName(check.DescriptionColor)));
  fDescription->setVisible(check.DescriptionVisible);
}

// Stores the box's combination in the working copy; the action itself keeps its key until Save.
void TfrKeyMapEditor::Assign() {
  if (!fTarget || !fAction)
    return;
  fTarget->SetShortCut(fEditHook->ShortCut());
  // The flag is set but not taken back here. If Ctrl+S is changed to Ctrl+D and then back,
  // fModified stays true and Save applies the map once more.
  if (fTarget->ShortCut() != fAction->ShortCut())
    fModified = true;
  InitNodes();
  fCombination->setFocus();
}

void TfrKeyMapEditor::ClearKey() {
  // Assign reads the hook, so emptying the hook first turns the assignment into a removal.
  fEditHook->SetShortCut(scNone);
  Assign();
}

void TfrKeyMapEditor::ResetAll() {
  if (!fDefaults)
    return;
  // Set without a comparison: a reset counts as a change even when the keys already equal the
  // defaults.
  fModified = true;
  fKeyMap.Assign(*fDefaults);
  // Ends in FocusChanged, which finds fTarget again in the map just assigned. Unlike Assign, this
  // moves the focus to the first command.
  BuildTree();
}

// Without a menu or a change nothing is written. Until this runs, the edits live in fKeyMap alone
// and are lost if another menu is set.
void TfrKeyMapEditor::Save() {
  if (!fMainMenu || !fModified)
    return;
  fModified = false;
  ApplyKeyMapToMenu(fMainMenu, fKeyMap);
}

// Searches only the nodes of the top-level menu now shown, so a command of another menu gives
// null. If an action stands in several places, the first match in fNodes is returned.
PVirtualNode TfrKeyMapEditor::NodeOfAction(const QString& actionName) const {
  for (auto it = fNodes.cbegin(); it != fNodes.cend(); ++it)
    if (it.value().Action && it.value().Action->Name() == actionName)
      return it.key();
  return nullptr;
}

bool TfrKeyMapEditor::FocusAction(const QString& actionName) {
  PVirtualNode node = NodeOfAction(actionName);
  if (!node)
    return false;
  TVirtualStringTreeModel& tree = fTree->Tree();
  tree.ClearSelection();
  tree.SetFocusedNode(node);
  tree.SetSelected(node, true);
  tree.ScrollIntoView(node, false);
  // Called directly so that fAction, fTarget and the edit box are set even if the node had the
  // focus before and the tree reports no change.
  FocusChanged(node);
  return true;
}

QString TfrKeyMapEditor::HotKeyText(const QString& actionName) const {
  PVirtualNode node = NodeOfAction(actionName);
  if (!node)
    return QString();
  QString text;
  // Asks the grid's own text handler for column 1, so the result equals what the row shows. The
  // handler does not use its tree argument, hence the null.
  fTree->Tree().OnGetText(nullptr, node, 1, ttNormal, text);
  return text;
}

TAlphaColor TfrKeyMapEditor::HotKeyColor(const QString& actionName) const {
  PVirtualNode node = NodeOfAction(actionName);
  // 0 stands both for a command not in the tree and for a row without a colour of its own.
  return node ? fNodes.value(node).Color : 0;
}
