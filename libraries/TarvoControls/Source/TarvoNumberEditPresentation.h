#pragma once
// The number edit's presentation: the display form of the number while the edit is not
// focused, a double click that selects the whole number, and deleting, cutting and pasting
// (keys and the context menu) only where the model accepts the result, so no command can put
// an unacceptable text into the edit.

#include <QString>

class QKeyEvent;
class QMenu;
class TCustomTarvoNumberEdit;

class TStyledTarvoNumberEdit {
 public:
  explicit TStyledTarvoNumberEdit(TCustomTarvoNumberEdit& edit) : fEdit(edit) {}

  // The text to show for the model's `text`: normalised, then decorated (padded, grouped, or
  // the prompt) while unfocused. Empty where the edit's own prompt should show.
  QString DisplayText(const QString& text) const;
  // Backspace, Delete, paste and cut keys, checked; every other key the edit's own handling.
  void KeyDown(QKeyEvent* event);
  // A double click: the whole number selected.
  void DoubleClick();
  // The standard edit menu with cut and paste checked by the model.
  QMenu* CreateContextMenu();
  // The user typed: the model is modified.
  void Typing();

 private:
  void Paste();

  TCustomTarvoNumberEdit& fEdit;
};
