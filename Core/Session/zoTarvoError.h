#pragma once
// The exception of the session and interface store: a message and the name of the routine
// that raised it.

#include "Platform/Rtl/Exception.h"

#include <QString>

class EJxtError : public Exception {
 public:
  EJxtError(const QString& message, const QString& source) : Exception(message), fSource(source) {}

  const QString& Source() const { return fSource; }

 private:
  QString fSource;
};

// Misuse of the model by a developer.
class EDeveloperError : public EJxtError {
 public:
  using EJxtError::EJxtError;
};
