/*
 * Drives the page through LoadFrom, mouse clicks and SaveTo, and checks which controls are ticked
 * and enabled after each step. The page takes its profiles from a file under HOME, so the fixture
 * moves HOME to a temporary folder and a test writes the file before it builds the page. The
 * registration test goes through global hooks instead, which it has to clear again.
 */
#include "Core/Connection/zoValidataForm.h"

#include "Platform/Rtl/Win1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ValidataForm : public ::testing::Test {
 protected:
  void SetUp() override {
    fOldHome = qgetenv("HOME");
    qputenv("HOME", fHome.path().toLocal8Bit());
    QDir(fHome.path()).mkpath(QStringLiteral(".Validata"));
  }
  void TearDown() override { qputenv("HOME", fOldHome); }

  void WriteProfiles(const QString& text) {
    QFile file(fHome.filePath(QStringLiteral(".Validata/zpki.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(StringToWin1251(text));
  }

  template <class T> T* Child(const QWidget& page, const char* name) {
    return page.findChild<T*>(QString::fromLatin1(name));
  }

  QTemporaryDir fHome;
  QByteArray fOldHome;
};

// A click on the box itself (a wide check box's middle may be past its text).
void Click(QCheckBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

TEST_F(ValidataForm, TheControlsFollowThePage) {
  WriteProfiles(QStringLiteral("[Profile]\nCount=2\nCurSel=1\n[Profile_0]\nName=Alpha\n"
                               "[Profile_1]\nName=Beta\n"));
  TfrmValidata page;
  auto* use = Child<QCheckBox>(page, "cbUseValidata");
  auto* profile = Child<QComboBox>(page, "lbProfile");
  auto* ldap = Child<QCheckBox>(page, "cbLdap");
  auto* secure = Child<QCheckBox>(page, "cbSecure");
  // findChild gives null for an unknown name, so all five controls are checked before the first is
  // used.
  ASSERT_TRUE(use && profile && ldap && secure && Child<QCheckBox>(page, "cbNoCRLUpdate"));
  EXPECT_EQ(profile->count(), 2);

  TValidataConfig config;
  config.ProfileName = QStringLiteral("zpki:Beta");
  // NoLdap is the inverse of the cbLdap box: false here shows as ticked below.
  config.NoLdap = false;
  page.LoadFrom(config);
  EXPECT_TRUE(use->isChecked());
  EXPECT_EQ(profile->currentText(), QStringLiteral("zpki:Beta"));
  EXPECT_TRUE(ldap->isChecked());
  // With a profile in use the secure box is forced on and locked.
  EXPECT_FALSE(secure->isEnabled());
  EXPECT_TRUE(secure->isChecked());

  page.show();
  Click(use);
  EXPECT_FALSE(use->isChecked());
  EXPECT_EQ(profile->currentIndex(), -1);
  EXPECT_FALSE(profile->isEnabled());
  EXPECT_FALSE(ldap->isChecked());
  EXPECT_TRUE(secure->isEnabled());
  Click(secure);
  EXPECT_FALSE(secure->isChecked());

  // Ticking the box again selects the first entry, although CurSel in the file is 1.
  Click(use);
  EXPECT_EQ(profile->currentText(), QStringLiteral("zpki:Alpha"));
  profile->setCurrentIndex(1);
  page.SaveTo(config);
  EXPECT_EQ(config.ProfileName, QStringLiteral("zpki:Beta"));
  // Unticking cbUseValidata cleared the LDAP box and ticking it again did not restore it, so
  // NoLdap is saved as true. Secure is true despite the click that cleared it.
  EXPECT_TRUE(config.NoLdap);
  EXPECT_TRUE(config.Secure);
}

TEST_F(ValidataForm, WithoutProfilesOnlyTheSecureBoxIsOpen) {
  WriteProfiles(QStringLiteral("[Profile]\nCount=0\n"));
  TfrmValidata page;
  TValidataConfig config;
  // Names a profile that is not in the list; the page must not tick cbUseValidata for it.
  config.ProfileName = QStringLiteral("zpki:Alpha");
  config.Secure = false;
  page.LoadFrom(config);
  EXPECT_FALSE(Child<QCheckBox>(page, "cbUseValidata")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>(page, "cbUseValidata")->isChecked());
  EXPECT_FALSE(Child<QComboBox>(page, "lbProfile")->isEnabled());
  EXPECT_TRUE(Child<QCheckBox>(page, "cbSecure")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>(page, "cbSecure")->isChecked());
}

TEST_F(ValidataForm, RegistrationMakesThePage) {
  RegisterValidataPage();
  EXPECT_EQ(CryptoConfigKinds(), 2);
  ASSERT_TRUE(CryptoPageClass());
  QWidget host;
  TfrBase* page = CryptoPageClass()(&host);
  EXPECT_NE(dynamic_cast<ICryptoConfig*>(page), nullptr);
  EXPECT_EQ(page->parentWidget(), &host);
  // These are process-wide, so a later test would otherwise still see the registered page.
  CryptoPageClass() = nullptr;
  CryptoConfigClass() = nullptr;
  CryptoConfigKinds() = 0;
}
