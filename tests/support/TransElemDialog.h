#pragma once
// An order dialog of the price, quantity, value and hidden-quantity element frames over a
// real store, for tests of those frames (headless and on the main window):
//
//   TRvsStore store(QStringLiteral("IFACE"));
//   tt_test::TElemSecurities secs(store);
//   TRvsRecord* sec = secs.Add({"CETS",
//   "USD000UTSTOM"}).Decimals(4).Step("0.0025").Lot(1000).Row(); tt_test::TTransElemMeta meta; //
//   the class ("TdlgTestElements") meta.Frames = {true, true, true, true, false};  // price,
//   quantity, hidden, value, order value auto* dialog = tt_test::OpenElements(meta, &store,
//   dmEnter); dialog->Choose(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
//
// The security frame (SECBOARD, SECCODE) is a test frame: it finds the board in BOARDS and
// the security in SECURITIES of the dialog's store and tells the dialog of both. The side
// is the dialog's own Buy and Sell tabs. It sends "ORDER".

#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemPriceAFrame.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "Repository/TransElem/zoTransElemValueFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/FixtureTables.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tt_test {

// BOARDS (BOARDID) and SECURITIES of a test store with the columns the frames read.
class TElemSecurities {
 public:
  explicit TElemSecurities(TRvsStore& store)
      : fBoards(store, "BOARDS"), fSecs(store, "SECURITIES") {
    fBoards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    fSecs.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtFixed)
        .Column("LOTSIZE", dtInt64)
        .Chars("QUOTEBASIS", 1)
        .Column("FACEVALUE", dtFixed)
        .Column("ACCRUEDINT", dtFixed)
        .Column("BID", dtFixed)
        .Column("OFFER", dtFixed)
        .Column("LAST", dtFixed)
        .Chars("CURRENCYID", 4)
        .Column("COUNTERPRICE", dtFixed)
        .Column("PRICEMVTLIMIT", dtFixed)
        .Column("PREVSETTLEPRICE", dtFixed)
        .Key("SECBOARD,SECCODE");
  }
  // A security row; the values not given are null.
  struct TSec {
    const char* Board;
    const char* Code;
    int Decimals = 2;
    const char* Step = nullptr;
    int64_t Lot = 1;
    const char* Basis = nullptr;
    const char* Face = nullptr;
    const char* Accrued = nullptr;
    const char* Bid = nullptr;
    const char* Offer = nullptr;
    const char* Last = nullptr;
    const char* CounterPrice = nullptr;
    const char* Limit = nullptr;
    const char* PrevSettle = nullptr;
  };
  TRvsRecord* Add(const TSec& sec) {
    const QString board = QString::fromLatin1(sec.Board);
    if (!fBoards.Table()->Find({Variant(board)}))
      fBoards.Row({Variant(board), Variant(board + QStringLiteral(" board"))});
    auto fixed = [](const char* text) {
      return text ? VarFixedCreate(StrToFixed(QString::fromLatin1(text))) : Variant::Null();
    };
    auto chars = [](const char* text) {
      return text ? Variant(QString::fromLatin1(text)) : Variant::Null();
    };
    fSecs.Row({Variant(board), Variant(QString::fromLatin1(sec.Code)),
               Variant(int32_t(sec.Decimals)), fixed(sec.Step), Variant(sec.Lot), chars(sec.Basis),
               fixed(sec.Face), fixed(sec.Accrued), fixed(sec.Bid), fixed(sec.Offer),
               fixed(sec.Last), Variant(QStringLiteral("RUB")), fixed(sec.CounterPrice),
               fixed(sec.Limit), fixed(sec.PrevSettle)});
    return fSecs.At(fSecs.Count() - 1);
  }
  // A local validation rule of the parameter for the security (SYS_VALIDATION).
  void Rule(const char* board, const char* code, const char* param) {
    if (!fRules) {
      fRules = std::make_unique<TFixtureTable>(*fSecs.Table()->Store(), "SYS_VALIDATION");
      fRules->Chars("SECBOARD", 4).Chars("SECCODE", 12).Chars("PARAMNAME", 20);
    }
    fRules->Row({Variant(QString::fromLatin1(board)), Variant(QString::fromLatin1(code)),
                 Variant(QString::fromLatin1(param))});
  }
  TFixtureTable& Boards() { return fBoards; }
  TFixtureTable& Securities() { return fSecs; }

 private:
  TFixtureTable fBoards;
  TFixtureTable fSecs;
  std::unique_ptr<TFixtureTable> fRules;
};

