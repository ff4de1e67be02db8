#pragma once
// A file that holds a secret (a password, a plug-in's credentials) is read only when nobody
// but the user the program runs as can read or change it: a regular file owned by that user,
// readable by it, with no group or other permission bits at all. The name given may not
// itself be a symbolic link, even one that points at such a file: the file checked must be
// the file read, and a link is where another user could redirect the read (links among the
// folders above it are followed as usual). The checks are made on the opened descriptor, so
// the file cannot be swapped between check and read.
//
// A refusal is an Exception "<Subject> "<file name>" <reason>"; it never quotes what the file
// holds.

#include <QByteArray>
#include <QString>

struct TOwnerOnlyFile {
  // What the file is to the user, as refusals begin: "The password source".
  QString Subject;
  // The most bytes such a file holds; a larger one is refused with `TooLarge` as the reason.
  qsizetype MaxBytes = 0;
  QString TooLarge;
};

// The whole content of the file after the checks above; Exception when it is missing,
// unreadable, not a regular file, a link, another user's, open to group or others, or larger
// than `kind.MaxBytes`. The caller wipes the bytes once it has taken what it needs; the bytes
// are wiped here on a failure.
QByteArray ReadOwnerOnlyFile(const QString& fileName, const TOwnerOnlyFile& kind);
