/*
 * Keeps an order's side as the chosen tab of a two-tab control and passes each change of it to the
 * panel colour and to the element frames. The side is read from the object attached to the chosen
 * tab, so it stays right when one tab has been removed. Showing parameters chooses the tab, and
 * gathering them writes the side back as BUYSELL. The tab objects take their tabs with them when
 * they are destroyed, so they have to go while the tab control still exists.
 */
#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Platform/Rtl/Input.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoSideColor = 0xFFF5F5F5;
constexpr uint32_t kLinkColor = 0xFF000080;
constexpr uint32_t kDisabledLinkColor = 0xFFA9A9A9;

bool SideMayChange(TDialogMode mode) {
  return mode == dmEnter || mode == dmPacket;
}

} // namespace

// --- TBuySellTab ---------------------------------------------------------------------------

TBuySellTab::TBuySellTab(TTabControlModel* owner, QChar buySellCode, QChar colorCode)
    : fOwner(owner), fBuySellCode(buySellCode), fColorCode(colorCode) {}

TBuySellTab::~TBuySellTab() {
  if (!fOwner)
    return;
  const int index = fOwner->IndexOfObject(this);
  if (index < 0)
    return;
  // A change handler that runs inside this bracket finds Updating() set and does not tell the
  // frames about a side.
  fOwner->BeginUpdate();
  // Of two tabs the other one is chosen: index 0 gives 1, and index 1 gives 2 % 2 = 0. A last tab
  // gives its own index.
  if (!fOwner->Destroying())
    fOwner->SetTabIndex((index + 1) % fOwner->Count());
  fOwner->DeleteTab(index);
  fOwner->EndUpdate();
}

QChar WantedBuySellCode(const TRvsParams* params, QChar firstTabCode) {
  const TRvsParam* side = params ? params->Find(QStringLiteral("BUYSELL")) : nullptr;
  if (!side)
    return firstTabCode;
  // An empty or null BUYSELL still counts as present and gives B; the first tab's code is used
  // when the parameter is missing.
  const Variant& value = side->Value();
  return !value.IsEmpty() && !value.IsNull() && value.AsString() == QStringLiteral("S")
             ? QChar(u'S')
             : QChar(u'B');
}

// --- TdlgBaseKQBuySell ---------------------------------------------------------------------

TdlgBaseKQBuySell::TdlgBaseKQBuySell(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                                     TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                                     TValueSets* valueSets)
    : TdlgBaseKQRepeat(meta, owner, store, mode, market, manager, valueSets) {
  Localize();
}

TdlgBaseKQBuySell::~TdlgBaseKQBuySell() {
  fBuySell.Release();
  // Each object's destructor calls the tab control's model, so the objects are freed here, before
  // the base class takes down its controls. The loop fixes the order, which the vector's own
  // destruction does not promise.
  while (!fTabs.empty())
    fTabs.pop_back();
}

void TdlgBaseKQBuySell::Localize() {
  IcebergOrder = Tr(QStringLiteral("IcebergOrder"), QStringLiteral("Enter Iceberg Order"));
  IcebergPacket = Tr(QStringLiteral("IcebergPacket"), QStringLiteral(" (Iceberg)"));
}

void TdlgBaseKQBuySell::BuildForm() {
  TdlgBaseKQRepeat::BuildForm();
  fBuySell.Build(Add<TTransTabControl>(QStringLiteral("BuySell")), QStringLiteral("Buy"),
                 QStringLiteral("Sell"), QStringLiteral("BuySellPanel"));
  fBuySell.Tabs->TabOrder = 0;
  TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  // On the tab row, at its right end.
  fRepeatLink =
      fBuySell.Tabs->Add<TTransLink>(QStringLiteral("RepeatLink"), QStringLiteral("Repeat last"));

  // The order matters: index 0 must be the Buy caption and index 1 the Sell caption given to Build
  // above.
  fTabs.push_back(std::make_unique<TBuySellTab>(&tabs, u'B', u'B'));
  tabs.SetTabObject(0, fTabs.back().get());
  fTabs.push_back(std::make_unique<TBuySellTab>(&tabs, u'S', u'S'));
  tabs.SetTabObject(1, fTabs.back().get());

  // The link replaces the button where "Repeat Last" repeats; where Again restores (change
  // mode) the button stays.
  TTransButton* again = Again();
  fRepeatLink->SetVisible(again->Visible());
  if (fRepeatLink->Visible()) {
    fRepeatLink->SetCaption(again->Caption());
    fRepeatLink->Hint = again->Hint;
    connect(fRepeatLink, &TTransButton::Clicked, this,
            [this] { Guarded([this] { AgainClick(); }); });
    // Exactly one of the two stays visible: the link in enter and packet modes, the button in the
    // others.
    if (SideMayChange(Mode()))
      again->SetVisible(false);
    else
      fRepeatLink->SetVisible(false);
  }

  // The handlers are attached last, so setting up the tabs above cannot reach BuySellChange.
  tabs.OnChange = [this] { Guarded([this] { BuySellChange(); }); };
  tabs.OnChanging = [this] { return CanToggleBuySell(); };
}

