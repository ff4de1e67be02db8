#pragma once
// TdlgViewRecord: the base of the dialogs that show one record of a table and step through
// the records of a view with Back and Next. The base draws no record contents: it keeps the
// current record (a mark of the view, so a record deleted from the table is forgotten
// instead of read), its position in the view, the caption "%s - %d/%d" and the buttons,
// and reports a record as looked at (RecordShown) 500 ms after it became current.
// Descendants add the controls and override the hooks. GUI thread only.

#include "Base/zoBaseDialog.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QString>
#include <functional>

class QPushButton;
class QTimer;
class TRvsRecord;
class TRvsView;

class TdlgViewRecord : public TdlgBase {
  Q_OBJECT

 public:
  // Posted to the dialog's own window by Display; it shows the dialog.
  static constexpr uint32_t kShowMessage = 1024;
  // After a record became current, before it counts as looked at, in ms.
  static constexpr int kShownDelay = 500;

  explicit TdlgViewRecord(QWidget* popupParent = nullptr);
  ~TdlgViewRecord() override;

  // Makes `row` current (when given) and, the first time until the dialog shows, posts the
  // message that shows it. With `markAtOnce` every record counts as looked at 500 ms after
  // it became current; without it the first one only when the user moves on or closes.
  void Display(TRvsRecord* row, bool markAtOnce);
  // Closing (any button or the window's close) with the session there marks the current
  // record as looked at.
  // Modal when Modal is set, else shown without blocking (a button that sets a result then
  // closes it).
  void ShowViewer();

  TRvsRecord* CurrentRow();
  int CurrentIndex() const { return fIndex; }
  TRvsView* GetView() const { return fHandler.View(); }

  // Whether the viewer runs modally (the profile's ModalDialogs, set by the opener).
  bool Modal = false;
  // Whether the master session is there (its state is not 0); a record is marked as looked
  // at on closing only then. None: never.
  std::function<bool()> SessionActive;
  // The filter and order of the view the viewer selects on its first record.
  QString ViewFilter;
  QString ViewOrder;

  QPushButton* Back() const { return fBack; }
  QPushButton* Next() const { return fNext; }
  QPushButton* CloseButton() const { return fClose; }
  QTimer* UnmarkTimer() const { return fUnmarkTimer; }

 protected:
  virtual int NextIndex(int index) { return index + 1; }
  virtual int PriorIndex(int index) { return index - 1; }
  virtual void SetCurrentRow(TRvsRecord* row);
  // Shows the current record; the base refreshes the caption.
  virtual void DisplayRecord() { UpdateCaption(); }
  virtual void UpdateCaption();
  // After the record was looked at; the base does nothing.
  virtual void RecordShown(TRvsRecord* /*row*/) {}

  void done(int result) override;

 private:
  void ViewChanged(PRvsEvent event);
  void MarkShown();
  void UnmarkTimerTick();
  void Step(bool forward);
  void StoreRow(TRvsRecord* row);

  QPushButton* fBack;
  QPushButton* fNext;
  QPushButton* fClose;
  QTimer* fUnmarkTimer;
  TRvsViewHandler fHandler;
  // At most one mark: the current record.
  TRvsGridBookmarks fCurrent{&fHandler};
  int fIndex = -1;
  QString fInitialCaption;
  bool fShowRequested = false;
  bool fMarkAtOnce = false;
  bool fInDisplay = false;
};
