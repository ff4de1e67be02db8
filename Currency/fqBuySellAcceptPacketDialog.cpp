#include "Currency/fqBuySellAcceptPacketDialog.h"

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QFrame>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

TdlgBuySellAcceptPacket::TdlgBuySellAcceptPacket(TAcceptPacketDialogArgs args,
                                                 std::unique_ptr<IAcceptPacketSession> session,
                                                 TDialogMode mode)
    : TdlgAcceptPacket(std::move(args), std::move(session)), fMode(mode) {
  setObjectName(QStringLiteral("dlgBuySellAcceptPacket"));
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  fBuySell = new QTabBar(this);
  fBuySell->setObjectName(QStringLiteral("BuySell"));
  fBuySell->setFocusPolicy(Qt::NoFocus);
  fTabs = {{QLatin1Char('B'), QLatin1Char('B')}, {QLatin1Char('S'), QLatin1Char('S')}};
  fBuySell->addTab(QStringLiteral("Buy"));
  fBuySell->addTab(QStringLiteral("Sell"));
  fPanel = new QFrame(this);
  fPanel->setObjectName(QStringLiteral("BuySellPanel"));
  fPanel->setAutoFillBackground(true);
  fPanel->setMinimumHeight(24);
  layout->insertWidget(0, fBuySell);
  layout->insertWidget(1, fPanel);
  ApplyColors();
  connect(fBuySell, &QTabBar::currentChanged, this, [this](int) {
    if (!fChanging)
      BuySellChange();
  });
  // Ctrl+Tab switches the side wherever the focus is in the dialog.
  auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  toggle->setContext(Qt::WindowShortcut);
  connect(toggle, &QShortcut::activated, this, [this] { ToggleBuySell(); });
  DisplayParams(Action());
  resize(width(), 488);
}

TdlgBuySellAcceptPacket::~TdlgBuySellAcceptPacket() = default;

const TdlgBuySellAcceptPacket::TBuySellTab*
TdlgBuySellAcceptPacket::GetBuySellTab(int index) const {
  return index >= 0 && index < int(fTabs.size()) ? &fTabs[size_t(index)] : nullptr;
}

QChar TdlgBuySellAcceptPacket::GetDirection() const {
  const TBuySellTab* tab = GetBuySellTab(fBuySell->currentIndex());
  return tab ? tab->BuySellCode : QChar();
}

QChar TdlgBuySellAcceptPacket::GetDirectionColorCode() const {
  const TBuySellTab* tab = GetBuySellTab(fBuySell->currentIndex());
  return tab ? tab->ColorCode : QChar();
}

bool TdlgBuySellAcceptPacket::HasBuySell() const {
  return fTabs.size() > 1;
}

bool TdlgBuySellAcceptPacket::CanToggleBuySell() const {
  const int index = fBuySell->currentIndex();
  return (fMode == dmEnter || fMode == dmPacket) && (index == 0 || index == 1) && HasBuySell();
}

void TdlgBuySellAcceptPacket::ToggleBuySell() {
  if (!CanToggleBuySell())
    return;
  fChanging = true;
  fBuySell->setCurrentIndex(fBuySell->currentIndex() == 0 ? 1 : 0);
  fChanging = false;
  BuySellChange();
}

void TdlgBuySellAcceptPacket::BuySellChange() {
  UpdateBuySellPanel();
}

void TdlgBuySellAcceptPacket::DisplayParams(const TRvsParams* params) {
  const QChar wanted =
      WantedBuySellCode(params, fTabs.empty() ? QChar(u'B') : fTabs[0].BuySellCode);
  int chosen = fTabs.size() == 1 ? 0 : -1;
  for (size_t i = 0; i < fTabs.size() && chosen < 0; ++i)
    if (fTabs[i].BuySellCode == wanted)
      chosen = int(i);
  fChanging = true;
  if (chosen >= 0)
    fBuySell->setCurrentIndex(chosen);
  if (fMode != dmEnter && fMode != dmPacket && chosen >= 0) {
    // Only the side asked for remains, last tab first.
    for (int i = int(fTabs.size()) - 1; i >= 0; --i)
      if (i != chosen) {
        fTabs.erase(fTabs.begin() + i);
        fBuySell->removeTab(i);
      }
  }
  fChanging = false;
  UpdateBuySellPanel();
}

void TdlgBuySellAcceptPacket::GatherParams(TRvsParams& params) {
  const QChar direction = GetDirection();
  params.Put(QStringLiteral("BUYSELL"),
             Variant(direction.isNull() ? QString() : QString(direction)));
  TdlgAcceptPacket::GatherParams(params);
}

void TdlgBuySellAcceptPacket::UpdateBuySellPanel() {
  uint32_t color = kDefaultPanelColor;
  const QChar code = GetDirectionColorCode();
  if (!code.isNull())
    color = Session().EntryColor(code, kDefaultPanelColor);
  QPalette palette = fPanel->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(color));
  fPanel->setPalette(palette);
}

void TdlgBuySellAcceptPacket::SettingsChanged() {
  UpdateBuySellPanel();
  ApplyColors();
}
