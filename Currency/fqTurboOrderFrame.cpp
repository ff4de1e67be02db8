/*
 * Shows the quick order panel below an order book and connects its widgets to TTurboOrderModel,
 * which holds the prices, the quantity and the turbo state. User input goes into the model first,
 * and Refresh then copies the model's state back onto the buttons and the spread. The model
 * reports turbo and lock changes through two callbacks, which drive the window frame, icon, timer,
 * cursors and the shadow over the book. Layout stores each side's value areas in the model, and
 * painting reads them from there, so it has to run after any change of size or font.
 */
#include "Currency/fqTurboOrderFrame.h"

#include "Core/MainForm/IdleMonitor.h"
#include "Core/MainForm/zoShadows.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTurboOrderPort.h"
#include "Currency/fqTurboQuantityEdit.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kQuantityChars = 10;
// The fallback pair for a side whose entry is absent from the colour collection or sets no colour
// of its own.
constexpr uint32_t kDefaultSideBack = 0xFFF5F5F5;
constexpr uint32_t kDefaultSideFore = 0xFF000000;
constexpr uint32_t kDisabledText = 0xFF808080;
constexpr uint32_t kBottomLine = 0xFF808080;
constexpr uint32_t kShortQuantity = 0xFFFF0000;
constexpr uint32_t kInfoColor = 0xFFA9A9A9;
constexpr int kTurboCursor = 210;

// Takes 0xAARRGGBB and keeps the alpha byte, which the plain QColor(QRgb) constructor would drop.
QColor ToColor(uint32_t argb) {
  return QColor::fromRgba(QRgb(argb));
}

} // namespace

// ----- Buttons ------------------------------------------------------------------------------

TTurboSideButton::TTurboSideButton(TfrTurboOrder& panel, TLeftRight side, QWidget* parent)
    : QAbstractButton(parent), fPanel(panel), fSide(side) {
  // A click leaves the keyboard focus where it was, for example in the quantity edit.
  setFocusPolicy(Qt::NoFocus);
}

