#include "libraries/Validata/Source/VcertApi.h"

#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace Validata;

namespace {

const char* const kLib = "lib/amd64/libzpki1.so";

struct TInstallFolder {
  explicit TInstallFolder(const std::string& folder) { SetVcertInstallFolderForTesting(folder); }
  ~TInstallFolder() { SetVcertInstallFolderForTesting(std::string()); }
};

std::string BindError(bool cryptoServer, const std::string& dll, const std::string& aux = {}) {
  try {
    TVCERTApi api(cryptoServer, dll, aux);
  } catch (const EOSError& error) {
    return error.what();
  }
  return std::string();
}

} // namespace

TEST(VcertApi, InstallFolderIsTheVendorsOutsideTests) {
  EXPECT_EQ(VcertInstallFolder(), "/opt/Validata/VDCSP");
  {
    TInstallFolder folder("/tmp/elsewhere");
    EXPECT_EQ(VcertInstallFolder(), "/tmp/elsewhere");
  }
  EXPECT_EQ(VcertInstallFolder(), "/opt/Validata/VDCSP");
}

// Which stand-in builds bind, with which groups, and which entry point stops the others.
TEST(VcertApi, BindingMatrix) {
  struct Case {
    const char* variant;
    bool cryptoServer;
    bool binds;
    bool v5;
    bool v6;
    const char* missing; // entry point named by the failure
  };
  const Case cases[] = {
      {"full", false, true, true, true, nullptr},
      {"full", true, true, true, true, nullptr},
      {"v6only", false, true, false, true, nullptr},
      {"v5only", false, true, true, false, nullptr},
      {"noauth", false, true, true, true, nullptr},
      {"crsrv", true, true, true, true, nullptr},
      {"crsrv", false, false, false, false, "VCERT_ShowCertificate"},
      {"nochannel", false, false, false, false, "VCERT_CreateSession"},
      {"nochannel", true, true, true, true, nullptr},
      {"v6broken", false, false, false, false, "VCERT_CmsBlkDetVerifyFile"},
      {"nofind", false, false, false, false, "VCERT_FindCert"},
      {"nofind", true, false, false, false, "VCERT_FindCert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + (c.cryptoServer ? " crypto server" : " local"));
    TInstallFolder folder(StandinPki::VariantFolder(c.variant));
    if (!c.binds) {
      EXPECT_EQ(BindError(c.cryptoServer, kLib),
                std::string("Entry point \"") + c.missing +
                    "\" is not found in CSP Validata library \"lib/amd64/libzpki1.so\".");
      continue;
    }
    TVCERTApi api(c.cryptoServer, kLib, "");
    EXPECT_EQ(api.Validata5Support(), c.v5);
    EXPECT_EQ(api.Validata6Support(), c.v6);
    EXPECT_NE(api.fFindCert, nullptr);
    EXPECT_EQ(api.Proc(fnEncryptMem) != nullptr, c.v5);
    for (int p = fnShowCertificateEx; p <= fnCmsFreeMsgInf; ++p)
      EXPECT_EQ(api.Proc(static_cast<TDLLProcs>(p)) != nullptr, c.v6)
          << TVCERTApi::ProcName(static_cast<TDLLProcs>(p));
  }
}

TEST(VcertApi, OptionalPointersStayEmpty) {
  {
    TInstallFolder folder(StandinPki::VariantFolder("noauth"));
    TVCERTApi api(false, kLib, "");
    EXPECT_EQ(api.fSetAuthData, nullptr);
    EXPECT_EQ(api.fAuthorize, nullptr);
  }
  {
    TInstallFolder folder(StandinPki::VariantFolder("crsrv"));
    TVCERTApi api(true, kLib, "");
    EXPECT_EQ(api.fShowCertificate, nullptr);
    EXPECT_EQ(api.fGetErrorLineEx, nullptr);
    EXPECT_EQ(api.Proc(fnConnectionCtrl), nullptr);
    EXPECT_NE(api.fVerifyCertificatePolicy, nullptr);
  }
  {
    TInstallFolder folder(StandinPki::VariantFolder("full"));
    TVCERTApi api(false, kLib, "");
    for (int p = 0; p < fnCount; ++p)
      EXPECT_NE(api.Proc(static_cast<TDLLProcs>(p)), nullptr)
          << TVCERTApi::ProcName(static_cast<TDLLProcs>(p));
  }
}

TEST(VcertApi, KnownMissingProcsRows) {
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(true, true, false, fnAuthorize));
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(false, true, false, fnAddCRL));
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(false, true, false, fnConnectionCtrl));
  EXPECT_FALSE(TVCERTApi::KnownMissingProcs(true, true, false, fnAddCRL));
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(true, false, false, fnCmsFreeMsgInf));
  EXPECT_FALSE(TVCERTApi::KnownMissingProcs(true, false, false, fnGetErrorLineEx));
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(true, true, true, fnGetErrorLineEx));
  EXPECT_TRUE(TVCERTApi::KnownMissingProcs(true, true, true, fnCreateSession));
  EXPECT_FALSE(TVCERTApi::KnownMissingProcs(true, true, true, fnFindCert));
  EXPECT_STREQ(TVCERTApi::ProcName(fnAllocMem), "VCERT_AllocMem");
  EXPECT_STREQ(TVCERTApi::ProcName(fnConnectionCtrl), "VCERT_ConnectionCtrl");
}

