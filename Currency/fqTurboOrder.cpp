/*
 * Turns a quote book and an entered quantity into buy and sell prices, and a click on a side into
 * an order. Changes of security, quantity or quotes lead to UpdateSides, which recalculates both
 * sides and then the spread between them. A click passes from Click to EnterTurboOrder, which
 * collects the facts, lets BuildTurboOrder fill the parameters, and either executes the
 * transaction or opens a dialog with them. Turbo mode and its lock decide between these ways, and
 * TimerTick ends or locks the mode after its timeouts.
 */
#include "Currency/fqTurboOrder.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <algorithm>

namespace {

// 10^n as a 128-bit number, n in 0..36.
__int128 Pow10(int n) {
  __int128 value = 1;
  for (int i = 0; i < n; ++i)
    value *= 10;
  return value;
}

// A price's scale is kept to what a 128-bit weighted sum of 64-bit volumes can carry.
constexpr int16_t kMaxScale = 18;

// A running sum of volume times price at the largest scale of the prices added.
struct TWeightedSum {
  __int128 Value = 0;
  int16_t Scale = 0;

  void Add(int64_t lots, const TFixed& price) {
    const int16_t scale = std::clamp<int16_t>(price.Scale, 0, kMaxScale);
    // The sum is rescaled before a finer price is added. Two lots at 1.5 give 30 at scale 1;
    // adding three lots at 1.25 makes it 300 + 375 = 675 at scale 2, which is 6.75.
    if (scale > Scale) {
      Value *= Pow10(scale - Scale);
      Scale = scale;
    }
    Value += __int128(lots) * __int128(price.Value) * Pow10(Scale - scale);
  }
};

// `current` - `last` in the clock's 32-bit wrap-around arithmetic.
int32_t Elapsed(int32_t current, int32_t last) {
  // Unsigned subtraction wraps by definition, where signed overflow would be undefined. From
  // 2147483647 to -2147483648 the result is 1.
  return int32_t(uint32_t(current) - uint32_t(last));
}

bool SameFixed(const TFixed& a, const TFixed& b) {
  // The scale counts too, so 1.5 and 1.50 are taken as different and UpdateSides reports a change.
  return a.Value == b.Value && a.Scale == b.Scale;
}

} // namespace

// ----- Sides ------------------------------------------------------------------------------

TBuySellSide::TBuySellSide(char direction, TLeftRight alignment)
    : Alignment(alignment), Direction(direction) {}

// Divides a weighted sum by the lots and puts the average on the price step. A sum of 675 at scale
// 2 over 5 lots is 1.35; with a step of 0.1 the grid is 10 and the divisor 50, so 675 gives 13
// steps and a remainder. The result is 1.30 toward zero or 1.40 away from it.
TFixed RoundAverageToStep(__int128 sum, int16_t scale, int64_t lots, const TFixed& step,
                          bool awayFromZero) {
  if (lots <= 0)
    throw EInvalidOp(QStringLiteral("Invalid average volume"));
  const int16_t stepScale = std::clamp<int16_t>(step.Scale, 0, kMaxScale);
  const int16_t common = std::max(scale, stepScale);
  const __int128 value = sum * Pow10(common - scale);
  __int128 grid = __int128(step.Value) * Pow10(common - stepScale);
  if (grid < 0)
    grid = -grid;
  // Without a step the average keeps the prices' decimals.
  if (grid == 0)
    grid = 1;
  // Dividing once by lots times step keeps the whole remainder, so rounding away from zero notices
  // even a small excess.
  const __int128 divisor = __int128(lots) * grid;
  __int128 steps = value / divisor; // toward zero
  if (awayFromZero && value % divisor != 0)
    steps += value < 0 ? -1 : 1;
  const __int128 result = steps * grid;
  if (result > INT64_MAX || result < INT64_MIN)
    throw EIntOverflow(QStringLiteral("Integer overflow"));
  return TFixed(int64_t(result), common);
}

