// The dialogs a user meets first: an OK/Cancel dialog and a three-page wizard, as the X
// server shows them.

#include "Base/WizDlg.h"
#include "Base/Wizard.h"
#include "Base/zoBaseOkCancelDialog.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The darkest grey of a child's pixels in the screenshot: text or a frame where it is low.
int Darkest(const QImage& shot, const QWidget& shotOf, const QWidget& child) {
  int darkest = 255;
  for (int y = 0; y < child.height(); ++y)
    for (int x = 0; x < child.width(); ++x)
      darkest = std::min(darkest, qGray(tt_test::PixelAt(shot, shotOf, child, QPoint(x, y))));
  return darkest;
}

class TdlgSendOrder : public TdlgBaseOkCancel {
 public:
  TdlgSendOrder() {
    setWindowTitle(QStringLiteral("Send the order"));
    Question = new QLabel(QStringLiteral("Buy 10 lots of USD000UTSTOM at 92.4150?"), this);
    Question->setGeometry(16, 24, 304, 40);
    Question->setWordWrap(true);
  }
  QLabel* Question;
};

class TPage : public TWizardFrame {
 public:
  TPage(TWizardProcess* process, const QString& text) : TWizardFrame(nullptr, process) {
    auto* layout = new QVBoxLayout(this);
    Text = new QLabel(text, this);
    layout->addWidget(Text);
    layout->addStretch();
  }
  QLabel* Text;
};

} // namespace

TEST(FormsShot, OkCancelDialog) {
  QWidget main;
  main.setWindowTitle(QStringLiteral("Terminal"));
  main.setGeometry(100, 100, 800, 500);
  main.show();
  SetMainForm(&main);
  TdlgSendOrder dialog;
  const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("ok-cancel-dialog"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(336, 148));
  // Both buttons and the question carry dark text; the space between them does not.
  EXPECT_LT(Darkest(shot, dialog, *dialog.Ok()), 100);
  EXPECT_LT(Darkest(shot, dialog, *dialog.Cancel()), 100);
  EXPECT_LT(Darkest(shot, dialog, *dialog.Question), 100);
  const QColor background = dialog.palette().color(QPalette::Window);
  EXPECT_EQ(QColor(shot.pixel(8, 100)).rgb(), background.rgb());
  // Opened centred over the main window.
  EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - main.frameGeometry().center().x()), 1);
  dialog.reject();
  SetMainForm(nullptr);
}

TEST(FormsShot, ThreePageWizard) {
  TWizardProcess process;
  process.Caption = QStringLiteral("New order template");
  const QStringList texts = {QStringLiteral("Step 1 of 3: choose the security."),
                             QStringLiteral("Step 2 of 3: set the price and the quantity."),
                             QStringLiteral("Step 3 of 3: name the template.")};
  for (const QString& text : texts)
    process.Add(std::make_unique<TPage>(&process, text));
  TWizardDialog dialog(nullptr, process);
  dialog.show();
  dialog.NextButton()->click();
  const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("wizard-page-2"));
  ASSERT_FALSE(shot.isNull());
  auto* page = static_cast<TPage*>(dialog.ShownFrame());
  ASSERT_EQ(page, process.Frame(1));
  EXPECT_LT(Darkest(shot, dialog, *page->Text), 100);
  // Back and Next are live, Finish is not: its text is drawn lighter.
  const int next = Darkest(shot, dialog, *dialog.NextButton());
  const int finish = Darkest(shot, dialog, *dialog.FinishButton());
  EXPECT_LT(next, 100);
  EXPECT_GT(finish, next + 40);
  dialog.NextButton()->click();
  const QImage last = tt_test::Screenshot(dialog, QStringLiteral("wizard-page-3"));
  EXPECT_LT(Darkest(last, dialog, *dialog.FinishButton()), 100);
  dialog.reject();
}
