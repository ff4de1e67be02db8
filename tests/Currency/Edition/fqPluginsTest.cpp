// The edition's plug-ins: the credentials file (only its owner's, its lines and their forms),
// the identifiers and secrets of both environments and both forms, the JSON the plug-ins are
// handed, and the packages the manager knows.

#include "Currency/fqPlugins.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// This is 32 letters and digits, the exact length ClientSecret must have. The refused contents
// further down spell the same text out with one character cut, added or replaced, and the
// no-quoting check searches for its first sixteen characters, so a change here has to be made in
// those places too.
const char kSecret[] = "A1h4H9d4J4r8R6v9R9y0T2s2Z0k9N5j3";
const char kTestSecret[] = "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ";
const char kGuid[] = "{0123ABCD-4567-89AB-CDEF-0123456789AB}";

// The mode is set by chmod after the file is closed, because the mode of a newly created file
// depends on the process's umask. Callers give each case its own file name, so a file already set
// to 0400 is never opened for writing again. The checks are EXPECT, since ASSERT cannot be used in
// a function that returns a value.
QString Write(const tt_test::TempFolder& folder, const char* name, const QByteArray& content,
              mode_t mode) {
  QString path = QString::fromStdString(folder.File(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  EXPECT_EQ(::chmod(path.toLocal8Bit().constData(), mode), 0);
  return path;
}

// The refusal's text; empty when the bytes are read.
QString Refusal(const QByteArray& bytes) {
  try {
    ParsePluginCredentials(bytes, Q("\"test\""));
  } catch (const Exception& error) {
    return error.Message();
  }
  // An empty text contains none of the expected reasons, so content that is wrongly accepted fails
  // its case instead of passing unnoticed.
  return {};
}

TEST(PluginCredentials, TheFileIsReadOnlyWhenNobodyElseMayReadOrChangeIt) {
  tt_test::TempFolder folder("plugin-credentials");
  const QByteArray content = QByteArray("ClientSecret=") + kSecret + "\n";
  struct TCase {
    const char* Name;
    mode_t Mode;
    bool Read;
  };
  // The owner must be the sole reader and writer. 0644 lets others read, 0660 opens the file to
  // the group, and 0602 lets others write without reading, so each kind of foreign access is
  // refused by itself.
  for (const TCase& c :
       {TCase{"0600", 0600, true}, TCase{"0400", 0400, true}, TCase{"0644", 0644, false},
        TCase{"0660", 0660, false}, TCase{"0602", 0602, false}}) {
    SCOPED_TRACE(c.Name);
    const QString path = Write(folder, c.Name, content, c.Mode);
    try {
      const TPluginCredentials read = ReadPluginCredentials(path);
      // This is reached only when the call returned, so a wrongly accepted mode fails here and a
      // wrongly refused one fails at the first check of the catch block.
      EXPECT_TRUE(c.Read);
      EXPECT_EQ(read.ClientSecret, Q(kSecret));
    } catch (const Exception& error) {
      EXPECT_FALSE(c.Read);
      EXPECT_TRUE(error.Message().contains(Q("0600 or 0400"))) << error.Message().toStdString();
      EXPECT_FALSE(error.Message().contains(Q(kSecret)));
    }
  }
  // Neither a link to a good file nor a missing one.
  const QString good = Write(folder, "good", content, 0600);
  // The link's target has mode 0600 and the right content, so it is being a link that gets this
  // path refused, not what it leads to.
  const QString link = QString::fromStdString(folder.File("link"));
  ASSERT_TRUE(QFile::link(good, link));
  EXPECT_THROW(ReadPluginCredentials(link), Exception);
  EXPECT_THROW(ReadPluginCredentials(QString::fromStdString(folder.File("none"))), Exception);
  EXPECT_EQ(PluginCredentialsFile(Q("/home/u/.config/tt")),
            Q("/home/u/.config/tt/PluginCredentials.ini"));
}

TEST(PluginCredentials, TheLinesAndTheirForms) {
  // One content covers what the parser must skip or trim: a UTF-8 byte order mark, both comment
  // signs, an empty line, CRLF beside plain LF, and spaces around the name and the value. The two
  // CA values also show that a GUID is taken with or without braces and in either letter case, and
  // is kept as written.
  const QByteArray good = QByteArray("\xEF\xBB\xBF# the installation's plug-in credentials\r\n"
                                     "\r\n"
                                     "; the test environment\r\n"
                                     "  TestClientSecret =  ") +
                          kTestSecret + "  \r\nClientSecret=" + kSecret + "\nCAClientID=" + kGuid +
                          "\nCAClientSecret=01234567-89ab-cdef-0123-456789abcdef\n";
  const TPluginCredentials read = ParsePluginCredentials(good, Q("\"test\""));
  EXPECT_EQ(read.ClientSecret, Q(kSecret));
  EXPECT_EQ(read.TestClientSecret, Q(kTestSecret));
  EXPECT_EQ(read.CAClientID, Q(kGuid));
  EXPECT_EQ(read.CAClientSecret, Q("01234567-89ab-cdef-0123-456789abcdef"));
  // A name the file leaves out is no error; its field just stays empty.
  EXPECT_TRUE(read.TestCAClientID.isEmpty());

  struct TCase {
    const char* Content;
    const char* Reason;
  };
  const TCase refused[] = {
      {"ClientSecret", "has no \"Name=Value\" at line 1"},
      {"=A1h4H9d4J4r8R6v9R9y0T2s2Z0k9N5j3", "has no \"Name=Value\" at line 1"},
      {"\nClientSecre=A1h4H9d4J4r8R6v9R9y0T2s2Z0k9N5j3", "has an unknown name at line 2"},
      {"ClewcwCsjknn=H6p9T0c4S4h6L6w7S0g1V8h3A6r0Z8j6\nClientSecret="
       "A1h4H9d4J4r8R6v9R9y0T2s2Z0k9N5j3",
       "names ClientSecret twice (line 2)"},
      {"ClewcwCsjknn=H6p9T0c4S4h6L6w7S0g1V8h3A6r0Z8j",
       "has a value of ClientSecret that is not 32 letters and digits (line 1)"},
      {"ClufurHomakf=S3r6P7w8N5a2D5c8P3v1C0z9F0m5F0s7a",
       "has a value of ClientSecret that is not 32 letters and digits (line 1)"},
      {"ClewcwCsjknn=H6p9T0c4S4h6L6w7S0g1V8h3A6r0Z8j\"", "not 32 letters and digits"},
      {"CAClientID=0123ABCD-4567-89AB-CDEF-0123456789A", "CAClientID that is not in GUID form"},
      {"CAClientSecret={0123ABCD-4567-89AB-CDEF-0123456789AB", "not in GUID form"},
      {"ClewcwCsjknn=H6p9T0c4S4h6L6w7S0g1V8h3A6r0Z8j\xFF", "is not UTF-8 text"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Content);
    const QString reason = Refusal(QByteArray(c.Content));
    EXPECT_TRUE(reason.contains(Q(c.Reason))) << reason.toStdString();
    // The value is never quoted back.
    EXPECT_FALSE(reason.contains(Q("A1b2C3d4E5f6G7h8"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(Q("0123ABCD"))) << reason.toStdString();
  }
}

TEST(PluginCredentials, EachEnvironmentAndFormSignsOnWithItsOwnValues) {
  // The six fields get six different values, so a mix-up of environment or form shows in the
  // comparisons below.
  TPluginCredentials c;
  c.ClientSecret = Q(kSecret);
  c.TestClientSecret = Q(kTestSecret);
  c.CAClientID = Q("{11111111-1111-1111-1111-111111111111}");
  c.CAClientSecret = Q("22222222-2222-2222-2222-222222222222");
  c.TestCAClientID = Q("33333333-3333-3333-3333-333333333333");
  c.TestCAClientSecret = Q("44444444-4444-4444-4444-444444444444");
  struct TCase {
    bool Test, CA;
    const char* ID;
    const QString* Secret;
  };
  // Without CA the client ID is a fixed name for each environment and only the secret comes from
  // the credentials. With CA both come from them, and the ID keeps its braces when it has them.
  // Secret points into c, which outlives the table.
  const TCase cases[] = {
      {false, false, "terminal_ulso_fx", &c.ClientSecret},
      {true, false, "ulso_fx", &c.TestClientSecret},
      {false, true, "{11111111-1111-1111-1111-111111111111}", &c.CAClientSecret},
      {true, true, "33333333-3333-3333-3333-333333333333", &c.TestCAClientSecret},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(std::string(t.ID));
    const TVqeFeatureFlag flag(c, t.Test, t.CA);
    EXPECT_EQ(flag.ClientID(), Q(t.ID));
    EXPECT_EQ(flag.ClientSecret(), *t.Secret);
    const std::vector<TPluginSetupEntry> setups = PluginSetups(flag);
    // The entries are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0].Plugin, Q("VqePlugin"));
    EXPECT_EQ(setups[1].Plugin, Q("ChatPlugin"));
    for (const TPluginSetupEntry& setup : setups) {
      // Text that is not valid JSON gives an empty object, so a malformed Params fails the value
      // checks below.
      const QJsonObject object = QJsonDocument::fromJson(setup.Params.toUtf8()).object();
      EXPECT_EQ(object.value(Q("ClientID")).toString(), Q(t.ID));
      EXPECT_EQ(object.value(Q("ClientSecret")).toString(), *t.Secret);
      // The three members are ClientID, ClientSecret and GrantType; only the last differs between
      // the two plug-ins.
      EXPECT_EQ(object.size(), 3) << "no user password goes with it";
    }
    EXPECT_EQ(QJsonDocument::fromJson(setups[0].Params.toUtf8()).object().value(Q("GrantType")),
              Q("client_credentials"));
    EXPECT_EQ(QJsonDocument::fromJson(setups[1].Params.toUtf8()).object().value(Q("GrantType")),
              Q("password"));
  }
  // The switch needs a leading "-" or "/", is matched without regard to case, and is not looked
  // for in the first element.
  const QStringList plain{Q("tradeterm"), Q("-nss")};
  EXPECT_FALSE(TVqeFeatureFlag::CAFromCommandLine(plain));
  EXPECT_TRUE(TVqeFeatureFlag::CAFromCommandLine({Q("tradeterm"), Q("-VqeCA")}));
  EXPECT_TRUE(TVqeFeatureFlag::CAFromCommandLine({Q("tradeterm"), Q("/vqeca")}));
  EXPECT_FALSE(TVqeFeatureFlag::CAFromCommandLine({Q("-VqeCA")})) << "the program's name";
  EXPECT_FALSE(TVqeFeatureFlag::CAFromCommandLine({Q("tradeterm"), Q("VqeCA")}));
}

TEST(PluginCredentials, TheFragmentEscapesWhatJsonNeeds) {
  // The quote, the backslash, the line break and the control character must be escaped in a JSON
  // string; the accented letter has to come through the UTF-8 conversion unchanged.
  const QString awkward = Q("a\"b\\c\nd\u0001é");
  // Pasted in unescaped, this secret would end its own string and start a fourth member "y". The
  // count of three at the end rules that out.
  const QString fragment = PluginCredentialsFragment(Q("password"), awkward, Q("x\",\"y\":\"z"));
  const QJsonDocument document = QJsonDocument::fromJson(fragment.toUtf8());
  ASSERT_TRUE(document.isObject()) << fragment.toStdString();
  EXPECT_EQ(document.object().value(Q("ClientID")).toString(), awkward);
  EXPECT_EQ(document.object().value(Q("ClientSecret")).toString(), Q("x\",\"y\":\"z"));
  EXPECT_EQ(document.object().size(), 3);
}

TEST(GvPluginManager, KnowsTheEditionsPackagesAndReadsNoCredentialsWithoutPlugins) {
  // The known packages are kept for the whole process, not for one manager. Clearing them first
  // keeps another test's entries from satisfying the checks below, and clearing them at the end
  // leaves none to later tests.
  TPluginManager::ClearKnownPlugins();
  tt_test::TempFolder folder("plugin-manager");
  // A credentials file others may read: no plug-in needs it, so nothing is refused.
  const QString loose =
      Write(folder, "PluginCredentials.ini", QByteArray("ClientSecret=") + kSecret, 0644);
  auto manager = TPluginManager::Create<TGvPluginManager>(
      nullptr, QString::fromStdString(folder.Path()), loose, QStringList{Q("tradeterm")}, false);
  // Nothing here registers these names, so it is creating the manager that makes them known. No
  // package file lies in the folder, hence the plug-in count of 0.
  for (const char* package : {"zoRFS.bpl", "zoAlgo.bpl", "zoVqe.bpl", "zoQmvA.bpl", "zoChat.bpl"})
    EXPECT_TRUE(TPluginManager::IsKnownPlugin(Q(package))) << package;
  EXPECT_FALSE(TPluginManager::IsKnownPlugin(Q("zoOther.bpl")));
  EXPECT_EQ(manager->PluginCount(), 0);
  TPluginManager::ClearKnownPlugins();
}

// A plug-in that signs on, as a package would register it.
class TVqePlugin : public TPlugin {};

// The manager with the errors it shows kept, and its setup run over plug-ins registered here.
class TShownErrors : public TGvPluginManager {
 public:
  using TGvPluginManager::TGvPluginManager;
  // The plug-in has to be registered before the setup runs, as the setup works on those already
  // registered.
  void SetupWith(TPlugin* plugin) {
    Register(plugin);
    SetupPlugins();
  }
  QStringList errors;

 protected:
  // Messages are kept as "class:message" in the order they come, so a test can count them and
  // search their text.
  void ShowError(const QString& className, const QString& message) override {
    errors << className + u':' + message;
  }
};

TEST(GvPluginManager, APluginThatSignsOnReadsTheFileAndARefusalShowsNoSecret) {
  tt_test::TempFolder folder("plugin-setup");
  const QByteArray content = QByteArray("ClientSecret=") + kSecret;
  struct TCase {
    const char* Name;
    mode_t Mode;
    const char* Error;
  };
  for (const TCase& c : {TCase{"loose", 0644, "may be read or changed by others"},
                         // Read: the setup goes to the plug-in, which here has no package.
                         TCase{"own", 0600, "is not a valid plugin"}}) {
    SCOPED_TRACE(c.Name);
    const QString path = Write(folder, c.Name, content, c.Mode);
    // Each case gets a new manager, so the first case's error is not counted in the second.
    TShownErrors manager(nullptr, QString::fromStdString(folder.Path()), path,
                         QStringList{Q("tradeterm")}, false);
    manager.SetupWith(new TVqePlugin);
    // Exactly one error is expected in both cases, and the next checks read errors[0], so an empty
    // list must stop the test here.
    ASSERT_EQ(manager.errors.size(), 1) << manager.errors.join(u'\n').toStdString();
    EXPECT_TRUE(manager.errors[0].contains(Q(c.Error))) << manager.errors[0].toStdString();
    EXPECT_FALSE(manager.errors[0].contains(Q(kSecret)));
  }
}

} // namespace
