// ParamsToXml writes its text directly; it must be the very text that saving the document of
// the list gives, byte for byte, and fail where saving the document fails.

#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <ostream>
#include <vector>

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the global
// namespace, where QString lives. Inside the unnamed namespace below it would not be found, and a
// failure would list the string character by character.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Only the end of the name counts, in either case: "userPw" and "CURRENTPW" are secret, "PWD" is
// not.
bool IsSecret(const QString& name) {
  return name.endsWith(QLatin1String("PW"), Qt::CaseInsensitive);
}

// The saved text of a document "Params" holding a list, its secret parameters masked when
// `masked`: the form the text must equal.
QString SavedText(TXmlDocument& document, bool masked) {
  if (masked)
    for (TXmlNode node : document.DocumentElement().Children(QStringLiteral("Param"))) {
      // The name has to be read first, because the attributes are removed below and it is the only
      // one put back.
      const QString name = node.Attribute(QStringLiteral("Name"));
      if (!IsSecret(name))
        continue;
      // Everything goes, not just the value: an alias, a relation, a second bound or a value list
      // could also give away something about the secret.
      node.RemoveAttributes();
      node.RemoveChildren();
      node.SetAttribute(QStringLiteral("Name"), name);
      // The mask is text whatever the type of the real value, so a secret number and a secret null
      // look the same.
      XmlWriteValue(node, Variant(QStringLiteral("****")));
    }
  return document.SaveToString();
}

QString ThroughDocument(const TXmlParams& params, bool masked) {
  TXmlDocument document(QStringLiteral("Params"));
  // The parameters go unmasked into the document and are masked there afterwards, whereas
  // ParamsToXml is given the predicate and masks by itself. The two routes share no masking code
  // in this test.
  XmlSaveParams(document.DocumentElement(), QString(), params);
  return SavedText(document, masked);
}

// The text, or the message of what was raised.
QString Outcome(const std::function<QString()>& write) {
  // A failure is turned into a string too, so two routes that raise are equal only if their
  // messages are equal. Exceptions of other types pass through and fail the test.
  try {
    return write();
  } catch (const Exception& e) {
    // The prefix keeps a raised message from being mistaken for written XML.
    return QStringLiteral("raised: ") + e.Message();
  }
}

void ExpectSameText(const TXmlParams& params, const char* what) {
  for (const bool masked : {false, true}) {
    // Both sides run inside Outcome, so a list that cannot be saved is compared like any other.
    const QString expected = Outcome([&] { return ThroughDocument(params, masked); });
    const QString actual =
        Outcome([&] { return masked ? ParamsToXml(params, IsSecret) : ParamsToXml(params); });
    EXPECT_EQ(actual, expected) << what << (masked ? " (masked)" : "");
  }
}

TXmlParam Param(const QString& name, const Variant& value, int relation = xrEQ) {
  TXmlParam param;
  param.Name = name;
  param.Value = value;
  param.Relation = relation;
  return param;
}

