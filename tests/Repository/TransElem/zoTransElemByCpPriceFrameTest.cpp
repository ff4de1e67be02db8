// The counterparty price box: checked for a list with a quantity or value and no price, it
// takes PRICE out of what is gathered; it names the security's counterparty price.

#include "Repository/TransElem/zoTransElemByCpPriceFrame.h"

#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ElementPort.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Puts PRICE before the box gathers, as a price frame above it does.
class TfrmPriceAbove : public TfrmBaseTransElem {
 public:
  explicit TfrmPriceAbove(TTransControl* parent) : TfrmBaseTransElem(parent, S("frmPrice")) {}
  // Puts a price in every case, even where none was restored, so a missing PRICE afterwards can
  // only mean that the box removed it.
  void GatherParams(TRvsParams* params) override { params->Put(S("PRICE"), Variant(S("91.5"))); }
};

TEST(CounterpartyPriceElement, TakesThePriceOutAndNamesTheCounterpartysPrice) {
  tt_test::TElementStore data;
  data.Board("CETS", "Main");
  data.secs.Row({"CETS", "USD000UTSTOM", "USDRUB_TOM", true, "T0", int32_t(2), 0.01, 91.25, "",
                 Variant::Null(), "", "", ""});
  data.Sec("CETS", "EUR_RUB__TOM", "EURRUB_TOM");
  tt_test::TElementPort port;
  // Set anew by each Open, so it points into the dialog opened last and is valid only while that
  // one lives.
  TfrmTransElemByCpPrice* box = nullptr;
  const tt_test::TElementDialogMeta meta(&port, [&](tt_test::TdlgTestElements& dialog) {
    dialog.Sec = dialog.Add<TfrmTransElemSec>();
    dialog.Sec->OrderMethods().Add(0, mmNoneBitSet);
    // Must be added before the box: the frames gather in this order, and a price put in after the
    // box had its turn would stay.
    dialog.Add<TfrmPriceAbove>();
    box = dialog.Add<TfrmTransElemByCpPrice>();
  });
  struct Case {
    bool price;
    bool quantity;
    bool value;
    bool checked;
  };
  // Checked means no price together with a quantity or a value. The last row has none of the three
  // and stays unchecked, so a missing price alone is not enough.
  const Case cases[] = {{false, true, false, true},
                        {false, false, true, true},
                        {true, true, false, false},
                        {false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << c.quantity << c.value);
    auto dialog = meta.Open(&data.store);
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
    if (c.price)
      params.Put(S("PRICE"), Variant(S("91")));
    if (c.quantity)
      params.Put(S("QUANTITY"), Variant(int32_t(5)));
    if (c.value)
      params.Put(S("VALUE"), Variant(int32_t(500)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(box->ByCpPrice()->Checked(), c.checked);
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    // One comparison covers both directions: PRICE is gone when the box is checked and still there
    // when it is not.
    EXPECT_EQ(gathered.Find(S("PRICE")) == nullptr, c.checked);
    // The caption depends on the security alone, so it is the same whether the box is checked or
    // not.
    EXPECT_EQ(box->ByCpPrice()->Caption(), S("Use counterparty price (91.25)"));
  }
  auto dialog = meta.Open(&data.store);
  TRvsParams none;
  dialog->RestoreParams(&none);
  dialog->Sec->lcBoard()->SetKeyValue(Variant(S("CETS")));
  dialog->Sec->lcSec()->SetKeyValue(Variant(S("EUR_RUB__TOM")));
  // This security was added without a counterparty price, so the caption has no brackets.
  EXPECT_EQ(box->ByCpPrice()->Caption(), S("Use counterparty price"));
  // The counterparty's price appears with the security's data.
  data.secs.Table()->Upsert({"CETS", "EUR_RUB__TOM", "EURRUB_TOM", true, "T0", int32_t(2), 0.01,
                             99.5, "", Variant::Null(), "", "", ""});
  // Nothing was selected again: the change of the row in the store was enough to bring the caption
  // up to date.
  EXPECT_EQ(box->ByCpPrice()->Caption(), S("Use counterparty price (99.5)"));
  // Accepting a counterparty's deal has no such choice.
  auto accepting = meta.Open(&data.store, dmAccept);
  // The box is now the one of the accepting dialog, although the earlier dialog is still open.
  EXPECT_FALSE(box->Visible());
}

} // namespace
