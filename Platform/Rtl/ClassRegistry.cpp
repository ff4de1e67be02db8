/*
 * Keeps class descriptions in one hash table keyed by the name folded to ASCII lower case;
 * registering, forgetting and looking up all fold the name first, so any ASCII spelling reaches
 * the same entry.
 */
#include "Platform/Rtl/ClassRegistry.h"

#include "Platform/Rtl/Exception.h"

#include <QHash>

namespace {

// ASCII case folding: class names are identifiers.
QString key(const QString& name) {
  QString folded = name;
  for (QChar& c : folded)
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() - u'A' + u'a');
  return folded;
}

QHash<QString, std::shared_ptr<TRegisteredClass>>& registry() {
  static QHash<QString, std::shared_ptr<TRegisteredClass>> classes;
  return classes;
}

} // namespace

void RegisterClass(const std::shared_ptr<TRegisteredClass>& item) {
  check(item != nullptr, "A class is registered with its description");
  const QString name = key(item->ClassName());
  // QHash::insert overwrites an equal key, so the last registration wins; holders of the earlier
  // description keep it alive through their shared_ptr.
  registry().insert(name, item);
}

void UnregisterClass(const QString& name) {
  registry().remove(key(name));
}

std::shared_ptr<TRegisteredClass> GetClass(const QString& name) {
  return registry().value(key(name));
}

std::shared_ptr<TRegisteredClass> FindClass(const QString& name) {
  std::shared_ptr<TRegisteredClass> found = GetClass(name);
  if (!found)
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
  return found;
}
