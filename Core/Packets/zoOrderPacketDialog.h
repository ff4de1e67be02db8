#pragma once
// TdlgOrderPacket: the packet window (caption "Enter Packet"), one tab page per packet kind
// of the registry, each holding the kind's page frame, and the buttons "Enter Whole Packet"
// and "Enter Selected Orders" that hand the current page to the packet run window. At most
// one packet window is open; it works without a connection (entries are edited, loaded and
// saved offline), while both execute buttons need one. The page shown last is remembered
// for the program run.
//
// TfrmBaseOrderPacket: a page, the grid of the packet table's entries with "Add...",
// "Edit...", "Delete", "Clear", "Load..." and "Save..."; its rules are the kind's
// TOrderPacketFrameRules. The file dialogs go through a replaceable port.

#include "Base/zoBaseDialog.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTabWidget;
class QTimer;
class TdlgOrderPacket;
class TfmBaseMain;
class TOrderPacketFrameRules;
class TOrderPacketManager;
class TRvsGrid;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TUlsoManager;

// A file dialog: the title, the filter ("A|*.a|B|*.b"), the file name in and out and the
// 1-based filter index in and out; false when cancelled.
using TPacketFileDialog =
    std::function<bool(QWidget* parent, const QString& title, const QString& filter,
                       QString& fileName, int& filterIndex, bool save)>;
// Installs the file dialogs and returns the ones replaced; empty: the standard ones.
TPacketFileDialog SetPacketFileDialog(TPacketFileDialog dialog);
// Runs the installed file dialog (else the standard one).
bool RunPacketFileDialog(QWidget* parent, const QString& title, const QString& filter,
                         QString& fileName, int& filterIndex, bool save);

class TfrmBaseOrderPacket : public QWidget {
  Q_OBJECT

 public:
  TfrmBaseOrderPacket(TdlgOrderPacket* parent, std::unique_ptr<TOrderPacketFrameRules> rules);
  ~TfrmBaseOrderPacket() override;

  TOrderPacketFrameRules& Rules() const { return *fRules; }
  TRvsGrid* Grid() const { return fGrid; }
  TdlgOrderPacket* ParentDialog() const { return fParent; }
  // Binds the grid to the page's view and shows the fields (empty: every column).
  void Setup(TRvsTable* table, const QStringList& fields);
  void UpdateActions();
  // The entries of the grid in grid order, or the selected ones (else the focused one).
  std::vector<uint32_t> RowIds(bool selectedOnly) const;
  int SelectedCount() const;
  int RowCount() const;

  void AddClick();
  void EditClick();
  void DeleteClick();
  void ClearClick();
  void LoadClick();
  void SaveClick();

 private:
  // Opens the entry dialog in packet mode; stores the gathered parameters into `record`
  // (null: a new entry). Cancelling changes nothing.
  void EntryRoad(TRvsParams& params, TRvsRecord* record);
  void DeleteRows(const std::vector<TRvsRecord*>& rows);

  TdlgOrderPacket* fParent;
  std::unique_ptr<TOrderPacketFrameRules> fRules;
  TRvsGrid* fGrid = nullptr;
  QPushButton* fAdd = nullptr;
  QPushButton* fEdit = nullptr;
  QPushButton* fDelete = nullptr;
  QPushButton* fClear = nullptr;
  QPushButton* fLoad = nullptr;
  QPushButton* fSave = nullptr;
};

class TdlgOrderPacket : public TdlgBase {
  Q_OBJECT

 public:
  TdlgOrderPacket(TfmBaseMain& form, QWidget* parent = nullptr);
  ~TdlgOrderPacket() override;

  // The open packet window, or null.
  static TdlgOrderPacket* Instance();
  // The page index remembered when the window was last hidden.
  static int& RememberedPage();
  // Makes the window for every kind of the registry in order, or reuses the open one, and
  // shows it non-modally on the remembered page. Nothing opens for an empty registry.
  static TdlgOrderPacket* ShowPackets(TfmBaseMain& form, TOrderPacketManager& registry);

  bool CanWorkOffline() const override { return true; }
  TfmBaseMain& Form() const { return fForm; }
  TUlsoManager* Manager() const;
  TRvsStore* Store() const;
  QTabWidget* Packets() const { return fPackets; }
  QPushButton* ExecuteAllButton() const { return fExecuteAll; }
  QPushButton* ExecuteSelButton() const { return fExecuteSel; }
  TfrmBaseOrderPacket* CurrentFrame() const;
  TfrmBaseOrderPacket* Frame(int index) const;

  void AddPage(const QString& caption, const QString& tableName, TfrmBaseOrderPacket* frame,
               const QStringList& fields);
  void DisplayPage(int pageIndex);
  void UpdateActions();
  // The run window over the current page: all entries or the selected ones.
  void Execute(bool all);
  // "Calculate Provision...": shown only for an interface with ibCalcProvision and a member
  // of "TransactionsAllowed"; it hands the focused entry (none on an empty page) to `calculate`.
  void SetProvisionCalculator(std::function<void(TRvsRecord* entry)> calculate);
  QPushButton* CalcProvisionButton() const { return fCalcProvision; }
  void CalcProvisionClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TfmBaseMain& fForm;
  QTabWidget* fPackets = nullptr;
  QPushButton* fExecuteAll = nullptr;
  QPushButton* fExecuteSel = nullptr;
  QPushButton* fClose = nullptr;
  QPushButton* fCalcProvision = nullptr;
  std::function<void(TRvsRecord* entry)> fCalculate;
  QTimer* fUpdater = nullptr;
};
