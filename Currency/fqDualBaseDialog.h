#pragma once
// TdlgDualBase: the base of the dual entry dialogs, which show a buy side and a sell side at
// once. Member and security are shared; each side has its box of price, quantity, account
// frames, a "Cancel Active Orders" box and its own button that sends that side alone. OK
// sends the buy side, then the sell side (from the buy side's reply when the buy side went).
//
// While one side is displayed, gathered, checked or sent (BuySellMode 1 or 2) the frame walk
// reaches only the frames outside the other side's box; the security's change reaches both.
// A side whose "Cancel Active Orders" is checked withdraws the user's active entries of its
// direction on the security first (WithdrawTransaction over WithdrawParamNames); the
// withdrawal's answer does not stop the entry (a failure is shown), and a refused
// confirmation sends neither.
//
// A side's sending runs without the profile's AsyncTransactions and the dialog's
// close-on-success, both restored however it ends. The replies come later: a side sent alone
// closes the dialog on its success when close-on-success is on; OK's sequence keeps it open
// until both sides have answered and closes after two successes.
//
// Opened to edit a received deal (dmCpEdit), a side's sending withdraws the counterparty's
// deal first under the side's confirmation; the withdrawal's answer shows in the hint above
// the sides and turns the dialog to dmEdit, so the deal is withdrawn once.
//
// The dialog's calculations (IRMOrderCalculator) are those of the active side's quantity
// frame, the buy side's while no side is active.
//
// TDualSideBox is a side's box; its frames stand one below the other in places that
// ExchangePlaces swaps (the quantity shown above the price). TDualSideRow holds the two
// boxes side by side.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqRMOrderCalculator.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TDefaultAccount;
class TfrmTransElemCcpTradeType;
class TfrmTransElemClientRef;
class TfrmTransElemFirm;
class TfrmTransElemMember;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemRmCheck;
class TfrmTransElemSecC;
class TfrmTransElemSettleCodeA;
class TfrmTransElemTrdAccGroup;
class TTransCheckBox;
class TTransElemJobSink;

// The side a frame action is for: none (every frame), the buy side or the sell side.
enum TBuySellMode : int { bsmNone = 0, bsmBuy = 1, bsmSell = 2 };

class TDualSideBox : public TTransPanel {
  Q_OBJECT

 public:
  using TTransPanel::TTransPanel;

  // The children from the top down: creation order until two places are exchanged.
  std::vector<TTransControl*> Places() const;
  // `upper` and `lower` swap their places on the screen and their tab positions.
  void ExchangePlaces(TTransControl* upper, TTransControl* lower);
  // The box's background, 32-bit ARGB; 0: the style's.
  uint32_t FillColor() const { return fFillColor; }
  void SetFillColor(uint32_t value);

 signals:
  void PlacesChanged();

 private:
  std::vector<QPointer<TTransControl>> fPlaces;
  uint32_t fFillColor = 0;
};

class TDualSideRow : public TTransPanel {
  Q_OBJECT

 public:
  using TTransPanel::TTransPanel;
};

class TdlgDualBase : public TdlgBaseKQ, public TRMOrderCalculatorOfQty {
  Q_OBJECT

 public:
  TdlgDualBase(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
               TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets);
  ~TdlgDualBase() override;

