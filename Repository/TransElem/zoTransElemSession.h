#pragma once
// What the element frames read of the session beyond the facade port: the user's own firm,
// the market set of the connection and whether the user is an administrator. The session's
// facade (TUlsoManager) answers the first two itself; a port of another kind answers through
// ITransElemSession when it implements it. Administrators are the main window's members of
// "Admins" (the access manager's).

#include "Base/zoAccessManager.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Platform/Rtl/Component.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <functional>

#include <QString>

class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TTarvoJob;
class TTarvoJobDoneEvent;

class ITransElemSession {
 public:
  virtual ~ITransElemSession() = default;
  virtual QString OwnFirmID() const = 0;
  virtual TRvsMarketTypes MarketTypes() const = 0;
};

// The own firm of the dialog's session; empty without one.
QString TransElemOwnFirm(const TdlgBaseKQ* dialog);
// The market set of the dialog's session; 0 without one.
TRvsMarketTypes TransElemMarkets(const TdlgBaseKQ* dialog);
// Whether the main window's user is an administrator; false without a main window or before
// the user's role is known.
bool TransElemIsAdministrator();
// The trading profile of the terminal (null before one is installed).
const class TKQProfile* TransElemProfile();

// The receiver of a frame's table loads: it goes with its frame, and a load that finishes
// after that is dropped (the job forgets a handler whose component is destroyed).
class TTransElemJobSink : public TComponent {
 public:
  explicit TTransElemJobSink(std::function<void(TTarvoJob*)> done) : fDone(std::move(done)) {}
  void Done(TTarvoJob* job);
  TTarvoJobDoneEvent Event();

 private:
  std::function<void(TTarvoJob*)> fDone;
};

// Opens a table of the dialog's session through its facade; nothing without a facade.
void LoadSessionTable(const TdlgBaseKQ* dialog, const QString& name, const TRvsParams* params,
                      bool complete, TTransElemJobSink* sink = nullptr);
// A table of the dialog's store; null when it has none of that name.
TRvsTable* StoreTable(const TdlgBaseKQ* dialog, const QString& name);
// A column of the table; null when either is missing.
TRvsColumn* FindColumn(TRvsTable* table, const QString& name);
// The record's value of a named column as trimmed text; empty without record or column.
QString RowText(TRvsRecord* row, const QString& name);
QString RowText(TRvsRecord* row, TRvsColumn* column);

// Takes a value that a frame's list does not show into the value-set list of the dialog's
// current board when all hold: the dialog has a current board, value sets are used, the
// frame has a value set, the value-set store is writable, the set has a list for the board,
// the list does not hold the value and `known` (the full table has it). True when it did;
// the set is then marked modified.
bool IncludeInBoardValueList(TfrmBaseTransElem* frame, const QString& value, bool known);
