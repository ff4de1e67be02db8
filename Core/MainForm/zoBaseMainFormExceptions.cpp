// The main window's report of exceptions that reached a boundary of the program.

#include "Core/MainForm/zoBaseMainForm.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

void TfmBaseMain::ApplicationException(const QString& message,
                                       const std::function<void()>& previous) {
  try {
    TraceException(message);
  } catch (...) {
    // The handler in place before goes on whatever the report did.
  }
  if (previous)
    previous();
}

void TfmBaseMain::TraceException(const QString& message) {
  if (fInException)
    return;
  fInException = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fInException};
  // The stamp in the invariant settings: "/" and ":" whatever the user's locale.
  const QString text =
      Format(QStringLiteral("%s\r\n%s"),
             FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), Now()), message);
  fUi.TraceReport(text);
}
