/*
 * Checks how the parameters of a transaction are put before the user: whether to ask at all, the
 * image and wording of the question, the list of parameters and the one-line description. The flag
 * and question tests call plain functions with their inputs. The list and description tests pair a
 * parameter set with a hand-built ORDER message, which supplies captions and enumeration texts, or
 * with a null message to see what remains without them. The order in which parameters are added
 * matters for the list but not for the description, which has an order of its own.
 */
#include "Core/TransDialogs/zoTransConfirm.h"

#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// An order-like transaction: a few captioned fields, two enumerations, firm fields and a
// password field.
class Transaction {
 public:
  // The order of steps matters: the fields must be in the message before captions and enumerations
  // can be attached, because the result of FindField is used without a check. A name used below
  // must therefore also stand in the list of names.
  Transaction() : fMessage(false) {
    RegisterFixedVariantType();
    fMessage.SetName(QStringLiteral("ORDER"));
    fSides.SetName(QStringLiteral("BUYSELL"));
    fSides.Size = 1;
    fSides.AddConst(TTarvoEnumConst{S("Buy"), S("Buy"), S("B"), 0});
    fSides.AddConst(TTarvoEnumConst{S("Sell"), S("Sell"), S("S"), 1});
    fConditions.SetName(QStringLiteral("CONDITION"));
    fConditions.Size = 1;
    // The two texts differ, which shows the one in use: the description test expects "Stop at
    // 92.5", so the second text is shown for the code "S".
    fConditions.AddConst(TTarvoEnumConst{S("Stop"), S("Stop at"), S("S"), 0});
    // PASSWORD, EXTRA and NOTAFIELD must stay out of this list: the tests use them as parameters
    // that the transaction does not know. NEWPW must stay in, as the secret that it does know.
    for (const char* name :
         {"ORDERNO",    "DEALNO",    "BUYSELL",    "QUANTITY",  "SECBOARD", "SECCODE",  "BOARDID",
          "PRICE",      "CONDITION", "SETTLECODE", "ACCOUNT",   "TRDACCID", "CPFIRMID", "CPACCOUNT",
          "TRADERID",   "USERID",    "URGENCY",    "USERIDTO",  "FIRMIDTO", "EXCHANGE", "MESSAGE",
          "LANGUAGEID", "CBPLIMIT",  "FIRMID",     "BROKERREF", "NEWPW"})
      Add(name);
    Field("BUYSELL")->Enumeration = &fSides;
    Field("CONDITION")->Enumeration = &fConditions;
    // Just these four fields get a caption. SECCODE has to stay without one, since the list test
    // expects it under its field name.
    Field("PRICE")->SetCaption(S("Price"));
    Field("BUYSELL")->SetCaption(S("Side"));
    Field("FIRMID")->SetCaption(S("Firm"));
    Field("BROKERREF")->SetCaption(S("Reference"));
  }
  TTarvoMessage* Message() { return &fMessage; }
  TTarvoField* Field(const char* name) { return fMessage.Input.FindField(S(name)); }

 private:
  // Each field is made an input field and visible, then handed over to the message, which owns it
  // from there on.
  void Add(const char* name) {
    auto field = std::make_unique<TTarvoField>();
    field->SetName(S(name));
    field->IncludeFlag(tffInput);
    field->IncludeFlag(tffVisible);
    fMessage.Input.Add(std::move(field));
  }

  // The fields of fMessage point at these two enumerations. Being declared before it, they are
  // destroyed after it, so the pointers stay valid for the message's whole life.
  TTarvoEnumType fSides;
  TTarvoEnumType fConditions;
  TTarvoMessage fMessage;
};

// Values go in as text, numbers such as "92.5" too. The order of the pairs is the order of the
// lines that the list test expects.
void Fill(TRvsParams& params, std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values)
    params.Add(S(name), Variant(S(value)));
}

} // namespace

