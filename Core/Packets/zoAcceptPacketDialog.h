#pragma once
// TdlgBaseAcceptPacket (caption "Create Accept Order Packet") and TdlgStoreOrdersToPacket
// (caption "Save Orders to Packet", with "Use Balance instead of Quantity", enabled only for
// a source that has BALANCE; its last state is kept for the program run): the count of the
// selected records, "Save to Packet" (the check, the clear question, the entries; closes with
// OK when something was added), "Save to File..." (the entries written to a packet file and
// removed again; closes with Close) and Cancel. The passes are TAcceptPacketRules.
//
// The main window makes the dialog a packet kind names for the road by its class name
// (TAcceptPacketDialogClass in the class registry), so an edition's dialogs take the place of
// these two where its kinds name them.

#include "Base/zoBaseDialog.h"
#include "Platform/Rtl/ClassRegistry.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TAcceptPacketRules;
class TOrderPacketFrameRules;
class TRvsParams;
class TRvsTable;
class TfmBaseMain;

class TdlgBaseAcceptPacket : public TdlgBase {
  Q_OBJECT

 public:
  // `packet`: the rules of the kind's packet page over its table; `action`: the parameters
  // that seed every entry.
  TdlgBaseAcceptPacket(QWidget* owner, std::unique_ptr<TAcceptPacketRules> rules,
                       std::unique_ptr<TOrderPacketFrameRules> packet,
                       std::unique_ptr<TRvsParams> action, int selected);
  ~TdlgBaseAcceptPacket() override;

  TAcceptPacketRules& Rules() const { return *fRules; }
  QPushButton* SaveToPacketButton() const { return fSaveToPacket; }
  QPushButton* SaveToFileButton() const { return fSaveToFile; }
  int Added() const { return fAdded; }
  // Whether the dialog may show; one that may not has told the user why. True here.
  virtual bool CheckCanShow() { return true; }
  // Whether the input lets the records be saved: here, that some are selected.
  virtual bool InputAccepted() const { return fSelected > 0; }
  // Both saving buttons follow InputAccepted.
  void UpdateActions();

  void SaveToPacketClick();
  void SaveToFileClick();

 protected:
  // The parameters that seed every entry, and the rules of the kind's packet page.
  TRvsParams* Action() const { return fAction.get(); }
  TOrderPacketFrameRules& PacketRules() const { return *fPacket; }

  QLabel* fHintMessage = nullptr;
  QLabel* fProgressLabel = nullptr;
  QLabel* fNoOrdersHint = nullptr;
  QPushButton* fSaveToPacket = nullptr;
  QPushButton* fSaveToFile = nullptr;
  QPushButton* fCancel = nullptr;

 private:
  std::unique_ptr<TOrderPacketFrameRules> fPacket;
  std::unique_ptr<TRvsParams> fAction;
  std::unique_ptr<TAcceptPacketRules> fRules;
  int fSelected = 0;
  int fAdded = 0;
};

class TdlgStoreOrdersToPacket : public TdlgBaseAcceptPacket {
  Q_OBJECT

 public:
  TdlgStoreOrdersToPacket(QWidget* owner, std::unique_ptr<TAcceptPacketRules> rules,
                          std::unique_ptr<TOrderPacketFrameRules> packet,
                          std::unique_ptr<TRvsParams> action, int selected);
  QCheckBox* UseBalance() const { return fUseBalance; }
  // The check box's last state, kept for the program run.
  static bool& RememberedUseBalance();

 protected:
  void done(int result) override;

 private:
  QCheckBox* fUseBalance = nullptr;
};

// What the main window hands an accept dialog class: itself, the passes over the selected
// records, the rules of the kind's packet page and the parameters that seed every entry.
struct TAcceptPacketDialogArgs {
  TAcceptPacketDialogArgs();
  ~TAcceptPacketDialogArgs();
  TAcceptPacketDialogArgs(TAcceptPacketDialogArgs&& other) noexcept;
  TAcceptPacketDialogArgs& operator=(TAcceptPacketDialogArgs&& other) noexcept;

  TfmBaseMain* Form = nullptr;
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
