#include "Exception.h"

Exception::Exception(QString message, int helpContext)
    : message_(std::move(message)), helpContext_(helpContext), utf8_(message_.toStdString()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
  message_ = message;
  utf8_ = message_.toStdString();
}

const char* Exception::what() const noexcept {
  return utf8_.c_str();
}
