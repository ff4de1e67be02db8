#pragma once

#include <QIcon>
#include <QString>

// The filter windows' picture strips built into the program: "FilterEditor" (remove, modify,
// filter by value list, filter by substring), "LookupPopup" (clear the column filter, complex
// filter, filter by substring) and "ColumnFilter" (clear, complex filter). Each strip is a row
// of 16 by 16 images.
enum TFilterStripImage : int {
  fsiEditorRemove = 0,
  fsiEditorModify = 1,
  fsiEditorValueList = 2,
  fsiEditorSubstring = 3,
  fsiPopupClear = 0,
  fsiPopupComplex = 1,
  fsiPopupSubstring = 2,
  fsiColumnClear = 0,
  fsiColumnComplex = 1,
};

// Image `index` of the strip `strip`; a null icon when the strip or the index does not exist.
// Strips are read once and kept for the process (GUI thread only).
QIcon FilterStripIcon(const QString& strip, int index);
// The number of 16 by 16 images in the strip (0 when it does not exist).
int FilterStripCount(const QString& strip);
