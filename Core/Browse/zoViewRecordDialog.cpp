/*
 * Keeps one record current while the view under it changes. A new record goes through
 * SetCurrentRow, which stores the mark and position, draws through DisplayRecord and restarts the
 * timer. fCurrent and fIndex belong together: ViewChanged finds the position again after inserts
 * and deletes, and -1 means that there is no position. Showing is posted as a message, so Display
 * returns before a modal loop starts.
 */
#include "Core/Browse/zoViewRecordDialog.h"

#include "Base/zoPostMessage.h"
#include "Platform/Ui/WindowMessages.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TdlgViewRecord::TdlgViewRecord(QWidget* popupParent) : TdlgBase(popupParent) {
  setObjectName(QStringLiteral("dlgViewRecord"));
  fInitialCaption = QStringLiteral("Record");
  setWindowTitle(fInitialCaption);
  resize(356, 316);

  auto* controls = new QWidget(this);
  controls->setObjectName(QStringLiteral("Controls"));
  fBack = new QPushButton(QStringLiteral("< &Back"), controls);
  fBack->setObjectName(QStringLiteral("Back"));
  fNext = new QPushButton(QStringLiteral("&Next >"), controls);
  fNext->setObjectName(QStringLiteral("Next"));
  fClose = new QPushButton(QStringLiteral("&Close"), controls);
  fClose->setObjectName(QStringLiteral("Close"));
  for (QPushButton* button : {fBack, fNext})
    button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout(controls);
  buttons->addStretch();
  buttons->addWidget(fBack);
  buttons->addWidget(fNext);
  buttons->addWidget(fClose);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(controls);

  fUnmarkTimer = new QTimer(this);
  fUnmarkTimer->setObjectName(QStringLiteral("UnmarkTimer"));
  fUnmarkTimer->setSingleShot(true);
  fUnmarkTimer->setInterval(kShownDelay);

  connect(fBack, &QPushButton::clicked, this, [this] { Step(false); });
  connect(fNext, &QPushButton::clicked, this, [this] { Step(true); });
  connect(fClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  connect(fUnmarkTimer, &QTimer::timeout, this, [this] { UnmarkTimerTick(); });
  fHandler.OnHandle = [this](TRvsView*, PRvsEvent event) { ViewChanged(event); };
  // The message is dropped while the dialog already runs modally, so ShowModal is not entered a
  // second time.
  SetMessageHandler(this, kShowMessage, [this](TMessage&) {
    if (!isModal())
      ShowViewer();
  });
  UpdateCaption();
}

TdlgViewRecord::~TdlgViewRecord() {
  // The handler goes first, so that letting go of the marks and the view cannot call ViewChanged
  // on a dialog being destroyed.
  fHandler.OnHandle = nullptr;
  fCurrent.Clear();
  fHandler.SetView(nullptr);
}

TRvsRecord* TdlgViewRecord::CurrentRow() {
  return fCurrent.Count() > 0 ? fCurrent.Items(0) : nullptr;
}

void TdlgViewRecord::Display(TRvsRecord* row, bool markAtOnce) {
  fMarkAtOnce = markAtOnce;
  if (row != nullptr)
    SetCurrentRow(row);
  // Several calls before the message arrives post it once. After that isVisible() takes over from
  // the flag.
  if (!fShowRequested && !isVisible()) {
    fShowRequested = true;
    PostMessage(static_cast<QObject*>(this), kShowMessage, 0, 0);
  }
}

void TdlgViewRecord::ShowViewer() {
  fShowRequested = false;
  if (Modal) {
    ShowModal();
  } else {
    show();
    raise();
  }
}

void TdlgViewRecord::StoreRow(TRvsRecord* row) {
  fCurrent.Clear();
  if (row == nullptr) {
    fIndex = -1;
    return;
  }
  // The view is selected once, from the first record's table, so ViewOrder and ViewFilter must be
  // set before the first Display. Later records are looked up in that same view.
  if (fHandler.View() == nullptr)
    if (auto* table = dynamic_cast<TRvsTable*>(row->Table()))
      fHandler.SetView(table->Select(ViewOrder, ViewFilter));
  TRvsView* view = fHandler.View();
  fIndex = view != nullptr ? view->IndexOf(row) : -1;
  // Only a record of the view can be held; one outside it is shown without a position and
  // is not kept past this call.
  if (fIndex >= 0)
    fCurrent.Append(row);
}

