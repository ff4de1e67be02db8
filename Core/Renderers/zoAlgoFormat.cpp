/*
 * Picks the status picture of algorithmic orders and of their iterations by the first letter in
 * the cell's key column. Each override deals with its own letters first and passes the others, an
 * empty status included, to the ordinary order renderer; the inherited Render then draws the
 * chosen image.
 */
#include "Core/Renderers/zoAlgoFormat.h"

#include "Core/Renderers/zoRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

constexpr int kAlgoActiveImage = 5;
constexpr int kAlgoLimitedImage = 26;

// The first letter of the cell's status, or 0 when there is none.
char16_t StatusLetter(TRvsColumn* column, TRvsRecord* row) {
  TRvsColumn* key = CellKeyColumn(column);
  if (!row || !key)
    return 0;
  const Variant value = row->GetDataC(key);
  if (value.IsNull())
    return 0;
  const QString text = value.AsString();
  return text.isEmpty() ? char16_t(0) : text.at(0).unicode();
}

} // namespace

int TAlgoOrderStatusRenderer::GetImageIndex(TRvsColumn* column, TRvsRecord* row) {
  switch (StatusLetter(column, row)) {
  case u'I':
    return kAlgoActiveImage;
  case u'L':
    return kAlgoLimitedImage;
  default:
    return TOrderStatusRenderer::GetImageIndex(column, row);
  }
}

int TAlgoIterStatusRenderer::GetImageIndex(TRvsColumn* column, TRvsRecord* row) {
  // The letter sets differ: "I" goes on to the order renderer here, as "P" does in the class
  // above.
  switch (StatusLetter(column, row)) {
  case u'L':
    return kAlgoLimitedImage;
  case u'P':
    return kAlgoActiveImage;
  default:
    return TOrderStatusRenderer::GetImageIndex(column, row);
  }
}

void RegisterAlgoRenderers() {
  RegisterRenderer(QStringLiteral("AlgoOrderStatus"), MakeInterface<TAlgoOrderStatusRenderer>());
  RegisterRenderer(QStringLiteral("AlgoIterationStatus"), MakeInterface<TAlgoIterStatusRenderer>());
}
