/*
 * Checks how a connection certificate is turned into the texts, icon and flags of a certificate
 * view, and how the client library's raw record is copied into TConnCertificate. The first test
 * feeds variations of one valid certificate through CertificateView under fixed invariant format
 * settings. The second covers the window caption and FromRecord, where text encoding, null
 * pointers and bad lengths are dealt with.
 */
#include "Core/ConnDialogs/zoCertInfoRules.h"

#include <gtest/gtest.h>

TEST(CertificateInfo, StatusLinesIconsAndFields) {
  const TCertInfoTexts texts;
  const FormatSettings& settings = FormatSettings::Invariant();
  TConnCertificate valid;
  valid.CertType = 2;
  valid.Owner = {QStringLiteral("CN=MU0001"), QStringLiteral("Demo Bank"), QStringLiteral("Trader"),
                 QStringLiteral("workstation")};
  valid.ValidFrom = 1'700'000'000; // 2023-11-14 22:13 UTC
  valid.ValidTo = 1'800'000'000;   // 2027-01-15
  valid.CertEncoded = QByteArray("\x30\x82\x01\x0a", 4);
  // The variants are copies of the valid certificate, so each differs only in the fields set after
  // the copy.
  TConnCertificate broken = valid;
  // Both flags are set together to show that the reasons are joined by a comma in one status line,
  // revocation first.
  broken.CertRevoked = 1;
  broken.CertExpired = 1;
  broken.CertEncoded.clear();
  TConnCertificate unknownType = valid;
  // A type without a name still counts as a certificate: it reads "unknown" but keeps the
  // Information icon and the export.
  unknownType.CertType = 7;
  // Default-constructed, so CertType is 0, which stands for no certificate. Whether that is a
  // warning or an error then depends on the channel being protected.
  const TConnCertificate none;

  struct Case {
    const char* name;
    TConnCertificate cert;
    bool protectedChannel;
    const char* status;
    TCertIcon icon;
    bool exportEnabled;
  };
  const Case cases[] = {
      {"valid", valid, true, "Certificate type: OpenSSL\r\nCertificate and private key are valid",
       TCertIcon::Information, true},
      {"revoked and expired", broken, true,
       "Certificate type: OpenSSL\r\nCertificate revoked, Certificate or private key is out of "
       "date",
       TCertIcon::Error, false},
      {"type 7", unknownType, true,
       "Certificate type: unknown\r\nCertificate and private key are valid", TCertIcon::Information,
       true},
      {"none on a plain channel", none, false,
       "Encryption and digital signature turned off, certificate unavailable", TCertIcon::Warning,
       false},
      {"none on a protected channel", none, true,
       "ERROR: Encryption and digital signature turn on, but certificate unavailable",
       TCertIcon::Error, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCertInfoView view = CertificateView(c.cert, c.protectedChannel, texts, settings);
    EXPECT_EQ(view.Status, c.status);
    EXPECT_EQ(view.Icon, c.icon);
    EXPECT_EQ(view.ExportEnabled, c.exportEnabled);
    EXPECT_EQ(view.HasCert, c.cert.CertType != 0);
  }
  const TCertInfoView view = CertificateView(valid, true, texts, settings);
  EXPECT_EQ(view.Owner.OrganizationName, "Demo Bank");
  // The moment is 22:13 UTC, so a zone two hours or more to the east would already give Wednesday
  // the 15th.
  EXPECT_EQ(view.ValidFrom, "Tuesday, November 14, 2023");
  EXPECT_EQ(view.ValidTo, "Friday, January 15, 2027");
  EXPECT_TRUE(CertificateView(none, false, texts, settings).ValidFrom.isEmpty());
  EXPECT_EQ(CertTypeName(1, texts), "Validata");
  EXPECT_EQ(CertTypeName(5, texts), "TUMAR");
}

TEST(CertificateInfo, CaptionAndTheRecordCopy) {
  // A name of blanks only counts as empty and is replaced by the default name.
  EXPECT_EQ(CertificatesCaption(QStringLiteral("Certificates: %s"), QStringLiteral("  ")),
            "Certificates: TARVO Bridge");
  EXPECT_EQ(CertificatesCaption(QStringLiteral("Certificates: %s"), QStringLiteral("fx")),
            "Certificates: fx");
  // The library's record: null texts read as empty, a negative length as no block.
  char encoded[] = {1, 2, 3};
  // The braces zero the whole record, so Surname and the other texts not set below are null
  // pointers.
  TJxtConnCertificate record{};
  record.Owner.Subject = "CN=\xD2\xE5\xF1\xF2"; // Windows-1251
  record.CertType = 2;
  record.CertEncoded = {3, encoded};
  TConnCertificate copy = TConnCertificate::FromRecord(record);
  EXPECT_EQ(copy.Owner.Subject, QString::fromUtf8("CN=Тест"));
  EXPECT_TRUE(copy.Owner.Surname.isEmpty());
  EXPECT_EQ(copy.CertEncoded, QByteArray(encoded, 3));
  // The pointer stays valid; only the length is wrong, so the empty result comes from the length
  // check.
  record.CertEncoded = {-5, encoded};
  EXPECT_TRUE(TConnCertificate::FromRecord(record).CertEncoded.isEmpty());
}
