#include "libraries/Validata/Source/Validata.h"

#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace Validata;
using ValidataTest::TStandinEnv;

namespace {

std::vector<std::string> Names(const TValidataProfiles& profiles) {
  std::vector<std::string> names;
  for (const auto& p : profiles)
    names.push_back(p.Name);
  return names;
}

const char* const kThreeProfiles = "[Profile]\n"
                                   "Count=3\n"
                                   "CurSel=1\n"
                                   "[Profile_0]\n"
                                   "Name=Alpha\n"
                                   "[Profile_1]\n"
                                   "Name=Beta\n"
                                   "[Profile_2]\n"
                                   "Name=Gamma\n";

} // namespace

TEST(ValidataSettings, FileUnderHomeElseInstallation) {
  TStandinEnv env("full");
  EXPECT_EQ(TValidataSettings::ZpkiIniFileName(),
            StandinPki::VariantFolder("full") + "/etc/zpki.ini");
  // Neither file exists: every list is empty.
  TValidataProfiles profiles;
  EXPECT_EQ(TValidataSettings::GetProfiles(dllZPKI, profiles, true), 0);
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(pkiValidata), "");
  env.Home.WriteZpkiIni(kThreeProfiles);
  EXPECT_EQ(TValidataSettings::ZpkiIniFileName(), env.Home.ZpkiIni());
}

TEST(ValidataSettings, ProfilesSkipNamelessSectionsAndKeepTheirNumbers) {
  TStandinEnv env;
  env.Home.WriteZpkiIni("[Profile]\nCount=2\n[Profile_0]\nStore=x\n[Profile_1]\nName=B\n");
  TValidataProfiles profiles;
  EXPECT_EQ(TValidataSettings::GetProfiles(dllZPKI, profiles, true), 1);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].Name, "zpki:B");
  EXPECT_EQ(profiles[0].Number, 1);
  // Only the zpki library keeps profiles in the file.
  EXPECT_EQ(TValidataSettings::GetProfiles(dllXPKI, profiles, true), 0);
  EXPECT_EQ(TValidataSettings::GetProfiles(dllRPKI, profiles, true), 0);
}

// A Count far beyond the sections the file has reads only those sections, by their numbers,
// in order; names that only look like a number of the list ("Profile_01") are not one.
TEST(ValidataSettings, AHugeCountReadsTheSectionsThereAre) {
  TStandinEnv env;
  env.Home.WriteZpkiIni("[Profile]\nCount=2147483647\n[Profile_7]\nName=Seven\n"
                        "[profile_2]\nName=Two\n[Profile_01]\nName=Zero-one\n"
                        "[Profile_2]\nName=Shadowed\n[Profile_2147483647]\nName=Beyond\n");
  TValidataProfiles profiles;
  EXPECT_EQ(TValidataSettings::GetProfiles(dllZPKI, profiles, false), 2);
  EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Two", "Seven"}));
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[1].Number, 7);
}

TEST(ValidataSettings, BadCountsGiveNothing) {
  TStandinEnv env;
  for (const char* text : {"[Profile]\nCount=\n[Profile_0]\nName=A\n",
                           "[Profile]\nCount=two\n[Profile_0]\nName=A\n", "[Other]\nCount=1\n"}) {
    SCOPED_TRACE(text);
    env.Home.WriteZpkiIni(text);
    TValidataProfiles profiles;
    EXPECT_EQ(TValidataSettings::GetProfiles(pkiValidata, profiles), 0);
  }
}

TEST(ValidataSettings, ProfilesOverAllPkiTypesCountTypes) {
  TStandinEnv env;
  env.Home.WriteZpkiIni(kThreeProfiles);
  TValidataProfiles profiles;
  EXPECT_EQ(TValidataSettings::GetProfiles(profiles), 1);
  EXPECT_EQ(Names(profiles), (std::vector<std::string>{"zpki:Alpha", "zpki:Beta", "zpki:Gamma"}));
  TValidataProfiles validata;
  EXPECT_EQ(TValidataSettings::GetProfiles(pkiValidata, validata), 3);
  TValidataProfiles microsoft;
  EXPECT_EQ(TValidataSettings::GetProfiles(pkiMicrosoft, microsoft), 0);
}

