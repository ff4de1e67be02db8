#pragma once
// The market makers' statistics: the table windows of MM_STATS and EXT_MMSTATS, the two local
// columns the terminal keeps in them (when a breach of a market maker's obligations began,
// and whether the security's obligations are breached now), the colouring of the cells that
// show a breach, the two signals of breached obligations, the ticking breach time, and the
// windows' link to the firm of the master window.
//
// The program makes the module at start-up; the edition's main window configures it (its
// signal settings, the signals' place, the windows it uses and their context actions) before
// it announces itself. The table helpers live from "store created" to "session closed": every
// rule that needs a column the session's table lacks is skipped. GUI thread only.

#include "Core/Modules/zoKQBaseActions.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ICanvas;
class TRvsBrowseAction;
class TRvsColumn;
class TRvsContextAction;
class TRvsRecord;
class TSignalItemSettings;
class TTarvoCustomColors;
class TTarvoCustomStyles;
class TmdlMMStats;

// The signal settings of the statistics and whether their tables load when the signals are
// off; the edition's main window answers.
class IMarketMakerSettings {
 public:
  virtual ~IMarketMakerSettings() = default;
  virtual TSignalItemSettings* GetSignalMMStats() = 0;
  virtual TSignalItemSettings* GetSignalMMStatsExt() = 0;
  virtual bool GetAlwaysLoad() = 0;
};

using TRvsContextActionArray = std::vector<TRvsBrowseAction*>;

// What the helpers of both tables share: the columns of a market maker's keeping, the breach
// the terminal finds in an update of them (SECBREACHED) and the signal of a changed row.
class TMMStatsHelper : public TUlsoTableHelper {
 public:
  void RowChanged(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment, TmdlMMStats& module);

  TRvsColumn* cSecBreached = nullptr;
  TRvsColumn* cProcessed = nullptr;
  TRvsColumn* cUpdateTime = nullptr;
  TRvsColumn* cLeftKeepTime = nullptr;
  TRvsColumn* cKeepPercent = nullptr;

 protected:
  // `extended`: the helper of EXT_MMSTATS (its signal, window and colour entry), else of
  // MM_STATS.
  TMMStatsHelper(TUlsoManager* manager, TRvsTable* table, bool extended);

  // Before a change is posted, ahead of SECBREACHED.
  virtual void BeforeChange(TRvsRecord* /*row*/) {}
  // A changed row that signals a breach.
  virtual bool RowBreached(TRvsRecord* row) const;

  bool Extended() const { return fExtended; }
  // A column of the security's keeping: coloured too while SECBREACHED is set.
  bool ShowsKeeping(const TRvsColumn* column) const {
    return column == cLeftKeepTime || column == cKeepPercent;
  }

 private:
  bool fExtended;
};

// The colouring of a cell, shared by the helpers and bound to each one's own rules at compile
// time: a grid asks it for every visible cell, so the rules are reached without a virtual
// call. `TOwn` declares `CellBreached` (nullopt when the row is never coloured) and
// `ShowsKeeping`; both helpers' instances are made in the rules' own unit.
template <class TOwn> class TMMStatsCells : public TMMStatsHelper {
 public:
  // The colour entry of a cell (at the table's "Breaches" index of `styles`), or null.
  TTarvoCustomColors* Format(TRvsRecord* row, TRvsColumn* column, TTarvoCustomStyles& styles);

 protected:
  using TMMStatsHelper::TMMStatsHelper;
};

// MM_STATS. Every column is optional.
class TMMStatsTable : public TMMStatsCells<TMMStatsTable> {
 public:
  TMMStatsTable(TUlsoManager* manager, TRvsTable* table);

  // The inherited binding; with SECBREACHED, PROCESSED, UPDATETIME and LEFTKEEPTIME all
  // there, BREACHFLAG is left unbound and the breach follows SECBREACHED.
  void Bind() override;
  // TOTALBREACHTIME of every breached row counted on from BREACHTIME0, in one freeze.
  void UpdateBreachTime();

