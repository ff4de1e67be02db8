#pragma once
// The catalogue's handlers of the main window's firm filter: the FilterByFirm and
// FirmFilterList commands over the active table window, and the firm-filter tool bar's
// controls (which the window layer calls through the filter, TMainFirmFilter). GUI thread
// only.

#include <QString>

class IRvsBrowser;
class TfmBaseMain;
class TRvsRecord;
struct TMainFormHandlers;

// The current record of a table window when its view has a "FIRMID" column, and that firm;
// null (and `firm` empty) otherwise.
TRvsRecord* FirmRecordOf(const IRvsBrowser* browser, QString& firm);

// Binds FilterByFirmUpdate, FilterByFirmExecute and FirmFilterListExecute, and names the
// tool bar's handlers as the window's own.
void AddFirmFilterHandlers(TfmBaseMain& form, TMainFormHandlers& handlers);
