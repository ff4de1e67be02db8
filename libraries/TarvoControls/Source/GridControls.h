#pragma once
// Edits that open a drop-down: a line edit with a drop-down button at its right edge, the keys
// that open and close it (Alt+Down and Alt+Up), and the two operations DropDown and CloseUp
// that a descendant fills in (the lookup combo box opens its popup grid there).

#include "Platform/Rtl/Canvas.h"

#include <QLineEdit>
#include <QToolButton>

// The edit base of the own drop-down edits.
class TCustomTarvoEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// The drop-down button; 16 x 18 unless laid out otherwise.
class TVornComboButton : public QToolButton {
 public:
  explicit TVornComboButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(16, 18); }
};

// The button with the drop-down arrow; its object name is "dropdowneditbutton", by which
// style sheets find it.
class TVornDropDownEditButton : public TVornComboButton {
 public:
  explicit TVornDropDownEditButton(QWidget* parent = nullptr);
};

class TCustomTarvoComboEdit : public TCustomTarvoEdit {
 public:
  explicit TCustomTarvoComboEdit(QWidget* parent = nullptr);
  ~TCustomTarvoComboEdit() override;

  TTextAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TTextAlignment value);
  TVornDropDownEditButton* Button() const { return fButton; }
  bool IsDropped() const { return fDropped; }
  // Whether Enter and Tab are the edit's own keys; off, they are left to the form (the
  // default button, the focus chain).
  bool AcceptEnter() const { return fAcceptEnter; }
  void SetAcceptEnter(bool value) { fAcceptEnter = value; }
  bool AcceptTab() const { return fAcceptTab; }
  void SetAcceptTab(bool value) { fAcceptTab = value; }

  // Whether the drop-down may open now; the button is enabled exactly when the edit is and
  // this is true. Descendants call UpdateButton when their answer changes.
  virtual bool CanDropDown() const { return true; }
  // Closes the drop-down, taking its choice when accept. Nothing here.
  virtual void CloseUp(bool accept);
  // Opens the drop-down. Nothing here.
  virtual void DropDown();
  void UpdateButton();

 protected:
  // Descendants report the state of their drop-down.
  void SetDropped(bool value) { fDropped = value; }
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ButtonClicked();
  void PlaceButton();

  TTextAlignment fAlignment = taLeftJustify;
  TVornDropDownEditButton* fButton;
  bool fAcceptEnter = false;
  bool fAcceptTab = false;
  bool fDropped = false;
};
