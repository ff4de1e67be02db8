#pragma once
// The main window's table-command services over its real desktop: the active child window
// of the desktop manager, the session facade, the catalogue's context execution and the
// window port's confirmation; the grid focus through the window layer's hook; the packet windows
// the program installs (SetOrderPacketDialogs). The dialogs that have no class yet (the
// change-time, schedule event, validation setup and save dialogs) answer as cancelled, so the
// commands that need them do nothing. GUI thread only.

#include "Core/MainForm/zoBaseMainFormTableCommands.h"

#include <functional>
#include <memory>
#include <vector>

class IRvsBrowser;
class TfmBaseMain;
class TRvsExecuteAction;

class TMainFormWindowServices : public IMainFormTableServices {
 public:
  // `form` must outlive the services.
  explicit TMainFormWindowServices(TfmBaseMain& form) : fForm(form) {}

  // Moves the grid focus of the active table window to a row of its view; the window layer
  // installs it (the core knows no grid). Called only while a table window is active.
  std::function<void(int row)> OnFocusRow;

  // ITableCommandsHost
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          bool forceConfirm) override;
  void ExecuteMultiple(const QString& transaction, const InterfacePtr<IRvsContext>& context,
                       const std::vector<TRvsRecord*>& records, const TRvsParams* extra,
                       bool finalReport) override;
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override;
  bool Connected() override;
  bool ChangeEventTime(const QString& caption, const std::vector<TRvsRecord*>& records,
                       std::vector<TRvsRecord*>& ordered, TDateTime& time) override;
  bool HasScheduleTable() override { return false; }
  void EditScheduleEvent(TRvsRecord* record) override { (void)record; }
  void RemoveScheduleSignal(TRvsRecord* record) override { (void)record; }
  void ShowValidationSetup(const TRvsParams& params) override { (void)params; }
  void UpdateSecsValidationFlag(TRvsRecord* rule) override { (void)rule; }
  void FocusRow(int row) override;

  // IOrderPacketHost
  std::vector<TOrderPacketInfo> GetOrderPackets() override;
  QStringList EnumOrderTypes(TRvsRecord* record, const IRvsBrowser* browser) override;
  bool ExecuteHostAction(const QString& action, TRvsRecord* record) override;
  uint32_t BoardOrderMethods(const QString& board) override;
  void ShowPacketDialog(const std::vector<TOrderPacketInfo>& packets, int page) override;
  bool ShowAcceptDialog(const TOrderPacketInfo& packet, const TPacketSelection& selection,
                        const TRvsParams& params) override;

  // ITableExportHost
  bool RunSaveDialog(const QString& title, const QString& filter, QString& fileName,
                     int& filterIndex) override;

  // IMainFormTableServices
  bool SingleLocalSecurity(const IRvsBrowser* browser) override;
  bool EventsNeedConfirmation() override;
  bool ValidationReadOnly() override { return false; }
  bool DisplayActive() override;
  bool ShowsSecuritiesTable(const IRvsBrowser* browser) override;
  void PrepareEventTime(TRvsParams& params) override;
  void ShowTimeSetDialog(const TRvsParams& params, const QString& confirmation) override;
  TDateTime SystemTime() override;
  TExportSource ExportSource(const IRvsBrowser* browser) override;
  TExportSettings ExportSettings() override { return {}; }

 private:
  TfmBaseMain& fForm;
};

// The window of a multiple execution that the program's start installs: it sends the lists
// one after another and reports the outcome (`finalReport`). Without it every list is
// executed at once without a window.
using TMultipleExecuteWindow =
    std::function<void(TfmBaseMain& form, const QString& transaction,
                       std::vector<std::unique_ptr<TRvsParams>> lists, bool finalReport)>;
// Installs the window and returns the one replaced.
TMultipleExecuteWindow SetMultipleExecuteWindow(TMultipleExecuteWindow window);

// The parameters of one run of a multiple execution: the context's, each one named like a
// column of `record` taking the record's value, then `extra` (null: none) over them.
void MultipleRunParams(const TRvsParams* contextParams, TRvsRecord* record, const TRvsParams* extra,
                       TRvsParams& params);

// The rows a browser's actions work on: the marked ones, else its current row alone; 0
// without a browser.
int SelectedRowCount(const IRvsBrowser* browser);
// Whether an execute action applies to the active window of `activeCode` with `selected`
// rows: one of its browser items is the action that opened the window, and that item asks
// for a record (aoRequireRecord) only when exactly one row is selected. False without an
// action.
bool ExecuteActionApplies(const TRvsExecuteAction* action, const QString& activeCode, int selected);
