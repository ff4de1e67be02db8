// Role-based customisation over a real interface model, a real store with rows and real
// actions owned by a stand-in main window; documents are handed to the customizer's reader.

#include "Core/Customize/zoUICustomizer.h"

#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/ErrorText.h"
#include "tests/support/StdString.h"

#include <gtest/gtest.h>

namespace {

using tt_test::S;

// Applies role sections of a CustomizeUI document to an interface model, a store, actions and
// translator texts, then checks the outcome and what Reset takes back. SetUp builds the targets
// with known starting values, Use hands over a document and Customize runs it for a role against
// those targets. The customizer keeps its document, current role and preserved originals in static
// state, and the translator is shared too. Both therefore have to be cleaned around each test, and
// a role has to be reset before it can be applied a second time.
class UICustomizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops the document and role an earlier test may have left, as the customizer's state is
    // static and outlives the fixture.
    TUICustomizer::Finalize();
    auto type = std::make_unique<TTarvoEnumType>();
    type->SetName("TYESNO");
    type->Size = 1;
    // The document addresses constants by the short codes Y and N, while the assertions read them
    // by position, 0 and 1.
    type->AddConst(TTarvoEnumConst{"Yes", "Yes, really", "Y", 0});
    type->AddConst(TTarvoEnumConst{"No", "No, never", "N", 1});
    fIface.Types.Add(std::move(type));
    auto orders = std::make_unique<TTarvoMessage>(true);
    orders->SetName("ORDERS");
    orders->SetCaption("Orders");
    orders->Description = "All orders";
    auto price = std::make_unique<TTarvoField>();
    price->SetName("PRICE");
    price->SetCaption("Price");
    orders->Output.Add(std::move(price));
    fIface.Tables.Add(std::move(orders));
    auto order = std::make_unique<TTarvoMessage>(false);
    order->SetName("NEW_ORDER");
    auto qty = std::make_unique<TTarvoField>();
    qty->SetName("QTY");
    qty->SetCaption("Qty");
    // Given a description on purpose: the test shows that an element without a Hint empties it.
    qty->Description = "Lots";
    order->Input.Add(std::move(qty));
    fIface.Transactions.Add(std::move(order));

    fSecs = fStore.Tables()->Add("SECURITIES");
    fSecs->Columns()->Add("SECCODE", dtString)->SetLength(12);
    // The length of 8 matters: a longer value written by a Row element is cut to it.
    fSecs->Columns()->Add("SHORTNAME", dtString)->SetLength(8);
    fSecs->Insert({Variant(QStringLiteral("SBER")), Variant(QStringLiteral("Sber"))});
    fSecs->Insert({Variant(QStringLiteral("GAZP")), Variant(QStringLiteral("Gazprom"))});
    // Columns are added to tables before they hold rows.
    fStore.Tables()->Add("ACCOUNTS")->Columns()->Add("ACCOUNT", dtString)->SetLength(12);

    fOrders = new TCustomAction(&fWindow);
    fOrders->SetName("actOrders");
    fOrders->SetCaption("Orders");
    fOrders->SetHint("Open the orders");
    fBrowse = new TRvsBrowseAction(&fWindow);
    fBrowse->SetName("actBrowse");
    fBrowse->SetCaption("Browse");
    // Starts with one hidden field, so that a list beginning with "+" can be seen to append rather
    // than replace.
    TStringList hidden;
    hidden.SetCommaText("X");
    fBrowse->SetHiddenFields(hidden);
    // A component that is no action, for the case where an Action element names something of the
    // wrong class.
    auto* other = new TComponent(&fWindow);
    other->SetName("pnlStatus");

