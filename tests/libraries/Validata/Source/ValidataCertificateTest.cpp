/*
 * Exercises the certificate object on two kinds of input. The first tests fill raw TCertificate
 * records by hand and pass a null provider, so they check plain logic: identifier choice, the date
 * rule for extended key usages, subject splitting, algorithm families and list sharing. The later
 * ones start a TStandinEnv, open a provider on a store folder and parse issued certificates
 * through it, so codes, texts and stacks travel back from provider calls. The environment is
 * declared before the provider, and the provider before the certificates, so that each outlives
 * what depends on it.
 */
#include "libraries/Validata/Source/Validata.h"

#include "libraries/Validata/Source/Vcerterr.h"
#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace Validata;
using ValidataTest::Raised;
using ValidataTest::TStandinEnv;

namespace {

// A record outside any provider; the certificate object takes over Issuer and SerialNumber.
TCertificate Record(uint32_t fields) {
  TCertificate record;
  // Clears every pointer and count, so whatever a test leaves unset reads as null or zero instead
  // of stack garbage.
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  // Fields is a bit set in which bit n marks the field numbered n as present; a value stored
  // without its bit does not count as supplied.
  record.Fields = fields;
  // Both strings come from strdup because their new owner releases them. A literal, such as the
  // KeyId and Algorithm values the tests assign, must not be put here.
  if (fields & (1u << FIELD_ISSUER))
    record.Issuer = strdup("CN=Issuer");
  if (fields & (1u << FIELD_SERIAL))
    record.SerialNumber = strdup("0A");
  return record;
}

// The same shift that Record applies to its argument, so a field number has to stay below 32.
constexpr uint32_t Bit(TCertField field) {
  return 1u << field;
}

// A record with a NotBefore at a local date-time and the given usage OIDs.
struct TUsageRecord {
  // Fills the vector completely before its data pointer goes into the record; growing it later
  // could move the items and leave ExtKeyUsage pointing at freed memory.
  explicit TUsageRecord(double notBefore, std::vector<const char*> oids) {
    usages.resize(oids.size());
    for (std::size_t i = 0; i < oids.size(); ++i)
      usages[i].OID = const_cast<char*>(oids[i]);
    record = Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER) | Bit(FIELD_NOTBEFORE));
    // The record holds Unix seconds, while the tests think in local day numbers, hence the
    // conversion.
    record.NotBefore = LocalDateTimeToUnix(notBefore);
    record.ExtKeyUsageNum = static_cast<uint32_t>(usages.size());
    record.ExtKeyUsage = usages.empty() ? nullptr : usages.data();
  }
  // Owns the array that record.ExtKeyUsage points into, so this struct has to outlive any
  // certificate built from it. In a copy of the struct, the record would still point into the
  // original's vector.
  std::vector<TExtKeyUsage> usages;
  TCertificate record;
};

} // namespace

// Walks down the order of preference: a certificate hash wins over a key identifier, which wins
// over issuer plus serial number. A serial number without an issuer identifies nothing and makes
// the constructor throw code 1.
TEST(ValidataCertificate, IdentifierChoice) {
  {
    TCertificate record = Record(Bit(FIELD_CERTHASH) | Bit(FIELD_KEYID));
    unsigned char hash[4] = {1, 2, 3, 4};
    // Length first, then address. The identifier is expected to carry this very pointer and not a
    // copy, so the array must live as long as the certificate.
    record.CertHash = {4, hash};
    record.KeyId = const_cast<char*>("AB");
    TValidataCertificate certificate(nullptr, record);
    EXPECT_EQ(certificate.CertId().ChoiceType, static_cast<uint32_t>(ID_CERTHASH));
    EXPECT_EQ(certificate.CertId().CertHash.buf, hash);
  }
  {
    TCertificate record = Record(Bit(FIELD_KEYID) | Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER));
    record.KeyId = const_cast<char*>("AB");
    TValidataCertificate certificate(nullptr, record);
    EXPECT_EQ(certificate.CertId().ChoiceType, static_cast<uint32_t>(ID_KEYID));
    EXPECT_STREQ(certificate.CertId().KeyId, "AB");
    // The argument goes between the label and the quoted value: ": " gives key: "AB", and "="
    // below gives serial="0A".
    EXPECT_EQ(certificate.CertificateID(": "), "key: \"AB\"");
  }
  {
    TValidataCertificate certificate(nullptr, Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER)));
    EXPECT_EQ(certificate.CertId().ChoiceType, static_cast<uint32_t>(ID_ISSUER_AND_SERIAL));
    EXPECT_STREQ(certificate.CertId().ias.Issuer, "CN=Issuer");
    EXPECT_STREQ(certificate.CertId().ias.SerialNumber, "0A");
    EXPECT_EQ(certificate.CertificateID("="), "serial=\"0A\"");
  }
  // Leaves the issuer out, so none of the three identifier forms is complete.
  TCertificate serialOnly = Record(Bit(FIELD_SERIAL));
  const EValidataError error =
      Raised([&] { TValidataCertificate certificate(nullptr, serialOnly); });
  EXPECT_EQ(error.ErrorCode(), 1u);
  EXPECT_EQ(error.SourceName(), "TValidataCertificate.Create");
  EXPECT_STREQ(error.what(), rsCertWOKeyId);
  // The constructor threw, so with no provider involved the string still belongs to the test.
  // Without this line it would leak.
  std::free(serialOnly.SerialNumber);
}

