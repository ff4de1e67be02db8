// Grid colour schemes: the four pairs' defaults, copying, customisation, resolution against a
// scheme, and the styler's look on a grid that may go away first.

#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kGreen = 0xFF00FF00;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TTarvoColorValues kBoth = Bit(tcvBackColor) | Bit(tcvForeColor);

// A grid that records every look it is given.
class FakeGrid : public TComponent, public ITarvoGridStyleTarget {
 public:
  explicit FakeGrid(TComponent* owner = nullptr) : TComponent(owner) {}
  void ReloadPresentation() override { ++Reloads; }
  void ApplyGridLook(const TTarvoGridLook& look) override { Looks.push_back(look); }
  std::vector<TTarvoGridLook> Looks;
  int Reloads = 0;
};

TTarvoGridLook DefaultLook() {
  TTarvoGridLook look;
  look.HeaderColor = 0xFFD3D3D3;
  look.FixedCellBack = 0xFFD3D3D3;
  look.FocusCellBack = 0xFF5DA9F2;
  look.FocusCellText = 0xFF000000;
  look.SelectionBack = 0xFFAAD5FF;
  look.SelectionText = 0xFF000000;
  return look;
}

TEST(TarvoGridStyles, PairsStartAtTheirDefaults) {
  TTarvoGridStyles styles;
  struct Expected {
    const char* name;
    const TTarvoGridColors* pair;
    TTarvoColorValues available;
    TAlphaColor back;
    TAlphaColor fore;
  };
  const std::vector<Expected> expected = {
      {"Fixed", &styles.Fixed(), Bit(tcvBackColor), 0xFFD3D3D3, 0xFFA9A9A9},
      {"Focus", &styles.Focus(), kBoth, 0xFF5DA9F2, 0xFF000000},
      {"Title", &styles.Title(), Bit(tcvForeColor), 0xFFD3D3D3, 0xFF000000},
      {"Current", &styles.Current(), kBoth, 0xFFAAD5FF, 0xFF000000},
  };
  const auto sets = styles.ColorSets();
  ASSERT_EQ(sets.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(sets[i].first, QString::fromLatin1(e.name));
    EXPECT_EQ(sets[i].second, e.pair);
    EXPECT_EQ(e.pair->Available(), e.available);
    EXPECT_EQ(e.pair->Specified(), 0);
    EXPECT_EQ(e.pair->BackColor(), e.back);
    EXPECT_EQ(e.pair->ForeColor(), e.fore);
    EXPECT_EQ(e.pair->ResolvedBackColor(), e.back);
  }
  EXPECT_FALSE(styles.Customized());

  // A pair's change is a change of the set; a customised pair customises the set.
  int changes = 0;
  styles.OnChange = [&changes](TTarvoCustomStyles&) { ++changes; };
  styles.Focus().SetValue(tcvBackColor, kRed);
  EXPECT_EQ(changes, 2) << "colour and specified each report";
  EXPECT_TRUE(styles.Customized());
  // Title has no background to set.
  styles.Title().SetValue(tcvBackColor, kRed);
  EXPECT_EQ(styles.Title().BackColor(), 0xFFD3D3D3u);

  // Reset is one change and brings every pair back.
  changes = 0;
  styles.Reset();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(styles.Customized());
  EXPECT_EQ(styles.Focus().BackColor(), 0xFF5DA9F2u);
}

TEST(TarvoGridStyles, AssignCopiesThePairsInOneChange) {
  TTarvoGridStyles source;
  source.SetColor(kBlue);
  source.Current().SetValue(tcvForeColor, kGreen);
  source.Fixed().SetValue(tcvBackColor, kRed);

  TTarvoGridStyles dest;
  int changes = 0;
  dest.OnChange = [&changes](TTarvoCustomStyles&) { ++changes; };
  dest.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(dest.Color(), kBlue);
  EXPECT_EQ(dest.Current().ForeColor(), kGreen);
  EXPECT_EQ(dest.Current().Specified(), Bit(tcvForeColor));
  EXPECT_EQ(dest.Fixed().BackColor(), kRed);
  EXPECT_EQ(dest.Focus().BackColor(), 0xFF5DA9F2u);

  // Into a set of another kind only the base part goes, and back again the pairs stay.
  TTarvoSimpleStyles simple;
  simple.Assign(source);
  EXPECT_EQ(simple.Color(), kBlue);
  TTarvoGridStyles fromSimple;
  fromSimple.Assign(simple);
  EXPECT_EQ(fromSimple.Color(), kBlue);
  EXPECT_EQ(fromSimple.Fixed().BackColor(), 0xFFD3D3D3u);
}

TEST(TarvoGridScheme, OwnsItsColoursAndSpecifiesThePairs) {
  TTarvoGridScheme scheme;
  const TTarvoGridStyles& styles = scheme.Styles();
  EXPECT_EQ(styles.Color(), 0xFFFFFFFFu);
  EXPECT_EQ(styles.Owns(), Bit(tsvColor) | Bit(tsvFont));
  EXPECT_EQ(styles.Fixed().Specified(), Bit(tcvBackColor));
  EXPECT_EQ(styles.Focus().Specified(), kBoth);
  EXPECT_EQ(styles.Title().Specified(), kBoth);
  EXPECT_EQ(styles.Current().Specified(), kBoth);
}

