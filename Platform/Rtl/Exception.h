#pragma once
// Exceptions of the terminal: a message and a help context, and the families the code
// raises and catches by kind.

#include <QString>

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(QString message, int helpContext = 0);
  ~Exception() override;

  const QString& Message() const { return fMessage; }
  void SetMessage(const QString& message);
  int HelpContext() const { return fHelpContext; }

  // UTF-8 form of the message.
  const char* what() const noexcept override;

 private:
  QString fMessage;
  int fHelpContext;
  std::string fUtf8;
};

// Name and Base are type names, which cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TT_DECLARE_EXCEPTION(Name, Base)                                                           \
  class Name : public Base {                                                                       \
   public:                                                                                         \
    using Base::Base;                                                                              \
  };
// NOLINTEND(bugprone-macro-parentheses)

TT_DECLARE_EXCEPTION(EConvertError, Exception)
TT_DECLARE_EXCEPTION(EIntOverflow, Exception)
TT_DECLARE_EXCEPTION(EZeroDivide, Exception)
TT_DECLARE_EXCEPTION(EInvalidOp, Exception)
TT_DECLARE_EXCEPTION(EVariantError, Exception)
TT_DECLARE_EXCEPTION(EListError, Exception)
TT_DECLARE_EXCEPTION(EAssertionFailed, Exception)
TT_DECLARE_EXCEPTION(EClassNotFound, Exception)
// The silent abort: raised to leave an operation the user has already been told about (or
// chose to leave). Handlers that report failures, and the action dispatcher, never show it.
class EAbort : public Exception {
 public:
  explicit EAbort(QString message = QStringLiteral("Operation aborted"))
      : Exception(std::move(message)) {}
};

// Throws EAssertionFailed with `text` when `condition` is false, in every build.
inline void check(bool condition, const char* text) {
  if (!condition)
    throw EAssertionFailed(QString::fromUtf8(text));
}
inline void check(bool condition, const QString& text) {
  if (!condition)
    throw EAssertionFailed(text);
}
