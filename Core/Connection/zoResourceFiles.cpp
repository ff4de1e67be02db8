#include "Core/Connection/zoResourceFiles.h"

#include "Platform/Rtl/SameText.h"

#include <QDir>

namespace {

// The entry of `folder` named `name` (letter case ignored), or empty. Only entries the folder
// lists can match, so no name reaches outside it.
QString FindEntry(const QString& folder, const QString& name, QDir::Filters filters) {
  if (name.isEmpty())
    return {};
  const QDir dir(folder);
  const QStringList entries = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries)
    if (entry == name)
      return dir.filePath(entry);
  for (const QString& entry : entries)
    if (SameIdentifier(entry, name))
      return dir.filePath(entry);
  return {};
}

} // namespace

QString FindResourceFile(const QString& name) {
  const QString root = QStringLiteral(":/");
  const qsizetype slash = name.indexOf(QLatin1Char('/'));
  if (slash < 0)
    return FindEntry(root, name, QDir::Files);
  const QString folder = FindEntry(root, name.left(slash), QDir::Dirs);
  if (folder.isEmpty())
    return {};
  return FindEntry(folder, name.mid(slash + 1), QDir::Files);
}
