// Number edits on a form as a user sees them: one focused with the number as typed, the others
// unfocused in their display form (padded, grouped) or showing their prompt.

#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

FormatSettings BlankGrouping() {
  FormatSettings fs;
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u' ';
  return fs;
}

struct Form {
  QWidget window;
  TTarvoNumberEdit* price;
  TTarvoNumberEdit* quantity;
  TTarvoNumberEdit* limit;
  TTarvoNumberEdit* change;
  TTarvoNumberEdit* rate;

  Form() {
    window.setWindowTitle(QStringLiteral("Order"));
    auto* layout = new QFormLayout(&window);
    const auto add = [&](const char* label) {
      auto* edit = new TTarvoNumberEdit(&window, BlankGrouping());
      edit->SetFormat(nefFixed);
      edit->SetPrecision(2);
      edit->SetThousands(true);
      edit->SetAlignment(taRightJustify);
      edit->setMinimumWidth(180);
      layout->addRow(QString::fromUtf8(label), edit);
      return edit;
    };
    price = add("Price");
    quantity = add("Quantity");
    limit = add("Limit");
    change = add("Change");
    rate = add("Rate");
    change->SetOptions(NumberEditOption(neoNegativeAllowed));
    quantity->SetFormat(nefInteger);
    quantity->SetNumberText(QStringLiteral("1500000"));
    limit->SetTextPrompt(QStringLiteral("no limit"));
    change->SetNumberText(QStringLiteral("-1234567.25"));
    rate->SetFormat(nefFloat);
    rate->SetOptions(NumberEditOption(neoNoSpin));
    rate->SetNumberText(QStringLiteral("0.0725"));
    price->SetNumberText(QStringLiteral("1234.5"));
  }
};

// Under a loaded X server activation, focus and the selection arrive some turns of the loop
// later: wait for them (at most two seconds) instead of assuming one turn is enough.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i)
    QTest::qWait(20);
  return done();
}

void FocusIn(QWidget& window, QWidget& edit) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  edit.setFocus();
  EXPECT_TRUE(WaitFor([&] { return edit.hasFocus(); }));
}

TEST(NumberEditShots, FocusedAndUnfocused) {
  Form form;
  form.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.window));
  FocusIn(form.window, *form.price);
  EXPECT_EQ(form.price->text(), QStringLiteral("1234.50"));
  EXPECT_EQ(form.quantity->text(), QStringLiteral("1 500 000"));
  EXPECT_EQ(form.limit->text(), QString());
  EXPECT_EQ(form.change->text(), QStringLiteral("-1 234 567.25"));
  EXPECT_FALSE(form.rate->SpinUpButton()->isVisible());
  tt_test::Screenshot(form.window, QStringLiteral("number-edit-price-focused"));

  FocusIn(form.window, *form.change);
  EXPECT_EQ(form.price->text(), QStringLiteral("1 234.50"));
  EXPECT_EQ(form.change->text(), QStringLiteral("-1234567.25"));
  tt_test::Screenshot(form.window, QStringLiteral("number-edit-change-focused"));
}

// The X selection pasted with the middle button goes through the same check as every other
// insert (only a real X server has the selection).
TEST(NumberEditShots, MiddleClickPasteIsChecked) {
  Form form;
  form.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.window));
  FocusIn(form.window, *form.price);
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection())
    GTEST_SKIP() << "no selection clipboard";
  form.price->end(false);
  for (const char* bad : {"1 234,5", "abc", "0.123"}) {
    clipboard->setText(QString::fromUtf8(bad), QClipboard::Selection);
    EXPECT_TRUE(
        WaitFor([&] { return clipboard->text(QClipboard::Selection) == QString::fromUtf8(bad); }));
    QTest::mouseClick(form.price, Qt::MiddleButton, {}, QPoint(10, form.price->height() / 2));
    EXPECT_EQ(form.price->NumberText(), QStringLiteral("1234.50")) << bad;
  }
  form.price->selectAll();
  clipboard->setText(QStringLiteral("7.5"), QClipboard::Selection);
  EXPECT_TRUE(WaitFor([&] { return clipboard->text(QClipboard::Selection) == "7.5"; }));
  form.price->clear();
  QTest::mouseClick(form.price, Qt::MiddleButton, {}, QPoint(10, form.price->height() / 2));
  EXPECT_EQ(form.price->NumberText(), QStringLiteral("7.5"));
}

} // namespace
