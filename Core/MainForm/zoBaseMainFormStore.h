#pragma once
// The terminal's own tables and columns added to a session's table store when the store is
// created, before any record arrives: the logged-on flag of the users, the message-send
// parameters, the security finder and its search results.

class TRvsStore;

// Each table is made when the catalogue lacks it and each column only when missing, so a
// catalogue that already carries them keeps its own definitions.
void AddMainWindowTables(TRvsStore& store);