// Extended key usages count only for certificates issued before 1 July 2020 (local time).
TEST(ValidataCertificate, ExtKeyUsageDateRule) {
  // Held for the whole test, because the cut-off is a local midnight and would shift with the
  // machine's time zone.
  ValidataTest::TFixedZone zone;
  // Dates count days, with the time as a fraction: 23/24 plus 59/1440 is 23:59, one minute before
  // the cut-off.
  const double lastOldMoment = EncodeDate(2020, 6, 30) + 23.0 / 24 + 59.0 / 1440;
  const double firstNewMoment = EncodeDate(2020, 7, 1);
  TUsageRecord old(lastOldMoment, {"1.2.3", "1.2.4"});
  TUsageRecord fresh(firstNewMoment, {});
  TValidataCertificate oldCert(nullptr, old.record);
  TValidataCertificate newCert(nullptr, fresh.record);
  EXPECT_TRUE(oldCert.ShouldCheckExtKeyUsage());
  // Midnight of 1 July itself already falls under the new rule, so the comparison behind it is
  // strict.
  EXPECT_FALSE(newCert.ShouldCheckExtKeyUsage());

  // With all set, every listed OID must be present; without it, one is enough. oldAnswer is what
  // the certificate holding 1.2.3 and 1.2.4 should reply.
  struct Case {
    const char* oids;
    bool all;
    bool oldAnswer;
  };
  // Semicolon, comma and line feed all separate OIDs. "1.2.3;1.2.5" fails under all because 1.2.5
  // is absent, yet passes under any because 1.2.3 is there. An empty list asks for nothing and
  // passes in both modes.
  const Case cases[] = {{"1.2.3;1.2.4", true, true},
                        {"1.2.3;1.2.5", true, false},
                        {"1.2.3;1.2.5", false, true},
                        {"1.2.5,1.2.6", false, false},
                        {"", true, true},
                        {"", false, true},
                        {"1.2.3\n1.2.4", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oids) + (c.all ? " all" : " any"));
    EXPECT_EQ(oldCert.ConfirmsExtKeyUsages(std::string(c.oids), c.all), c.oldAnswer);
    // A certificate outside the rule confirms whatever it is asked, although this one carries no
    // usages at all.
    EXPECT_TRUE(newCert.ConfirmsExtKeyUsages(std::string(c.oids), c.all));
  }
  EXPECT_TRUE(oldCert.ConfirmsExtKeyUsage("1.2.4"));
  // 1.2.4 is a leading part of 1.2.40, so a prefix or substring search would get this wrong.
  EXPECT_FALSE(oldCert.ConfirmsExtKeyUsage("1.2.40")) << "exact comparison";
  EXPECT_TRUE(newCert.ConfirmsExtKeyUsage("9.9"));
  // Against another certificate's usages.
  TUsageRecord target(firstNewMoment, {"1.2.3", "1.2.9"});
  TValidataCertificate targetCert(nullptr, target.record);
  // The target wants 1.2.3 and 1.2.9, and the old certificate lacks the second. The target itself
  // is dated after the cut-off and its usages still count: the date that matters is that of the
  // certificate being asked.
  EXPECT_FALSE(oldCert.ConfirmsExtKeyUsages(targetCert, true));
  EXPECT_TRUE(oldCert.ConfirmsExtKeyUsages(targetCert, false));
  EXPECT_TRUE(oldCert.ConfirmsExtKeyUsages(newCert, true)) << "a target without usages";
  // The record's pointer is null here, yet the accessor returns an item that can be dereferenced;
  // callers recognise "no usages" by its null OID.
  EXPECT_EQ(newCert.ExtKeyUsage()->OID, nullptr) << "the shared empty item";
}

