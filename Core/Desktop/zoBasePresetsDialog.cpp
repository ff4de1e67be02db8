/*
 * Runs a list of named presets as a dialog. Buttons mirror actions, the actions lead to the
 * Execute methods, and those check and ask before they call the overridable Do hooks, which change
 * the list and fire the caller's events. ActionsUpdate works out the enabled and visible states
 * from the typed name, the selected row and SaveMode; the Execute methods call it first, so a
 * direct call meets the same checks as a click. SetNames replaces the list with signals blocked,
 * so code that keeps the dialog open refreshes the actions afterwards. The flags fModified and
 * fResult gather what happened since the last show.
 */
#include "Core/Desktop/zoBasePresetsDialog.h"

#include "Platform/Rtl/SameText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The button shows the action's text, hint, enabled and visible state and runs it.
void BindButton(QPushButton* button, QAction* action) {
  const auto sync = [button, action] {
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  // Needed once by hand: the changed signal reports later changes, not the state the action
  // already has.
  sync();
  // The button is the context object, so the connection ends when the button is destroyed.
  QObject::connect(action, &QAction::changed, button, sync);
  QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
}

// Replaces in one pass, so a "%s" inside the name itself is left as it is.
QString Quoted(const QString& format, const QString& name) {
  QString text = format;
  return text.replace(QStringLiteral("%s"), name);
}

// An answer other than mrYes counts as no, including a dialog closed without a choice.
bool AskYes(QWidget* parent, const QString& question) {
  return ShowTaskDialog(parent, question, zoConfirmation, {mrYes, mrNo}, 0, mrNo) == mrYes;
}

} // namespace

TdlgBasePresets::TdlgBasePresets(QWidget* popupParent)
    : TdlgBase(popupParent), fPrompt(new QLabel(this)), fPreset(new QLineEdit(this)),
      fPresets(new QListWidget(this)), fAppend(new QAction(QStringLiteral("Save"), this)),
      fRename(new QAction(QStringLiteral("Rename..."), this)),
      fRemove(new QAction(QStringLiteral("Delete..."), this)),
      fSelect(new QAction(QStringLiteral("Load"), this)), fBtAppend(new QPushButton(this)),
      fBtSelect(new QPushButton(this)), fBtRename(new QPushButton(this)),
      fBtRemove(new QPushButton(this)), fClose(new QPushButton(QStringLiteral("Close"), this)) {
  setObjectName(QStringLiteral("dlgBasePresets"));
  fPrompt->setObjectName(QStringLiteral("Prompt"));
  fPreset->setObjectName(QStringLiteral("Preset"));
  // Limits typing only; a name that comes from the rename query is cut in RenameExecute.
  fPreset->setMaxLength(kMaxNameLength);
  fPrompt->setBuddy(fPreset);
  fPresets->setObjectName(QStringLiteral("Presets"));
  fBtAppend->setObjectName(QStringLiteral("btAppend"));
  fBtSelect->setObjectName(QStringLiteral("btSelect"));
  fBtRename->setObjectName(QStringLiteral("btRename"));
  fBtRemove->setObjectName(QStringLiteral("btRemove"));
  fClose->setObjectName(QStringLiteral("Close"));
  // Push buttons in a dialog are auto-default, so Enter in the name edit would otherwise press one
  // of them.
  for (QPushButton* button : {fBtAppend, fBtSelect, fBtRename, fBtRemove, fClose})
    button->setAutoDefault(false);

  BindButton(fBtAppend, fAppend);
  BindButton(fBtSelect, fSelect);
  BindButton(fBtRename, fRename);
  BindButton(fBtRemove, fRemove);
  connect(fAppend, &QAction::triggered, this, [this] { AppendExecute(); });
  connect(fRename, &QAction::triggered, this, [this] { RenameExecute(); });
  connect(fRemove, &QAction::triggered, this, [this] { RemoveExecute(); });
  connect(fSelect, &QAction::triggered, this, [this] { SelectExecute(); });
  connect(fClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(fPreset, &QLineEdit::textChanged, this, [this] { ActionsUpdate(); });
  // Moving through the list with the keyboard refreshes the actions but leaves the name edit
  // alone; a click, below, also copies the name into it.
  connect(fPresets, &QListWidget::currentRowChanged, this, [this] { ActionsUpdate(); });
  connect(fPresets, &QListWidget::itemClicked, this, [this] { PresetsClick(); });
  connect(fPresets, &QListWidget::itemDoubleClicked, this, [this] { PresetsDoubleClick(); });

  auto* buttons = new QVBoxLayout;
  fButtonsLayout = buttons;
  for (QPushButton* button : {fBtAppend, fBtSelect, fBtRename, fBtRemove})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(fClose);
  auto* left = new QVBoxLayout;
  fListLayout = left;
  left->addWidget(fPrompt);
  left->addWidget(fPreset);
  left->addWidget(fPresets, 1);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);
  resize(360, 300);
}

