/*
 * Checks how macro text in parameter values is turned into real values, and how named placeholders
 * in a message text are filled. The macro tests build a parameter list, let ResolveParamMacros or
 * MergeContext change it in place, and then read it back, so each case needs its own fresh list. A
 * value that cannot be resolved costs the parameter its place in the list, and valueOf turns that
 * absence into a marker string, so kept, replaced and removed parameters can be compared the same
 * way. FillPlaceholders is tested apart from this: it returns a new text.
 */
#include "Core/MainForm/zoBaseMainFormMacros.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A parameter with the candidates in its value list (one candidate: the plain value).
TRvsParam* addParam(TRvsParams& params, const QString& name, const QStringList& candidates) {
  TRvsParam* param = params.Add();
  param->SetName(name);
  if (candidates.size() == 1) {
    param->SetValue(candidates.front());
    return param;
  }
  // With several candidates only the item list is filled and SetValue is not called on the
  // parameter itself, so a value read later comes from the resolver's choice.
  for (const QString& candidate : candidates)
    param->Items()->Add()->SetValue(candidate);
  return param;
}

QString valueOf(const TRvsParams& params, const QString& name) {
  const TRvsParam* param = params.Find(name);
  return param ? VarToStr(param->Value()) : QStringLiteral("<deleted>");
}

struct TMacroCase {
  const char* Title;
  QStringList Candidates;
  bool FilterEnabled;
  bool Loading;
  QString Expected; // "<deleted>" when the parameter is gone
};

TEST(ParamMacros, CandidatesResolveInOrder) {
  // Candidates are tried from the left and the first that resolves wins. With the filter off,
  // "%FIRMID" yields nothing and "MB0001" is taken; with it on, the filter's own "MC0002" wins and
  // the plain value is never reached. When no candidate is left, the parameter goes.
  const TMacroCase cases[] = {
      {"firm macro then plain value, filter off", {"%FIRMID", "MB0001"}, false, false, "MB0001"},
      {"firm macro matching the enabled filter", {"%FIRMID", "MB0001"}, true, false, "MC0002"},
      {"firm macro names the filter in other case", {"%firmid"}, true, false, "<deleted>"},
      {"firm macro kept as text while a desktop loads", {"%FIRMID"}, false, true, "%FIRMID"},
      {"global macro copies the global value", {"%%BOARD"}, false, false, "CETS"},
      {"global macro naming a missing global", {"%%NOSUCH"}, false, false, "<deleted>"},
      {"missing global, then plain value", {"%%NOSUCH", "TOM"}, false, false, "TOM"},
      {"plain single value stays", {"USD000UTSTOM"}, false, false, "USD000UTSTOM"},
      {"empty value stays", {""}, false, false, ""},
  };
  TRvsParams globals;
  globals.Add(QStringLiteral("BOARD"), QStringLiteral("CETS"));
  for (const TMacroCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TRvsParams filterHolder;
    TRvsParam* filter = filterHolder.Add(QStringLiteral("FIRMID"), QStringLiteral("MC0002"));
    // The filter is in the context for every case; only its enabled flag decides whether the macro
    // may use it.
    filter->SetEnabled(c.FilterEnabled);
    TParamMacroContext context;
    context.FirmFilter = filter;
    context.LoadingDesktop = c.Loading;
    TRvsParams params;
    addParam(params, QStringLiteral("P"), c.Candidates);
    ResolveParamMacros(params, &globals, context);
    EXPECT_EQ(valueOf(params, QStringLiteral("P")), c.Expected);
  }
}

TEST(ParamMacros, PlainFirstCandidateKeepsTheWholeList) {
  TRvsParams params;
  TRvsParam* param = addParam(params, QStringLiteral("SECCODE"), {"A", "%FIRMID", "B"});
  ResolveParamMacros(params, nullptr, {});
  // Asserted before param is used again, because the pointer is of use only while the parameter is
  // still in the list.
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(param->Items()->Count(), 3);
}

