/*
 * Checks the number parsers that work on raw character buffers and the list classes for strings,
 * objects and integers. The parsers are run over tables of texts that include the limits of each
 * number type and malformed input. The list tests cover who owns the stored objects, when change
 * events fire, and which indexes raise EListError.
 */
#include "Base/zoLists.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <cstring>

namespace {

// The result is an integer together with the number of decimals: "  -12.50" gives -1250 and 2, and
// trailing zeros count. Up to 16 decimals are accepted. Text that cannot be read gives 0 with
// decimals at -1, which is what tells it from a real zero.
TEST(NumericText, BufToDecimal) {
  struct Case {
    const char* text;
    int64_t value;
    int decimals;
  };
  const Case cases[] = {
      {"  -12.50", -1250, 2},
      {"7", 7, 0},
      {"+007.0", 70, 1},
      {"0.0000000000000001", 1, 16},
      {"9223372036854775807", INT64_MAX, 0},
      {"-9223372036854775808", INT64_MIN, 0},
      {"1.2.3", 0, -1},
      {"-", 0, -1},
      {"  ", 0, -1},
      {"", 0, -1},
      {"12a", 0, -1},
      {"1 2", 0, -1},
      {"0.00000000000000001", 0, -1}, // 17 decimals
      {"9223372036854775808", 0, -1}, // beyond 64 bits
      {"-9223372036854775809", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a value no case expects, so a call that failed to set it would show.
    int decimals = 99;
    EXPECT_EQ(BufToDecimal(c.text, int(std::strlen(c.text)), decimals), c.value);
    EXPECT_EQ(decimals, c.decimals);
  }
  // The length bounds the read: the bytes after it are not looked at.
  int decimals = 0;
  EXPECT_EQ(BufToDecimal("12.5X", 4, decimals), 125);
  EXPECT_EQ(decimals, 1);
}

TEST(NumericText, BufToIntDef) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // The value 77 is the fallback passed in below. Leading blanks and a plus sign are accepted, but
  // a trailing blank or a minus sign is not. The twenty nines exceed even 64 bits, so a sum that
  // wrapped around must not pass as valid.
  const Case cases[] = {
      {"4294967295", 4294967295U},
      {"4294967296", 77},
      {"-1", 77},
      {"  +0042", 42},
      {"", 77},
      {"   ", 77},
      {"12 ", 77},
      {"99999999999999999999", 77},
      {"+", 77},
      {"0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BufToIntDef(c.text, int(std::strlen(c.text)), 77), c.value);
  }
}

TEST(NumericText, IsZeroText) {
  struct Case {
    const char* text;
    bool zero;
  };
  // Comma and point both serve as the decimal mark, and no digit is required: an empty text and "
  // ." count as zero. One leading sign is allowed, but not two, nor one after the digits.
  const Case cases[] = {{"", true},        {"0", true},      {"-0,00", true}, {" .", true},
                        {"  +0.0 ", true}, {"0.001", false}, {"1", false},    {"--0", false},
                        {"0x", false},     {"0 -", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsZeroText(QString::fromLatin1(c.text)), c.zero);
  }
}

TEST(ObjectStringList, OwningListFreesObjectsOnDeleteClearAndDestruction) {
  // A QPointer turns null when its object is destroyed, which lets the test see a deletion without
  // touching freed memory.
  QPointer<QObject> deleted = new QObject;
  QPointer<QObject> cleared = new QObject;
  QPointer<QObject> kept = new QObject;
  {
    TObjectStringList list(true);
    list.AddObject(QStringLiteral("a"), deleted);
    list.AddObject(QStringLiteral("b"), cleared);
    list.Delete(0);
    EXPECT_TRUE(deleted.isNull());
    EXPECT_FALSE(cleared.isNull());
    EXPECT_THROW(list.Delete(5), EListError);
    list.Clear();
    EXPECT_TRUE(cleared.isNull());
    EXPECT_EQ(list.Count(), 0);
    // Left in the list on purpose, so that only the destructor can free it.
    list.AddObject(QStringLiteral("c"), kept);
  }
  EXPECT_TRUE(kept.isNull());

  auto* notOwned = new QObject;
  QPointer<QObject> guard = notOwned;
  {
    TObjectStringList list(false);
    list.AddObject(QStringLiteral("x"), notOwned);
    list.Delete(0);
    // Added again after Delete, so both Delete and the destructor have to leave the object alone.
    list.AddObject(QStringLiteral("y"), notOwned);
  }
  EXPECT_FALSE(guard.isNull());
  delete notOwned;
}

TEST(EnabledStringList, EnabledChangeIsNotifiedAndCopied) {
  TEnabledStringList list;
  QStringList events;
  // The handlers read the flag at the time of the call: OnChanging still sees the old value and
  // OnChange the new one. The second SetEnabled(true) changes nothing and fires neither.
  list.OnChanging = [&] { events << QStringLiteral("changing:%1").arg(list.Enabled()); };
  list.OnChange = [&] { events << QStringLiteral("changed:%1").arg(list.Enabled()); };
  list.SetEnabled(true);
  list.SetEnabled(true);
  EXPECT_EQ(events, QStringList({QStringLiteral("changing:0"), QStringLiteral("changed:1")}));

  list.Add(QStringLiteral("firm"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("FIRM")), -1); // case-sensitive
  TEnabledStringList copy;
  copy.Assign(list);
  EXPECT_TRUE(copy.Enabled());
  EXPECT_EQ(copy.Count(), 1);
  TStringList plain;
  plain.Add(QStringLiteral("other"));
  copy.Assign(plain);
  EXPECT_TRUE(copy.Enabled()); // a plain list has no flag to copy
  EXPECT_EQ(copy[0], QStringLiteral("other"));
}

TEST(IntegerList, Operations) {
  TIntegerList list;
  list.Add(5);
  list.Add(-7);
  list.Add(5);
  // The list is now 9, 5, -7, 5. Remove returns the index it found, 1, and leaves 9, -7, 5.
  list.Insert(0, 9);
  EXPECT_EQ(list.IndexOf(5), 1);
  EXPECT_EQ(list.Remove(5), 1); // the first occurrence
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(2), 5);
  list.SetItems(1, INT32_MIN);
  EXPECT_EQ(list.Items(1), INT32_MIN);
  // A missing value gives -1, while an index out of range throws.
  EXPECT_EQ(list.Remove(42), -1);
  EXPECT_THROW(list.Items(3), EListError);
  EXPECT_THROW(list.Insert(5, 1), EListError);
}

} // namespace
