/*
 * Follows the signing settings from stored XML and the options page to the lines of a connection's
 * parameter block. The profiles come from a settings file under HOME, so the tests point HOME at a
 * temporary directory and must write that file before a page is built, profiles are listed or
 * Exec() runs. A configuration loads and saves XML, the page fills itself from a configuration and
 * stores back into one, and Exec() turns one into parameter lines. One test hands those lines to a
 * reader of the client library's format to check that names survive the whole trip. The last test
 * changes process-wide registration and has to undo it.
 */
#include "Core/Connection/zoValidataFrame.h"

#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Platform/Rtl/Xml.h"
#include "tests/support/JxtValidataReader.h"
#include "tests/support/XmlCompare.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The provider's settings file under a temporary HOME for the test's lifetime.
class TTempZpkiHome {
 public:
  // The old value is read in the initializer list, before the body replaces HOME.
  TTempZpkiHome() : fOldHome(qgetenv("HOME")) {
    qputenv("HOME", fHome.path().toLocal8Bit());
    // Opening a file for writing does not create its directory, so Write() would fail without
    // this.
    QDir(fHome.path()).mkpath(QStringLiteral(".Validata"));
  }
  // Runs before the members are destroyed, so HOME is restored by the time the temporary directory
  // is deleted.
  ~TTempZpkiHome() { qputenv("HOME", fOldHome); }
  // A copy would restore HOME a second time, possibly while the other object is still in use.
  TTempZpkiHome(const TTempZpkiHome&) = delete;
  TTempZpkiHome& operator=(const TTempZpkiHome&) = delete;

  // The file's bytes are windows-1251, as the provider writes them.
  void Write(const QString& text) const {
    QFile file(fHome.filePath(QStringLiteral(".Validata/zpki.ini")));
    // Truncating lets a test call Write() again to replace the profiles completely. A failed
    // ASSERT leaves only this function, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(StringToWin1251(text));
  }

 private:
  QTemporaryDir fHome;
  QByteArray fOldHome;
};

// Five profiles, the second current; two need quoting in a parameter block.
const char16_t* const kProfiles = u"[Profile]\nCount=6\nCurSel=1\n"
                                  u"[Profile_0]\nName=Alpha\n"
                                  u"[Profile_1]\nName=Lead\n"
                                  u"[Profile_2]\nName=Say \"Hi\"\n"
                                  u"[Profile_3]\n"
                                  u"[Profile_4]\nName=Ключ\n"
                                  u"[Profile_5]\nName=\"Quoted\"\n";

// Joins the lines with "|" so that one comparison covers their content, their number and their
// order.
QString Lines(const TStringList& list) {
  return list.ToStringList().join(u'|');
}

std::unique_ptr<TValidataConfig> Config(const QString& profile, bool noLdap, bool noCrlUpdate,
                                        bool secure) {
  auto config = std::make_unique<TValidataConfig>();
  config->ProfileName = profile;
  config->NoLdap = noLdap;
  config->NoCrlUpdate = noCrlUpdate;
  config->Secure = secure;
  return config;
}

} // namespace

