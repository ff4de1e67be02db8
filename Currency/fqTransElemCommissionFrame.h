#pragma once
// TfrmTransElemCommission: the commission of the order being typed in and its single limit
// (the change of the limit and the limit after the order), computed on request. The
// commission comes from the commission manager, an installed port: the order's parameters as
// the dialog gathers them, with FIRMID (the session's firm when the dialog names none) and
// TRDACCFIRMID (the firm of the order's account, else FIRMID); ISOPENREPO goes as the dialog
// gives it. The single limit comes from the dialog's quantity frame. While a calculation runs
// the values read "calculating..."; one that cannot be computed reads "calculation n/a". A
// change of the order clears the values, and an answer to an older request is dropped.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <functional>

class TRvsParams;
class TTransButton;
class TTransLabel;
class TTransPanel;
class TfrmTransElemQtyC;

class ICommissionManager {
 public:
  using TReply = std::function<void(bool done, const TFixed& commission)>;
  virtual ~ICommissionManager() = default;
  // The manager can calculate at all (the null port cannot).
  virtual bool Available() const = 0;
  // Asks for the commission of the order; `reply` comes later on the GUI thread, or at once.
  virtual void Request(const TRvsParams& order, TReply reply) = 0;
};

// The installed manager (the null port while none is).
ICommissionManager* CommissionManager();
void SetCommissionManager(ICommissionManager* manager);

class TfrmTransElemCommission : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCommission(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmCommission"));

  TTransPanel* CommissionBox() const { return fBox; }
  TTransLabel* Commission() const { return fCommission; }
  TTransLabel* lbCommission() const { return fLbCommission; }
  TTransLabel* lbLimitDelta() const { return fLbLimitDelta; }
  TTransLabel* lbLimitAfter() const { return fLbLimitAfter; }
  TTransButton* CalcCommission() const { return fCalcCommission; }

  void InitializeColors() override;
  void InitializeControls() override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  // The order changed: with `reset` the shown values are cleared (an answer still on its
  // way is dropped); the button follows whether the order can be calculated.
  void UpdateCommission(bool reset);
  void CalcCommissionClick();
  // The parameters the commission manager gets.
  void CommissionParams(TRvsParams* params) const;

 private:
  void ShowCommission(int request, bool done, const TFixed& commission);

  TTransPanel* fBox;
  TTransLabel* fCommission;
  TTransLabel* fLbCommission;
  TTransLabel* fLimitDelta;
  TTransLabel* fLbLimitDelta;
  TTransLabel* fLimitAfter;
  TTransLabel* fLbLimitAfter;
  TTransButton* fCalcCommission;
  TfrmTransElemQtyC* fQtyFrame = nullptr;
  QString fCommissionPrompt;
  int fRequest = 0;
};