TEST(ValidataCertificate, SubjectParts) {
  // The result includes the key and runs to the next comma or the end of the string. A key that
  // does not occur gives an empty string.
  EXPECT_EQ(TValidataCertificate::NameSubstr("CN=Ivan,INN=7701,O=Firm", "O="), "O=Firm");
  EXPECT_EQ(TValidataCertificate::NameSubstr("CN=Ivan,INN=7701,O=Firm", "INN="), "INN=7701");
  EXPECT_EQ(TValidataCertificate::NameSubstr("CN=Ivan", "SNILS="), "");
  struct Case {
    const char* subject;
    const char* shortSubject;
  };
  // The short form puts INN, SNILS, CN and O in that fixed order whatever the input order, and
  // drops other parts such as C and L. The trailing comma in the first row must not produce an
  // empty part.
  const Case cases[] = {{"C=RU,CN=Ivan,INN=7701,", "INN=7701,CN=Ivan"},
                        {"O=Firm,SNILS=123,INN=7701,CN=Ivan", "INN=7701,SNILS=123,CN=Ivan,O=Firm"},
                        {"C=RU,L=Moscow", ""},
                        {"CN=Only", "CN=Only"}};
  for (const auto& c : cases)
    EXPECT_EQ(TValidataCertificate::GetShortSubject(pkiValidata, c.subject), c.shortSubject)
        << c.subject;
}

// Matching compares families and not full names: the GOST names match one another, and all names
// outside that group match one another too.
TEST(ValidataCertificate, AlgorithmFamilies) {
  TCertificate record = Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER) | Bit(FIELD_ALGORITHM));
  record.Algorithm = const_cast<char*>("GOST R 34.10-2001");
  TValidataCertificate gost2001(nullptr, record);
  EXPECT_TRUE(gost2001.MatchesAlgorithm("GOST R 34.10-2012 (256 bit)"));
  EXPECT_TRUE(gost2001.MatchesAlgorithm("GOST R 34.10-2012"));
  EXPECT_FALSE(gost2001.MatchesAlgorithm("RSA"));
  TCertificate rsaRecord = Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER) | Bit(FIELD_ALGORITHM));
  rsaRecord.Algorithm = const_cast<char*>("RSA");
  TValidataCertificate rsa(nullptr, rsaRecord);
  EXPECT_TRUE(rsa.MatchesAlgorithm("RSA"));
  EXPECT_TRUE(rsa.MatchesAlgorithm("DSA")) << "neither is GOST";
  EXPECT_FALSE(rsa.MatchesAlgorithm("GOST R 34.10-2012"));
  // Family lookup is case-sensitive, so the lower-case spelling lands in the non-GOST group
  // together with RSA.
  EXPECT_TRUE(rsa.MatchesAlgorithm("gost r 34.10-2012")) << "names are exact: not a GOST name";
}

TEST(ValidataCertificate, CapabilitiesFromKeyUsage) {
  struct Case {
    uint32_t keyUsage;
    bool signing;
    bool encryption;
  };
  // Key usage is a bit set. Digital signature gives signing; either encipherment bit or key
  // agreement gives encryption. The fourth row joins key agreement with bit 0 and expects both,
  // while non-repudiation alone gives neither.
  const Case cases[] = {{1u << KEYUSAGE_DIGITAL_SIGNATURE, true, false},
                        {1u << KEYUSAGE_KEY_ENCIPHERMENT, false, true},
                        {1u << KEYUSAGE_DATA_ENCIPHERMENT, false, true},
                        {(1u << KEYUSAGE_KEY_AGREEMENT) | 1u, true, true},
                        {1u << KEYUSAGE_NON_REPUDATION, false, false}};
  for (const auto& c : cases) {
    TCertificate record = Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER) | Bit(FIELD_KEYUSAGE));
    record.KeyUsage = c.keyUsage;
    TValidataCertificate certificate(nullptr, record);
    EXPECT_EQ(certificate.Capabilities().Contains(vcpSigning), c.signing) << c.keyUsage;
    EXPECT_EQ(certificate.Capabilities().Contains(vcpEncryption), c.encryption) << c.keyUsage;
  }
}