  TfrmTransElemMember* frmMember() const { return fMember; }
  TfrmTransElemSecC* frmSec() const { return fSec; }
  TDualSideBox* BuyBox() const { return fBuyBox; }
  TDualSideBox* SellBox() const { return fSellBox; }
  TfrmTransElemPriceC* frmPriceBuy() const { return fPriceBuy; }
  TfrmTransElemPriceC* frmPriceSell() const { return fPriceSell; }
  TfrmTransElemQtyC* frmQtyBuy() const { return fQtyBuy; }
  TfrmTransElemQtyC* frmQtySell() const { return fQtySell; }
  TTransButton* Buy() const { return fBuy; }
  TTransButton* Sell() const { return fSell; }
  // Null with client codes.
  TfrmTransElemClientRef* frmClientRefBuy() const { return fClientRefBuy; }
  TfrmTransElemClientRef* frmClientRefSell() const { return fClientRefSell; }
  TTransCheckBox* WithdrawBuy() const { return fWithdrawBuy; }
  TTransCheckBox* WithdrawSell() const { return fWithdrawSell; }
  // Null without client codes.
  TfrmTransElemTrdAccGroup* frmTrdAccBuy() const { return fTrdAccBuy; }
  TfrmTransElemTrdAccGroup* frmTrdAccSell() const { return fTrdAccSell; }
  // Null without settle codes.
  TfrmTransElemSettleCodeA* frmSettleCode() const { return fSettleCode; }
  TfrmTransElemRmCheck* frmRmCheck() const { return fRmCheck; }
  TfrmTransElemFirm* frmTrdAccFirmBuy() const { return fTrdAccFirmBuy; }
  TfrmTransElemFirm* frmTrdAccFirmSell() const { return fTrdAccFirmSell; }
  // Null when the trading system has no trade types.
  TfrmTransElemCcpTradeType* frmCcpTradeType() const { return fCcpTradeType; }
  // Null with client codes.
  TDefaultAccount* AccountBuy() const { return fAccountBuy.get(); }
  TDefaultAccount* AccountSell() const { return fAccountSell.get(); }

  TBuySellMode BuySellMode() const { return fBuySellMode; }
  bool SellPending() const { return fSellPending; }
  bool IsConfirmed() const { return fIsConfirmed; }
  // The successful replies so far.
  int32_t GoodResults() const { return fGoodResults; }
  bool PQExchanged() const { return fPQExchanged; }
  bool FutureShowSuccess() const { return fFutureShowSuccess; }
  bool CanSwapPQ() const { return fCanSwapPQ; }
  bool ClientCodes() const { return fClientCodes; }
  const QString& WithdrawTransaction() const { return fWithdrawTransaction; }
  const QStringList& WithdrawParamNames() const { return fWithdrawParamNames; }

  // Buy enabled by the buy side's input, Sell by the sell side's; OK by both.
  void UpdateActions() override;
  // The profile's close-on-success and success reports; the price and quantity places
  // follow ShowQuantityFirst.
  void SettingsChanged() override;
  // While initialising, BUYSELL chooses the side the parameters fill.
  void DisplayParams(TRvsParams* params) override;
  // The active side's frames and its BUYSELL; without client codes the side's default
  // account. Outside a side raises "That shouldn`t have ever happened!".
  void GatherParams(TRvsParams* params) override;
  // Without client codes, not before the side's default account (both in mode 0) is known.
  bool InputAccepted() override;
  // A frame inside the other side's box takes no action but the security's change.
  bool AcceptsFrameAction(TfrmBaseTransaction* frame, int action) override;
  // The member's firm goes to both trading-firm frames; a trading-firm frame's to its side's
  // default account or trading-account group.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The inherited flags without cfAlways and cfNever; the profile's override of the current
  // security adds cfAlways (1) or cfNever (2).
  TConfirmFlags ConfirmFlags() const override;
  // The confirmed side withdraws first when its "Cancel Active Orders" is checked.
  void AfterConfirm(const QString& transName, TRvsParams* params) override;
  // Without client codes the default account.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  // Counts a success; the buy side's reply of OK sends the sell side.
  void TransactionReply(TTarvoJob* job) override;
  // The first showing exchanges the price and quantity places for ShowQuantityFirst.
  bool CheckCanShow() override;

  // A side's button: sends that side alone.
  void BuyClick(TTransButton* sender);
  // Both sides, buy first.
  void OkClick() override;