  // The trading system's time; the facade's unless set.
  std::function<TDateTime()> Clock;

  TRvsColumn* cBreach = nullptr;
  TRvsColumn* cBreachTime = nullptr;
  TRvsColumn* cBreachTime0 = nullptr;
  TRvsColumn* cSpreadColumn = nullptr;
  TRvsColumn* cMaxSpreadColumn = nullptr;
  TRvsColumn* cTimeColumn = nullptr;
  TRvsColumn* cMaxTimeColumn = nullptr;
  TRvsColumn* cMinBuy = nullptr;
  TRvsColumn* cMaxSell = nullptr;
  TRvsColumn* cAllowedBuy = nullptr;
  TRvsColumn* cAllowedSell = nullptr;
  TRvsColumn* cQuoteType = nullptr;

 protected:
  friend class TMMStatsCells<TMMStatsTable>;
  // A row of QUOTETYPE "N" is plain; SPREAD over SPREADLIMIT, TOTALBREACHTIME over
  // ALLOWDBREACHTIME, and a negative number elsewhere (but in the four volume limits) show a
  // breach.
  std::optional<bool> CellBreached(TRvsRecord* row, TRvsColumn* column) const;
  // BREACHTIME0 of a breached row: when its TOTALBREACHTIME began.
  void BeforeChange(TRvsRecord* row) override;
  // BREACHFLAG "Y" too.
  bool RowBreached(TRvsRecord* row) const override;

 private:
  TDateTime TimeOfDay() const;
};

// EXT_MMSTATS. Every column is optional.
class TMMStatsExtTable : public TMMStatsCells<TMMStatsExtTable> {
 public:
  TMMStatsExtTable(TUlsoManager* manager, TRvsTable* table);

  // Whether the session trades the currency market; the facade's market type unless set.
  std::function<bool()> CurrencyMarket;

  TRvsColumn* cKeepPercent1 = nullptr;
  TRvsColumn* cKeepPercent2 = nullptr;
  TRvsColumn* cSpreadColumn = nullptr;
  TRvsColumn* cMaxSpreadColumn = nullptr;
  TRvsColumn* cSpread1Column = nullptr;
  TRvsColumn* cMaxSpread1Column = nullptr;
  TRvsColumn* cSpread2Column = nullptr;
  TRvsColumn* cMaxSpread2Column = nullptr;
  TRvsColumn* cSpreadRubColumn = nullptr;
  TRvsColumn* cMaxSpreadRubColumn = nullptr;
  TRvsColumn* cBuyColumn = nullptr;
  TRvsColumn* cMinBuyColumn = nullptr;
  TRvsColumn* cBuyRubColumn = nullptr;
  TRvsColumn* cMinBuyRubColumn = nullptr;
  TRvsColumn* cSellColumn = nullptr;
  TRvsColumn* cMinSellColumn = nullptr;
  TRvsColumn* cSellRubColumn = nullptr;
  TRvsColumn* cMinSellRubColumn = nullptr;
  TRvsColumn* cSchemaName = nullptr;
  TRvsColumn* cIndicator1 = nullptr;
  TRvsColumn* cIndicator2 = nullptr;
  TRvsColumn* cIndicator3 = nullptr;
  TRvsColumn* cCurrentMinBuyPrice = nullptr;

 protected:
  friend class TMMStatsCells<TMMStatsExtTable>;
  // The spreads over their limits and the volumes under theirs, by the session's market.
  std::optional<bool> CellBreached(TRvsRecord* row, TRvsColumn* column) const;
  // Both further keeping percentages too.
  bool ShowsKeeping(const TRvsColumn* column) const {
    return TMMStatsHelper::ShowsKeeping(column) || column == cKeepPercent1 ||
           column == cKeepPercent2;
  }

 private:
  bool SessionTradesCurrency() const;
};

class TmdlMMStats : public TmdlKQBaseActions {
  Q_OBJECT