TEST(ValidataCertificate, ListsShareCertificates) {
  // Never deleted by the test. The lists own it jointly, so it lives until the last list holding
  // it lets go.
  auto* shared = new TValidataCertificate(nullptr, Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER)));
  auto first = std::make_unique<TValidataCertificates>();
  TValidataCertificates second;
  EXPECT_EQ(first->Add(shared), 0);
  // A null entry is accepted and takes an index like any other, which is why the second list ends
  // up with two items.
  EXPECT_EQ(first->Add(nullptr), 1);
  second.Add(*first);
  EXPECT_EQ(second.Count(), 2);
  // Remove returns the index the item had, or -1 once it is no longer there.
  EXPECT_EQ(first->Remove(shared), 0);
  EXPECT_EQ(first->Remove(shared), -1);
  first.reset();
  // Still alive in the second list (ASan would report a use after free otherwise).
  EXPECT_EQ(second[0]->SerialNumber(), "0A");
  TCertificate probeRecord = Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER));
  TValidataCertificate probe(nullptr, probeRecord);
  // The probe is a separate object with the same issuer and serial number, so Find must compare
  // identifiers and not addresses. It returns the stored object, not the probe.
  EXPECT_EQ(second.Find(&probe), shared);
  EXPECT_EQ(second.Find(nullptr), nullptr);
  second.Clear();
  EXPECT_EQ(second.Count(), 0);
  EXPECT_THROW(second.GetCertificate(0), std::out_of_range);
}

// ---- certificates the stand-in issues and parses

TEST(ValidataCertificate, FieldsOfIssuedCertificates) {
  // Pins the local offset to UTC+3, on which the expected NotBefore below depends.
  ValidataTest::TFixedZone zone;
  TStandinEnv env;
  StandinPki::TIssueOptions options;
  options.Subject = "INN=7701234567,CN=Ivan Petrov,O=Firm";
  options.NotBefore = 1600000000;
  // Larger than 2147483647, so a conversion through a signed 32-bit integer would turn it negative
  // and break the comparison with the private-key end further down.
  options.NotAfter = 2200000000;
  options.PrivateNotBefore = 1600000000;
  options.PrivateNotAfter = 1900000000;
  options.ExtKeyUsages = {"1.3.6.1.5.5.7.3.2", "1.2.643.2.2.34.6"};
  const auto user = env.Ca.Issue(options);
  auto provider = env.Open(env.Store("user", {user}));
  // Borrowed from the provider, which keeps ownership; the pointer must not be used after the
  // provider is gone.
  TValidataCertificate* own = provider->SessionCertificate();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Subject(), "INN=7701234567,CN=Ivan Petrov,O=Firm");
  EXPECT_EQ(own->Issuer(), "CN=Test CA,O=Test");
  EXPECT_EQ(own->SerialNumber(), user.SerialHex());
  EXPECT_EQ(own->Algorithm(), "GOST R 34.10-2012 (256 bit)");
  EXPECT_EQ(own->AlgorithmFamily(), vafValidata);
  EXPECT_FALSE(own->KeyId().empty());
  // The parsed record also has a key identifier, and the hash still takes precedence, as in
  // IdentifierChoice.
  EXPECT_EQ(own->CertId().ChoiceType, static_cast<uint32_t>(ID_CERTHASH));
  EXPECT_EQ(own->ShortSubject(), "INN=7701234567,CN=Ivan Petrov,O=Firm");
  // 1600000000 is 2020-09-13 12:26:40 UTC, 15:26:40 at UTC+3.
  EXPECT_NEAR(own->NotBefore(), EncodeDate(2020, 9, 13) + (15 * 3600 + 26 * 60 + 40) / 86400.0,
              1e-6);
  EXPECT_NEAR(own->NotAfterPrivate(), UnixToLocalDateTime(1900000000), 1e-9);
  EXPECT_GT(own->NotAfter(), own->NotAfterPrivate());
  EXPECT_EQ(own->ExtKeyUsageNum(), 2u);
  EXPECT_EQ(own->OIDs(", "), "1.3.6.1.5.5.7.3.2, 1.2.643.2.2.34.6");
  EXPECT_TRUE(own->Capabilities().Contains(vcpSigning));
  EXPECT_TRUE(own->Capabilities().Contains(vcpEncryption));
  EXPECT_FALSE(own->IsExpired());

  const struct {
    StandinPki::TKeyKind key;
    const char* algorithm;
  } keys[] = {{StandinPki::kP384, "GOST R 34.10-2012"}, {StandinPki::kRsa, "RSA"}};
  // The session certificate used the default key kind. These two show that the reported name
  // follows the key: P-384 loses the "(256 bit)" suffix, and RSA leaves the GOST names altogether.
  for (const auto& k : keys) {
    const auto other = env.Issue("CN=Other", StandinPki::kuDigitalSignature, k.key);
    const std::string der = other.CertDer();
    TValidataCertificate parsed(provider.get(), ValidataTest::Block(der));
    EXPECT_EQ(parsed.Algorithm(), k.algorithm);
    // The encoded form kept in the record must equal the parsed input byte for byte, since
    // Duplicate, Show and Verify all need it.
    EXPECT_EQ(ValidataTest::Bytes(parsed.Certificate().CertEncoded), der);
  }
}

