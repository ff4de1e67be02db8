/*
 * Turns the exception in flight into a TExceptionReport and passes it to the installed hook, or to
 * the default report when there is none. ReportCurrentException describes first, then applies the
 * receiver's rate limit, then checks for a report already in progress. The hook, the report times
 * and the flag are process-wide and unlocked, so calls belong on one thread.
 */
#include "Platform/Ui/ExceptionReport.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Rtl/TaskDialogService.h"

#include <QLoggingCategory>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcFault, "tradeterm.fault")

namespace {

// Faults of one receiver at 5000, 5400 and 6000 ms give reports at 5000 and 6000.
constexpr int64_t kReportIntervalMs = 1000;

TExceptionReportHook& InstalledHook() {
  static TExceptionReportHook hook;
  return hook;
}

// When each receiver's last fault was reported.
std::unordered_map<const void*, int64_t>& LastReports() {
  static std::unordered_map<const void*, int64_t> reports;
  return reports;
}

// Set while a hook runs: a dialog's own event loop can deliver events that fault again.
bool gReporting = false;

QString Demangled(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

TExceptionReport Describe(const QString& where) {
  TExceptionReport report;
  report.Where = where;
  try {
    // Rethrows to sort by type; with no exception in flight this would end the program.
    throw;
  } catch (const Exception& error) {
    report.ClassName = Demangled(typeid(error));
    report.Message = error.Message();
    report.HelpContext = error.HelpContext();
  } catch (const std::exception& error) {
    report.ClassName = Demangled(typeid(error));
    report.Message = QString::fromUtf8(error.what());
  } catch (...) {
    report.ClassName = QStringLiteral("unknown exception");
  }
  return report;
}

void LogReport(const TExceptionReport& report) {
  qCCritical(lcFault).noquote().nospace() << report.ClassName << " in " << TextForLog(report.Where)
                                          << ": " << TextForLog(report.Message);
}

// Whether the receiver's fault may be reported now; remembers that it was.
bool ReportDue(const void* receiver) {
  auto& reports = LastReports();
  const int64_t now = SteadyClock().NowMs();
  // A time ahead of now (the clock was replaced) does not hold a report back.
  const auto recent = [now](int64_t reported) {
    return reported <= now && now - reported < kReportIntervalMs;
  };
  // Past 256 entries the expired ones go, so addresses of dead receivers do not pile up.
  if (reports.size() > 256)
    for (auto it = reports.begin(); it != reports.end();)
      it = recent(it->second) ? std::next(it) : reports.erase(it);
  const auto found = reports.find(receiver);
  if (found != reports.end() && recent(found->second))
    return false;
  // Dropped faults do not get here, so a steady stream still yields a report each second.
  reports[receiver] = now;
  return true;
}

} // namespace

TExceptionReportHook SetExceptionReportHook(TExceptionReportHook hook) {
  return std::exchange(InstalledHook(), std::move(hook));
}

void DefaultExceptionReport(const TExceptionReport& report) {
  LogReport(report);
  QString message = report.Message;
  // An unknown exception has no message, so its class name is shown.
  if (message.isEmpty())
    message = report.ClassName;
  ShowTaskDialog(nullptr, message, zoError, {mrOk}, report.HelpContext);
}

void ReportCurrentException(const void* receiver, const QString& where) {
  try {
    const TExceptionReport report = Describe(where);
    if (!ReportDue(receiver))
      return;
    if (gReporting) {
      LogReport(report);
      return;
    }
    gReporting = true;
    // Clears the flag on every way out, also when the hook throws.
    struct TReset {
      ~TReset() { gReporting = false; }
    } reset;
    // A copy: the hook may replace itself.
    const TExceptionReportHook hook = InstalledHook();
    if (hook)
      hook(report);
    else
      DefaultExceptionReport(report);
  } catch (...) {
    qCCritical(lcFault, "The report of a fault failed");
  }
}
