#pragma once
// TdlgBaseAcceptPacket (caption "Create Accept Order Packet") and TdlgStoreOrdersToPacket
// (caption "Save Orders to Packet", with "Use Balance instead of Quantity", enabled only for
// a source that has BALANCE; its last state is kept for the program run): the count of the
// selected records, "Save to Packet" (the check, the clear question, the entries; closes with
// OK when something was added), "Save to File..." (the entries written to a packet file and
// removed again; closes with Close) and Cancel. The passes are TAcceptPacketRules.
//
// Both are trading-engine dialogs in packet mode: their element frames gather the fields
// every entry shares (an edition's account, client code ...), and each entry is the source
// record's values with the frames' fields written over them (GatherParams runs once per
// record, in the taking pass). The main window shows the command's parameters first
// (RestoreParams): the count of the selected records, then the frames.
//
// The main window makes the dialog a packet kind names for the road by its class name
// (TAcceptPacketDialogClass in the class registry), so an edition's dialogs take the place of
// these two where its kinds name them. Each class's factory makes its dialog with Make over a
// meta object of its own (TAcceptPacketDialogMeta) that lives as long as the program.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/ClassRegistry.h"

#include <functional>
#include <memory>
#include <vector>

class TAcceptPacketRules;
class TOrderPacketFrameRules;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TTransButton;
class TTransCheckBox;
class TTransLabel;
class TValueSets;
class TfmBaseMain;
struct TAcceptPacketDialogArgs;

// The class functions of an accept dialog class. Its dialogs are made by the class's
// factory over the selection (TAcceptPacketDialogClass), never by name alone: NewInstance
// makes none.
class TAcceptPacketDialogMeta : public TKQDialogMeta {
 public:
  explicit TAcceptPacketDialogMeta(QString name) : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
  bool MultiInstance() const override { return false; }

 private:
  QString fName;
};

// A trading-engine dialog in packet mode: its element frames gather the fields every entry
// shares, written over the values of each source record.
class TdlgBaseAcceptPacket : public TdlgBaseKQ {
  Q_OBJECT

 public:
  // `args`: the passes over the selection, the kind's packet rules, the parameters that seed
  // every entry and the session's store, facade and value sets. The form is made by Make.
  TdlgBaseAcceptPacket(const TTransDialogMeta& meta, TAcceptPacketDialogArgs args,
                       TDialogMode mode = dmPacket);
  ~TdlgBaseAcceptPacket() override;

  // Makes the dialog of class T and creates its form.
  template <class T, class... Args> static std::unique_ptr<T> Make(Args&&... args) {
    auto dialog = std::make_unique<T>(std::forward<Args>(args)...);
    dialog->CreateForm();
    return dialog;
  }

  // Asks for the packet file of "Save to File..." over `parent` (its name and 1-based filter
  // index); false when the user cancels. The packet windows install theirs; none: nothing is
  // saved.
  using TFileDialog =
      std::function<bool(QObject* parent, const QString& title, const QString& filter,
                         QString& fileName, int& filterIndex)>;
  static void SetFileDialog(TFileDialog dialog);

  TAcceptPacketRules& Rules() const { return *fRules; }
  // "Save to Packet" is the dialog's OK button.
  TTransButton* SaveToPacketButton() const { return Ok(); }
  TTransButton* SaveToFileButton() const { return fSaveToFile; }
  TTransLabel* HintMessage() const { return fHintMessage; }
  TTransLabel* ProgressLabel() const { return fProgressLabel; }
  TTransLabel* NoOrdersHint() const { return fNoOrdersHint; }
  int Added() const { return fAdded; }
  // The source record whose entry is being made; null outside the taking pass.
  TRvsRecord* CurrentRecord() const { return fCurrentRecord; }
  // The inherited answer, and some records selected.
  bool InputAccepted() override;
  // Both saving buttons follow InputAccepted.
  void UpdateActions() override;
  // The source first (the count of the selected records), then the frames.
  void DisplayParams(TRvsParams* params) override;
  // Only for a current source record: the frames write their fields over its values.
  void GatherParams(TRvsParams* params) override;
  // "Save to Packet".
  void OkClick() override;
  // The gathering of the entry of `record` (the taking pass's, for each record).
  void GatherParamsFor(TRvsRecord* record, TRvsParams* params);

