#pragma once
// Windows-1251 bytes to and from the terminal's UTF-16 text.

#include <QByteArray>
#include <QString>
#include <QStringView>

QString Win1251ToString(QByteArrayView bytes);

// Raises EConvertError naming the first character the code page cannot hold: use it
// wherever the bytes become part of a transaction or a request.
QByteArray StringToWin1251(QStringView text);

// Writes '?' for each character the code page cannot hold: for logs and display only.
QByteArray StringToWin1251Lossy(QStringView text);

// Returns false, leaving `out` incomplete, on a character the code page cannot hold.
bool TryStringToWin1251(QStringView text, QByteArray& out, qsizetype* badIndex = nullptr);
