#pragma once
// The currency edition's user-firm junction (the main window's BrokerJoin): the one
// TUserFirmJunction of the process, which is also the main window's user-to-firm lookup. A
// session's connect sets it up for the logged-on user and gives it the session's store; its
// end takes the store away. The order and deal commands of administrators check and adjust
// the user an order is entered for through it.

#include "Currency/fqMainFormSession.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"

#include <QString>

class TRvsParams;
class TRvsStore;

class TCurrencyBrokerJoin : public TUserFirmJunction, public IUserFirmJunction {
 public:
  // IUserFirmJunction
  QString FirmOfUser(const QString& user) override {
    return TUserFirmJunction::FirmOfUser(user, false);
  }
};

// The junction for a session: the user kinds acting for firms by the user's role (0x2200000
// for a technical administrator, 0x2000000 for a clearing administrator, else 0x200000), the
// preferred special users (all bits of 0x200000, none of 0x2000000), the own firm's exchange
// (none for "QLPZ", which every firm trades on) and the store.
void ConnectBrokerJoin(TUserFirmJunction& join, TRvsStore* store, bool techAdmin, bool clearAdmin,
                       const QString& ownFirmExchange);
// The session has ended: the junction leaves its store.
void DisconnectBrokerJoin(TUserFirmJunction& join);

// An administrator's order for the user in USERFIRMID: that user is checked (a question or a
// warning, then the silent abort when the order must not go on). Nothing for other users.
void EnsureUserFirmID(TUserFirmJunction* join, bool administrator, const TRvsParams& params);
// An administrator's copied order: USERFIRMID becomes the valid user of its firm, or without
// one the special user of FIRMID's firm; unchanged when none is found.
void AdjustUserFirmID(TUserFirmJunction* join, bool administrator, TRvsParams& params);
