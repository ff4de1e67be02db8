#pragma once
// The session facade of the element frames' tests: the fake facade with the market types of
// the session, a single-board market and both order-method words of a board.

#include "tests/support/FakeUlsoPort.h"

#include <map>

namespace tt_test {

class TElementPort : public TFakeUlsoPort {
 public:
  TRvsMarketTypes MarketType() const override { return Markets; }
  bool SingleBoardMarket() const override { return Single; }
  uint32_t BoardOrderMethods(const QString& board, int index) const override {
    if (index == 1) {
      const auto found = OrderMethods2.find(board);
      return found != OrderMethods2.end() ? found->second : 0;
    }
    return TFakeUlsoPort::BoardOrderMethods(board, index);
  }
  TRvsMarketTypes Markets = TRvsMarketTypes(1u << mktCurrency);
  bool Single = false;
  std::map<QString, uint32_t> OrderMethods2; // board -> second word
};

} // namespace tt_test