bool TBuySellSide::Calculate(const std::vector<TQuoteItem>& items, int64_t volume, bool fullAmount,
                             const TFixed& step) {
  // The sell side sells into the bids, walked from the best (the last entry) back; the buy
  // side buys the offers, from the best (the first entry) on.
  const char walked = Direction == 'S' ? 'B' : 'S';
  const bool backwards = Direction == 'S';
  int64_t remaining = volume;
  int64_t previousSum = 0;
  int64_t largest = 0;
  bool taken = false;
  TWeightedSum sum;
  // The average as computed at the last quote taken.
  TWeightedSum averageSum;
  int64_t averageLots = 0;
  const size_t count = items.size();
  for (size_t n = 0; n < count; ++n) {
    const TQuoteItem& item = items[backwards ? count - 1 - n : n];
    if (item.RecNo < 0 || item.Side != walked)
      continue;
    // Quantities in the book are running totals counted from the best quote, so the size of one
    // level is the difference from the previous total. The total is updated before the level can
    // be skipped, or the next difference would be wrong.
    const int64_t level = item.Quantity - previousSum;
    previousSum = item.Quantity;
    // A board that fills from one quote alone passes over quotes no larger than one seen.
    if (fullAmount && level <= largest)
      continue;
    largest = level;
    // Ends as the price of the last quote taken. For 8 lots against totals of 5 at 10 and 12 at
    // 11, the sum is 5 * 10 + 3 * 11 = 83, Price is 11 and Quantity is 12. With a step of 0.01 the
    // buy average of 10.375 becomes 10.38.
    Price = item.ExactPrice;
    sum.Add(std::min(level, remaining), Price);
    remaining -= level;
    Quantity = fullAmount ? level : item.Quantity;
    // Saved before the reset below. If no single quote covers the volume, the average still
    // describes the largest one seen.
    averageSum = sum;
    averageLots = remaining >= 0 ? volume - remaining : volume;
    taken = true;
    if (remaining <= 0)
      break;
    // One quote must fill the whole volume, so a quote that is too small is given back in full.
    // For 8 lots against levels of 5, 4 and 10, the 5 is undone, the 4 is skipped and the 10 fills
    // the order.
    if (fullAmount) {
      sum = TWeightedSum{};
      remaining += level;
    }
  }
  // A buy average is rounded away from zero and a sell average toward it, so for positive prices
  // neither looks better than the book. Without a usable quote the old price stays, and the false
  // result tells the caller to ignore it.
  if (taken && averageLots > 0)
    WaPrice =
        RoundAverageToStep(averageSum.Value, averageSum.Scale, averageLots, step, Direction == 'B');
  return taken;
}

// Places the button at the inner edge of its half and returns its rectangle. For a left half of
// 200 by 40 and a button of 60 by 30, the margin is 8, the button spans 132 to 192 and the values
// 8 to 124, split at height 20.
TRect TBuySellSide::SetPosition(const TRect& half, TSize button) {
  const int width = half.Right - half.Left;
  const int margin = width <= 2 * button.Width ? 2 : 8;
  const int top = half.Top + (half.Bottom - half.Top - button.Height) / 2;
  TRect rect;
  if (Alignment == lrLeft)
    rect = TRect(half.Right - margin - button.Width, top, half.Right - margin, top + button.Height);
  else
    rect = TRect(half.Left + margin, top, half.Left + margin + button.Width, top + button.Height);
  // The values stand between the button and the outer edge.
  const int left = Alignment == lrLeft ? half.Left + margin : rect.Right + margin;
  const int right = Alignment == lrLeft ? rect.Left - margin : half.Right - margin;
  const int middle = top + button.Height / 2;
  WaPriceRect = TRect(left, top, right, middle);
  QuantityRect = TRect(left, middle, right, top + button.Height);
  // The values are hidden when less than half a button's width is left for them.
  Visible = right - left >= button.Width / 2;
  return rect;
}

// ----- The order ----------------------------------------------------------------------------

