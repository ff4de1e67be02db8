/*
 * Puts the choice of side on two tabs above the inherited packet and keeps panel colour, BUYSELL
 * and the base dialog in step with it. BuildHeader makes the tabs, DisplayParams picks one from
 * the incoming parameters, and GatherParams reads the choice back for the entry. A tab click
 * arrives through BuySellChange and Ctrl+Tab through ToggleBuySell; both repaint the panel before
 * they report the new direction with BuySellChanged. The tab model holds plain pointers to tab
 * objects that fTabs owns.
 */
#include "Currency/fqBuySellAcceptPacketDialog.h"

#include "Platform/Rtl/Input.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

namespace {

bool SideMayChange(TDialogMode mode) {
  return mode == dmEnter || mode == dmPacket;
}

} // namespace

TdlgBuySellAcceptPacket::TdlgBuySellAcceptPacket(const TTransDialogMeta& meta,
                                                 TAcceptPacketDialogArgs args,
                                                 std::unique_ptr<IAcceptPacketSession> session,
                                                 TDialogMode mode)
    : TdlgAcceptPacket(meta, std::move(args), std::move(session), mode) {}

// Popping from the back fixes the order in which the tab objects go; a vector's own destruction
// promises none.
TdlgBuySellAcceptPacket::~TdlgBuySellAcceptPacket() {
  fBuySell.Release();
  while (!fTabs.empty())
    fTabs.pop_back();
}

void TdlgBuySellAcceptPacket::BuildHeader() {
  TdlgAcceptPacket::BuildHeader();
  fBuySell.Build(Add<TTransTabControl>(QStringLiteral("BuySell")), QStringLiteral("Buy"),
                 QStringLiteral("Sell"), QStringLiteral("BuySellPanel"));
  fBuySell.Tabs->TabOrder = 0;
  TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  fTabs.push_back(std::make_unique<TBuySellTab>(&tabs, u'B', u'B'));
  tabs.SetTabObject(0, fTabs.back().get());
  fTabs.push_back(std::make_unique<TBuySellTab>(&tabs, u'S', u'S'));
  tabs.SetTabObject(1, fTabs.back().get());
  tabs.OnChange = [this] { Guarded([this] { BuySellChange(); }); };
  // A click on the other tab passes the same test as Ctrl+Tab, so in change or accept mode neither
  // can move the side.
  tabs.OnChanging = [this] { return CanToggleBuySell(); };
}

void TdlgBuySellAcceptPacket::FormCreate() {
  TdlgAcceptPacket::FormCreate();
  ApplyColors();
  UpdateBuySellPanel();
}

TBuySellTab* TdlgBuySellAcceptPacket::GetBuySellTab(int index) const {
  const TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  if (index < 0 || index >= tabs.Count())
    return nullptr;
  // The cast yields null for an object of another type, so callers must test the result even for
  // an index in range.
  return qobject_cast<TBuySellTab*>(tabs.TabObject(index));
}

QChar TdlgBuySellAcceptPacket::GetDirection() const {
  const int index = fBuySell.TabIndex();
  const TBuySellTab* tab = index == 0 || index == 1 ? GetBuySellTab(index) : nullptr;
  return tab ? tab->BuySellCode() : QChar();
}

QChar TdlgBuySellAcceptPacket::GetDirectionColorCode() const {
  const int index = fBuySell.TabIndex();
  const TBuySellTab* tab = index == 0 || index == 1 ? GetBuySellTab(index) : nullptr;
  return tab ? tab->ColorCode() : QChar();
}

bool TdlgBuySellAcceptPacket::HasBuySell() const {
  return fBuySell.Tabs && fBuySell.Tabs->Tabs().Count() > 1;
}

bool TdlgBuySellAcceptPacket::CanToggleBuySell() const {
  const int index = fBuySell.TabIndex();
  return SideMayChange(Mode()) && (index == 0 || index == 1) && HasBuySell();
}

void TdlgBuySellAcceptPacket::ToggleBuySell() {
  if (!CanToggleBuySell())
    return;
  TdlgAcceptPacket::ToggleBuySell();
  fBuySell.Flip();
  UpdateBuySellPanel();
  BuySellChanged(GetDirection());
}

bool TdlgBuySellAcceptPacket::DispatchDialogKey(const KeyInput& key) {
  if (key.vk == 9 && (key.shift & ssCtrl) != 0 && CanToggleBuySell()) {
    ToggleBuySell();
    return true;
  }
  return TdlgAcceptPacket::DispatchDialogKey(key);
}

void TdlgBuySellAcceptPacket::BuySellChange() {
  UpdateBuySellPanel();
  // While a BeginUpdate is open only the panel is repainted; DisplayParams reports the direction
  // itself after EndUpdate.
  if (!fBuySell.Tabs->Tabs().Updating())
    BuySellChanged(GetDirection());
}

void TdlgBuySellAcceptPacket::DisplayParams(TRvsParams* params) {
  TdlgAcceptPacket::DisplayParams(params);
  const TBuySellTab* first = GetBuySellTab(0);
  const QChar wanted = WantedBuySellCode(params, first ? first->BuySellCode() : QChar(u'B'));
  TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  // A lone tab is taken whatever side is wanted, which matters when parameters are shown again
  // after the other tab was dropped. With two tabs the search starts at -1, and no match leaves
  // the current tab alone.
  int chosen = tabs.Count() == 1 ? 0 : -1;
  for (int i = 0; i < tabs.Count() && chosen < 0; ++i)
    if (const TBuySellTab* tab = GetBuySellTab(i); tab && tab->BuySellCode() == wanted)
      chosen = i;
  tabs.BeginUpdate();
  if (chosen >= 0)
    tabs.SetTabIndex(chosen);
  tabs.EndUpdate();
  UpdateBuySellPanel();
  BuySellChanged(GetDirection());
  if (!SideMayChange(Mode()) && chosen >= 0) {
    // Only the side asked for remains; freeing a tab's object removes its tab, last first.
    const TBuySellTab* keep = GetBuySellTab(chosen);
    // Walking backwards copes with erase, which returns the position after the removed element.
    // With "S" kept from B, S: the first step keeps S, the second erases B and returns S, now the
    // beginning, and the loop ends.
    for (auto it = fTabs.end(); it != fTabs.begin();) {
      --it;
      if (it->get() != keep)
        it = fTabs.erase(it);
    }
  }
}

void TdlgBuySellAcceptPacket::GatherParams(TRvsParams* params) {
  if (CurrentRecord() && params) {
    const QChar direction = GetDirection();
    // BUYSELL goes in before the inherited gathering so that it is already there when that runs;
    // without an active tab it is an empty string.
    params->Put(QStringLiteral("BUYSELL"),
                Variant(direction.isNull() ? QString() : QString(direction)));
  }
  TdlgAcceptPacket::GatherParams(params);
}

void TdlgBuySellAcceptPacket::UpdateBuySellPanel() {
  if (!fBuySell.Panel)
    return;
  // The default colour stays when no tab is active, and it is also the fallback handed to the
  // session for a code without an entry colour.
  uint32_t color = kDefaultPanelColor;
  const QChar code = GetDirectionColorCode();
  if (!code.isNull())
    color = Session().EntryColor(code, kDefaultPanelColor);
  fBuySell.Panel->SetFillColor(color);
}

void TdlgBuySellAcceptPacket::SettingsChanged() {
  TdlgAcceptPacket::SettingsChanged();
  UpdateBuySellPanel();
  ApplyColors();
}
