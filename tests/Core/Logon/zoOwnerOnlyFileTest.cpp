// The reader of files only their owner may read: the size limit at its edge, the refusal's
// words (the kind's subject, the file's name, the reason, never the content), and a FIFO,
// which is refused without waiting for a writer.

#include "Core/Logon/zoOwnerOnlyFile.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const TOwnerOnlyFile kKind{QStringLiteral("The test secret"), 8, QStringLiteral("is too big")};

QString Write(const tt_test::TempFolder& folder, const char* name, const QByteArray& content) {
  QString path = QString::fromStdString(folder.File(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  EXPECT_EQ(::chmod(path.toLocal8Bit().constData(), 0600), 0);
  return path;
}

// The refusal's text; empty when the file is read.
QString Refusal(const QString& path) {
  try {
    ReadOwnerOnlyFile(path, kKind);
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

TEST(OwnerOnlyFile, TheLimitAndTheRefusalsWords) {
  tt_test::TempFolder folder("owner-only");
  EXPECT_EQ(ReadOwnerOnlyFile(Write(folder, "empty", ""), kKind), QByteArray());
  EXPECT_EQ(ReadOwnerOnlyFile(Write(folder, "full", "12345678"), kKind), QByteArray("12345678"));
  const QString over = Write(folder, "over", "123456789");
  EXPECT_EQ(Refusal(over), QStringLiteral("The test secret \"%1\" is too big").arg(over));

  const QString fifo = QString::fromStdString(folder.File("fifo"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  EXPECT_EQ(Refusal(fifo),
            QStringLiteral("The test secret \"%1\" is not a regular file").arg(fifo));
  const QString open = Write(folder, "open", "hunter22");
  ASSERT_EQ(::chmod(open.toLocal8Bit().constData(), 0640), 0);
  const QString refusal = Refusal(open);
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("The test secret \"%1\" may be read").arg(open)))
      << refusal.toStdString();
  EXPECT_FALSE(refusal.contains(QStringLiteral("hunter22")));
}

} // namespace
