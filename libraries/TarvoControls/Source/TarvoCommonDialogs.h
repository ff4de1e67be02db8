#pragma once
// The rules of the open and save dialogs that do not need a window: the filter text in the
// terminal's form ("Text files|*.txt|All files|*.*") as Qt's name filters, the 1-based filter
// index, and the extension a save dialog adds to a name chosen without one.

#include <QString>
#include <QStringList>

// "*.*" becomes "*" (Qt's pattern for every file).
QString NormalizeDialogFilter(const QString& filter);
// ("Text files (*.txt)", "All files (*)") from "Text files|*.txt|All files|*.*"; a
// description without its pattern is dropped.
QStringList DialogNameFilters(const QString& filter);

// The 1-based index as stored from a value: never below 1 on reading.
class TDialogFilterIndex {
 public:
  int Get() const { return fIndex + 1; }
  void Set(int value) { fIndex = value - 1 < 0 ? 0 : value - 1; }
  int ZeroBased() const { return fIndex; }
  void SetZeroBased(int value) { fIndex = value < 0 ? 0 : value; }

 private:
  int fIndex = 0;
};

// The chosen name with the extension added when it has none: the pattern of the selected
// filter (0-based) unless it ends with "*", else `defaultExt`; the text's part from its last
// dot on is the extension (none without a dot).
QString AddSaveExtension(const QString& fileName, const QString& filter, int zeroBasedIndex,
                         const QString& defaultExt);