TEST(ParamsXmlText, EqualsTheDocumentsText) {
  struct TCase {
    const char* What;
    std::function<void(TXmlParams&)> Fill;
  };
  const TCase cases[] = {
      {"empty list", [](TXmlParams&) {}},
      {"empty disabled list", [](TXmlParams& p) { p.Enabled = false; }},
      {"order",
       [](TXmlParams& p) {
         // USERPW makes this ordinary list differ between the plain and the masked pass.
         p.Items = {Param("SECBOARD", "CETS"), Param("PRICE", 92.5), Param("QUANTITY", 2),
                    Param("HIDDEN", 0), Param("USERPW", "secret")};
       }},
      {"no storable parameter",
       [](TXmlParams& p) {
         // The list has an item but nothing storable. A writer that looked only at whether Items
         // is empty could pick the wrong form for the root element here.
         p.Enabled = false;
         p.Items = {Param("A", 1)};
         p.Items[0].Storable = false;
       }},
      {"values of every kind",
       [](TXmlParams& p) {
         // Null and the empty variant are separate kinds and both appear. 1234567890123 needs more
         // than 32 bits, and the byte 200 would come out as -56 if it were read as signed.
         p.Items = {Param("NULL", Variant::Null()),
                    Param("EMPTY", Variant()),
                    Param("BOOL", true),
                    Param("I64", 1234567890123LL),
                    Param("NEG", -0.000125),
                    Param("CUR", Currency::FromScaled(123456)),
                    Param("DATE", EncodeDate(2026, 12, 31)),
                    Param("STR", ""),
                    Param("U8", Variant((unsigned char)(200)))};
       }},
      {"flags and relations",
       [](TXmlParams& p) {
         TXmlParam all = Param("ALL", "x", xrNE);
         // Each flag is turned away from the value used by the plain cases, so all of them have to
         // be written in the document's order.
         all.Enabled = all.Visible = false;
         all.NoLookup = all.FirmId = all.Partial = all.Auxiliary = true;
         TXmlParam between = Param("PRICE", 1.5, xrBW);
         between.Addon = 2.5;
         // Together with the two around it, this covers three states of Addon under xrBW: a
         // number, left as constructed, and set to null.
         TXmlParam open = Param("OPEN", 1, xrBW);
         TXmlParam nullAddon = Param("NA", Variant(), xrBW);
         nullAddon.Addon = Variant::Null();
         p.Items = {all, between, open, nullAddon, Param("NS", "a", xrNS)};
       }},
      {"value lists and aliases",
       [](TXmlParams& p) {
         TXmlParam list = Param("SIDE", 5, xrEN);
         // The list mixes a text, a null and an empty value, with the second member both on and
         // off.
         list.Values = {{Variant("B"), false}, {Variant::Null(), true}, {Variant(), false}};
         list.Alias = "Side & <kind>";
         TXmlParam secret = Param("SIGNPW", "1234", xrBW);
         // This secret carries an addon, a value list and an alias besides its value, so masking
         // the value alone would leave "5678" and "9999" readable.
         secret.Addon = "5678";
         secret.Values = {{Variant("9999"), true}};
         secret.Alias = "Code";
         p.Items = {list, secret};
       }},
      {"escapes",
       [](TXmlParams& p) {
         // The name, the value and the alias all carry characters that XML reserves, so each place
         // that writes text has to escape them. The alias also ends in the sequence that XML does
         // not allow bare in character data.
         TXmlParam alias = Param("A\"'<>&", "q\"u'o<t>e&", xrGT);
         alias.Alias = "\"quoted\" 'text' & <more> ]]>";
         p.Items = {alias};
       }},
      {"code page",
       [](TXmlParams& p) {
         TXmlParam cyrillic = Param(QStringLiteral("ИМЯ"), QStringLiteral("Привет, ё Ё №€"));
         cyrillic.Alias = QStringLiteral("Имя");
         // 0x7F is a control character that XML 1.0 nevertheless permits, so it must be written
         // and not refused.
         p.Items = {cyrillic, Param("DEL", QString(QChar(0x7F)))};
       }},
      {"outside the code page",
       [](TXmlParams& p) {
         TXmlParam alias = Param("X", QStringLiteral("中文 é"));
         alias.Alias = QStringLiteral("中");
         // The emoji takes two UTF-16 units and has to be treated as one character; handling the
         // halves separately would give a different text.
         p.Items = {alias, Param("U98", QString(QChar(0x98))),
                    Param("EMOJI", QString::fromUcs4(U"\U0001F600"))};
       }},
      {"blanks and controls",
       [](TXmlParams& p) {
         // An XML reader turns a raw tab or line break inside an attribute into a blank, so how
         // these are written decides whether they survive; both routes must choose the same form.
         TXmlParam alias = Param("T", "a\tb\nc\rd");
         alias.Alias = "line\nbreak\r\ttab";
         p.Items = {alias};
       }},
      {"a character XML cannot hold", [](TXmlParams& p) { p.Items = {Param("C", "a\x01")}; }},
      {"a secret one XML cannot hold",
       [](TXmlParams& p) {
         // The document receives the bad character before masking removes it, so the masked
         // outcome depends on when the document checks its text. ParamsToXml has to agree in both
         // passes, with ordinary parameters before and after the secret.
         p.Items = {Param("OK", 1), Param("USERPW", "a\x02"), Param("AFTER", 2)};
       }},
      {"a name that is a secret only in another case",
       [](TXmlParams& p) {
         p.Items = {Param("userPw", "x"), Param("PWD", "y")};
       }},
  };
  for (const TCase& item : cases) {
    TXmlParams params;
    item.Fill(params);
    ExpectSameText(params, item.What);
  }
}

