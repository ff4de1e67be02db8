// The two texts a transaction leaves before it is queued, byte for byte: the fixed-width
// Windows-1251 parameter string handed to the library and the XML text of the log row's
// PARAMS (secret values masked, cut to the column). Both are read by others (the library and
// the exchange; the log viewer and saved logs), so any change of a byte shows here.

#include "Core/Session/zoJxtTransLog.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same 2 goes to the writer and to LoadFromBuf, so the buffer is read back in the form it was
// built in. The size is passed explicitly, so a zero byte inside the buffer does not end it early.
std::unique_ptr<TTarvoIface> LoadIface(const tt_test::StructIface& sample) {
  const std::string buffer = tt_test::StructureWriter(2).Build(sample);
  auto iface = std::make_unique<TTarvoIface>();
  iface->LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
  return iface;
}

// The XML text's fixed head and tail around the parameters' lines.
std::string Xml(const std::string& lines) {
  // Each entry in lines brings its own indent and line break, since nothing is inserted between
  // the head, the entries and the closing tag.
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Params>\n" + lines + "</Params>\n";
}

} // namespace

TEST(TransTextsTest, ParamStringAndLogTextStayAsTheyAre) {
  tt_test::StructIface sample;
  // The widths add up to 76 bytes: 4+12+1+9+10+8+6+20+6. PRICE carries 4 implied decimals, and
  // BUYSELL has the default B, which is what the string shows when no value is given.
  sample.transactions.push_back({"DEAL",
                                 0,
                                 {{"SECBOARD", tt_test::kChar, 4},
                                  {"SECCODE", tt_test::kChar, 12},
                                  {"BUYSELL", tt_test::kChar, 1, 0, 0, "", "B"},
                                  {"PRICE", tt_test::kFixed, 9, 4},
                                  {"QUANTITY", tt_test::kInt, 10},
                                  {"SETTLEDATE", tt_test::kDate, 8},
                                  {"VALIDTIME", tt_test::kTime, 6},
                                  {"BROKERREF", tt_test::kChar, 20},
                                  {"TRADEPIN", tt_test::kChar, 6}}});
  const auto iface = LoadIface(sample);
  // The message is reached through iface, which therefore has to stay alive until the last case
  // has run.
  TTarvoMessage* message = iface->Transactions.GetMessage(0);

  struct Case {
    const char* name;
    std::function<void(TRvsParams&)> fill;
    // In the Cyrillic case the literal is split after \xB9 because the 7 that follows is also a
    // hex digit and would be taken into the escape.
    const char* paramString; // the Windows-1251 bytes
    std::string xml;         // UTF-8 of the log text
  };
  const Case cases[] = {
      {"plain order",
       [](TRvsParams& p) {
         p.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
         p.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
         // Scaled by four decimals, 92.5 becomes 925000 and is padded with zeros to nine digits:
         // 000925000. The log keeps the plain 92.5.
         p.Add(QStringLiteral("PRICE"), Variant(92.5));
         p.Add(QStringLiteral("QUANTITY"), Variant(2));
       },
       "CETSUSD000UTSTOMB0009250000000000002"
       "                                        ",
       Xml("  <Param Name=\"SECBOARD\" text=\"CETS\"/>\n"
           "  <Param Name=\"SECCODE\" text=\"USD000UTSTOM\"/>\n"
           "  <Param Name=\"PRICE\" value=\"92.5\"/>\n"
           "  <Param Name=\"QUANTITY\" value=\"2\"/>\n")},
      {"cyrillic, decimals, dates, a secret",
       [](TRvsParams& p) {
         p.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("TQBR")));
         p.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("SBER")));
         p.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
         // The raw integer 1234567 with 4 decimals is 123.4567; the string carries its digits as
         // 001234567, without a point.
         p.Add(QStringLiteral("PRICE"), VarFixedCreate(TFixed(1234567, 4)));
         // The minus sign takes one of the ten positions, giving -000001500.
         p.Add(QStringLiteral("QUANTITY"), Variant(int64_t(-1500)));
         p.Add(QStringLiteral("SETTLEDATE"), Variant(EncodeDate(2026, 12, 31)));
         p.Add(QStringLiteral("VALIDTIME"), Variant(EncodeTime(18, 45, 3, 0)));
         // The markup characters go into the string as they are and are escaped only in the XML.
         // The value is 17 bytes in Windows-1251, so three spaces fill the field.
         p.Add(QStringLiteral("BROKERREF"), Variant(QStringLiteral("Счёт №7 <a&b> \"q\"")));
         // The string must carry the real value, while the log shows only asterisks.
         p.Add(QStringLiteral("TRADEPIN"), Variant(QStringLiteral("4321")));
       },
       "TQBRSBER        S001234567-00000150020261231184503"
       "\xD1\xF7\xB8\xF2 \xB9"
       "7 <a&b> \"q\"   4321  ",
       Xml("  <Param Name=\"SECBOARD\" text=\"TQBR\"/>\n"
           "  <Param Name=\"SECCODE\" text=\"SBER\"/>\n"
           "  <Param Name=\"BUYSELL\" text=\"S\"/>\n"
           "  <Param Name=\"PRICE\" value=\"123.4567\"/>\n"
           "  <Param Name=\"QUANTITY\" value=\"-1500\"/>\n"
           "  <Param Name=\"SETTLEDATE\" value=\"2026-12-31\"/>\n"
           "  <Param Name=\"VALIDTIME\" value=\"18:45:03\"/>\n"
           "  <Param Name=\"BROKERREF\" text=\"Счёт №7 &lt;a&amp;b&gt; &quot;q&quot;\"/>\n"
           "  <Param Name=\"TRADEPIN\" text=\"****\"/>\n")},
      {"empty, null and disabled values",
       [](TRvsParams& p) {
         // An empty string, a null and an unset variant all leave blanks in the string, even in
         // the numeric PRICE, but the log tells them apart: text="", null="1" and no value
         // attribute at all.
         p.Add(QStringLiteral("SECBOARD"), Variant(QString()));
         p.Add(QStringLiteral("SECCODE"), Variant::Null());
         p.Add(QStringLiteral("PRICE"), Variant());
         // A disabled parameter is blank in the string yet still logged with its value, marked
         // Enabled="0".
         p.Add(QStringLiteral("QUANTITY"), Variant(7))->SetEnabled(false);
         p.Add(QStringLiteral("BROKERREF"), Variant(QStringLiteral("")));
       },
       "                B                   "
       "                                        ",
       Xml("  <Param Name=\"SECBOARD\" text=\"\"/>\n"
           "  <Param Name=\"SECCODE\" null=\"1\"/>\n"
           "  <Param Name=\"PRICE\"/>\n"
           "  <Param Name=\"QUANTITY\" value=\"7\" Enabled=\"0\"/>\n"
           "  <Param Name=\"BROKERREF\" text=\"\"/>\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh list for each case keeps one case's values from filling fields the next leaves out.
    TRvsParams params;
    c.fill(params);
    EXPECT_EQ(message->ConstructParamString(&params, false).toStdString(),
              std::string(c.paramString));
    EXPECT_EQ(MaskPasswordParams(params, kTransLogParamsSize).toStdString(), c.xml);
    // Cut to the column's width, never beyond the text.
    EXPECT_EQ(MaskPasswordParams(params, 60).toStdString(), c.xml.substr(0, 60));
  }
}