// The facade that records the parameters checked against their rules, "NAME=VALUE", and
// refuses those named in Refuse.
class TRuleRecordingPort : public TFakeUlsoPort {
 public:
  QStringList Checked;
  QStringList Refuse;
  int ValidateParameter(QObject*, const QString&, const QString& name, const Variant& value,
                        TRvsRecord*, TRvsRecord*) override {
    Checked << name + u'=' + VarToStr(value);
    return Refuse.contains(name) ? 7 : 6;
  }
};

// The market/limit order type: a combo of "L", "M", "W".
class TfrmTestOrderType : public TfrmBaseTransElem, public ITransOrderTypeSource {
 public:
  explicit TfrmTestOrderType(TTransControl* parent)
      : TfrmBaseTransElem(parent, QStringLiteral("frmMktLimit")) {
    fType = Add<TTransComboBox>(QStringLiteral("cbMktLimit"));
    fType->SetItems({QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("W")});
    fType->SetItemIndex(0);
    QObject::connect(fType, &TTransControl::ValueChanged, fType,
                     [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fType); }); });
  }
  QString OrderTypeLetter() const override { return fType->Text(); }
  void SetOrderType(const QString& letter) { fType->SetText(letter); }

 private:
  TTransComboBox* fType;
};

// The counterparty price: checked, it stands for the price (and disables the price frame).
class TfrmTestCpPrice : public TfrmBaseTransElem,
                        public ITransPriceOverride,
                        public ITransCounterPriceSource {
 public:
  explicit TfrmTestCpPrice(TTransControl* parent)
      : TfrmBaseTransElem(parent, QStringLiteral("frmByCpPrice")) {
    fCheck = Add<TTransCheckBox>(QStringLiteral("cbByCpPrice"));
    fCheck->SetCaption(QStringLiteral("By counterparty price"));
    QObject::connect(fCheck, &TTransControl::ValueChanged, fCheck,
                     [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fCheck); }); });
  }
  bool OverridesPrice() const override { return fCheck->Checked(); }
  bool CounterPriceChecked() const override { return fCheck->Checked(); }
  TTransCheckBox* Check() const { return fCheck; }

 private:
  TTransCheckBox* fCheck;
};

// SECBOARD and SECCODE: shown, the dialog is told of the board and the security rows of its
// store; gathered back.
class TfrmTestSecurity : public TfrmBaseTransElem {
 public:
  explicit TfrmTestSecurity(TTransControl* parent)
      : TfrmBaseTransElem(parent, QStringLiteral("frmSecurity")) {
    fBoard = Add<TTransEdit>(QStringLiteral("edSECBOARD"));
    fBoard->SetCaption(QStringLiteral("Board"));
    fCode = Add<TTransEdit>(QStringLiteral("edSECCODE"));
    fCode->SetCaption(QStringLiteral("Security"));
  }
  void Choose(const QString& board, const QString& code) {
    fBoard->SetText(board);
    fCode->SetText(code);
    TRvsStore* store = Dialog()->Store();
    TRvsTable* boards = store ? store->FindTable(QStringLiteral("BOARDS")) : nullptr;
    TRvsTable* secs = store ? store->FindTable(QStringLiteral("SECURITIES")) : nullptr;
    Dialog()->BoardChanged(boards ? boards->Find({Variant(board)}) : nullptr);
    Dialog()->SecurityChanged(secs ? secs->Find({Variant(board), Variant(code)}) : nullptr);
  }
  void DisplayParams(TRvsParams* params) override {
    if (params && params->Find(QStringLiteral("SECCODE")))
      Choose(VarToStr(params->Get(QStringLiteral("SECBOARD"))),
             VarToStr(params->Get(QStringLiteral("SECCODE"))));
  }
  void GatherParams(TRvsParams* params) override {
    params->Put(QStringLiteral("SECBOARD"), Variant(fBoard->Text()));
    params->Put(QStringLiteral("SECCODE"), Variant(fCode->Text()));
  }

 private:
  TTransEdit* fBoard;
  TTransEdit* fCode;
};

// Which frames the dialog holds, from the top: the security always, then these.
struct TElemFrames {
  bool Price = true;
  bool Qty = true;
  bool Hidden = false;
  bool Value = false;
  bool OrderValue = false;
  bool OrderType = false;
  bool CpPrice = false;
};

class TdlgTestElements : public TdlgBaseKQBuySell {
 public:
  TdlgTestElements(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
                   TRvsMarketType market, IUlsoManager* manager, TElemFrames frames)
      : TdlgBaseKQBuySell(meta, owner, store, mode, market, manager, nullptr), fFrames(frames) {}

