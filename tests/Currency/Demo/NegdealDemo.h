#pragma once
// What the deal dialogs' runs against the local exchange share: the deals of NEGDEALS as
// lines, a step run on a dialog's window once it is the active modal window, the row of a
// security in the securities window, and the end of the exchange's log.

#include "tests/Currency/Demo/DemoRun.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace tt_test {

// The deals of NEGDEALS, each as its `fields` joined by blanks, sorted.
inline QStringList NegdealLines(TfmMain& core, const QStringList& fields) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(QStringLiteral("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    QStringList values;
    for (const QString& name : fields)
      values << row.AsString(name);
    deals << values.join(u' ');
  }
  deals.sort();
  return deals;
}

// Runs `step` on the window named `name` once it is the active modal window.
inline void OnModalWindow(const QString& name, std::function<void(QWidget&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [name, step = std::move(step), poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != name || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*modal);
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

// The row of the securities window that shows `board` `code`; -1 when none does.
inline int SecurityRowOf(TfrBaseBrowse* window, const QString& board, const QString& code) {
  TRvsView* view = window->Grid->DataGrid().View();
  TRvsColumn* secCode = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECCODE"));
  TRvsColumn* secBoard = view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  for (int i = 0; secCode && secBoard && i < view->Count(); ++i) {
    TRvsRecord* record = (*view->Records())[i];
    if (VarToStr(record->GetDataC(secBoard)).trimmed() == board &&
        VarToStr(record->GetDataC(secCode)).trimmed() == code)
      return i;
  }
  return -1;
}

// Makes the securities window active with its row of `board` `code` current; false when the
// row does not come.
inline bool FocusSecurity(TfmMain& core, const QString& board, const QString& code) {
  TfrBaseBrowse* secs = BrowseWindow(core, QStringLiteral("Secs"));
  if (!secs)
    return false;
  if (!core_test::PumpUntil([&] { return SecurityRowOf(secs, board, code) >= 0; }, 20000))
    return false;
  const int row = SecurityRowOf(secs, board, code);
  core.MDIManager()->SelectFrame(secs->Frame());
  TCustomRvsGrid& grid = secs->Grid->DataGrid();
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, {});
  return grid.Current().Y == row;
}

// The last part of the local exchange's log, for a failure's message.
inline std::string SimLogTail(TDemoRun& run) {
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  if (!log.open(QIODevice::ReadOnly))
    return {};
  return log.readAll().right(1500).toStdString();
}

} // namespace tt_test
