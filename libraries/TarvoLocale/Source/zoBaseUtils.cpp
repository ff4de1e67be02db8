/*
 * Keeps start-up switches in two file-level flags and supplies an ordinal binary search and a text
 * splitter. InitializeBaseUtils sets the flags, which the two query functions then return; before
 * it runs, both are false.
 */
#include "zoBaseUtils.h"

namespace {

bool debugMode = false;
bool skipSplash = false;

// Whether `argument` is the switch `name`: a switch character ("-" or "/") followed by
// the name, compared ignoring case.
bool IsSwitch(const QString& argument, QStringView name) {
  if (argument.size() != name.size() + 1)
    return false;
  const QChar first = argument.front();
  if (first != u'-' && first != u'/')
    return false;
  return QStringView(argument).sliced(1).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

TFastStringList::TFastStringList() {
  SetCaseSensitive(true);
  SetSorted(true);
}

bool TFastStringList::Find(const QString& text, int& index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = (low + high) >> 1;
    const int order = QStringView((*this)[middle]).compare(text, Qt::CaseSensitive);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        // Unless duplicates are accepted, this match settles it: low becomes middle while high is
        // middle - 1, so the loop ends with index on the match. With dupAccept the search goes on
        // leftwards to the first equal line.
        if (Duplicates != dupAccept)
          low = middle;
      }
    }
  }
  index = low;
  return found;
}

QString PipePart(const QString& text, bool after) {
  const qsizetype pipe = text.indexOf(u'|');
  if (pipe < 0)
    return text;
  return after ? text.sliced(pipe + 1) : text.first(pipe);
}

void InitializeBaseUtils(const QStringList& arguments) {
  // Both flags are reset first, so a repeated call reflects its own arguments alone.
  debugMode = false;
  skipSplash = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (IsSwitch(arguments[i], u"debug"))
      debugMode = true;
    if (IsSwitch(arguments[i], u"nss"))
      skipSplash = true;
  }
}

bool IsDebugMode() {
  return debugMode;
}

bool SkipSplash() {
  return skipSplash;
}
