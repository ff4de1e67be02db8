/*
 * Turns one certificate record into the texts, dates and icon that a certificate dialog shows.
 * CertificateView does the main work, taking the type's name from CertTypeName and each validity
 * date from UtcDate. No state is kept between calls: the translated texts and the date format come
 * in as parameters.
 */
#include "Core/ConnDialogs/zoCertInfoRules.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

#include <QDateTime>

namespace {

// The day is taken in UTC, whatever the machine's time zone: 1735689599 gives 31 December 2024
// even where local clocks already show 2025.
QString UtcDate(int64_t seconds, const FormatSettings& settings) {
  const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
  return FormatDateTime(QStringLiteral("dddddd"), QDateTimeToDateTimeUtc(utc), settings);
}

} // namespace

QString CertTypeName(int32_t certType, const TCertInfoTexts& texts) {
  switch (certType) {
  case 1:
    return texts.CertValidata;
  case 2:
    return texts.CertOpenSSL;
  case 3:
    return QStringLiteral("PFTS");
  case 4:
    return QStringLiteral("RSA");
  case 5:
    return QStringLiteral("TUMAR");
  default:
    return texts.CertUnknown;
  }
}

TCertInfoView CertificateView(const TConnCertificate& cert, bool protectedChannel,
                              const TCertInfoTexts& texts, const FormatSettings& settings) {
  TCertInfoView view;
  // Type 0 means there is no certificate; the owner, issuer and dates then stay empty.
  view.HasCert = cert.CertType != 0;
  if (!view.HasCert) {
    view.Status = protectedChannel ? texts.CertError : texts.CertNoCert;
    view.Icon = protectedChannel ? TCertIcon::Error : TCertIcon::Warning;
  } else {
    QString status;
    if (cert.CertRevoked)
      status = texts.CertRevoked;
    // Both faults can hold at once and are then joined by a comma, revocation first.
    if (cert.CertExpired) {
      if (!status.isEmpty())
        status += QStringLiteral(", ");
      status += texts.CertOutdate;
    }
    // Must be read before CertValid is filled in, because the icon below depends on no fault
    // having been noted.
    const bool valid = status.isEmpty();
    if (valid)
      status = texts.CertValid;
    view.Status = Format(QStringLiteral("%s: %s\r\n%s"), texts.CertType,
                         CertTypeName(cert.CertType, texts), status);
    view.Icon = valid ? TCertIcon::Information : TCertIcon::Error;
    view.Owner = cert.Owner;
    view.Issuer = cert.Issuer;
    view.ValidFrom = UtcDate(cert.ValidFrom, settings);
    view.ValidTo = UtcDate(cert.ValidTo, settings);
    view.KeyValidFrom = UtcDate(cert.PrivateValidFrom, settings);
    view.KeyValidTo = UtcDate(cert.PrivateValidTo, settings);
  }
  // Set for both branches, since it depends on the encoded data alone and not on the type.
  view.ExportEnabled = !cert.CertEncoded.isEmpty();
  return view;
}

QString CertificatesCaption(const QString& caption, const QString& serverName) {
  return Format(caption,
                serverName.trimmed().isEmpty() ? QStringLiteral("TARVO Bridge") : serverName);
}
