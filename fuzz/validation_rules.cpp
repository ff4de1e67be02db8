// The order-validation rules file ("validation.csv") loaded into "SYS_VALIDATION" with every
// row check, then each loaded rule used: its range check on a few values, its question
// (answered by a handler) and the description of its security.
//
// Input: one selector byte (bit 0: ioIgnoreWrongColumns; bit 1: ioIgnoreWrongContent;
// bit 2: the futures market instead of equities), then the file.

#include "fuzz/FuzzSupport.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Validation/zoTransactionValidators.h"
#include "Core/Validation/zoValidationManager.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// Serves the manager from the test's own tables: lookups go to the store, while order methods and
// values follow fixed rules. The store is borrowed and has to outlive this object.
class TIface : public ITarvoIface {
 public:
  explicit TIface(TRvsStore* store) : fStore(store) {}
  TRvsStore* Store() const override { return fStore; }
  TRvsRecord* FindSecurity(const QString& secBoard, const QString& secCode) const override {
    return fStore->GetTable(QStringLiteral("SECURITIES"))->Find({secBoard, secCode});
  }
  // Takes the two key parts out of named parameters and leaves the search to the overload above.
  TRvsRecord* FindSecurity(const TRvsParams* params) const override {
    return FindSecurity(VarToStr(params->Get(QStringLiteral("SECBOARD"))),
                        VarToStr(params->Get(QStringLiteral("SECCODE"))));
  }
  // Boards: "TQBR" ordinary orders, "REPO" repo, "TRAN" transfers; others unknown.
  uint32_t GetBoardOrderMethods(const QString& secBoard, int) const override {
    // Each known board yields one bit of its own. The main loop hands the mask to AcceptParameter,
    // so a loaded rule for "REPO" is judged by 0x400 and one for an unlisted board by 0.
    if (secBoard == QLatin1String("TQBR"))
      return 0x1;
    if (secBoard == QLatin1String("REPO"))
      return 0x400;
    return secBoard == QLatin1String("TRAN") ? 0x8 : 0;
  }
  TFixed QuantityToValue(TRvsRecord*, int64_t quantity, const TFixed& price, const QString&,
                         TValueCalculationRule, TDateTime) const override {
    return TFixed(quantity) * price;
  }
  TRvsTable* FindTable(const QString& name) const override { return fStore->FindTable(name); }

 private:
  TRvsStore* fStore;
};

// The tables for one input, built afresh on each call so that no rule carries over to the next.
// Member order matters: store is constructed before iface, which keeps its address. A copy of this
// struct would hold an iface still pointing at the first store.
struct TTarget {
  TRvsStore store{QStringLiteral("F")};
  TRvsTable* securities;
  TRvsTable* rules;
  TIface iface{&store};

