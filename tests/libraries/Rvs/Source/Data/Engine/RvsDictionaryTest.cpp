/*
 * Checks a table of reference-counted strings and a manager that hands out such tables by name. A
 * string is interned, then referenced and released by its users, and leaves the table with its
 * last reference.
 */
#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(RvsDictionaryTest, MemoryAccounting) {
  TRvsDictionary dictionary(1024);
  // 1024 buckets of 8 bytes each.
  EXPECT_EQ(dictionary.Memory(), 8192);
  dictionary.Add(QByteArray());
  EXPECT_EQ(dictionary.Count(), 1);
  EXPECT_EQ(dictionary.StringMemory(), 0); // an empty string adds nothing
  TRvsHashItem* abc = dictionary.Add(QByteArray("abc"));
  // Three characters plus 17 bytes of overhead; with 16 bytes for each of the two items the total
  // is 8192 + 32 + 20 = 8244.
  EXPECT_EQ(dictionary.StringMemory(), 3 + 17);
  EXPECT_EQ(dictionary.Memory(), 8192 + 16 * 2 + 20);
  EXPECT_EQ(abc->Text(), "abc");
  // A zero byte follows the text.
  EXPECT_EQ(abc->Data()[3], 0);
  dictionary.Clear();
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_EQ(dictionary.Memory(), 8192);
}

TEST(RvsDictionaryTest, SharedStringsLeaveWithTheirLastReference) {
  TRvsDictionary dictionary(4);
  TRvsHashItem* first = dictionary.Intern("USD", 3);
  // Intern itself adds no reference, so each user pairs it with AddRef.
  TRvsDictionary::AddRef(first);
  TRvsHashItem* again = dictionary.Intern("USD", 3);
  EXPECT_EQ(first, again);
  TRvsDictionary::AddRef(again);
  // Many strings in few buckets: chains.
  for (int i = 0; i < 20; ++i) {
    const QByteArray key = QByteArray::number(i);
    TRvsDictionary::AddRef(dictionary.Intern(key.constData(), int(key.size())));
  }
  EXPECT_EQ(dictionary.Count(), 21);
  dictionary.Release(first);
  EXPECT_EQ(dictionary.Count(), 21);
  dictionary.Release(again);
  EXPECT_EQ(dictionary.Count(), 20);
  EXPECT_EQ(dictionary.Find("USD", 3), nullptr);
  for (int i = 0; i < 20; ++i) {
    const QByteArray key = QByteArray::number(i);
    // Find adds no reference either; the one Release below gives back the reference taken in the
    // first loop.
    TRvsHashItem* item = dictionary.Find(key.constData(), int(key.size()));
    ASSERT_NE(item, nullptr);
    dictionary.Release(item);
  }
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_EQ(dictionary.StringMemory(), 0);
  TRvsHashItem* none = nullptr;
  dictionary.Remove(&none); // nothing
}

TEST(RvsStringManagerTest, DictionariesByName) {
  TRvsStringManager manager;
  TRvsDictionary* codes = manager.GetDictionary(QStringLiteral("Codes"));
  EXPECT_EQ(codes->Size(), TRvsStringManager::kDefaultSize);
  // Names ignore case.
  EXPECT_EQ(manager.GetDictionary(QStringLiteral("CODES")), codes);
  TRvsDictionary* names = manager.GetDictionary(QStringLiteral("Names"), 16);
  EXPECT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.GetDictionaryName(1), QStringLiteral("Names"));
  EXPECT_EQ(manager.GetDictionaryList(1), names);
  try {
    // An existing dictionary can't be resized by asking for it with 32 instead of 16.
    manager.GetDictionary(QStringLiteral("Names"), 32);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Dictionary \"Names:32\" size mismatch");
  }
  names->Add(QByteArray("x"));
  manager.Reset();
  // Reset emptied the dictionary but kept it, so the pointer still works.
  EXPECT_EQ(names->Count(), 0);
}

} // namespace
