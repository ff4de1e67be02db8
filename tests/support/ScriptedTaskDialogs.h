#pragma once
// A dialog service for tests: it records every question and answers from a script. While it
// is installed, every task dialog of the code under test comes here.
//
//   tt_test::ScriptedTaskDialogs dialogs;           // installs itself, restores on exit
//   dialogs.Answer(mrRetry, "Cannot save");         // first question must mention the text
//   dialogs.Answer(mrCancel);
//   RunCodeUnderTest();
//   EXPECT_EQ(dialogs.Questions().size(), 2u);
//
// A question beyond the script fails the test and gets the dialog's cancel choice.

#include "Platform/Rtl/TaskDialogService.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace tt_test {

class ScriptedTaskDialogs {
 public:
  struct Step {
    int32_t ModalResult;
    bool Checked;
    // When not empty, the question's main instruction or body must contain it.
    QString Expected;
  };

  ScriptedTaskDialogs() {
    auto service = std::make_unique<Service>(*this);
    fPrevious = SetTaskDialogService(std::move(service));
  }
  ~ScriptedTaskDialogs() { SetTaskDialogService(std::move(fPrevious)); }
  ScriptedTaskDialogs(const ScriptedTaskDialogs&) = delete;
  ScriptedTaskDialogs& operator=(const ScriptedTaskDialogs&) = delete;

  ScriptedTaskDialogs& Answer(int32_t modalResult, const QString& expected = QString(),
                              bool checked = false) {
    fScript.push_back(Step{modalResult, checked, expected});
    return *this;
  }

  const std::vector<TTaskDialogRequest>& Questions() const { return fQuestions; }
  // The parent each question was asked over, in order; only to compare, never to use.
  const std::vector<const void*>& Parents() const { return fParents; }
  // Answers of the script not asked for yet.
  size_t Pending() const { return fScript.size(); }

 private:
  class Service : public ITaskDialogService {
   public:
    explicit Service(ScriptedTaskDialogs& owner) : fOwner(owner) {}
    TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
      return fOwner.Ask(request);
    }

   private:
    ScriptedTaskDialogs& fOwner;
  };

  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) {
    fQuestions.push_back(request);
    fParents.push_back(request.PopupParent);
    fQuestions.back().PopupParent = nullptr;
    // The parameters live only during the question.
    fQuestions.back().VisibleParam = nullptr;
    fQuestions.back().MoreParam = nullptr;
    if (fScript.empty()) {
      ADD_FAILURE() << "unscripted dialog: " << request.MainInstruction.toStdString() << " / "
                    << request.Text.toStdString();
      return TTaskDialogAnswer{CancelChoice(request.Buttons), false};
    }
    const Step step = fScript.front();
    fScript.pop_front();
    if (!step.Expected.isEmpty()) {
      EXPECT_TRUE(request.MainInstruction.contains(step.Expected) ||
                  request.Text.contains(step.Expected))
          << "expected a dialog about \"" << step.Expected.toStdString() << "\", got \""
          << request.MainInstruction.toStdString() << "\" / \"" << request.Text.toStdString()
          << "\"";
    }
    return TTaskDialogAnswer{step.ModalResult, step.Checked};
  }

  std::deque<Step> fScript;
  std::vector<TTaskDialogRequest> fQuestions;
  std::vector<const void*> fParents;
  std::unique_ptr<ITaskDialogService> fPrevious;
};

} // namespace tt_test