TEST(ValidataCertificate, PrivateKeyPeriodDecidesExpiry) {
  TStandinEnv env;
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Key Ran Out";
  // The private key's period ran from twenty to ten days ago. Expiry has to follow that earlier
  // end and not only the certificate's own NotAfter.
  options.PrivateNotBefore = std::time(nullptr) - 20 * 86400;
  options.PrivateNotAfter = std::time(nullptr) - 10 * 86400;
  const auto user = env.Ca.Issue(options);
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}));
  TValidataCertificate certificate(provider.get(), ValidataTest::Block(user.CertDer()));
  EXPECT_TRUE(certificate.IsExpired());
  EXPECT_LT(certificate.NotAfterPrivate(), certificate.NotAfter());
}

TEST(ValidataCertificate, ParseFailuresCarryProviderText) {
  TStandinEnv env;
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}));
  // The throw comes from inside the constructor: the code, text and stack are the provider's, and
  // the source is the API function that failed.
  const EValidataError error = Raised(
      [&] { TValidataCertificate certificate(provider.get(), ValidataTest::Block("not DER")); });
  EXPECT_EQ(error.ErrorCode(), VCERT_E_BAD_FORMAT);
  EXPECT_EQ(error.SourceName(), "VCERT_ParseCert");
  EXPECT_STREQ(error.what(), "Invalid data format");
  // An entry goes on with a line number after the bracket, so only the part before it is compared.
  EXPECT_NE(error.StackTrace().find("Standin.cpp("), std::string::npos) << error.StackTrace();
  EXPECT_NE(error.StackTrace().find("not a DER certificate"), std::string::npos);
}

TEST(ValidataCertificate, DuplicateShowAndFile) {
  TStandinEnv env;
  const auto user = env.Issue("CN=Me");
  auto provider = env.Open(env.Store("user", {user}));
  const std::string file = env.Home.Path() + "/me.cer";
  StandinPki::WriteText(file, user.CertDer());
  TValidataCertificate fromFile(provider.get(), file);
  auto copy = TValidataCertificate::Duplicate(&fromFile);
  EXPECT_NE(copy.get(), &fromFile);
  EXPECT_EQ(copy->SerialNumber(), fromFile.SerialNumber());
  // The copy has its own DER buffer, so either object can be destroyed without harming the other.
  EXPECT_NE(copy->Certificate().CertEncoded.buf, fromFile.Certificate().CertEncoded.buf);
  EXPECT_FALSE(TValidataCertificate::Show(&fromFile)) << "the stand-in's window is closed";
  try {
    TValidataCertificate::Duplicate(nullptr);
    FAIL();
  } catch (const EAssertionFailed& failed) {
    EXPECT_STREQ(failed.what(), "TValidataCertificate(nil).Duplicate");
  }
  EXPECT_THROW(TValidataCertificate::Show(nullptr), EAssertionFailed);

  // Without the DER form.
  TValidataCertificate bare(nullptr, Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER)));
  struct Case {
    std::function<void()> action;
    const char* source;
  };
  // All five raise the same code and text; only the source differs, naming the operation that was
  // called.
  const Case cases[] = {
      {[&] { TValidataCertificate::Duplicate(&bare); }, "TValidataCertificate.Duplicate"},
      {[&] { TValidataCertificate::Show(&bare); }, "TValidataCertificate.Show"},
      {[&] { bare.IsRevoked(); }, "TValidataCertificate.IsRevoked"},
      {[&] { bare.Verify(0, "", {}); }, "TValidataCertificate.Verify"},
      {[&] { provider->AddCertificate(bare); }, "TValidataCryptoProvider.AddCertificate"}};
  for (const auto& c : cases) {
    const EValidataError error = Raised(c.action);
    EXPECT_EQ(error.ErrorCode(), 3u) << c.source;
    EXPECT_EQ(error.SourceName(), c.source);
    EXPECT_STREQ(error.what(), rsCertWOEncoded);
  }
}