void TTurboSideButton::enterEvent(QEnterEvent* event) {
  fHot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TTurboSideButton::leaveEvent(QEvent* event) {
  fHot = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The upper half holds the caption and the lower half the price, with the digits after the point
// larger and bold. Everything is read from the model at paint time, so a changed price needs no
// more than update().
void TTurboSideButton::paintEvent(QPaintEvent*) {
  const TTurboOrderModel& model = fPanel.fModel;
  const TBuySellSide& side = fSide == lrLeft ? model.LeftSide() : model.RightSide();
  const auto [back, fore] = fPanel.SideColors(fSide);
  QColor fill = ToColor(back);
  // Toward black while the pointer is over it or it is held down.
  const double keep = isDown() ? 0.90 : fHot ? 0.95 : 1.0;
  // Each channel is scaled alike, which darkens without shifting the hue: 245 becomes about 233
  // under the pointer and about 220 while held down.
  fill = QColor::fromRgbF(float(fill.redF() * keep), float(fill.greenF() * keep),
                          float(fill.blueF() * keep));
  QPainter painter(this);
  painter.fillRect(rect(), fill);
  painter.setPen(ToColor(kBottomLine));
  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and height,
  // so it is shrunk by one to stay inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(ToColor(isEnabled() ? fore : kDisabledText));
  painter.setFont(fPanel.fButtonFont);
  const QRect inner = rect().adjusted(4, 2, -4, -2);
  const QRect upper(inner.left(), inner.top(), inner.width(), inner.height() / 2);
  // The lower half takes what the integer division left over: an inner height of 41 gives 20 and
  // 21. QRect::bottom() is the last row inside, hence the + 1.
  const QRect lower(inner.left(), upper.bottom() + 1, inner.width(),
                    inner.height() - upper.height());
  painter.drawText(upper, (fSide == lrLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                   text());
  // Without a price the button shows its caption alone.
  if (!side.Valid)
    return;
  const QString price = fPanel.PriceText(model.ShownPrice(side));
  // PriceText groups thousands with commas, so the point can only be the decimal one: "1,234.5678"
  // splits into "1,234." and "5678". With no decimals there is no point and the whole text stays
  // in the normal font.
  const qsizetype point = price.lastIndexOf(QLatin1Char('.'));
  QString whole = point >= 0 ? price.left(point + 1) : price;
  QString fraction = point >= 0 ? price.mid(point + 1) : QString();
  QFont big = fPanel.fButtonFont;
  big.setBold(true);
  // The button font must be sized in points, as pointSizeF() returns -1 for a font set in pixels.
  big.setPointSizeF(big.pointSizeF() + 2);
  const QFontMetrics wholeMetrics(fPanel.fButtonFont);
  const QFontMetrics bigMetrics(big);
  // The last digits go while they do not fit; one is always kept.
  while (fraction.size() > 1 &&
         wholeMetrics.horizontalAdvance(whole) + bigMetrics.horizontalAdvance(fraction) >
             lower.width())
    fraction.chop(1);
  // Measured after the trimming above. Trimmed digits are dropped, not rounded, and only on
  // screen: the model's price is untouched.
  const int width = wholeMetrics.horizontalAdvance(whole) + bigMetrics.horizontalAdvance(fraction);
  // The sell price ends at its button's right edge and the buy price starts at its button's left
  // edge, so the two face each other across the middle of the panel.
  const int left = fSide == lrLeft ? lower.right() - width : lower.left();
  painter.drawText(QRect(left, lower.top(), wholeMetrics.horizontalAdvance(whole), lower.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, whole);
  painter.setFont(big);
  painter.drawText(QRect(left + wholeMetrics.horizontalAdvance(whole), lower.top(),
                         bigMetrics.horizontalAdvance(fraction) + 1, lower.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, fraction);
}

// ----- Panel --------------------------------------------------------------------------------

TfrTurboOrder::TfrTurboOrder(QWidget* book, std::unique_ptr<ITurboOrderPort> port, QWidget* parent)
    : TfrBase(parent), fBook(book),
      fPort(port ? std::move(port)
                 : MakeMainWindowTurboPort(
                       this, [this] { return NoDefaultAccount; },
                       [this] {
                         // Both lambdas read the members when they are called, so they deliver the
                         // texts assigned in the constructor body or changed later. They must not
                         // be called before that body has run. The model keeps a reference to the
                         // port, so fPort has to be declared ahead of fModel.
                         QString hint = TurboModeHint;
                         // The hint holds line breaks as the four visible characters \r\n. They
                         // are turned into real ones on a copy, which leaves TurboModeHint in its
                         // stored form.
                         hint.replace(QLatin1String("\\r\\n"), QLatin1String("\n"));
                         return std::pair{TurboModeWarning, hint};
                       })),
      fModel(*fPort) {
  setObjectName(QStringLiteral("frmTurboOrder"));
  setAutoFillBackground(false);
  NoDefaultAccount =
      tr("No default account specified. Use \"Data Sets\" dialog to configure default account.");
  TurboModeWarning = tr("Turbo mode activated");
  TurboModeHint =
      tr("NO ORDER CONFIRMATIONS ARE REQUESTED IN TURBO MODE!\\r\\n\\r\\nYou can setup automatic "
         "orderbook lock and turbo mode off timeouts on the page \"Adv. Options\" of the "
         "\"Options\" dialog.");
  WaPriceHint = tr("Weighted average price for order volume");
  QuantityHint = tr("Maximum volume for order price");
  LimitPriceHint = tr("Maximum price for order volume");
  SwapSell = tr("Buy/Sell");
  SwapBuy = tr("Sell/Buy");
  SellCaption = tr("Sell");
  BuyCaption = tr("Buy");

  OrderValue = new QLabel(tr("Quantity:"), this);
  OrderValue->setObjectName(QStringLiteral("OrderValue"));
  neOrderValue = CreateTurboQuantityEdit(this, kQuantityChars, [this] { QuantityChanged(); });
  neOrderValue->setObjectName(QStringLiteral("neOrderValue"));
  QuickButtons = new QToolButton(this);
  QuickButtons->setObjectName(QStringLiteral("QuickButtons"));
  QuickButtons->setArrowType(Qt::DownArrow);
  QuickButtons->setToolTip(tr("Volume of the order, currency"));
  QuickMenu = new QMenu(this);
  // The menu is rebuilt each time it opens, so its presets belong to the security selected at that
  // moment.
  connect(QuickMenu, &QMenu::aboutToShow, this, [this] { QuickMenuPopup(); });
  connect(QuickButtons, &QToolButton::clicked, this, [this] {
    QuickMenu->popup(QuickButtons->mapToGlobal(QPoint(0, QuickButtons->height())));
  });
  cbTurboMode = new QCheckBox(tr("Turbo"), this);
  cbTurboMode->setObjectName(QStringLiteral("cbTurboMode"));
  cbTurboMode->setToolTip(tr("Quick entry mode, without displaying order entry dialog and "
                             "WITHOUT ANY CONFIRMATIONS"));
  connect(cbTurboMode, &QCheckBox::toggled, this, [this](bool checked) {
    // TurboModeChanged also sets this box. Without the guard that would come back here as a user's
    // click and could raise the first-time warning.
    if (!fChanging)
      fModel.TurboBoxClicked(checked);
  });
  VwapMode = new QCheckBox(tr("VWAP"), this);
  VwapMode->setObjectName(QStringLiteral("VwapMode"));
  VwapMode->setToolTip(tr("\"Volume weighted average price\" or \"Limit\" order type"));
  // Runs for changes made by code as well: SetSecurity clears the box and relies on this handler
  // to clear the model's flag.
  connect(VwapMode, &QCheckBox::toggled, this, [this](bool checked) {
    fModel.SetVwapChecked(checked);
    Refresh();
  });
  SellButton = new TTurboSideButton(*this, lrLeft, this);
  SellButton->setObjectName(QStringLiteral("SellButton"));
  SellButton->setToolTip(tr("Sell order price"));
  SellButton->setText(SellCaption);
  BuyButton = new TTurboSideButton(*this, lrRight, this);
  BuyButton->setObjectName(QStringLiteral("BuyButton"));
  BuyButton->setToolTip(tr("Buy order price"));
  BuyButton->setText(BuyCaption);
  connect(SellButton, &QAbstractButton::clicked, this, [this] { BuySellButtonClick(lrLeft); });
  connect(BuyButton, &QAbstractButton::clicked, this, [this] { BuySellButtonClick(lrRight); });
  Spread = new QLabel(QStringLiteral("0,000001"), this);
  Spread->setObjectName(QStringLiteral("Spread"));
  Spread->setAlignment(Qt::AlignCenter);
  // The spread's colour is set as the palette's Window role, which a label paints only when it
  // fills its own background.
  Spread->setAutoFillBackground(true);
  Spread->setToolTip(tr("Price spread"));
  LotSize = new QLabel(tr("Lot size: %s, total: %s %s"), this);
  LotSize->setObjectName(QStringLiteral("LotSize"));
  // The label is soon overwritten with the filled-in text, so the template with its %s marks is
  // kept apart.
  fLotSizePrompt = LotSize->text();
  QPalette info = LotSize->palette();
  info.setColor(QPalette::WindowText, ToColor(kInfoColor));
  LotSize->setPalette(info);

  cbTurboMode->setEnabled(fModel.TurboAllowed());
  // Connected once the widgets exist, because both handlers reach the turbo box or the buttons.
  fModel.OnTurboModeChanged = [this](bool on) { TurboModeChanged(on); };
  fModel.OnTurboLockedChanged = [this](bool locked) { TurboLockedChanged(locked); };
  fTurboTimer.setInterval(1000);
  connect(&fTurboTimer, &QTimer::timeout, this, [this] { fModel.TimerTick(); });
  fButtonFont = font();
  // Comes after all widgets are created, since it sizes them and calls Layout.
  SetButtonFont(font());
  SettingsChanged();
  // SetButtonFont has already fixed the height, and resize() is bounded by it, so only the width
  // of 284 takes effect here.
  resize(284, kDesignHeight);
  Refresh();
}

// The callbacks are cleared first, so that a mode change during teardown cannot reach widgets that
// are going away.
TfrTurboOrder::~TfrTurboOrder() {
  fModel.OnTurboModeChanged = nullptr;
  fModel.OnTurboLockedChanged = nullptr;
  delete fShadow;
}

// The same security again changes nothing, so a quantity already typed survives repeated calls.
void TfrTurboOrder::SetSecurity(TRvsRecord* security) {
  if (security == fModel.Security())
    return;
  fModel.SetSecurity(security);
  ApplyCaptions();
  VwapMode->setEnabled(fModel.VwapOrderSupported());
  VwapMode->setVisible(fModel.ShowVwapInfo());
  if (!fModel.VwapOrderSupported())
    VwapMode->setChecked(false);
  SetTurboQuantityIncrement(neOrderValue, fModel.QuantityIncrement());
  SetTurboQuantityText(neOrderValue, QString());
  // The model gets the empty text directly, so its quantity is 0 whether or not the edit reports a
  // change.
  fModel.SetOrderText(QString());
  Refresh();
}

// On a swap board the sell side reads "Buy/Sell" and the buy side "Sell/Buy". Called for a new
// security and again after translation, which overwrites the button texts.
void TfrTurboOrder::ApplyCaptions() {
  const bool swap = fModel.IsSwap();
  SellButton->setText(swap ? SwapSell : SellCaption);
  BuyButton->setText(swap ? SwapBuy : BuyCaption);
}

void TfrTurboOrder::UpdateQuotes(const std::vector<TQuoteItem>& items) {
  // The sides repaint only where a value changed; the spread and the buttons' state follow.
  if (fModel.UpdateQuotes(items))
    Refresh();
  // Done even when no side changed, because the book under the shadow may have.
  if (fShadow)
    fShadow->update();
}

// Separators stay on when there are no settings, no profile or when reading them throws.
void TfrTurboOrder::SettingsChanged() {
  bool thousands = true;
  try {
    if (TKQSettingsManager* settings = GVSettings(); settings && settings->Profile())
      thousands = settings->Profile()->ThousandSeparators;
  } catch (const Exception&) {
    // No settings (a panel outside the terminal): the default.
  }
  SetTurboQuantityThousands(neOrderValue, thousands);
  update();
}

// Sizes follow the rounded point size in integer arithmetic. At 9 points a button is 81 by 45
// pixels and the spread 58 by 16: 63 / 4 gives 15, and 8 / 8 adds 1. A size below 1 counts as 1.
void TfrTurboOrder::SetButtonFont(const QFont& font) {
  fButtonFont = font;
  const int size = std::max(1, int(std::lround(font.pointSizeF())));
  const QSize button(9 * size, 5 * size);
  SellButton->setFixedSize(button);
  BuyButton->setFixedSize(button);
  Spread->setFixedSize(13 * size / 2, 7 * size / 4 + (size - 1) / 8);
  Spread->setFont(font);
  QPalette white = Spread->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  Spread->setPalette(white);
  // The quantity row, the lot-size line, then the buttons.
  const int lotBottom = 2 + neOrderValue->sizeHint().height() + LotSize->sizeHint().height();
  // Layout reads height(), so the height is fixed before it runs. It lays the buttons out between
  // lotBottom and height() - 2, which leaves them four pixels more than their own height.
  setFixedHeight(lotBottom + button.height() + 6);
  Layout();
  update();
}

void TfrTurboOrder::SetPanelColor(uint32_t color) {
  fPanelColor = color;
  update();
}

// Formats the integer Value with Scale decimals as text, without going through floating point.
// With Value 12345600, Scale 4 and two decimals, the division by 100 gives 123456 and the text is
// "1,234.56".
QString TfrTurboOrder::PriceText(const TFixed& price) const {
  // 10^18 is the largest power of ten an int64_t can hold.
  const int decimals = std::clamp(fModel.SecurityFacts().Decimals, 0, 18);
  // The price lies on the security's grid: at its decimals it is exact.
  int64_t value = price.Value;
  // The sign is set aside so that padding and grouping see digits alone.
  const bool negative = value < 0;
  if (negative)
    value = -value;
  if (price.Scale > decimals)
    value /= PowerOfTen(price.Scale - decimals);
  else if (price.Scale < decimals)
    value *= PowerOfTen(decimals - price.Scale);
  // Padding to one digit more than the decimals guarantees a whole part: 5 at four decimals
  // becomes "00005" and then "0.0005".
  QString digits = QString::number(value).rightJustified(decimals + 1, QLatin1Char('0'));
  QString whole = digits.left(digits.size() - decimals);
  const QString fraction = digits.right(decimals);
  // Works from the right, so an inserted comma does not shift the positions still to come.
  // "1234567" gets commas at 4 and 1, while "123" starts at 0 and gets none.
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
    whole.insert(at, QLatin1Char(','));
  QString text = (negative ? QStringLiteral("-") : QString()) + whole;
  if (decimals > 0)
    text += QLatin1Char('.') + fraction;
  return text;
}

// Returns the background and the text colour of a side. The button and the quantity box beside it
// both use it, so they match.
std::pair<uint32_t, uint32_t> TfrTurboOrder::SideColors(TLeftRight side) const {
  const TTarvoColorsCollection* colors = Colors ? Colors() : nullptr;
  const TTarvoCustomColors* entry = colors != nullptr
                                        ? colors->Find(side == lrLeft ? QStringLiteral("SellOrders")
                                                                      : QStringLiteral("BuyOrders"))
                                        : nullptr;
  uint32_t back = kDefaultSideBack;
  uint32_t fore = kDefaultSideFore;
  if (entry != nullptr && entry->HasBackColor()) {
    QColor color = ToColor(entry->BackColor()).toHsv();
    // Doubles the saturation up to the limit: 40 becomes 80 and 200 becomes 255. A grey has
    // saturation 0 and stays grey. Without an alpha argument setHsv makes the colour opaque.
    color.setHsv(color.hue(), std::min(255, color.saturation() * 2), color.value());
    back = color.rgba();
  }
  if (entry != nullptr && entry->HasForeColor())
    fore = entry->ForeColor();
  return {back, fore};
}

// Finds the nearest caption panel, starting with the book itself and going up its parents. It is
// looked up on each call, so a book moved to another window is followed. Null when there is none,
// which callers must check.
TCustomCaptionPanel* TfrTurboOrder::CaptionPanel() const {
  for (QWidget* widget = fBook; widget != nullptr; widget = widget->parentWidget())
    if (auto* panel = dynamic_cast<TCustomCaptionPanel*>(widget))
      return panel;
  return nullptr;
}

void TfrTurboOrder::QuantityChanged() {
  // The model takes the text first, because the caption and the buttons are then read from it.
  fModel.SetOrderText(TurboQuantityText(neOrderValue));
  UpdateLotSizeCaption();
  Refresh();
}

// The full caption is kept and the label shows what fits between the 4-pixel margins. The tooltip
// appears only when something was cut off.
void TfrTurboOrder::UpdateLotSizeCaption() {
  fLotSizeCaption = fModel.LotSizeCaption(fLotSizePrompt);
  const QString shown =
      LotSize->fontMetrics().elidedText(fLotSizeCaption, Qt::ElideRight, std::max(0, width() - 8));
  LotSize->setText(shown);
  LotSize->setToolTip(shown != fLotSizeCaption ? fLotSizeCaption : QString());
}

void TfrTurboOrder::QuickMenuPopup() {
  QuickMenu->clear();
  TRvsRecord* security = fModel.Security();
  if (security == nullptr)
    return;
  for (const ITurboOrderPort::TQuickQuantity& preset : fPort->QuickQuantities(security)) {
    QAction* item = QuickMenu->addAction(preset.Caption);
    // The lots are copied into the handler, because the list of presets is gone by the time an
    // item is chosen.
    const int64_t lots = preset.Lots;
    connect(item, &QAction::triggered, this, [this, lots] { QuickMenuClick(lots); });
  }
}

// Writes only the edit. The model learns the quantity through QuantityChanged, the callback given
// to the edit in the constructor.
void TfrTurboOrder::QuickMenuClick(int64_t lots) {
  if (fModel.Security() == nullptr) {
    SetTurboQuantityText(neOrderValue, QString());
    return;
  }
  SetTurboQuantityText(neOrderValue, QString::number(lots));
  // Focus and caret go to the end of the number, so the user can go on typing from the preset.
  neOrderValue->setFocus(Qt::OtherFocusReason);
  SetTurboQuantityCaretAtEnd(neOrderValue);
}

void TfrTurboOrder::BuySellButtonClick(TLeftRight side) {
  // The over-the-counter context is asked for at each click. A missing callback or null parameters
  // count as an ordinary board.
  const TRvsParams* params = ContextParams ? ContextParams() : nullptr;
  fModel.Click(side, params != nullptr && IsOtctParams(params));
}

// Copies the model's state onto the widgets and computes nothing itself, so it can be called at
// any time and must follow each change of the model that should be seen.
void TfrTurboOrder::Refresh() {
  for (TTurboSideButton* button : {SellButton, BuyButton}) {
    const TBuySellSide& side = button == SellButton ? fModel.LeftSide() : fModel.RightSide();
    button->setEnabled(fModel.ButtonEnabled(side));
    button->update();
  }
  Spread->setVisible(fModel.SpreadVisible());
  if (fModel.SpreadVisible()) {
    Spread->setText(fModel.SpreadText());
    // The label's own palette is modified, which preserves the white text set by SetButtonFont.
    QPalette palette = Spread->palette();
    palette.setColor(QPalette::Window, ToColor(fModel.SpreadColor()));
    Spread->setPalette(palette);
  }
  update();
}

// Switching on borrows the window's icon and its click handler, and switching off gives them back.
// Calls must alternate: a second "on" in a row would save the turbo icon and handler as the
// window's own.
void TfrTurboOrder::TurboModeChanged(bool on) {
  fChanging = true;
  cbTurboMode->setChecked(on);
  fChanging = false;
  TCustomCaptionPanel* caption = CaptionPanel();
  if (on) {
    if (caption != nullptr) {
      caption->SetRedFrame(true);
      fSavedImageIndex = caption->ImageIndex();
      fSavedOnIconClick = caption->OnIconClick;
      // While turbo mode is on, a click on the window's icon locks or unlocks it.
      caption->OnIconClick = [this](TCustomCaptionPanel&) {
        if (fModel.TurboMode())
          fModel.SetTurboLocked(!fModel.TurboLocked());
      };
      caption->SetImageIndex(kTurboImage);
    }
    // Started even without a caption panel, as the idle lock and the timed switch-off depend on
    // these ticks.
    fTurboTimer.start();
  } else {
    fTurboTimer.stop();
    if (caption != nullptr) {
      caption->SetRedFrame(false);
      caption->OnIconClick = fSavedOnIconClick;
      caption->SetImageIndex(fSavedImageIndex);
    }
    fSavedOnIconClick = nullptr;
  }
  UpdateCursors();
}

// The icon is changed only while turbo mode is on. Once it is off, the icon is the window's own
// again and a lock change must not overwrite it.
void TfrTurboOrder::TurboLockedChanged(bool locked) {
  if (TCustomCaptionPanel* caption = CaptionPanel(); caption && fModel.TurboMode())
    caption->SetImageIndex(locked ? kLockedImage : kTurboImage);
  // The old shadow goes in either case, so there is at most one, and unlocking needs no further
  // step.
  delete fShadow;
  fShadow = nullptr;
  if (locked && fBook != nullptr) {
    fShadow = new TShadowPanel(this, fBook, kShadowOpacity, kShadowColor);
    fShadow->UpdateShadow();
    fShadow->show();
    fShadow->raise();
  }
  UpdateCursors();
}

void TfrTurboOrder::UpdateCursors() {
  // The hand cursor marks the state in which a click sends an order at once. Otherwise the cursor
  // is unset and the widgets inherit their parent's.
  const bool turbo = fModel.TurboMode() && !fModel.TurboLocked();
  const QCursor cursor = turbo ? QCursor(Qt::PointingHandCursor) : QCursor();
  (void)kTurboCursor;
  for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(SellButton),
                          static_cast<QWidget*>(BuyButton)}) {
    if (turbo)
      widget->setCursor(cursor);
    else
      widget->unsetCursor();
  }
}

// Places the top row from left to right, then the lot-size line, then the two halves with the
// spread over their border. The fonts and the height must already be set.
void TfrTurboOrder::Layout() {
  const int w = width();
  const int lotHeight = LotSize->sizeHint().height();
  int x = 4;
  const int rowHeight = neOrderValue->sizeHint().height();
  OrderValue->setGeometry(x, 2, OrderValue->sizeHint().width(), rowHeight);
  x += OrderValue->width() + 4;
  neOrderValue->setGeometry(x, 2, 90, rowHeight);
  x += 90;
  QuickButtons->setGeometry(x, 2, 16, rowHeight);
  // The 16 pixels of the arrow button and a gap of 4.
  x += 20;
  cbTurboMode->setGeometry(x, 2, cbTurboMode->sizeHint().width(), rowHeight);
  x += cbTurboMode->width() + 4;
  VwapMode->setGeometry(x, 2, VwapMode->sizeHint().width(), rowHeight);
  const int lotTop = 2 + rowHeight;
  LotSize->setGeometry(4, lotTop, std::max(0, w - 8), lotHeight);
  const int top = lotTop + lotHeight;
  // For an odd width the right half gets the extra pixel: 285 gives 142 and 143.
  const int half = w / 2;
  const TSize button(SellButton->width(), SellButton->height());
  // SetPosition also stores the side's value areas and whether they have room, which paintEvent
  // relies on.
  const TRect sell = fModel.LeftSide().SetPosition(TRect(0, top, half, height() - 2), button);
  const TRect buy = fModel.RightSide().SetPosition(TRect(half, top, w, height() - 2), button);
  SellButton->move(sell.Left, sell.Top);
  BuyButton->move(buy.Left, buy.Top);
  // Centred on the border of the halves: at half 142 a spread 58 wide starts at 113. The buttons
  // sit at the inner edges, so it overlaps them and has to be raised above them.
  Spread->move(half - Spread->width() / 2, top + (height() - 2 - top - Spread->height()) / 2);
  Spread->raise();
}

void TfrTurboOrder::resizeEvent(QResizeEvent* event) {
  TfrBase::resizeEvent(event);
  Layout();
  // The width decides how much of the caption fits, so it is cut anew from the full text.
  UpdateLotSizeCaption();
}

void TfrTurboOrder::Localize() {
  // Runs once, because a second pass would hand already translated texts to the translation.
  if (fTranslated)
    return;
  fTranslated = true;
  // The design texts go to the translation; the translated ones are kept for later.
  SellButton->setText(SellCaption);
  BuyButton->setText(BuyCaption);
  // The template must go in, not the filled caption, so that the translated text read back still
  // has its %s marks.
  LotSize->setText(fLotSizePrompt);
  TfrBase::Localize();
  SellCaption = SellButton->text();
  BuyCaption = BuyButton->text();
  fLotSizePrompt = LotSize->text();
  // Puts the swap captions back if the current security needs them, since the plain ones were set
  // for the translation.
  ApplyCaptions();
  UpdateLotSizeCaption();
}

void TfrTurboOrder::showEvent(QShowEvent* event) {
  TfrBase::showEvent(event);
  // The model follows the book only while shown, so it is told before Refresh reads the sides.
  fModel.SetVisible(true);
  AdjustWindowHeight();
  Refresh();
}

void TfrTurboOrder::AdjustWindowHeight() {
  TCustomCaptionPanel* caption = CaptionPanel();
  // A hidden panel needs no room, and a minimized window keeps its size.
  if (caption == nullptr || isHidden() || caption->Status() == wsMinimized)
    return;
  // The window's client area holds at least the whole panel.
  const int needed = height() - 2;
  const TRect client = caption->GetClientRect();
  const int clientHeight = client.Bottom - client.Top;
  // The window only grows, by exactly what is missing: with 90 needed, 60 available and a window
  // 100 high, it becomes 130.
  if (clientHeight < needed)
    caption->resize(caption->width(), caption->height() + needed - clientHeight);
}

// Qt also sends this event when the window is minimized or a parent is hidden. isHidden() is false
// then, so turbo mode ends only when the panel itself was hidden.
void TfrTurboOrder::hideEvent(QHideEvent* event) {
  TfrBase::hideEvent(event);
  // A hidden panel sends nothing: turbo mode goes off with it.
  if (isHidden())
    fModel.SetVisible(false);
}

// Paints the background, the bottom line and the values beside the buttons. The buttons and labels
// are child widgets and draw themselves.
void TfrTurboOrder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToColor(fPanelColor));
  painter.setPen(ToColor(kBottomLine));
  painter.drawLine(0, height() - 1, width(), height() - 1);
  if (!fModel.ShowVwapInfo())
    return;
  // The values beside the buttons in the panel's own font: the halves beside the buttons
  // are narrow in a book of the usual width.
  QFont bold = font();
  bold.setBold(true);
  for (TLeftRight which : {lrLeft, lrRight}) {
    const TBuySellSide& side = which == lrLeft ? fModel.LeftSide() : fModel.RightSide();
    // Skips a side that has no price or whose value areas are too narrow, as found by Layout.
    if (!side.Valid || !side.Visible)
      continue;
    const Qt::Alignment align =
        (which == lrLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    // TRect holds four edges while QRect takes a width and a height, hence the subtractions.
    const QRect priceRect(side.WaPriceRect.Left, side.WaPriceRect.Top,
                          side.WaPriceRect.Right - side.WaPriceRect.Left,
                          side.WaPriceRect.Bottom - side.WaPriceRect.Top);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(priceRect, align, PriceText(fModel.OtherPrice(side)));
    const QRect quantityArea(side.QuantityRect.Left, side.QuantityRect.Top,
                             side.QuantityRect.Right - side.QuantityRect.Left,
                             side.QuantityRect.Bottom - side.QuantityRect.Top);
    // A side that cannot fill the whole volume shows its quantity in bold red.
    painter.setFont(side.Enough ? font() : bold);
    const QString quantity = QString::number(side.Quantity);
    // Measured with the painter's current font, so the box also fits the wider bold digits. The 4
    // pixels leave 2 on each side.
    const int textWidth = QFontMetrics(painter.font()).horizontalAdvance(quantity) + 4;
    // The box is only as wide as its number and sits at the panel's outer edge, left for the sell
    // side and right for the buy side.
    const QRect box = which == lrLeft ? QRect(quantityArea.left(), quantityArea.top(), textWidth,
                                              quantityArea.height())
                                      : QRect(quantityArea.right() - textWidth, quantityArea.top(),
                                              textWidth, quantityArea.height());
    painter.fillRect(box, ToColor(SideColors(which).first));
    painter.setPen(side.Enough ? Qt::black : ToColor(kShortQuantity));
    painter.drawText(box, Qt::AlignCenter, quantity);
  }
}
