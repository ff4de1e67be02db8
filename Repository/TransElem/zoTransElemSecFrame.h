#pragma once
// TfrmTransElemSec: the element frame with which a trading-engine dialog chooses a board and a
// security. Two lookup combos over the store's BOARDS and SECURITIES list what the dialog may
// trade: boards whose first order-method word matches OrderMethods, that the value set and
// BoardsFilter allow; securities of the chosen board (or, while none is chosen, of every
// acceptable board, each code once), within the value set, SecurityFilter and SecurityAccept.
// Choosing a security first narrows the boards to those that trade it. The frame keeps the
// dialog's current board and security up to date and tells it when the chosen security's row
// changes in ObservableSecs.
//
// The board travels as SecBoardParamName ("SECBOARD"; not shown on a single-board market),
// the security as "SECCODE". Only new transactions and packet entries may change them.
//
// What the edition's own security frames build on (the list filters, the entry mode, the
// combos and their handlers) is protected.
//
// Readings: ObservableSecs is a data-table (the store's SECURITIES unless set); a security
// row counts as modified when an update of it is confirmed, a row of another table when its
// insert or update is. List fields that the tables lack are left out of the combos.

#include "Core/TransDialogs/Flags.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QHash>

#include <functional>
#include <memory>

class TParamsFilter;
class TRvsTable;
class TTransLookupCombo;
class TfrmTransElemSec;

enum TSecBoardSelectionMode {
  smAny,          // neither combo has a row
  smBoardThenSec, // a board is chosen
  smSecThenBoard, // a security is chosen, no board
};

using TUpdateSelectionModeEvent =
    std::function<void(TfrmTransElemSec* sender, TSecBoardSelectionMode& mode)>;

// A combo whose list holds exactly one row stays enabled only when its flag is set (or the
// frame's EnableEmptyLookups). Both start true.
extern bool KeepSingleBoardLookupEnabled;
extern bool KeepSingleSecLookupEnabled;
// Both flags at once (the currency edition turns them off at its start).
bool SingleSecurityLookupEnabled();
void SetSingleSecurityLookupEnabled(bool value);