    // The text behind the "$qty" captions. Keys are looked up in the CustomizeUI.xml section.
    Translator().Replace(u"CustomizeUI.xml", u"qty", "Quantity");
    // Hello must have no text at the start, so that Reset is expected to remove it rather than put
    // an older one back.
    Translator().Delete(u"Consts", u"Hello");
  }
  // The translator outlives the fixture, so the texts added here are taken out again by hand.
  void TearDown() override {
    TUICustomizer::Finalize();
    Translator().Delete(u"CustomizeUI.xml", u"qty");
    Translator().Delete(u"Consts", u"Hello");
  }

  static void Use(const QString& xml) {
    TUICustomizer::SetDocument(std::make_unique<TXmlDocument>(TXmlDocument::LoadFromString(xml)));
  }
  // True means that a section for the role was found and applied. False covers an empty role, the
  // role that is already current, and a missing document or section.
  bool Customize(const QString& role) {
    return TUICustomizer::Customize(role, &fWindow, &fStore, &fIface);
  }

  TTarvoIface fIface;
  TRvsStore fStore{QStringLiteral("MAIN")};
  TRvsTable* fSecs = nullptr;
  TComponent fWindow;
  TCustomAction* fOrders = nullptr;
  TRvsBrowseAction* fBrowse = nullptr;
};

// Mixes elements that take effect with ones to be passed over: an unknown action, column, row key,
// enum constant and element must not stop the rest. ACTBROWSE and TYesNo differ in case from the
// names in SetUp, so names have to match regardless of case.
const QString kDocument = R"(<CustomizeUI>
  <Role Id="other"><Const Section="Consts" Ident="Hello" Text="Other"/></Role>
  <Role Id="trader">
    <Const Section="Consts" Ident="Hello" Text="Hi there"/>
    <Const Section="Consts" Ident="Empty" Text="$nothing"/>
    <Action Name="actOrders" Caption="My orders" Hint="First"/>
    <Action Name="actOrders" Caption="$qty"/>
    <Action Name="ACTBROWSE" Fields="A,B" HiddenFields="+C,D"/>
    <Action Name="actMissing" Caption="x"/>
    <RvsTable Name="SECURITIES" Caption="Papers">
      <Column Name="SHORTNAME" Caption="Name" Visible="0"/>
      <Column Name="NOSUCH" Caption="x"/>
      <Row KeyValue="SBER" KeyColumn="SECCODE"><Data Column="SHORTNAME" Value="Sberbank PJSC"/></Row>
      <Row KeyValue="NONE" KeyColumn="SECCODE"><Data Column="SHORTNAME" Value="x"/></Row>
    </RvsTable>
    <RvsTable Name="ACCOUNTS">
      <AddColumn Name="EXTRA" Type="int32" Precision="2" ZeroEmpty="1" Caption="$qty"
                 Expression="LOT*2"/>
    </RvsTable>
    <IfaceEnum Name="TYesNo">
      <Enum Id="Y" Caption="$unknownKey" Hint="Agree"/>
      <Enum Id="N" Caption="$qty"/>
      <Enum Id="Q" Caption="x"/>
    </IfaceEnum>
    <IfaceTable Name="ORDERS" Caption="Order book">
      <Field Name="PRICE" Hint="Unit price"/>
    </IfaceTable>
    <IfaceTransaction Name="NEW_ORDER"><Field Name="QTY" Caption="$qty"/></IfaceTransaction>
    <Unknown Name="x"/>
  </Role>
</CustomizeUI>)";

