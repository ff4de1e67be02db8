#pragma once
// The lookup filter editor on the screen and its value list window.
//
// TfmLookupPopup is a frameless popup over the editor's offered rows: a check box per row,
// the three-state "Selected: n" box, OK and Cancel, and (by the editor's mode) the buttons
// for substring mode, turning the column's filter off and the complex filter. RunModal()
// shows it with a modal loop (the filter builder); ShowNonModal() returns at once (the column
// filter). Either way its outcome (1 OK, 2 Cancel, 3 turn off, 4 substring, 6 complex, 0 when
// it lost the focus) is its result and comes with the signal Finished.
//
// TfrmLookupEditor is the string editor with the mode button; in value-list mode a click on
// the condition opens the popup, and its outcome is acted on by the editor's model.
//
// GUI thread only.

#include "Core/Filters/zoFilterEditorFrame.h"
#include "Core/Filters/zoLookupEditor.h"
#include "Core/Filters/zoLookupPopup.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QToolButton;
class TRvsGrid;

class TfmLookupPopup : public QDialog {
  Q_OBJECT

 public:
  // `editor` holds the rows and their marks; not owned.
  TfmLookupPopup(TLookupEditorModel* editor, QWidget* parent);
  ~TfmLookupPopup() override;

  TLookupPopupModel& PopupModel() { return fPopup; }
  TRvsGrid* Grid() const { return fGrid; }
  QCheckBox* SelectedBox() const { return fSelected; }
  QPushButton* OKButton() const { return fOK; }
  QPushButton* CancelButton() const { return fCancel; }
  QToolButton* SingleButton() const { return fSingle; }
  QToolButton* ClearButton() const { return fClear; }
  QToolButton* FilterButton() const { return fFilter; }

  // The buttons of the column filter (turn off, complex filter) and the substring button.
  void SetButtons(bool alone, bool single);
  // Takes the editor's rows and marks, sizes the window (at most a third of the screen's
  // height for the rows when all of them would need more than half of it) and places it at
  // `point`, inside the work area of the display that holds `anchor`.
  void Prepare(QPoint point, QPoint anchor);
  // With a modal loop; the outcome.
  int RunModal();
  // Without one; Finished follows.
  void ShowNonModal();
  int Outcome() const { return fPopup.ModalResult(); }

 signals:
  void Finished(int result);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ButtonClicked(int result);
  void SelectedClicked();
  void UpdateCounter();
  void MarkAll(bool marked);
  void SyncChecks();

  TLookupEditorModel* fEditor;
  TLookupPopupModel fPopup;
  TRvsGrid* fGrid;
  QCheckBox* fSelected;
  QToolButton* fSingle;
  QToolButton* fClear;
  QToolButton* fFilter;
  QPushButton* fOK;
  QPushButton* fCancel;
  QWidget* fButtons;
  bool fLocked = false;
  bool fModal = false;
  bool fClosing = false;
};

class TfrmLookupEditor : public TfrmStringEditor {
  Q_OBJECT

 public:
  TfrmLookupEditor(TLookupEditorModel* model, bool owned, QObject* owner);
  ~TfrmLookupEditor() override;

  TLookupEditorModel* LookupModel() const { return static_cast<TLookupEditorModel*>(fModel); }
  QToolButton* ChoicesButton() const { return fChoices; }
  // Made on the first popup.
  TfmLookupPopup* PopupForm() const { return fPopupForm; }
  void Popup(QPoint point, QPoint anchor) override;

 protected:
  void FillInputs() override;
  void UpdateInputs() override;
  void UpdateCondition() override;
  void ModifyClick() override;

 private:
  void ChoicesClick();
  void PopupHidden(int result);
  void UpdateMode();

  QToolButton* fChoices;
  TfmLookupPopup* fPopupForm = nullptr;
};
