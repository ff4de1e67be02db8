#pragma once
// Parameter macros and confirmation placeholders of the main window's transaction requests.
//
// A value of an enabled parameter is a macro when it begins with "%": "%NAME" stands for the
// value of the main window's firm filter when that filter is enabled and named NAME exactly;
// "%%NAME" stands for the value of the parameter NAME of another list (as a rule the main
// window's global parameters). A parameter may hold several candidates in its value list; the
// first one that resolves wins.

#include "Platform/Rtl/FormatSettings.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QString>

#include <functional>

class TRvsParam;
class TRvsParams;

struct TParamMacroContext {
  // The main window's firm filter; null when the window has none.
  const TRvsParam* FirmFilter = nullptr;
  // The desktop manager is loading a desktop: a firm macro that does not match stays as its
  // own text, so that the window keeps it for the time the filter is known.
  bool LoadingDesktop = false;
  // Asked for a parameter no candidate resolved; true when it resolved it. May be empty.
  std::function<bool(TRvsParam* param)> ResolveCustomMacro;
};

// Resolves the macros of `params` in place, from the last parameter to the first; a
// parameter nothing resolves is deleted. `globals` may be null.
void ResolveParamMacros(TRvsParams& params, const TRvsParams* globals,
                        const TParamMacroContext& context);

// Prepares a context's parameters against the global ones: the context's market (the
// current one when the context names none) puts its suffix into the global "MARKETID",
// then the context's macros are resolved against the globals.
void MergeContext(TRvsParams& contextParams, TRvsMarketType contextMarket,
                  TRvsMarketType currentMarket, TRvsParams& globals,
                  const TParamMacroContext& context);

// `text` with every "<NAME>" (letter case ignored) of a parameter of `params` replaced by
// that parameter's value as text. The text is read once from left to right: a substituted
// value is never searched again, so a value that itself holds "<OTHER>" shows as typed.
QString FillPlaceholders(const QString& text, const TRvsParams& params,
                         const FormatSettings& format = FormatSettings::Invariant());
