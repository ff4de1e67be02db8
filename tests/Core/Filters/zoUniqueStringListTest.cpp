// The code map behind the one-row-per-code rule, with its own hash and with every key hashing
// alike (so that each decision rests on the texts read back from the stored records).

#include "Core/Filters/zoLookupEditor.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

size_t SameHash(const QString&) {
  return 7;
}

class UniqueStringListTest : public ::testing::TestWithParam<bool> {
 protected:
  UniqueStringListTest() : fTable("T") {
    fTable.Columns()->Add("ID", dtInteger);
    for (int i = 0; i < 4; ++i)
      fRows[i] = fTable.Records()->Add({Variant(int32_t(i))});
    fList.SetKeyOf([this](TRvsRecord* record) { return fCodes.at(record); });
    if (GetParam())
      fList.SetHashOf(&SameHash);
  }
  // The record carries `code` from now on and is offered under it.
  bool Offer(int row, const char* code) {
    fCodes[fRows[row]] = QString::fromLatin1(code);
    return fList.Accept(QString::fromLatin1(code), fRows[row]);
  }

  TRvsTable fTable;
  TRvsRecord* fRows[4] = {};
  std::map<TRvsRecord*, QString> fCodes;
  TUniqueStringList fList;
};

TEST_P(UniqueStringListTest, OneRecordPerCode) {
  EXPECT_TRUE(Offer(0, "A"));
  EXPECT_TRUE(Offer(1, "B"));
  EXPECT_FALSE(Offer(2, "A"));
  EXPECT_TRUE(Offer(0, "A")); // the stored record again
  EXPECT_TRUE(Offer(3, "C"));
  EXPECT_FALSE(Offer(2, "C"));
  EXPECT_EQ(fList.Count(), 3);
}

TEST_P(UniqueStringListTest, ARecordUnderAnotherCodeGivesItsOldOneUp) {
  EXPECT_TRUE(Offer(0, "A"));
  EXPECT_TRUE(Offer(1, "B"));
  EXPECT_TRUE(Offer(0, "D"));
  EXPECT_TRUE(Offer(2, "A"));
  EXPECT_FALSE(Offer(3, "D"));
  // A move onto a code another record holds is refused.
  EXPECT_FALSE(Offer(1, "A"));
  fCodes[fRows[1]] = QStringLiteral("B");
  EXPECT_FALSE(Offer(3, "B"));
  EXPECT_EQ(fList.Count(), 3);
}

TEST_P(UniqueStringListTest, AForgottenRecordFreesItsCodeOnly) {
  EXPECT_TRUE(Offer(0, "A"));
  EXPECT_TRUE(Offer(1, "B"));
  EXPECT_TRUE(Offer(2, "C"));
  // The first stored record of a hash goes: the others of that hash stay found.
  fList.Forget(fRows[0]);
  fList.Forget(fRows[0]);
  EXPECT_EQ(fList.Count(), 2);
  EXPECT_FALSE(Offer(3, "B"));
  EXPECT_FALSE(Offer(3, "C"));
  EXPECT_TRUE(Offer(3, "A"));
  fList.Forget(fRows[2]);
  EXPECT_TRUE(Offer(0, "C"));
  EXPECT_FALSE(Offer(2, "B"));
  fList.Clear();
  EXPECT_EQ(fList.Count(), 0);
  EXPECT_TRUE(Offer(2, "B"));
}

// Many records offered, moved and forgotten at random, the tables growing from their smallest
// size: every answer and the count agree with a plain map of code to holder.
TEST(UniqueStringListModelTest, RandomOffersAgreeWithAPlainMap) {
  for (const bool alike : {false, true}) {
    SCOPED_TRACE(alike ? "all alike" : "own hash");
    TRvsTable table("T");
    table.Columns()->Add("ID", dtInteger);
    const int rows = alike ? 60 : 3000;
    std::vector<TRvsRecord*> records;
    records.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
      records.push_back(table.Records()->Add({Variant(int32_t(i))}));
    std::map<TRvsRecord*, QString> codes;   // what each record carries now
    std::map<QString, TRvsRecord*> holders; // the model: who holds each code
    std::map<TRvsRecord*, QString> held;    // and the code each holder holds
    TUniqueStringList list;
    list.SetKeyOf([&](TRvsRecord* record) { return codes.at(record); });
    if (alike)
      list.SetHashOf(&SameHash);
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> pick(0, rows - 1);
    std::uniform_int_distribution<int> code(0, rows / 2);
    for (int step = 0; step < rows * 6; ++step) {
      TRvsRecord* record = records[size_t(pick(random))];
      if (step % 7 == 6) {
        list.Forget(record);
        if (const auto it = held.find(record); it != held.end()) {
          holders.erase(it->second);
          held.erase(it);
        }
        continue;
      }
      const QString key = QString::number(code(random));
      // A record that holds a code keeps carrying it until it is stored under another one.
      const auto mine = held.find(record);
      const auto holder = holders.find(key);
      bool expected;
      if (holder != holders.end()) {
        expected = holder->second == record;
      } else {
        expected = true;
        if (mine != held.end())
          holders.erase(mine->second);
        holders[key] = record;
        held[record] = key;
      }
      if (expected)
        codes[record] = key;
      ASSERT_EQ(list.Accept(key, record), expected) << "step " << step;
      ASSERT_EQ(list.Count(), int(held.size())) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hashes, UniqueStringListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AllAlike" : "Own";
                         });

} // namespace
