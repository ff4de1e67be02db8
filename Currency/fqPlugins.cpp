/*
 * Turns the credentials file into the JSON setup texts that two sign-on plug-ins receive, and
 * lists the packages to register. SetupPlugins drives the path: ReadPluginCredentials loads the
 * bytes, ParsePluginCredentials checks each line and fills a TPluginCredentials, TVqeFeatureFlag
 * picks one identifier and secret from it, and PluginSetups wraps them as JSON. The flag holds
 * only a reference to the credentials, so they must outlive it and may be wiped only once the
 * setups are built. A failure along the way travels as an Exception, which SetupPlugins shows.
 */
#include "Currency/fqPlugins.h"

#include "Core/Logon/zoLogonCredentials.h"
#include "Core/Logon/zoOwnerOnlyFile.h"
#include "Platform/Rtl/Exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The reason completes the sentence begun here, so callers pass a predicate such as "is not UTF-8
// text".
[[noreturn]] void Refuse(const QString& source, const QString& reason) {
  throw Exception(QStringLiteral("The plug-in credentials file %1 %2").arg(source, reason));
}

// An empty value fails the form, so "ClientSecret=" is refused. The check for repeated names
// relies on this.
bool IsSecret32(const QString& value) {
  static const QRegularExpression kForm(QStringLiteral("^[A-Za-z0-9]{32}$"));
  return kForm.match(value).hasMatch();
}

// Two alternatives are spelled out so that braces come as a pair or not at all: 38 characters with
// them, 36 without. A single brace matches neither.
bool IsGuid(const QString& value) {
  static const QRegularExpression kForm(QStringLiteral(
      "^(\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}|"
      "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})$"));
  return kForm.match(value).hasMatch();
}

} // namespace

void TPluginCredentials::Wipe() {
  for (QString* value : {&ClientSecret, &TestClientSecret, &CAClientID, &CAClientSecret,
                         &TestCAClientID, &TestCAClientSecret})
    WipeSecret(*value);
}

TPluginCredentials ParsePluginCredentials(const QByteArray& bytes, const QString& source) {
  // Stateless makes a sequence cut off at the end of the bytes an error at once, instead of
  // keeping it for a next call that never comes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    WipeSecret(text);
    Refuse(source, QStringLiteral("is not UTF-8 text"));
  }
  // trimmed() does not remove a byte order mark; left in place it would become part of the first
  // name, which would then be unknown.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  TPluginCredentials credentials;
  struct TField {
    const char* Name;
    QString TPluginCredentials::*Value;
    bool Guid;
  };
  // Each row ties a name in the file to its member and to the form its value must have. A new
  // credential needs a row here and a place in Wipe.
  static const TField kFields[] = {
      {"ClientSecret", &TPluginCredentials::ClientSecret, false},
      {"TestClientSecret", &TPluginCredentials::TestClientSecret, false},
      {"CAClientID", &TPluginCredentials::CAClientID, true},
      {"CAClientSecret", &TPluginCredentials::CAClientSecret, true},
      {"TestCAClientID", &TPluginCredentials::TestCAClientID, true},
      {"TestCAClientSecret", &TPluginCredentials::TestCAClientSecret, true},
  };
  // A refusal can come after some fields are already filled, so the handler wipes both the text
  // and the partial credentials before passing the exception on.
  try {
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QString line = lines[i];
      if (line.endsWith(u'\r'))
        line.chop(1);
      const QString trimmed = line.trimmed();
      // Comments count only at the start of a line. A "#" after a value belongs to the value,
      // which then fails its form.
      if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
        continue;
      // Skipped lines are counted too, so the number agrees with what a text editor shows.
      const QString where = QStringLiteral("line %1").arg(i + 1);
      const qsizetype equals = trimmed.indexOf(u'=');
      // Covers both -1, no "=" at all, and 0, a line such as "=abc" with nothing before the sign.
      if (equals <= 0)
        Refuse(source, QStringLiteral("has no \"Name=Value\" at %1").arg(where));
      const QString name = trimmed.left(equals).trimmed();
      const QString value = trimmed.mid(equals + 1).trimmed();
      const TField* field = nullptr;
      for (const TField& known : kFields)
        if (name == QLatin1String(known.Name))
          field = &known;
      // The name is told only when it is a known one: an unknown name may be a mistyped
      // value.
      if (!field)
        Refuse(source, QStringLiteral("has an unknown name at %1").arg(where));
      // A non-empty member means the name was seen before; that works because no empty value gets
      // past the form check below.
      QString& target = credentials.*(field->Value);
      if (!target.isEmpty())
        Refuse(source, QStringLiteral("names %1 twice (%2)").arg(name, where));
      if (field->Guid ? !IsGuid(value) : !IsSecret32(value))
        Refuse(source, QStringLiteral("has a value of %1 that is not %2 (%3)")
                           .arg(name,
                                field->Guid ? QStringLiteral("in GUID form")
                                            : QStringLiteral("32 letters and digits"),
                                where));
      target = value;
    }
  } catch (...) {
    WipeSecret(text);
    credentials.Wipe();
    throw;
  }
  WipeSecret(text);
  return credentials;
}

