#pragma once
// TfrSetupOrderbookGV: the currency edition's order-book page: the book's page and, below it,
// the quick order panel, the marking of the best quotes and the order confirmation of the
// window's security (default, always, never). GUI thread only.

#include "Core/Quotes/zoOrderbookSetupFrame.h"

class QButtonGroup;
class QLabel;

class TfrSetupOrderbookGV : public TfrSetupOrderbook {
  Q_OBJECT

 public:
  explicit TfrSetupOrderbookGV(QWidget* parent = nullptr);

  // 0 default, 1 always, 2 never.
  int ConfirmationIndex() const;
  void SetConfirmationIndex(int index);

  QCheckBox* BuySellButtons = nullptr;
  QCheckBox* MarkBestQuotes = nullptr;
  QGroupBox* SecConfirmation = nullptr;
  QRadioButton* rbDefault = nullptr;
  QRadioButton* rbAlways = nullptr;
  QRadioButton* rbNever = nullptr;
  QLabel* TurboModeHint = nullptr;

 protected:
  // The footnote is drawn grey and 3 points smaller than designed.
  void showEvent(QShowEvent* event) override;

 private:
  void BuySellButtonsClick();

  QButtonGroup* fConfirmations = nullptr;
  bool fHintStyled = false;
};