// Lists drawn at random from pieces that each form handles, the same for every run.
TEST(ParamsXmlText, EqualsTheDocumentsTextForDrawnLists) {
  // The fixed seed repeats the same draws, so a mismatch can be reproduced.
  QRandomGenerator random(20261231);
  const QString alphabet =
      QStringLiteral("aZ09 _-.:;\"'<>&\t\n\rЖжёЁ№€™中\u0098\u00A0\u00E9\u2028\U0001F600");
  const auto text = [&] {
    QString out;
    const int length = int(random.bounded(6));
    for (int i = 0; i < length; ++i) {
      const int at = int(random.bounded(alphabet.size()));
      // The emoji fills two positions of the alphabet, and hitting either half appends the whole
      // pair. A drawn text therefore never contains a lone surrogate.
      if (alphabet[at].isSurrogate())
        out += QString::fromUcs4(U"\U0001F600");
      else
        out += alphabet[at];
    }
    return out;
  };
  const auto value = [&]() -> Variant {
    // The draw is 0 to 6: six kinds have their own case and 6 falls to the default, a text, so
    // each kind has one chance in seven.
    switch (random.bounded(7)) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Variant(int(random.bounded(2000)) - 1000);
    case 3:
      return Variant(random.generateDouble() * 1e6);
    case 4:
      // Eighths of a day are exact in binary, so these dates step by three hours without rounding:
      // a draw of 4 gives 46000.5, noon.
      return Variant(TDateTime(46000.0 + random.bounded(1000) / 8.0));
    case 5:
      return Variant(random.bounded(2) == 1);
    default:
      return Variant(text());
    }
  };
  for (int round = 0; round < 400; ++round) {
    TXmlParams params;
    params.Enabled = random.bounded(4) != 0;
    const int count = int(random.bounded(5));
    for (int i = 0; i < count; ++i) {
      // About one name in four ends in PW and gets masked. The alphabet has no W, so the names
      // starting with P are never secret by accident.
      TXmlParam param = Param(random.bounded(4) == 0 ? text() + "PW" : "P" + text(), value(),
                              int(random.bounded(xrBW + 1)));
      if (random.bounded(3) == 0)
        param.Alias = text();
      param.Addon = value();
      // The loop counts down to 0 inclusive from a draw of 0 to 2, so a list that is filled has
      // one to three values.
      if (random.bounded(4) == 0)
        for (int v = int(random.bounded(3)); v >= 0; --v)
          param.Values.push_back({value(), random.bounded(2) == 1});
      param.Enabled = random.bounded(5) != 0;
      param.Visible = random.bounded(5) != 0;
      param.Storable = random.bounded(8) != 0;
      param.NoLookup = random.bounded(6) == 0;
      param.FirmId = random.bounded(6) == 0;
      param.Partial = random.bounded(6) == 0;
      param.Auxiliary = random.bounded(6) == 0;
      params.Items.push_back(param);
    }
    ExpectSameText(params, "drawn list");
    // ExpectSameText records a failure without stopping the test, so this ends the run at the
    // first bad list instead of reporting up to 400.
    if (HasFailure())
      break;
  }
}

