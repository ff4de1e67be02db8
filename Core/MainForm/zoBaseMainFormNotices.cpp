/*
 * Decides whether the what's-new marker can go and builds usage labels. ClearWhatsNewMarker reads
 * the file and leaves the decision to WhatsNewMarkerEmptied, which works on the bytes alone.
 */
#include "Core/MainForm/zoBaseMainFormNotices.h"

#include <QFile>
#include <QStringList>

namespace {

// Blanks and control characters at both ends.
QString trimmedLine(const QString& line) {
  qsizetype begin = 0;
  qsizetype end = line.size();
  // The limit also covers "\r", so lines of a file with "\r\n" breaks still match the path.
  while (begin < end && line.at(begin).unicode() <= u' ')
    ++begin;
  while (end > begin && line.at(end - 1).unicode() <= u' ')
    --end;
  return line.mid(begin, end - begin);
}

} // namespace

bool WhatsNewMarkerEmptied(const QByteArray& content, const QString& programPath) {
  QStringList lines = QString::fromUtf8(content).split(u'\n');
  // A final line break ends the last line; it does not start another one.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  bool removed = false;
  // Backwards, so that removing a line does not shift those still to be checked.
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (trimmedLine(lines[i]) == programPath) {
      lines.removeAt(i);
      removed = true;
    }
  }
  // Without the removed flag an empty file would pass as well. Two lines "A" and "B" give false
  // for the program "A", since "B" remains.
  return removed && lines.isEmpty();
}

bool ClearWhatsNewMarker(const QString& markerPath, const QString& programPath) {
  QFile file(markerPath);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray content = file.readAll();
  file.close();
  return WhatsNewMarkerEmptied(content, programPath) && file.remove();
}

QString ExecutedActionLabel(TExecutedActionKind kind, const QString& store, const QString& target) {
  if (kind == eakOther)
    return QString();
  return store + u':' + target;
}