TEST(ValidataConfig, LoadsDefaultsAndSavesTheSameXml) {
  // The bridge element has neither a secure attribute nor a validata child, so loading it shows
  // the defaults.
  TXmlDocument doc = TXmlDocument::LoadFromString(QStringLiteral("<c><bridge hosts=\"h\"/></c>"));
  TValidataConfig config;
  EXPECT_TRUE(config.Secure); // set right after construction
  config.ProfileName = QStringLiteral("x");
  config.Load(doc.DocumentElement().Child(QStringLiteral("bridge")));
  // Load() resets what the XML does not mention: the "x" set before is gone and not kept.
  EXPECT_EQ(config.ProfileName, QString());
  EXPECT_TRUE(config.NoLdap);
  EXPECT_FALSE(config.NoCrlUpdate);
  EXPECT_TRUE(config.Secure);
  // A configuration is enabled by having a profile name; the options alone do not count.
  EXPECT_FALSE(config.Enabled());

  // The settings sit at two levels: secure on the bridge element itself, the other three on its
  // validata child. All of them differ from the defaults here, so a value that was not read would
  // show.
  const TXmlDocument stored = TXmlDocument::LoadFromString(QStringLiteral(
      "<bridge hosts=\"h\" secure=\"0\">"
      "<validata profilename=\"zpki:Lead\" noldap=\"0\" nocrlupdate=\"1\"/></bridge>"));
  config.Load(stored.DocumentElement());
  EXPECT_EQ(config.ProfileName, QStringLiteral("zpki:Lead"));
  EXPECT_FALSE(config.NoLdap);
  EXPECT_TRUE(config.NoCrlUpdate);
  EXPECT_FALSE(config.Secure);
  EXPECT_TRUE(config.Enabled());

  TXmlDocument written(QStringLiteral("bridge"));
  // Save() adds only its own settings to an element it is given, so the hosts attribute is put
  // there by hand to match the stored document.
  written.DocumentElement().SetAttribute(QStringLiteral("hosts"), QStringLiteral("h"));
  config.Save(written.DocumentElement());
  EXPECT_EQ(tt_test::XmlDifference(written.DocumentElement(), stored.DocumentElement()), "");

  TValidataConfig copy;
  config.AssignTo(copy);
  EXPECT_EQ(copy.ProfileName, config.ProfileName);
  EXPECT_EQ(copy.NoLdap, config.NoLdap);
  EXPECT_EQ(copy.NoCrlUpdate, config.NoCrlUpdate);
  EXPECT_EQ(copy.Secure, config.Secure);
}

TEST(ValidataConfig, QuotedProfileNames) {
  struct Case {
    const char16_t* name;
    const char16_t* written;
  };
  // A name is quoted only when it begins or ends with a blank or tab, or contains a quote; a blank
  // inside needs nothing. Inner quotes are doubled, so a"b becomes "a""b" and a single quote
  // becomes four.
  const Case cases[] = {{u"zpki:Alpha", u"zpki:Alpha"},
                        {u"zpki:A b", u"zpki:A b"},
                        {u" zpki:A", u"\" zpki:A\""},
                        {u"zpki:A\t", u"\"zpki:A\t\""},
                        {u"a\"b", u"\"a\"\"b\""},
                        {u"\"", u"\"\"\"\""},
                        {u"", u""}};
  for (const Case& c : cases)
    EXPECT_EQ(QuotedProfileName(QString::fromUtf16(c.name)), QString::fromUtf16(c.written));
}

TEST(ValidataConfig, ExecLines) {
  TTempZpkiHome home;
  home.Write(QString::fromUtf16(kProfiles));
  struct Case {
    const char16_t* profile;
    bool noLdap, noCrlUpdate, secure;
    const char16_t* before;
    const char16_t* after;
  };
  // NoCrlUpdate adds 1 to InitFlags and NoLdap adds 4, so both together give 5. Secure decides
  // between "Encrypt=Any" and an empty "Encrypt=", which is written even when there is no profile.
  // Lines with other names, such as Host and Port, are kept.
  const Case cases[] = {
      {u"zpki:Alpha", false, false, true, u"Host=a",
       u"Host=a|Signing.ProfileName=zpki:Alpha|Signing=Validata|Signing.InitFlags=0|Encrypt=Any"},
      {u"zpki:Alpha", false, true, true, u"", //
       u"Signing.ProfileName=zpki:Alpha|Signing=Validata|Signing.InitFlags=1|Encrypt=Any"},
      {u"zpki:Alpha", true, false, false, u"", //
       u"Signing.ProfileName=zpki:Alpha|Signing=Validata|Signing.InitFlags=4|Encrypt="},
      // Old lines of the same names are replaced at the end.
      {u"zpki:Alpha", true, true, true, u"Signing=Tls|Encrypt=Tls|Signing.InitFlags=9|Port=1",
       u"Port=1|Signing.ProfileName=zpki:Alpha|Signing=Validata|Signing.InitFlags=5|Encrypt=Any"},
      {u"zpki:Say \"Hi\"", false, false, true, u"",
       u"Signing.ProfileName=\"zpki:Say \"\"Hi\"\"\"|Signing=Validata|Signing.InitFlags=0|"
       u"Encrypt=Any"},
      // A profile no longer in the file: the current one.
      {u"zpki:Gone", false, false, true, u"",
       u"Signing.ProfileName=zpki:Lead|Signing=Validata|Signing.InitFlags=0|Encrypt=Any"},
      // No profile: the signing lines go, the encryption line stays.
      {u"", true, true, false, u"Signing=Validata|Signing.ProfileName=x|Signing.InitFlags=4",
       u"Encrypt="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.profile).toStdString());
    const auto config = Config(QString::fromUtf16(c.profile), c.noLdap, c.noCrlUpdate, c.secure);
    TStringList params;
    // The cases write a block on one line with "|" between entries; here it becomes real lines.
    params.SetText(QString::fromUtf16(c.before).replace(u'|', u'\n'));
    config->Exec(params);
    EXPECT_EQ(Lines(params), QString::fromUtf16(c.after));
  }

  // Without any profile in the file a stored profile gives no signing lines either.
  home.Write(QStringLiteral("[Profile]\nCount=0\n"));
  TStringList params;
  params.SetText(QStringLiteral("Signing=Validata\nSigning.ProfileName=x\nSigning.InitFlags=4"));
  // With no current profile to fall back to, the old signing lines must be removed, or the
  // connection would go on using a profile that is gone.
  Config(QStringLiteral("zpki:Alpha"), true, false, false)->Exec(params);
  EXPECT_EQ(Lines(params), QStringLiteral("Encrypt="));
}

