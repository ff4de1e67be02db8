#pragma once
// What the price, quantity and value element frames read of the sibling frames that change
// their meaning: the order type, a yield or average price that replaces the price, the
// counterparty's price and the settlement code. A frame that has such a value answers one of
// these interfaces; the frames find their siblings by it once, when their controls are
// initialised (a dialog without such a frame has none).

#include <QString>

// The market/limit order type: "L" limit, "M" market, "W" weighted-average price.
class ITransOrderTypeSource {
 public:
  virtual ~ITransOrderTypeSource() = default;
  virtual QString OrderTypeLetter() const = 0;
};

// A frame whose input makes the price meaningless: a valid yield, a checked weighted-average
// price, a checked counterparty price.
class ITransPriceOverride {
 public:
  virtual ~ITransPriceOverride() = default;
  virtual bool OverridesPrice() const = 0;
};

// The counterparty-price choice: its check box is checked (the security's counterparty
// price then stands for the price).
class ITransCounterPriceSource {
 public:
  virtual ~ITransCounterPriceSource() = default;
  virtual bool CounterPriceChecked() const = 0;
};

// The settlement code chosen in a settle-code frame; empty when none is chosen.
class ITransSettleCodeSource {
 public:
  virtual ~ITransSettleCodeSource() = default;
  virtual QString ChosenSettleCode() const = 0;
};