TEST(TarvoGridStyler, WithoutASchemeTheDefaultsGoOnTheGrid) {
  FakeGrid grid;
  TTarvoGridStyler styler;
  styler.SetTarget(&grid);
  ASSERT_EQ(grid.Looks.size(), 1u);
  EXPECT_EQ(grid.Looks.back(), DefaultLook());
  EXPECT_EQ(grid.Looks.back().SelectionBack, 0xFFAAD5FFu);
  EXPECT_EQ(grid.Looks.back().SelectionText, 0xFF000000u);
  EXPECT_EQ(grid.Reloads, 1);

  // A local change is one more look.
  styler.Styles().Current().SetValue(tcvBackColor, kRed);
  ASSERT_GE(grid.Looks.size(), 2u);
  EXPECT_EQ(grid.Looks.back().SelectionBack, kRed);
  styler.SetTarget(nullptr);
}

TEST(TarvoGridStyler, ASchemesCustomisedPairChangesOnlyItsColours) {
  TTarvoGridScheme plain;
  TTarvoGridScheme custom;
  custom.Styles().Focus().SetBackColor(kRed);
  custom.Styles().Focus().SetForeColor(kGreen);

  FakeGrid grid;
  TTarvoGridStyler styler;
  styler.SetTarget(&grid);
  styler.SetScheme(&plain);
  const TTarvoGridLook before = grid.Looks.back();
  EXPECT_EQ(before.Color, 0xFFFFFFFFu) << "the scheme's colour is inherited";

  grid.Looks.clear();
  styler.SetScheme(&custom);
  ASSERT_EQ(grid.Looks.size(), 1u) << "one look per change";
  TTarvoGridLook expected = before;
  expected.FocusCellBack = kRed;
  expected.FocusCellText = kGreen;
  EXPECT_EQ(grid.Looks.back(), expected);

  // A change of the scheme reaches the grid once; a pair of the styler's own wins.
  grid.Looks.clear();
  custom.Styles().Current().SetBackColor(kBlue);
  ASSERT_EQ(grid.Looks.size(), 1u);
  EXPECT_EQ(grid.Looks.back().SelectionBack, kBlue);
  styler.Styles().Current().SetValue(tcvBackColor, kGreen);
  EXPECT_EQ(grid.Looks.back().SelectionBack, kGreen);

  // Reset under a scheme starts from the scheme's pairs.
  styler.Styles().Reset();
  EXPECT_EQ(styler.Styles().Current().Specified(), 0);
  EXPECT_EQ(styler.Styles().Current().BackColor(), kBlue);
  EXPECT_EQ(styler.Styles().Focus().ForeColor(), kGreen);
  EXPECT_EQ(grid.Looks.back().SelectionBack, kBlue);
  styler.SetTarget(nullptr);
}

TEST(TarvoGridStyler, AGridThatGoesIsForgotten) {
  TTarvoGridScheme scheme;
  TTarvoGridStyler styler;
  styler.SetScheme(&scheme);
  auto grid = std::make_unique<FakeGrid>();
  styler.SetTarget(grid.get());
  EXPECT_EQ(styler.Target(), grid.get());
  grid.reset();
  EXPECT_EQ(styler.Target(), nullptr);
  // A later change of the scheme reaches no grid (the sanitizers watch that).
  scheme.Styles().Focus().SetBackColor(kRed);
  EXPECT_EQ(styler.Styles().Focus().ResolvedBackColor(), kRed);

  // Unbinding by hand stops the watch, so the grid's later end is nothing to the styler.
  FakeGrid second;
  styler.SetTarget(&second);
  styler.SetTarget(nullptr);
  const size_t looks = second.Looks.size();
  scheme.Styles().Focus().SetBackColor(kGreen);
  EXPECT_EQ(second.Looks.size(), looks);
}

TEST(TarvoGridStyler, OnARealGrid) {
  TCustomVornGrid grid;
  auto target = std::make_unique<TVornGridStyleTarget>(grid);
  TTarvoGridStyler styler;
  const TAlphaColor background = grid.Color();
  styler.SetTarget(target.get());
  // Without a scheme: the defaults, and the grid keeps its background.
  EXPECT_EQ(grid.Colors().SelectionBack(), 0xFFAAD5FFu);
  EXPECT_EQ(grid.Colors().SelectionText(), 0xFF000000u);
  EXPECT_EQ(grid.Colors().FocusCellText(), 0xFF000000u);
  EXPECT_EQ(grid.Header().Color(), 0xFFD3D3D3u);
  EXPECT_EQ(grid.Color(), background);

  TTarvoGridScheme plain;
  styler.SetScheme(&plain);
  EXPECT_EQ(grid.Color(), 0xFFFFFFFFu);
  std::array<TAlphaColor, TVornGridColors::kCount> before{};
  for (int i = 0; i < TVornGridColors::kCount; ++i)
    before[size_t(i)] = grid.Colors().Color(i);
  const TAlphaColor header = grid.Header().Color();

  TTarvoGridScheme custom;
  custom.Styles().Focus().SetBackColor(kRed);
  custom.Styles().Focus().SetForeColor(kGreen);
  styler.SetScheme(&custom);
  for (int i = 0; i < TVornGridColors::kCount; ++i) {
    SCOPED_TRACE(i);
    const TAlphaColor expected = i == 1 ? kRed : i == 2 ? kGreen : before[size_t(i)];
    EXPECT_EQ(grid.Colors().Color(i), expected);
  }
  EXPECT_EQ(grid.Header().Color(), header);

  // The grid's side goes (with the grid): the styler forgets it, and later changes of the
  // scheme leave the grid alone.
  target.reset();
  EXPECT_EQ(styler.Target(), nullptr);
  custom.Styles().Focus().SetBackColor(kBlue);
  EXPECT_EQ(grid.Colors().FocusCellBack(), kRed);
}

} // namespace
