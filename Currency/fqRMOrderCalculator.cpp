/*
 * Hands out the installed positions module, or a null module that refuses every calculation, so
 * that callers get a usable pointer in either case.
 */
#include "Currency/fqRMOrderCalculator.h"

namespace {

class TNullPositionsModule final : public IPositionsModule {
 public:
  bool Available() const override { return false; }
  bool CanCalculateBankAcc(const QString&) const override { return false; }
  std::shared_ptr<IPositionFutures> LoadPositions(const QString&) override { return nullptr; }
  // Both quantities are left untouched, so a caller may read them only after a true result.
  bool CalculateMaxOrderQty(TdlgBaseKQ*, const TRMOrder&, int64_t&, int64_t&) override {
    return false;
  }
  bool CalculateOrderSingleLimit(TdlgBaseKQ*, const TRMOrder&, TRMSingleLimit&) override {
    return false;
  }
};

TNullPositionsModule gNullModule;
IPositionsModule* gModule = nullptr;

} // namespace

IPositionsModule* PositionsModule() {
  return gModule ? gModule : &gNullModule;
}

void SetPositionsModule(IPositionsModule* module) {
  gModule = module;
}