// The question is asked by the flags and the profile's setting: cfAlways alone always,
// cfNever alone never, anything else when all are confirmed or the question is forced.
TEST(TransConfirm, TheFlagsAndTheSettingDecideWhetherToAsk) {
  struct Case {
    const char* what;
    TConfirmFlags flags;
    bool confirmAll;
    bool asked;
  };
  // "Alone" is what the pairs of cases turn on. cfNever is silent even when all are confirmed, but
  // with cfForce it asks. cfAlways asks even when none are confirmed, but adding cfConfirm makes
  // it follow the setting, so it stays silent. Adding cfBreak does not: cfAlways with cfBreak
  // still asks.
  const Case cases[] = {
      {"none, all confirmed", {}, true, true},
      {"none, none confirmed", {}, false, false},
      {"always alone", cfAlways, false, true},
      {"never alone", cfNever, true, false},
      {"never with force", cfNever | cfForce, false, true},
      {"never with confirm, none confirmed", cfNever | cfConfirm, false, false},
      {"always with confirm, none confirmed", cfAlways | cfConfirm, false, false},
      {"force", cfForce, false, true},
      {"double check only", cfConfirm, false, false},
      {"double check, all confirmed", cfConfirm, true, true},
      {"break alone leaves always alone", cfAlways | cfBreak, false, true},
      {"break alone, none confirmed", cfBreak, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConfirmationWanted(c.flags, c.confirmAll), c.asked);
  }
  // cfForce selects the forced image, with cfAlways beside it as well, but cfBreak turns it back
  // into the plain question.
  EXPECT_EQ(ConfirmationImage(cfForce), kConfirmForcedImage);
  EXPECT_EQ(ConfirmationImage(cfForce | cfAlways), kConfirmForcedImage);
  EXPECT_EQ(ConfirmationImage(cfForce | cfBreak), kConfirmQuestionImage);
  EXPECT_EQ(ConfirmationImage(cfConfirm), kConfirmQuestionImage);
  EXPECT_EQ(ConfirmationImage({}), kConfirmQuestionImage);
}

TEST(TransConfirm, TheQuestionNamesTheParametersOnlyWhenThereAreSome) {
  // A null pointer and an empty set must read alike; a single parameter is enough for the longer
  // wording.
  const TRvsParams empty;
  TRvsParams some;
  Fill(some, {{"PRICE", "1"}});
  EXPECT_EQ(ConfirmationQuestion(S("enter"), nullptr), u"Do you really want to enter?");
  EXPECT_EQ(ConfirmationQuestion(S("enter"), &empty), u"Do you really want to enter?");
  EXPECT_EQ(ConfirmationQuestion(S("enter"), &some),
            u"Do you really want to enter with the following parameters?");
}

