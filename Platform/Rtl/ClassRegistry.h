#pragma once
// Classes registered by name, so that code which knows a class only by its name (a dialog
// named by an action's description, a window kind saved in a desktop file) can create it
// without depending on the unit that defines it.
//
// A registered class is an object describing the class: its name and the way to create an
// instance. Each family of classes (transaction dialogs, the value sets dialog ...) derives
// its own description from TRegisteredClass with a creation operation taking what that
// family's constructors need; a caller finds the description by name and casts it to the
// family it expects. Names compare without regard to ASCII case. GUI thread only.

#include <QString>

#include <memory>

class TRegisteredClass {
 public:
  virtual ~TRegisteredClass() = default;
  virtual QString ClassName() const = 0;
};

// Registers the class under its name, replacing a class registered under that name.
void RegisterClass(const std::shared_ptr<TRegisteredClass>& item);
// Forgets the class of that name; nothing happens when none is registered.
void UnregisterClass(const QString& name);
// The class of that name, or null.
std::shared_ptr<TRegisteredClass> GetClass(const QString& name);
// The class of that name; raises EClassNotFound ("Class %s not found") when none is.
std::shared_ptr<TRegisteredClass> FindClass(const QString& name);

// The registered class of that name when it is of the family `T`, else null.
template <class T> std::shared_ptr<T> GetClassAs(const QString& name) {
  return std::dynamic_pointer_cast<T>(GetClass(name));
}
