#pragma once
// The account-information dialog: the account, depository account and security, and the
// position figures of that account in that security. It carries its form only; the values
// show "-" until a caller fills them.

#include "Base/zoBaseDialog.h"

#include <QString>

class QLabel;
class QPushButton;

class TdlgTrdAccInfo : public TdlgBase {
  Q_OBJECT

 public:
  explicit TdlgTrdAccInfo(QWidget* popupParent = nullptr);

  // The value texts in the order the form shows them: account, depository account,
  // security, open balance, current position, planned buy, planned sell, planned, planned
  // balance.
  static constexpr int kValueCount = 9;
  QLabel* Value(int index) const { return fValues[index]; }
  QPushButton* CloseButton() const { return fClose; }

 private:
  QLabel* fValues[kValueCount] = {};
  QPushButton* fClose = nullptr;
};