TEST(ValidataCertificate, RevocationFromTheLocalStore) {
  TStandinEnv env;
  const auto revoked = env.Issue("CN=Revoked");
  const auto good = env.Issue("CN=Good");
  // The third argument adds a revocation list to the store; it names the first certificate and not
  // the second.
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}, env.Ca.CrlPem({revoked})));
  TValidataCertificate bad(provider.get(), ValidataTest::Block(revoked.CertDer()));
  TValidataCertificate fine(provider.get(), ValidataTest::Block(good.CertDer()));
  EXPECT_TRUE(bad.IsRevoked());
  EXPECT_FALSE(fine.IsRevoked());
  // Verify refuses the revoked certificate as well, and the source shows that the provider's
  // policy check said so.
  const EValidataError error = Raised([&] { bad.Verify(0, "", {}); });
  EXPECT_EQ(error.ErrorCode(), 0xE0700025u);
  EXPECT_EQ(error.SourceName(), "VCERT_VerifyCertificatePolicy");
}

TEST(ValidataCertificate, PolicyCheck) {
  TStandinEnv env;
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}));
  // This authority is not in the user's store. Parsing its certificate works; only Verify rejects
  // it.
  StandinPki::TTestCa stranger("CN=Stranger CA");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Foreign";
  const auto foreign = stranger.Issue(options);
  TValidataCertificate foreignCert(provider.get(), ValidataTest::Block(foreign.CertDer()));
  EXPECT_EQ(Raised([&] { foreignCert.Verify(0, "", {}); }).ErrorCode(), 0xE0700021u);

  const auto signOnly = env.Issue("CN=Sign Only", StandinPki::kuDigitalSignature);
  TValidataCertificate signer(provider.get(), ValidataTest::Block(signOnly.CertDer()));
  // Verify reports success by returning, so a bare call is the assertion.
  signer.Verify(0, "", {vcpSigning});
  const EValidataError noEncryption = Raised([&] { signer.Verify(0, "", {vcpEncryption}); });
  EXPECT_EQ(noEncryption.ErrorCode(), VCERT_E_NO_KEY_USAGE);
  // The capability check is made by the certificate class itself, so its own method is the source
  // and not a VCERT function.
  EXPECT_EQ(noEncryption.SourceName(), "TValidataCertificate.Verify");
  EXPECT_STREQ(noEncryption.what(), "Certificate key usage does not allow the operation");

  const auto encryptOnly = env.Issue("CN=Encrypt Only", StandinPki::kuKeyAgreement);
  TValidataCertificate encryptor(provider.get(), ValidataTest::Block(encryptOnly.CertDer()));
  EXPECT_EQ(Raised([&] { encryptor.Verify(0, "", {vcpSigning}); }).ErrorCode(),
            VCERT_E_NO_KEY_USAGE);
  // A check time after the end of validity.
  EXPECT_EQ(Raised([&] { signer.Verify(EncodeDate(2060, 1, 1), "", {}); }).ErrorCode(),
            0xE0700024u);
}

