#include "Core/TransDialogs/zoTransMinStep.h"

#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <cmath>

namespace {

// `value` x 10^decimals as a whole number, ties to even.
int64_t Scaled(const TFixed& value, int decimals) {
  return RescaleFixed(value, int16_t(decimals), rmHalfEven).Value;
}

} // namespace

bool PriceOnMinStep(const TFixed& price, const TFixed& incrementBase, double step, int decimals) {
  if (decimals < 0 || decimals > 15)
    return true;
  const int64_t a = Scaled(price, decimals) - Scaled(incrementBase, decimals);
  // The step comes from the security table as a double: scaled and rounded as the price is.
  const int64_t s = int64_t(std::nearbyint(step * std::pow(10.0, decimals)));
  if (s == 0)
    return true;
  return a % s == 0;
}

bool CheckMinStep(QObject* popupParent, const TFixed& price, const TFixed& incrementBase,
                  double step, int decimals) {
  if (PriceOnMinStep(price, incrementBase, step, decimals))
    return true;
  const QString question = Translator().Translate(
      u"Consts", u"MinStepMismatchM",
      QStringLiteral("Enter an order with the price, not a multiple of min. price step?"));
  const QString text = Format(
      Translator().Translate(u"Consts", u"MinStepMismatchT",
                             QStringLiteral("The value must be a multiple of the minimum price "
                                            "change step: %s")),
      QString::number(step, 'f', decimals));
  return ShowTaskDialog(popupParent, question, zoConfirmation, {mrYes, mrNo}, 0, mrNo, nullptr,
                        text) == mrYes;
}
