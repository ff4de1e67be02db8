#pragma once
// TdlgBuySellAcceptPacket: the accept packet dialog with the side of the counter orders on
// two tabs, "Buy" and "Sell"; the panel below them takes the main window's entry colour of
// the chosen side. Ctrl+Tab switches the side while the dialog enters new orders or packet
// entries; in the other modes (change, accept) only the tab of the side the parameters ask
// for remains. Each entry gets BUYSELL from the chosen tab. The base of the auction packet
// dialog, which places its frames on BuySellPanel and recounts its candidates when the
// side changes (UpdateBuySellPanel).

#include "Core/TransDialogs/zoTransTypes.h"
#include "Currency/fqAcceptPacketDialog.h"

#include <QChar>

#include <vector>

class QFrame;
class QTabBar;

class TdlgBuySellAcceptPacket : public TdlgAcceptPacket {
  Q_OBJECT

 public:
  static constexpr uint32_t kDefaultPanelColor = 0xFFF5F5F5u;

  // `mode`: dmEnter or dmPacket keep both sides.
  TdlgBuySellAcceptPacket(TAcceptPacketDialogArgs args,
                          std::unique_ptr<IAcceptPacketSession> session,
                          TDialogMode mode = dmPacket);
  ~TdlgBuySellAcceptPacket() override;

  // A side tab: its direction and the key of its entry colour.
  struct TBuySellTab {
    QChar BuySellCode;
    QChar ColorCode;
  };

  QTabBar* BuySell() const { return fBuySell; }
  QFrame* BuySellPanel() const { return fPanel; }
  TDialogMode Mode() const { return fMode; }

  // The active tab's direction or colour key; the null character without an active tab.
  QChar GetDirection() const;
  QChar GetDirectionColorCode() const;
  const TBuySellTab* GetBuySellTab(int index) const;
  bool HasBuySell() const;
  bool CanToggleBuySell() const;
  void ToggleBuySell();

  // Chooses the tab of BUYSELL ("S" for "S", "B" for anything else, the first tab without
  // one); outside enter and packet modes drops the tabs of the other side.
  virtual void DisplayParams(const TRvsParams* params);
  // BUYSELL from the chosen tab, then the accept packet's gathering.
  void GatherParams(TRvsParams& params) override;
  // The panel's colour for the chosen side; descendants recount after it.
  virtual void UpdateBuySellPanel();
  // Empty here; descendants colour their texts.
  virtual void ApplyColors() {}
  void SettingsChanged();

 protected:
  // The side changed (a toggle or a tab click).
  void BuySellChange();

 private:
  QTabBar* fBuySell = nullptr;
  QFrame* fPanel = nullptr;
  std::vector<TBuySellTab> fTabs;
  TDialogMode fMode;
  bool fChanging = false;
};
