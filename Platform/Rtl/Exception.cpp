/*
 * Keeps a UTF-8 copy of the message, refreshed on each change, so that what() never has to
 * convert.
 */
#include "Exception.h"

Exception::Exception(QString message, int helpContext)
    : fMessage(std::move(message)), fHelpContext(helpContext), fUtf8(fMessage.toStdString()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
  fMessage = message;
  fUtf8 = fMessage.toStdString();
}

const char* Exception::what() const noexcept {
  return fUtf8.c_str();
}
