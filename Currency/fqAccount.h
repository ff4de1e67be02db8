#pragma once
// The ACCOUNT of a transaction from the firm's default trading account (TYPE "D" in TRDACC),
// and the once-per-session requests of firms' trading accounts for records that lack one.

#include <QString>

class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TdlgBaseKQ;

// Before a dialog's transaction goes: an ACCOUNT with a value stays. Otherwise the firm is
// the one of USERFIRMID (the user-firm junction's), else FIRMID, else the session's; ACCOUNT
// becomes that firm's default account, or without one the USERFIRMID or FIRMID value (the
// session's firm without either) less its last five characters followed by "CURR0". ACCOUNT
// is then made invisible.
void FillDefaultAccount(const TdlgBaseKQ* dialog, TRvsParams& params);
// The same over a store and the session's firm.
void FillDefaultAccount(TRvsStore* store, const QString& sessionFirm, TRvsParams& params);

// For a record with a null ACCOUNT: the firm's trading accounts are asked of the dialog's
// session once per session, when the store holds no default account of the firm.
void PrefetchDefaultAccount(const TdlgBaseKQ* dialog, TRvsRecord* record);
// True when the firm's accounts were already asked for; otherwise notes the firm and answers
// false.
bool MarkAccountsRequested(const QString& firm);
// Forgets every firm noted (a session closed).
void ResetDefaultAccounts();
