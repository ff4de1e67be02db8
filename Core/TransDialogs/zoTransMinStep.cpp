/*
 * Tests whether a price lies a whole number of steps from a base, and asks the user whether to go
 * on when it does not. The test works on scaled integers, so the remainder is exact.
 */
#include "Core/TransDialogs/zoTransMinStep.h"

#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

// `value` x 10^decimals as a whole number, ties to even.
int64_t Scaled(const TFixed& value, int decimals) {
  return RescaleFixed(value, int16_t(decimals), rmHalfEven).Value;
}

} // namespace

bool PriceOnMinStep(const TFixed& price, const TFixed& incrementBase, const TFixed& step,
                    int decimals) {
  if (decimals < 0 || decimals > 15)
    return true;
  const int64_t a = Scaled(price, decimals) - Scaled(incrementBase, decimals);
  // The exact step, scaled and rounded as the price is (0.025 at 2 decimals is 2).
  const int64_t s = Scaled(step, decimals);
  // A step that rounds to zero, such as 0.004 at 2 decimals, lets any price pass; the remainder
  // below would divide by zero.
  if (s == 0)
    return true;
  // Price 10.07, base 10.00 and step 0.05 at 2 decimals give a = 7 and s = 5: remainder 2, off the
  // step.
  return a % s == 0;
}

bool CheckMinStep(QObject* popupParent, const TFixed& price, const TFixed& incrementBase,
                  const TFixed& step, int decimals) {
  if (PriceOnMinStep(price, incrementBase, step, decimals))
    return true;
  const QString question = Translator().Translate(
      u"Consts", u"MinStepMismatchM",
      QStringLiteral("Enter an order with the price, not a multiple of min. price step?"));
  const QString text = Format(
      Translator().Translate(u"Consts", u"MinStepMismatchT",
                             QStringLiteral("The value must be a multiple of the minimum price "
                                            "change step: %s")),
      FixedToStr(RescaleFixed(step, int16_t(decimals), rmHalfUp)));
  // Any answer other than Yes refuses the price.
  return ShowTaskDialog(popupParent, question, zoConfirmation, {mrYes, mrNo}, 0, mrNo, nullptr,
                        text) == mrYes;
}
