#pragma once
// TdlgTransOrder: the order entry of the currency market ("ORDER", an administrator's
// "OPR_ORDER"): board and security (also by currency pair), price, quantity, value, hidden
// quantity and member on the side panel; order type with the weighted-average price,
// remainder and price modes, life time, client reference or trading account, limit checks,
// commission, the account's firm and the trade type below it. Without client codes in the
// interface the account is the firm's default trading account, and OK waits for it. The
// order type starts at Limit.

#include "Currency/fqMarkedBuySellDialog.h"
#include "Currency/fqTradeEntry.h"

#include <memory>

class TfrmTransElemCcpTradeType;
class TfrmTransElemCommission;
class TfrmTransElemHidden;
class TfrmTransElemImmCancel;
class TfrmTransElemLifeTime;
class TfrmTransElemMktLimitVWAP;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemRmCheck;
class TfrmTransElemSecC;
class TfrmTransElemSplitFlag;
class TfrmTransElemValue;
class TfrmTransElemWaPrice;

class TdlgTransOrder : public TdlgMarkedBuySell, public TEntryAccountFrames {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransOrder() override;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemMktLimitVWAP* frmMktLimit() const { return fMktLimit; }
  TfrmTransElemPriceC* frmPrice() const { return fPrice; }
  TfrmTransElemQtyC* frmQty() const { return fQty; }
  TfrmTransElemValue* frmValue() const { return fValue; }
  TfrmTransElemWaPrice* frmWaPrice() const { return fWaPrice; }
  TfrmTransElemHidden* frmHidden() const { return fHidden; }

  // PRICEYIELDENTERTYPE "W" with the weighted-average box, else "P"; without client codes
  // the default account as an invisible ACCOUNT.
  void GatherParams(TRvsParams* params) override;
  // Without client codes, not before the default account is known.
  bool InputAccepted() override;
  // The member's firm is the account's firm; the account's firm chooses the accounts.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // A market or weighted-average order, or a fixing security without "_WAPV", goes with
  // PRICEYIELDENTERTYPE "P" and SPLITFLAG "S"; "W" sends no PRICE; PRICE, QUANTITY and HIDDEN
  // always go (null and invisible when absent); without client codes the default account.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  bool Confirm(TRvsParams* params) override;
  // A fixing security without "_WAPV" disables the price; any fixing security the value.
  void SecurityChanged(TRvsRecord* security) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  // The main window's user is an administrator.
  virtual bool IsAdministrator() const;

 private:
  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemMktLimitVWAP* fMktLimit = nullptr;
  TfrmTransElemImmCancel* fImmCancel = nullptr;
  TfrmTransElemSplitFlag* fSplitFlag = nullptr;
  TfrmTransElemPriceC* fPrice = nullptr;
  TfrmTransElemQtyC* fQty = nullptr;
  TfrmTransElemValue* fValue = nullptr;
  TfrmTransElemWaPrice* fWaPrice = nullptr;
  TfrmTransElemLifeTime* fLifeTime = nullptr;
  TfrmTransElemHidden* fHidden = nullptr;
  TfrmTransElemRmCheck* fRmCheck = nullptr;
  TfrmTransElemCommission* fCommission = nullptr;
  TfrmTransElemCcpTradeType* fCcpTradeType = nullptr;
};

// The class functions of "TdlgTransOrder".
class TTransOrderMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> OrderDialogClass();
