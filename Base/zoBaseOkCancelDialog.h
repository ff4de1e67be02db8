#pragma once
// TdlgBaseOkCancel: a dialog with "OK" (the default button, mrOk) and "Cancel" (mrCancel,
// also Esc) in its bottom right corner; descendants fill the space above them.

#include "Base/zoBaseDialog.h"

class QPushButton;

class TdlgBaseOkCancel : public TdlgBase {
  Q_OBJECT

 public:
  explicit TdlgBaseOkCancel(QWidget* popupParent = nullptr);

  QPushButton* Ok() const { return fOk; }
  QPushButton* Cancel() const { return fCancel; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Keeps both buttons at their distance from the right and bottom edges.
  void PlaceButtons();

  QPushButton* fOk;
  QPushButton* fCancel;
};
