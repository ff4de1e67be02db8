#pragma once
// The main window's services to the feature modules: host actions carried to the modules by
// the broadcast bus, and the presence checks that make an action accessible by what the
// session offers. GUI thread only.

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

class TBasicAction;
class TTarvoCustomColors;
class TfmBaseMain;
class TRvsParams;
class TRvsRecord;

// A form outside the desktop that follows the settings.
class ISettingsObserver {
 public:
  virtual ~ISettingsObserver() = default;
  virtual void SettingsChanged() = 0;
};

// Tells every window of the desktop, then every top-level form of the window port that
// observes the settings, that the settings have changed.
void NotifySettingsObservers(TfmBaseMain& form);

// The colours of an order side in the dialogs' scheme: "B" its "Buy" entry, "S" its "Sell"
// entry; null for any other side or an entry the scheme lacks.
const TTarvoCustomColors* GetEntryColors(TfmBaseMain& form, QChar side);
// The back colour (32-bit ARGB) that the side's entry specifies, else `defaultColor`.
uint32_t GetEntryColor(TfmBaseMain& form, QChar side, uint32_t defaultColor);

// Makes GetEntryColors the renderers' provider of side colours while `form` lives;
// RemoveEntryColors takes it away again unless another window has installed its own since.
void InstallEntryColors(TfmBaseMain& form);
void RemoveEntryColors(const TfmBaseMain& form);
// Makes the lot size of a record's security (its "SECBOARD" and "SECCODE" in the session's
// model) the quantity renderers' hint source while `form` lives; RemoveLotSizes as above.
void InstallLotSizes(TfmBaseMain& form);
void RemoveLotSizes(const TfmBaseMain& form);

// Asks the modules at once to run `action` with `params` (may be null); true when one of them
// handled it.
bool ExecuteHostAction(TfmBaseMain& form, const QString& action, TRvsParams* params);
// The same over a record (may be null).
bool ExecuteHostAction(TfmBaseMain& form, const QString& action, TRvsRecord* record);
// Asks the modules at once whether `action` may run now; true when one of them says so.
bool HostActionEnabled(TfmBaseMain& form, const QString& action);

// With `present` set, a browse action is accessible exactly when the main store has its table,
// an execute action when the session offers its transaction (one with its own dialog always
// counts as present); in every other case the action's presence is set to `present`.
void CheckActionPresence(TfmBaseMain& form, TBasicAction* action, bool present);
// A browse action is accessible when the main store has its table and that table every one of
// `fields`; any other action is not.
void CheckActionPresence(TfmBaseMain& form, TBasicAction* action, const QStringList& fields);
