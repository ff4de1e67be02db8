/*
 * Builds the on-screen grid over a data grid that reads the view's vertical scroll bar; until the
 * constructor body sets fView, that grid reports a bar width of 0.
 */
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QScrollBar>

namespace {

// The data grid that knows its view's vertical scroll bar.
class TShownRvsGrid : public TCustomRvsGrid {
 public:
  int VerticalScrollBarWidth() const override {
    const QScrollBar* bar = fView != nullptr ? fView->verticalScrollBar() : nullptr;
    return bar != nullptr && bar->isVisible() ? bar->width() : 0;
  }
  QAbstractScrollArea* fView = nullptr;
};

} // namespace

TRvsGrid::TRvsGrid(QWidget* parent)
    : TTarvoGridPresentation(parent, std::make_unique<TShownRvsGrid>()) {
  static_cast<TShownRvsGrid&>(Grid()).fView = this;
}
