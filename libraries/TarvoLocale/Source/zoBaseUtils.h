#pragma once
// Small program-wide helpers: a sorted string list with an ordinal search, the halves of a
// "Caption|Hint" text, and the start-up flags read from the command line.

#include "Platform/Rtl/StringList.h"

#include <QString>
#include <QStringList>

// A string list that is sorted from creation and kept in ordinal order (UTF-16 code unit by
// code unit, case-sensitive), so that Find can search it without any locale-aware or
// case-folding comparison.
class TFastStringList : public TStringList {
 public:
  TFastStringList();

  // Binary search with ordinal comparison: true when `text` is held, with the position of
  // the first equal line in `index`; otherwise `index` is where `text` would go.
  bool Find(const QString& text, int& index) const;
};

// The part of `text` before the first "|" (after == false) or after it (after == true);
// the whole text when it holds no "|".
QString PipePart(const QString& text, bool after = false);

// Reads the start-up flags from the program's arguments (the first one, the program
// itself, is skipped). Called once from program entry.
void InitializeBaseUtils(const QStringList& arguments);
// The command line held the switch "debug" ("-debug" or "/debug", any case).
bool IsDebugMode();
// The command line held the switch "nss" ("-nss" or "/nss", any case): no splash form.
bool SkipSplash();
