// The bank-account filter of the main window: one bank account whose rows the linked table
// windows show, chosen in the "BankAcc Filter" tool window (the lookup combo lcBankAccFilter,
// the button BankAccApply and the check button BankAccLowerLevel) or taken from the current
// record by the FilterByBankAcc command.
//
// TBankAccFilter holds the tool window's state and handlers without widgets; the window
// layer mirrors its state. The filter itself lies behind TBankAccGlobalFilter. GUI thread
// only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TMasterPeer;
class TParamsFilter;
class TRvsContextAction;
class TRvsCustomTable;
class TRvsRecord;

// The global filter by bank account.
class TBankAccGlobalFilter {
 public:
  virtual ~TBankAccGlobalFilter() = default;
  // Applies a bank account; an empty value clears the filter.
  virtual void FilterBy(const QString& value) = 0;
  // The applied bank account; empty while the filter is off.
  virtual QString Value() const = 0;
  bool Active() const { return !Value().isEmpty(); }
  // Whether the bank accounts below the chosen one pass too.
  virtual void ShowLowerLevelBankAccs(bool show) = 0;
};

// The bank-account filter over the relation master that links the table windows by its one
// field ("BANKACCID"): the applied account (with the lower-level accounts while they are
// shown) becomes the master's filter, which the linked windows apply. The filter parameter
// is a global filter's (TGlobalFilter) over a lookup without widgets. The master is asked
// for at every change, so that a session's relations may go before the filter does; without
// a master the filter keeps its value and passes it on to nobody.
class TMasterBankAccFilter : public TBankAccGlobalFilter {
 public:
  // `master` answers the current master (null: none); `bankAccounts` the table of the bank
  // accounts the widening walks (null: none).
  TMasterBankAccFilter(std::function<TMasterPeer*()> master,
                       std::function<TRvsCustomTable*()> bankAccounts);
  ~TMasterBankAccFilter() override;
  TMasterBankAccFilter(const TMasterBankAccFilter&) = delete;
  TMasterBankAccFilter& operator=(const TMasterBankAccFilter&) = delete;

  // The same value again while the filter is on switches it off, so that repeating the
  // command toggles; any other non-empty value replaces the applied one (without the
  // lower-level accounts). OnChange is told once, also when nothing changed.
  void FilterBy(const QString& value) override;
  QString Value() const override;
  // With `show`, the applied account and every account below it: the accounts whose
  // "CLEARINGBANKACCID" is one of those already taken, twice over for an account that clears
  // for itself. Nothing happens while the filter is off; OnChange is not told.
  void ShowLowerLevelBankAccs(bool show) override;
  // With `show`, the bank accounts of the applied account's pool: in the table "TRDACC" of
  // the bank accounts' store, restricted to the account's firm, its trading accounts in
  // firm use "U" link (GCPLINKTRDACCID) to pool accounts; their bank accounts and those of
  // every trading account linked to one of them pass. Nothing happens while the filter is
  // off; OnChange is not told. A store without the table, or a table without the columns,
  // widens nothing.
  void ShowPoolBankAccs(bool show);

  // The accounts the windows are filtered by: none while off, else the applied account or,
  // while widened, the sorted set of it and its lower-level accounts.
  QStringList Accounts() const;
  // The filter is switched off and forgets its value (the session's accounts are gone).
  void Reset();

  // Told after every change of the value or the on state (not of the widening).
  std::function<void()> OnChange;

 private:
  class TFilter;

  // The global filter over the current master (a stand-in without one), rebuilt with the
  // parameter carried over when the master changes.
  TFilter& Current();
  // The parameter's value list becomes `accounts` (the applied account alone when empty).
  void Widen(const QStringList& accounts);
  void Notify();

  std::function<TMasterPeer*()> fMaster;
  std::function<TRvsCustomTable*()> fBankAccounts;
  std::unique_ptr<TMasterPeer> fStandIn;
  std::unique_ptr<TFilter> fFilter;
  TMasterPeer* fFilterMaster = nullptr;
  bool fNotified = false;
};

// A button of a tool window as the handlers see it.
struct TToolButtonState {
  bool Enabled = true;
  bool Down = false;
};

// What the FilterByBankAcc action shows.
struct TBankAccActionState {
  bool Enabled = false;
  bool Checked = false;
  QString Caption;
};

class TBankAccFilter {
 public:
  // `savedCaption`: the caption the form gives FilterByBankAcc.
  TBankAccFilter(TBankAccGlobalFilter& filter, QString savedCaption);
  ~TBankAccFilter();
  TBankAccFilter(const TBankAccFilter&) = delete;
  TBankAccFilter& operator=(const TBankAccFilter&) = delete;

  TBankAccGlobalFilter& Filter() const { return fFilter; }

  // The text lcBankAccFilter shows, and the bank account it has chosen.
  QString ComboText;
  QString ComboKey;
  TToolButtonState Apply;
  TToolButtonState LowerLevel;

  // FilterByBankAccExecute: filters by the BANKACCID of the current record of the active
  // window's table; a table without that column, or no record, clears the filter.
  void Execute(TRvsCustomTable* activeTable, TRvsRecord* current);
  // FilterByBankAccUpdate.
  TBankAccActionState Update(TRvsCustomTable* activeTable) const;
  // BankAccApply was clicked: pressed applies the combo's bank account, released clears.
  void ApplyClick();
  // BankAccLowerLevelClick. A pressed BankAccLowerLevel also presses the firm filter's
  // lower-level button when that one is enabled and up (`firmLowerLevelClick` then runs its
  // click); none when the main window has no firm filter.
  void LowerLevelClick(TToolButtonState* firmLowerLevel,
                       const std::function<void()>& firmLowerLevelClick);
  // The filter's value changed: BankAccLowerLevel is released, and usable only while
  // BankAccApply is enabled and pressed.
  void FilterChanged();

  // Runs after every change of the state above, for the window layer to mirror it.
  std::function<void()> OnStateChanged;
  // Runs when the state goes (with its main window), for the window layer to let go of it.
  std::function<void()> OnDestroyed;

 private:
  void Changed() const;

  TBankAccGlobalFilter& fFilter;
  QString fSavedCaption;
};

// The table windows that follow the bank-account master, by the code of their action.
const QStringList& BankAccMasterWindows();
// Links `master` to every window of BankAccMasterWindows whose action `findAction` finds, by
// "BANKACCID"; returns how many were linked. Actions that are missing are left out.
int LinkBankAccMaster(TMasterPeer& master,
                      const std::function<TRvsContextAction*(const QString& code)>& findAction);
// The list fields of the bank-account lookup for the list's table.
QString BankAccLookupFields(const TRvsCustomTable* table);
// The list's record test: every record without a filter (or with an empty one), else the
// records it matches.
bool AcceptBankAcc(const TParamsFilter* filter, TRvsRecord* row);
// The list's firm test: every record while `firm` is empty, else the records whose "FIRMID"
// is that firm (a table without the column lists nothing then).
bool AcceptBankAccFirm(const QString& firm, TRvsRecord* row);
