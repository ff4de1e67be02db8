#pragma once
// The password of a logon given without typing it: the "password" switch of the command line
// may name where it is instead of holding it, since a command line is seen by every local
// user. "-" reads it from the first line of standard input, "@PATH" from the first line of a
// file.
//
// The file is read only when nobody but its owner may read or change it (zoOwnerOnlyFile.h).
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
