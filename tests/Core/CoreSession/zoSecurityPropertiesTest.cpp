// Check marks of securities kept in the profile, and the value-set record filter.

#include "Core/zoSecurityProperties.h"

#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Checks how a list of security marks survives a round trip between a profile document and a
// securities table, and which rows a filter on the value-set column lets through. The struct
// builds an in-memory table keyed by board and code, and its Add puts every row on the board TQBR.
// The mark tests load a list from XML, let Save merge it with the table's current marks, and
// compare the XML that comes out. The filter test needs just the rows.
struct TSecurities {
  TRvsStore store{QStringLiteral("IFACE")};
  // Built from store, so store has to stay declared above it.
  TRvsTable* table = store.Tables()->Add(QStringLiteral("SECURITIES"));

  TSecurities() {
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    table->Columns()->Add(QStringLiteral("SYS_CHECKMARK"), dtChars)->SetLength(1);
    table->Columns()->Add(QStringLiteral("SYS_INVALUESET"), dtBoolean);
    table->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  }
  TRvsRecord* Add(const char* code, const Variant& mark, const Variant& inSet = Variant()) {
    return table->Insert({QStringLiteral("TQBR"), QString::fromLatin1(code), mark, inSet});
  }
};

// The merged list stays in doc, so a caller can load it again. The result runs from the Securities
// element to the end of the text, hence the closing profile tag in the expected strings.
std::string Saved(TSecurityPropertyList& list, TRvsTable* table, TXmlDocument& doc) {
  TXmlNode root = doc.DocumentElement();
  list.Save(root, table);
  TXmlSaveOptions options;
  options.Indent = 0;
  QString text = doc.SaveToString(options);
  return text.mid(text.indexOf(QStringLiteral("<Securities"))).trimmed().toStdString();
}

TEST(SecurityCheckMarks, LoadSkipsBadEntries) {
  TXmlDocument doc = TXmlDocument::LoadFromBytes(
      "<profile><Securities>"
      "<Security Code=\"TQBR;SBER\" Mark=\"A\"/><Security Code=\"TQBR;GAZP\" Mark=\"I\"/>"
      "<Security Code=\"NOSEMICOLON\" Mark=\"B\"/><Security Code=\"TQBR;X1\" Mark=\"J\"/>"
      "<Security Code=\"TQBR;X2\" Mark=\"AB\"/><Security Code=\"TQBR;X3\" Mark=\"\"/>"
      "<Security Code=\"TQBR;X4\"/><Security Code=\"EQOB;A;B\" Mark=\"C\"/>"
      "</Securities></profile>");
  TSecurityPropertyList list;
  list.Load(doc.DocumentElement());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find(QStringLiteral("TQBR"), QStringLiteral("SBER"))->CheckMark,
            QStringLiteral("A"));
  EXPECT_EQ(list.Find(QStringLiteral("EQOB"), QStringLiteral("A;B"))->CheckMark,
            QStringLiteral("C"));
  EXPECT_EQ(list.Find(QStringLiteral("TQBR"), QStringLiteral("X1")), nullptr);

  // A profile without the element leaves the list as it was.
  TXmlDocument empty(QStringLiteral("profile"));
  list.Load(empty.DocumentElement());
  EXPECT_EQ(list.Count(), 3);
}

TEST(SecurityCheckMarks, SavedAndRestoredThroughTheProfile) {
  TSecurities securities;
  securities.Add("SBER", QStringLiteral("B"));
  securities.Add("GAZP", Variant());
  TSecurityPropertyList list;
  TXmlDocument old = TXmlDocument::LoadFromBytes(
      "<profile><Securities><Security Code=\"TQBR;GAZP\" Mark=\"C\"/>"
      "<Security Code=\"TQBR;GONE\" Mark=\"D\"/></Securities></profile>");
  list.Load(old.DocumentElement());

  TXmlDocument doc(QStringLiteral("profile"));
  // GAZP's mark was cleared in the table; GONE is not in today's table and survives.
  EXPECT_EQ(Saved(list, securities.table, doc),
            "<Securities><Security Code=\"TQBR;GONE\" Mark=\"D\"/>"
            "<Security Code=\"TQBR;SBER\" Mark=\"B\"/></Securities></profile>");

  TSecurityPropertyList restored;
  // The parsed document is a temporary that lives until the end of this statement, long enough for
  // Load to read from it.
  restored.Load(TXmlDocument::LoadFromBytes(doc.SaveToBytes()).DocumentElement());
  EXPECT_EQ(restored.Count(), 2);
  EXPECT_EQ(restored.Find(QStringLiteral("TQBR"), QStringLiteral("SBER"))->CheckMark,
            QStringLiteral("B"));

  // Replaces the SBER row through the primary key and leaves its mark null, so the next Save drops
  // the entry that was restored with B.
  securities.table->Upsert(
      {QStringLiteral("TQBR"), QStringLiteral("SBER"), Variant::Null(), Variant::Null()});
  TXmlDocument again(QStringLiteral("profile"));
  EXPECT_EQ(Saved(restored, securities.table, again),
            "<Securities><Security Code=\"TQBR;GONE\" Mark=\"D\"/></Securities></profile>");
}

// A value that was never set is refused just like an explicit false.
TEST(ValueSetsFilter, PassesOnlyRecordsInTheValueSet) {
  TSecurities securities;
  TRvsRecord* in = securities.Add("SBER", Variant(), Variant(true));
  TRvsRecord* out = securities.Add("GAZP", Variant(), Variant());
  TRvsRecord* no = securities.Add("LKOH", Variant(), Variant(false));
  TValueSetsFilter filter(securities.table);
  EXPECT_TRUE(filter.Active());
  EXPECT_TRUE(filter.Match(in));
  EXPECT_FALSE(filter.Match(out));
  EXPECT_FALSE(filter.Match(no));
}

} // namespace
