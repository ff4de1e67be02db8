#pragma once
// Small start-up and diagnostics rules of the main window: the what's-new marker left by an
// installation, and the label of the usage event each executed action sends.

#include <QByteArray>
#include <QString>

// The marker file lists the programs whose what's-new notice is still to be shown, one full
// path per line. At the first showing the lines naming this program (trimmed of blanks and
// control characters, compared exactly) are dropped; the file is deleted only when nothing
// else is left, and is otherwise left as it was. True when the file was deleted.
bool ClearWhatsNewMarker(const QString& markerPath, const QString& programPath);
// The rule on the file's content: true when it names `programPath` and nothing else.
bool WhatsNewMarkerEmptied(const QByteArray& content, const QString& programPath);
// The marker's name in the application data folder.
inline constexpr const char* kWhatsNewFileName = "whatsnew.txt";

enum TExecutedActionKind { eakBrowse, eakExecute, eakOther };
// The label of an executed action's usage event: "store:table" for a browse action,
// "store:transaction" for an execute action, empty for the others.
QString ExecutedActionLabel(TExecutedActionKind kind, const QString& store, const QString& target);
