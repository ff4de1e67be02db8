#pragma once
// The password of a logon given without typing it: the "password" switch of the command line
// may name where it is instead of holding it, since a command line is seen by every local
// user. "-" reads it from the first line of standard input, "@PATH" from the first line of a
// file.
//
// The file must be a regular file owned by the user the program runs as, readable by that
// user and by nobody else (no group or other permission bits at all). The file named may not
// itself be a symbolic link, even one that points at such a file: the file checked must be the
// file read, and a link is where another user could redirect the read (links among the
// folders above it are followed as usual). The checks are made on the opened descriptor, so
// the file cannot be swapped between check and read.
//
// The password is the first line without its line end ("\n" or "\r\n"), UTF-8, at most
// kMaxPasswordSourceSize bytes read; a NUL or a lone CR in it refuses it. Errors name the
// source, never a value; the bytes read are overwritten once the line is taken.

#include <QByteArray>
#include <QString>

inline constexpr qsizetype kMaxPasswordSourceSize = 4096;

// The first line of `bytes`; Exception naming `source` when it breaks a rule above.
QString FirstPasswordLine(const QByteArray& bytes, const QString& source);
// Checks the file as above and reads its first line; Exception when it is missing,
// unreadable, not a regular file, a link, another user's, open to group or others, or its
// line is malformed.
QString ReadPasswordFile(const QString& fileName);
// The first line read from the descriptor `fd` (standard input: 0), up to its line feed or
// the end of the stream; Exception when it cannot be read or is malformed.
QString ReadPasswordLine(int fd);
// Overwrites the characters and empties the text.
void WipeSecret(QString& text);
void WipeSecret(QByteArray& bytes);
