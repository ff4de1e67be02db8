// The liability trade type over the store's CCPTRADETYPES or the enumeration, offered only
// when the dialog's transaction has CCPTRADETYPE; the addressee alias likewise for
// CPUSERALIAS.

#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct TradeTypeFrames : testing::Test {
  // Builds a new dialog holding just the frame T. The tests call it again after changing
  // port.Fields or adding a table, and frames returned earlier are then gone.
  template <class T> T* Open() {
    // The old dialog goes first, because the next line destroys the meta it was made from.
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) { d.Add<T>(); });
    dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
    return dialog->FindFrame<T>();
  }
  QString Gathered(const char* name) {
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* param = params.Find(S(name));
    return param ? VarToStr(param->Value()) : S("<none>");
  }
  // Restores a set with this one parameter, so every other one counts as missing.
  void Show(const char* name, const char* value) {
    TRvsParams params;
    params.Put(S(name), Variant(S(value)));
    dialog->RestoreParams(&params);
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("IFACE")};
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  // Declared last and so destroyed first, while the meta, port, store and measurer it works with
  // still exist.
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

TEST_F(TradeTypeFrames, TheTradeTypeFromTheTableOrTheEnumeration) {
  TFixtureTable enumeration(store, "ENUM_CCPTRADETYPE");
  enumeration.Chars("ID", 1).Chars("TEXT", 30).Key("ID");
  enumeration.Row({S("C"), S("Central counterparty")}).Row({S(" "), S("Ordinary")});
  // Not in the transaction: an empty, disabled list, nothing sent.
  auto* frame = Open<TfrmTransElemCcpTradeType>();
  // The enumeration already has two rows, so the list is empty because of the transaction, not for
  // want of data.
  EXPECT_EQ(frame->lcList()->RowCount(), 0);
  EXPECT_FALSE(frame->lcList()->Enabled());
  Show("CCPTRADETYPE", "C");
  EXPECT_EQ(Gathered("CCPTRADETYPE"), S("<none>"));

  port.Fields = QStringList{S("CCPTRADETYPE")};
  frame = Open<TfrmTransElemCcpTradeType>();
  // Asserted, since row 0 is read below.
  ASSERT_EQ(frame->lcList()->RowCount(), 2);
  EXPECT_EQ(frame->lcList()->Text(), QString());
  // Ordered by the key: the blank first.
  EXPECT_EQ(TRvsRecordHelper(frame->lcList()->Row(0)).AsString(S("TEXT")), S("Ordinary"));
  Show("CCPTRADETYPE", "C");
  EXPECT_EQ(Gathered("CCPTRADETYPE"), S("C"));
  // The set has no CCPTRADETYPE, and the "C" shown before must not survive it: the frame goes back
  // to the blank type and sends " ".
  Show("OTHER", "1");
  EXPECT_EQ(Gathered("CCPTRADETYPE"), S(" ")) << "no value shows the ordinary type";

  // The store's own table comes first.
  TFixtureTable types(store, "CCPTRADETYPES");
  // The enumeration stays in the store beside this table, so the frame has to choose between the
  // two.
  types.Chars("CCPTRADETYPE", 1).Chars("SHORTDESCRIPTION", 20).Key("CCPTRADETYPE");
  types.Row({S("C"), S("CCP")}).Row({S("L"), S("Liability")}).Row({S(" "), S("Plain")});
  frame = Open<TfrmTransElemCcpTradeType>();
  EXPECT_EQ(frame->lcList()->RowCount(), 3);
  // "L" exists only in the new table, so its text proves where the rows come from.
  Show("CCPTRADETYPE", "L");
  EXPECT_EQ(frame->lcList()->Text(), S("Liability"));
  EXPECT_EQ(Gathered("CCPTRADETYPE"), S("L"));
}

TEST_F(TradeTypeFrames, TheAddresseeAliasWhenTheTransactionHasIt) {
  auto* frame = Open<TfrmTransElemCpUserAlias>();
  EXPECT_FALSE(frame->edCpUserAlias()->Enabled());
  // A value restored into the disabled editor is not sent, as the transaction has no field for it.
  Show("CPUSERALIAS", "TRADER7");
  EXPECT_EQ(Gathered("CPUSERALIAS"), S("<none>"));
  port.Fields = QStringList{S("CPUSERALIAS")};
  frame = Open<TfrmTransElemCpUserAlias>();
  EXPECT_TRUE(frame->edCpUserAlias()->Enabled());
  EXPECT_EQ(frame->edCpUserAlias()->MaxLength, 12);
  Show("CPUSERALIAS", "TRADER7");
  EXPECT_EQ(frame->edCpUserAlias()->Text(), S("TRADER7"));
  // What is gathered is the text now in the editor, DESK2, not the TRADER7 that was restored.
  frame->edCpUserAlias()->SetText(S("DESK2"));
  EXPECT_EQ(Gathered("CPUSERALIAS"), S("DESK2"));
}

} // namespace