class TfrmTransElemSec : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemSec(TTransControl* parent = nullptr,
                            const QString& name = QStringLiteral("frmSec"));
  ~TfrmTransElemSec() override;

  TSecBoardSelectionMode SelectionMode() const { return fSelectionMode; }
  // The order methods a board must allow (a board is offered when every mask matches; the
  // dialog fills the list before the frame is shown). A change lists the boards again.
  TMasks& OrderMethods() { return fOrderMethods; }
  // Further conditions on board rows; a change lists the boards again.
  TRvsParams& BoardsFilter() { return fBoardsParams; }
  TRvsAcceptRecordEvent BoardsAccept;
  // Conditions on security rows (applied by UpdateSecurityFilter).
  TRvsParams& SecurityFilter() { return fSecurityParams; }
  TRvsAcceptRecordEvent SecurityAccept;
  bool EnableEmptyLookups() const { return fEnableEmptyLookups; }
  void SetEnableEmptyLookups(bool value) { fEnableEmptyLookups = value; }
  QString SecBoardParamName = QStringLiteral("SECBOARD");
  // The table whose rows tell of a change of the chosen security (null: SECURITIES).
  TRvsTable* ObservableSecs = nullptr;
  QString DefaultBoard;
  TUpdateSelectionModeEvent OnUpdateSelectionMode;
  bool ShowExternalSecurities = false;

  TTransLabel* Board() const { return fBoard; }
  TTransLabel* Sec() const { return fSec; }
  TTransLookupCombo* lcBoard() const { return fLcBoard; }
  TTransLookupCombo* lcSec() const { return fLcSec; }

  // The dialog's current security row's SETTLECODE (empty without row or column) and
  // settlement dates (zero without row or column).
  QString CurrentSettleCode() const;
  double CurrentSettleDate1() const;
  double CurrentSettleDate2() const;
  // Selects the value set's default security of the current board, else the only row;
  // `clear` empties the combo otherwise.
  void SelectDefaultSecurity(bool clear);
  // Recomputes the security list's conditions and lists the securities again.
  void UpdateSecurityFilter();
  static void NoSuitableBoardsError();

  // The frame protocol.
  void InitializeControls() override;
  void FinalizeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  bool CanShow() override;
  void SetupFocus() override;
  void BoardChanged(TRvsRecord* board) override;
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override;
  // The security list's record filter: the filter, the value set, SecurityAccept and, while no
  // board is chosen, one row per code.
  bool CheckValueSet(TRvsRecord* record) const override;

 protected:
  // The board list's record filter: MatchBoardFilter, and in smSecThenBoard only the boards
  // that trade the chosen security.
  virtual bool FilterLookupRecord(TRvsRecord* row);
  // Lists the combo's view again (with `refresh`) while its change reports are ignored; its
  // drop-down shows max(8, rows). False without combo or list.
  virtual bool RefreshLookup(TTransLookupCombo* combo, bool refresh);
  // The mode from the combos (OnUpdateSelectionMode may change it); the previous mode.
  virtual TSecBoardSelectionMode UpdateEntryMode();
  // Tells the dialog of the chosen security (both combos with a row, else none).
  void UpdateSecurity();
  // Leaving the security combo without a board: the only board is chosen, else the board
  // list drops down.
  void AutoSelectBoard();
  // The order methods, the value set, BoardsFilter and BoardsAccept.
  bool MatchBoardFilter(TRvsRecord* row);
  bool MatchSecurityFilter(TRvsRecord* row) { return MatchBoardFilter(row); }
  void SetEntryMode(TSecBoardSelectionMode mode) { fSelectionMode = mode; }
  void lcBoardChange();
  void lcSecChange();
  void lcBoardDblClick();
  void lcSecDblClick();
  void lcSecExit();
  void lcSecCloseUp(bool accept);
  // A row count of 1 keeps its combo enabled only by the flag or EnableEmptyLookups.
  bool SingleRowAllowed(bool flag) const { return flag || fEnableEmptyLookups; }
  TRvsTable* BoardsTable() const;
  TRvsTable* SecuritiesTable() const;
  // A row of ObservableSecs changed (confirmed insert or update).
  void ObservedRowChanged(TRvsTable* table, TRvsRecord* row, bool update);

  TTransLabel* fBoard;
  TTransLabel* fSec;
  TTransLookupCombo* fLcBoard;
  TTransLookupCombo* fLcSec;
  TSecBoardSelectionMode fSelectionMode = smAny;
  TMasks fOrderMethods;
  TRvsParams fBoardsParams;
  TRvsParams fSecurityParams;
  bool fEnableEmptyLookups = false;
  bool fSelfEnabled = false;

 private:
  class TSecsObserver;
  void ApplyBoardsFilter();
  void EnableCombo(TTransLookupCombo* combo, bool allowed);
  void FreeLookups();

  std::unique_ptr<TParamsFilter> fBoardsFilter;
  std::unique_ptr<TParamsFilter> fSecBoardFilter;
  // Security code to the first accepted row, while no board is chosen.
  mutable QHash<QString, TRvsRecord*> fUniqueSecs;
  TTransLookupCombo* fListUnderUpdate = nullptr;
  bool fBoardChanging = false;
  bool fSecurityChangedCalled = false;
  bool fUseValueSets = false;
  TRvsView* fBoardsView = nullptr;
  TRvsView* fSecsView = nullptr;
  TSecsObserver* fObserver = nullptr;
  TRvsTable* fObservedTable = nullptr;
  // BOARDS.BOARDID; SECURITIES' SETTLECODE (may be absent), settlement dates, SYS_INVALUESET
  // and SECCODE.
  TRvsColumn* fBoardsId = nullptr;
  TRvsColumn* fSecsSettleCode = nullptr;
  TRvsColumn* fSecsSettleDate1 = nullptr;
  TRvsColumn* fSecsSettleDate2 = nullptr;
  TRvsColumn* fSecsInValueSet = nullptr;
  TRvsColumn* fSecsSecCode = nullptr;
};
