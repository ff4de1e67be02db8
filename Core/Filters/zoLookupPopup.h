#pragma once
// The value list window's rules, without widgets: the count of chosen rows, the three-state
// "Selected" box, when OK may be pressed, the row focused at show, and the outcome it leaves
// (1 OK, 2 Cancel, 3 turn the column's filter off, 4 substring mode, 6 the complex filter,
// 0 when it lost the focus).
//
// GUI thread only.

#include <QString>

// More chosen rows than this cannot be taken as a value list.
constexpr int kLookupPopupChoiceLimit = 10000;

enum TSelectedState : uint8_t { ssUnchecked, ssChecked, ssGrayed };

class TLookupPopupModel {
 public:
  explicit TLookupPopupModel(QString selectedCaption = QStringLiteral("Selected"))
      : fSelectedCaption(std::move(selectedCaption)) {}

  // The popup is shown over `rowCount` rows of which `chosen` are chosen; the focused row is
  // `startupRow` when it is a row, else the first chosen one (`firstChosen`, -1 for none).
  void Show(int rowCount, int chosen, int startupRow, int firstChosen);
  // The user changed the marks.
  void ChosenChanged(int chosen) { fCurrentCount = chosen; }
  // The "Selected" box was clicked into `state`: the number of rows chosen afterwards (all,
  // none, or unchanged for the grayed state).
  int SelectedClicked(TSelectedState state);

  int CurrentCount() const { return fCurrentCount; }
  int InitialCount() const { return fInitialCount; }
  int FocusRow() const { return fFocusRow; }
  // "Selected: 3".
  QString SelectedText() const;
  TSelectedState SelectedState() const;
  bool SelectedBold() const { return fCurrentCount >= 1; }
  // Something to take or something to clear, and not too many.
  bool OKEnabled() const;

  int ModalResult() const { return fModalResult; }
  // A button of a popup without a modal loop: its result, and the popup hides.
  void Close(int result) { fModalResult = result; }
  // Losing the focus hides it with no result.
  void FocusLost() {}

 private:
  QString fSelectedCaption;
  int fRowCount = 0;
  int fInitialCount = 0;
  int fCurrentCount = 0;
  int fFocusRow = -1;
  int fModalResult = 0;
};