QString BuildTurboOrder(const TTurboOrderFacts& f, TRvsParams& params) {
  // Starts from an empty set, so nothing from an earlier order remains.
  params.Clear();
  const auto add = [&params](const char* name, const Variant& value) {
    return params.Add(QLatin1String(name), value);
  };
  add("BUYSELL", QString(QLatin1Char(f.Direction)));
  add("SECBOARD", f.Board);
  add("SECCODE", f.SecCode);
  // Price and quantity are left out when unknown, so a dialog opened with these parameters gets no
  // false value.
  if (f.Valid)
    add("PRICE", VarFixedCreate(f.Price));
  if (f.Quantity > 0)
    add("QUANTITY", Variant(f.Quantity));
  if (!f.Otc) {
    add("MKTLIMIT", f.Vwap ? QStringLiteral("W") : QStringLiteral("L"));
    add("IMMCANCEL", f.Vwap ? QStringLiteral("N") : QStringLiteral(" "));
    add("SPLITFLAG", QStringLiteral("S"));
    add("HIDDEN", Variant(0))->SetVisible(false);
  } else {
    add("CPFIRMID", kTurboOtcCounterparty);
  }
  add("ACCOUNT", f.Account);
  add("TRDACCFIRMID", f.FirmId);
  // An absent code adds no parameter at all, which differs from one that is present but empty.
  if (f.ClientCode)
    add("CLIENTCODE", *f.ClientCode);
  if (f.BrokerRef)
    add("BROKERREF", *f.BrokerRef);
  add("PRICEYIELDENTERTYPE", QStringLiteral("P"));
  if (f.Otc)
    return f.Swap ? QStringLiteral("NEGDEAL_SWAP") : QStringLiteral("NEGDEAL");
  return f.Swap ? QStringLiteral("ORDER_SWAP") : QStringLiteral("ORDER");
}

// ----- The model ----------------------------------------------------------------------------

TTurboOrderModel::TTurboOrderModel(ITurboOrderPort& port) : fPort(port) {
  // Both rights are read once here, so a later change in the port does not reach this model.
  fOrderAccessible = fPort.OrderAccessible();
  fTurboAllowed = fOrderAccessible && !fPort.IsAdministrator();
}

void TTurboOrderModel::SetSecurity(TRvsRecord* security) {
  // The record pointer is compared, so new contents in the same record do not cause the facts to
  // be read again.
  if (security == fSecurity)
    return;
  fSecurity = security;
  fFacts = security != nullptr ? fPort.DescribeSecurity(security) : TTurboSecurity{};
  fIsSwap = fFacts.InstrType == QLatin1Char('W');
  const QString board = fFacts.Board.trimmed().toUpper();
  fVwapOrderSupported =
      security != nullptr && !fIsSwap && (fFacts.OrderMethods & kVwapOrderMethod) != 0;
  fFullAmount = board == u"OTCF";
  fShowVwapInfo = board != u"OTCT" && board != u"OTCF" && board != u"SDBP";
  // The choice survives a change to another security that supports it.
  if (!fVwapOrderSupported)
    fVwapChecked = false;
  // A zero quantity makes both sides invalid, which also hides the spread.
  fOrderQty = 0;
  UpdateSides();
}

QString TTurboOrderModel::LotSizeCaption(const QString& prompt) const {
  if (fSecurity == nullptr)
    return QString();
  const TFixed total = TFixed(fOrderQty) * fFacts.LotSize;
  QString line = prompt;
  // The markers are filled in order: lot size, total, unit. A quantity of 3 with a lot size of
  // 1000 gives a total of 3000. A prompt with fewer markers leaves the remaining values out.
  for (const QString& value : {fFacts.LotSize.ToString(), total.ToString(), fFacts.FaceUnit}) {
    const qsizetype at = line.indexOf(QLatin1String("%s"));
    if (at < 0)
      break;
    line.replace(at, 2, value);
  }
  return line;
}

void TTurboOrderModel::SetOrderText(const QString& text) {
  bool ok = false;
  // Blanks between digits are accepted, so "1 000" is 1000. Text that is no number, is not
  // positive or does not fit 64 bits counts as 0.
  const qlonglong value = text.trimmed().remove(QLatin1Char(' ')).toLongLong(&ok);
  fOrderQty = ok && value > 0 ? int64_t(value) : 0;
  UpdateSides();
}

