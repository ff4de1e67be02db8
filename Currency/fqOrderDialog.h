#pragma once
// TdlgTransOrder: the order entry of the currency market ("ORDER", an administrator's
// "OPR_ORDER"): board and security (also by currency pair), price, quantity, value, hidden
// quantity and member on the side panel; order type with the weighted-average price,
// remainder and price modes, life time, client reference or trading account, limit checks,
// commission, the account's firm and the trade type below it. Without client codes in the
// interface the account is the firm's default trading account, and OK waits for it. The
// order type starts at Limit.

#include "Currency/fqMarkedBuySellDialog.h"

#include <memory>

class TDefaultAccount;
class TfrmTransElemCcpTradeType;
class TfrmTransElemClientRef;
class TfrmTransElemCommission;
class TfrmTransElemFirm;
class TfrmTransElemHidden;
class TfrmTransElemImmCancel;
class TfrmTransElemLifeTime;
class TfrmTransElemMember;
class TfrmTransElemMktLimitVWAP;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemRmCheck;
class TfrmTransElemSecC;
class TfrmTransElemSplitFlag;
class TfrmTransElemTrdAccGroup;
class TfrmTransElemValue;
class TfrmTransElemWaPrice;

class TdlgTransOrder : public TdlgMarkedBuySell {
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
  TfrmTransElemMember* frmMember() const { return fMember; }
  // One of the two, by the interface's client codes.
  TfrmTransElemClientRef* frmClientRef() const { return fClientRef; }
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fTrdAcc; }
  TfrmTransElemFirm* frmTrdAccFirm() const { return fTrdAccFirm; }
  // Null with client codes.
  TDefaultAccount* Account() const { return fAccount.get(); }
  bool ClientCodesSupported() const { return fClientCodes; }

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
  TfrmTransElemMember* fMember = nullptr;
  TfrmTransElemClientRef* fClientRef = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAcc = nullptr;
  TfrmTransElemRmCheck* fRmCheck = nullptr;
  TfrmTransElemCommission* fCommission = nullptr;
  TfrmTransElemFirm* fTrdAccFirm = nullptr;
  TfrmTransElemCcpTradeType* fCcpTradeType = nullptr;
  std::unique_ptr<TDefaultAccount> fAccount;
  bool fClientCodes = false;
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