TEST(ValidataSettings, CurrentProfile) {
  TStandinEnv env;
  env.Home.WriteZpkiIni(kThreeProfiles);
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(dllZPKI, false), "Beta");
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(pkiValidata), "zpki:Beta");
  env.Home.WriteZpkiIni("[Profile]\nCount=2\nCurSel=1\n[Profile_0]\nName=A\n[Profile_1]\n");
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(pkiValidata), "");
  env.Home.WriteZpkiIni("[Profile]\nCount=1\nCurSel=x\n[Profile_0]\nName=A\n");
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(pkiValidata), "");
}

TEST(ValidataSettings, SetCurrentProfileWritesItsPosition) {
  TStandinEnv env;
  env.Home.WriteZpkiIni(std::string("; keep me\n") + kThreeProfiles + "[Other]\nKey=Value\n");
  EXPECT_TRUE(TValidataSettings::SetCurrentProfile(pkiValidata, "ZPKI:gamma"));
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(pkiValidata), "zpki:Gamma");
  const std::string text = StandinPki::ReadText(env.Home.ZpkiIni());
  EXPECT_NE(text.find("CurSel=2"), std::string::npos);
  EXPECT_NE(text.find("[Other]\nKey=Value"), std::string::npos);
  EXPECT_FALSE(TValidataSettings::SetCurrentProfile(pkiValidata, "zpki:Delta"));
  EXPECT_FALSE(TValidataSettings::SetCurrentProfile(pkiValidata, "Gamma")) << "needs the prefix";

  env.Home.WriteZpkiIni("[Profile]\nCount=2\nCurSel=0\n[Profile_0]\nName=A\n"
                        "[Profile_1]\nName=Ключ Ёлки\n");
  EXPECT_TRUE(TValidataSettings::SetCurrentProfile(dllZPKI, "zpki:КЛЮЧ ёЛКИ"));
  EXPECT_EQ(TValidataSettings::GetCurrentProfile(dllZPKI, false), "Ключ Ёлки");
  // Without a "Profile" section nothing is written, yet the name was found.
  env.Home.WriteZpkiIni("[Profile_0]\nName=A\n");
  EXPECT_FALSE(TValidataSettings::SetCurrentProfile(dllZPKI, "zpki:A")) << "no Count: no profiles";
}

