#pragma once
// Local checks of transaction parameters before a transaction is sent: the registry of the
// transaction validators, the check of one value against its rule with the question to the
// user, the rules loaded into "SYS_VALIDATION", and the rule description of each security.
//
// Answers are modal results: 6 go on, 7 refused, 3 abort the batch, 13 no to all, 14 yes
// to all. Every bound, value and percent is an exact decimal.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ITarvoIface;
class QObject;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TTransactionValidator;
class TValidationManager;

enum TTransactionValidatorMode : uint8_t { tvmInteractive, tvmBatch };
using TTransactionValidatorModes = TRvsSet<TTransactionValidatorMode, uint8_t>;

// What the question about a breach shows, and what a warning handler sees.
struct TValidationWarningInfo {
  QString Reason;
  QString Description;
  bool Urgent = false;
  bool AllowAbort = false;
  bool ProhibitBreach = false;
  QString Transaction;
  QString ParamName;
  TFixed ParamValue;
  QChar OrderTypes = u'A';
  TRvsRecord* SecRow = nullptr;
  std::vector<int32_t> Buttons;
  // Where the question's "do not show again" check box is stored; null without one.
  bool* pDontShowAgain = nullptr;
};
using PValidationWarningInfo = TValidationWarningInfo*;

// A non-zero answer is the user's; zero leaves the question to the dialog.
using TValidationWarningEvent =
    std::function<int(TValidationManager* sender, PValidationWarningInfo info)>;

// The rule kinds in the order of their numbers.
enum TValidationKind : int8_t {
  vkUnknown = -1,
  vkTarvoParam,
  vkWaPrice,
  vkPrevWaPrice,
  vkLast,
  vkMktPrice,
  vkValue,
  vkExchangeVal,
  vkRange,
  vkMin,
  vkMax,
  vkBidOffer,
};
// The kind of a "VALIDATION" text (exact case), vkUnknown when it is none.
TValidationKind ValidationKindOf(const QString& text);

// The outcome of a range check: the bounds (inclusive), the rule's flags and kind.
struct TValidationRange {
  std::optional<TFixed> Low;
  std::optional<TFixed> High;
  bool Urgent = false;
  bool ProhibitBreach = false;
  TValidationKind Kind = vkUnknown;
};

// Callbacks of the rules loader.
class IValidationLoader : public virtual IInterface {
 public:
  virtual TValidationManager* Manager() const = 0;
};

class TValidationManager {
 public:
  enum TValidationArgument : uint8_t { vaValue, vaPercent, vaMinimum, vaMaximum };

  // Transaction name (case-sensitive) -> its validators in registration order. The registry
  // owns each validator once, however many names it serves.
  class TValidatorList {
   public:
    TValidatorList() = default;
    ~TValidatorList();
    TValidatorList(const TValidatorList&) = delete;
    TValidatorList& operator=(const TValidatorList&) = delete;

    void Add(const QString& name, TTransactionValidator* validator);
    // Takes the validator unless it holds it already.
    void Own(TTransactionValidator* validator);
    const std::vector<TTransactionValidator*>* Find(const QString& name) const;
    // Frees every validator once and forgets every name.
    void Clear();
    int UniqueCount() const { return int(fUniqObjects.size()); }

   private:
    QHash<QString, std::vector<TTransactionValidator*>> fNames;
    std::vector<std::unique_ptr<TTransactionValidator>> fUniqObjects;
  };

  explicit TValidationManager(TRvsStore* store);
  virtual ~TValidationManager();
  TValidationManager(const TValidationManager&) = delete;
  TValidationManager& operator=(const TValidationManager&) = delete;

  // The registry takes `validator` (unless it holds it already) and lists it under every
  // non-empty name that does not list it yet.
  static void Register(const QStringList& names, TTransactionValidator* validator);
  // `names` split at comma, semicolon and blank.
  static void Register(const QString& names, TTransactionValidator* validator);
  // Frees the registry with its validators (program exit).
  static void FinalizeRegistry();
  static const TValidatorList* Registry();
  // The manager most recently constructed and not yet destroyed, or null.
  static TValidationManager* Instance();

  TRvsStore* Store() const { return fStore; }
  ITarvoIface* Market() const { return fMarket; }
  void SetMarket(ITarvoIface* market);
  TRvsTable* BestNegdeals() const { return fBestNegdeals; }
  QObject* PopupParent() const { return fPopupParent; }
  const TValidationWarningEvent& OnWarning() const { return fOnWarning; }
  void SetOnWarning(TValidationWarningEvent handler) { fOnWarning = std::move(handler); }

