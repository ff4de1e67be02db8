#pragma once
// A transaction dialog class that records each request to show it instead of showing a
// dialog, for tests that register it under a transaction's name:
//
//   auto dialog = std::make_shared<tt_test::TRecordingDialogClass>(QStringLiteral("TdlgOrder"));
//   RegisterClass(dialog);
//   ...
//   EXPECT_EQ(dialog->shows, 1);
//   EXPECT_EQ(dialog->shownParams.back(), 2);

#include "Core/MainForm/zoTransactionDialogClass.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QString>

#include <utility>
#include <vector>

namespace tt_test {

class TRecordingDialogClass : public TTransactionDialogClass {
 public:
  explicit TRecordingDialogClass(QString name) : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  // The modal result of a dialog closed with OK.
  int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) override {
    ++shows;
    shownParams.push_back(params.Count());
    shownStore = store;
    shownCaption = caption;
    return 1;
  }

  int shows = 0;
  std::vector<int> shownParams;    // the parameter count of each show
  TRvsStore* shownStore = nullptr; // of the last show
  QString shownCaption;            // of the last show

 private:
  QString fName;
};

} // namespace tt_test