void TdlgBaseKQBuySell::FormCreate() {
  if (Mode() != dmPacket)
    Ok()->SetCaption(QStringLiteral("Enter Order"));
  TdlgBaseKQRepeat::FormCreate();
  // Read back after the inherited step, so that a caption changed there is the one kept.
  fOrigOkCaption = Ok()->Caption();
}

void TdlgBaseKQBuySell::SetDesignedOkCaption(const QString& caption) {
  fOrigOkCaption = caption;
  Ok()->SetCaption(caption);
}

void TdlgBaseKQBuySell::FreeBuySellTab(int index) {
  const TBuySellTab* tab = GetBuySellTab(index);
  // Erasing the entry destroys the object, and its destructor removes the tab. The iterator is
  // invalid after that, hence the immediate return. An index without a side tab leaves the list as
  // it is.
  for (auto it = fTabs.begin(); tab && it != fTabs.end(); ++it)
    if (it->get() == tab) {
      fTabs.erase(it);
      return;
    }
}

TBuySellTab* TdlgBaseKQBuySell::GetBuySellTab(int index) const {
  const TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  if (index < 0 || index >= tabs.Count())
    return nullptr;
  return qobject_cast<TBuySellTab*>(tabs.TabObject(index));
}

// The index alone does not tell the side: once a sell order has lost its Buy tab, the Sell tab is
// at index 0. The code therefore comes from the tab's object.
QChar TdlgBaseKQBuySell::GetDirection() const {
  const int index = fBuySell.TabIndex();
  const TBuySellTab* tab = index == 0 || index == 1 ? GetBuySellTab(index) : nullptr;
  return tab ? tab->BuySellCode() : QChar();
}

QChar TdlgBaseKQBuySell::GetDirectionColorCode() const {
  const int index = fBuySell.TabIndex();
  const TBuySellTab* tab = index == 0 || index == 1 ? GetBuySellTab(index) : nullptr;
  return tab ? tab->ColorCode() : QChar();
}

bool TdlgBaseKQBuySell::HasBuySell() const {
  return fBuySell.Tabs && fBuySell.Tabs->Tabs().Count() > 1;
}

bool TdlgBaseKQBuySell::CanToggleBuySell() const {
  const int index = fBuySell.TabIndex();
  return SideMayChange(Mode()) && (index == 0 || index == 1) && HasBuySell();
}

void TdlgBaseKQBuySell::ToggleBuySell() {
  TdlgBaseKQRepeat::ToggleBuySell();
  // The side is read after the flip, so the colour and the frames get the new one.
  fBuySell.Flip();
  IndicateBuySell();
  BuySellChanged(GetDirection());
}

bool TdlgBaseKQBuySell::DispatchDialogKey(const KeyInput& key) {
  // Key 9 is Tab. Only the Ctrl bit is tested, so Ctrl+Shift+Tab toggles too. Where the side may
  // not change, the key goes on to the inherited handling.
  if (key.vk == 9 && (key.shift & ssCtrl) != 0 && CanToggleBuySell()) {
    ToggleBuySell();
    return true;
  }
  return TdlgBaseKQRepeat::DispatchDialogKey(key);
}