 public:
  explicit TmdlMMStats(TComponent* owner = nullptr);
  ~TmdlMMStats() override;

  void Configure(IMarketMakerSettings* settings, int position);
  void SetBrowsers(const TRvsContextActionArray& actions) { fBrowsers = actions; }
  const TRvsContextActionArray& Browsers() const { return fBrowsers; }
  // The context actions of every statistics window the edition uses.
  void SetContextActions(TRvsActionGroup* actions);
  bool MMStatsExtAvailable() const;

  void HandleBroadcast(TBroadcast& broadcast) override;
  void Localize() override;

  // The update handlers of the two tables, and whether each table is wanted at a refresh.
  void MMStatsUpdate(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment);
  void MMStatsExtUpdate(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment);
  bool MMStatsRequired() const { return Required(fMMStats); }
  bool MMStatsExtRequired() const { return Required(fMMStatsExt); }

  // The helpers made anew over the tables of `store` (the facade's main store); the old ones
  // go first.
  void CreateHelpers(TUlsoManager* manager, TRvsStore* store);
  void FreeHelpers();

  // The signals' part: the host's batch opened, a row counted or forgotten; whether the
  // profile replays the rows of a re-signalled table.
  void SignalRow(TRvsContextAction* action, TRvsRecord* row, bool signal, bool silent);
  bool ReplaySignals() const;
  IMarketMakerSettings* Settings() const { return fSettings; }

  TRvsBrowseAction* MMStats() const { return fMMStats; }
  TRvsBrowseAction* MMStatsExt() const { return fMMStatsExt; }
  TRvsBrowseAction* MMStatsChamp() const { return fMMStatsChamp; }
  TRvsBrowseAction* MMStatsClassic() const { return fMMStatsClassic; }
  TRvsBrowseAction* MMStatsETF() const { return fMMStatsETF; }
  TRvsBrowseAction* MMStatsCCP() const { return fMMStatsCCP; }
  TMMStatsTable* MMStatsTable() const { return fMMStatsTable.get(); }
  TMMStatsExtTable* MMStatsExtTable() const { return fMMStatsExtTable.get(); }

  // The index of "Breaches" among the colour entries of MMStats and of MMStatsExt, as the
  // drawing found them last; -1 before.
  static int BreachesIndex();
  static int BreachesExtIndex();

 private:
  void PrepareDrawing();
  void InitializeDataHandlers(TInitializeDataHandlersBroadcast& broadcast);
  void SetupSignals(bool allowResignal);
  void LoadSignalTables();
  void SessionOpened();
  void RegisterRelations(TRegisterRelationsBroadcast& broadcast);
  void SetDefaultColors();
  // The main window's session facade; null before the module is bound or without one.
  TUlsoManager* Facade() const;
  TSignalItemSettings* SignalOf(TRvsBrowseAction* action) const;
  // Colours the grid cell `cell` of `source` (a grid painter) by the helper's rules.
  template <class THelper>
  static void FormatCell(THelper* helper, void* source, TTarvoCustomStyles& styles, ICanvas& canvas,
                         TRect& rect, TPoint cell);
  // The action's signal is on, or its table loads when the signals are off.
  bool Required(TRvsBrowseAction* action) const;
  std::vector<TRvsBrowseAction*> AllActions() const;

  std::unique_ptr<TMMStatsTable> fMMStatsTable;
  std::unique_ptr<TMMStatsExtTable> fMMStatsExtTable;
  TRvsContextActionArray fBrowsers;
  IMarketMakerSettings* fSettings = nullptr;
  int fPosition = 0;

  // Owned by the module as components.
  TRvsBrowseAction* fMMStats = nullptr;
  TRvsBrowseAction* fMMStatsExt = nullptr;
  TRvsBrowseAction* fMMStatsChamp = nullptr;
  TRvsBrowseAction* fMMStatsClassic = nullptr;
  TRvsBrowseAction* fMMStatsETF = nullptr;
  TRvsBrowseAction* fMMStatsCCP = nullptr;
};
