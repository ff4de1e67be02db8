// The main window's exception reports: the time-stamped text handed to the port, a report
// raised while one is under way not reported again, and the handler in place before the
// window's called whatever the report did.

#include "Core/MainForm/zoBaseMainForm.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/QtEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new tt_test::TQtEnvironment);

class TReportingUi : public tt_test::FakeMainWindowUi {
 public:
  void TraceReport(const QString& text) override {
    reports << text;
    if (onReport)
      onReport();
  }
  QStringList reports;
  std::function<void()> onReport;
};

class MainFormExceptions : public ::testing::Test {
 protected:
  MainFormExceptions() : fTemp("main-form-exceptions") {
    fEnv.AppDataFolder = QString::fromStdString(fTemp.Path()) + u'/';
    fMain = std::make_unique<TfmBaseMain>(fUi, TMainEditionConfig(), fEnv);
  }

  tt_test::TempFolder fTemp;
  TConnectEnvironment fEnv;
  TReportingUi fUi;
  std::unique_ptr<TfmBaseMain> fMain;
};

TEST_F(MainFormExceptions, TheReportIsTheTimeThenTheMessage) {
  int previous = 0;
  fMain->ApplicationException(QStringLiteral("List index out of bounds (5)"), [&] { ++previous; });
  ASSERT_EQ(fUi.reports.size(), 1);
  static const QRegularExpression kReport(
      QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\r\\nList index out of "
                     "bounds \\(5\\)$"));
  EXPECT_TRUE(kReport.match(fUi.reports[0]).hasMatch()) << fUi.reports[0].toStdString();
  EXPECT_EQ(previous, 1);
  // Without a handler before the window's, the report alone.
  fMain->ApplicationException(QStringLiteral("second"), {});
  EXPECT_EQ(fUi.reports.size(), 2);
}

TEST_F(MainFormExceptions, AnExceptionWhileReportingIsNotReportedAgain) {
  int previous = 0;
  // The report itself fails, and its failure is reported while the first report is under way.
  fUi.onReport = [&] {
    fMain->TraceException(QStringLiteral("inner"));
    fMain->ApplicationException(QStringLiteral("nested"), [&] { ++previous; });
    throw Exception(QStringLiteral("the report failed"));
  };
  EXPECT_NO_THROW(fMain->ApplicationException(QStringLiteral("outer"), [&] { ++previous; }));
  ASSERT_EQ(fUi.reports.size(), 1);
  EXPECT_TRUE(fUi.reports[0].endsWith(u"\r\nouter"));
  // The nested handler passed on, and so did the outer one.
  EXPECT_EQ(previous, 2);
  // Reporting TraceException's own failure passes it to the caller, then the guard is down.
  EXPECT_THROW(fMain->TraceException(QStringLiteral("direct")), Exception);
  fUi.onReport = nullptr;
  fMain->TraceException(QStringLiteral("later"));
  ASSERT_EQ(fUi.reports.size(), 3);
  EXPECT_TRUE(fUi.reports[2].endsWith(u"\r\nlater"));
}

} // namespace
