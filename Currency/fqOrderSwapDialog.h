#pragma once
// TdlgTransOrderSwap: the swap order entry of the currency market ("ORDER_SWAP", an
// administrator's "OPR_ORDER_SWAP"). Only swaps (INSTRTYPE "W") may be chosen, on the boards
// that trade them; the side tabs read "Sell/Buy" (buying the swap: the near leg sold, the far
// one bought) and "Buy/Sell". Board and security, price (a swap's price may be negative),
// quantity, member and hidden quantity lie on the side panel; life time, client reference or
// trading account, limit checks, commission, the account's firm and the trade type below it.
// A swap order always goes as a limit order: with MKTLIMIT "L", PRICEYIELDENTERTYPE "P" and
// SPLITFLAG "S". Without client codes in the interface the account is the firm's default
// trading account, and OK waits for it.

#include "Currency/fqMarkedBuySellDialog.h"
#include "Currency/fqRMOrderCalculator.h"
#include "Currency/fqTradeEntry.h"

#include <memory>

class TfrmTransElemCcpTradeType;
class TfrmTransElemCommission;
class TfrmTransElemHidden;
class TfrmTransElemLifeTime;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemRmCheck;
class TfrmTransElemSecC;

class TdlgTransOrderSwap : public TdlgMarkedBuySell,
                           public IRMOrderCalculator,
                           public TEntryAccountFrames {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransOrderSwap() override;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemPriceC* frmPrice() const { return fPrice; }
  TfrmTransElemQtyC* frmQty() const { return fQty; }
  TfrmTransElemLifeTime* frmLifeTime() const { return fLifeTime; }
  TfrmTransElemRmCheck* frmRmCheck() const { return fRmCheck; }
  TfrmTransElemCommission* frmCommission() const { return fCommission; }
  // Null when the trading system does not know the trade types.
  TfrmTransElemCcpTradeType* frmCcpTradeType() const { return fCcpTradeType; }
  // Hidden when the swap order has no hidden quantity.
  TfrmTransElemHidden* frmHidden() const { return fHidden; }

  // Without client codes the default account as an invisible ACCOUNT.
  void GatherParams(TRvsParams* params) override;
  // Without client codes, not before the default account is known.
  bool InputAccepted() override;
  // The member's firm is the account's firm; the account's firm chooses the accounts.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // MKTLIMIT "L", PRICEYIELDENTERTYPE "P" and SPLITFLAG "S", invisible, whatever the frames
  // gave; PRICE, QUANTITY and HIDDEN always go (null and invisible when absent); without
  // client codes the default account.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  bool Confirm(TRvsParams* params) override;

  // IRMOrderCalculator: the quantity frame's calculations.
  bool CanCalculate(int kind) override;
  bool CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) override;
  bool CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) override;
  bool CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  // The main window's user is an administrator.
  virtual bool IsAdministrator() const;

 private:
  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemPriceC* fPrice = nullptr;
  TfrmTransElemQtyC* fQty = nullptr;
  TfrmTransElemLifeTime* fLifeTime = nullptr;
  TfrmTransElemRmCheck* fRmCheck = nullptr;
  TfrmTransElemCommission* fCommission = nullptr;
  TfrmTransElemCcpTradeType* fCcpTradeType = nullptr;
  TfrmTransElemHidden* fHidden = nullptr;
};

// The class functions of "TdlgTransOrderSwap".
class TTransOrderSwapMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> OrderSwapDialogClass();
