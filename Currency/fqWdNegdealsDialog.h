#pragma once
// TdlgTransWdNegdeals: withdraws with one "WD_NEGDEAL" the negotiated deals that meet the
// conditions the user narrows: one side or both, a board and security, or a whole board
// (BOARDID, when no security is chosen), a trader of the firm and a counterparty firm.
// SENTRECV of the opening parameters tells the deals apart: "S" the firm's sent deals (the
// counterparty box is off), "R" the deals addressed to the firm (the trader box is off), any
// other value all deals of a firm (the trader box is off, the counterparty box asks for the
// "Firm:"). A swap security relabels the side tabs "Sell/Buy" and "Buy/Sell".
//
// TdlgTransRejectNegdeals rejects received deals the same way; it asks "reject negdeals"
// without the dialog's confirmation flags.

#include "Currency/fqMarkedBuySellDialog.h"

#include <QStringList>

#include <memory>

class TTransCheckBox;
class TfrmTransElemFqFirm;
class TfrmTransElemSecC;
class TfrmTransElemTrader;

class TdlgTransWdNegdeals : public TdlgMarkedBuySell {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransWdNegdeals() override;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemTrader* frmTrader() const { return fTrader; }
  TfrmTransElemFqFirm* frmCpFirm() const { return fCpFirm; }
  TTransCheckBox* WdBuySell() const { return fWdBuySell; }
  // The tab chosen before both sides were ticked.
  int32_t SavedBuySell() const { return fSavedBuySell; }
  const Variant& SentRecv() const { return fSentRecv; }
  const QString& FirmCaption() const { return fFirmCaption; }
  const QStringList& SaveBuySellList() const { return *fSaveBuySellList; }
  const QStringList& SwapBuySellList() const { return *fSwapBuySellList; }
  // The help topic of the dialog: the received deals' one for "R".
  int32_t HelpContext() const { return fHelpContext; }

  // SENTRECV decides which of the trader and counterparty boxes are in use; no side, or
  // one other than B or S, ticks both sides.
  void DisplayParams(TRvsParams* params) override;
  // BUYSELL " " for both sides; BOARDID in place of a security not chosen; a box not in use
  // sends nothing; SENTRECV as opened.
  void GatherParams(TRvsParams* params) override;
  // Not while executing, and not with a security but no board.
  bool InputAccepted() override;
  bool Confirm(TRvsParams* params) override;
  // The tabs' texts of a swap security or the ordinary ones.
  void SecurityChanged(TRvsRecord* security) override;

  // Ticking both sides leaves no tab chosen; unticking chooses the saved tab again.
  void WdBuySellClick();

 protected:
  void BuildForm() override;
  void FormCreate() override;
  // The question of the confirmation and its flags.
  virtual QString ConfirmQuestion() const;
  virtual TConfirmFlags ConfirmationFlags() const;

 private:
  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemTrader* fTrader = nullptr;
  TfrmTransElemFqFirm* fCpFirm = nullptr;
  TTransCheckBox* fWdBuySell = nullptr;
  int32_t fSavedBuySell = 0;
  Variant fSentRecv;
  QString fFirmCaption;
  std::unique_ptr<QStringList> fSaveBuySellList = std::make_unique<QStringList>();
  std::unique_ptr<QStringList> fSwapBuySellList = std::make_unique<QStringList>();
  int32_t fHelpContext = 0;
};

class TdlgTransRejectNegdeals : public TdlgTransWdNegdeals {
  Q_OBJECT

 public:
  using TdlgTransWdNegdeals::TdlgTransWdNegdeals;

 protected:
  // The texts of the reject pack section.
  void BuildForm() override;
  void FormCreate() override;
  QString ConfirmQuestion() const override;
  // None: the dialog's own flags play no part.
  TConfirmFlags ConfirmationFlags() const override;
};

// The class functions of "TdlgTransWdNegdeals" and "TdlgTransRejectNegdeals": the dialogs
// over the session's facade and value sets.
class TTransWdNegdealsMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

class TTransRejectNegdealsMeta : public TTransWdNegdealsMeta {
 public:
  QString ClassName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The classes the deal commands "Withdraw by Condition..." and "Reject by Condition..." open.
std::shared_ptr<const TTransDialogMeta> WdNegdealsDialogClass();
std::shared_ptr<const TTransDialogMeta> RejectNegdealsDialogClass();
