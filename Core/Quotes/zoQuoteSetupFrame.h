#pragma once
// TfrSetupQuotes: the quotes window's page of its setup dialog, for the display mode and the
// four book options, with a picture of the chosen look. The window fills the page and reads
// it back; the page keeps its controls consistent, tells the dialog of every change and
// shows the picture. GUI thread only.

#include <QFrame>

class ITarvoPropertySheets;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class TfrSetupQuotes : public QFrame {
  Q_OBJECT

 public:
  explicit TfrSetupQuotes(QWidget* parent = nullptr);

  // The dialog told of changes; may be null.
  ITarvoPropertySheets* Sheets() const { return fSheets; }
  void SetSheets(ITarvoPropertySheets* sheets) { fSheets = sheets; }

  // 0 classic, 1 alternative, 2 simple; -1 while no mode is checked. Setting checks exactly
  // the button of the index.
  int DisplayModeIndex() const;
  void SetDisplayModeIndex(int index);

  // Called when the page is hidden.
  virtual void PageHidden() {}
  // Loads the picture of the chosen look again.
  virtual void UpdatePreview() { LoadPreviewImage(); }
  // The resource name of the picture: "quotes", the mode index, sell orders on top (0/1),
  // highlighted areas (0/1); empty while no mode is checked.
  QString PreviewName() const;

  QGroupBox* DisplayMode = nullptr;
  QRadioButton* ClassicMode = nullptr;
  QRadioButton* AlternativeMode = nullptr;
  QRadioButton* SimpleMode = nullptr;
  QFrame* ModePanel = nullptr;
  QFrame* PreviewPanel2 = nullptr;
  QLabel* lbPreviewPanel2 = nullptr;
  QLabel* ModePreview = nullptr;
  QGroupBox* Additional = nullptr;
  QCheckBox* AreaHilight = nullptr;
  QCheckBox* ShowSellFirst = nullptr;
  QCheckBox* ShowBest = nullptr;
  QCheckBox* KeepDepth = nullptr;

 protected:
  // One change on the page for the dialog.
  void MarkModified();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void DisplayModeClick();
  void ShowSellFirstClick(QObject* sender);
  // Only while the page is visible.
  void LoadPreviewImage();

  ITarvoPropertySheets* fSheets = nullptr;
  QButtonGroup* fModes = nullptr;
};
