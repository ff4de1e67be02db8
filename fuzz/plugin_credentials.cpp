// The plug-in credentials file: its lines read (or refused) from bytes, or from a file of
// mode 0600 through the file checks; what is read is accepted again as the lines it came
// from, each identifier and secret of both environments and both forms goes into the JSON
// fragments, which read back to the same values; a refusal never quotes a value: the same
// file with every value's letters and digits changed (each within its class, so that a
// value's form stays what it was) is refused with the same words.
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

// Every letter and digit after a line's first '=' moved to the next one of its class: the
// hexadecimal letters among themselves, the others among themselves. Names, separators,
// white space, line ends and bytes outside ASCII stay, so the file's lines keep their form.
QByteArray ChangedValues(const QByteArray& content) {
  QByteArray changed = content;
  bool inValue = false;
  const auto next = [](char c, char first, char last) { return c == last ? first : char(c + 1); };
  for (char& c : changed) {
    if (c == '\n') {
      inValue = false;
    } else if (!inValue) {
      inValue = c == '=';
    } else if (c >= '0' && c <= '9') {
      c = next(c, '0', '9');
    } else if (c >= 'a' && c <= 'f') {
      c = next(c, 'a', 'f');
    } else if (c >= 'A' && c <= 'F') {
      c = next(c, 'A', 'F');
    } else if (c >= 'g' && c <= 'z') {
      c = next(c, 'g', 'z');
    } else if (c >= 'G' && c <= 'Z') {
      c = next(c, 'G', 'Z');
    }
  }
  return changed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QByteArray content = input.Bytes();
  const QString source = QStringLiteral("\"fuzz\"");
  const bool throughFile = (input.Selector & 1) != 0;
  const auto read = [&](const QByteArray& bytes) {
    if (!throughFile)
      return ParsePluginCredentials(bytes, source);
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("PluginCredentials.ini"));
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      return TPluginCredentials();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(bytes);
    file.close();
    return ReadPluginCredentials(path);
  };
  TPluginCredentials credentials;
  try {
    credentials = read(content);
  } catch (const Exception& error) {
    // The reason names the line and the field, never what the line holds.
    QString changedMessage;
    try {
      read(ChangedValues(content));
    } catch (const Exception& changed) {
      changedMessage = changed.Message();
    }
    fuzz::Expect(changedMessage == error.Message(), "a refusal quotes a value");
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
