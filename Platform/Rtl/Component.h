#pragma once
// TComponent: named objects in an owner chain, with free notification; TBasicAction: the
// base of every command object, with its execute and update handlers.
//
// An owner owns its components: deleting the owner deletes them, and deleting a component
// takes it out of its owner. A component that has an owner is therefore created with `new`
// and never lives on the stack or in a smart pointer. A component without an owner belongs
// to whoever created it.

#include "Platform/Rtl/Exception.h"

#include <QString>
#include <functional>
#include <vector>

TT_DECLARE_EXCEPTION(EComponentError, Exception)

enum TOperation { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return fOwner; }
  int ComponentCount() const { return int(fComponents.size()); }
  // Raises EListError "List index out of bounds (%d)" for a bad index.
  TComponent* Components(int index) const;
  // The position in the owner's list; -1 without an owner.
  int ComponentIndex() const;
  // The owned component of that name (ASCII case folded), or none. An empty name finds none.
  TComponent* FindComponent(const QString& name) const;

  // Takes over `component` from its current owner. Its name must be free among the
  // components of this one (EComponentError otherwise).
  void InsertComponent(TComponent* component);
  // Gives up ownership: the caller owns `component` afterwards.
  void RemoveComponent(TComponent* component);

  const QString& Name() const { return fName; }
  // An empty name or an identifier (letter or underscore, then letters, digits and
  // underscores) that no other component of the owner has; EComponentError otherwise.
  virtual void SetName(const QString& name);
  // The class name of the most derived class, e.g. "TCustomAction".
  QString ClassName() const;

  // Each of the two is told by Notification(other, opRemove) when the other is destroyed,
  // so either may hold a plain pointer to the other. Registering twice changes nothing.
  void FreeNotification(TComponent* component);
  // Undoes FreeNotification in both directions.
  void RemoveFreeNotification(TComponent* component);

  // True from the start of ~TComponent on; the derived parts are already gone then.
  bool Destroying() const { return fDestroying; }

 protected:
  // opInsert and opRemove of the owner's own components, and opRemove for a component that
  // registered through FreeNotification while it is being destroyed. A component being
  // destroyed may only be compared and forgotten: its derived parts no longer exist.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void CheckName(const QString& name, const TComponent* owner) const;

  TComponent* fOwner = nullptr;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
  QString fName;
  bool fDestroying = false;
};

// Finds the first component, starting at `component` and climbing the owner chain, that
// implements `Intf`; none when no component of the chain does.
template <class Intf> Intf* FindOwnerInterface(TComponent* component) {
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* found = dynamic_cast<Intf*>(c))
      return found;
  return nullptr;
}

class TBasicAction;

using TActionEvent = std::function<void(TBasicAction* sender)>;

// A client of an action (a menu entry, a button) that follows its changes. The link
// registers itself with the action and the action clears the link when it goes first.
class TBasicActionLink {
 public:
  explicit TBasicActionLink(TBasicAction* action = nullptr);
  virtual ~TBasicActionLink();
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return fAction; }
  void SetAction(TBasicAction* action);

 protected:
  friend class TBasicAction;
  // A property of the action changed; Action() tells which action.
  virtual void Changed() {}

 private:
  TBasicAction* fAction = nullptr;
};

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner = nullptr);
  ~TBasicAction() override;

  // Runs OnExecute when set; true when it ran.
  virtual bool Execute();
  // Runs OnUpdate when set; true when it ran.
  virtual bool Update();

  // Copies the handlers of `source`; the name and owner stay.
  virtual void Assign(const TBasicAction& source);

  // The client that triggered the action last; cleared when that client is destroyed.
  TComponent* ActionComponent() const { return fActionComponent; }
  void SetActionComponent(TComponent* component);

  // Tells every link that a property changed.
  void Change();

  TActionEvent OnExecute;
  TActionEvent OnUpdate;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TBasicActionLink;

  TComponent* fActionComponent = nullptr;
  std::vector<TBasicActionLink*> fClients;
};
