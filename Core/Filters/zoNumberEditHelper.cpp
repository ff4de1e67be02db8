#include "Core/Filters/zoNumberEditHelper.h"

#include "Platform/Rtl/Exception.h"

#include <cstdint>

namespace {
// (2^63 - 1) div 10: a magnitude below it can be multiplied by ten without overflow.
constexpr int64_t kScaleUpLimit = INT64_MAX / 10;

// The magnitude test without taking the absolute value, which INT64_MIN has not.
bool CanScaleUp(int64_t mantissa) {
  return mantissa < kScaleUpLimit && mantissa > -kScaleUpLimit;
}
} // namespace

void TTarvoNumberEditHelper::PutValueOrClear(const Variant& value) {
  if (VarIsNumeric(value))
    fEdit.SetAsFloat(value.AsDouble());
  else
    Clear();
}

TFixed TTarvoNumberEditHelper::AsFixed() const {
  return EditValueToFixed(fEdit.AsValue());
}

TNumberEditValue TTarvoNumberEditHelper::FixedToEditValue(const TFixed& value) {
  int64_t mantissa = value.Value;
  int32_t scale = value.Scale;
  while (scale < 0 && CanScaleUp(mantissa)) {
    mantissa *= 10;
    ++scale;
  }
  if (scale < 0)
    throw EAssertionFailed(QStringLiteral("Assertion failure (Core\\zoNumberEditHelper, line 72)"));
  return TNumberEditValue::Create(mantissa, scale);
}

void TTarvoNumberEditHelper::SetAsFixed(const TFixed& value) {
  fEdit.SetAsValue(FixedToEditValue(value));
}
