#pragma once
// The catalogue's handlers of the main window's firm filter: the FilterByFirm and
// FirmFilterList commands over the active table window, and the firm-filter tool bar's
// controls (which the window layer calls through the filter, TMainFirmFilter). GUI thread
// only.

#include <QString>

class IRvsBrowser;
class TfmBaseMain;
class TMasterPeer;
class TRvsRecord;
class TRvsStore;
struct TMainFormHandlers;

// The current record of a table window when its view has a "FIRMID" column, and that firm;
// null (and `firm` empty) otherwise.
TRvsRecord* FirmRecordOf(const IRvsBrowser* browser, QString& firm);

// Binds FilterByFirmUpdate, FilterByFirmExecute and FirmFilterListExecute, and names the
// tool bar's handlers as the window's own.
void AddFirmFilterHandlers(TfmBaseMain& form, TMainFormHandlers& handlers);

// The details of the firm master whose browse action's table in `store` has the column `key`
// take the firm under `key` in place of `previous` (a field name replaced as a whole item);
// returns how many were renamed. Their open windows follow at once.
int RenameFirmMasterField(TMasterPeer* master, TRvsStore* store, const QString& previous,
                          const QString& key);

// The session's tables are in: the boards filter over "BOARDS" and the market filter over
// "MARKETS" pass the records whose "SYS_USERSTATUS" is true; a table without that column is
// not filtered.
void BindBoardAndMarketFilters(TfmBaseMain& form);