void TdlgBaseKQBuySell::BuySellChange() {
  IndicateBuySell();
  // The colour follows at once, but inside an update bracket the frames are not told.
  // DisplayParams relies on this and tells them itself once the tab is settled.
  if (!fBuySell.Tabs->Tabs().Updating())
    BuySellChanged(GetDirection());
}

void TdlgBaseKQBuySell::IndicateBuySell() {
  if (!fBuySell.Panel)
    return;
  // The panel always lies under the tab control's row of tabs: with a tab chosen it is that
  // tab's page, without one it covers the same place.
  uint32_t color = kNoSideColor;
  const int index = fBuySell.Tabs->TabIndex();
  // Without a chosen side or a main window the neutral colour stays.
  if (index == 0 || index == 1)
    if (TfmBaseMain* main = TfmBaseMain::MainForm())
      color = GetEntryColor(*main, GetDirectionColorCode(), kNoSideColor);
  fBuySell.Panel->SetFillColor(color);
}

void TdlgBaseKQBuySell::UpdateActions() {
  TdlgBaseKQRepeat::UpdateActions();
  if (fRepeatLink && fRepeatLink->Visible()) {
    const bool enabled = !Executing() && LastUsedParams() != nullptr;
    fRepeatLink->SetEnabled(enabled);
    fRepeatLink->SetFontColor(enabled ? kLinkColor : kDisabledLinkColor);
  }
  if (Ok() && !fOrigOkCaption.isEmpty()) {
    // The caption is built anew from the kept one each time, so repeated calls do not pile up
    // suffixes: "Add" becomes "Add (Iceberg)" in packet mode with the default text, however often
    // this runs. Before a caption is kept, the button is left alone.
    QString caption = fOrigOkCaption;
    if (IsIcebergOrder())
      caption = Mode() == dmPacket ? fOrigOkCaption + IcebergPacket : IcebergOrder;
    Ok()->SetCaption(caption);
  }
}

void TdlgBaseKQBuySell::SettingsChanged() {
  TdlgBaseKQRepeat::SettingsChanged();
  IndicateBuySell();
}

QString TdlgBaseKQBuySell::WindowMenuCaption() const {
  QString caption = TdlgBaseKQRepeat::WindowMenuCaption();
  const int index = fBuySell.TabIndex();
  if (index == 0 || index == 1)
    caption += QStringLiteral(" - ") + fBuySell.Tabs->Tabs().TabText(index);
  return caption;
}

void TdlgBaseKQBuySell::DisplayParams(TRvsParams* params) {
  TdlgBaseKQRepeat::DisplayParams(params);
  TTabControlModel& tabs = fBuySell.Tabs->Tabs();
  const TBuySellTab* first = GetBuySellTab(0);
  const QChar wanted = WantedBuySellCode(params, first ? first->BuySellCode() : QChar(u'B'));
  QChar current = GetDirection();
  for (int i = 0; i < tabs.Count(); ++i) {
    const TBuySellTab* tab = GetBuySellTab(i);
    // A single remaining tab is chosen whatever its side, because there is nothing to switch to.
    // Otherwise the first tab with the wanted code wins, and if none has it the present choice
    // stands.
    if (tabs.Count() == 1 || (tab && tab->BuySellCode() == wanted)) {
      tabs.BeginUpdate();
      tabs.SetTabIndex(i);
      tabs.EndUpdate();
      current = tab ? tab->BuySellCode() : QChar();
      break;
    }
  }
  IndicateBuySell();
  BuySellChanged(GetDirection());
  if (SideMayChange(Mode()))
    return;
  // Only the order's own side is left: the other tabs go with their objects.
  for (int i = int(fTabs.size()) - 1; i >= 0; --i)
    if (fTabs[size_t(i)]->BuySellCode() != current)
      fTabs.erase(fTabs.begin() + i);
}

void TdlgBaseKQBuySell::GatherParams(TRvsParams* params) {
  const QChar side = GetDirection();
  // No side chosen puts an empty text: a NUL character never goes to the exchange.
  params->Put(QStringLiteral("BUYSELL"), Variant(side.isNull() ? QString() : QString(side)));
  TdlgBaseKQRepeat::GatherParams(params);
}