  void SaveToPacketClick();
  virtual void SaveToFileClick();

 protected:
  void BuildForm() override;
  // The controls above the count of the selected records; none here.
  virtual void BuildHeader() {}
  static TFileDialog& FileDialog();
  // The container of the count of the selected records: the dialog here.
  virtual TTransControl* SourceParent() { return this; }
  // New passes over a new selection (a dialog that chooses its records itself), or the
  // number of records selected.
  void SetPasses(std::unique_ptr<TAcceptPacketRules> rules,
                 std::unique_ptr<TOrderPacketFrameRules> packet,
                 std::unique_ptr<TRvsParams> action);
  void SetSelected(int count);
  void FormCreate() override;
  // The parameters that seed every entry, and the rules of the kind's packet page.
  TRvsParams* Action() const { return fAction.get(); }
  TOrderPacketFrameRules& PacketRules() const { return *fPacket; }
  // The window the dialog's questions are shown over.
  QObject* PopupParent() const;

  TTransLabel* fHintMessage = nullptr;
  TTransLabel* fProgressLabel = nullptr;
  TTransLabel* fNoOrdersHint = nullptr;
  TTransButton* fSaveToFile = nullptr;

 private:
  // The count of the selected records in the hint.
  void DisplaySource();

  std::unique_ptr<TOrderPacketFrameRules> fPacket;
  std::unique_ptr<TRvsParams> fAction;
  std::unique_ptr<TAcceptPacketRules> fRules;
  int fSelected = 0;
  int fAdded = 0;
  TRvsRecord* fCurrentRecord = nullptr;
};

class TdlgStoreOrdersToPacket : public TdlgBaseAcceptPacket {
  Q_OBJECT

 public:
  TdlgStoreOrdersToPacket(const TTransDialogMeta& meta, TAcceptPacketDialogArgs args);
  TTransCheckBox* UseBalance() const { return fUseBalance; }
  // The check box's last state, kept for the program run.
  static bool& RememberedUseBalance();

 protected:
  void BuildForm() override;
  void FormCreate() override;

 private:
  TTransCheckBox* fUseBalance = nullptr;
};

// What the main window hands an accept dialog class: itself, the passes over the selected
// records, the rules of the kind's packet page and the parameters that seed every entry.
struct TAcceptPacketDialogArgs {
  TAcceptPacketDialogArgs();
  ~TAcceptPacketDialogArgs();
  TAcceptPacketDialogArgs(TAcceptPacketDialogArgs&& other) noexcept;
  TAcceptPacketDialogArgs& operator=(TAcceptPacketDialogArgs&& other) noexcept;

  TfmBaseMain* Form = nullptr;
  // The session's store, facade and value sets, and the market of the dialog.
  TRvsStore* Store = nullptr;
  IUlsoManager* Manager = nullptr;
  TValueSets* ValueSets = nullptr;
  TRvsMarketType Market = mktAnything;
  std::unique_ptr<TAcceptPacketRules> Rules;
  std::unique_ptr<TOrderPacketFrameRules> Packet;
  std::unique_ptr<TRvsParams> Action;
  int Selected = 0;
};

class TAcceptPacketDialogClass : public TRegisteredClass {
 public:
  using TFactory =
      std::function<std::unique_ptr<TdlgBaseAcceptPacket>(TAcceptPacketDialogArgs args)>;
  TAcceptPacketDialogClass(QString name, TFactory factory)
      : fName(std::move(name)), fFactory(std::move(factory)) {}
  QString ClassName() const override { return fName; }
  std::unique_ptr<TdlgBaseAcceptPacket> Create(TAcceptPacketDialogArgs args) const {
    return fFactory(std::move(args));
  }

 private:
  QString fName;
  TFactory fFactory;
};

void RegisterAcceptPacketDialogClass(const QString& name,
                                     TAcceptPacketDialogClass::TFactory factory);
// The registered accept dialog class of that name, or null.
std::shared_ptr<TAcceptPacketDialogClass> FindAcceptPacketDialogClass(const QString& name);
// Registers TdlgBaseAcceptPacket and TdlgStoreOrdersToPacket under their names.
void RegisterBaseAcceptPacketDialogs();
