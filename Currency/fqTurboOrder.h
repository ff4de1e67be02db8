#pragma once
// The rules of the order book's quick order panel, without its widgets: the two sides and the
// walk of the book that prices an order volume on each, the spread, the order a click builds,
// and the turbo mode (orders sent at once, without a dialog or a confirmation) with its lock
// after idle time and its switch-off after a set time.
//
// Prices are exact decimals: a side's limit price is the exact price of the last book level
// its volume needs, and its weighted average price is the exact average of the levels taken,
// rounded onto the security's price-step grid (down for the sell side, up for the buy side,
// both measured from zero). Times are the idle monitor's 32-bit milliseconds, compared in
// wrap-around arithmetic. GUI thread only.

#include "Core/Quotes/zoQuotesTable.h"
#include "Platform/Rtl/Geometry.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRvsParams;
class TRvsRecord;

enum TLeftRight : uint8_t { lrLeft = 0, lrRight = 1 };

// The counterparty of every order on the over-the-counter boards.
inline const QString kTurboOtcCounterparty = QStringLiteral("Vqe000100000");

// One side of the panel: the sell side ("S", left) walks the bids, the buy side ("B", right)
// the offers.
class TBuySellSide {
 public:
  TBuySellSide(char direction, TLeftRight alignment);

  TLeftRight Alignment;
  char Direction;
  // The areas of the side's values, between its button and the panel's outer edge.
  TRect QuantityRect;
  TRect WaPriceRect;
  // The price of the last level the volume needs.
  TFixed Price;
  // The volume of the side up to that level (on a board that fills from one quote alone,
  // that quote's own volume).
  int64_t Quantity = 0;
  // The weighted average price of the volume on the price-step grid.
  TFixed WaPrice;
  bool Valid = false;
  bool Enough = false;
  // The value areas have room to be shown.
  bool Visible = false;

  // Walks `items` (the book's sorted quotes, with their running sums) for `volume` lots:
  // true when at least one quote was taken. `fullAmount`: each quote is judged alone
  // against the whole volume. `step` is the price step (a zero step leaves the average
  // unrounded at the prices' decimals).
  bool Calculate(const std::vector<TQuoteItem>& items, int64_t volume, bool fullAmount,
                 const TFixed& step);
  // Lays the side out in its half of the panel (`half`) with its button of `button` size:
  // the button's rectangle, at the half's inner edge; the value areas between it and the
  // outer edge.
  TRect SetPosition(const TRect& half, TSize button);
};

// The weighted average `sum` / `lots` (sum at `scale` decimals) rounded onto the grid of
// `step`: toward zero, or away from zero. Lots must be positive; an average whose grid
// point does not fit raises EIntOverflow.
TFixed RoundAverageToStep(__int128 sum, int16_t scale, int64_t lots, const TFixed& step,
                          bool awayFromZero);

// What a click's order is made of.
struct TTurboOrderFacts {
  char Direction = 'B';
  QString Board;
  Variant SecCode;
  // The side had a price; PRICE is sent only then.
  bool Valid = false;
  TFixed Price;
  int64_t Quantity = 0;
  bool Vwap = false;
  bool Otc = false;
  bool Swap = false;
  QString Account;
  QString FirmId;
  // Unassigned: the parameter stays out.
  std::optional<QString> ClientCode;
  std::optional<QString> BrokerRef;
};

// The transaction (ORDER, ORDER_SWAP, NEGDEAL, NEGDEAL_SWAP) and its parameters, in the
// order the trading system's dialogs send them.
QString BuildTurboOrder(const TTurboOrderFacts& facts, TRvsParams& params);

// A security as the panel needs it.
struct TTurboSecurity {
  QString Board;
  Variant SecCode;
  int Decimals = 0;
  TFixed LotSize{1};
  TFixed MinStep;
  QChar InstrType;
  uint32_t OrderMethods = 0;
  bool OtcRecord = false;
  bool Gold = false;
  // The display text of the traded currency (FACEUNIT).
  QString FaceUnit;
};

