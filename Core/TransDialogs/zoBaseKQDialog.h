#pragma once
// TdlgBaseKQ: the model of every dialog that sends a transaction to the trading engine. It
// keeps the dialog's current board and security and tells the element frames when they
// change (frame actions 21-25), takes its class options from the trading profile, adds the
// session facade's validation, sends through the facade port (IUlsoManager) and handles the
// reply: it ends the begin/end bracket, closes the dialog on success when asked, shows
// results and errors, and sends the pending transactions of a multiple execution.
//
// A reply, a successor or a queued close for a dialog that has gone is dropped: the job's
// handler follows the dialog (the job forgets a handler whose object is destroyed), and the
// pending transactions go with the dialog.

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"

#include <cstdint>
#include <map>
#include <memory>

class IUlsoManager;
class TRvsRecord;
class TTarvoJob;
class TTransNumberEdit;
class TValueSets;
class TfrmTransElemBuySell;

// The class functions of trading-engine dialogs: the class options come from the trading
// profile at each call.
class TKQDialogMeta : public TTransDialogMeta {
 public:
  // Bit 0 MultipleOrderDialog, bit 1 BlendInactiveOrders, bit 2 AsyncTransactions, bit 3
  // ConfirmTransactions.
  uint32_t ClassOptions() const override;
  bool IsSameDialog(const TdlgBaseTransaction* dialog, TDialogMode mode,
                    TRvsMarketType market) const override;
};

class TdlgBaseKQ : public TdlgBaseTransaction, public IValueSetObserver {
  Q_OBJECT

 public:
  TdlgBaseKQ(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
             TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets);
  ~TdlgBaseKQ() override;

  // The process-wide facade port and value sets that the main window hands to the dialogs
  // it opens (null: none); set by the session's start and cleared at its end.
  static void SetDefaultManager(IUlsoManager* manager, TValueSets* valueSets);
  static IUlsoManager* DefaultManager();
  static TValueSets* DefaultValueSets();

  IUlsoManager* Manager() const { return fManager; }
  TValueSets* ValueSets() const { return fValueSets; }
  const QString& CurrentBoard() const { return fCurrentBoard; }
  TRvsRecord* CurrentBoardRow() const { return fCurrentBoardRow; }
  const QString& CurrentSec() const { return fCurrentSec; }
  TRvsRecord* CurrentSecRow() const { return fCurrentSecRow; }
  uint32_t CurrentOrderMethods() const { return fCurrentOrderMethods; }
  uint32_t CurrentOrderMethods2() const { return fCurrentOrderMethods2; }
  QChar BuySell() const { return fBuySell; }

