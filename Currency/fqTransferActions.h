// The currency edition's transfer actions: entering a transfer (within the firm or to another
// trading member), copying a transfer order so that the pair is entered again from the side
// that initiated it, withdrawing a transfer order, the risk transfer and the transfer
// information. GUI thread only.
#pragma once

#include "Currency/fqOrderActions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TfmMain;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TRvsView;
struct TMainFormHandlers;

bool TransferEnabled(const TOrderActionFacts& facts);
bool TransferWdEnabled(const TOrderActionFacts& facts);
bool TransferCopyEnabled(const TOrderActionFacts& facts);
// Also needs a transfer information viewer.
bool TransferInfoEnabled(const TOrderActionFacts& facts, bool viewerAvailable);

// The other order of a transfer pair. Executed transfers name their counterpart order
// (CPORDERNO of the transfer trade, TRADETYPE "F", whose ORDERNO is the order); without such a
// trade the order one number higher, else one lower, is the counterpart when it has the opposite
// side and agrees with `params` on USERFIRMID = USERID, CPFIRMID = FIRMID, SECBOARD, SECCODE,
// QUANTITY and VALUE (an empty parameter agrees only with an empty column).
struct TTransferCounterpart {
  // The counterpart transfer order; none when it was not found.
  TRvsRecord* Order = nullptr;
  // The counterpart's executed trade next to the order's own trade; none when not found.
  TRvsRecord* Trade = nullptr;
};
// `orders` holds the transfer orders (SECTRANSFERS), `trades` the transfer trades (the default
// view of TRADES); either may be null. Order numbers compare as 64-bit integers.
TTransferCounterpart FindTransferCounterpart(TRvsTable* orders, TRvsView* trades, int64_t orderNo,
                                             const TRvsParams& params);

// Prepares the copy of the transfer order `params` describe: the counterpart's ACCOUNT,
// CLIENTCODE and BROKERREF become CPACCOUNT, CPCLIENTCODE and CPBROKERREF, and a copy of the
// second order of a pair is turned round into the entry of the first.
void TransferCopyParams(TRvsParams& params, TRvsTable* orders, TRvsView* trades);

// True when the copied transfer goes to another firm than the session's (the member
// transfer dialog), false within the firm.
bool TransferToOtherMember(const TRvsParams& params, const QString& sessionFirm);

// Shows the transfer information of a record; the handlers offer it while one is installed.
using TTransferInfoViewer = std::function<void(TRvsRecord* record)>;
void SetTransferInfoViewer(TTransferInfoViewer viewer);

// The handler names AddTransferActionHandlers binds.
const QStringList& TransferActionHandlerNames();
// Inserts every transfer handler; `source` as for the order handlers.
void AddTransferActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                               TActiveWindowSource source = {});
