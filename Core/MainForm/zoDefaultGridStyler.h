#pragma once
// TDefaultGridStyler gives a grid of a dialog or pop-up form the look of the table windows:
// the main window's browse colour scheme. A form creates it for its grid in its creation
// handler and keeps the reference in a field; the look holds as long as that reference. The
// last reference's release destroys the object, and with it the styler, which lets go of the
// grid (later changes of the scheme no longer reach it).
//
// The grid must outlive the reference (the form releases the field before its grid goes); the
// scheme may go first, the styler then forgets it.

#include "Platform/Rtl/Variant.h"

#include <memory>

class TCustomVornGrid;
class TTarvoGridScheme;
class TTarvoGridStyler;
class TVornGridStyleTarget;

class TDefaultGridStyler : public IInterface {
 public:
  // `browseScheme`: the main window's browse scheme (null: the styler's own defaults).
  TDefaultGridStyler(TCustomVornGrid& grid, TTarvoGridScheme* browseScheme);
  ~TDefaultGridStyler() override;
  TDefaultGridStyler(const TDefaultGridStyler&) = delete;
  TDefaultGridStyler& operator=(const TDefaultGridStyler&) = delete;

  // The reference a form keeps.
  static InterfacePtr<IInterface> Create(TCustomVornGrid& grid, TTarvoGridScheme* browseScheme);

  TTarvoGridStyler& Styler() const { return *fStyler; }

 private:
  std::unique_ptr<TVornGridStyleTarget> fTarget;
  std::unique_ptr<TTarvoGridStyler> fStyler;
};