// The usage list reaches the provider's policy check only for certificates of before July 2020.
TEST(ValidataCertificate, PolicyCheckOfExtKeyUsagesFollowsTheDateRule) {
  TStandinEnv env;
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}));
  StandinPki::TIssueOptions old;
  old.Subject = "CN=Old";
  // No fixed zone is needed here. Both issue times stay on their side of the local cut-off at any
  // offset: at UTC+14 this one is 14:00 on 30 June, and at UTC-12 the later one is 12:00 on 1
  // July.
  old.NotBefore = 1593475200; // 2020-06-30 00:00 UTC
  old.ExtKeyUsages = {"1.3.6.1.5.5.7.3.2"};
  StandinPki::TIssueOptions fresh = old;
  fresh.Subject = "CN=New";
  fresh.NotBefore = 1593648000; // 2020-07-02 00:00 UTC
  TValidataCertificate oldCert(provider.get(), ValidataTest::Block(env.Ca.Issue(old).CertDer()));
  TValidataCertificate newCert(provider.get(), ValidataTest::Block(env.Ca.Issue(fresh).CertDer()));
  oldCert.Verify(0, "1.3.6.1.5.5.7.3.2", {});
  const EValidataError missing =
      Raised([&] { oldCert.Verify(0, "1.3.6.1.5.5.7.3.2;1.2.3.4", {}); });
  // One OID of the two is present, which is not enough for the policy check; the stack names the
  // missing one.
  EXPECT_EQ(missing.ErrorCode(), 0xE0700015u);
  EXPECT_NE(missing.StackTrace().find("1.2.3.4"), std::string::npos);
  newCert.Verify(0, "1.2.3.4", {});
}

TEST(ValidataCertificate, MatchesNeedsAProviderAndComparesIdentityItems) {
  TStandinEnv env;
  auto provider = env.Open(env.Store("user", {env.Issue("INN=7701,SNILS=555,CN=Ivan,O=Firm")}));
  TValidataCertificate* me = provider->SessionCertificate();
  struct Case {
    const char* pattern;
    bool matches;
  };
  // INN and SNILS must agree, and a pattern without them fails against a certificate that has
  // them. CN and O are compared only when the pattern gives them, ignoring case: "ivan" matches,
  // "Petr" does not. The keys are case-sensitive, so "inn=" is not taken as an INN.
  const Case cases[] = {{"INN=7701,SNILS=555", true},
                        {"inn=7701,SNILS=555", false},
                        {"INN=7701,SNILS=555,CN=ivan", true},
                        {"INN=7701,SNILS=555,CN=Petr", false},
                        {"INN=7701,SNILS=555,O=FIRM", true},
                        {"INN=7702,SNILS=555", false},
                        {"CN=Ivan,O=Firm", false}};
  for (const auto& c : cases)
    EXPECT_EQ(me->MatchesSubject(c.pattern), c.matches) << c.pattern;
  EXPECT_TRUE(me->Matches("CN=A,O=B", "CN=a,O=b")) << "no INN or SNILS on either side";
  TValidataCertificate orphan(nullptr, Record(Bit(FIELD_SERIAL) | Bit(FIELD_ISSUER)));
  // Even identical subjects do not match when the certificate has no provider.
  EXPECT_FALSE(orphan.Matches("CN=A", "CN=A"));
}

// A provider's record is released by the certificate even when it cannot name a certificate
// (LeakSanitizer checks that nothing stays behind).
TEST(ValidataCertificate, ProviderRecordWithoutIdentifierIsReleased) {
  TStandinEnv env;
  auto provider = env.Open(env.Store("user", {env.Issue("CN=Me")}));
  const std::string der = env.Issue("CN=Nameless").CertDer();
  const TMemBlk block = ValidataTest::Block(der);
  TCertificate record;
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  // Calls the API directly and asks for just the subject and the encoded form, so the record
  // arrives with no hash, key identifier, issuer or serial number.
  ASSERT_EQ(provider->Api().fParseCert(provider->Context(), &block,
                                       Bit(FIELD_SUBJECT) | Bit(FIELD_CERTENCODED), &record),
            0u);
  // Makes sure the provider really allocated something; otherwise the leak check would prove
  // nothing.
  ASSERT_NE(record.Subject, nullptr);
  // Unlike the hand-made record in IdentifierChoice, this one is released by the failing
  // constructor, so the test must not free it again.
  const EValidataError error =
      Raised([&] { TValidataCertificate certificate(provider.get(), record); });
  EXPECT_EQ(error.ErrorCode(), 1u);
}
