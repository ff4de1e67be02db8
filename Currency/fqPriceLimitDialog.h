#pragma once
// TdlgPriceLimit: the price limits of one security per settle code, read-only. The dialog asks
// the trading system for the limits of the chosen settle code and shows the answer when it
// comes; it serves one showing. GUI thread only.

#include "Base/zoBaseDialog.h"
#include "Platform/Rtl/Variant.h"

#include <memory>

class IInfoDialogsPort;
class ISecSettleCodes;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPriceMoveLimit;
class TParamsFilter;
class TRvsLookupCombo;
class TRvsView;
class TTarvoJob;

class TdlgPriceLimit : public TdlgBase {
  Q_OBJECT

 public:
  // The form is made and translated; `port` (not owned) outlives the dialog.
  explicit TdlgPriceLimit(IInfoDialogsPort& port, QWidget* popupParent = nullptr);
  ~TdlgPriceLimit() override;

  // A dialog for board, security and settle code, shown modally and freed when it closes.
  static void Display(IInfoDialogsPort& port, const Variant& secBoard, const Variant& secCode,
                      const Variant& settleCode);
  // Everything Display does before showing: the settle codes asked for, the limits queried,
  // the board and security texts, the settle code chosen, the limits emptied.
  void Prepare(const Variant& secBoard, const Variant& secCode, const Variant& settleCode);

  // On every change of the combo's choice: the limits of the chosen settle code are asked for.
  void lcSettleCodeChange();
  // The drop-down shows as many rows as the list has, at least one.
  void lcSettleCodeDropDown();

  QGroupBox* Limits = nullptr;
  QLabel* SecBoard = nullptr;
  QLineEdit* edSecBoard = nullptr;
  QLabel* SecCode = nullptr;
  QLineEdit* edSecCode = nullptr;
  QLabel* SettleCode = nullptr;
  TRvsLookupCombo* lcSettleCode = nullptr;
  QLabel* LimitLo = nullptr;
  QLineEdit* edLimitLo = nullptr;
  QLabel* LimitHi = nullptr;
  QLineEdit* edLimitHi = nullptr;
  QPushButton* Close = nullptr;

 private:
  class TAnswerSink;
  void Query(const Variant& settleCode);
  // The answer of a limit query, while the dialog lives.
  void LimitsAnswered(TTarvoJob* job);
  QString LimitText(const Variant& value) const;

  IInfoDialogsPort& fPort;
  std::unique_ptr<TPriceMoveLimit> fLimits;
  QString fNotDefined;
  Variant fSecBoard, fSecCode, fSettleCode;
  // The settle codes of the security: the service asked, the list's criteria and view.
  InterfacePtr<ISecSettleCodes> fService;
  std::shared_ptr<TParamsFilter> fCodeFilter;
  TRvsView* fCodes = nullptr;
  // The handler of the limit answers; it goes with the dialog, and an answer that comes later
  // finds nobody (the load job is told of its end).
  std::unique_ptr<TAnswerSink> fSink;
};
