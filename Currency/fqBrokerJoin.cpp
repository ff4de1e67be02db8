/*
 * Prepares the user-firm junction for a session, detaches it afterwards, and checks or corrects
 * USERFIRMID through it. Both USERFIRMID functions do nothing without a junction or for a user who
 * is not an administrator.
 */
#include "Currency/fqBrokerJoin.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

void ConnectBrokerJoin(TUserFirmJunction& join, TRvsStore* store, bool techAdmin, bool clearAdmin,
                       const QString& ownFirmExchange) {
  // The technical mask is the union of the other two, and techAdmin wins when both flags are set.
  join.SetUserTypeMask(techAdmin ? 0x2200000u : clearAdmin ? 0x2000000u : 0x200000u);
  join.PrefUserType().Clear();
  join.PrefUserType().Add(0x200000, mmAllBitsSet);
  join.PrefUserType().Add(0x2000000, mmNoneBitSet);
  const QString exchange = ownFirmExchange.trimmed();
  join.SetExchange(exchange == QStringLiteral("QLPZ") ? QString() : exchange);
  // The store comes last, once mask, preferences and exchange are in place.
  join.SetStore(store);
}

void DisconnectBrokerJoin(TUserFirmJunction& join) {
  join.SetStore(nullptr);
}

void EnsureUserFirmID(TUserFirmJunction* join, bool administrator, const TRvsParams& params) {
  if (!join || !administrator)
    return;
  join->CheckUser(VarToStr(params.Get(QStringLiteral("USERFIRMID"))).trimmed());
}

void AdjustUserFirmID(TUserFirmJunction* join, bool administrator, TRvsParams& params) {
  if (!join || !administrator)
    return;
  const QString user = VarToStr(params.Get(QStringLiteral("USERFIRMID"))).trimmed();
  const QString adjusted =
      user.isEmpty() ? join->UserOfFirm(VarToStr(params.Get(QStringLiteral("FIRMID"))).trimmed())
                     : join->GetValidUser(user);
  if (!adjusted.isEmpty())
    params.Put(QStringLiteral("USERFIRMID"), Variant(adjusted));
}
