/*
 * Works on filter text split at '|', where descriptions stand at even positions and their patterns
 * at the odd ones after them. Both the list of name filters and the choice of a save extension
 * rely on this pairing, after normalizing the text the same way.
 */
#include "libraries/TarvoControls/Source/TarvoCommonDialogs.h"

#include <QFileInfo>

QString NormalizeDialogFilter(const QString& filter) {
  QString result = filter;
  result.replace(QLatin1String("*.*"), QLatin1String("*"));
  return result;
}

QStringList DialogNameFilters(const QString& filter) {
  const QStringList parts = NormalizeDialogFilter(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Requiring i + 1 to exist drops a trailing description without a pattern. Semicolons become
  // spaces because Qt separates patterns that way: "*.htm;*.html" gives "(*.htm *.html)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

QString AddSaveExtension(const QString& fileName, const QString& filter, int zeroBasedIndex,
                         const QString& defaultExt) {
  const QFileInfo info(fileName);
  // A name ending in a dot, such as "report.", counts as a deliberate choice of no extension and
  // is returned unchanged.
  if (fileName.isEmpty() || !info.suffix().isEmpty() || info.fileName().endsWith(u'.'))
    return fileName;
  const QStringList parts = NormalizeDialogFilter(filter).split(QLatin1Char('|'));
  // Filter 0 has its pattern at position 1, filter 1 at position 3. An index outside the list
  // leaves defaultExt as the source.
  const qsizetype position = 2 * qsizetype(zeroBasedIndex) + 1;
  QString source = defaultExt;
  if (zeroBasedIndex >= 0 && position < parts.size() && !parts[position].endsWith(u'*'))
    source = parts[position];
  // With several patterns the last one wins: "*.htm;*.html" yields ".html".
  const qsizetype dot = source.lastIndexOf(u'.');
  if (dot < 0)
    return fileName;
  return fileName + source.mid(dot);
}
