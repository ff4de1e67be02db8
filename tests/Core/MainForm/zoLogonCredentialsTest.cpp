// The credentials file of a main window without its logon dialog: the file checks on real
// files in a temporary folder (modes, a folder, links, a FIFO, another owner, a missing file,
// the size limit) and the line rules as a table, with no message ever showing the password.

#include "Core/MainForm/zoLogonCredentials.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr char kGood[] = "user=MU0001\npassword=demo1\nprofile=Local\n";
// The literal holds a NUL inside the password, so anything that takes it as a C string stops after
// "de". Its user passes sizeof minus one to keep the rest and leave out the closing NUL.
constexpr char kWithNul[] = "user=MU0001\npassword=de\0mo1\n";

// The temporary stream is closed at the end of its statement, so the text is written before the
// mode changes. Setting the mode afterwards allows files the owner may not write or read, and
// chmod, unlike creation, is not subject to the umask.
void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The message of the exception ReadLogonCredentials raises; empty when it reads.
QString ReadError(const std::string& path) {
  // Only the library's Exception is turned into text; any other type leaves this function and
  // fails the test.
  try {
    ReadLogonCredentials(Q(path));
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

} // namespace

TEST(LogonCredentials, FileChecks) {
  tt_test::TempFolder folder("credentials");
  const std::string good = folder.File("good");
  WriteFile(good, kGood, 0600);
  struct Case {
    const char* what;
    // A function rather than a path, so that each file is made when its row runs. The lambdas
    // refer to folder and good, which live until the end of the test.
    std::function<std::string()> make; // the path to read
    const char* error;                 // empty: read
  };
  const Case cases[] = {
      {"mode 0600", [&] { return std::string(good); }, ""},
      {"mode 0400",
       [&] {
         WriteFile(folder.File("ro"), kGood, 0400);
         return folder.File("ro");
       },
       ""},
      {"mode 0644",
       [&] {
         WriteFile(folder.File("644"), kGood, 0644);
         return folder.File("644");
       },
       "may be read or changed by others"},
      {"mode 0620 (group may write)",
       [&] {
         WriteFile(folder.File("620"), kGood, 0620);
         return folder.File("620");
       },
       "may be read or changed by others"},
      {"mode 0602 (others may write)",
       [&] {
         WriteFile(folder.File("602"), kGood, 0602);
         return folder.File("602");
       },
       "may be read or changed by others"},
      {"mode 0200 (owner cannot read)",
       [&] {
         // No group or other bit is set here, so the complaint must be about the owner's missing
         // read bit. It has to come from the mode itself, since a superuser could open the file
         // anyway.
         WriteFile(folder.File("200"), kGood, 0200);
         return folder.File("200");
       },
       "not readable by its owner"},
      {"a folder",
       [&] {
         ::mkdir(folder.File("dir").c_str(), 0700);
         return folder.File("dir");
       },
       "is not a regular file"},
      {"a FIFO",
       [&] {
         ::mkfifo(folder.File("fifo").c_str(), 0600);
         // Opening a FIFO for reading normally waits for a writer, and there is none here. The row
         // therefore also shows that the check does not hang.
         return folder.File("fifo");
       },
       "is not a regular file"},
      {"a link to a 0600 file",
       [&] {
         ::symlink(good.c_str(), folder.File("link").c_str());
         // The target is the good file with mode 0600, so the link itself is the one thing left to
         // refuse.
         return folder.File("link");
       },
       "is a symbolic link"},
      {"a missing file", [&] { return folder.File("missing"); }, "does not exist"},
      {"longer than the limit",
       [&] {
         // The text begins with valid lines and the excess is a comment line, so nothing but the
         // size can be the cause of the error.
         WriteFile(folder.File("long"),
                   std::string(kGood) + "# " + std::string(kMaxCredentialsFileSize, 'x') + "\n",
                   0600);
         return folder.File("long");
       },
       "is longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    const QString error = ReadError(path);
    if (*c.error == 0) {
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      continue;
    }
    // Each refusal must name its reason and the path, but never the password, which every file
    // written here contains.
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    EXPECT_TRUE(error.contains(Q(path))) << error.toStdString();
    EXPECT_FALSE(error.contains(u"demo1"));
  }
  const TConnectLogon logon = ReadLogonCredentials(Q(good));
  EXPECT_EQ(logon.User, u"MU0001");
  EXPECT_EQ(logon.Password, u"demo1");
  EXPECT_EQ(logon.Profile, u"Local");
  // An empty path raises as well instead of giving an empty logon.
  EXPECT_THROW(ReadLogonCredentials(QString()), Exception);
}

// Only a superuser can give a file to someone else.
TEST(LogonCredentials, AnotherUsersFileIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs to give a file to another user";
  tt_test::TempFolder folder("credentials");
  const std::string path = folder.File("theirs");
  WriteFile(path, kGood, 0600);
  // The mode stays at 0600, so ownership alone decides. The refusal must come even though the test
  // runs as a superuser, who could read the file.
  ASSERT_EQ(::chown(path.c_str(), 1, 1), 0);
  EXPECT_TRUE(ReadError(path).contains(u"belongs to another user"));
}

TEST(LogonCredentials, Lines) {
  // The text is a std::string because one row contains a NUL. The defaults let the failing rows
  // leave out the values, which are not looked at for them.
  struct Case {
    const char* what;
    std::string text;
    const char* error; // empty: parsed
    const char* user = "";
    const char* password = "";
    const char* profile = "";
  };
  // Names ignore case and surrounding blanks, while a value is taken as it stands after the first
  // equals sign: "password= a=b c " gives " a=b c ". A carriage return is accepted as part of a
  // line end, but not in the middle of a line. Lines count from 1, and the last one needs no line
  // end.
  const Case cases[] = {
      {"three lines", kGood, "", "MU0001", "demo1", "Local"},
      {"CRLF line ends, comments, blank lines, no profile",
       "# demo\r\n\r\n  \t\r\n  # indented comment\r\nUSER =MU0002\r\nPassword=p\r\n", "", "MU0002",
       "p", ""},
      {"a value keeps its blanks and later equals signs",
       "user=MU0001\npassword= a=b c \nprofile=Bridge 1", "", "MU0001", " a=b c ", "Bridge 1"},
      {"an empty password", "user=MU0001\npassword=\n", "", "MU0001", "", ""},
      {"UTF-8 values", "user=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\npassword=\xC3\xA9t\xC3\xA9\n", "",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xC3\xA9t\xC3\xA9", ""},
      {"no user", "password=demo1\n", "gives no \"user\""},
      {"no password", "user=MU0001\n", "gives no \"password\""},
      {"an empty file", "", "gives no \"user\""},
      {"a line without =", "user=MU0001\ndemo1\npassword=demo1\n", "line 2 has no \"=\""},
      {"an unknown name", "user=MU0001\npasword=demo1\n", "line 2 has an unknown name"},
      {"a repeated name", "user=MU0001\npassword=demo1\npassword=demo1\n",
       "line 3 repeats \"password\""},
      {"a NUL in the password", std::string(kWithNul, sizeof kWithNul - 1),
       "line 2 holds a NUL character"},
      {"a lone CR", "user=MU0001\npassword=demo1\rprofile=X\n", "line 2 holds a carriage return"},
      {"not UTF-8", "user=MU0001\npassword=demo1\xFF\n", "line 2 is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The length is passed explicitly; without it the text would end at the NUL and the row for it
    // would test something else.
    const QByteArray text(c.text.data(), qsizetype(c.text.size()));
    if (*c.error != 0) {
      try {
        ParseLogonCredentials(text, QStringLiteral("creds"));
        ADD_FAILURE() << "parsed";
      } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.error)))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"\"creds\""));
        // A line without an equals sign may be a password typed on its own, so messages give the
        // line number and do not quote the line.
        EXPECT_FALSE(e.Message().contains(u"demo1")) << e.Message().toStdString();
        // Looks for the part of the password behind the NUL, which the check for the whole
        // password would miss.
        EXPECT_FALSE(e.Message().contains(u"mo1")) << e.Message().toStdString();
      }
      continue;
    }
    const TConnectLogon logon = ParseLogonCredentials(text, QStringLiteral("creds"));
    EXPECT_EQ(logon.User, QString::fromUtf8(c.user));
    EXPECT_EQ(logon.Password, QString::fromUtf8(c.password));
    EXPECT_EQ(logon.Profile, QString::fromUtf8(c.profile));
  }
}
