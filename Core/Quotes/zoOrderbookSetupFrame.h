#pragma once
// TfrSetupOrderbook: the order-book window's setup page: the quotes page and, below it, the
// book's depth (the server's or one of 1 to 20) and the two security information strips.
// GUI thread only.

#include "Core/Quotes/zoQuoteSetupFrame.h"

class QComboBox;
class TTarvoNumberEdit;

class TfrSetupOrderbook : public TfrSetupQuotes {
  Q_OBJECT

 public:
  // The depths the server is asked for.
  static constexpr int kMinDepth = 1;
  static constexpr int kMaxDepth = 20;

  explicit TfrSetupOrderbook(QWidget* parent = nullptr);

  // Shows a depth: below 0 "Default" with 20 in the edit, else "Specified" with the depth.
  void ShowDepth(int depth);
  // The depth chosen: -1 for "Default" or a number that is not valid.
  int ChosenDepth() const;
  // The number in the depth edit, -1 when it holds none.
  int EditedDepth() const;
  // The depth edit as a widget (for callers that do not include the number edit).
  QWidget* DepthEdit() const;

  QGroupBox* Depth = nullptr;
  QRadioButton* DefaultDepth = nullptr;
  QRadioButton* Specify = nullptr;
  TTarvoNumberEdit* DepthValue = nullptr;
  QGroupBox* SecInfo = nullptr;
  QCheckBox* PriceInfo = nullptr;
  QComboBox* PriceIndex = nullptr;
  QCheckBox* DepthInfo = nullptr;
  QComboBox* DepthIndex = nullptr;

 private:
  void DefaultDepthClick();
  void DepthValueChange();
  void PriceInfoClick();
};
