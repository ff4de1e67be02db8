#include "Platform/Ui/ActionLink.h"

#include "Platform/Ui/Actions.h"
#include "Platform/Ui/InputAdapter.h"

#include <QAction>
#include <QActionGroup>

namespace {

// The exclusive group of the QActions under one parent whose actions share an action list
// and a group index; radio items in menus are drawn for grouped QActions.
QActionGroup* RadioGroupOf(QAction* qaction, const TCustomAction& action) {
  QObject* owner = qaction->parent();
  if (owner == nullptr || action.GroupIndex() <= 0)
    return nullptr;
  const QString key = QStringLiteral("tt.radio.%1.%2")
                          .arg(quintptr(action.ActionList()), 0, 16)
                          .arg(action.GroupIndex());
  auto* group = owner->findChild<QActionGroup*>(key, Qt::FindDirectChildrenOnly);
  if (group == nullptr) {
    group = new QActionGroup(owner);
    group->setObjectName(key);
    // The action decides what is checked; "optional" lets a group have no checked item.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  }
  return group;
}

} // namespace

ActionLink::ActionLink(TCustomAction* action, QAction* qaction, InterfacePtr<TImageList> images)
    : QObject(qaction), TBasicActionLink(action), fTarget(qaction), fImages(std::move(images)) {
  connect(qaction, &QAction::triggered, this, &ActionLink::Triggered);
}

ActionLink* ActionLink::Bind(TCustomAction* action, QAction* qaction,
                             InterfacePtr<TImageList> images) {
  check(action != nullptr && qaction != nullptr, "ActionLink.Bind: no action");
  delete Of(qaction);
  auto* link = new ActionLink(action, qaction, std::move(images));
  link->Refresh();
  return link;
}

QAction* ActionLink::CreateAction(TCustomAction* action, QObject* parent,
                                  InterfacePtr<TImageList> images) {
  auto* qaction = new QAction(parent);
  Bind(action, qaction, std::move(images));
  return qaction;
}

ActionLink* ActionLink::Of(const QAction* qaction) {
  return qaction ? qaction->findChild<ActionLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TCustomAction* ActionLink::CustomAction() const {
  return static_cast<TCustomAction*>(Action());
}

QAction* ActionLink::Target() const {
  return fTarget;
}

void ActionLink::Changed() {
  Refresh();
}

void ActionLink::Refresh() {
  const TCustomAction* action = CustomAction();
  if (action == nullptr)
    return;
  TShown now;
  now.Valid = true;
  now.Text = action->Caption();
  if (action->ShortCut() != scNone) {
    const QString keys = ShortCutToText(action->ShortCut());
    if (!keys.isEmpty())
      now.Text += QLatin1Char('\t') + keys;
  }
  now.Hint = action->Hint();
  now.ImageIndex = action->ImageIndex();
  now.Enabled = action->Enabled();
  now.Visible = action->Visible();
  now.Grouped = action->GroupIndex() > 0;
  now.Checkable = action->AutoCheck() || action->Checked() || now.Grouped;
  now.Checked = action->Checked();

  const bool all = !fShown.Valid;
  if (all || now.Text != fShown.Text) {
    fTarget->setText(now.Text);
    // Tool buttons show the caption alone.
    fTarget->setIconText(QString(action->Caption()).remove(QLatin1Char('&')));
  }
  if (all || now.Hint != fShown.Hint) {
    fTarget->setToolTip(now.Hint.section(QLatin1Char('|'), 0, 0));
    fTarget->setStatusTip(now.Hint.section(QLatin1Char('|'), -1));
  }
  if (all || now.ImageIndex != fShown.ImageIndex)
    fTarget->setIcon(fImages ? fImages->Icon(now.ImageIndex) : QIcon());
  if (all || now.Grouped != fShown.Grouped)
    fTarget->setActionGroup(now.Grouped ? RadioGroupOf(fTarget, *action) : nullptr);
  if (all || now.Checkable != fShown.Checkable)
    fTarget->setCheckable(now.Checkable);
  if (all || now.Checked != fShown.Checked || now.Checkable != fShown.Checkable)
    fTarget->setChecked(now.Checked);
  if (all || now.Enabled != fShown.Enabled)
    fTarget->setEnabled(now.Enabled);
  if (all || now.Visible != fShown.Visible)
    fTarget->setVisible(now.Visible);
  fShown = now;
}

void ActionLink::Triggered() {
  TCustomAction* action = CustomAction();
  if (action == nullptr)
    return;
  // The action may delete the QAction, and with it this link, or itself.
  const QPointer<ActionLink> self(this);
  ExecuteAction(*action);
  // Qt flipped the check mark of a checkable QAction before the action ran; the action's
  // own state is what stays.
  if (self && self->CustomAction() != nullptr && fTarget->isChecked() != fShown.Checked)
    fTarget->setChecked(fShown.Checked);
}