TEST_F(UICustomizerTest, AppliesEveryElementAndResetUndoesActionsAndTexts) {
  Use(kDocument);
  EXPECT_TRUE(Customize("trader"));
  EXPECT_EQ(S(TUICustomizer::CurrentRole()), "trader");

  const TTarvoEnumType* type = fIface.Types.FindType("TYESNO");
  EXPECT_EQ(S(type->GetConst(0).Caption), "Yes"); // a key the pack lacks keeps the caption
  EXPECT_EQ(S(type->GetConst(0).Description), "Agree");
  EXPECT_EQ(S(type->GetConst(1).Caption), "Quantity");
  // The element for N has no Hint, so the old "No, never" is emptied. A missing Caption behaves
  // differently and keeps the old one, as PRICE shows below.
  EXPECT_EQ(S(type->GetConst(1).Description), "");
  TTarvoMessage* orders = fIface.Tables.FindMessage("ORDERS");
  EXPECT_EQ(S(orders->Caption()), "Order book");
  EXPECT_EQ(S(orders->Description), "");
  EXPECT_EQ(S(orders->Output.FindField("PRICE")->Description), "Unit price");
  EXPECT_EQ(S(orders->Output.FindField("PRICE")->Caption()), "Price");
  TTarvoField* qty = fIface.Transactions.FindMessage("NEW_ORDER")->Input.FindField("QTY");
  EXPECT_EQ(S(qty->Caption()), "Quantity");
  EXPECT_EQ(S(qty->Description), "");

  EXPECT_EQ(S(fSecs->Caption()), "Papers");
  TRvsColumn* name = fSecs->Columns()->FindColumn("SHORTNAME");
  EXPECT_EQ(S(name->DisplayLabel()), "Name");
  // Visible="0" in the document hides the column everywhere.
  EXPECT_EQ(name->Visibility(), viNothing);
  TRvsColumn* extra = fStore.FindTable("ACCOUNTS")->Columns()->FindColumn("EXTRA");
  // The checks below dereference the column, so the test has to stop here if AddColumn made none.
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->DataType(), dtInteger);
  EXPECT_EQ(extra->Decimals(), 2);
  EXPECT_TRUE(extra->Attributes().Contains(caZeroEmpty));
  EXPECT_EQ(S(extra->DisplayLabel()), "Quantity");
  EXPECT_EQ(S(extra->Expression()), "LOT*2");
  TRvsView* view = fSecs->DefaultView();
  // Find gives a position in the view, which is used as an index below, hence the check for a
  // negative result.
  const int sber = view->Find({Variant(QStringLiteral("SBER"))}, "SECCODE");
  ASSERT_GE(sber, 0);
  EXPECT_EQ(S(TRvsRecordHelper((*view->Records())[sber]).AsString(name)), "Sberbank"); // cut to 8

  // Two elements for one action: the second's texts; the browse action's lists.
  EXPECT_EQ(S(fOrders->Caption()), "Quantity");
  // The second element has no Hint, so even the "First" set by the element before it is gone.
  EXPECT_EQ(S(fOrders->Hint()), "");
  EXPECT_EQ(S(fBrowse->Fields()->CommaText()), "A,B");
  // "+C,D" is added to the X from SetUp, whereas Fields, without a plus, is replaced outright.
  EXPECT_EQ(S(fBrowse->HiddenFields()->CommaText()), "X,C,D");
  // Two actions for three matching elements: actOrders is preserved once, before its first change,
  // which is why Reset brings back "Orders" and not "My orders".
  EXPECT_EQ(TUICustomizer::PreservedActions().size(), 2u);
  EXPECT_EQ(S(Translator().Translate(u"Consts", u"Hello", "default")), "Hi there");
  // The pack has no key "nothing", so the constant is not created at all, and it leaves no
  // preserved entry either.
  EXPECT_FALSE(Translator().Contains(u"Consts", u"Empty"));
  ASSERT_EQ(TUICustomizer::PreservedConsts().size(), 1u);
  // Marks that Hello had no text before, which tells Reset to delete it instead of restoring a
  // value.
  EXPECT_TRUE(TUICustomizer::PreservedConsts()[0].Empty);

  // The same role again does nothing; Reset restores actions and texts, not the model.
  EXPECT_FALSE(Customize("trader"));
  TUICustomizer::Reset(&fWindow);
  EXPECT_EQ(S(fOrders->Caption()), "Orders");
  EXPECT_EQ(S(fOrders->Hint()), "Open the orders");
  EXPECT_EQ(S(fBrowse->Fields()->CommaText()), "");
  EXPECT_EQ(S(fBrowse->HiddenFields()->CommaText()), "X");
  EXPECT_FALSE(Translator().Contains(u"Consts", u"Hello"));
  EXPECT_EQ(S(TUICustomizer::CurrentRole()), "");
  EXPECT_EQ(S(fSecs->Caption()), "Papers");
}

TEST_F(UICustomizerTest, RolesWithoutADocumentOrSection) {
  Use(kDocument);
  // An empty role is turned down before anything is touched. Further down the same call leaves
  // "auditor" current.
  EXPECT_FALSE(Customize(""));
  EXPECT_TRUE(Customize("other"));
  EXPECT_EQ(S(Translator().Translate(u"Consts", u"Hello")), "Other");
  // A role without a section still undoes the previous one and becomes current.
  EXPECT_FALSE(Customize("auditor"));
  EXPECT_FALSE(Translator().Contains(u"Consts", u"Hello"));
  EXPECT_EQ(S(TUICustomizer::CurrentRole()), "auditor");
  EXPECT_FALSE(Customize(""));
  EXPECT_EQ(S(TUICustomizer::CurrentRole()), "auditor");

  // No document at all (the program as delivered): nothing is applied.
  TUICustomizer::Finalize();
  // The role becomes current even though there was no document to apply.
  EXPECT_FALSE(Customize("trader"));
  EXPECT_EQ(S(TUICustomizer::CurrentRole()), "trader");
  Use("<Other><Role Id=\"trader\"/></Other>");
  // Calls the inner step directly, because "trader" is already current and Customize would return
  // false without looking at the new document. Here the false comes from the root element not
  // being CustomizeUI.
  EXPECT_FALSE(TUICustomizer::CustomizeForRole("trader", &fWindow, &fStore, &fIface));
}

