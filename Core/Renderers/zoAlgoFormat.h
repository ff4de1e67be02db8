#pragma once
// The status pictures of algorithmic orders ("AlgoOrderStatus") and of their iterations
// ("AlgoIterationStatus"): the order-status pictures, with the letters that mean something
// else for these tables mapped first.

#include "Core/Renderers/kqRvsFormat.h"

class TAlgoOrderStatusRenderer : public TOrderStatusRenderer {
 public:
  // "I" active (5), "L" limited (26); other letters as an ordinary order.
  int GetImageIndex(TRvsColumn* column, TRvsRecord* row) override;
};

class TAlgoIterStatusRenderer : public TOrderStatusRenderer {
 public:
  // "L" limited (26), "P" pending (5); other letters as an ordinary order.
  int GetImageIndex(TRvsColumn* column, TRvsRecord* row) override;
};

// Registers one renderer of each kind under its name. Start-up.
void RegisterAlgoRenderers();
