#pragma once
// The minimum price step check of the trading-engine dialogs: a price off the security's step
// is entered only when the user confirms it.

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

class QObject;

// Whether `price` lies on the grid of `step` counted from `incrementBase` (the edit's
// increment base), both scaled to `decimals` (the security's) and rounded to the nearest
// whole number, ties to even. Decimals outside 0 to 15, and a step that rounds to zero at
// them (no grid to lie on), pass.
bool PriceOnMinStep(const TFixed& price, const TFixed& incrementBase, const TFixed& step,
                    int decimals);

// PriceOnMinStep, else the Yes/No question "MinStepMismatchM" with the step in
// "MinStepMismatchT"; true when the price is on the step or the user answered Yes.
bool CheckMinStep(QObject* popupParent, const TFixed& price, const TFixed& incrementBase,
                  const TFixed& step, int decimals);
