#pragma once
// TdlgTransNegdeal: enters one side of a negotiated deal ("NEGDEAL", "OPR_NEGDEAL" for an
// administrator) that the counterparty firm must accept, on the boards that take negotiated
// deals ("CNGD" by default, no swaps). Without client codes the account is the trading
// firm's default account and the OK button waits for it; with them the trading-account
// group chooses it. A fixing security without the weighted-average mark takes no price and
// sends PRICE 0.
//
// The swap negotiated deal (fqNegdealSwapDialog.h) shares its frames and rules
// (TNegdealEntryFrames); the complex deals are in fqNegdealComplexDialog.h.

#include "Currency/fqMarkedBuySellDialog.h"
#include "Currency/fqNegdealActions.h"
#include "Currency/fqRMOrderCalculator.h"

#include <memory>

class TDefaultAccount;
class TfrmTransElemCcpTradeType;
class TfrmTransElemClientRef;
class TfrmTransElemCommission;
class TfrmTransElemCpUserAlias;
class TfrmTransElemFirm;
class TfrmTransElemFqFirm;
class TfrmTransElemIDSwitcher;
class TfrmTransElemMatchRef;
class TfrmTransElemMember;
class TfrmTransElemNegdealValue;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemRmCheck;
class TfrmTransElemSecC;
class TfrmTransElemSettleCodeA;
class TfrmTransElemTrdAccGroup;

// The frames and rules that the negotiated deal and the swap negotiated deal share. On the
// side panel: member, security, settle code, counterparty, price, quantity, the member and
// counterparty switch, the addressee alias; below it: match reference, client reference or
// trading account, the limit check, the deal value check (not for swaps), commission, the
// account's firm and the trade type.
struct TNegdealEntryFrames {
  TNegdealEntryFrames();
  ~TNegdealEntryFrames();

  // The frames of a dialog; `valueCheck` adds the deal value check.
  void Build(TdlgMarkedBuySell& dialog, bool valueCheck);
  // The creation steps between the board rules and the inherited creation: the price and
  // quantity options, the account frames by client codes, the settle code by the market,
  // the account's firm, and the frames of fields the transaction lacks freed.
  void Create(TdlgMarkedBuySell& dialog);
  // After the inherited creation: the default account without client codes.
  void CreateAccount(TdlgMarkedBuySell& dialog);
  // ACCOUNT of the default account; ACCEPTEDORDERNO in the accept mode.
  void GatherParams(const TdlgMarkedBuySell& dialog, TRvsParams* params) const;
  // False while the default account is not ready.
  bool AccountReady() const;
  // The member's firm becomes the trading firm; the trading firm the accounts' firm.
  void FrameChanged(const TdlgMarkedBuySell& dialog, TTransControl* control);

  TfrmTransElemSecC* Sec = nullptr;
  TfrmTransElemFqFirm* CpFirm = nullptr;
  TfrmTransElemPriceC* Price = nullptr;
  TfrmTransElemQtyC* Qty = nullptr;
  TfrmTransElemMatchRef* MatchRef = nullptr;
  TfrmTransElemClientRef* ClientRef = nullptr;
  TfrmTransElemMember* Member = nullptr;
  TfrmTransElemTrdAccGroup* TrdAcc = nullptr;
  TfrmTransElemSettleCodeA* SettleCode = nullptr;
  TfrmTransElemRmCheck* RmCheck = nullptr;
  TfrmTransElemNegdealValue* NegdealValue = nullptr;
  TfrmTransElemIDSwitcher* IDSwitcher = nullptr;
  TfrmTransElemCommission* Commission = nullptr;
  TfrmTransElemFirm* TrdAccFirm = nullptr;
  TfrmTransElemCpUserAlias* CpUserAlias = nullptr;
  TfrmTransElemCcpTradeType* CcpTradeType = nullptr;
  std::unique_ptr<TDefaultAccount> Account;
  bool ClientCodes = false;
};

// A market has settle codes when its negotiated deals carry one.
bool MarketHasSettleCodes(const TdlgBaseKQ& dialog);

class TdlgTransNegdeal : public TdlgMarkedBuySell, public TRMOrderCalculatorOfQty {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransNegdeal() override;