// Doubles: those that are exactly a short decimal (prices, amounts) and every other kind
// around the edges of that form give the document's text.
TEST(ParamsXmlText, DoublesGiveTheDocumentsText) {
  // clang-format off
  const double fixedValues[] = {
      92.5, -0.25, 0.0001, -0.0001, 0.00012, 0.00005, 12.0625, 1.15, 0.1, 0.3, 9.95, 3e-4,
      0.0, -0.0, 1.0, -7.0, 999999999999999.0, 1e15 - 0.5, 1e15, 1e16, 12345678901234568.0,
      98765432109876544.0, 99999999999.9999, 123456789012.345, 4503599627370495.5, 1e300,
      -1e-300, 5e-324};
  // clang-format on
  std::vector<double> values(std::begin(fixedValues), std::end(fixedValues));
  QRandomGenerator random(20270101);
  for (int i = 0; i < 3000; ++i) {
    // The scale is a power of ten from 1 to 1000000, so dividing by it shifts a number by up to
    // six decimal places.
    const double scale = std::pow(10.0, int(random.bounded(7)));
    // Up to 50 bits divided by a power of two as high as 2^19 gives numbers with long binary
    // fractions, most of which are no short decimal once scaled.
    const auto units = double(random.bounded(quint64(1) << 50)) / double(1 << random.bounded(20));
    values.push_back((random.bounded(2) == 1 ? -1 : 1) * units / scale);
    // These are the short decimals, with at most six places: 1234567 at scale 10000 gives
    // 123.4567.
    values.push_back(double(random.bounded(2000000)) / scale);
  }
  // All values share one list, so each pass compares a single pair of long texts.
  TXmlParams params;
  for (const double value : values) {
    params.Items.push_back(Param(QStringLiteral("PRICE"), Variant(value)));
    params.Items.back().Relation = xrBW;
    // The addon carries the opposite sign, so every number is written both positive and negative.
    params.Items.back().Addon = Variant(-value);
  }
  ExpectSameText(params, "doubles");
}

