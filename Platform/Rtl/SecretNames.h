#pragma once
// The one rule for which parameter names carry secrets. Their values are never logged,
// cached, written to the transaction log or shown in a dialog, wherever the name comes from:
// connect parameters, transaction fields, command-line arguments or a line of text.

#include <QStringView>

// A name, its surrounding blanks ignored, is secret when it ends in "PW" or "PIN", or holds
// "passw", "pwd", "passphrase", "secret", "пароль" or "pin code" anywhere; letters in any
// case. "PINCODE" and "SECCODE" are not secret.
bool IsSecretParamName(QStringView name);
