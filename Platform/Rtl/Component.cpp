/*
 * Implements the owner tree, the free notification between components, and actions with their
 * links. Ownership is recorded twice, in the owner's list and in the child's fOwner, and
 * InsertComponent and RemoveComponent change both before they call Notification. Free notification
 * and action links are two-sided as well, so whichever side is destroyed first can remove itself
 * from the other. Handlers may change these lists while they run, which is why the loops here work
 * from the back or on a copy.
 */
#include "Component.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

bool IsValidIdent(const QString& name) {
  if (name.isEmpty())
    return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t ch = name[i].unicode();
    const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_';
    const bool digit = ch >= u'0' && ch <= u'9';
    if (!letter && !(digit && i > 0))
      return false;
  }
  return true;
}

void Erase(std::vector<TComponent*>& list, const TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// The component joins its owner before derived constructors have run, so the owner's opInsert
// handler sees only the TComponent part and an empty name.
TComponent::TComponent(TComponent* owner) {
  if (owner)
    owner->InsertComponent(this);
}

TComponent::~TComponent() {
  fDestroying = true;
  // Each partner forgets this component before it hears of the removal, so that it may
  // register or unregister other components from its handler.
  while (!fFreeNotifies.empty()) {
    TComponent* other = fFreeNotifies.back();
    fFreeNotifies.pop_back();
    Erase(other->fFreeNotifies, this);
    other->Notification(this, opRemove);
  }
  // A child's destructor takes it out of this list.
  while (!fComponents.empty())
    delete fComponents.back();
  // This removal is what ends the owner's own deletion loop. When the owner is itself in
  // ~TComponent, its Notification call reaches only the empty base version.
  if (fOwner)
    fOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fComponents[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (!fOwner)
    return -1;
  const auto& list = fOwner->fComponents;
  return int(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty())
    return nullptr;
  // Names equal without case have the same length: most names are told apart by it.
  for (TComponent* component : fComponents)
    if (component->fName.size() == name.size() &&
        component->fName.compare(name, Qt::CaseInsensitive) == 0)
      return component;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  check(component && component != this, "TComponent.InsertComponent: bad component");
  if (component->fOwner == this)
    return;
  // An owner cycle would make the owners delete each other.
  for (TComponent* c = this; c; c = c->fOwner)
    check(c != component, "TComponent.InsertComponent: owner cycle");
  // The checks come before any change, so an exception leaves the component with its old owner.
  // After them the old owner hears opRemove before this one hears opInsert.
  component->CheckName(component->fName, this);
  if (component->fOwner)
    component->fOwner->RemoveComponent(component);
  fComponents.push_back(component);
  component->fOwner = this;
  Notification(component, opInsert);
}

// Only the ownership ends; nothing is deleted. A component of another owner is ignored.
void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->fOwner != this)
    return;
  Erase(fComponents, component);
  component->fOwner = nullptr;
  Notification(component, opRemove);
}

void TComponent::CheckName(const QString& name, const TComponent* owner) const {
  if (name.isEmpty())
    return;
  if (!IsValidIdent(name))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
  if (owner) {
    const TComponent* existing = owner->FindComponent(name);
    // The search ignores case and can find this component itself, which lets "edit1" be renamed to
    // "Edit1".
    if (existing && existing != this)
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
  }
}

void TComponent::SetName(const QString& name) {
  if (name == fName)
    return;
  CheckName(name, fOwner);
  fName = name;
}

QString TComponent::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If demangling
  // fails, the mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this)
    return;
  if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), component) == fFreeNotifies.end())
    fFreeNotifies.push_back(component);
  auto& other = component->fFreeNotifies;
  if (std::find(other.begin(), other.end(), this) == other.end())
    other.push_back(this);
}

// Registrations are not counted: one call ends the relation however often it was made.
void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component)
    return;
  Erase(fFreeNotifies, component);
  Erase(component->fFreeNotifies, this);
}

void TComponent::Notification(TComponent* /*component*/, TOperation /*operation*/) {}

TBasicActionLink::TBasicActionLink(TBasicAction* action) {
  SetAction(action);
}

TBasicActionLink::~TBasicActionLink() {
  SetAction(nullptr);
}

// Keeps fAction and the action's fClients in step; the destructor passes null so that no action
// keeps a dead link.
void TBasicActionLink::SetAction(TBasicAction* action) {
  if (action == fAction)
    return;
  if (fAction) {
    auto& clients = fAction->fClients;
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
  }
  fAction = action;
  if (fAction)
    fAction->fClients.push_back(this);
}

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  // The links are cleared directly because SetAction would erase from fClients while this loop
  // walks it.
  for (TBasicActionLink* link : fClients)
    link->fAction = nullptr;
  fClients.clear();
}

bool TBasicAction::Execute() {
  if (!OnExecute)
    return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate)
    return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::Assign(const TBasicAction& source) {
  OnExecute = source.OnExecute;
  OnUpdate = source.OnUpdate;
}

// Registers for free notification so that the plain pointer is reset when the component goes.
void TBasicAction::SetActionComponent(TComponent* component) {
  if (component == fActionComponent)
    return;
  if (fActionComponent)
    RemoveFreeNotification(fActionComponent);
  fActionComponent = component;
  if (fActionComponent)
    FreeNotification(fActionComponent);
}

void TBasicAction::Change() {
  // A link may drop itself from its handler, so walk a copy.
  const std::vector<TBasicActionLink*> clients = fClients;
  // Searching the current list skips a link that an earlier handler removed or destroyed; its
  // address is compared but not followed. Links added meanwhile are not told.
  for (TBasicActionLink* link : clients)
    if (std::find(fClients.begin(), fClients.end(), link) != fClients.end())
      link->Changed();
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fActionComponent)
    fActionComponent = nullptr;
}
