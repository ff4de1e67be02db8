// The account-information dialog's form: its caption, groups, labels with "-" values and
// the Close button that closes it.

#include "Currency/fqTrdAccInfoDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds the account-information dialog with no data and checks its design, then shows it modally
// and closes it by its button. Neither test needs a store or a session.
TEST(TrdAccInfoDialog, FormAsDesigned) {
  TdlgTrdAccInfo dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Account Information"));
  EXPECT_EQ(dialog.objectName(), QStringLiteral("tdlgtrdaccinfo"));
  QStringList groups;
  for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
    groups << box->title();
  EXPECT_EQ(groups,
            (QStringList{QStringLiteral(" Account / Security "), QStringLiteral(" Positions ")}));
  // The value labels are QLabels too, so those showing "-" are skipped; what remains must be the
  // nine captions, in the order findChildren returns them.
  QStringList captions;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() != QLatin1String("-"))
      captions << label->text();
  EXPECT_EQ(captions, (QStringList{"Account:", "Depo Account:", "Security:", "Open Balance:",
                                   "Current Position:", "Planned (Buy):", "Planned (Sell):",
                                   "Planned:", "Planned Balance:"}));
  for (int i = 0; i < TdlgTrdAccInfo::kValueCount; ++i)
    EXPECT_EQ(dialog.Value(i)->text(), QStringLiteral("-")) << i;
  EXPECT_EQ(dialog.CloseButton()->text(), QStringLiteral("Close"));
}

TEST(TrdAccInfoDialog, CloseClosesIt) {
  TdlgTrdAccInfo dialog;
  // ShowModal blocks until the dialog closes, so the click is queued first and runs from the
  // dialog's own event loop.
  QTimer::singleShot(0, &dialog,
                     [&dialog] { QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

} // namespace