  TfrmTransElemSecC* frmSec() const { return fFrames.Sec; }
  TfrmTransElemFqFirm* frmCpFirm() const { return fFrames.CpFirm; }
  TfrmTransElemPriceC* frmPrice() const { return fFrames.Price; }
  TfrmTransElemQtyC* frmQty() const { return fFrames.Qty; }
  TfrmTransElemMatchRef* frmMatchRef() const { return fFrames.MatchRef; }
  // Null with client codes.
  TfrmTransElemClientRef* frmClientRef() const { return fFrames.ClientRef; }
  TfrmTransElemMember* frmMember() const { return fFrames.Member; }
  // Null without client codes.
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fFrames.TrdAcc; }
  // Null when the market has no settle codes.
  TfrmTransElemSettleCodeA* frmSettleCode() const { return fFrames.SettleCode; }
  TfrmTransElemRmCheck* frmRmCheck() const { return fFrames.RmCheck; }
  TfrmTransElemNegdealValue* frmNegdealValueValidator() const { return fFrames.NegdealValue; }
  TfrmTransElemIDSwitcher* frmIDSwitcher() const { return fFrames.IDSwitcher; }
  TfrmTransElemCommission* frmCommission() const { return fFrames.Commission; }
  TfrmTransElemFirm* frmTrdAccFirm() const { return fFrames.TrdAccFirm; }
  // Null when the transaction has no such field.
  TfrmTransElemCpUserAlias* frmCpUserAlias() const { return fFrames.CpUserAlias; }
  TfrmTransElemCcpTradeType* frmCcpTradeType() const { return fFrames.CcpTradeType; }
  // Null with client codes.
  TDefaultAccount* Account() const { return fFrames.Account.get(); }
  bool ClientCodes() const { return fFrames.ClientCodes; }

  // BUYSELL and the frames; ACCOUNT of the default account without client codes; the deal
  // being accepted as ACCEPTEDORDERNO in the accept mode.
  void GatherParams(TRvsParams* params) override;
  // Without client codes only once the default account is ready.
  bool InputAccepted() override;
  // The member's firm becomes the trading firm; the trading firm the accounts' firm.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The fixing rule on the price frame.
  void SecurityChanged(TRvsRecord* security) override;
  // PRICE 0 for a fixing security without the weighted-average mark and no price;
  // ACCOUNT from the default account without client codes.
  void BeforeExecute(QString& transName, TRvsParams* params) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  IRMOrderCalculator* QtyCalculator() const override;
  virtual bool IsAdministrator() const;

 private:
  TNegdealEntryFrames fFrames;
  bool fFixing = false;
  bool fWap = false;
};

// The fixing rule of the deal dialogs' price: a fixing security without the weighted-average
// mark takes no price; with the mark the price may be negative but not empty.
void ApplyFixingRule(TfrmTransElemPriceC* price, bool fixing, bool wap);

// The class functions of "TdlgTransNegdeal": the dialog over the session's facade and value
// sets.
class TTransNegdealMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// A deal dialog's class in the registry, opened by the deal commands in a mode: a new deal
// and the edit chain's deal enter, the accept mode accepts, the counterparty edit withdraws
// and enters again.
class TNegdealTransDialogClass : public TNegdealDialogClass {
 public:
  explicit TNegdealTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta);

  QString ClassName() const override;
  QString TransactionName() const override;
  bool IsModal(int mode = 0) const override;
  uint32_t ClassOptions() const override;
  int ShowMode(TRvsStore* store, const TRvsParams& params, TNegdealDialogMode mode) override;

 private:
  std::shared_ptr<const TTransDialogMeta> fMeta;
};

// The dialog mode of a deal command's mode.
TDialogMode NegdealDialogMode(TNegdealDialogMode mode);

// The class the deal commands open by the name "TdlgTransNegdeal".
std::shared_ptr<const TTransDialogMeta> NegdealDialogClass();
// Registers the deal dialogs under their class names: the negotiated deal and the swap
// negotiated deal as deal dialogs, the complex ones as transaction dialogs.
void RegisterNegdealDialogs();
