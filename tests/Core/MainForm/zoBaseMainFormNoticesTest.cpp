#include "Core/MainForm/zoBaseMainFormNotices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(WhatsNewMarker, DeletedOnlyWhenNothingElseIsLeft) {
  const QString program = QStringLiteral("/opt/tradeterm/bin/tradeterm");
  const struct {
    const char* Title;
    QByteArray Content;
    bool Deleted;
  } cases[] = {
      {"own path with trailing blanks", "/opt/tradeterm/bin/tradeterm  \r\n", true},
      {"own path twice", "/opt/tradeterm/bin/tradeterm\n\t/opt/tradeterm/bin/tradeterm", true},
      {"own path and another program", "/opt/tradeterm/bin/tradeterm\n/opt/other/bin/other\n",
       false},
      {"another program only", "/opt/other/bin/other\n", false},
      {"a path that only begins with ours", "/opt/tradeterm/bin/tradeterm2\n", false},
      {"other letter case", "/OPT/tradeterm/bin/tradeterm\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromUtf8(kWhatsNewFileName));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Content);
    file.close();
    EXPECT_EQ(ClearWhatsNewMarker(path, program), c.Deleted);
    EXPECT_EQ(QFile::exists(path), !c.Deleted);
    if (!c.Deleted) {
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), c.Content) << "a file that stays is left as it was";
    }
  }
  QTemporaryDir dir;
  EXPECT_FALSE(ClearWhatsNewMarker(dir.filePath(QStringLiteral("whatsnew.txt")), program));
}

TEST(ExecutedAction, LabelNamesStoreAndTarget) {
  EXPECT_EQ(ExecutedActionLabel(eakBrowse, QStringLiteral("KQ"), QStringLiteral("ORDERS")),
            QStringLiteral("KQ:ORDERS"));
  EXPECT_EQ(ExecutedActionLabel(eakExecute, QStringLiteral("KQ"), QStringLiteral("ORDER")),
            QStringLiteral("KQ:ORDER"));
  EXPECT_EQ(ExecutedActionLabel(eakOther, QStringLiteral("KQ"), QStringLiteral("X")), QString());
}

} // namespace