void TTurboOrderModel::SetVwapChecked(bool value) {
  fVwapChecked = value && fVwapOrderSupported;
  UpdateSides();
}

void TTurboOrderModel::SetVisible(bool value) {
  if (value == fVisible)
    return;
  fVisible = value;
  // Quotes that arrive while hidden are only stored, so the sides must be recalculated on showing.
  // Hiding ends turbo mode.
  if (fVisible)
    UpdateSides();
  else
    SetTurboMode(false);
}

bool TTurboOrderModel::UpdateQuotes(const std::vector<TQuoteItem>& items) {
  fQuotes = items;
  return fVisible && UpdateSides();
}

bool TTurboOrderModel::UpdateSides() {
  bool changed = false;
  for (TBuySellSide* side : {&fLeft, &fRight}) {
    // Works on a copy and stores it only if something differs. Prices are compared only for a
    // valid side, as an invalid one may still carry old figures. The result tells whether either
    // side changed.
    TBuySellSide next = *side;
    next.Valid = fOrderQty > 0 && fSecurity != nullptr &&
                 next.Calculate(fQuotes, fOrderQty, fFullAmount, fFacts.MinStep);
    next.Enough = next.Valid && next.Quantity >= fOrderQty;
    if (next.Valid != side->Valid || next.Enough != side->Enough ||
        (next.Valid &&
         (!SameFixed(next.Price, side->Price) || !SameFixed(next.WaPrice, side->WaPrice) ||
          next.Quantity != side->Quantity))) {
      changed = true;
      *side = next;
    }
  }
  UpdateSpread();
  return changed;
}

QString TTurboOrderModel::FormatSpread(const TFixed& spread, int decimals, bool enough) {
  const int places = std::clamp(decimals, 0, 18);
  // The spread lies on the price grid: rescaled to the security's decimals it is exact
  // unless the grid is finer, where the last digits are cut.
  int64_t value = spread.Value < 0 ? -spread.Value : spread.Value;
  // At 4 decimals, 0.05 held as 5 at scale 2 becomes 500, is padded to "00500" and reads "0.0500".
  // At 2 decimals, 1.2345 is cut to "1.23".
  if (spread.Scale > places)
    value /= PowerOfTen(spread.Scale - places);
  else if (spread.Scale < places)
    value *= PowerOfTen(places - spread.Scale);
  QString digits = QString::number(value);
  if (places > 0) {
    digits = digits.rightJustified(places + 1, QLatin1Char('0'));
    digits.insert(digits.size() - places, QLatin1Char('.'));
  }
  // The mark shows that a side lacks the full quantity. It is added before the cut, so it counts
  // toward the length limit.
  if (!enough)
    digits.prepend(QLatin1Char('>'));
  return digits.left(kSpreadChars);
}

void TTurboOrderModel::UpdateSpread() {
  if (!fLeft.Valid || !fRight.Valid) {
    fSpreadVisible = false;
    return;
  }
  const bool enough = fLeft.Enough && fRight.Enough;
  fSpreadText = FormatSpread(fRight.WaPrice - fLeft.WaPrice, fFacts.Decimals, enough);
  fSpreadColor = enough ? kSpreadEnough : kSpreadShort;
  fSpreadVisible = true;
}

// ----- Turbo mode ---------------------------------------------------------------------------

void TTurboOrderModel::SetTurboMode(bool value) {
  if (value == fTurboMode || (value && !fTurboAllowed))
    return;
  // The state is changed before the callbacks run, so they see the new mode. Switching off also
  // releases the lock, and that callback comes before the one for the mode.
  fTurboMode = value;
  if (value) {
    fActivationTime = fPort.Now();
  } else {
    fActivationTime = 0;
    SetTurboLocked(false);
  }
  if (OnTurboModeChanged)
    OnTurboModeChanged(value);
}