// The engine's lists as the transaction log writes them: the text equals the document's,
// masked and unmasked, for the values a transaction carries.
TEST(ParamsXmlText, EngineListsEqualTheDocumentsText) {
  const auto utf8 = [](const char* text) { return Variant(QString::fromUtf8(text)); };
  struct TCase {
    const char* What;
    std::function<void(TRvsParams&)> Fill;
  };
  const TCase cases[] = {
      {"no parameters", [](TRvsParams&) {}},
      {"order",
       [](TRvsParams& p) {
         p.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
         p.Add(QStringLiteral("PRICE"), Variant(92.5));
         p.Add(QStringLiteral("QUANTITY"), Variant(2));
         p.Add(QStringLiteral("HIDDEN"), Variant(0));
         // This is one beyond -2^53, which a double cannot hold; a route through double would
         // write a last digit of 2 instead of 3.
         p.Add(QStringLiteral("BIG"), Variant(int64_t(-9007199254740993)));
       }},
      {"Cyrillic",
       [&](TRvsParams& p) {
         p.Add(QStringLiteral("BROKERREF"), utf8("Заявка №5 «срочно» Ёё"));
         p.Add(QString::fromUtf8("ИМЯ"), utf8("значение"));
       }},
      {"quotes, ampersands and brackets",
       [](TRvsParams& p) {
         // The value already contains something that looks escaped. Its ampersand is plain data
         // and must be escaped again, or reading the text back would give a shorter string.
         p.Add(QStringLiteral("TEXT"), Variant(QStringLiteral("a \"b\" & 'c' <d> &amp;")));
         p.Add(QStringLiteral("EDGE"), Variant(QStringLiteral("&")));
         p.Add(QStringLiteral("Q\"&<N>"), Variant(QStringLiteral("\"")));
       }},
      {"empty and null values",
       [](TRvsParams& p) {
         p.Add(QStringLiteral("EMPTYTEXT"), Variant(QString()));
         p.Add(QStringLiteral("UNSET"), Variant());
         p.Add(QStringLiteral("NULL"), Variant::Null());
       }},
      {"secrets among others",
       [&](TRvsParams& p) {
         p.Add(QStringLiteral("USERID"), Variant(QStringLiteral("MU0001")));
         p.Add(QStringLiteral("CURRENTPW"), utf8("пароль & \"x\""));
         // A null secret and the numeric one below it must be masked just like a text.
         p.Add(QStringLiteral("NEWPW"), Variant::Null());
         p.Add(QStringLiteral("TRADEPW"), Variant(1234));
       }},
      {"aliases, relations, value lists, flags and unstored parameters",
       [](TRvsParams& p) {
         TRvsParam* named = p.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("SBER")));
         named->SetAlias(QStringLiteral("Код"));
         named->SetRelation(prNE);
         TRvsParam* same = p.Add(QStringLiteral("BOARD"), Variant(QStringLiteral("TQBR")));
         // An alias equal to the name is its own case, beside SECCODE above, whose alias differs.
         same->SetAlias(QStringLiteral("BOARD"));
         TRvsParam* between = p.Add(QStringLiteral("PRICE"), Variant(1.25));
         between->SetRelation(prBW);
         // The bounds differ in type, a double and an integer, so each must be written by its own
         // kind.
         between->SetAddon(Variant(int64_t(7)));
         TRvsParam* open = p.Add(QStringLiteral("LOW"), Variant());
         open->SetRelation(prBW);
         TRvsParam* list = p.Add(QStringLiteral("BUYSELL"), Variant());
         list->Items()->Add()->SetValue(Variant(QStringLiteral("B")));
         TRvsValue* hidden = list->Items()->Add();
         hidden->SetValue(Variant(QStringLiteral("S&")));
         hidden->SetVisible(false);
         list->Items()->Add()->SetValue(Variant::Null());
         list->SetEnabled(false);
         list->SetVisible(false);
         TRvsParam* flagged = p.Add(QStringLiteral("FIRM"), Variant(3));
         // The options are changed in a local copy, so nothing reaches the parameter until
         // SetOptions is called.
         TRvsParamOptions options = flagged->Options();
         for (TRvsParamOption option : {poNoLookup, poFirmId, poPartial, poAuxiliary})
           options.Set(option, true);
         flagged->SetOptions(options);
         TRvsParam* unstored = p.Add(QStringLiteral("LOCAL"), Variant(1));
         options = unstored->Options();
         options.Set(poStorable, false);
         unstored->SetOptions(options);
         // This secret has no value of its own, only a list and a relation, and the masked text
         // must show neither.
         TRvsParam* secretList = p.Add(QStringLiteral("LISTPW"), Variant());
         secretList->Items()->Add()->SetValue(Variant(QStringLiteral("a")));
         secretList->SetRelation(prBW);
         p.SetEnabled(false);
       }},
      {"only unstored parameters",
       [](TRvsParams& p) {
         TRvsParam* unstored = p.Add(QStringLiteral("LOCAL"), Variant(1));
         TRvsParamOptions options = unstored->Options();
         options.Set(poStorable, false);
         unstored->SetOptions(options);
       }},
      {"a character the code page lacks",
       [](TRvsParams& p) { p.Add(QStringLiteral("NOTE"), Variant(QString::fromUtf8("€ ✓"))); }},
      {"a control character",
       [](TRvsParams& p) { p.Add(QStringLiteral("NOTE"), Variant(QStringLiteral("a\tb"))); }},
  };
  for (const TCase& c : cases)
    for (const bool masked : {false, true}) {
      // The list is built anew for each pass, so the masked comparison cannot be affected by the
      // plain one.
      TRvsParams params;
      c.Fill(params);
      // Filling the document happens inside Outcome as well, because a value may be refused there
      // and not only on saving.
      const QString expected = Outcome([&] {
        TXmlDocument document(QStringLiteral("Params"));
        XmlSaveParams(document.DocumentElement(), QString(), params);
        return SavedText(document, masked);
      });
      const QString actual =
          Outcome([&] { return masked ? ParamsToXml(params, IsSecret) : ParamsToXml(params); });
      EXPECT_EQ(actual, expected) << c.What << (masked ? " (masked)" : "");
    }
}

// The engine's lists give the text of their stored form.
TEST(ParamsXmlText, EngineListsGiveTheStoredFormsText) {
  TRvsParams params;
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("PRICE"), Variant(92.5));
  params.Add(QStringLiteral("TRADEPW"), Variant(QStringLiteral("secret")));
  TXmlDocument document(QStringLiteral("Params"));
  XmlSaveParams(document.DocumentElement(), QString(), params);
  EXPECT_EQ(ParamsToXml(params), document.SaveToString());
  const QString masked = ParamsToXml(params, IsSecret);
  EXPECT_EQ(masked.indexOf(QLatin1String("secret")), -1);
  // The masked element is compared with a literal, so a mistake made alike by both routes in the
  // tests above would still be caught here.
  EXPECT_NE(masked.indexOf(QLatin1String("<Param Name=\"TRADEPW\" text=\"****\"/>")), -1)
      << masked.toStdString();
}

} // namespace