  TfrmTestSecurity* SecurityFrame() const { return fSecurity; }
  TfrmTransElemPriceA* PriceFrame() const { return fPrice; }
  TfrmTransElemQtyA* QtyFrame() const { return fQty; }
  TfrmTransElemHidden* HiddenFrame() const { return fHidden; }
  TfrmTransElemValue* ValueFrame() const { return fValue; }
  TfrmTransElemOrderValue* OrderValueFrame() const { return fOrderValue; }
  TfrmTestOrderType* OrderTypeFrame() const { return fOrderType; }
  TfrmTestCpPrice* CpPriceFrame() const { return fCpPrice; }
  void Choose(const QString& board, const QString& code) { fSecurity->Choose(board, code); }
  // The side tab: 0 buy, 1 sell.
  void ChooseSide(int tab) { BuySell()->Tabs().SetTabIndex(tab); }
  bool IsIcebergOrder() const override {
    return fHidden && fHidden->EdHidden()->Valid() &&
           !FixedIsZero(fHidden->EdHidden()->FixedValue());
  }

 protected:
  void BuildForm() override {
    TdlgBaseKQBuySell::BuildForm();
    SetCaption(QStringLiteral("Order"));
    TTransRectangle* panel = BuySellPanel();
    fSecurity = panel->Add<TfrmTestSecurity>();
    if (fFrames.OrderType)
      fOrderType = panel->Add<TfrmTestOrderType>();
    if (fFrames.CpPrice)
      fCpPrice = panel->Add<TfrmTestCpPrice>();
    if (fFrames.OrderValue)
      fOrderValue = panel->Add<TfrmTransElemOrderValue>();
    if (fFrames.Price)
      fPrice = panel->Add<TfrmTransElemPriceA>();
    if (fFrames.Qty)
      fQty = panel->Add<TfrmTransElemQtyA>();
    if (fFrames.Hidden)
      fHidden = panel->Add<TfrmTransElemHidden>();
    if (fFrames.Value)
      fValue = panel->Add<TfrmTransElemValue>();
  }

 private:
  TElemFrames fFrames;
  TfrmTestSecurity* fSecurity = nullptr;
  TfrmTransElemPriceA* fPrice = nullptr;
  TfrmTransElemQtyA* fQty = nullptr;
  TfrmTransElemHidden* fHidden = nullptr;
  TfrmTransElemValue* fValue = nullptr;
  TfrmTransElemOrderValue* fOrderValue = nullptr;
  TfrmTestOrderType* fOrderType = nullptr;
  TfrmTestCpPrice* fCpPrice = nullptr;
};

class TTransElemMeta : public TKQDialogMeta {
 public:
  explicit TTransElemMeta(QString name = QStringLiteral("TdlgTestElements"))
      : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode mode) const override { return Modal || mode != dmEnter; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestElements(*this, owner, store, mode, market,
                                Manager ? Manager : TdlgBaseKQ::DefaultManager(), Frames);
  }
  IUlsoManager* Manager = nullptr;
  TElemFrames Frames;
  // Every mode opens modally (a headless test frees the dialog itself).
  bool Modal = true;

 private:
  QString fName;
};

inline TdlgTestElements* OpenElements(const TTransElemMeta& meta, TRvsStore* store,
                                      TDialogMode mode) {
  return static_cast<TdlgTestElements*>(TdlgBaseTransaction::Create(meta, nullptr, store, mode));
}

// A store with boards and securities, the recording facade, the installed market model (its
// types given) and the dialog class, for one test:
//
//   tt_test::TElemRig rig;
//   rig.secs.Add({"CETS", "USD"});
//   auto dialog = rig.Open();
struct TElemRig {
  explicit TElemRig(TRvsMarketTypes types = TRvsMarketTypes(1u << mktCurrency)) {
    RegisterFixedVariantType();
    model.Store = &store;
    TfrmBaseTransElem::SetElementMarket(&model, types);
    meta.Manager = &port;
  }
  ~TElemRig() { TfrmBaseTransElem::SetElementMarket(nullptr, 0); }
  TElemRig(const TElemRig&) = delete;
  TElemRig& operator=(const TElemRig&) = delete;
  std::unique_ptr<TdlgTestElements> Open(TDialogMode mode = dmEnter) {
    return std::unique_ptr<TdlgTestElements>(OpenElements(meta, &store, mode));
  }

  TRvsStore store{QStringLiteral("IFACE")};
  TElemSecurities secs{store};
  TRuleRecordingPort port;
  TTarvoIface model;
  TTransElemMeta meta;
};

} // namespace tt_test