// Visible, enabled parameters in their order: known ones under the field's caption with the
// enumeration's text, unknown ones under their name with the raw value; secrets masked
// whatever the transaction; firms raw when the profile shows identifiers.
TEST(TransConfirm, TheListShowsCaptionsTextsAndMasksSecrets) {
  Transaction transaction;
  TRvsParams params;
  Fill(params, {{"BUYSELL", "S"},
                {"PRICE", "92.5"},
                {"SECCODE", "USD000UTSTOM"},
                {"FIRMID", "MB0001"},
                {"NEWPW", "hunter2"},
                {"PASSWORD", "letmein"},
                {"EXTRA", "line one\nline two"},
                {"HIDDENONE", "x"},
                {"OFF", "y"}});
  // One parameter is hidden and the other disabled, so each condition is shown to drop a line by
  // itself.
  params.Find(S("HIDDENONE"))->SetVisible(false);
  params.Find(S("OFF"))->SetEnabled(false);
  // The firm is expected as MB0001 under both settings, so the same checks serve for the two
  // rounds.
  for (const bool names : {true, false}) {
    SCOPED_TRACE(names);
    TTransConfirmFields fields(transaction.Message(), names);
    fields.FillFields(S("ORDER"), &params);
    const std::vector<TConfirmLine>& lines = fields.Lines();
    // Nine parameters less the hidden and the disabled one. Those two were added last, so the
    // indexes below match the order of filling.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].Caption, u"Side");
    EXPECT_EQ(lines[0].Value, u"Sell");
    EXPECT_EQ(lines[1].Caption, u"Price");
    EXPECT_EQ(lines[1].Value, u"92.5");
    EXPECT_EQ(lines[2].Caption, u"SECCODE") << "a field without caption shows its name";
    EXPECT_EQ(lines[3].Caption, u"Firm");
    EXPECT_EQ(lines[3].Value, u"MB0001");
    EXPECT_EQ(lines[4].Value, u"****") << "a secret field of an ordinary transaction";
    EXPECT_EQ(lines[5].Caption, u"PASSWORD");
    EXPECT_EQ(lines[5].Value, u"****") << "a secret the transaction does not know";
    EXPECT_EQ(lines[6].Caption, u"EXTRA");
    // The line break became a blank, which keeps a value on one line of the list.
    EXPECT_EQ(lines[6].Value, u"line one line two");
    // The side is the raw code of BUYSELL, not the text "Sell" shown in its line.
    EXPECT_EQ(fields.Side(), u'S');
  }
  // Unknown to the model: every parameter by name and raw value, secrets still masked.
  TTransConfirmFields unknown(nullptr, true);
  unknown.FillFields(S("CHANGE_PASSWORD"), &params);
  ASSERT_EQ(unknown.Lines().size(), 7u);
  // Without a message there is no enumeration to turn "S" into "Sell".
  EXPECT_EQ(unknown.Lines()[0].Value, u"S");
  EXPECT_EQ(unknown.Lines()[4].Value, u"****");
  for (const TConfirmLine& line : unknown.Lines())
    EXPECT_FALSE(line.Value.contains(u"hunter2") || line.Value.contains(u"letmein"));
  // A complex negotiated deal without a side sells.
  TTransConfirmFields complex(nullptr, true);
  TRvsParams price;
  Fill(price, {{"PRICE", "1"}});
  complex.FillFields(S("EXT_REPO_COMPLEX_NEGDEAL"), &price);
  EXPECT_EQ(complex.Side(), u'S');
  // The same object is filled a second time: the side found for the complex deal must not survive
  // into an order without one.
  complex.FillFields(S("ORDER"), &price);
  EXPECT_TRUE(complex.Side().isNull());
}

// After 101 lines one "..." stands for the rest, however many there are.
TEST(TransConfirm, TheListStopsAfter101LinesWithOneEllipsis) {
  // The counts lie around the limit: 101 parameters still fit without an ellipsis, while 102 and
  // 150 both give 101 lines and the "...", 102 in all.
  for (const int count : {100, 101, 102, 150}) {
    SCOPED_TRACE(count);
    TRvsParams params;
    for (int i = 0; i < count; ++i)
      params.Add(QStringLiteral("P%1").arg(i), Variant(i));
    TTransConfirmFields fields(nullptr, true);
    fields.FillFields(S("ORDER"), &params);
    const std::vector<TConfirmLine>& lines = fields.Lines();
    const size_t expected = count > kMaxConfirmLines ? kMaxConfirmLines + 1 : size_t(count);
    ASSERT_EQ(lines.size(), expected);
    // The last real line, just before any ellipsis: P99 for 100 parameters, P100 for 101 and more.
    EXPECT_EQ(lines[size_t(std::min(count, kMaxConfirmLines)) - 1].Caption,
              QStringLiteral("P%1").arg(std::min(count, kMaxConfirmLines) - 1));
    if (count > kMaxConfirmLines) {
      EXPECT_EQ(lines.back().Caption, u"...");
    }
  }
  TTransConfirmFields fields(nullptr, true);
  // Null parameters are accepted and give an empty list.
  fields.FillFields(S("ORDER"), nullptr);
  EXPECT_TRUE(fields.Lines().empty());
}