TEST(ValidataSettings, LibTypeFromPrefix) {
  struct Case {
    const char* name;
    TValidataLibType libType;
    TPkiType pkiType;
    const char* rest;
  };
  const Case cases[] = {{"RPKI:Key", dllRPKI, pkiMicrosoft, "Key"},
                        {"xpki:Old", dllXPKI, pkiValidata, "Old"},
                        {"zpki:New", dllZPKI, pkiValidata, "New"},
                        {"Plain", dllZPKI, pkiValidata, "Plain"},
                        {"", dllZPKI, pkiValidata, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string rest;
    EXPECT_EQ(TValidataSettings::GetLibType(c.name, &rest), c.libType);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(TValidataSettings::GetPkiType(c.name), c.pkiType);
  }
  EXPECT_EQ(TValidataSettings::GetPkiPrefix(pkiValidata), "zpki:");
  EXPECT_EQ(TValidataSettings::GetPkiPrefix(pkiMicrosoft), "rpki:");
  std::vector<TValidataLibType> reverse;
  TValidataSettings::ForEachLibType(pkiValidata, Reverse, [&](TValidataLibType type) {
    reverse.push_back(type);
    return true;
  });
  EXPECT_EQ(reverse, (std::vector<TValidataLibType>{dllZPKI, dllXPKI}));
}

TEST(ValidataSettings, EnsureProfileExists) {
  TStandinEnv env;
  env.Home.WriteZpkiIni(kThreeProfiles);
  EXPECT_EQ(TValidataSettings::EnsureProfileExists(""), "");
  EXPECT_EQ(TValidataSettings::EnsureProfileExists("zpki:alpha"), "zpki:Alpha");
  EXPECT_EQ(TValidataSettings::EnsureProfileExists("zpki:Gone"), "zpki:Beta");
  env.Home.WriteZpkiIni("[Profile]\nCount=2\nCurSel=7\n[Profile_0]\nName=A\n[Profile_1]\nName=B\n");
  EXPECT_EQ(TValidataSettings::EnsureProfileExists("zpki:Gone"), "zpki:A");
  env.Home.WriteZpkiIni("[Profile]\nCount=0\n");
  EXPECT_EQ(TValidataSettings::EnsureProfileExists("zpki:Gone"), "");
}

TEST(ValidataExtKeyUsages, SectionsFromZeroOrOne) {
  TStandinEnv env;
  env.Home.WriteZpkiIni("[OIDs]\nCount=2\n"
                        "[OIDs_2]\nOID=1.2.643.2.2.34.6\nSN=User\nLN=Exchange user\nAsn1Type=6\n"
                        "Usage=1\nValue=v2\n"
                        "[OIDs_1]\nOID=1.3.6.1.5.5.7.3.2\nSN=clientAuth\nLN=TLS client\n"
                        "Asn1Type=6\nUsage=2\n");
  TValidataExtKeyUsages usages(pkiValidata);
  ASSERT_EQ(usages.Count(), 2);
  const int user = usages.IndexOf("1.2.643.2.2.34.6");
  ASSERT_GE(user, 0);
  EXPECT_EQ(usages.GetKeyUsage(user).ShortName, "User");
  EXPECT_EQ(usages.GetKeyUsage(user).LongName, "Exchange user");
  EXPECT_EQ(usages.GetKeyUsage(user).Asn1Type, 6);
  EXPECT_EQ(usages.GetKeyUsage(user).Usage, 1);
  EXPECT_EQ(usages.GetKeyUsage(user).Value, "v2");
  EXPECT_EQ(usages.IndexOf("9.9"), -1);
  // Sorted by OID.
  EXPECT_EQ(usages.GetKeyUsage(0).OID, "1.2.643.2.2.34.6");
}

TEST(ValidataExtKeyUsages, BadFilesRaise) {
  TStandinEnv env;
  env.Home.WriteZpkiIni("[OIDs]\nCount=1\n[OIDs_0]\nOID=1.2\nUsage=x\nAsn1Type=6\n");
  EXPECT_THROW(TValidataExtKeyUsages usages(pkiValidata), std::invalid_argument);
  env.Home.WriteZpkiIni("[OIDs]\nCount=zz\n");
  EXPECT_THROW(TValidataExtKeyUsages usages(pkiValidata), std::invalid_argument);
  env.Home.WriteZpkiIni("[OIDs]\nCount=1\n[OIDs_0]\nOID=1.2\nUsage=1\nAsn1Type=6\n"
                        "[OIDs_1]\nOID=1.2\nUsage=1\nAsn1Type=6\n");
  EXPECT_THROW(TValidataExtKeyUsages usages(pkiValidata), std::runtime_error);
  env.Home.WriteZpkiIni("[Profile]\nCount=0\n");
  EXPECT_EQ(TValidataExtKeyUsages(pkiValidata).Count(), 0);
}

// The process-wide list is loaded once, at its first use.
TEST(ValidataExtKeyUsages, CachedNames) {
  TStandinEnv env;
  env.Home.WriteZpkiIni("[OIDs]\nCount=0\n[OIDs_0]\nOID=1.3.6.1.5.5.7.3.2\nSN=clientAuth\n"
                        "LN=TLS client\nAsn1Type=6\nUsage=2\n");
  EXPECT_EQ(TValidataSettings::GetExtKeyUsage(pkiValidata, "1.3.6.1.5.5.7.3.2", false),
            "clientAuth");
  EXPECT_EQ(TValidataSettings::GetExtKeyUsage(pkiValidata, "1.3.6.1.5.5.7.3.2", true),
            "TLS client");
  EXPECT_EQ(TValidataSettings::GetExtKeyUsage(pkiValidata, "1.2.3", false), "1.2.3");
  EXPECT_EQ(TValidataSettings::GetExtKeyUsages(pkiValidata, {"1.2.3", "1.3.6.1.5.5.7.3.2"}, "; "),
            "1.2.3; clientAuth");
  env.Home.WriteZpkiIni("[OIDs]\nCount=0\n");
  EXPECT_EQ(TValidataSettings::GetExtKeyUsage(pkiValidata, "1.3.6.1.5.5.7.3.2", false),
            "clientAuth");
}

// ---- profiles opened by the provider

TEST(ValidataCreateLocal, ProfileWithoutStoreFailsWithItsName) {
  TStandinEnv env;
  env.Home.WriteZpkiIni(kThreeProfiles);
  const EValidataError error =
      ValidataTest::Raised([] { TValidataCryptoProvider::CreateLocal("zpki:name", 0); });
  EXPECT_EQ(error.ErrorCode(), 0xE071002Au);
  EXPECT_EQ(error.SourceName(), "CryptoProvider.CreateLocal('zpki:name')");
  EXPECT_STREQ(error.what(), "Key store profile is not given");
}

TEST(ValidataCreateLocal, ProfileGivesStoresAndDirectory) {
  TStandinEnv env;
  const auto user = env.Issue("CN=Profile User");
  const std::string store = env.Store("keys", {user});
  env.Home.WriteZpkiIni("[store_2]\nname=ldap://global\n"
                        "[Profile]\nCount=2\nCurSel=1\n"
                        "[Profile_0]\nName=Other\nstore_0=pse://signed/nowhere/local.pse\n"
                        "[Profile_1]\nName=Main\nstore_0=pse://signed/" +
                        store + "/local.pse\nstore_1=file://" + store + "/local.gdbm\n");
  std::vector<std::string> log;
  auto provider = TValidataCryptoProvider::CreateLocal(
      "zpki:main", 0, {}, [&](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(provider->ProfileName(), "zpki:Main");
  EXPECT_EQ(provider->PSEPath(), "pse://signed/" + store + "/local.pse");
  EXPECT_EQ(provider->LocalPath(), "file://" + store + "/local.gdbm");
  EXPECT_EQ(provider->LdapPath(), "ldap://global");
  EXPECT_TRUE(provider->LocalMode());
  ASSERT_NE(provider->SessionCertificate(), nullptr);
  EXPECT_EQ(provider->SessionCertificate()->Subject(), "CN=Profile User");
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(log[0], "\t\t" + env.Home.ZpkiIni() + ": 2 profiles found");
  EXPECT_EQ(log[1], "\t\t0. Profile=Other");
  EXPECT_EQ(log[2], "\t\t1. Profile=Main");
  EXPECT_EQ(log[3], "\t\tParams.Size=48");
  EXPECT_EQ(log[4], "\t\tParams.Flag=0x0");
  EXPECT_EQ(log[8], "\t\tParams.PinCode=");
  EXPECT_EQ(log.back(), "\t\tVCERT_InitializeEx(CRYPT_LOCAL, Params, fContext): 0x0");

  // Bit 4 of the flags: no directory, and "store_2" is not read.
  auto noDirectory = TValidataCryptoProvider::CreateLocal("zpki:Main", 4);
  EXPECT_EQ(noDirectory->LdapPath(), "");
  EXPECT_EQ(noDirectory->InitFlags(), 4u);
}

TEST(ValidataCreateLocal, CurrentProfileOnRequest) {
  TStandinEnv env;
  const auto user = env.Issue("CN=Current User");
  const std::string store = env.Store("keys", {user});
  env.Home.WriteZpkiIni("[Profile]\nCount=2\nCurSel=1\n[Profile_0]\nName=First\n"
                        "store_0=pse://signed/nowhere/local.pse\n"
                        "[Profile_1]\nName=Second\nstore_0=pse://signed/" +
                        store + "/local.pse\nstore_1=file://" + store + "/local.gdbm\n");
  auto provider = TValidataCryptoProvider::CreateLocal("", 0, {}, {}, {}, {vioUseCurrentProfile});
  EXPECT_EQ(provider->ProfileName(), "zpki:Second");
  EXPECT_EQ(ValidataTest::Raised([] { TValidataCryptoProvider::CreateLocal("", 0); }).ErrorCode(),
            0xE071002Au);
}
