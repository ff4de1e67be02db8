#pragma once
// What the certificate information dialog shows of one certificate, without widgets: its
// status lines and icon, the owner and issuer texts and the validity dates.

#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/FormatSettings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

// The dialog's message texts (the language pack may replace them).
struct TCertInfoTexts {
  QString CertType = QStringLiteral("Certificate type");
  QString CertRevoked = QStringLiteral("Certificate revoked");
  QString CertOutdate = QStringLiteral("Certificate or private key is out of date");
  QString CertValid = QStringLiteral("Certificate and private key are valid");
  QString CertNoCert =
      QStringLiteral("Encryption and digital signature turned off, certificate unavailable");
  QString CertError = QStringLiteral(
      "ERROR: Encryption and digital signature turn on, but certificate unavailable");
  QString CertValidata = QStringLiteral("Validata");
  QString CertOpenSSL = QStringLiteral("OpenSSL");
  QString CertUnknown = QStringLiteral("unknown");
};

enum class TCertIcon { Information, Warning, Error };

struct TCertInfoView {
  bool HasCert = false;
  QString Status;
  TCertIcon Icon = TCertIcon::Warning;
  TConnCertName Owner, Issuer;
  QString ValidFrom, ValidTo, KeyValidFrom, KeyValidTo;
  bool ExportEnabled = false;
};

// The type's name: 1 Validata, 2 OpenSSL, 3 "PFTS", 4 "RSA", 5 "TUMAR", else "unknown".
QString CertTypeName(int32_t certType, const TCertInfoTexts& texts);

// `protectedChannel`: the statistics say the channel is encrypted or signed, so a
// certificate was expected. Dates are shown as UTC in the long date format.
TCertInfoView CertificateView(const TConnCertificate& cert, bool protectedChannel,
                              const TCertInfoTexts& texts, const FormatSettings& settings);

// "Certificates: %s" with the server's name, "TARVO Bridge" when it is blank.
QString CertificatesCaption(const QString& caption, const QString& serverName);

// The completion handler of a certificate job for a window: a component, so that a job that
// completes after its window has gone finds its handler dead and reaches nothing.
class TCertJobReceiver : public TComponent {
 public:
  explicit TCertJobReceiver(std::function<void(TTarvoJob*)> loaded) : fLoaded(std::move(loaded)) {}
  void Loaded(TTarvoJob* job) {
    if (fLoaded)
      fLoaded(job);
  }
  TTarvoJobDoneEvent Handler() { return TTarvoJobDoneEvent(this, &TCertJobReceiver::Loaded); }

 private:
  std::function<void(TTarvoJob*)> fLoaded;
};