 protected:
  // The counterparty edit's hint: its label shows once a withdrawal's answer has filled it.
  void ModeChanged() override;
  // The shared frames, the two boxes and the frames below them, and in dmCpEdit the hint
  // label; descendants add theirs in BuildCommon and BuildSide.
  void BuildForm() override;
  virtual void BuildCommon() {}
  virtual void BuildSide(TDualSideBox* box, QChar side) {
    (void)box;
    (void)side;
  }
  // Descendants set the transaction, the withdrawal and their frames' rules, then call this.
  void FormCreate() override;
  // The price and quantity places follow ShowQuantityFirst.
  void FormShow();
  // After the frames' initialisation: each side's frames work with their own side's
  // siblings (the frames look for the first of a kind in the dialog).
  virtual void BindSides();
  // The securities the dual takes: swaps alone or all but swaps (INSTRTYPE "W"), on boards
  // with one of `orderMethods` outside the board groups that `groupA` and `groupB` select,
  // `defaultBoard` first.
  void ChooseSecurities(bool swaps, uint32_t orderMethods, int groupA, int groupB,
                        const QString& defaultBoard);
  // The swap duals' sides: buying a swap sells its near leg and buys its far one, and a
  // swap's price, the difference of its legs' prices, may be below zero but never empty.
  void MakeSwapSides();
  // Frees the settle-code frame (a dialog that takes none frees it before FormCreate).
  void FreeSettleCode();
  // The fixing rule on both prices: disabled for a fixing security without the
  // weighted-average mark, which needs no price; with the mark any price but none, negative
  // ones too; any other security a price that is not zero. `fixing` and `wap` tell which.
  void ApplyFixingRule(TRvsRecord* security, bool& fixing, bool& wap);
  bool ForEachFrame(TTransControl* container, int action, void* parameter) override;
  using TdlgBaseKQ::ForEachFrame;
  // The active side's quantity frame; the buy side's outside a side.
  IRMOrderCalculator* QtyCalculator() const override;
  // The main window's user is an administrator.
  virtual bool IsAdministrator() const;
  // The frame lies inside the box.
  static bool InBox(const TTransControl* control, const TDualSideBox* box);

  void SetWithdrawTransaction(const QString& value) { fWithdrawTransaction = value; }
  void AddWithdrawParamName(const QString& name) { fWithdrawParamNames << name; }
  bool fCanSwapPQ = false;

 private:
  class TFlagsScope;
  void BuildBox(TDualSideBox* box, QChar side);
  void UpdateSideButtons();
  void ExchangePQ();
  void ApplyProfile();
  TDefaultAccount* SideAccount() const;
  bool SideInputAccepted(TBuySellMode mode);
  void Withdraw(const TRvsParams& params);
  // The active side's sending: in dmCpEdit the counterparty's deal is withdrawn before it.
  void ExecuteSide();
  // OK's sequence has nothing in flight any more: it closes after two successes.
  void FinishOkIfIdle();

  TfrmTransElemMember* fMember = nullptr;
  TfrmTransElemSecC* fSec = nullptr;
  TDualSideRow* fSides = nullptr;
  TDualSideBox* fBuyBox = nullptr;
  TfrmTransElemPriceC* fPriceBuy = nullptr;
  TfrmTransElemQtyC* fQtyBuy = nullptr;
  TTransButton* fBuy = nullptr;
  TDualSideBox* fSellBox = nullptr;
  TfrmTransElemPriceC* fPriceSell = nullptr;
  TfrmTransElemQtyC* fQtySell = nullptr;
  TTransButton* fSell = nullptr;
  TfrmTransElemClientRef* fClientRefBuy = nullptr;
  TTransCheckBox* fWithdrawBuy = nullptr;
  TfrmTransElemClientRef* fClientRefSell = nullptr;
  TTransCheckBox* fWithdrawSell = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAccBuy = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAccSell = nullptr;
  TfrmTransElemSettleCodeA* fSettleCode = nullptr;
  TfrmTransElemRmCheck* fRmCheck = nullptr;
  TfrmTransElemFirm* fTrdAccFirmBuy = nullptr;
  TfrmTransElemFirm* fTrdAccFirmSell = nullptr;
  TfrmTransElemCcpTradeType* fCcpTradeType = nullptr;

  bool fSellPending = false;
  bool fIsConfirmed = false;
  int32_t fGoodResults = 0;
  bool fPQExchanged = false;
  bool fFutureShowSuccess = true;
  TBuySellMode fBuySellMode = bsmNone;
  std::unique_ptr<TDefaultAccount> fAccountBuy;
  std::unique_ptr<TDefaultAccount> fAccountSell;
  QString fWithdrawTransaction;
  QStringList fWithdrawParamNames;
  bool fClientCodes = false;
  // OK's sequence: GoodResults at its start while it runs, -1 otherwise.
  int32_t fOkStart = -1;
  // The withdrawals' replies; a reply after the dialog has gone is dropped.
  std::unique_ptr<TTransElemJobSink> fWithdrawSink;
};
