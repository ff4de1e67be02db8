/*
 * Builds the list of short cuts the main window reserves and searches it to tell why a given one
 * is taken.
 */
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/TarvoLocale/Source/Translate.h"

std::vector<TReservedShortCut> MainWindowReservedShortCuts() {
  const QString sheets = Translator().Translate(
      u"Consts", u"SheetsResShortcut", QStringLiteral("Hot key already used for sheet switching"));
  std::vector<TReservedShortCut> reserved;
  for (const char* key : {"Left", "Right", "Home", "End"})
    reserved.push_back({TextToShortCut(QStringLiteral("Alt+") + QLatin1String(key)), sheets});
  // The digits are contiguous in the character set, so this adds ten entries to the four above.
  for (char digit = '0'; digit <= '9'; ++digit)
    reserved.push_back({TextToShortCut(QStringLiteral("Alt+") + QLatin1Char(digit)), sheets});
  reserved.push_back(
      {TextToShortCut(QStringLiteral("Ctrl+W")),
       Translator().Translate(u"Consts", u"ReservedCtrlW",
                              QStringLiteral("Hot key already used for column width adjusting"))});
  return reserved;
}

QString ReservedShortCutReason(TShortCut shortCut) {
  // An unassigned short cut is answered before the list is built; otherwise each call builds it
  // anew with freshly translated reasons.
  if (shortCut == scNone)
    return QString();
  for (const TReservedShortCut& reserved : MainWindowReservedShortCuts())
    if (reserved.ShortCut == shortCut)
      return reserved.Reason;
  return QString();
}
