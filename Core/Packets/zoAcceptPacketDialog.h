#pragma once
// TdlgBaseAcceptPacket (caption "Create Accept Order Packet") and TdlgStoreOrdersToPacket
// (caption "Save Orders to Packet", with "Use Balance instead of Quantity", enabled only for
// a source that has BALANCE; its last state is kept for the program run): the count of the
// selected records, "Save to Packet" (the check, the clear question, the entries; closes with
// OK when something was added), "Save to File..." (the entries written to a packet file and
// removed again; closes with Close) and Cancel. The passes are TAcceptPacketRules.

#include "Base/zoBaseDialog.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TAcceptPacketRules;
class TOrderPacketFrameRules;
class TRvsParams;
class TRvsTable;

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

  void SaveToPacketClick();
  void SaveToFileClick();

 protected:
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
