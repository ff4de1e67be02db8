#include "Core/MainForm/zoDefaultGridStyler.h"

#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

TDefaultGridStyler::TDefaultGridStyler(TCustomVornGrid& grid, TTarvoGridScheme* browseScheme)
    : fTarget(std::make_unique<TVornGridStyleTarget>(grid)),
      fStyler(std::make_unique<TTarvoGridStyler>()) {
  fStyler->SetScheme(browseScheme);
  fStyler->SetTarget(fTarget.get());
}

TDefaultGridStyler::~TDefaultGridStyler() {
  // The styler lets go of the grid before the grid's side of the binding goes.
  fStyler->SetTarget(nullptr);
  fStyler.reset();
  fTarget.reset();
}

InterfacePtr<IInterface> TDefaultGridStyler::Create(TCustomVornGrid& grid,
                                                    TTarvoGridScheme* browseScheme) {
  return InterfacePtr<IInterface>(new TDefaultGridStyler(grid, browseScheme));
}