  // Whether a rule for `parameter` makes sense on a board with this order-method mask.
  virtual bool AcceptParameter(const QString& parameter, uint32_t orderMethods,
                               const QString& secBoard);
  // Whether the rule kind `condition` makes sense for `parameter`.
  virtual bool AcceptCondition(const QString& parameter, const QString& condition);
  // Whether the rule kind `condition` uses the argument.
  virtual bool AcceptArgument(const QString& condition, TValidationArgument argument);
  // Decimals of a parameter's values; -1 for no limit.
  virtual int ParameterDecimals(const QString& parameter, TRvsRecord* secRow);

  // Runs the validators registered for the transaction whose modes hold `mode`; stops at
  // the first answer other than 6.
  int ValidateTransaction(QObject* popupParent, const QString& transaction, TRvsParams* params,
                          TTransactionValidatorMode mode, bool allowAbort);
  // One value against one rule (or the exchange's own bound when `validationRow` is null).
  int ValidateParameter(QObject* popupParent, const QString& transaction, const QString& name,
                        const TFixed& value, QChar buySell, TRvsRecord* validationRow,
                        TRvsRecord* secRow, bool allowAbort, TRvsParams* params);

  // The range check; true when `value` lies within the bounds. A missing reference value
  // or percent raises.
  bool CheckRange(const QString& parameter, const TFixed& value, QChar buySell,
                  TRvsRecord* validationRow, TRvsRecord* secRow, const TRvsParams* params,
                  TValidationRange& range);
  // The rule of a security's parameter in "SYS_VALIDATION", or null.
  TRvsRecord* FindRule(const Variant& secBoard, const Variant& secCode, const QString& parameter);
  // The short text of the price rule that applies to a security (empty for none).
  QString RuleDescription(TRvsRecord* secRow, TRvsRecord* validationRow);
  // Refreshes the "SYS_VALIDATION" text of one security; writes only on change.
  void UpdateSecsValidationFlag(TRvsRecord* secRow, TRvsRecord* validationRow,
                                bool validationRowDeleted);

  InterfacePtr<IRvsTextImporter> CreateParamLoader();
  // Empties "SYS_VALIDATION" and loads the rules file into it.
  TRvsImportResult LoadParams(QObject* popupParent, const QString& fileName, TRvsImportMode mode,
                              TRvsImportOptions options);
  // The same over bytes already read; `importer` receives the lines' errors.
  TRvsImportResult LoadParamsFromBytes(const QByteArray& bytes, const QString& fileName,
                                       TRvsImportMode mode, TRvsImportOptions options,
                                       std::vector<QString>* errors = nullptr);

  TRvsTable* RulesTable() const;
  TRvsTable* SecuritiesTable() const;
  // The security's decimals: its "DECIMALS", 0 when null or absent.
  static int SecurityDecimals(TRvsRecord* secRow);

 protected:
  TRvsStore* fStore;
  ITarvoIface* fMarket = nullptr;
  TRvsTable* fBestNegdeals = nullptr;
  QObject* fPopupParent = nullptr;
  TValidationWarningEvent fOnWarning;
  QString fWarnPriceExternal;
  QString fWarnPriceInternal;
  QString fWarnPriceWa;
  QString fWarnPricePrevWa;
  QString fWarnPriceLast;
  QString fWarnPriceMarket;
  QString fWarnPriceValue;
  QString fWarnPriceRange;
  QString fWarnPriceBadRange;
  QString fWarnPriceMin;
  QString fWarnPriceMax;
  QString fWarnPriceBidOffer;
  QString fWarnPriceNoCheck;
  QString fWarnPriceError;
  QString fWarnPriceFailure;
  QString fWarnPriceAgainstRules;

 private:
  int Warn(TValidationWarningInfo& info);
};

// The class the session facade instantiates: a creator that an edition may replace with
// its subclass's during start-up.
using TValidationManagerClass = std::unique_ptr<TValidationManager> (*)(TRvsStore* store);
TValidationManagerClass ValidationManagerClass();
void SetValidationManagerClass(TValidationManagerClass creator);
std::unique_ptr<TValidationManager> CreateValidationManager(TRvsStore* store);

// A text of the section "Consts" with its English default.
QString ValidationConstText(const char* key);
