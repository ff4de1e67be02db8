#pragma once
// What happens to an exception that reaches the window layers' boundary (an event handler, a
// slot, a timer, a paint): it is described and handed to a replaceable report hook, and the
// program goes on. The default hook logs the fault (through TextForLog) and then shows an
// error dialog through the dialog service.

#include <QString>
#include <functional>

struct TExceptionReport {
  QString ClassName; // "EConvertError", "std::bad_alloc"; "unknown exception" for others
  QString Message;
  QString Where; // the receiver and the event, e.g. "QPushButton \"btOk\", MouseButtonPress"
  int HelpContext = 0;
};

using TExceptionReportHook = std::function<void(const TExceptionReport& report)>;

// Installs a hook and returns the one it replaces; an empty hook restores the default.
TExceptionReportHook SetExceptionReportHook(TExceptionReportHook hook);
// Logs the report, then shows it as an error dialog.
void DefaultExceptionReport(const TExceptionReport& report);

// Inside a catch block: reports the exception being handled. A receiver's faults are
// reported once a second at most (the rest are dropped), and a fault raised while a report
// is being shown is only logged. Never throws.
void ReportCurrentException(const void* receiver, const QString& where);