TEST(VcertApi, MissingLibraryNamesFileAndPlatformError) {
  const ValidataTest::TStandinEnv env;
  TInstallFolder folder(env.Home.MakeFolder("empty-install"));
  const std::string text = BindError(false, kLib);
  EXPECT_EQ(text.rfind("Failed to load \xD0\xA1SP Validata library \"libzpki1.so\" (x64) or one of "
                       "its components. Error ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("libzpki1.so"), std::string::npos);
}

TEST(VcertApi, AvailableFollowsLinksAndIgnoresEmptyNames) {
  const ValidataTest::TStandinEnv env;
  const std::string install = env.Home.MakeFolder("linked");
  std::filesystem::create_directories(install + "/lib/amd64");
  std::filesystem::create_symlink(StandinPki::VariantFolder("full") + "/" + kLib,
                                  install + "/" + kLib);
  std::filesystem::create_symlink(install + "/missing.so", install + "/dangling.so");
  TInstallFolder folder(install);
  EXPECT_TRUE(TVCERTApi::Available(kLib));
  EXPECT_FALSE(TVCERTApi::Available("dangling.so"));
  EXPECT_FALSE(TVCERTApi::Available("lib/amd64/other.so"));
  EXPECT_FALSE(TVCERTApi::Available(""));
  TVCERTApi api(false, kLib, ""); // loads through the link
  EXPECT_TRUE(api.Validata6Support());
}

TEST(VcertApi, ChannelGroupFromAuxiliaryLibrary) {
  TInstallFolder folder(StandinPki::VariantFolder("nochannel"));
  // The auxiliary library is looked for beside the running module (here the test program).
  char self[4097] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  const auto moduleFolder = std::filesystem::path(self).parent_path();
  const auto aux = moduleFolder / "libvcert-aux-test.so";
  std::filesystem::copy_file(StandinPki::VariantFolder("full") + "/" + kLib, aux,
                             std::filesystem::copy_options::overwrite_existing);
  {
    TVCERTApi api(false, kLib, "libvcert-aux-test.so");
    EXPECT_TRUE(api.Validata5Support());
    EXPECT_NE(api.Proc(fnCreateSession), nullptr);
    EXPECT_NE(api.Proc(fnConnectionCtrl), nullptr);
  }
  std::filesystem::remove(aux);

  // An auxiliary library that cannot be loaded leaves the group empty; creating a connection
  // then reports the auxiliary load failure.
  TVCERTApi api(false, kLib, "libvcert-aux-absent.so");
  EXPECT_EQ(api.Proc(fnCreateConnection), nullptr);
  try {
    void* connection = nullptr;
    api.VCERT_CreateConnection(nullptr, 1, &connection);
    FAIL() << "no error";
  } catch (const EOSError& error) {
    EXPECT_NE(std::string(error.what()).find("\"libvcert-aux-absent.so\" (x64)"), std::string::npos)
        << error.what();
  }
}

TEST(VcertApi, ErrorTextIsTrimmedProviderText) {
  TInstallFolder folder(StandinPki::VariantFolder("full"));
  TVCERTApi api(false, kLib, "");
  EXPECT_EQ(api.VCERT_GetErrorText(0xE0700019), "Signature is not valid");
  EXPECT_EQ(api.VCERT_GetErrorText(0xE07000FF), "Unknown error 0xE07000FF");
}

TEST(MemBlk, ToStringDropsTrailingControlBytes) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {{std::string("abc\r\n\0", 6), "abc"},
                        {std::string("\x01\x02\x1f", 3), ""},
                        {std::string("a\tb", 3), "a\tb"},
                        {std::string(), ""}};
  for (const auto& c : cases) {
    TMemBlk block{};
    CreateFrom(block, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(ToString(block), c.text);
  }
}

TEST(MemBlk, ProgramHeapBlocks) {
  std::istringstream stream("skip:payload");
  stream.seekg(5);
  TMemBlk loaded{};
  LoadFromStream(loaded, stream);
  EXPECT_EQ(ValidataTest::Bytes(loaded), "payload");

  TMemBlk copy{};
  AllocFrom(copy, loaded);
  EXPECT_NE(copy.buf, loaded.buf);
  EXPECT_EQ(ValidataTest::Bytes(copy), "payload");

  const ValidataTest::TStandinEnv env;
  const std::string file = env.Home.Path() + "/block.bin";
  SaveToFile(copy, file);
  TMemBlk fromFile{};
  LoadFromFile(fromFile, file);
  EXPECT_EQ(ValidataTest::Bytes(fromFile), "payload");
  EXPECT_THROW(LoadFromFile(fromFile, env.Home.Path() + "/absent.bin"), std::runtime_error);

  FreeProgramMemBlk(loaded);
  FreeProgramMemBlk(copy);
  FreeProgramMemBlk(fromFile);
  EXPECT_EQ(loaded.buf, nullptr);
  EXPECT_EQ(loaded.len, 0u);
}
