#pragma once
// The catalogue's handlers of the main window's value-set commands: editing the sets in the
// registered value sets dialog, switching them on and off, hiding securities of the active
// securities window and showing a found security again; and telling the windows of the
// desktop that the sets changed. GUI thread only.

#include "Core/ValueSets/zoValueSets.h"

#include <vector>

class IRvsBrowser;
class TfmBaseMain;
struct TMainFormHandlers;

// Every kind of value set, as a change of all of them is announced.
std::vector<TValueSetType> AllValueSetTypes();

// Tells every window of the desktop, then every top-level form of the window port, that
// observes the value sets whether they are used (the profile's "UseValueSets") and which kinds
// changed; each observer once.
void NotifyValueSetsChanged(TfmBaseMain& form, const std::vector<TValueSetType>& kinds);

// What a change of the session's sets does beyond the session's own work (flags and file):
// the windows are told of the modified kinds while the sets are used.
void AnnounceValueSetsChange(TfmBaseMain& form, const TValueSets& sets);

// Whether the data-sets file is kept read-only by an administrator; false without settings.
bool DataSetsReadOnly();

// Whether the active browser shows the table of the catalogue's table action `code`.
bool BrowserShowsActionTable(TfmBaseMain& form, const IRvsBrowser* browser, const QString& code);

// The accept tests of the window's record filters: the boards' and markets' filters pass the
// records whose "SYS_USERSTATUS" holds True; the security finder's and the search results'
// filters hide, while the data sets are read-only, the securities the securities set leaves
// out. Bound once, when the filters are made.
void BindRecordFilters(TfmBaseMain& form);

// As the user's profile is loaded: the tables the automatically loaded file sets check their
// lines against are requested (the sets' LinkedTableCount counts those still loading); once
// the last has arrived, or at once when none is needed, the file sets are loaded.
void LoadLinkedValueSetTables(TfmBaseMain& form);
// Loads every file set that has a file and loads automatically from that file into its table
// of the main store; a file that fails is reported and leaves its set empty.
void LoadExternalValueSets(TfmBaseMain& form);

// Binds EditValueSetsExecute, UseValueSetsExecute and UseValueSetsUpdate,
// ExcludeSecsFromValueSetExecute and -Update, IncludeSecsInValueSetExecute and -Update.
void AddValueSetHandlers(TfmBaseMain& form, TMainFormHandlers& handlers);
