#pragma once
// The user's value sets over a session of the main window. When the session opens, the kinds
// are registered and the user's "datasets.xml" (in the user's profile folder) is read into
// them; the session facade gets them with the profile's "UseValueSets", and the
// "SYS_INVALUESET" flag of the rows already received is computed (rows received later are
// flagged as they are decoded: UpdateRowValueSetFlag). A change of the sets (their OnChange)
// recomputes the flags and writes the file; so does the session's end when something changed.
//
// A missing file gives empty sets: every security is a member. A file that is not XML, or
// whose document element is not "datasets", is reported once by the settings storage, kept
// beside as "datasets.xml.bad" and read as empty; well-formed content the reader does not
// know (other kinds, lists without a board, other elements) is skipped.

#include <QString>

#include <functional>

class TTarvoDatasets;
class TUlsoManager;
class TValueSets;

// The data-sets storage of the program-wide settings manager for `user`: the manager's user
// is set first (which loads that user's storages) when it has none or the one an earlier
// logon gave it. Null without a settings manager, without a user, when the manager's owner
// chose another user, or when the user's folder cannot be named.
TTarvoDatasets* UserDatasets(const QString& user);

// The profile's "UseValueSets" of the logged-on user; true without a profile.
bool ProfileUsesValueSets();

// Registers the kinds when `sets` holds none, reads the saved sets of `user` (none: the sets
// stay empty), drops the lists of boards the session's "BOARDS" table does not hold (without
// marking the sets for saving), hands the sets to `ulso` and computes the flags of the
// session's tables. Never raises: a failure leaves the sets empty, and every row a member.
// `announce` (may be empty) hears each change of the sets after the flags and before the
// file is written, while the changed sets are still marked modified.
void OpenSessionValueSets(TValueSets& sets, TUlsoManager& ulso, const QString& user,
                          std::function<void(TValueSets&)> announce = {});

// Writes the sets into the data-sets storage of `user` (the sets directly under the document
// element) and saves the file, when they were modified and the storage may be written. True
// when written.
bool SaveSessionValueSets(TValueSets& sets, const QString& user);

// As the connection is made, before the session opens: the profile's "UseValueSets" of
// `user` is switched off unless the logon restores the last desktop, and on when the user's
// data sets are kept read-only by an administrator.
void ApplyConnectValueSetsRule(bool lastUsedLayout, const QString& user);

// At a disconnect: the settings manager's user that a logon gave it is cleared (which saves
// that user's settings); a user its owner chose otherwise is kept.
void ClearLogonSettingsUser();
