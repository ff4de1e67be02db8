#pragma once
// The three-state check box: the program may set a grayed (partially checked) state for a
// mixed selection; the user moves only between unchecked and checked, and a grayed box is
// checked by its first click or key. The state moves on only when a press or key really
// toggles, so State() and the mark always agree.

#include <QCheckBox>

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TTarvoCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TTarvoCheckBox(QWidget* parent = nullptr);
  explicit TTarvoCheckBox(const QString& text, QWidget* parent = nullptr);

  TCheckBoxState State() const;
  // Raises Changed once for each change of the mark (grayed from unchecked included).
  void SetState(TCheckBoxState value);

 signals:
  void Changed();

 protected:
  void nextCheckState() override;
};
