#pragma once
// An order dialog made of simple test frames, for tests of the transaction dialogs: one frame
// per field group, each showing its parameters in its controls and gathering them back.
//
//   tt_test::TTestOrderMeta meta;                       // the class ("TdlgTestOrder")
//   auto* dialog = static_cast<tt_test::TdlgTestOrder*>(
//       TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter));
//   dialog->Price()->SetText("92.5");
//
// Frames: security (SECBOARD, SECCODE), direction (BUYSELL, radio buttons B and S), price
// (PRICE), quantity (QUANTITY, required for OK), account (ACCOUNT). The dialog sends "ORDER".

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QString>

namespace tt_test {

// A frame of one text field per parameter name.
class TfrmTestFields : public TfrmBaseTransElem {
 public:
  TfrmTestFields(TTransControl* parent, const QString& name, const QStringList& fields)
      : TfrmBaseTransElem(parent, name), fFields(fields) {
    for (const QString& field : fields) {
      auto* edit = Add<TTransEdit>(QStringLiteral("ed") + field);
      edit->SetCaption(field);
      // A slot: a fault is reported, never thrown through the signal.
      QObject::connect(edit, &TTransControl::ValueChanged, edit, [this, edit] {
        TdlgBaseTransaction::Guarded([this, edit] { NotifyDialog(edit); });
      });
    }
  }
  TTransEdit* Edit(const QString& field) const {
    return static_cast<TTransEdit*>(FindControl(QStringLiteral("ed") + field));
  }
  void DisplayParams(TRvsParams* params) override {
    for (const QString& field : fFields)
      if (params && params->Find(field))
        Edit(field)->SetText(VarToStr(params->Get(field)));
  }
  void GatherParams(TRvsParams* params) override {
    for (const QString& field : fFields)
      params->Put(field, Variant(Edit(field)->Text().trimmed()));
  }

 private:
  QStringList fFields;
};

// The direction: radio buttons B and S.
class TfrmTestBuySell : public TfrmBaseTransElem {
 public:
  explicit TfrmTestBuySell(TTransControl* parent)
      : TfrmBaseTransElem(parent, QStringLiteral("frmBuySell")) {
    fGroup = Add<TTransGroupBox>(QStringLiteral("gbBuySell"));
    fGroup->SetCaption(QStringLiteral("Direction"));
    fGroup->AddButton(QStringLiteral("rbBuy"), QStringLiteral("Buy"));
    fGroup->AddButton(QStringLiteral("rbSell"), QStringLiteral("Sell"));
  }
  TTransGroupBox* Group() const { return fGroup; }
  void DisplayParams(TRvsParams* params) override {
    SetGroupChoice(fGroup, QStringLiteral(" BS"),
                   params ? params->Get(QStringLiteral("BUYSELL")) : Variant(), 0);
  }
  void GatherParams(TRvsParams* params) override {
    const int index = GroupChoiceOrNone(fGroup);
    params->Put(QStringLiteral("BUYSELL"),
                Variant(index == 1 ? QStringLiteral("S") : QStringLiteral("B")));
  }
  bool InputAccepted() override { return GroupChoiceOrNone(fGroup) >= 0; }

 private:
  TTransGroupBox* fGroup;
};

// A number: PRICE or QUANTITY; a required one must be above zero for OK.
class TfrmTestNumber : public TfrmBaseTransElem {
 public:
  TfrmTestNumber(TTransControl* parent, const QString& field, bool required)
      : TfrmBaseTransElem(parent, QStringLiteral("frm") + field), fField(field),
        fRequired(required) {
    fEdit = Add<TTransNumberEdit>(QStringLiteral("ed") + field);
    fEdit->SetCaption(field);
    QObject::connect(fEdit, &TTransControl::ValueChanged, fEdit,
                     [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdit); }); });
    if (required)
      RequireValue = rvNotNullOrZero;
  }
  TTransNumberEdit* Edit() const { return fEdit; }
  void DisplayParams(TRvsParams* params) override {
    if (params && params->Find(fField))
      DisplayNumberParam(fEdit, params->Get(fField), true);
  }
  void GatherParams(TRvsParams* params) override {
    if (fEdit->Valid())
      params->Put(fField, fEdit->Value());
  }
  bool InputAccepted() override {
    return !fRequired || (fEdit->Valid() && fEdit->FixedValue() > TFixed());
  }

 private:
  QString fField;
  bool fRequired;
  TTransNumberEdit* fEdit;
};

class TdlgTestOrder : public TdlgBaseKQ {
 public:
  TdlgTestOrder(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
                TRvsMarketType market, IUlsoManager* manager)
      : TdlgBaseKQ(meta, owner, store, mode, market, manager, nullptr) {
    SetCaption(QStringLiteral("Enter order"));
  }
  TfrmTestFields* Security() const { return fSecurity; }
  TfrmTestBuySell* BuySellFrame() const { return fBuySell; }
  TTransNumberEdit* Price() const { return fPrice->Edit(); }
  TTransNumberEdit* Quantity() const { return fQuantity->Edit(); }
  TfrmTestFields* Account() const { return fAccount; }

  // Types an order into the frames.
  void Type(const QString& board, const QString& code, QChar side, const QString& price,
            const QString& quantity, const QString& account) {
    fSecurity->Edit(QStringLiteral("SECBOARD"))->SetText(board);
    fSecurity->Edit(QStringLiteral("SECCODE"))->SetText(code);
    fBuySell->Group()->SetItemIndex(side == u'S' ? 1 : 0);
    Price()->SetText(price);
    Quantity()->SetText(quantity);
    fAccount->Edit(QStringLiteral("ACCOUNT"))->SetText(account);
  }

 protected:
  void BuildForm() override {
    fSecurity =
        Add<TfrmTestFields>(QStringLiteral("frmSecurity"),
                            QStringList{QStringLiteral("SECBOARD"), QStringLiteral("SECCODE")});
    fBuySell = Add<TfrmTestBuySell>();
    fPrice = Add<TfrmTestNumber>(QStringLiteral("PRICE"), false);
    fQuantity = Add<TfrmTestNumber>(QStringLiteral("QUANTITY"), true);
    fAccount =
        Add<TfrmTestFields>(QStringLiteral("frmAccount"), QStringList{QStringLiteral("ACCOUNT")});
  }

 private:
  TfrmTestFields* fSecurity = nullptr;
  TfrmTestBuySell* fBuySell = nullptr;
  TfrmTestNumber* fPrice = nullptr;
  TfrmTestNumber* fQuantity = nullptr;
  TfrmTestFields* fAccount = nullptr;
};

class TTestOrderMeta : public TKQDialogMeta {
 public:
  explicit TTestOrderMeta(QString name = QStringLiteral("TdlgTestOrder"))
      : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestOrder(*this, owner, store, mode, market,
                             Manager ? Manager : TdlgBaseKQ::DefaultManager());
  }
  // The facade of new instances; null: the default one.
  IUlsoManager* Manager = nullptr;

 private:
  QString fName;
};

} // namespace tt_test
