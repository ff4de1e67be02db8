// The default grid styler on a headless data grid: the browse scheme's look while the
// reference is held, nothing of the scheme once it is released, and a scheme that goes
// first.

#include "Core/MainForm/zoDefaultGridStyler.h"

#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

constexpr TAlphaColor kBlue = 0xFF0000FFu;
constexpr TAlphaColor kRed = 0xFFFF0000u;
constexpr TAlphaColor kGreen = 0xFF00FF00u;

struct DefaultGridStylerTest : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  TCustomRvsGrid grid;
  DefaultGridStylerTest() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&presentation);
  }
};

TEST_F(DefaultGridStylerTest, TheSchemesLookHoldsWhileTheReferenceIsKept) {
  TTarvoGridScheme scheme;
  scheme.Styles().SetColor(kBlue);
  scheme.Styles().Current().SetBackColor(kRed);
  const TAlphaColor before = grid.Color();
  InterfacePtr<IInterface> styling = TDefaultGridStyler::Create(grid, &scheme);
  EXPECT_EQ(grid.Color(), kBlue);
  EXPECT_EQ(grid.Colors().SelectionBack(), kRed);
  // The scheme's changes follow while the form keeps the reference.
  scheme.Styles().Current().SetBackColor(kGreen);
  EXPECT_EQ(grid.Colors().SelectionBack(), kGreen);
  // A second reference keeps it alive; the last one detaches.
  InterfacePtr<IInterface> copy = styling;
  styling = nullptr;
  scheme.Styles().SetColor(kRed);
  EXPECT_EQ(grid.Color(), kRed);
  copy = nullptr;
  scheme.Styles().SetColor(kGreen);
  scheme.Styles().Current().SetBackColor(kBlue);
  EXPECT_EQ(grid.Color(), kRed);
  EXPECT_EQ(grid.Colors().SelectionBack(), kGreen);
  EXPECT_NE(before, kRed);
}

TEST_F(DefaultGridStylerTest, ASchemeThatGoesFirstIsForgotten) {
  auto scheme = std::make_unique<TTarvoGridScheme>();
  scheme->Styles().SetColor(kBlue);
  InterfacePtr<IInterface> styling = TDefaultGridStyler::Create(grid, scheme.get());
  EXPECT_EQ(grid.Color(), kBlue);
  scheme.reset();
  auto* styler = dynamic_cast<TDefaultGridStyler*>(styling.get());
  ASSERT_NE(styler, nullptr);
  EXPECT_EQ(styler->Styler().Scheme(), nullptr);
  styling = nullptr;
}

} // namespace
