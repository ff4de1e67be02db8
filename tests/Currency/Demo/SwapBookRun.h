#pragma once
// The terminal logged on to the local exchange with its swap book market, for the tests of
// the books: the securities window once it lists its rows, and a book command run on one of
// its securities.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QList>

#include <gtest/gtest.h>

namespace tt_test {

// The record's text of column `name`, trimmed; empty for a null or missing column.
inline QString Cell(TRvsRecord* row, const QString& name) {
  TRvsColumn* column = row && row->Table() ? row->Table()->Columns()->FindColumn(name) : nullptr;
  return column == nullptr || row->GetIsNullC(column) ? QString()
                                                      : VarToStr(row->GetDataC(column)).trimmed();
}

class TSwapBookRun : public ::testing::Test {
 protected:
  TSwapBookRun() : fRun({"market-add " + ExchangeSim::DataDir() + "/swap-book.market"}) {}
  void SetUp() override {
    ASSERT_TRUE(fRun.StartOnline(fDialogs));
    ASSERT_TRUE(core_test::PumpUntil(
        [&] {
          fSecs = BrowseWindow(Core(), QStringLiteral("Secs"));
          return fSecs && !WindowRows(fSecs).isEmpty();
        },
        30000));
  }
  void TearDown() override { fRun.Quit(fDialogs); }

  TfmMain& Core() { return fRun.Shell().Core(); }

  // Runs the book command `action` on the securities window's row of `board` `code` and
  // returns the book of class T on that security once its quotes have come on both sides;
  // with `fresh` only a book that was not open before.
  template <class T>
  T* OpenBook(const char* action, const char* board, const char* code, bool fresh = false) {
    const QString boardId = QString::fromUtf8(board);
    const QString codeId = QString::fromUtf8(code);
    QList<T*> before;
    for (TZOFrame* frame : Core().MDIManager()->Frames())
      if (auto* open = dynamic_cast<T*>(frame->Window()))
        before << open;
    TCustomRvsGrid& grid = fSecs->Grid->DataGrid();
    Core().MDIManager()->SelectFrame(fSecs->Frame());
    bool found = false;
    for (int row = 0; row < grid.RowCount() && !found; ++row) {
      grid.MoveFocusTo(TPoint{0, row}, true, {});
      TRvsRecord* current = fSecs->GetCurrent();
      found = current && Cell(current, QStringLiteral("SECBOARD")) == boardId &&
              Cell(current, QStringLiteral("SECCODE")) == codeId;
    }
    EXPECT_TRUE(found) << board << ' ' << code;
    if (!found)
      return nullptr;
    TCustomAction* command = Core().ActionCatalogue()->FindAction(QString::fromUtf8(action));
    EXPECT_NE(command, nullptr) << action;
    if (!command)
      return nullptr;
    command->Update();
    EXPECT_TRUE(command->Enabled()) << action << ' ' << command->Hint().toStdString();
    command->Execute();
    T* book = nullptr;
    core_test::PumpUntil(
        [&] {
          for (TZOFrame* frame : Core().MDIManager()->Frames())
            if (auto* candidate = dynamic_cast<T*>(frame->Window());
                candidate && !(fresh && before.contains(candidate)) && candidate->QuotesReady() &&
                candidate->QuotesTable().Security() != nullptr &&
                Cell(candidate->QuotesTable().Security(), QStringLiteral("SECCODE")) == codeId &&
                Cell(candidate->QuotesTable().Security(), QStringLiteral("SECBOARD")) == boardId &&
                candidate->QuotesTable().BestRecNoB() >= 0 &&
                candidate->QuotesTable().BestRecNoS() >= 0)
              book = candidate;
          return book != nullptr;
        },
        30000);
    EXPECT_NE(book, nullptr) << action << " on " << board << ' ' << code;
    return book;
  }

  ScriptedTaskDialogs fDialogs;
  TDemoRun fRun;
  TfrBaseBrowse* fSecs = nullptr;
};

} // namespace tt_test