// What the panel asks of the terminal.
class ITurboOrderPort {
 public:
  virtual ~ITurboOrderPort() = default;
  virtual bool IsAdministrator() = 0;
  // The user may enter orders from the menu ("OrderFromMenu").
  virtual bool OrderAccessible() = 0;
  virtual TTurboSecurity DescribeSecurity(TRvsRecord* security) = 0;
  virtual QString FirmId() = 0;
  // The board's default trading account: the value set's, else the main window's hook.
  virtual QString DefaultAccount(const QString& board, const QString& firm) = 0;
  // The board's default client code; unassigned when the user has no client-code set.
  virtual std::optional<QString> DefaultClientCode(const QString& board) = 0;
  // The broker reference of exactly one matching row; unassigned otherwise.
  virtual std::optional<QString> BrokerRef(const QString& account, const QString& clientCode,
                                           const QString& board) = 0;
  // The validation answer: 6 lets the order go.
  virtual int Validate(const QString& transaction, TRvsParams& params) = 0;
  // The confirmation that never asks (it records the order as confirmed); false stops it.
  virtual bool ConfirmSilently(bool otc, QChar instrType, const QString& transaction,
                               const TRvsParams& params) = 0;
  virtual void Execute(const QString& transaction, const TRvsParams& params) = 0;
  // The order (or, over the counter, deal) dialog prefilled with `params`.
  virtual void OpenDialog(bool otc, QChar instrType, const TRvsParams& params) = 0;
  // The information that the board has no default trading account.
  virtual void ShowNoDefaultAccount() = 0;
  // The first-time warning; answers whether its "do not show again" box was ticked.
  virtual bool ShowTurboWarning() = 0;
  virtual bool TurboWarningFired() = 0;
  virtual void SetTurboWarningFired(bool value) = 0;
  // Seconds; 0 never.
  virtual int TurboLockTimeout() = 0;
  virtual int TurboOffTimeout() = 0;
  // The quick quantities of the quantity element for `security`: each preset's caption and
  // lots, the presets it does not offer left out. None by default.
  struct TQuickQuantity {
    QString Caption;
    int64_t Lots = 0;
  };
  virtual std::vector<TQuickQuantity> QuickQuantities(TRvsRecord* security) {
    (void)security;
    return {};
  }
  // The idle monitor's clock and the time of the last user input.
  virtual int32_t Now() = 0;
  virtual int32_t LastInputTime() = 0;
};

class TTurboOrderModel {
 public:
  // Clicks closer than this to the last one taken are ignored.
  static constexpr int32_t kClickInterval = 500;
  static constexpr int kSpreadChars = 8;
  static constexpr uint32_t kVwapOrderMethod = 0x1000000;
  static constexpr uint32_t kSpreadShort = 0xFFFF0000;
  static constexpr uint32_t kSpreadEnough = 0xFF0000FF;

  explicit TTurboOrderModel(ITurboOrderPort& port);

  TBuySellSide& LeftSide() { return fLeft; }
  TBuySellSide& RightSide() { return fRight; }
  const TBuySellSide& LeftSide() const { return fLeft; }
  const TBuySellSide& RightSide() const { return fRight; }
  TBuySellSide& Side(TLeftRight which) { return which == lrLeft ? fLeft : fRight; }

  // Takes the book's security (only when it differs): its decimals, lot size, step, the
  // board's flags; clears the quantity. Null clears the security.
  void SetSecurity(TRvsRecord* security);
  TRvsRecord* Security() const { return fSecurity; }
  const TTurboSecurity& SecurityFacts() const { return fFacts; }
  bool IsSwap() const { return fIsSwap; }
  bool VwapOrderSupported() const { return fVwapOrderSupported; }
  bool ShowVwapInfo() const { return fShowVwapInfo; }
  bool FullAmount() const { return fFullAmount; }
  // The quantity edit's spin step.
  int QuantityIncrement() const { return fFacts.OtcRecord && !fFacts.Gold ? 100000 : 1; }

