#include "ActionList.h"

#include <algorithm>
#include <utility>

namespace {

uint64_t gShortCutsVersion = 0;
const TCustomAction* gUpdatedAction = nullptr;

} // namespace

uint64_t ActionShortCutsVersion() {
  return gShortCutsVersion;
}

TUpdatedActionScope::TUpdatedActionScope(const TCustomAction* action)
    : fPrevious(std::exchange(gUpdatedAction, action)) {}

TUpdatedActionScope::~TUpdatedActionScope() {
  gUpdatedAction = fPrevious;
}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction() {
  SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* list) {
  if (list == fActionList)
    return;
  ++gShortCutsVersion;
  if (fActionList) {
    auto& actions = fActionList->fActions;
    actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
  }
  fActionList = list;
  if (fActionList)
    fActionList->fActions.push_back(this);
}

int TContainedAction::Index() const {
  if (!fActionList)
    return -1;
  const auto& actions = fActionList->fActions;
  return int(std::find(actions.begin(), actions.end(), this) - actions.begin());
}

void TContainedAction::SetCategory(const QString& category) {
  if (category == fCategory)
    return;
  fCategory = category;
  Change();
}

bool TContainedAction::Execute() {
  return (fActionList && fActionList->ExecuteAction(this)) || TBasicAction::Execute();
}

bool TContainedAction::Update() {
  // Most lists have no handler of their own: they cost no call then.
  if (fActionList && fActionList->OnUpdate && fActionList->UpdateAction(this))
    return true;
  return TBasicAction::Update();
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

bool TCustomAction::Execute() {
  if (gUpdatedAction == this)
    gUpdatedAction = nullptr;
  else
    Update();
  if (fEnabled && fAutoCheck && (!fChecked || fGroupIndex == 0))
    SetChecked(!fChecked);
  return fEnabled && TContainedAction::Execute();
}

void TCustomAction::Assign(const TBasicAction& source) {
  TContainedAction::Assign(source);
  const auto* other = dynamic_cast<const TCustomAction*>(&source);
  if (!other)
    return;
  SetAutoCheck(other->fAutoCheck);
  SetCaption(other->fCaption);
  SetGroupIndex(other->fGroupIndex);
  SetChecked(other->fChecked);
  SetEnabled(other->fEnabled);
  SetHelpContext(other->fHelpContext);
  SetHelpKeyword(other->fHelpKeyword);
  SetHelpType(other->fHelpType);
  SetHint(other->fHint);
  SetImageIndex(other->fImageIndex);
  SetShortCut(other->fShortCut);
  SetSecondaryShortCuts(other->fSecondaryShortCuts);
  SetVisible(other->fVisible);
  OnHint = other->OnHint;
}

namespace {

template <class T> bool Differs(T& field, const T& value) {
  if (field == value)
    return false;
  field = value;
  return true;
}

} // namespace

void TCustomAction::SetCaption(const QString& caption) {
  if (Differs(fCaption, caption))
    Change();
}

void TCustomAction::SetChecked(bool checked) {
  if (!Differs(fChecked, checked))
    return;
  if (fChecked)
    UncheckGroup();
  Change();
}

void TCustomAction::UncheckGroup() {
  if (fGroupIndex <= 0 || !ActionList())
    return;
  // SetChecked(false) of a member never calls back here, so the walk sees a stable list.
  const TActionList* list = ActionList();
  for (int i = 0; i < list->ActionCount(); ++i) {
    auto* other = dynamic_cast<TCustomAction*>(list->Actions(i));
    if (other && other != this && other->fGroupIndex == fGroupIndex)
      other->SetChecked(false);
  }
}

void TCustomAction::SetEnabled(bool enabled) {
  if (Differs(fEnabled, enabled))
    Change();
}

void TCustomAction::SetHelpContext(int helpContext) {
  if (Differs(fHelpContext, helpContext))
    Change();
}

void TCustomAction::SetHelpKeyword(const QString& helpKeyword) {
  if (Differs(fHelpKeyword, helpKeyword))
    Change();
}

void TCustomAction::SetHelpType(THelpType helpType) {
  if (Differs(fHelpType, helpType))
    Change();
}

void TCustomAction::SetHint(const QString& hint) {
  if (Differs(fHint, hint))
    Change();
}

void TCustomAction::SetImageIndex(int imageIndex) {
  if (Differs(fImageIndex, imageIndex))
    Change();
}

void TCustomAction::SetShortCut(TShortCut shortCut) {
  if (!Differs(fShortCut, shortCut))
    return;
  ++gShortCutsVersion;
  Change();
}

void TCustomAction::SetSecondaryShortCuts(const std::vector<TShortCut>& shortCuts) {
  if (!Differs(fSecondaryShortCuts, shortCuts))
    return;
  ++gShortCutsVersion;
  Change();
}

void TCustomAction::SetVisible(bool visible) {
  if (Differs(fVisible, visible))
    Change();
}

void TCustomAction::SetGroupIndex(int groupIndex) {
  if (!Differs(fGroupIndex, groupIndex))
    return;
  // Joining a group as its checked member unchecks the others.
  if (fChecked)
    UncheckGroup();
  Change();
}

void TCustomAction::SetAutoCheck(bool autoCheck) {
  if (Differs(fAutoCheck, autoCheck))
    Change();
}

bool TCustomAction::DoHint(QString& hint) {
  bool canShow = true;
  if (OnHint)
    OnHint(hint, canShow);
  return canShow;
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TActionList::~TActionList() {
  ++gShortCutsVersion;
  for (TContainedAction* action : fActions)
    action->fActionList = nullptr;
  fActions.clear();
}

void TActionList::BadIndex(int index) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool TActionList::ExecuteAction(TContainedAction* action) {
  bool handled = false;
  if (OnExecute)
    OnExecute(action, handled);
  return handled;
}

bool TActionList::UpdateAction(TContainedAction* action) {
  bool handled = false;
  if (OnUpdate)
    OnUpdate(action, handled);
  return handled;
}
