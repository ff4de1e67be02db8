#pragma once
// TdlgBuySellAcceptPacket: the accept packet dialog with the side of the counter orders on
// two tabs, "Buy" and "Sell"; the panel below them takes the main window's entry colour of
// the chosen side. Ctrl+Tab switches the side while the dialog enters new orders or packet
// entries; in the other modes (change, accept) only the tab of the side the parameters ask
// for remains. Each entry gets BUYSELL from the chosen tab. The base of the auction packet
// dialog, which places its frames on BuySellPanel and recounts its candidates when the
// side changes (UpdateBuySellPanel).

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Currency/fqAcceptPacketDialog.h"

#include <QChar>

#include <memory>
#include <vector>

class TdlgBuySellAcceptPacket : public TdlgAcceptPacket {
  Q_OBJECT

 public:
  static constexpr uint32_t kDefaultPanelColor = 0xFFF5F5F5u;

  // `mode`: dmEnter or dmPacket keep both sides.
  TdlgBuySellAcceptPacket(const TTransDialogMeta& meta, TAcceptPacketDialogArgs args,
                          std::unique_ptr<IAcceptPacketSession> session,
                          TDialogMode mode = dmPacket);
  // Frees the tabs' objects from the last to the first.
  ~TdlgBuySellAcceptPacket() override;

  TTransTabControl* BuySell() const { return fBuySell.Tabs; }
  TTransRectangle* BuySellPanel() const { return fBuySell.Panel; }

  // The active tab's direction or colour key; the null character without an active tab.
  QChar GetDirection() const;
  QChar GetDirectionColorCode() const;
  TBuySellTab* GetBuySellTab(int index) const;
  bool HasBuySell() const override;
  bool CanToggleBuySell() const override;
  void ToggleBuySell() override;
  // Ctrl+Tab toggles the side when it may.
  bool DispatchDialogKey(const KeyInput& key) override;

  // Chooses the tab of BUYSELL ("S" for "S", "B" for anything else, the first tab without
  // one); outside enter and packet modes drops the tabs of the other side.
  void DisplayParams(TRvsParams* params) override;
  // BUYSELL from the chosen tab, then the accept packet's gathering.
  void GatherParams(TRvsParams* params) override;
  // The panel's colour for the chosen side; descendants recount after it.
  virtual void UpdateBuySellPanel();
  // Empty here; descendants colour their texts.
  virtual void ApplyColors() {}
  void SettingsChanged() override;

 protected:
  void BuildHeader() override;
  void FormCreate() override;
  // The side changed (a toggle or a tab click).
  void BuySellChange();

 private:
  TSideTabs fBuySell;
  // The side tabs' objects, owned (the tab control, a child control, outlives them).
  std::vector<std::unique_ptr<TBuySellTab>> fTabs;
};
