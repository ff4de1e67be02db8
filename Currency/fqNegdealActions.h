#pragma once
// The main window's handlers of the negotiated-deal actions: when entering, editing,
// copying, accepting, counter-editing, withdrawing and rejecting deals is offered, how each
// prepares its parameters, and what it sends. The rules are pure functions of a snapshot of
// the active window and the session; the handlers take the snapshot and everything the user
// sees through a port (the window layer's, or a test's recorder) and send through the form.
// GUI thread only.

#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqNegdealRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TfmMain;
class TRvsParams;
struct TMainFormHandlers;

// A deal dialog, registered under its class name, that opens in a mode; Show opens a new
// deal.
class TNegdealDialogClass : public TTransactionDialogClass {
 public:
  virtual int ShowMode(TRvsStore* store, const TRvsParams& params, TNegdealDialogMode mode) = 0;
  int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) override {
    (void)caption;
    return ShowMode(store, params, ndmNew);
  }
};

// What the window layer does for the handlers.
class INegdealActionsPort {
 public:
  virtual ~INegdealActionsPort() = default;
  virtual TNegdealSnapshot Snapshot() = 0;
  // The selected rows of the active browse window (the current row when none is marked).
  virtual std::vector<TNegdealRow> SelectedRows() = 0;
  // The active window's table has these columns.
  virtual bool HasColumn(const QString& name) = 0;
  virtual void ShowInformation(const QString& text) = 0;
  // A question with its instruction; true for Yes.
  virtual bool AskYesNo(const QString& instruction, const QString& text) = 0;
  // A transaction's confirmation; true when confirmed (or confirmations are off, unless
  // forced).
  virtual bool Confirm(const QString& text, const QString& transaction, bool force) = 0;
  // The BASEPRICE of the deal's security (SECBOARD, SECCODE); null when none is found.
  virtual Variant SecurityBasePrice(const TRvsParams& params) = 0;
  virtual uint32_t BoardOrderMethods(const QString& board) = 0;
  virtual bool IsOtcBoard(const QString& board) = 0;
  virtual QStringList PseudoFirms() = 0;
  virtual bool DualOrderDialogs() = 0;
  // The market's interface flags (the packets' fields follow them).
  virtual uint32_t InterfaceFlags() = 0;
  // The central-bank auction packet dialog over the two packets; the chosen packet's index
  // among `packets`, or -1 when cancelled.
  virtual int ShowAuctionPacket(const std::vector<TOrderPacketKind>& packets, int negdeal, int swap,
                                const TRvsParams& params) = 0;
  // The base's packet entry opens packet `index` (OrderPacket).
  virtual void OpenOrderPacket(int index) = 0;
};

// Adds every negotiated-deal handler to `handlers`. Without a port the handlers see no
// active window: everything stays disabled.
void AddNegdealActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                              std::shared_ptr<INegdealActionsPort> port = nullptr);
