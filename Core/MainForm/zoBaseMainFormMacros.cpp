/*
 * Replaces "%" macros in parameter values and "<NAME>" marks in text. ResolveParamMacros walks a
 * list backwards, tries each parameter's candidates in order, then the context's custom hook, and
 * deletes what stays unresolved. MergeContext writes the market suffix into the globals before it
 * resolves, so a "%%MARKETID" in the context already finds it. FillPlaceholders shares nothing
 * with the macros and leaves its input unchanged.
 */
#include "Core/MainForm/zoBaseMainFormMacros.h"

#include "Base/zoUtils.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <vector>

namespace {

// A candidate's text; values of other kinds are never macros.
bool macroText(const Variant& value, QString& text) {
  if (!VarIsStr(value))
    return false;
  text = VarToStr(value);
  return text.startsWith(u'%');
}

enum class TOutcome { Unresolved, Keep, Set };

// Decides one candidate: Keep leaves the parameter as it is, Set replaces its value with
// `result`.
TOutcome resolveCandidate(const Variant& candidate, bool first, const TRvsParams* globals,
                          const TParamMacroContext& context, Variant& result) {
  QString text;
  if (!macroText(candidate, text)) {
    // A plain value in first place ends the search without SetValue, so the parameter keeps its
    // value list. Further down, a plain value serves as the fallback: "%FIRM" then "ABC" gives
    // "ABC" when the filter does not match and no desktop is loading.
    if (first)
      return TOutcome::Keep;
    result = candidate;
    return TOutcome::Set;
  }
  // This test must come before the filter's, since "%%X" also begins with "%" and would be
  // compared as "%X". The global's value is taken as it stands, even when it looks like a macro
  // itself.
  if (text.startsWith(QStringLiteral("%%"))) {
    const TRvsParam* global = globals ? globals->Find(text.mid(2)) : nullptr;
    if (!global)
      return TOutcome::Unresolved;
    result = global->Value();
    return TOutcome::Set;
  }
  const TRvsParam* filter = context.FirmFilter;
  if (filter && filter->Enabled() && filter->Name() == QStringView(text).mid(1)) {
    result = filter->Value();
    return TOutcome::Set;
  }
  // This ends the search as well: later candidates and the custom hook are not tried while a
  // desktop loads.
  if (context.LoadingDesktop) {
    result = text;
    return TOutcome::Set;
  }
  return TOutcome::Unresolved;
}

bool resolveParam(TRvsParam* param, const TRvsParams* globals, const TParamMacroContext& context) {
  // The candidates are copied first: setting the value empties the list they come from.
  std::vector<Variant> candidates;
  if (param->Items()->Count() > 0) {
    for (int i = 0; i < param->Items()->Count(); ++i)
      candidates.push_back(param->Items()->Items(i)->Value());
  } else {
    candidates.push_back(param->Value());
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    Variant result;
    switch (resolveCandidate(candidates[i], i == 0, globals, context, result)) {
    case TOutcome::Keep:
      return true;
    case TOutcome::Set:
      param->SetValue(result);
      return true;
    case TOutcome::Unresolved:
      break;
    }
  }
  return false;
}

} // namespace

void ResolveParamMacros(TRvsParams& params, const TRvsParams* globals,
                        const TParamMacroContext& context) {
  // Going backwards keeps the index valid, because a deletion moves only parameters already
  // visited. Disabled parameters stay in the list with their macros untouched.
  for (int i = params.Count() - 1; i >= 0; --i) {
    TRvsParam* param = params.Items(i);
    if (!param->Enabled())
      continue;
    if (resolveParam(param, globals, context))
      continue;
    if (context.ResolveCustomMacro && context.ResolveCustomMacro(param))
      continue;
    params.TRvsCollection::Delete(i);
  }
}

void MergeContext(TRvsParams& contextParams, TRvsMarketType contextMarket,
                  TRvsMarketType currentMarket, TRvsParams& globals,
                  const TParamMacroContext& context) {
  const TRvsMarketType market =
      contextMarket == mktAnything || contextMarket == mktNone ? currentMarket : contextMarket;
  globals.Put(QStringLiteral("MARKETID"), MarketSuffix(market));
  ResolveParamMacros(contextParams, &globals, context);
}

QString FillPlaceholders(const QString& text, const TRvsParams& params,
                         const FormatSettings& format) {
  QString result;
  result.reserve(text.size());
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(u'<', at);
    if (open < 0)
      break;
    // In "a<<PRICE>b" the first "<" is at 1 and ">" at 8, so inner becomes 2: "a<" is copied,
    // "PRICE" is looked up and reading goes on at 9. Inner is never before open, as open itself is
    // a "<". An unknown name is copied with its brackets.
    const qsizetype close = text.indexOf(u'>', open + 1);
    if (close < 0)
      break;
    // A "<" inside the name starts the next candidate: "<<PRICE>" keeps its first "<".
    const qsizetype inner = text.lastIndexOf(u'<', close);
    result += QStringView(text).mid(at, inner - at);
    const TRvsParam* param = params.Find(text.mid(inner + 1, close - inner - 1));
    if (param)
      result += VarToStr(param->Value(), format);
    else
      result += QStringView(text).mid(inner, close - inner + 1);
    at = close + 1;
  }
  result += QStringView(text).mid(at);
  return result;
}
