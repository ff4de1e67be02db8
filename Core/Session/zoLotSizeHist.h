#pragma once
// The securities whose lot size has changed lately, and the warning asked before an order is
// entered in one of them.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>

class ITarvoIface;
class IUlsoManager;
class QObject;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;

// The lot-size history of the trading engine's store: the table "SYS_LOTSIZEHIST" (SECBOARD,
// SECCODE, PREVLOTSIZE, CHANGEDATE) and the securities' own PREVLOTSIZE and
// LOTSIZECHANGEDATE beside their lot size (LOTSIZE_INT where the table has it, else
// LOTSIZE). Without the history table or one of those three columns the warning is off.
//
// An order in a security is warned about when the newest change date of that security (its
// LOTSIZECHANGEDATE, or the newest CHANGEDATE of its history rows) is on or after the weekday
// before the exchange's trade-session date (Monday's is the Friday before). Before the
// exchange has told its date nothing is warned about. The previous lot size is the one
// recorded with that newest change.
//
// The order's value in the settlement currency is the connection's value of its lots
// (QUANTITY, else LQTY, plus HIDDEN) at its price (PRICEHINT, else PRICE, else LPRICE) and
// settle code; for an instrument of type W the price is PRICE plus BASEPRICE (the order's,
// else the security's), since such orders quote the difference to the base price. Without a
// price the value is the order's REPOORDERVALUE. The number of securities is the lots times
// the lot size.
//
// One instance for the program (LotSizeHistory()); the session binds it to every new store
// and releases it when the store goes. GUI thread only.
class TLotSizeHistory {
 public:
  // A security's last lot-size change.
  struct TChange {
    TDateTime Date;
    Variant PrevLotSize;
    TFixed LotSize;
  };

  // Binds to the store of a session that has just been created; loads the history through
  // the facade. `market` computes order values (may be null: no value shown).
  void Initialize(IUlsoManager* ulso, ITarvoIface* market, TRvsStore* store);
  // The store goes: nothing is bound any longer.
  void Reset();
  bool Active() const { return fHistory != nullptr; }

  // The weekday before `exchangeDate`; zero for a date that is not valid.
  static TDateTime StartDate(TDateTime exchangeDate);
  // The security's newest change, when it falls on or after the start date of the exchange's
  // current date.
  bool RecentChange(const QString& secBoard, const QString& secCode, TChange& change) const;
  // The warning's text for an order of `params` in `security` after `change`.
  QString WarningText(const TChange& change, TRvsRecord* security, const TRvsParams& params) const;
  // Before an order is entered: true when no warning applies or the user answered Yes.
  bool CheckOrder(QObject* popupParent, const TRvsParams& params) const;

 private:
  TRvsRecord* FindSecurity(const QString& secBoard, const QString& secCode) const;

  IUlsoManager* fUlso = nullptr;
  ITarvoIface* fMarket = nullptr;
  TRvsTable* fHistory = nullptr;
  TRvsTable* fSecurities = nullptr;
  TRvsColumn* fHistBoard = nullptr;
  TRvsColumn* fHistCode = nullptr;
  TRvsColumn* fHistPrevLotSize = nullptr;
  TRvsColumn* fHistChangeDate = nullptr;
  TRvsColumn* fSecBoard = nullptr;
  TRvsColumn* fSecCode = nullptr;
  TRvsColumn* fLotSize = nullptr;
  TRvsColumn* fPrevLotSize = nullptr;
  TRvsColumn* fChangeDate = nullptr;
};

// The program's lot-size history.
TLotSizeHistory* LotSizeHistory();
