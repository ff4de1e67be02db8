#include "Core/Import/zoRvsImport.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The trading system's securities as a real table, and the markets of its boards.
class TFakeSecurities : public IUlsoSecurities {
 public:
  TFakeSecurities() {
    fTable.Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
    fTable.Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    fTable.SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    fTable.Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM")});
    fTable.Insert({QStringLiteral("TQBR"), QStringLiteral("SBER")});
  }
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override {
    return fTable.Find({board, code});
  }
  TRvsMarketType BoardMarket(const QString& board) override {
    if (board == QStringLiteral("CETS"))
      return mktCurrency;
    if (board == QStringLiteral("TQBR"))
      return mktEquities;
    return mktNone;
  }

 private:
  TRvsTable fTable{QStringLiteral("SECURITIES")};
};

std::unique_ptr<TRvsTable> Orders() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("ORDERS"));
  table->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("QTY"), dtInteger);
  table->Columns()->Add(QStringLiteral("SYS_MARKETID"), dtInteger);
  return table;
}

int IntOf(TRvsTable* table, int row, const char* name) {
  return static_cast<TRvsRecord*>(table->Records()->GetItem(row))
      ->GetDataN(QString::fromLatin1(name))
      .AsInteger();
}

} // namespace

TEST(RvsUlsoImportTest, SecuritiesAreCheckedAgainstTheMarket) {
  TFakeSecurities securities;
  auto orders = Orders();
  TRvsUlsoImporter importer(orders.get(), &securities);
  std::vector<std::string> questions;
  importer.OnQuestion = [&questions](void*, const QString& text) {
    questions.push_back(text.toStdString());
    return kAnswerYes;
  };
  const QByteArray file = "SECBOARD\tSECCODE\tQTY\n"
                          "CETS\tUSD000UTSTOM\t10\n"
                          "CETS\tEUR\t11\n"
                          "TQBR\tSBER\t12\n"
                          "TQBR\tSBER\t13\t4\n";
  // A value beyond the header is ignored; the file is loaded for the currency market.
  EXPECT_EQ(importer.LoadFromBytes(nullptr, file, QStringLiteral("packet.txt"), {}, mktCurrency),
            irPartial);
  EXPECT_EQ(importer.ReadCount(), 4);
  EXPECT_EQ(importer.LoadCount(), 1);
  ASSERT_EQ(orders->Records()->Count(), 1);
  EXPECT_EQ(IntOf(orders.get(), 0, "QTY"), 10);
  EXPECT_EQ(IntOf(orders.get(), 0, "SYS_MARKETID"), int(mktCurrency));
  EXPECT_EQ(questions,
            (std::vector<std::string>{
                "Error in line #3:\r\ninvalid security.\r\n\r\nContinue loading packet.txt?",
                "Error in line #4:\r\nsecurity is not trading on given market.\r\n\r\nContinue "
                "loading packet.txt?",
                "Error in line #5:\r\nsecurity is not trading on given market.\r\n\r\nContinue "
                "loading packet.txt?"}));
}

TEST(RvsUlsoImportTest, AnswersStopOrSilenceTheQuestions) {
  TFakeSecurities securities;
  const QByteArray file = "SECBOARD\tSECCODE\tQTY\tSYS_MARKETID\n"
                          "TQBR\tSBER\t1\t2\n"
                          "XXXX\tSBER\t2\t2\n"
                          "XXXX\tSBER\t3\t2\n"
                          "TQBR\tSBER\t4\t2\n";
  struct Case {
    int answer;
    int questions;
    int read;
    int loaded;
  };
  const Case cases[] = {{kAnswerNo, 1, 2, 1}, {kAnswerYesToAll, 1, 4, 2}, {kAnswerYes, 2, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    auto orders = Orders();
    TRvsUlsoImporter importer(orders.get(), &securities);
    int asked = 0;
    importer.OnQuestion = [&](void*, const QString&) {
      ++asked;
      return c.answer;
    };
    std::vector<QString> messages;
    importer.OnMessage = [&messages](void*, const QString& text) { messages.push_back(text); };
    EXPECT_EQ(importer.LoadFromBytes(nullptr, file, QStringLiteral("p.txt"),
                                     QStringLiteral("orders"), mktAnything),
              irPartial);
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(importer.ReadCount(), c.read);
    EXPECT_EQ(importer.LoadCount(), c.loaded);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error loading p.txt\r\n")));
  }

  // Silent: nobody is asked or told; verbose: the summary of a good load too.
  auto orders = Orders();
  TRvsUlsoImporter importer(orders.get(), &securities);
  int calls = 0;
  importer.OnQuestion = [&calls](void*, const QString&) { return ++calls, kAnswerNo; };
  importer.OnMessage = [&calls](void*, const QString&) { ++calls; };
  EXPECT_EQ(
      importer.LoadFromBytes(nullptr, file, QStringLiteral("p.txt"), {}, mktAnything, imSilent),
      irPartial);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(importer.LoadCount(), 2);
  std::vector<QString> messages;
  importer.OnMessage = [&messages](void*, const QString& text) { messages.push_back(text); };
  orders->Clear();
  EXPECT_EQ(importer.LoadFromBytes(nullptr, "SECBOARD\tSECCODE\nTQBR\tSBER\n",
                                   QStringLiteral("p.txt"), {}, mktEquities, imVerboose),
            irSuccess);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            QStringLiteral("File \"p.txt\" loaded\r\n1 record read, 1 record loaded."));
}