TdlgBasePresets::~TdlgBasePresets() = default;

QStringList TdlgBasePresets::Names() const {
  QStringList names;
  names.reserve(fPresets->count());
  for (int i = 0; i < fPresets->count(); ++i)
    names.append(fPresets->item(i)->text());
  return names;
}

// Linear search that returns the first match; with "Orders" in row 2, "ORDERS" gives 2.
int TdlgBasePresets::IndexOfName(const QString& name) const {
  const QString folded = name.toCaseFolded();
  for (int i = 0; i < fPresets->count(); ++i)
    if (fPresets->item(i)->text().toCaseFolded() == folded)
      return i;
  return -1;
}

// A list widget can have a current row that is not selected, so both are tested; otherwise Rename
// or Delete could act on a row that is not highlighted.
int TdlgBasePresets::SelectedIndex() const {
  const int row = fPresets->currentRow();
  if (row < 0 || row >= fPresets->count() || !fPresets->item(row)->isSelected())
    return -1;
  return row;
}

// An index outside the list clears the selection instead of failing.
void TdlgBasePresets::SelectIndex(int index) {
  if (index < 0 || index >= fPresets->count()) {
    fPresets->setCurrentRow(-1);
    fPresets->clearSelection();
  } else {
    fPresets->setCurrentRow(index);
  }
  ActionsUpdate();
}

// Trimmed, so a name made of blanks counts as empty and cannot be saved.
QString TdlgBasePresets::TypedName() const {
  return fPreset->text().trimmed();
}

// Signals are blocked so that ActionsUpdate does not run on a half-filled list. An empty or
// unknown `select` leaves no row selected.
void TdlgBasePresets::SetNames(const QStringList& names, const QString& select) {
  const QSignalBlocker blocker(fPresets);
  fPresets->clear();
  fPresets->addItems(names);
  const int index = select.isEmpty() ? -1 : IndexOfName(select);
  if (index >= 0)
    fPresets->setCurrentRow(index);
}

void TdlgBasePresets::RefreshList() {
  QStringList names;
  FillList(names);
  SortList(names);
  SetNames(names, QString());
  ActionsUpdate();
}

void TdlgBasePresets::ActionsUpdate() {
  fAppend->setVisible(SaveMode);
  fSelect->setVisible(!SaveMode);
  const QString typed = TypedName();
  const int existing = typed.isEmpty() ? -1 : IndexOfName(typed);
  // Save needs a name that is either new or stands for an entry the descendant allows to be
  // overwritten.
  fAppend->setEnabled(!typed.isEmpty() && (existing < 0 || CanAppendAt(existing)));
  const int selected = SelectedIndex();
  fRename->setEnabled(selected >= 0 && CanRenameAt(selected));
  fRemove->setEnabled(selected >= 0 && CanRemoveAt(selected));
  fSelect->setEnabled(selected >= 0);
}

// A spontaneous show comes from the window system, such as restoring a minimised window; list and
// flags then stay as they are.
void TdlgBasePresets::showEvent(QShowEvent* event) {
  // The list is read on every show, so a dialog kept between openings sees the store anew.
  if (!event->spontaneous())
    FormShow();
  TdlgBase::showEvent(event);
}

// Clears the flags, so they describe this showing alone. Text already in the name edit is kept,
// and RefreshList evaluates the actions with it.
void TdlgBasePresets::FormShow() {
  fPrompt->setText(PromptText);
  fModified = false;
  fResult = false;
  RefreshList();
  fPreset->setFocus();
}

void TdlgBasePresets::FillList(QStringList& list) {
  list.clear();
}

// Compares folded code units, not the order of a language; names that fold alike keep their
// relative order.
void TdlgBasePresets::SortList(QStringList& list) {
  std::stable_sort(list.begin(), list.end(), [](const QString& left, const QString& right) {
    return left.toCaseFolded() < right.toCaseFolded();
  });
}

// Overwriting leaves the list as it is; a new name is sorted in and selected. The flags are set
// before the event, so a handler reading them from the sender sees the new state.
void TdlgBasePresets::DoAppend(const QString& name) {
  if (IndexOfName(name) < 0) {
    QStringList names = Names();
    names.append(name);
    SortList(names);
    SetNames(names, name);
  }
  fModified = true;
  fResult = true;
  if (OnAppend)
    OnAppend(*this, name);
}

