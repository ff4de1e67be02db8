#pragma once
// The terminal's settings manager and the settings files it owns.

#include <QString>
#include <QStringList>

// Program-wide flags, set once by the terminal settings manager's constructor (through
// InitializeProgramFlags) before any connection exists; readable from any thread after.
// A test build: a file "version.dat" lies in the executable's folder.
bool IsTestVersion();
// A demo run: the command line carries the switch "demo" ("-demo" or "/demo", any case).
bool IsDemoMode();

// Sets both flags: the test-build flag from whether `exeFolder` holds "version.dat", the
// demo flag from `arguments` (the first one, the program itself, is skipped). The manager
// passes the executable's folder and the program's arguments.
void InitializeProgramFlags(const QString& exeFolder, const QStringList& arguments);
