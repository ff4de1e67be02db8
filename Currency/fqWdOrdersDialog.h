#pragma once
// TdlgTransWdOrders: withdraws a group of the user's orders with "WD_ORDERS": all of them, or
// those of one side, one board and security, one trading account or client code, one trader,
// one price condition, and for an administrator one firm, as the user narrows the choice.
// Board and security are both chosen or both left empty. A swap security relabels the side
// tabs "Sell/Buy" and "Buy/Sell".

#include "Currency/fqMarkedBuySellDialog.h"

#include <QStringList>

#include <memory>

class TTransCheckBox;
class TfrmTransElemCondPrice;
class TfrmTransElemCpFirm;
class TfrmTransElemSecC;
class TfrmTransElemTrader;
class TfrmTransElemTrdAccGroup;

class TdlgTransWdOrders : public TdlgMarkedBuySell {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  // Null on a market without client codes.
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fTrdAcc; }
  TfrmTransElemTrader* frmTrader() const { return fTrader; }
  TTransCheckBox* WdBuySell() const { return fWdBuySell; }
  TfrmTransElemCondPrice* frmCondPrice() const { return fCondPrice; }
  TfrmTransElemCpFirm* frmFirm() const { return fFirm; }
  bool WdClientCode() const { return fWdClientCode; }
  // The tab chosen before both sides were ticked.
  int32_t SavedBuySell() const { return fSavedBuySell; }
  const QStringList& SaveBuySellList() const { return fSaveBuySellList; }
  const QStringList& SwapBuySellList() const { return fSwapBuySellList; }

  // The firm frame only for an administrator; no side, or one other than B or S, checks
  // WdBuySell.
  void DisplayParams(TRvsParams* params) override;
  // BUYSELL " " for both sides; no security, no account or client code chosen, a frame not in
  // use: their parameters go; BROKERREF never goes.
  void GatherParams(TRvsParams* params) override;
  // Not while executing; board and security both chosen or both empty.
  bool InputAccepted() override;
  // With client codes, the firm chosen is the accounts' firm.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool Confirm(TRvsParams* params) override;
  // The tabs' texts of a swap security or the ordinary ones.
  void SecurityChanged(TRvsRecord* security) override;

  // Ticking both sides leaves no tab chosen and greys the tabs; unticking chooses the saved
  // tab again.
  void WdBuySellClick();

 protected:
  void BuildForm() override;
  void FormCreate() override;
  // The main window's user is an administrator.
  virtual bool IsAdministrator() const;

 private:
  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAcc = nullptr;
  TfrmTransElemTrader* fTrader = nullptr;
  TTransCheckBox* fWdBuySell = nullptr;
  TfrmTransElemCondPrice* fCondPrice = nullptr;
  TfrmTransElemCpFirm* fFirm = nullptr;
  bool fWdClientCode = false;
  int32_t fSavedBuySell = 0;
  QStringList fSaveBuySellList;
  QStringList fSwapBuySellList;
};

// The class functions of "TdlgTransWdOrders": the dialog over the session's facade and value
// sets.
class TTransWdOrdersMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the main window opens by the name "TdlgTransWdOrders".
std::shared_ptr<const TTransDialogMeta> WdOrdersDialogClass();