// The list is sorted again because the new name may belong elsewhere, and the renamed row is
// selected by name at its new place.
void TdlgBasePresets::DoRename(const QString& oldName, const QString& newName) {
  QStringList names = Names();
  const int index = IndexOfName(oldName);
  if (index >= 0)
    names[index] = newName;
  SortList(names);
  SetNames(names, newName);
  fModified = true;
  fResult = true;
  if (OnRename)
    OnRename(*this, oldName, newName);
}

// takeItem hands over ownership of the item, hence the delete.
void TdlgBasePresets::DoRemove(const QString& name) {
  const int index = IndexOfName(name);
  if (index >= 0)
    delete fPresets->takeItem(index);
  fModified = true;
  fResult = true;
  if (OnDelete)
    OnDelete(*this, name);
}

// Loading leaves fModified alone, since the list of presets does not change.
void TdlgBasePresets::DoSelect(const QString& name) {
  fResult = true;
  if (OnSelect)
    OnSelect(*this, name);
}

bool TdlgBasePresets::CanAppendAt(int /*index*/) {
  return true;
}

bool TdlgBasePresets::CanRenameAt(int /*index*/) {
  return true;
}

bool TdlgBasePresets::CanRemoveAt(int /*index*/) {
  return true;
}

// The title is the action's text without its dots: "Rename..." becomes "Rename". text() returns a
// copy, so the action keeps its own.
bool TdlgBasePresets::QueryNewName(QString& name) {
  return ShowInputQuery(this, fRename->text().remove(QStringLiteral("...")), PromptText, name);
}

void TdlgBasePresets::PresetsClick() {
  const int index = SelectedIndex();
  if (index >= 0)
    fPreset->setText(fPresets->item(index)->text());
  // Called even though a new text triggers it too: setText sends no signal when the text stays the
  // same.
  ActionsUpdate();
}

// The name is copied into the edit first, because AppendExecute saves under the typed name, not
// under the selected row.
void TdlgBasePresets::PresetsDoubleClick() {
  PresetsClick();
  if (SaveMode)
    AppendExecute();
  else
    SelectExecute();
}

void TdlgBasePresets::AppendExecute() {
  ActionsUpdate();
  if (!SaveMode || !fAppend->isEnabled())
    return;
  QString name = TypedName();
  const int existing = IndexOfName(name);
  if (existing >= 0) {
    // The stored spelling is kept: the preset is the same one.
    name = fPresets->item(existing)->text();
    // A refusal leaves the dialog open with the typed name in place.
    if (!AskYes(this, Quoted(QStringLiteral("Overwrite \"%s\"?"), name)))
      return;
  }
  DoAppend(name);
  done(mrOk);
}

void TdlgBasePresets::RenameExecute() {
  ActionsUpdate();
  const int index = SelectedIndex();
  if (!fRename->isEnabled() || index < 0)
    return;
  const QString oldName = fPresets->item(index)->text();
  QString newName = oldName;
  if (!QueryNewName(newName))
    return;
  // The query is not bound by the edit's maximum length, so the limit is applied here.
  newName = newName.trimmed().left(kMaxNameLength);
  if (newName.isEmpty() || newName == oldName)
    return;
  const int other = IndexOfName(newName);
  // Finding the entry itself is allowed, so a change of case only, such as "orders" to "Orders",
  // goes through.
  if (other >= 0 && other != index) {
    ShowTaskDialog(this, Quoted(ExistsMessage, newName), zoError, {mrOk});
    return;
  }
  DoRename(oldName, newName);
  fPreset->setText(newName);
  ActionsUpdate();
}

void TdlgBasePresets::RemoveExecute() {
  ActionsUpdate();
  const int index = SelectedIndex();
  if (!fRemove->isEnabled() || index < 0)
    return;
  // Copied before DoRemove deletes the item it comes from.
  const QString name = fPresets->item(index)->text();
  if (!AskYes(this, Quoted(QStringLiteral("Delete \"%s\"?"), name)))
    return;
  DoRemove(name);
  // The edit is emptied if it still names the deleted preset; another typed name is kept.
  if (SameUserText(TypedName(), name))
    fPreset->clear();
  ActionsUpdate();
}

void TdlgBasePresets::SelectExecute() {
  ActionsUpdate();
  const int index = SelectedIndex();
  if (SaveMode || !fSelect->isEnabled() || index < 0)
    return;
  // Reset just before the event, so that a KeepOpen from an earlier attempt does not hold the
  // dialog open now.
  fKeepOpen = false;
  DoSelect(fPresets->item(index)->text());
  if (!fKeepOpen)
    done(mrOk);
}