void TTurboOrderModel::SetTurboLocked(bool value) {
  // The lock can be set only during turbo mode, but releasing it is always allowed.
  if (value == fTurboLocked || (value && !fTurboMode))
    return;
  fTurboLocked = value;
  if (OnTurboLockedChanged)
    OnTurboLockedChanged(value);
}

void TTurboOrderModel::TurboBoxClicked(bool checked) {
  SetTurboMode(checked);
  // SetTurboMode may have refused, so the mode itself is tested. The warning's answer is stored,
  // and while it is false the warning appears again the next time.
  if (fTurboMode && checked && !fPort.TurboWarningFired())
    fPort.SetTurboWarningFired(fPort.ShowTurboWarning());
}

void TTurboOrderModel::TimerTick() {
  if (!fTurboMode)
    return;
  // Widened to 64 bits before the multiplication to avoid overflow; a setting of 30 gives 30000. A
  // timeout of zero or less turns that check off.
  const int64_t lock = int64_t(fPort.TurboLockTimeout()) * 1000;
  const int64_t off = int64_t(fPort.TurboOffTimeout()) * 1000;
  const int32_t now = fPort.Now();
  if (lock > 0 && Elapsed(now, fPort.LastInputTime()) >= lock)
    SetTurboLocked(true);
  // The lock counts from the last input, but this limit counts from activation, so activity does
  // not extend it. If both are due in one tick, the mode is locked and then released as it ends.
  if (off > 0 && Elapsed(now, fActivationTime) > off)
    SetTurboMode(false);
}

bool TTurboOrderModel::Click(TLeftRight which, bool otcContext) {
  const int32_t now = fPort.Now();
  // A rejected click does not move fClickTime, so steady fast clicking still gets one through
  // after each interval. The unsigned comparison turns a clock that stepped back into a large
  // distance, and the click is accepted.
  if (fClicked && uint32_t(Elapsed(now, fClickTime)) <= uint32_t(kClickInterval))
    return false;
  fClicked = true;
  // Stored before the order is entered, so the interval does not depend on how long the entry
  // takes.
  fClickTime = now;
  EnterTurboOrder(Side(which), otcContext);
  return true;
}

void TTurboOrderModel::EnterTurboOrder(TBuySellSide& side, bool otc) {
  // A locked book takes no order, whatever reached its button.
  if (fSecurity == nullptr || fTurboLocked)
    return;
  TTurboOrderFacts facts;
  facts.Direction = side.Direction;
  facts.Board = fFacts.Board;
  facts.SecCode = fFacts.SecCode;
  facts.Valid = side.Valid;
  facts.Price = ShownPrice(side);
  facts.Quantity = fOrderQty;
  facts.Vwap = IsVwapOrder();
  facts.Otc = otc;
  facts.Swap = fIsSwap;
  facts.FirmId = fPort.FirmId();
  // The order matters: the account needs the board and firm, and the broker reference needs the
  // account and client code.
  facts.Account = fPort.DefaultAccount(facts.Board, facts.FirmId);
  facts.ClientCode = fPort.DefaultClientCode(facts.Board);
  facts.BrokerRef =
      fPort.BrokerRef(facts.Account, facts.ClientCode.value_or(QString()), facts.Board);
  TRvsParams params;
  const QString transaction = BuildTurboOrder(facts, params);
  // Direct execution needs turbo mode, a quantity and a default account. Validation comes first,
  // then the silent confirmation, and a refusal by either ends the entry without opening a dialog.
  if (fTurboMode && fOrderQty > 0 && !facts.Account.isEmpty()) {
    if (fPort.Validate(transaction, params) != 6)
      return;
    if (!fPort.ConfirmSilently(otc, fFacts.InstrType, transaction, params))
      return;
    fPort.Execute(transaction, params);
    return;
  }
  // This branch is reached only when the account is empty, since the block above returns in every
  // other turbo case with a quantity. The user is told, and then the dialog opens with the
  // parameters gathered so far.
  if (fTurboMode && fOrderQty > 0)
    fPort.ShowNoDefaultAccount();
  fPort.OpenDialog(otc, fFacts.InstrType, params);
}
