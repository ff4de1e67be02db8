#pragma once
// ERvsError: the data-table engine's exception. Errors are raised by a fixed key that selects
// a translatable message (translator section "Rvs.Errors"); a key that is not in the table is
// the message itself.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QString>

TT_DECLARE_EXCEPTION(ERvsError, Exception)

// The message registered under `key` in the user's language, or `key` itself when unknown.
QString RvsErrorMessage(const char* key);

[[noreturn]] void RvsError(const char* key);

// The message formatted with `args` ("%s" placeholders).
template <class... Args> [[noreturn]] void RvsErrorFmt(const char* key, const Args&... args) {
  throw ERvsError(Format(RvsErrorMessage(key), args...));
}

// Index errors of the engine's lists: EAssertionFailed "List index out of bounds (%d)".
[[noreturn]] void RvsListIndexError(int index);