void TdlgViewRecord::SetCurrentRow(TRvsRecord* row) {
  // The same record again changes nothing and does not restart the timer. A null row still goes on
  // when fIndex is 0 or more, which clears a position whose mark is already gone.
  if (row == CurrentRow() && (row != nullptr || fIndex < 0))
    return;
  StoreRow(row);
  DisplayRecord();
  // Restarting drops the count of the record before, so one left after 200 ms is not reported by
  // the timer.
  fUnmarkTimer->start();
}

void TdlgViewRecord::UpdateCaption() {
  TRvsView* view = fHandler.View();
  if (fIndex < 0 || view == nullptr) {
    fBack->setEnabled(false);
    fNext->setEnabled(false);
    setWindowTitle(fInitialCaption);
    return;
  }
  const int count = view->Count();
  // The overridable index methods decide here as well as in Step, so the buttons agree with where
  // a step would lead. Index 0 of 3 gives "Record - 1/3" with Next enabled and Back disabled.
  fNext->setEnabled(NextIndex(fIndex) < count);
  fBack->setEnabled(PriorIndex(fIndex) >= 0);
  setWindowTitle(QStringLiteral("%1 - %2/%3").arg(fInitialCaption).arg(fIndex + 1).arg(count));
}

// Reports the first record when Display asked for no marking at once, then turns the flag on so
// that later records are left to the timer. CurrentRow() may be null here, so an override of
// RecordShown has to accept null.
void TdlgViewRecord::MarkShown() {
  if (!fMarkAtOnce)
    RecordShown(CurrentRow());
  fMarkAtOnce = true;
}

void TdlgViewRecord::UnmarkTimerTick() {
  fUnmarkTimer->stop();
  if (fMarkAtOnce)
    RecordShown(CurrentRow());
}

void TdlgViewRecord::Step(bool forward) {
  TRvsView* view = fHandler.View();
  if (view == nullptr || fIndex < 0)
    return;
  // This must come before the move, because it reports the record that is still current.
  MarkShown();
  const int index = forward ? NextIndex(fIndex) : PriorIndex(fIndex);
  if (index < 0 || index >= view->Count())
    return;
  SetCurrentRow(view->Records()->GetItem(index));
}

void TdlgViewRecord::ViewChanged(PRvsEvent event) {
  switch (event->Reason) {
  case evSourceChange:
    if (fHandler.View() == nullptr) {
      fCurrent.Clear();
      fIndex = -1;
      UpdateCaption();
    }
    break;
  case evStatusChange:
    UpdateCaption();
    break;
  case evRecordInsert:
    // A record inserted ahead of the current one shifts it, for example from index 4 to 5; the
    // record shown stays the same.
    if (TRvsRecord* row = CurrentRow())
      fIndex = fHandler.View()->IndexOf(row);
    UpdateCaption();
    break;
  case evRecordDelete:
    // A deleted record must not stay current: it is freed with the table's next change.
    fCurrent.Update();
    if (TRvsRecord* row = CurrentRow()) {
      fIndex = fHandler.View()->IndexOf(row);
    } else if (fIndex >= 0) {
      // No mark but a position of 0 or more means that the current record itself was deleted. The
      // index is reset before drawing, so the caption loses its numbers and both buttons go off.
      fIndex = -1;
      DisplayRecord();
    }
    UpdateCaption();
    break;
  default:
    break;
  }
}

void TdlgViewRecord::done(int result) {
  // Marking has to precede the base's done, after which the dialog is no longer visible. A dialog
  // that was not shown marks nothing.
  if (isVisible() && SessionActive && SessionActive())
    MarkShown();
  fUnmarkTimer->stop();
  TdlgBase::done(result);
}
