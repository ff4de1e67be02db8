// The Validata page of the connection-profile editor with and without key profiles.

#include "Core/Connection/zoValidataForm.h"
#include "Platform/Rtl/Win1251Text.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Finds the lowest grey value over all pixels of the child, where 0 is black and 255 white. Text
// drawn in a paler disabled colour gives a higher result than live text, which is how the tests
// tell the two apart. A child of zero size gives 255.
int Darkest(const QImage& shot, const QWidget& shotOf, const QWidget& child) {
  int darkest = 255;
  for (int y = 0; y < child.height(); ++y)
    for (int x = 0; x < child.width(); ++x)
      darkest = std::min(darkest, qGray(tt_test::PixelAt(shot, shotOf, child, QPoint(x, y))));
  return darkest;
}

// Points HOME at a temporary folder, so that the page finds its profiles there and not in the home
// of whoever runs the tests. TearDown puts the old value back, since the environment belongs to
// the whole process.
class ValidataShot : public ::testing::Test {
 protected:
  void SetUp() override {
    fOldHome = qgetenv("HOME");
    qputenv("HOME", fHome.path().toLocal8Bit());
    QDir(fHome.path()).mkpath(QStringLiteral(".Validata"));
  }
  void TearDown() override { qputenv("HOME", fOldHome); }

  void WriteProfiles(const QString& text) {
    // Both tests call this before they build the page. The file closes when it leaves scope, so
    // the text is on disk by then.
    QFile file(fHome.filePath(QStringLiteral(".Validata/zpki.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(StringToWin1251(text));
  }

  QTemporaryDir fHome;
  QByteArray fOldHome;
};

} // namespace

TEST_F(ValidataShot, WithProfiles) {
  WriteProfiles(QStringLiteral("[Profile]\nCount=2\nCurSel=1\n[Profile_0]\nName=Trader key\n"
                               "[Profile_1]\nName=Back office\n"));
  QWidget host;
  host.setWindowTitle(QStringLiteral("Connection"));
  auto* layout = new QVBoxLayout(&host);
  // The host owns the page and the layout, so neither is deleted here.
  auto* page = new TfrmValidata(&host);
  layout->addWidget(page);
  TValidataConfig config;
  config.ProfileName = QStringLiteral("zpki:Back office");
  config.NoLdap = false;
  page->LoadFrom(config);
  host.resize(460, 170);
  const QImage shot = tt_test::Screenshot(host, QStringLiteral("validata-page-profiles"));
  ASSERT_FALSE(shot.isNull());
  auto* profile = page->findChild<QComboBox*>(QStringLiteral("lbProfile"));
  auto* secure = page->findChild<QCheckBox*>(QStringLiteral("cbSecure"));
  EXPECT_EQ(profile->currentText(), QStringLiteral("zpki:Back office"));
  // The list is live and shows its text; the secure box is greyed (always on here).
  EXPECT_LT(Darkest(shot, host, *profile), 100);
  EXPECT_LT(Darkest(shot, host, *page->findChild<QCheckBox*>(QStringLiteral("cbLdap"))), 100);
  // The margin of 40 keeps small rendering differences from passing as greyed: with the list at
  // 20, the box must be above 60.
  EXPECT_GT(Darkest(shot, host, *secure), Darkest(shot, host, *profile) + 40);
}

TEST_F(ValidataShot, WithoutProfiles) {
  WriteProfiles(QStringLiteral("[Profile]\nCount=0\n"));
  QWidget host;
  host.setWindowTitle(QStringLiteral("Connection"));
  auto* layout = new QVBoxLayout(&host);
  auto* page = new TfrmValidata(&host);
  layout->addWidget(page);
  TValidataConfig config;
  page->LoadFrom(config);
  host.resize(460, 170);
  const QImage shot = tt_test::Screenshot(host, QStringLiteral("validata-page-no-profiles"));
  ASSERT_FALSE(shot.isNull());
  auto* use = page->findChild<QCheckBox*>(QStringLiteral("cbUseValidata"));
  auto* secure = page->findChild<QCheckBox*>(QStringLiteral("cbSecure"));
  // Only the secure box is live.
  EXPECT_LT(Darkest(shot, host, *secure), 100);
  // The reverse of the test above: here the secure box is the dark one.
  EXPECT_GT(Darkest(shot, host, *use), Darkest(shot, host, *secure) + 40);
}
