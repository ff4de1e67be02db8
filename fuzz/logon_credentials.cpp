// The credentials file of a main window without its logon dialog: any text is parsed or
// refused with the reader's exception; what is parsed holds no line break or NUL, and written
// back in the file's own form it reads back the same.
//
// Input: one selector byte (unused), then the file's bytes.

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoLogonCredentials.h"
#include "Platform/Rtl/Exception.h"

namespace {

bool OneLine(const QString& text) {
  return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QString fileName = QStringLiteral("credentials");
  TConnectLogon logon;
  try {
    logon = ParseLogonCredentials(input.Bytes(), fileName);
  } catch (const Exception& e) {
    fuzz::Expect(e.Message().contains(fileName), "a refusal that does not name the file");
    return 0;
  }
  fuzz::Expect(OneLine(logon.User) && OneLine(logon.Password) && OneLine(logon.Profile),
               "a line break or NUL in a value");
  QByteArray text = "user=" + logon.User.toUtf8() + "\npassword=" + logon.Password.toUtf8() +
                    "\nprofile=" + logon.Profile.toUtf8() + "\n";
  const TConnectLogon again = ParseLogonCredentials(text, fileName);
  fuzz::Expect(again.User == logon.User && again.Password == logon.Password &&
                   again.Profile == logon.Profile,
               "the values do not read back");
  return 0;
}
