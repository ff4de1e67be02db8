/*
 * Entry dialogs settle their account source here in two phases. Before the inherited creation the
 * market's ORDER fields decide which account frame survives; after it a default account is built
 * if client codes are not supported. From then on a firm change passes through FollowEntryFirm,
 * which updates the trading-account firms first and the accounts behind them second. The other
 * routines add parameters that the confirmation does not list.
 */
#include "Currency/fqTradeEntry.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

bool MarketHasClientCodes(const TdlgBaseKQ& dialog) {
  IUlsoManager* manager = dialog.Manager();
  // Without a manager the answer is false, which puts the dialog on the default account.
  return manager &&
         manager->TransactionFields(QStringLiteral("ORDER")).contains(QStringLiteral("CLIENTCODE"));
}

void FreeUnusedAccountFrame(bool clientCodes, TfrmTransElemClientRef*& clientRef,
                            TfrmTransElemTrdAccGroup*& trdAcc) {
  if (clientCodes) {
    delete clientRef;
    clientRef = nullptr;
  } else {
    // Hiding needs a live frame, so it precedes the delete; delete itself accepts null.
    if (trdAcc)
      trdAcc->HideAndAdjustRest();
    delete trdAcc;
    trdAcc = nullptr;
  }
}

void StartTrdAccFirm(const TdlgBaseKQ& dialog, TfrmTransElemFirm& firm) {
  firm.FirmIDName = QStringLiteral("TRDACCFIRMID");
  firm.SetFirmId(TransElemOwnFirm(&dialog));
}

void FollowEntryFirm(const TdlgBaseKQ& dialog, const TfrmTransElemMember* member,
                     const TTransControl* control, std::initializer_list<TEntryAccountSide> sides) {
  const bool memberChanged = member && control == member->lcFirm();
  if (memberChanged) {
    QString firm = VarToStr(member->lcFirm()->KeyValue()).trimmed();
    if (firm.isEmpty())
      firm = TransElemOwnFirm(&dialog);
    for (const TEntryAccountSide& side : sides)
      side.TrdAccFirm->SetFirmId(firm);
  }
  // The firm is read back from each side's frame, so the account gets what the frame holds after
  // the first loop. With two sides, a change in the second side's own firm control updates that
  // side alone.
  for (const TEntryAccountSide& side : sides) {
    if (!memberChanged && control != side.TrdAccFirm->lcFirm())
      continue;
    const QString firm = side.TrdAccFirm->FirmID();
    if (side.Account)
      side.Account->SetFirmId(firm);
    else if (side.TrdAcc)
      side.TrdAcc->SetFirmID(firm);
  }
}

void PutDefaultAccount(TRvsParams& params, const TDefaultAccount* account) {
  if (account)
    params.Put(QStringLiteral("ACCOUNT"), Variant(account->Account()))->SetVisible(false);
}

bool DefaultAccountReady(const TDefaultAccount* account) {
  return !account || account->IsReady();
}

// Defined here because the header only forward-declares TDefaultAccount, and destroying the
// unique_ptr needs the complete type.
TEntryAccountFrames::TEntryAccountFrames() = default;
TEntryAccountFrames::~TEntryAccountFrames() = default;

// The dialog must have built fTrdAccFirm by now, as it is dereferenced unchecked.
// CreateDefaultAccount relies on the flag stored here, so it has to run later.
void TEntryAccountFrames::CreateAccountFrames(const TdlgBaseKQ& dialog) {
  fClientCodes = MarketHasClientCodes(dialog);
  FreeUnusedAccountFrame(fClientCodes, fClientRef, fTrdAcc);
  StartTrdAccFirm(dialog, *fTrdAccFirm);
}

void TEntryAccountFrames::CreateDefaultAccount(TdlgBaseKQ* dialog) {
  if (!fClientCodes)
    fAccount = std::make_unique<TDefaultAccount>(dialog);
}

void EnsureOrderFields(TRvsParams& params) {
  for (const char* field : {"PRICE", "QUANTITY", "HIDDEN"}) {
    const QString name = QString::fromLatin1(field);
    // A value already given by a frame is kept: with only PRICE present, QUANTITY and HIDDEN are
    // added as null.
    if (!params.Find(name))
      params.Put(name, Variant::Null())->SetVisible(false);
  }
}

void PutUnlisted(TRvsParams& params, const QString& name, const char* value) {
  params.Put(name, Variant(QString::fromLatin1(value)))->SetVisible(false);
}