TEST(ParamMacros, DisabledParametersAreLeftAloneAndDeletionKeepsTheOthers) {
  TRvsParams params;
  // Without globals no "%%" macro can resolve, so A, C and E go from the start, middle and end of
  // the list, while the disabled B keeps its macro text.
  addParam(params, QStringLiteral("A"), {"%%GONE"});
  addParam(params, QStringLiteral("B"), {"%%GONE"})->SetEnabled(false);
  addParam(params, QStringLiteral("C"), {"%%GONE"});
  addParam(params, QStringLiteral("D"), {"kept"});
  addParam(params, QStringLiteral("E"), {"%%GONE"});
  ResolveParamMacros(params, nullptr, {});
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.Items(0)->Name(), QStringLiteral("B"));
  EXPECT_EQ(VarToStr(params.Items(0)->Value()), QStringLiteral("%%GONE"));
  EXPECT_EQ(params.Items(1)->Name(), QStringLiteral("D"));
}

TEST(ParamMacros, CustomResolverIsAskedBeforeDeleting) {
  TRvsParams params;
  addParam(params, QStringLiteral("ACCOUNT"), {"%TRDACCID"});
  addParam(params, QStringLiteral("OTHER"), {"%CLIENT"});
  QStringList asked;
  TParamMacroContext context;
  // Returning true means the resolver has set the value itself; false lets the parameter be
  // deleted.
  context.ResolveCustomMacro = [&](TRvsParam* param) {
    asked << param->Name();
    if (param->Name() != QStringLiteral("ACCOUNT"))
      return false;
    param->SetValue(QStringLiteral("L01+00000F00"));
    return true;
  };
  ResolveParamMacros(params, nullptr, context);
  // OTHER was added last but is asked first: the list is walked from the end, so a deletion does
  // not shift the parameters still to be visited.
  EXPECT_EQ(asked, (QStringList{"OTHER", "ACCOUNT"}));
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(valueOf(params, QStringLiteral("ACCOUNT")), QStringLiteral("L01+00000F00"));
}

TEST(ParamMacros, MergeContextPutsTheMarketSuffixBeforeResolving) {
  const struct {
    TRvsMarketType Context;
    TRvsMarketType Current;
    const char* Expected;
  } cases[] = {
      {mktAnything, mktGko, "GKO"}, {mktNone, mktDeposits, "DEPZ"}, {mktDeposits, mktGko, "DEPZ"},
      {mktCurrency, mktGko, "???"}, {mktAnything, mktAnything, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Context));
    // Globals start empty, so MARKETID must be stored before the macros are resolved, or MARKET
    // would be deleted. In the last case the stored suffix is empty, yet the parameter stays with
    // an empty value.
    TRvsParams globals;
    TRvsParams params;
    addParam(params, QStringLiteral("MARKET"), {"%%MARKETID"});
    MergeContext(params, c.Context, c.Current, globals, {});
    EXPECT_EQ(VarToStr(globals.Get(QStringLiteral("MARKETID"))), QString::fromUtf8(c.Expected));
    EXPECT_EQ(valueOf(params, QStringLiteral("MARKET")), QString::fromUtf8(c.Expected));
  }
}

TEST(Placeholders, FilledCaseInsensitivelyAtEveryOccurrence) {
  TRvsParams params;
  // The comment comes first: a text substituted parameter by parameter would fill the
  // placeholder its value carries with the quantity.
  params.Add(QStringLiteral("COMMENT"), QStringLiteral("see <QUANTITY>"));
  params.Add(QStringLiteral("QUANTITY"), 10);
  params.Add(QStringLiteral("SecCode"), QStringLiteral("USD000UTSTOM"));
  // In "<<QUANTITY>" the first bracket is plain text and only the inner name is replaced, giving
  // "<10"; a name without its closing bracket is left as it is.
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"Buy <quantity> lots of <SECCODE>, <Quantity> in all?",
       "Buy 10 lots of USD000UTSTOM, 10 in all?"},
      {"Unknown <PRICE> stays", "Unknown <PRICE> stays"},
      {"A value is shown as typed: <COMMENT>", "A value is shown as typed: see <QUANTITY>"},
      {"<<QUANTITY> and <QUANTITY", "<10 and <QUANTITY"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.Text), params), QString::fromUtf8(c.Expected))
        << c.Text;
}

} // namespace
