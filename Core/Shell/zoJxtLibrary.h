#pragma once
// The expression functions that know the trading system: look-ups into other tables, the
// security of the current row, the trading system's date and time, type names of firms and
// users, differences and percentage changes, and a few conversions.
//
// The evaluator hands the row being evaluated as the context before each evaluation. Every
// function answers empty (the unassigned variant) for missing rows, tables, columns or
// unusable arguments instead of raising; only ToFixed raises on non-numeric input.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

#include <QString>

class TAccessManager;
class TRvsRecord;
class TRvsStore;
class TRvsTable;

// What the functions need of the session facade.
class IJxtLibraryHost {
 public:
  // The trading system's current date and time.
  virtual TDateTime SystemDateTime() const = 0;
  // The table of that name, loaded when needed; null when the sessions cannot supply it.
  virtual TRvsTable* NeedRvsTable(const QString& name) = 0;
  // The securities row of the market model for a board and code; null when unknown.
  virtual TRvsRecord* FindSecurity(const QString& board, const QString& code) = 0;
  // The access manager that names firm kinds and user roles; null without one.
  virtual const TAccessManager* AccessManager() const = 0;

 protected:
  ~IJxtLibraryHost() = default;
};

enum TJxtFunction : int {
  jfLookup,
  jfFirmTypeToStr,
  jfUserTypeToStr,
  jfToValue,
  jfToValuePct,
  jfKqDate,
  jfKqTime,
  jfExists,
  jfGetIfExists,
  jfLookupSecs,
  jfDateDiff,
  jfStrToIntDef,
  jfToFixed,
  jfSystemDate,
  jfSystemTime,
  jfToYesNo,
  jfSecondsBetween,
  jfDaysBetween,
};
inline constexpr int kJxtFunctionCount = jfDaysBetween + 1;

class TJxtLibrary : public TExpressionLibrary {
 public:
  explicit TJxtLibrary(IJxtLibraryHost* aManager);

  // The store four-argument look-ups search; a different store forgets the rows below.
  TRvsStore* Store() const { return fStore; }
  void SetStore(TRvsStore* store);

  int GetCount() override { return kJxtFunctionCount; }
  QString Get_Items(int index) override;
  // A null row forgets the rows kept for LookupSecs as well.
  void SetContext(void* context) override;
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;

  // How many times LookupSecs searched the market model.
  int SecuritySearches() const { return fSecuritySearches; }

 private:
  Variant Lookup(const TExpressionArguments& arguments);
  Variant LookupThree(const QString& tableName, const QString& keyField,
                      const QString& resultField);
  Variant LookupSecs(const QString& field);

  IJxtLibraryHost* fManager;
  TRvsStore* fStore = nullptr;
  TRvsRecord* fRecord = nullptr;
  TRvsRecord* fCacheRecord = nullptr;
  TRvsRecord* fSecRecord = nullptr;
  int fSecuritySearches = 0;
  bool fEvaluated = false;
};

// Registers the library with the expression evaluator (once per library object).
void RegisterJxtLibrary(const InterfacePtr<TJxtLibrary>& library);

class TUlsoManager;

// The session facade as the functions' host. Tables come from the facade's sessions as far
// as they are in the store already (a name of an unknown session supplies none).
class TUlsoJxtLibraryHost : public IJxtLibraryHost {
 public:
  TUlsoJxtLibraryHost(TUlsoManager* manager, const TAccessManager* access)
      : fManager(manager), fAccess(access) {}
  TDateTime SystemDateTime() const override;
  TRvsTable* NeedRvsTable(const QString& name) override;
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override;
  const TAccessManager* AccessManager() const override { return fAccess; }

 private:
  TUlsoManager* fManager;
  const TAccessManager* fAccess;
};
