#pragma once
// The silent abort: raised to leave an operation the user has already been told about (or
// chose to leave). Handlers that report failures never show it.

#include "Platform/Rtl/Exception.h"

class EAbort : public Exception {
 public:
  explicit EAbort(QString message = QStringLiteral("Operation aborted"))
      : Exception(std::move(message)) {}
};