  // The lot-size line: `prompt` ("Lot size: %s, total: %s %s") filled with the lot size,
  // the quantity's total in units and the traded currency; empty without a security.
  QString LotSizeCaption(const QString& prompt) const;
  // The quantity edit's text: a whole positive number of lots, else 0.
  void SetOrderText(const QString& text);
  int64_t OrderQty() const { return fOrderQty; }
  void SetVwapChecked(bool value);
  bool VwapChecked() const { return fVwapChecked; }
  bool IsVwapOrder() const { return fVwapOrderSupported && fVwapChecked; }
  // The panel is shown; hiding it switches turbo mode off.
  void SetVisible(bool value);
  bool Visible() const { return fVisible; }

  // The book's quotes, copied; the sides follow while the panel is shown. True when a side
  // changed.
  bool UpdateQuotes(const std::vector<TQuoteItem>& items);
  // Recomputes both sides and the spread; true when a side's value or flag changed.
  bool UpdateSides();
  const std::vector<TQuoteItem>& Quotes() const { return fQuotes; }

  // The price a side's button shows and its order sends, and the other price shown beside.
  const TFixed& ShownPrice(const TBuySellSide& side) const {
    return IsVwapOrder() ? side.WaPrice : side.Price;
  }
  const TFixed& OtherPrice(const TBuySellSide& side) const {
    return IsVwapOrder() ? side.Price : side.WaPrice;
  }
  // A side's button takes clicks.
  bool ButtonEnabled(const TBuySellSide& side) const { return side.Valid && fOrderAccessible; }

  bool SpreadVisible() const { return fSpreadVisible; }
  const QString& SpreadText() const { return fSpreadText; }
  uint32_t SpreadColor() const { return fSpreadColor; }

  // Turbo mode is offered: the user may enter orders and is no administrator.
  bool TurboAllowed() const { return fTurboAllowed; }
  bool TurboMode() const { return fTurboMode; }
  bool TurboLocked() const { return fTurboLocked; }
  int32_t ActivationTime() const { return fActivationTime; }
  void SetTurboMode(bool value);
  void SetTurboLocked(bool value);
  // The turbo box was ticked or cleared by the user: the mode follows, with the first-time
  // warning when it goes on.
  void TurboBoxClicked(bool checked);
  // The one-second check while turbo mode is on: the lock after idle time, then the
  // switch-off after the set time.
  void TimerTick();
  // A button click: taken when more than kClickInterval ms passed since the last one taken.
  // True when taken.
  bool Click(TLeftRight which, bool otcContext);
  // The order a click builds, sent or opened in a dialog; nothing at all while locked.
  void EnterTurboOrder(TBuySellSide& side, bool otc);

  // Told of every change of the turbo mode and of the lock (the window's frame, glyph,
  // cursors, timer and shadow follow them).
  std::function<void(bool on)> OnTurboModeChanged;
  std::function<void(bool locked)> OnTurboLockedChanged;
  // The spread's text: its absolute value at `decimals` decimals, ">" first when a side
  // lacks volume, cut to kSpreadChars characters.
  static QString FormatSpread(const TFixed& spread, int decimals, bool enough);

 private:
  void UpdateSpread();

  ITurboOrderPort& fPort;
  TBuySellSide fLeft{'S', lrLeft};
  TBuySellSide fRight{'B', lrRight};
  std::vector<TQuoteItem> fQuotes;
  TRvsRecord* fSecurity = nullptr;
  TTurboSecurity fFacts;
  bool fIsSwap = false;
  bool fVwapOrderSupported = false;
  bool fShowVwapInfo = true;
  bool fFullAmount = false;
  bool fVwapChecked = false;
  bool fVisible = false;
  bool fOrderAccessible = false;
  bool fTurboAllowed = false;
  int64_t fOrderQty = 0;
  bool fSpreadVisible = false;
  QString fSpreadText;
  uint32_t fSpreadColor = kSpreadEnough;
  bool fTurboMode = false;
  bool fTurboLocked = false;
  int32_t fActivationTime = 0;
  bool fClicked = false;
  int32_t fClickTime = 0;
};
