#pragma once
// TfrmColorBox: a small frame filled by one colour drop-down, a button that shows the
// colour and opens the colour chooser. OnChange (sender: the frame) follows every change of
// the colour, picked by the user or assigned.

#include "Base/zoBaseFrame.h"

#include <functional>

class QToolButton;

class TfrmColorBox : public TfrBase {
  Q_OBJECT

 public:
  explicit TfrmColorBox(QWidget* parent = nullptr);

  // 32-bit ARGB.
  uint32_t Selected() const { return fSelected; }
  void SetSelected(uint32_t color);
  QToolButton* Combo() const { return fCombo; }

  std::function<void(TfrmColorBox*)> OnChange;

  // The chooser the drop-down opens; the picked colour, or nullopt when cancelled. Tests
  // replace it.
  std::function<bool(uint32_t& color)> ChooseColor;

 private:
  void ShowColor();
  void Pick();

  QToolButton* fCombo;
  uint32_t fSelected = 0xFF000000;
};