  // mktAnything unless at least two markets are configured.
  TRvsMarketType MarketType() const override;
  // The class name without one trailing "A"; with two or more markets and a market type,
  // ":" and the market's suffix.
  QString DialogName() const override;
  int InactiveOpacity() const override;
  QString WindowMenuCaption() const override;
  // An executing dialog may still close while the session is not connected.
  bool CanClose() const override;
  bool DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter) override;
  bool ForEachFrame(TTransControl* container, int action, void* parameter) override;
  using TdlgBaseTransaction::ForEachFrame;
  // The frames' checks, then (not in packet mode) the facade's ValidateTransaction answering 6.
  bool ValidateParams(TRvsParams* params) override;
  // The lot-size history's check after the inherited one (the installed check when there is
  // one): an order in a security whose lot size changed lately is entered only when the user
  // confirms it.
  bool PreValidate(TRvsParams* params) override;
  // The minimum price step check of a price edit for `security` (`official`: its official
  // step, as TSecuritiesTable::MinStep takes it): a valid price off the step is accepted only
  // when the user confirms it; a refusal puts the focus into the edit. No security, an
  // invalid edit or decimals outside 0 to 15 pass.
  bool CheckMinStep(TTransNumberEdit* edit, TRvsRecord* security, bool official);
  // The confirmation step: the process-wide confirmation (SetTransactionConfirmation).
  bool ShowConfirmation(const QString& question, const QString& transName, TRvsParams* params,
                        TConfirmFlags flags) override;
  // Hands the transaction to the facade: the reply comes to TransactionReply, or to the
  // multiple-execution handler when more follow. "$" parameters never go out.
  void DoExecute(const QString& transName, TRvsParams* params, bool moreToFollow) override;
  // The first of ORDERNO, QUOTENO, DEALNO, TRADENO, REPORTNO, CPREPORTNO that is not Null.
  Variant ResultNumber(const TRvsParams* params) const override;
  // "AMEND_ORDER" with ORDERNO := OrdinalNumber.
  QString PrepareAmend(TRvsParams* params) override;
  // "WD_NEGDEAL" with DEALNO of the original parameters and, unless the main window works in
  // its own mode, a hidden SENTRECV "R".
  QString PrepareCpEdit(TRvsParams* params) override;

  // The reply of a sent transaction.
  virtual void TransactionReply(TTarvoJob* job);
  // IValueSetObserver
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override;
  virtual bool HasBuySell() const;
  virtual bool CanToggleBuySell() const { return HasBuySell(); }
  virtual void ToggleBuySell();
  virtual void BoardChanged(TRvsRecord* board);
  virtual void SecurityChanged(TRvsRecord* security);
  virtual void SecurityModified();
  virtual TRvsRecord* EffectiveSecRow() const { return fCurrentSecRow; }
  // Action 25 over the whole dialog with the direction.
  void BuySellChanged(QChar direction);

  bool ValueSetsUsed() const;
  // The rule of SYS_VALIDATION for the current board, security and parameter, checked by the
  // facade: true when it answers 6 (or there is no rule).
  bool ValidateParameter(const QString& name, const Variant& value);
  // "There are no boards suitable for this operation", an information through the dialog
  // service.
  static void NoSuitableBoardsError();
  bool ConfirmTransactions() const { return ClassOptions() & tcoAlwaysConfirm; }
  // The facade's transaction of the dialog's own name has the field.
  bool HasTransactionField(const QString& name) const;
  QString EffectiveBoard() const;
  QString EffectiveSec() const;
  // The reply of the last finished transaction: its "NAME=VALUE" parameters, its text and
  // the result number among them (ResultNumber).
  const TRvsParams* LastReplyParams() const { return fReplyParams.get(); }
  const QString& LastReplyText() const { return fLastReplyText; }
  Variant LastResultNumber() const;
  // Whether the main window works in its own mode, in which the counterparty edit's
  // withdrawal names no side; the base answers false.
  virtual bool MainWindowMode() const { return false; }
  // The value set types the last value-set change named.
  const std::vector<TValueSetType>& ChangedSets() const { return fChangedSets; }

 protected:
  // The reply of a transaction that has successors.
  void MultiTransactionReply(TTarvoJob* job);
  // Whether the deal of the store's NEGDEALS is still active (STATUS E, O, Q or T).
  bool DealActive(const Variant& dealNo) const;
  // The job's result shown (over the dialog, brought to the front first).
  virtual void ShowJobResult(TTarvoJob* job);

 private:
  class TReplySink;
  struct TSentControl {
    bool GoOnIfError = false;
    bool SilentError = false;
  };
  void SetHint(const QString& key, const QString& defaultText);
  void KeepReply(TTarvoJob* job);
  void SendNextPending();

  // The jobs' handler object: it goes with the dialog, and a job whose handler has gone
  // drops its reply.
  std::unique_ptr<TReplySink> fSink;
  std::map<int64_t, TSentControl> fSentControls;
  int64_t fNextSendRef = 0;
  std::unique_ptr<TRvsParams> fReplyParams;
  QString fLastReplyText;

  IUlsoManager* fManager;
  TValueSets* fValueSets;
  QString fCurrentBoard;
  QString fCurrentSec;
  std::vector<TValueSetType> fChangedSets;
  TRvsRecord* fCurrentBoardRow = nullptr;
  TRvsRecord* fCurrentSecRow = nullptr;
  uint32_t fCurrentOrderMethods = 0;
  uint32_t fCurrentOrderMethods2 = 0;
  QChar fBuySell;
  bool fUsed = false;
};

// The confirmation of a transaction, asked by TdlgBaseKQ::ShowConfirmation: true to go on.
struct TTransConfirmRequest {
  TdlgBaseTransaction* Dialog = nullptr;
  QString Question;
  QString TransactionName;
  const TRvsParams* Params = nullptr;
  TConfirmFlags Flags;
};
using TTransactionConfirmation = std::function<bool(const TTransConfirmRequest& request)>;
// Installs the confirmation and returns the one it replaces; an empty one restores the
// default: the main window's confirmation when there is a main window, else yes.
TTransactionConfirmation SetTransactionConfirmation(TTransactionConfirmation confirmation);
bool ConfirmTransaction(const TTransConfirmRequest& request);

// The lot-size history's check before validation (PreValidate): true to go on. The default
// lets every transaction go.
using TLotSizeCheck = std::function<bool(TdlgBaseKQ* dialog, TRvsParams* params)>;
TLotSizeCheck SetLotSizeCheck(TLotSizeCheck check);