// Every listed name travels page -> parameter block -> the client library's reader and
// comes back as the file's bytes, quotes and outer blanks included.
TEST(ValidataConfig, ProfileNamesReachTheLibraryUnchanged) {
  TTempZpkiHome home;
  home.Write(QString::fromUtf16(kProfiles));
  const QStringList profiles = ValidataProfiles();
  // The file announces six profiles but five are listed: section 3 has no name and is skipped. The
  // quotes around the last name belong to the name and are not stripped.
  ASSERT_EQ(profiles,
            (QStringList{QStringLiteral("zpki:Alpha"), QStringLiteral("zpki:Lead"),
                         QStringLiteral("zpki:Say \"Hi\""), QString::fromUtf16(u"zpki:Ключ"),
                         QStringLiteral("zpki:\"Quoted\"")}));
  for (const QString& profile : profiles) {
    SCOPED_TRACE(profile.toStdString());
    TStringList params;
    params.Add(QStringLiteral("Hosts=127.0.0.1:7001"));
    Config(profile, true, true, true)->Exec(params);
    // The reader works on bytes, so the block is converted to windows-1251 as a whole. The
    // Cyrillic name would not match the file's bytes in another encoding.
    const QByteArray block = StringToWin1251(params.ToStringList().join(QStringLiteral("\r\n")));
    const tt_test::TJxtValidataKeys keys = tt_test::ReadJxtSigningKeys(block.toStdString());
    EXPECT_TRUE(keys.Wanted);
    EXPECT_EQ(QByteArray::fromStdString(keys.ProfileName), StringToWin1251(profile));
    // 0x5 is 1 for NoCrlUpdate plus 4 for NoLdap. The mask leaves any further bits out of the
    // check.
    EXPECT_EQ(keys.InitFlags & 0x5u, 0x5u);
  }
}

