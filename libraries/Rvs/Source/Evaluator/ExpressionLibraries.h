#pragma once
// Function libraries of the expression language: the base class that turns five virtual
// operations into the library interface, and the general-purpose libraries. None of them
// reaches files, processes, the network or the environment: formulas come from files and
// users.

#include "Expressions.h"

class TExpressionLibrary : public IExpressionLibrary {
 public:
  QString Name;
  QString Description;
  QString Vendor;

  int Count() { return GetCount(); }

  // The five operations a library provides.
  int GetCount() override = 0;
  virtual QString Get_Items(int index) = 0;
  void SetContext(void*) override {}
  bool CheckArguments(int index, const TExpressionArguments* arguments) override = 0;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override = 0;

  // The library interface over them.
  bool Contains(const QString& name, int& index) override;
  Variant Evaluate(int index) override { return Evaluate(index, nullptr); }
  QString GetName(int index) override { return Get_Items(index); }
};

// A table-driven library: names in index order.
class TNamedExpressionLibrary : public TExpressionLibrary {
 public:
  int GetCount() override { return int(fNames.size()); }
  QString Get_Items(int index) override;

 protected:
  explicit TNamedExpressionLibrary(std::initializer_list<const char*> names);

 private:
  std::vector<QString> fNames;
};

// Int, Frac, SQRT, Abs, Sin, Cos, Tan, Atn, Exp, Ln, Round, Min, Max, Float.
class TMathLibrary : public TNamedExpressionLibrary {
 public:
  explicit TMathLibrary(const FormatSettings& settings = FormatSettings::Invariant());
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;

 private:
  FormatSettings fSettings;
};

// True, False, Date, Pi, Null, Time.
class TConstantLibrary : public TNamedExpressionLibrary {
 public:
  TConstantLibrary();
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;
};

// Trim, Len, Upper, Lower, Proper, Copy, Delete, Pos, Str, FormatFloat, FormatCurr,
// FormatDateTime. Numbers and dates are written with `settings`.
class TStringLibrary : public TNamedExpressionLibrary {
 public:
  explicit TStringLibrary(const FormatSettings& settings = FormatSettings::Invariant());
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;

 private:
  FormatSettings fSettings;
};

// Year, Month, Day, DMY, YMD, Now, Today, Yesterday, Tomorrow.
class TDateTimeLibrary : public TNamedExpressionLibrary {
 public:
  TDateTimeLibrary();
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;
};

// NOT, IIF, NVL.
class TGeneralLibrary : public TNamedExpressionLibrary {
 public:
  TGeneralLibrary();
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;
};

// Start-up: registers the decimal variant kind and then the general, mathematics,
// constant, string and date-time libraries, in that order (the first library that knows
// a name wins). Later calls do nothing.
void RegisterStandardExpressionLibraries(
    const FormatSettings& settings = FormatSettings::Invariant());

// The classic pattern formatting of a number: up to three sections "positive;negative;zero",
// "0" and "#" digit places, "." the decimal point, "," thousands grouping, "E+00"/"E-00"
// exponents, quoted literals. Rounding is half away from zero.
QString FormatFloatPattern(const QString& format, double value, const FormatSettings& settings);