  TTarget() {
    RegisterFixedVariantType();
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    TRvsTableColumnList* s = securities->Columns();
    s->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    s->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    s->Add(QStringLiteral("DECIMALS"), dtInteger);
    s->Add(QStringLiteral("WARNPRICETYPE"), dtChars)->SetLength(1);
    for (const char* name : {"WAPRICE", "PREVWAPRICE", "WARNPRICE", "WARNPRICEPCT", "LAST",
                             "MARKETPRICE", "SETTLEPRICE", "PRICEMVTLIMIT"})
      s->Add(QString::fromLatin1(name), dtFixed);
    s->Add(QStringLiteral("SYS_VALIDATION"), dtWideString)->SetLength(80);
    // SBER is listed on three boards, so the code alone would not pick out one row.
    securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    const struct {
      const char* board;
      const char* code;
      int decimals;
      const char* type;
    } secs[] = {{"TQBR", "SBER", 2, "C"},
                {"TQBR", "GAZP", 4, "P"},
                {"REPO", "SBER", 0, "D"},
                {"TRAN", "SBER", 6, "X"}};
    for (const auto& sec : secs) {
      // The values go in by position, in the order in which the columns were added; moving a
      // column means moving its value here.
      TRvsRecord* row =
          securities->Insert({QString::fromLatin1(sec.board), QString::fromLatin1(sec.code),
                              sec.decimals, QString::fromLatin1(sec.type)});
      row->Edit();
      // LAST, MARKETPRICE, PRICEMVTLIMIT and SYS_VALIDATION get no value, so a check can also meet
      // a price that is not set.
      for (const char* name : {"WAPRICE", "PREVWAPRICE", "WARNPRICE", "SETTLEPRICE"})
        row->SetDataN(QString::fromLatin1(name), VarFixedCreate(TFixed(10055, 2)));
      row->SetDataN(QStringLiteral("WARNPRICEPCT"), VarFixedCreate(TFixed(15, 1)));
      row->Post();
    }

    rules = store.Tables()->Add(QStringLiteral("SYS_VALIDATION"));
    TRvsTableColumnList* r = rules->Columns();
    for (const char* name : {"SECBOARD", "SECCODE", "PARAMETER", "VALIDATION"})
      r->Add(QString::fromLatin1(name), dtChars)->SetLength(12);
    for (const char* name : {"VALUE", "PERCENT", "MINIMUM", "MAXIMUM"})
      r->Add(QString::fromLatin1(name), dtFixed);
    for (const char* name : {"ORDERTYPES", "URGENT", "PROHIBITBREACH"})
      r->Add(QString::fromLatin1(name), dtChars)->SetLength(1);
    r->Add(QStringLiteral("SYS_USERSTATUS"), dtBoolean);
    // VALIDATION stays outside the key: two rows that differ only in their condition have the same
    // key.
    rules->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE,PARAMETER"));
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  // The bits combine freely: a selector of 5 picks the futures market and ignores wrong columns,
  // but not wrong content.
  SetSupportedMarkets(MarketBit(input.Selector & 4 ? mktFO : mktEquities));
  RegisterTransactionValidators();
  TTarget target;
  // Declared after target, so it is destroyed first and does not outlive the store and interface
  // it was given.
  TValidationManager manager(&target.store);
  manager.SetMarket(&target.iface);
  // Stands in for the user and answers every question with mrNo, so no run waits for input.
  manager.SetOnWarning([](TValidationManager*, PValidationWarningInfo info) {
    fuzz::Expect(!info->Buttons.empty(), "a question without buttons");
    return int(mrNo);
  });
  TRvsImportOptions options;
  if (input.Selector & 1)
    options.Include(ioIgnoreWrongColumns);
  if (input.Selector & 2)
    options.Include(ioIgnoreWrongContent);
  // Only the load may fail by an exception. The checks further down stand outside the try, so an
  // exception from them leaves the function and ends the run as a finding.
  try {
    manager.LoadParamsFromBytes(input.Bytes(), QStringLiteral("validation.csv"), imSilent, options);
  } catch (const std::exception&) {
    return 0; // a file that cannot be used at all
  }

  TRvsView* view = target.rules->DefaultView();
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* rule = view->Records()->GetItem(i);
    const QString board = VarToStr(rule->GetDataN(QStringLiteral("SECBOARD")));
    const QString parameter = VarToStr(rule->GetDataN(QStringLiteral("PARAMETER")));
    const QString condition = VarToStr(rule->GetDataN(QStringLiteral("VALIDATION")));
    // Every rule that loaded passed the checks of its row.
    fuzz::Expect(
        manager.AcceptParameter(parameter, target.iface.GetBoardOrderMethods(board, 0), board) &&
            manager.AcceptCondition(parameter, condition),
        "a rule that does not fit its board loaded");
    fuzz::Expect(VarToStr(rule->GetDataN(QStringLiteral("ORDERTYPES"))).size() == 1,
                 "a rule without order types");
    TRvsRecord* sec =
        target.iface.FindSecurity(board, VarToStr(rule->GetDataN(QStringLiteral("SECCODE"))));
    // A rule may name a security outside the four rows above. It has nothing to be validated
    // against, but its row checks have already run.
    if (!sec)
      continue;
    // Zero, a negative value, a large one, and TFixed(10055, 2), which equals the prices stored in
    // the security rows and so meets comparisons with them at their boundary.
    for (const TFixed& value : {TFixed(0), TFixed(10055, 2), TFixed(-1, 18), TFixed(999999999)}) {
      const int answer = manager.ValidateParameter(nullptr, QStringLiteral("ORDER"), parameter,
                                                   value, u'B', rule, sec, true, nullptr);
      fuzz::Expect(answer == mrYes || answer == mrNo, "an answer outside yes and no");
    }
    manager.UpdateSecsValidationFlag(sec, nullptr, false);
  }
  TValidationManager::FinalizeRegistry();
  return 0;
}
