#pragma once
// A trading-engine dialog assembled from element frames for their tests, over a store with
// the board and security tables the frames read:
//
//   tt_test::TElementStore data;
//   data.Board("CETS", "Main").Sec("CETS", "USD000UTSTOM", "USDRUB_TOM");
//   tt_test::TElementDialogMeta meta(&port, [](tt_test::TdlgTestElements& d) {
//     d.Sec = d.Add<TfrmTransElemSec>();
//     d.Sec->OrderMethods().Add(0, mmNoneBitSet);
//   });
//   auto dialog = meta.Open(&data.store, dmEnter);
//
// BOARDS: BOARDID, BOARDNAME. SECURITIES (keyed by board and code): SECBOARD, SECCODE,
// SHORTNAME, SYS_INVALUESET, SETTLECODE, DECIMALS, MINSTEP, COUNTERPRICE, QUOTEBASIS,
// FACEVALUE, FACEUNIT, CURRENCYID, REMARKS.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <functional>
#include <memory>

class TfrmTransElemSec;

namespace tt_test {

struct TElementStore {
  TElementStore() {
    RegisterFixedVariantType();
    // The combos' popup grids measure their texts.
    fMeasurer = SetTextMeasurer(std::make_unique<TFakeTextMeasurer>());
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    secs.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SHORTNAME", 20)
        .Column("SYS_INVALUESET", dtBoolean)
        .Chars("SETTLECODE", 12)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("COUNTERPRICE", dtDouble)
        .Chars("QUOTEBASIS", 1)
        .Column("FACEVALUE", dtDouble)
        .Chars("FACEUNIT", 4)
        .Chars("CURRENCYID", 4)
        .Chars("REMARKS", 30)
        .Key("SECBOARD,SECCODE");
  }
  ~TElementStore() { SetTextMeasurer(std::move(fMeasurer)); }
  TElementStore(const TElementStore&) = delete;
  TElementStore& operator=(const TElementStore&) = delete;
  TElementStore& Board(const char* id, const char* name) {
    boards.Row({id, name});
    return *this;
  }
  // A security with two decimals, step 0.01, no counterparty price.
  TElementStore& Sec(const char* board, const char* code, const char* name,
                     const char* settleCode = "T0") {
    secs.Row({board, code, name, true, settleCode, int32_t(2), 0.01, Variant::Null(), "",
              Variant::Null(), "", "", ""});
    return *this;
  }

  TRvsStore store{QStringLiteral("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};

 private:
  std::unique_ptr<ITextMeasurer> fMeasurer;
};

class TdlgTestElements : public TdlgBaseKQ {
 public:
  using TBuild = std::function<void(TdlgTestElements& dialog)>;
  TdlgTestElements(const TTransDialogMeta& meta, TRvsStore* store, TDialogMode mode,
                   IUlsoManager* manager, TBuild build)
      : TdlgBaseKQ(meta, nullptr, store, mode, mktAnything, manager, nullptr),
        fBuild(std::move(build)) {
    SetCaption(QStringLiteral("Enter order"));
  }
  // The security frame when the build made one.
  TfrmTransElemSec* Sec = nullptr;

 protected:
  void BuildForm() override {
    if (fBuild)
      fBuild(*this);
    TdlgBaseKQ::BuildForm();
  }

 private:
  TBuild fBuild;
};

class TElementDialogMeta : public TKQDialogMeta {
 public:
  TElementDialogMeta(IUlsoManager* port, TdlgTestElements::TBuild build,
                     QString name = QStringLiteral("TdlgTestElements"))
      : fPort(port), fBuild(std::move(build)), fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject*, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType) const override {
    return new TdlgTestElements(*this, store, mode, fPort ? fPort : TdlgBaseKQ::DefaultManager(),
                                fBuild);
  }
  // A new dialog with its form created.
  std::unique_ptr<TdlgTestElements> Open(TRvsStore* store, TDialogMode mode = dmEnter) const {
    return std::unique_ptr<TdlgTestElements>(
        static_cast<TdlgTestElements*>(TdlgBaseTransaction::Create(*this, nullptr, store, mode)));
  }

 private:
  IUlsoManager* fPort;
  TdlgTestElements::TBuild fBuild;
  QString fName;
};

} // namespace tt_test