TEST(TransConfirm, TheDescriptionFollowsItsFixedOrder) {
  Transaction transaction;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> params;
    bool names;
    const char* expected;
  };
  // Parts are followed by a blank, hence the blanks at the end of the expected texts; the closing
  // "..." has none. A colon joins a board to its code, and a counterparty to its account, when
  // both are there. The second case gives PRICE before ORDERNO to show that the order of the
  // parameters does not decide. Its zero price goes without a trace, whereas a second number or a
  // BROKERREF leaves "...".
  const Case cases[] = {
      {"an order",
       {{"BUYSELL", "B"},
        {"QUANTITY", "10"},
        {"SECBOARD", "CETS"},
        {"SECCODE", "USD000UTSTOM"},
        {"PRICE", "92.5"},
        {"ACCOUNT", "MB0001TA0001"}},
       true,
       "Buy 10 CETS:USD000UTSTOM x 92.5 MB0001TA0001 "},
      {"the number first, a zero price left out",
       {{"PRICE", "0"}, {"ORDERNO", "1234"}, {"SECCODE", "USD000UTSTOM"}},
       true,
       "\u2116 1234 USD000UTSTOM "},
      {"a second number is left out",
       {{"ORDERNO", "1234"}, {"DEALNO", "77"}},
       true,
       "\u2116 1234 ..."},
      {"a board without a code ends with a blank",
       {{"SECBOARD", "CETS"}, {"BOARDID", "CNGD"}},
       true,
       "CETS CNGD "},
      {"a price with its condition, the settle code",
       {{"PRICE", "92.5"}, {"CONDITION", "S"}, {"SETTLECODE", "T1"}},
       true,
       "Stop at 92.5 (T1) "},
      {"the counterparty with its account",
       {{"CPFIRMID", "MB0002"}, {"CPACCOUNT", "MB0002TA0001"}, {"TRADERID", "MU0001"}},
       false,
       "-> MB0002:MB0002TA0001 MU0001 "},
      {"a counterparty account alone",
       {{"CPACCOUNT", "MB0002TA0001"}, {"USERID", "MU0001"}},
       true,
       "-> MB0002TA0001 MU0001 "},
      {"urgent message parts",
       {{"URGENCY", "U"},
        {"USERIDTO", "MU0002"},
        {"FIRMIDTO", "MB0002"},
        {"MESSAGE", "Hello"},
        {"LANGUAGEID", "E"}},
       true,
       "! MU0002:MB0002:Hello E "},
      {"recipients without a message",
       {{"USERIDTO", "MU0002"}, {"EXCHANGE", "QLPZ"}},
       true,
       "MU0002 QLPZ "},
      {"a visible parameter the description leaves out",
       {{"SECCODE", "USD000UTSTOM"}, {"BROKERREF", "ref"}},
       true,
       "USD000UTSTOM ..."},
      {"a parameter the transaction does not know counts for nothing",
       {{"SECCODE", "USD000UTSTOM"}, {"NOTAFIELD", "x"}},
       true,
       "USD000UTSTOM "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRvsParams params;
    for (const auto& [name, value] : c.params)
      params.Add(S(name), Variant(S(value)));
    // Compared as UTF-8, because two of the expected texts hold the number sign.
    EXPECT_EQ(DescribeTransaction(transaction.Message(), params, c.names).toStdString(),
              c.expected);
  }
  // A hidden extra parameter adds no ellipsis.
  TRvsParams hidden;
  Fill(hidden, {{"SECCODE", "USD000UTSTOM"}, {"BROKERREF", "ref"}});
  // The same two parameters end in "..." in the cases above, where BROKERREF is visible.
  hidden.Find(S("BROKERREF"))->SetVisible(false);
  EXPECT_EQ(DescribeTransaction(transaction.Message(), hidden, true), u"USD000UTSTOM ");
  // Unlike the list, which falls back to names and raw values, the description is empty without a
  // message.
  EXPECT_EQ(DescribeTransaction(nullptr, hidden, true), QString());
}
