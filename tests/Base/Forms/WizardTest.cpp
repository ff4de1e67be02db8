/*
 * Walks wizards through their pages and checks which hooks run, and in what order. The process and
 * its pages write words into one shared string, so a single comparison covers calls made on either
 * side. A test fills the process with pages first and then shows a TWizardDialog over it, directly
 * or through Execute; the process keeps the pages when the dialog goes.
 */
#include "Base/Wizard.h"
#include "Base/WizDlg.h"

#include "Platform/Rtl/Exception.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

// Writes every hook it sees into one journal.
class TJournalProcess : public TWizardProcess {
  Q_OBJECT
 public:
  std::string Journal;

 protected:
  void DoCancel() override { Journal += "cancel "; }
  void DoFinish() override { Journal += "finish "; }
  void DoLaunch() override { Journal += "launch "; }
};

class TJournalFrame : public TWizardFrame {
  Q_OBJECT
 public:
  TJournalFrame(TJournalProcess* process, int number)
      : TWizardFrame(nullptr, process), fJournal(process->Journal), fNumber(number) {}

 protected:
  void DoSave() override { fJournal += "save" + std::to_string(fNumber) + " "; }

 private:
  // Refers to the string inside the process, so a page's words fall between the process's own in
  // the order they happen. The process must therefore be alive whenever a page saves.
  std::string& fJournal;
  int fNumber;
};

void AddPages(TJournalProcess& process, int count) {
  for (int i = 0; i < count; ++i)
    process.Add(std::make_unique<TJournalFrame>(&process, i));
}

// "cbnf": which of Cancel, Back, Next and Finish are enabled, as letters.
std::string Buttons(const TWizardDialog& dialog) {
  std::string enabled;
  enabled += dialog.CancelButton()->isEnabled() ? 'c' : '-';
  enabled += dialog.BackButton()->isEnabled() ? 'b' : '-';
  enabled += dialog.NextButton()->isEnabled() ? 'n' : '-';
  enabled += dialog.FinishButton()->isEnabled() ? 'f' : '-';
  return enabled;
}

} // namespace

TEST(Wizard, NextSavesBackDoesNotAndFinishRunsTheFinishHook) {
  TJournalProcess process;
  AddPages(process, 3);
  TWizardDialog dialog(nullptr, process);
  dialog.show();
  EXPECT_EQ(process.Journal, "launch ");
  EXPECT_EQ(dialog.ShownFrame(), process.Frame(0));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wizard"));
  EXPECT_EQ(Buttons(dialog), "c-n-");

  dialog.NextButton()->click();
  EXPECT_EQ(process.Active(), 1);
  EXPECT_EQ(Buttons(dialog), "cbn-");
  EXPECT_TRUE(process.Frame(1)->isVisible());
  EXPECT_FALSE(process.Frame(0)->isVisible());
  dialog.BackButton()->click();
  EXPECT_EQ(process.Active(), 0);
  dialog.NextButton()->click();
  // Set while page 1 is still showing; the title is checked only after the next page change.
  process.Caption = QStringLiteral("Last page");
  dialog.NextButton()->click();
  EXPECT_EQ(process.Active(), 2);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Last page"));
  EXPECT_EQ(Buttons(dialog), "cb-f");
  dialog.FinishButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  // The first Next saves page 0, Back saves nothing, the second Next saves page 0 again and the
  // third saves page 1. Finish runs its own hook without saving page 2.
  EXPECT_EQ(process.Journal, "launch save0 save0 save1 finish ");
}

TEST(Wizard, AnyOtherCloseRunsTheCancelHook) {
  struct Case {
    const char* how;
    void (*close)(TWizardDialog&);
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Case.
  const Case cases[] = {
      {"Cancel", [](TWizardDialog& d) { d.CancelButton()->click(); }},
      {"Esc", [](TWizardDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"window closed", [](TWizardDialog& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TJournalProcess process;
    AddPages(process, 2);
    TWizardDialog dialog(nullptr, process);
    dialog.show();
    dialog.NextButton()->click();
    c.close(dialog);
    EXPECT_FALSE(dialog.isVisible());
    // "cancel" must appear exactly once, however the window was closed, and without a "finish".
    EXPECT_EQ(process.Journal, "launch save0 cancel ");
  }
}

TEST(Wizard, OnePageAndNoPage) {
  TJournalProcess process;
  AddPages(process, 1);
  {
    TWizardDialog dialog(nullptr, process);
    dialog.show();
    EXPECT_EQ(Buttons(dialog), "c--f");
    dialog.hide();
  }
  // The page outlives the dialog: the process owns it.
  EXPECT_EQ(process.Frame(0)->parentWidget(), nullptr);

  // An index past either end is harmless: with a single page, 5 and -3 both leave page 0 active.
  process.SetActive(5);
  EXPECT_EQ(process.Active(), 0);
  process.SetActive(-3);
  EXPECT_EQ(process.Active(), 0);

  // Execute shows the dialog modally and answers whether it closed with OK.
  QTimer::singleShot(0, [] {
    // Queued before Execute, which blocks until the dialog closes. The single page is also the
    // last one, so Finish can be clicked at once.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TWizardDialog*>(w); d && d->isVisible())
        d->FinishButton()->click();
  });
  EXPECT_TRUE(process.Execute());

  TJournalProcess empty;
  try {
    ShowWizard(empty);
    // Reached only if nothing was thrown; without it a quiet return would count as a pass.
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Nothing to be done by wizard!"));
  }
}

#include "WizardTest.moc"
