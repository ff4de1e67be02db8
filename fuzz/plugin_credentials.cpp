// The plug-in credentials file: its lines read (or refused) from bytes, or from a file of
// mode 0600 through the file checks; what is read is accepted again as the lines it came
// from, each identifier and secret of both environments and both forms goes into the JSON
// fragments, which read back to the same values; a refusal never quotes a value.
//
// Input: one selector byte (bit 0: through a file; bit 1: the test environment; bit 2: the
// "VqeCA" form), then the file's content.

#include "fuzz/FuzzSupport.h"

#include "Currency/fqPlugins.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QString Lines(const TPluginCredentials& c) {
  QString text;
  const std::pair<const char*, const QString*> fields[] = {
      {"ClientSecret", &c.ClientSecret},     {"TestClientSecret", &c.TestClientSecret},
      {"CAClientID", &c.CAClientID},         {"CAClientSecret", &c.CAClientSecret},
      {"TestCAClientID", &c.TestCAClientID}, {"TestCAClientSecret", &c.TestCAClientSecret}};
  for (const auto& [name, value] : fields)
    if (!value->isEmpty())
      text += QLatin1String(name) + u'=' + *value + u'\n';
  return text;
}

bool Same(const TPluginCredentials& a, const TPluginCredentials& b) {
  return a.ClientSecret == b.ClientSecret && a.TestClientSecret == b.TestClientSecret &&
         a.CAClientID == b.CAClientID && a.CAClientSecret == b.CAClientSecret &&
         a.TestCAClientID == b.TestCAClientID && a.TestCAClientSecret == b.TestCAClientSecret;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QByteArray content = input.Bytes();
  const QString source = QStringLiteral("\"fuzz\"");
  TPluginCredentials credentials;
  try {
    if ((input.Selector & 1) != 0) {
      static QTemporaryDir folder;
      const QString path = QDir(folder.path()).filePath(QStringLiteral("PluginCredentials.ini"));
      QFile::remove(path);
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly))
        return 0;
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
      file.write(content);
      file.close();
      credentials = ReadPluginCredentials(path);
    } else {
      credentials = ParsePluginCredentials(content, source);
    }
  } catch (const Exception& error) {
    // The reason names the line, never what the line holds: a value long enough to tell is
    // in the message only where the message's own words spell it.
    static const QString kOwnWords = QStringLiteral(
        "The plug-in credentials file \"fuzz\" is not UTF-8 text has no \"Name=Value\" at line "
        "has an unknown name at names twice has a value of that is not in GUID form 32 letters "
        "and digits ClientSecret TestClientSecret CAClientID CAClientSecret TestCAClientID "
        "TestCAClientSecret cannot be opened examined read is too large");
    const QString message = error.Message();
    for (const QString& line : QString::fromUtf8(content).split(u'\n')) {
      const qsizetype equals = line.indexOf(u'=');
      const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
      fuzz::Expect(value.size() < 8 || !message.contains(value) || kOwnWords.contains(value),
                   "a refusal quotes a value");
    }
    return 0;
  }
  const TPluginCredentials again = ParsePluginCredentials(Lines(credentials).toUtf8(), source);
  fuzz::Expect(Same(credentials, again), "the lines read do not read back the same");

  const TVqeFeatureFlag flag(credentials, (input.Selector & 2) != 0, (input.Selector & 4) != 0);
  for (const TPluginSetupEntry& setup : PluginSetups(flag)) {
    const QJsonDocument document = QJsonDocument::fromJson(setup.Params.toUtf8());
    fuzz::Expect(document.isObject(), "a fragment that is no JSON object");
    const QJsonObject object = document.object();
    fuzz::Expect(object.value(QStringLiteral("ClientID")).toString() == flag.ClientID() &&
                     object.value(QStringLiteral("ClientSecret")).toString() ==
                         flag.ClientSecret() &&
                     object.size() == 3,
                 "a fragment that does not read back");
  }
  return 0;
}