// Each case stops with an error that ends in the mark [CustomizeUI]. In the last one a valid Const
// comes before the broken one, to show that earlier changes are not rolled back.
TEST_F(UICustomizerTest, FailuresCarryTheMarkAndKeepWhatWasApplied) {
  struct Case {
    const char* role;
    const char* error;
  };
  const Case cases[] = {
      {"<Role Id=\"r\"><Action Caption=\"x\"/></Role>",
       "Required attribute \"Name\" is missing on \"Action\" [CustomizeUI]"},
      {"<Role Id=\"r\"><RvsTable Name=\"SECURITIES\"><AddColumn Name=\"Z\" Type=\"Money\"/>"
       "</RvsTable></Role>",
       "Invalid rvs-type specified (Money) [CustomizeUI]"},
      {"<Role Id=\"r\"><Action Name=\"pnlStatus\" Caption=\"x\"/></Role>",
       "Invalid class typecast [CustomizeUI]"},
      {"<Role Id=\"r\"><Const Section=\"Consts\" Ident=\"Hello\" Text=\"Applied\"/>"
       "<Const Section=\"Consts\" Text=\"x\"/></Role>",
       "Required attribute \"Ident\" is missing on \"Const\" [CustomizeUI]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Every case uses the role "r", so without a Reset the second one would be skipped as already
    // current. It also removes what the previous case applied.
    TUICustomizer::Reset(&fWindow);
    Use(QStringLiteral("<CustomizeUI>") + c.role + "</CustomizeUI>");
    EXPECT_EQ(tt_test::ErrorText([&] { Customize("r"); }), c.error);
    EXPECT_EQ(S(TUICustomizer::CurrentRole()), "r");
    // The failed role stays current, so a repeated call returns false rather than running into the
    // same error again.
    EXPECT_FALSE(Customize("r"));
  }
  // The last case's first text stayed applied until Reset.
  EXPECT_EQ(S(Translator().Translate(u"Consts", u"Hello")), "Applied");
  TUICustomizer::Reset(&fWindow);
  EXPECT_FALSE(Translator().Contains(u"Consts", u"Hello"));
}

// Hidden fields appended to none or to one, and captions with and without "$".
TEST_F(UICustomizerTest, EdgeCases) {
  struct Case {
    const char* hiddenBefore;
    const char* caption;
    const char* hiddenAfter;
    const char* captionAfter;
  };
  // Appending to an empty list gives "A,B" with no leading comma. A caption without "$" is taken
  // literally, and an unknown key leaves the caption that Reset restored, "Browse".
  const Case cases[] = {{"", "$qty", "A,B", "Quantity"},
                        {"X", "qty", "X,A,B", "qty"},
                        {"X", "$unknownKey", "X,A,B", "Browse"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Has to come before the hidden fields are set: Reset puts back the lists preserved in the
    // previous round and would overwrite this case's starting value.
    TUICustomizer::Reset(&fWindow);
    TStringList hidden;
    hidden.SetCommaText(c.hiddenBefore);
    fBrowse->SetHiddenFields(hidden);
    Use(QStringLiteral("<CustomizeUI><Role Id=\"r\"><Action Name=\"actBrowse\" Caption=\"%1\" "
                       "HiddenFields=\"+A,B\"/></Role></CustomizeUI>")
            .arg(c.caption));
    EXPECT_TRUE(Customize("r"));
    EXPECT_EQ(S(fBrowse->HiddenFields()->CommaText()), c.hiddenAfter);
    EXPECT_EQ(S(fBrowse->Caption()), c.captionAfter);
  }
}

} // namespace
