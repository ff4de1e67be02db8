#pragma once
// The logon answers read from a credentials file, for a main window that has no logon
// dialog: the environment variable TRADETERM_CREDENTIALS names the file.
//
// The file is UTF-8 text, one "name=value" line per answer:
//
//   # the demo trader on the local exchange
//   user=MU0001
//   password=demo1
//   profile=Local
//
// - Names are "user", "password" and "profile" (letter case ignored, blanks around the name
//   ignored); each may appear once. "user" and "password" are required, "profile" is
//   optional (empty: the profile the window would use anyway).
// - The value is everything after the first "=", blanks included (a password may begin or
//   end with one); only the line end ("\n" or "\r\n") is cut off.
// - Empty lines, lines of blanks and lines whose first non-blank character is "#" are
//   skipped. Anything else (no "=", an unknown name, a repeated name, a NUL or a lone CR,
//   text that is not UTF-8) refuses the whole file.
// - At most kMaxCredentialsFileSize bytes.
//
// The file itself must be a regular file owned by the user the program runs as, readable by
// that user and by nobody else (no group or other permission bits at all). The file named
// may not itself be a symbolic link, even one that points at such a file: the file checked
// must be the file read, and a link is where another user could redirect the read (links
// among the folders above it are followed as usual). The checks are made on the
// opened descriptor, so the file cannot be swapped between check and read.
//
// Errors name the file and the line, never a value: the password never reaches a message.
// The raw bytes are overwritten once parsed.

#include "Core/MainForm/zoBaseMainFormParams.h"

#include <QByteArray>
#include <QString>

inline constexpr qsizetype kMaxCredentialsFileSize = 64 * 1024;
inline constexpr char kCredentialsVariable[] = "TRADETERM_CREDENTIALS";

// The answers of `text` (the file's bytes) in User, Password and Profile; Exception (the
// message naming `fileName` and the line) when the text breaks a rule above.
TConnectLogon ParseLogonCredentials(const QByteArray& text, const QString& fileName);
// Checks the file as above and parses it; Exception when it is missing, unreadable, not a
// regular file, a link, another user's, open to group or others, too long or malformed.
TConnectLogon ReadLogonCredentials(const QString& fileName);
// Overwrites the password's characters and empties it.
void WipePassword(TConnectLogon& logon);