TEST(ValidataPage, FillStoreAndTheUseBox) {
  TTempZpkiHome home;
  home.Write(QString::fromUtf16(kProfiles));
  TValidataPage page;
  ASSERT_EQ(page.Profiles().size(), 5);
  int changes = 0;
  // Counts notifications, to see that filling the page reports one change and not one per control.
  page.OnChanged = [&] { ++changes; };

  // A stale profile selects the current one; the options follow the configuration.
  page.LoadFrom(*Config(QStringLiteral("zpki:Gone"), false, true, false));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(page.UseValidataEnabled());
  EXPECT_TRUE(page.UseValidata());
  EXPECT_EQ(page.ProfileIndex(), 1);
  EXPECT_TRUE(page.ProfileEnabled());
  // The box has the opposite sense of the setting: NoLdap false shows as a ticked box.
  EXPECT_TRUE(page.Ldap());
  EXPECT_TRUE(page.NoCrlUpdate());
  EXPECT_FALSE(page.SecureEnabled());
  EXPECT_FALSE(page.Secure()); // taken from the configuration after the use-box rules

  TValidataConfig stored;
  page.SaveTo(stored);
  // Saving stores the profile now selected, so the stale name is replaced by Lead.
  EXPECT_EQ(stored.ProfileName, QStringLiteral("zpki:Lead"));
  EXPECT_FALSE(stored.NoLdap);
  EXPECT_TRUE(stored.NoCrlUpdate);

  // Unchecking clears the selection and both options and enables the secure box, checked
  // as the rules left it while it was disabled.
  page.SetUseValidata(false);
  EXPECT_EQ(page.ProfileIndex(), -1);
  EXPECT_FALSE(page.ProfileEnabled());
  EXPECT_FALSE(page.LdapEnabled());
  EXPECT_FALSE(page.Ldap());
  EXPECT_FALSE(page.NoCrlUpdate());
  EXPECT_TRUE(page.SecureEnabled());
  page.SetSecure(false);
  EXPECT_FALSE(page.Secure());
  page.SetLdap(true); // disabled: no edit
  EXPECT_FALSE(page.Ldap());
  page.SaveTo(stored);
  EXPECT_EQ(stored.ProfileName, QString());
  // Not the reverse of the unticked box: without a profile both options are stored as false.
  EXPECT_FALSE(stored.NoLdap);
  EXPECT_FALSE(stored.NoCrlUpdate);
  EXPECT_FALSE(stored.Secure);

  // Checking selects the first profile, disables the secure box and checks it.
  page.SetUseValidata(true);
  EXPECT_EQ(page.ProfileIndex(), 0);
  EXPECT_FALSE(page.SecureEnabled());
  EXPECT_TRUE(page.Secure());
  page.SetProfileIndex(2);
  page.SaveTo(stored);
  EXPECT_EQ(stored.ProfileName, QStringLiteral("zpki:Say \"Hi\""));
  // Unchecking the use box cleared the LDAP box, and checking it again did not tick it. With a
  // profile selected, the unticked box is stored as NoLdap true.
  EXPECT_TRUE(stored.NoLdap);
  EXPECT_TRUE(stored.Secure);

  // Another class of configuration is left alone both ways.
  TCryptoConfig plain;
  // The plain base class has no profile settings to read or write, so the page keeps its selection
  // at index 2.
  page.LoadFrom(plain);
  page.SaveTo(plain);
  EXPECT_EQ(page.ProfileIndex(), 2);
}

TEST(ValidataPage, WithoutProfilesTheUseBoxIsDisabled) {
  TTempZpkiHome home;
  // One profile is announced, but its section has no Name entry, so the list stays empty.
  home.Write(QStringLiteral("[Profile]\nCount=1\n[Profile_0]\nStore=x\n"));
  TValidataPage page;
  EXPECT_TRUE(page.Profiles().isEmpty());
  page.LoadFrom(*Config(QStringLiteral("zpki:Alpha"), false, false, true));
  EXPECT_FALSE(page.UseValidataEnabled());
  EXPECT_FALSE(page.UseValidata());
  EXPECT_EQ(page.ProfileIndex(), -1);
  // The box is disabled, so the call is ignored. Otherwise signing would be on with no profile to
  // select.
  page.SetUseValidata(true);
  EXPECT_FALSE(page.UseValidata());
  // The secure box is locked only while the use box is ticked. Here it stays open to the user,
  // with the value from the configuration.
  EXPECT_TRUE(page.SecureEnabled());
  EXPECT_TRUE(page.Secure());
}

TEST(ValidataConfig, RegistrationInstallsTheClassForBridgeConnections) {
  // Must come before the bridge configuration is built, since that is when its crypto part gets
  // its class.
  RegisterValidataConfig();
  EXPECT_EQ(CryptoConfigKinds(), 2);
  TTarvoBridgeConfig bridge(QStringLiteral("KQ"));
  EXPECT_NE(dynamic_cast<TValidataConfig*>(&bridge.Crypto()), nullptr);
  // The registered class and kinds are process-wide, so they are set back for the tests that
  // follow; bridge configurations built there would otherwise still get this class.
  CryptoConfigClass() = nullptr;
  CryptoConfigKinds() = 0;
}
