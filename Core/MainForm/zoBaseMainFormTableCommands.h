#pragma once
// The catalogue's handlers of the table-window commands of the main window: trading-time
// events, the schedule, the validation rules, order packets and the export of a table window.
// The rules and commands are those of zoBaseMainFormTradeTime, zoBaseMainFormPackets and
// zoBaseMainFormExport; the handlers take the active browser from the main window and reach
// the window layer's dialogs through IMainFormTableServices. Until the window layer installs
// its services the commands stay disabled and do nothing. GUI thread only.

#include "Core/MainForm/zoBaseMainFormExport.h"
#include "Core/MainForm/zoBaseMainFormPackets.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "Core/MainForm/zoBaseMainFormTradeTime.h"

#include "Platform/Rtl/DateTime.h"

#include <functional>
#include <memory>

class TfmBaseMain;
class TRvsParams;
struct TMainFormHandlers;

// A transaction of the transaction log, as its details show it.
struct TTransactionDetails {
  QString Transaction;
  const TRvsParams* Params = nullptr;
  // 0 failed, 1 succeeded, 2 pending.
  int Status = 2;
  QString Message;
  TDateTime Time;
};
using TTransactionDetailsView = std::function<void(const TTransactionDetails& details)>;
// Installs the view of a log row's details and returns the one it replaces; an empty one
// restores the default: an information message with the parameters (secrets masked).
TTransactionDetailsView SetTransactionDetailsView(TTransactionDetailsView view);
// Reads the transaction-log row (STATUS, PARAMS, TRANSACTION, TIME, MESSAGE) and shows it.
void ShowTransactionDetails(TRvsRecord* row);

// What the window layer supplies: the dialogs of the commands and the window state their
// rules read.
class IMainFormTableServices : public ITableCommandsHost,
                               public IOrderPacketHost,
                               public ITableExportHost {
 public:
  // The browser shows exactly one security of the local store.
  virtual bool SingleLocalSecurity(const IRvsBrowser* browser) = 0;
  // The market's trading-time events need the operator's confirmation.
  virtual bool EventsNeedConfirmation() = 0;
  // The profile option TransValidationFileReadOnly.
  virtual bool ValidationReadOnly() = 0;
  // A display (a table browser or a chart) is the active child window.
  virtual bool DisplayActive() = 0;
  // The browser shows the table of the securities window.
  virtual bool ShowsSecuritiesTable(const IRvsBrowser* browser) = 0;
  // The trading-time table's preparation of an event's time parameters.
  virtual void PrepareEventTime(TRvsParams& params) = 0;
  // The time dialog for a new event with `params` (after an edit removed the old one).
  virtual void ShowTimeSetDialog(const TRvsParams& params, const QString& confirmation) = 0;
  // The session facade's system time (the server clock).
  virtual TDateTime SystemTime() = 0;
  // What the export takes of the browser and of the profile.
  virtual TExportSource ExportSource(const IRvsBrowser* browser) = 0;
  virtual TExportSettings ExportSettings() = 0;
  // The chart export of the active display when it is no browser; nothing in the base.
  virtual void ExportChart() {}
};

class TMainFormTableCommands : public std::enable_shared_from_this<TMainFormTableCommands> {
 public:
  explicit TMainFormTableCommands(TfmBaseMain& form);
  ~TMainFormTableCommands();
  TMainFormTableCommands(const TMainFormTableCommands&) = delete;
  TMainFormTableCommands& operator=(const TMainFormTableCommands&) = delete;

  // The window layer's services (null: none); they must outlive their use here.
  void SetServices(IMainFormTableServices* services) { fServices = services; }
  // Services the commands own (the main window's own, over its desktop); installed at once.
  void SetOwnedServices(std::unique_ptr<IMainFormTableServices> services) {
    fOwnedServices = std::move(services);
    fServices = fOwnedServices.get();
  }
  IMainFormTableServices* Services() const { return fServices; }
  TOrderPacketState& PacketState() { return fPacketState; }
  // The export's dialog state; null before the catalogue exists or without services.
  TTableExport* Export();

  // Adds the handlers to the table; each holds a reference to the commands.
  void Bind(TMainFormHandlers& handlers);

  // The snapshot the rules read.
  TTableCommandSnapshot Snapshot() const;
  // The window's state as the export's rule (ExportToFileUpdate) reads it.
  TMainCommandSnapshot ExportSnapshot() const;

 private:
  QString ActionCode(const QString& name) const;

  TfmBaseMain& fForm;
  std::unique_ptr<IMainFormTableServices> fOwnedServices;
  IMainFormTableServices* fServices = nullptr;
  TOrderPacketState fPacketState;
  std::unique_ptr<TTableExport> fExport;
  IMainFormTableServices* fExportServices = nullptr;
  // The codes of the trade-time, schedule and validation windows' actions, looked up once per
  // catalogue: every update of a table command reads them.
  struct TWindowCodes {
    const void* Catalogue = nullptr;
    QString TradeTime, Schedule, ValidationView;
  };
  mutable TWindowCodes fCodes;
};

// The commands of the living main window's handler table: the last made by
// BaseMainFormHandlers; null when there is none.
TMainFormTableCommands* MainFormTableCommands();
// Made and registered by BaseMainFormHandlers; the handlers share it.
std::shared_ptr<TMainFormTableCommands> MakeMainFormTableCommands(TfmBaseMain& form);
