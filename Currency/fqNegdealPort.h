#pragma once
// The negotiated-deal handlers' port over the main window's desktop: the snapshot, the
// selected rows and the columns of the active table window, the boards' order methods from
// the session, the questions through the task dialogs and the confirmations through the main
// window's port. GUI thread only.

#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Currency/fqNegdealActions.h"
#include "Currency/fqOrderActions.h"

class TfmMain;

class TDesktopNegdealPort : public INegdealActionsPort {
 public:
  // `form` must outlive the port. `source` gives the active window (empty: the desktop's).
  explicit TDesktopNegdealPort(TfmMain& form, TActiveWindowSource source = {});

  TNegdealSnapshot Snapshot() override;
  std::vector<TNegdealRow> SelectedRows() override;
  bool HasColumn(const QString& name) override;
  void ShowInformation(const QString& text) override;
  bool AskYesNo(const QString& instruction, const QString& text) override;
  bool Confirm(const QString& text, const QString& transaction, bool force) override;
  Variant SecurityBasePrice(const TRvsParams& params) override;
  uint32_t BoardOrderMethods(const QString& board) override;
  bool IsOtcBoard(const QString& board) override;
  // The pseudo firms of the session's FIRMS; none without them.
  QStringList PseudoFirms() override;
  // The profile's DualOrderDialogs; off without the edition's settings.
  bool DualOrderDialogs() override;
  uint32_t InterfaceFlags() override { return 0; }
  // The auction packet dialog the program registered; cancelled without one.
  int ShowAuctionPacket(const std::vector<TOrderPacketKind>& packets, int negdeal, int swap,
                        const TRvsParams& params) override;
  void OpenOrderPacket(int index) override;

 private:
  TActiveWindow Window() const;

  TfmMain& fForm;
  TActiveWindowSource fSource;
  TMainFormWindowServices fServices;
};