TPluginCredentials ReadPluginCredentials(const QString& fileName) {
  // A credentials file is a few lines: anything longer is no such file.
  static const TOwnerOnlyFile kCredentialsFile{QStringLiteral("The plug-in credentials file"),
                                               64 * 1024, QStringLiteral("is too large")};
  QByteArray bytes = ReadOwnerOnlyFile(fileName, kCredentialsFile);
  try {
    TPluginCredentials credentials =
        ParsePluginCredentials(bytes, QStringLiteral("\"%1\"").arg(fileName));
    WipeSecret(bytes);
    return credentials;
  } catch (...) {
    WipeSecret(bytes);
    throw;
  }
}

// "conf" and "conf/" both give "conf/PluginCredentials.ini"; an empty folder gives the bare file
// name, which is relative to the working directory.
QString PluginCredentialsFile(const QString& settingsFolder) {
  QString folder = settingsFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/'))
    folder += u'/';
  return folder + QStringLiteral("PluginCredentials.ini");
}

// ---- TVqeFeatureFlag

bool TVqeFeatureFlag::CAFromCommandLine(const QStringList& arguments) {
  // Starts at 1 because argument 0 is by convention the program itself.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Exactly one prefix character is dropped and the whole rest compared: "-vqeca" matches,
    // "--VqeCA" and "-VqeCA=1" do not.
    if ((argument.startsWith(u'-') || argument.startsWith(u'/')) &&
        argument.mid(1).compare(QLatin1String("VqeCA"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Without the switch the identifier is fixed here and only the secret comes from the file; with it
// both come from the file.
QString TVqeFeatureFlag::ClientID() const {
  if (fCA)
    return fTest ? fCredentials.TestCAClientID : fCredentials.CAClientID;
  return fTest ? QStringLiteral("ulso_fx") : QStringLiteral("terminal_ulso_fx");
}

// Parsing requires none of the names, so a secret with no line in the file comes back empty.
QString TVqeFeatureFlag::ClientSecret() const {
  if (fCA)
    return fTest ? fCredentials.TestCAClientSecret : fCredentials.CAClientSecret;
  return fTest ? fCredentials.TestClientSecret : fCredentials.ClientSecret;
}

// ---- the setups

QString PluginCredentialsFragment(const QString& grantType, const QString& clientID,
                                  const QString& clientSecret) {
  // QJsonObject keeps its keys sorted, so the order of insertion does not show: the text reads
  // {"ClientID":"a","ClientSecret":"b","GrantType":"password"}.
  QJsonObject object;
  object.insert(QStringLiteral("GrantType"), grantType);
  object.insert(QStringLiteral("ClientID"), clientID);
  object.insert(QStringLiteral("ClientSecret"), clientSecret);
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::vector<TPluginSetupEntry> PluginSetups(const TVqeFeatureFlag& flag) {
  const QString id = flag.ClientID();
  const QString secret = flag.ClientSecret();
  return {
      {QStringLiteral("VqePlugin"),
       PluginCredentialsFragment(QStringLiteral("client_credentials"), id, secret)},
      {QStringLiteral("ChatPlugin"),
       PluginCredentialsFragment(QStringLiteral("password"), id, secret)},
  };
}

// ---- TGvPluginManager

TGvPluginManager::TGvPluginManager(TComponent* owner, const QString& applicationFolder,
                                   QString credentialsFile, QStringList arguments,
                                   bool testEnvironment)
    : TPluginManager(owner, applicationFolder), fCredentialsFile(std::move(credentialsFile)),
      fArguments(std::move(arguments)), fTestEnvironment(testEnvironment) {}

const QStringList& TGvPluginManager::KnownPackages() {
  static const QStringList kPackages{QStringLiteral("zoRFS.bpl"), QStringLiteral("zoAlgo.bpl"),
                                     QStringLiteral("zoVqe.bpl"), QStringLiteral("zoQmvA.bpl"),
                                     QStringLiteral("zoChat.bpl")};
  return kPackages;
}

void TGvPluginManager::RegisterKnownPlugins() {
  for (const QString& package : KnownPackages())
    AddKnownPlugin(package);
}

bool TGvPluginManager::HasPlugin(const QString& name) const {
  for (int i = 0; i < PluginCount(); ++i)
    if (Plugin(i)->PluginName() == name)
      return true;
  return false;
}

void TGvPluginManager::SetupPlugins() {
  // The file is read only for a plug-in that signs on.
  if (!HasPlugin(QStringLiteral("VqePlugin")) && !HasPlugin(QStringLiteral("ChatPlugin")))
    return;
  TPluginCredentials credentials;
  // A refusal ends the setup for both plug-ins, and neither is handed anything.
  try {
    credentials = ReadPluginCredentials(fCredentialsFile);
  } catch (const Exception& error) {
    // The refusal names the file and the reason, never a value.
    ShowError(QStringLiteral("TGvPluginManager"), error.Message());
    return;
  }
  const TVqeFeatureFlag flag(credentials, fTestEnvironment,
                             TVqeFeatureFlag::CAFromCommandLine(fArguments));
  std::vector<TPluginSetupEntry> setups = PluginSetups(flag);
  // The setups already carry their texts. The flag still refers to these credentials, so it must
  // not be asked again after this.
  credentials.Wipe();
  for (TPluginSetupEntry& setup : setups) {
    if (HasPlugin(setup.Plugin))
      PluginSetup(setup.Plugin, setup.Params);
    // Outside the condition, so that the text for a plug-in that is not loaded is wiped as well.
    WipeSecret(setup.Params);
  }
}
