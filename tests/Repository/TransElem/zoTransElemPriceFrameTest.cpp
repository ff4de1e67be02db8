// The frames beside the price and quantity edits: the accrued-interest box and its caption
// in percent, the settlement price with the security's decimals, the lot-size box.

#include "Repository/TransElem/zoTransElemPriceFrame.h"

#include "Repository/TransElem/zoTransElemMktPriceFrame.h"
#include "Repository/TransElem/zoTransElemQtyFrame.h"
#include "tests/support/TransElemDialog.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Adds three frames to the base dialog and keeps their pointers for the test. The pointers stay
// null until BuildForm has run, and the class has no code of its own to delete the frames.
class TdlgBoxes : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  TfrmTransElemPrice* Price = nullptr;
  TfrmTransElemMktPrice* MktPrice = nullptr;
  TfrmTransElemQty* Qty = nullptr;

 protected:
  void BuildForm() override {
    // The base builds its form first, so the three frames are added to a form that is already
    // there.
    TdlgBaseKQ::BuildForm();
    Price = Add<TfrmTransElemPrice>();
    MktPrice = Add<TfrmTransElemMktPrice>();
    Qty = Add<TfrmTransElemQty>();
  }
};

// TdlgBaseTransaction::Create is given this description and gets a TdlgBoxes back from
// NewInstance. The dialog receives a reference to the description, so the test declares the
// description first and it is destroyed last.
class TBoxesMeta : public TKQDialogMeta {
 public:
  explicit TBoxesMeta(IUlsoManager* port) : fPort(port) {}
  QString ClassName() const override { return S("TdlgBoxes"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgBoxes(*this, owner, store, mode, market, fPort, nullptr);
  }

 private:
  IUlsoManager* fPort;
};

} // namespace

TEST(PriceBoxes, AccruedInterestSettlementPriceAndLotSize) {
  TElemRig rig;
  TElemSecurities::TSec bond{"CETS", "BND", 3, "0.001", 10, "F", "1000", "12.5"};
  // Four decimals against the security's three: the caption checked below reads 99.123, written
  // with the user's decimal separator.
  bond.MarketPrice = "99.1234";
  TRvsRecord* bondRow = rig.secs.Add(bond);
  const TBoxesMeta meta(&rig.port);
  // The downcast holds because NewInstance of this description returns nothing but a TdlgBoxes.
  std::unique_ptr<TdlgBoxes> dialog(
      static_cast<TdlgBoxes*>(TdlgBaseTransaction::Create(meta, nullptr, &rig.store, dmEnter)));
  // Before a security is chosen the price shows a dash, the lot size is empty and the caption has
  // no percent sign.
  EXPECT_EQ(dialog->MktPrice->LbMktPrice()->Caption(), S("-"));
  EXPECT_TRUE(dialog->Qty->EdLotSize()->Text().isEmpty());
  EXPECT_EQ(dialog->Price->PriceLabel()->Caption(), S("Price / AccruedInt:"));
  dialog->SecurityChanged(bondRow);
  EXPECT_EQ(dialog->Price->EdAccruedInt()->Text(), S("12.5"));
  EXPECT_EQ(dialog->Price->PriceLabel()->Caption(), S("Price,% / AccruedInt:"));
  EXPECT_FALSE(dialog->Price->EdAccruedInt()->Enabled());
  // The settlement price with the security's 3 decimals, rounded.
  EXPECT_EQ(dialog->MktPrice->LbMktPrice()->Caption(),
            S("99") + EngineFormatSettings().DecimalSeparator + S("123"));
  EXPECT_EQ(dialog->Qty->EdLotSize()->Text(), S("10"));
  // A null row means that no security is chosen, and the values of the last bond must not stay
  // behind.
  dialog->SecurityChanged(nullptr);
  EXPECT_TRUE(dialog->Price->EdAccruedInt()->Text().isEmpty());
  EXPECT_EQ(dialog->MktPrice->LbMktPrice()->Caption(), S("-"));
}
