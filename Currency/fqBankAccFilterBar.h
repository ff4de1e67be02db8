// The "BankAcc Filter" tool window: the caption "BankAcc:", the bank-account lookup
// lcBankAccFilter, the button BankAccApply and the check button BankAccLowerLevel over the
// filter's handlers (TBankAccFilter), whose state the buttons mirror.
#pragma once

#include "Currency/fqBankAccFilter.h"

#include <QFrame>

class QLabel;
class QToolButton;
class TRvsLookupCombo;
class TRvsView;

class TfrBankAccFilterBar : public QFrame {
 public:
  // `filter` must outlive the window.
  explicit TfrBankAccFilterBar(TBankAccFilter& filter, QWidget* parent = nullptr);
  ~TfrBankAccFilterBar() override;

  // The bank accounts the lookup offers, keyed by "BANKACCID", showing `listFields`.
  void SetBankAccounts(TRvsView* view, const QString& listFields);

  TRvsLookupCombo* lcBankAccFilter() const { return fCombo; }
  QToolButton* BankAccApply() const { return fApply; }
  QToolButton* BankAccLowerLevel() const { return fLowerLevel; }

  // The firm filter's lower-level button and its click, when the main window has one.
  TToolButtonState* FirmLowerLevel = nullptr;
  std::function<void()> FirmLowerLevelClick;
  // The lower-level button's click as the main window handles it; when set, it takes the
  // place of the two above.
  std::function<void()> OnLowerLevelClick;

  // Shows the handlers' state on the buttons.
  void PullState();

 private:
  TBankAccFilter& fFilter;
  QLabel* fCaption;
  TRvsLookupCombo* fCombo;
  QToolButton* fApply;
  QToolButton* fLowerLevel;
};
