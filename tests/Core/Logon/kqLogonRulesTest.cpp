/*
 * Checks the logon rules without a dialog: how the command line is read, where the password comes
 * from, and which user IDs and folders are accepted. ReadValueSwitches turns the arguments into
 * switches, and ResolvePassword picks a source from them, here one that merely records the
 * request. The readers behind those sources are tested apart, on real files and pipes. The folder
 * rules run on temporary folders with real links, because the kind of a file matters as much as
 * its name.
 */
#include "Core/Logon/kqLogonRules.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/zoLogonCredentials.h"
#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tt_test::TempFolder;

namespace {

// Puts the program's name first, as in a real command line; reading starts after it.
QStringList Args(std::initializer_list<const char*> items) {
  QStringList list{QStringLiteral("tradeterm")};
  for (const char* item : items)
    list << QString::fromUtf8(item);
  return list;
}

void WriteFile(const std::string& path, const char* text, mode_t mode) {
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs(text, file);
  fclose(file);
  // The mode is set after writing and through chmod, so the umask cannot alter it and a read-only
  // file such as 0400 can still be filled.
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Sources that record what was asked of them.
struct Recorded {
  QStringList Asked;
  QStringList Warnings;
  // The functions refer to this object, so it must stay alive and in place while the sources are
  // in use.
  TPasswordSources Sources() {
    TPasswordSources sources;
    sources.StandardInput = [this] {
      Asked << QStringLiteral("stdin");
      return QStringLiteral("from-stdin");
    };
    sources.File = [this](const QString& name) {
      Asked << u'@' + name;
      return QStringLiteral("from-file");
    };
    sources.Warn = [this](const QString& text) { Warnings << text; };
    return sources;
  }
};

} // namespace

TEST(LogonCommandLine, ValueAndPresenceSwitches) {
  struct Case {
    const char* name;
    QStringList args;
    bool userGiven;
    const char* user;
    bool passwordGiven;
    const char* password;
    bool quoted;
    const char* config;
  };
  // A value is also examined as a switch in its turn: in "-user -config P" the user is "-config"
  // and the configuration is still "P". Quotes are removed and a doubled quote stands for one, so
  // 'it''s' gives it's. Text after the closing quote is cut, and a quote left open runs to the
  // end.
  const Case cases[] = {
      {"prefix / and upper case", Args({"/USER", "mu0001", "-Password", "x"}), true, "mu0001", true,
       "x", false, ""},
      {"a switch in the last position has no value", Args({"-user", "A", "-password"}), true, "A",
       false, "", false, ""},
      {"the value is examined in turn", Args({"-user", "-config", "P"}), true, "-config", false, "",
       false, "P"},
      {"single quotes with a doubled quote", Args({"-user", "A", "-password", "'it''s'"}), true,
       "A", true, "it's", true, ""},
      {"double quotes, cut at the closing one", Args({"-password", "\"a b\"c"}), false, "", true,
       "a b", true, ""},
      {"a quote without its end", Args({"-password", "'open"}), false, "", true, "open", true, ""},
      {"config in another case", Args({"-CONFIG", "local"}), false, "", false, "", false, "local"},
      {"nothing", Args({}), false, "", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLogonValueSwitches switches = ReadValueSwitches(c.args);
    EXPECT_EQ(switches.UserGiven, c.userGiven);
    EXPECT_EQ(switches.User, QString::fromUtf8(c.user));
    EXPECT_EQ(switches.PasswordGiven, c.passwordGiven);
    EXPECT_EQ(switches.Password, QString::fromUtf8(c.password));
    EXPECT_EQ(switches.PasswordQuoted, c.quoted);
    EXPECT_EQ(switches.Config, QString::fromUtf8(c.config));
  }
  // Presence switches take "-" only.
  EXPECT_TRUE(HasPresenceSwitch(Args({"-LOGGING"}), u"logging"));
  EXPECT_FALSE(HasPresenceSwitch(Args({"/logging"}), u"logging"));
  EXPECT_TRUE(HasPresenceSwitch(Args({"-user", "A", "-maxorders"}), u"maxorders"));
  // The first item is the program's name, so a switch in that place does not count.
  EXPECT_FALSE(HasPresenceSwitch({QStringLiteral("-logging")}, u"logging"));
}

TEST(LogonCommandLine, PasswordSources) {
  struct Case {
    const char* name;
    QStringList args;
    const char* result;
    const char* asked;
    bool warned;
  };
  // "-" and "@" choose a source only when unquoted; in quotes they are the password itself. A
  // password standing in the command line is accepted with a warning, while the two other sources
  // give none.
  const Case cases[] = {
      {"standard input", Args({"-password", "-"}), "from-stdin", "stdin", false},
      {"a file", Args({"-password", "@/run/pw"}), "from-file", "@/run/pw", false},
      {"a plain password", Args({"-password", "demo1"}), "demo1", "", true},
      {"a quoted @ is the password itself", Args({"-password", "'@x'"}), "@x", "", true},
      {"a quoted - is the password itself", Args({"-password", "\"-\""}), "-", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded recorded;
    EXPECT_EQ(ResolvePassword(ReadValueSwitches(c.args), recorded.Sources()),
              QString::fromUtf8(c.result));
    EXPECT_EQ(recorded.Asked.join(u','), QString::fromUtf8(c.asked));
    // Stops the test on a wrong count, because the first warning is read by index next.
    ASSERT_EQ(recorded.Warnings.size(), c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_TRUE(recorded.Warnings[0].contains(QStringLiteral("-password -")));
      EXPECT_TRUE(recorded.Warnings[0].contains(QStringLiteral("-password @FILE")));
      // The warning never repeats the password.
      EXPECT_FALSE(recorded.Warnings[0].contains(QStringLiteral("demo1")));
    }
  }
}

TEST(LogonCommandLine, PasswordFileChecks) {
  TempFolder folder("logon-password-file");
  const std::string good = folder.File("good");
  const std::string open = folder.File("open");
  const std::string group = folder.File("group");
  const std::string link = folder.File("link");
  const std::string crlf = folder.File("crlf");
  const std::string nul = folder.File("nul");
  // The password is the first line; the second must be ignored.
  WriteFile(good, "s3cret\nsecond line\n", 0600);
  WriteFile(open, "s3cret\n", 0644);
  WriteFile(group, "s3cret\n", 0640);
  // Mode 0400 is private enough, as the owner alone can read the file. The line ends with CR and
  // LF, and neither may become part of the password.
  WriteFile(crlf, "s3cret\r\n", 0400);
  // The link points to the good file, so a refusal can only be about the link itself and not about
  // what it leads to.
  ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
  {
    const int fd = ::open(nul.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Written by length, because fputs would stop at the NUL. The five bytes are "ab", the NUL,
    // "c" and the newline.
    ASSERT_EQ(::write(fd, "ab\0c\n", 5), 5);
    ::close(fd);
  }
  EXPECT_EQ(ReadPasswordFile(QString::fromStdString(good)), QStringLiteral("s3cret"));
  EXPECT_EQ(ReadPasswordFile(QString::fromStdString(crlf)), QStringLiteral("s3cret"));
  struct Refusal {
    std::string path;
    const char* reason;
  };
  const Refusal refusals[] = {
      {open, "may be read or changed by others"},
      {group, "may be read or changed by others"},
      {link, "is a symbolic link"},
      {nul, "holds a NUL character"},
      {folder.File("missing"), "does not exist"},
      {folder.Path(), "is not a regular file"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    try {
      ReadPasswordFile(QString::fromStdString(r.path));
      // Records the failure without leaving the test, so the remaining paths are still tried. Each
      // refusal must name its reason and must not quote the password.
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.reason))) << e.Message().toStdString();
      EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret")));
    }
  }
}

// "-": the first line of a pipe, and what follows stays unread for the next reader.
TEST(LogonCommandLine, PasswordFromAPipe) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  // Thirteen bytes: eight for "pipe-pw" with its newline and five for "rest" with its own.
  ASSERT_EQ(::write(pipe[1], "pipe-pw\nrest\n", 13), 13);
  ::close(pipe[1]);
  EXPECT_EQ(ReadPasswordLine(pipe[0]), QStringLiteral("pipe-pw"));
  char rest[8] = {};
  // A pipe cannot be rewound, so the reader must not take anything beyond the first newline.
  // Finding "rest" here proves that it did not.
  EXPECT_EQ(::read(pipe[0], rest, 4), 4);
  EXPECT_EQ(std::string(rest, 4), "rest");
  ::close(pipe[0]);

  ASSERT_EQ(::pipe(pipe), 0);
  // Ten characters over the limit and no newline, so the reader has to give up on length instead
  // of returning a shortened password.
  const std::string longLine(kMaxPasswordSourceSize + 10, 'x');
  // Written from a second thread, since a pipe holds a limited amount and a write beyond it blocks
  // until someone reads.
  std::thread writer([&] {
    (void)::write(pipe[1], longLine.data(), longLine.size());
    ::close(pipe[1]);
  });
  EXPECT_THROW(ReadPasswordLine(pipe[0]), Exception);
  // The writer is joined before the reading end is closed; writing to a pipe without a reader
  // would raise SIGPIPE and end the process.
  writer.join();
  ::close(pipe[0]);
}

TEST(LogonRules, UserIDs) {
  struct Case {
    const char* text;
    const char* valid;
  };
  // An accepted ID comes back in upper case and a refused one as an empty string. Twelve
  // characters pass and thirteen do not; spaces, path characters and letters outside the Latin
  // ones are refused.
  const Case cases[] = {{"mu0001", "MU0001"},
                        {"A_1", "A_1"},
                        {"", ""},
                        {"ABCDEFGHIJKLM", ""},
                        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
                        {"A B", ""},
                        {"../x", ""},
                        {"ПОЛ", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ValidUserID(QString::fromUtf8(c.text)), QString::fromUtf8(c.valid));
  }
}

TEST(LogonRules, UserFoldersOfTheProfile) {
  TempFolder root("logon-user-folders");
  const QDir profiles(QString::fromStdString(root.Path()));
  // "1ABC" starts with a digit, "ABCDEFGHIJKLM" is too long and "A-B" holds a refused character,
  // so these three are left out below.
  for (const char* name : {"MU0001", "mu0002", "_X", "1ABC", "ABCDEFGHIJKLM", "MU0003", "A-B"})
    ASSERT_TRUE(profiles.mkdir(QString::fromLatin1(name)));
  // A plain file and a link to a folder both carry valid names, so they test that the entry has to
  // be a real folder.
  QFile(profiles.filePath(QStringLiteral("FILE1"))).open(QIODevice::WriteOnly);
  ASSERT_EQ(::symlink(profiles.filePath(QStringLiteral("MU0001")).toLocal8Bit().constData(),
                      profiles.filePath(QStringLiteral("LINKED")).toLocal8Bit().constData()),
            0);
  TKQConnection everybody;
  // Names keep their own case and are sorted without regard to it: a case-sensitive order would
  // put "mu0002" after "MU0003".
  EXPECT_EQ(UserFolders(profiles.path(), &everybody),
            (QStringList{"_X", "MU0001", "mu0002", "MU0003"}));
  TKQConnection listed;
  listed.SetUser(QStringLiteral("MU0003"));
  // Being listed by the profile is not enough: "1ABC" has a folder and is listed, but still fails
  // the rule for IDs.
  listed.SetUser(QStringLiteral("1ABC"));
  EXPECT_EQ(UserFolders(profiles.path(), &listed), QStringList{QStringLiteral("MU0003")});
}

// The user's folder goes with everything in it; a link inside is removed, not followed.
TEST(LogonRules, DeleteUserFolderFollowsNoLink) {
  TempFolder root("logon-delete-user");
  TempFolder outside("logon-delete-outside");
  const QDir profiles(QString::fromStdString(root.Path()));
  ASSERT_TRUE(profiles.mkpath(QStringLiteral("MU0001/sub")));
  QFile(profiles.filePath(QStringLiteral("MU0001/sub/profile.xml"))).open(QIODevice::WriteOnly);
  const QString kept = QString::fromStdString(outside.File("kept"));
  QFile(kept).open(QIODevice::WriteOnly);
  // The link inside the user's folder leads to a folder outside it. A deletion that followed it
  // would remove "kept", which the last check looks for.
  ASSERT_EQ(::symlink(QString::fromStdString(outside.Path()).toLocal8Bit().constData(),
                      profiles.filePath(QStringLiteral("MU0001/out")).toLocal8Bit().constData()),
            0);
  // An ID that breaks the rule gives false, so a path such as "../x" cannot lead the deletion out
  // of the profiles folder.
  EXPECT_FALSE(DeleteUserFolder(profiles.path(), QStringLiteral("../x")));
  EXPECT_TRUE(DeleteUserFolder(profiles.path(), QStringLiteral("MU0001")));
  EXPECT_FALSE(QFileInfo::exists(profiles.filePath(QStringLiteral("MU0001"))));
  EXPECT_TRUE(QFileInfo::exists(kept));
}
