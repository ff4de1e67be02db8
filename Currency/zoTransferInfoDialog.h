#pragma once
// TdlgTransferInfo: shows the free text (TRANINFO) that a transfer carries, read-only, for
// one showing. ShowTransferInfo is the main window's viewer of a transfer row. GUI thread
// only.

#include "Base/zoBaseDialog.h"

class QPlainTextEdit;
class QPushButton;
class TRvsRecord;

class TdlgTransferInfo : public TdlgBase {
  Q_OBJECT

 public:
  explicit TdlgTransferInfo(QWidget* popupParent = nullptr);

  // The record's TRANINFO text; a record without one keeps the empty-information line.
  void ShowRecord(TRvsRecord* record);

  QPlainTextEdit* Info = nullptr;
  QPushButton* Close = nullptr;

 protected:
  // Escape in the memo closes the dialog with the cancel result.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the transfer information of `record` modally over `owner` (null: the active modal
// dialog or the main window).
void ShowTransferInfo(QWidget* owner, TRvsRecord* record);
