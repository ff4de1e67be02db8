// The updater: versions, targets, the signed list, the file tests, the check's dialogs, the
// install with the file list and a stub outside updater, and the elevation probe.

#include "Core/Updater/zoUpdateApp.h"
#include "tests/Core/Updater/UpdateFixture.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

using namespace tt_test;

namespace {

TEST(UpdaterVersions, CompareAsNumbersAndFormat) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {{"1.10", "1.9", 1},    {"2.0", "1.9.9.100", 1},
                        {"1.2", "1.2.0.0", 0}, {"1.2.3.4.5", "1.2.3.4", 0},
                        {"1.2x", "1.2", 0},    {"", "0.0.0.1", -1},
                        {"1.a", "1.0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int result = CompareVersions(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so CompareVersions may return a number of any size: a
    // result of 5 gives 1 - 0 = 1. Only the sign belongs to the contract.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
  EXPECT_EQ(FormatAppVersion("1.2.3.456"), "1.2.3  (build 456)");
  EXPECT_EQ(FormatAppVersion("1.2.0.0"), "1.2");
  EXPECT_EQ(FormatAppVersion("2.0"), "2.0");
  EXPECT_EQ(FormatAppVersion("1.2.0.7"), "1.2  (build 7)");
}

TEST(UpdaterTargets, OnlyPlainRelativePaths) {
  struct Case {
    QString target;
    QString result; // empty: refused
  };
  // A backslash counts as a separator: it becomes a slash inside a good path and is refused at the
  // start like a slash. Empty, "." and ".." parts are refused rather than resolved. Control
  // characters are refused too; a line break would matter most, as the install's file list holds
  // one target per line.
  const Case cases[] = {
      {"TarvoUpdater.exe", "TarvoUpdater.exe"},
      {"lng\\English.Core.lng", "lng/English.Core.lng"},
      {"a/b/c.bin", "a/b/c.bin"},
      {"/etc/passwd", ""},
      {"\\etc\\passwd", ""},
      {"../outside", ""},
      {"a/../../outside", ""},
      {"a/./b", ""},
      {"a//b", ""},
      {"a/", ""},
      {"", ""},
      {QString("a") + QChar(0) + "b", ""},
      {"a\nb", ""},
      {QString("a") + QChar(0x7F), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    // An empty expected result means that some EUpdateError must come. Its wording is left open
    // here; ListErrorsPropagate checks the text for "../x".
    if (c.result.isEmpty())
      EXPECT_NE(ErrorText<EUpdateError>([&] { CheckUpdateTarget(c.target); }), kNoError);
    else
      EXPECT_EQ(CheckUpdateTarget(c.target), c.result);
  }
}

// VerifyUpdateList answers with a text: empty when the signature holds, otherwise the reason. Each
// failing call below changes one input of the good call, so a failure points at that input.
TEST(UpdaterSignature, VerifiesOnlyWithTheSettingsKey) {
  UpdateSigner signer;
  UpdateSigner stranger;
  const QByteArray list = "<Update/>";
  const QByteArray signature = signer.Sign(list);
  EXPECT_EQ(VerifyUpdateList(list, signature, signer.PublicKeyHex()), "");
  EXPECT_EQ(VerifyUpdateList(list, signature, ""), "No update key is configured.");
  EXPECT_NE(VerifyUpdateList(list, signature, stranger.PublicKeyHex()), "");
  // One added space is enough to break the signature. It covers the bytes of the list as they
  // arrived, so the list must not be trimmed or reformatted before the check.
  EXPECT_NE(VerifyUpdateList(list + " ", signature, signer.PublicKeyHex()), "");
  EXPECT_NE(VerifyUpdateList(list, signature.left(63), signer.PublicKeyHex()), "");
  EXPECT_NE(VerifyUpdateList(list, signature, "abcd"), "");
  QByteArray flipped = signature;
  // XOR with 1 turns over the lowest bit, so the byte is sure to differ whatever value the
  // signature has there. Writing a fixed value could by chance leave it unchanged.
  flipped[5] = char(flipped[5] ^ 1);
  EXPECT_NE(VerifyUpdateList(list, flipped, signer.PublicKeyHex()), "");
}

// RunDownload transfers nothing. It counts the call and returns the result the test has set, so
// Downloads tells whether a check got as far as starting a download.
class FakeHost : public IUpdaterHost {
 public:
  int32_t DownloadResult = 1; // mrOk
  int Downloads = 0;
  // A vector and not a set: a session recorded twice would appear twice, which lets
  // ReminderRecordsTheSessionOnce notice it.
  std::vector<int> OffSessions;
  int32_t RunDownload(TTarvoUpdater& /*updater*/) override {
    ++Downloads;
    return DownloadResult;
  }
  bool IsReminderOff(int sessionId) override {
    return std::find(OffSessions.begin(), OffSessions.end(), sessionId) != OffSessions.end();
  }
  void SetReminderOff(int sessionId) override { OffSessions.push_back(sessionId); }
};

// The updaters made here get a null worker, so these tests cover decisions and installation but no
// transfer. They hold a pointer to fHost, which outlives them because they are locals of the test
// body.
class UpdaterTest : public ::testing::Test {
 protected:
  // Returns a new value on each call. A test can change its copy, for example the version or the
  // key, without touching another updater's settings.
  TUpdaterEnvironment Environment() {
    TUpdaterEnvironment environment;
    environment.ApplicationFolder = fFolders.App;
    environment.UpdateFolder = fFolders.Update;
    // The space in the program's name makes the restart line need quotes, which the install test
    // checks.
    environment.ExecutablePath = fFolders.App + "trade term";
    // The password comes in two forms, as a switch followed by its value and as "pwd=" with the
    // value attached. Both have to vanish from the restart line, while the arguments around them
    // must stay in order.
    environment.Arguments = {"-profile", "demo",       "-password", "s3cret",
                             "user=me",  "pwd=hidden", "-nooutdate"};
    environment.ProgramVersion = "1.0.0.1";
    environment.ApplicationTitle = "Trading terminal";
    environment.Language = "en";
    environment.PublicKey = fSigner.PublicKeyHex();
    return environment;
  }
  // The list is signed with fSigner, so it is accepted only when the environment carries that
  // signer's key, as the one from Environment() does.
  std::unique_ptr<TTarvoUpdater> Parsed(const UpdatePackage& package,
                                        TUpdaterEnvironment environment) {
    auto updater = std::make_unique<TTarvoUpdater>(nullptr, &fHost, std::move(environment));
    updater->ParseUpdateList(package.List, fSigner.Sign(package.List));
    return updater;
  }

  UpdateSigner fSigner;
  UpdateFolders fFolders;
  FakeHost fHost;
};

TEST_F(UpdaterTest, ReadsASignedListAndRefusesAnUnsignedOne) {
  // The third value of a member chooses whether it is compressed and the fourth marks it optional.
  // The first target is written with a backslash on purpose, see the lookup below.
  std::vector<Member> members = {{"bin\\a.bin", "alpha"}, {"b.txt", "bravo", false, true}};
  const UpdatePackage package = UpdatePackage::Build(
      members, "1.0.0.2", "1.0", "<DeleteFile Target=\"old.txt\"/><AddFile Skip=\"1\"/>");
  auto updater = Parsed(package, Environment());
  ASSERT_EQ(updater->RefusedReason(), "");
  EXPECT_FALSE(updater->Empty());
  EXPECT_EQ(updater->Version(), "1.0.0.2");
  EXPECT_EQ(updater->ArchiveSize(), uint32_t(package.Archive.size()));
  // Two members and the DeleteFile entry make three. The AddFile with Skip="1" is passed over
  // before its attributes are read, as it has no Target and still raises no error.
  ASSERT_EQ(updater->Files().Count(), 3);
  // The entry came in as "bin\a.bin". It is found under "BIN/A.bin" because separators are made
  // uniform and the lookup ignores case.
  const TUpdatedFile* a = updater->Files().Find("BIN/A.bin");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Size, 5u);
  EXPECT_EQ(a->CRC, Crc("alpha"));
  EXPECT_EQ(a->SHA256, Sha("alpha"));
  // 8 is the ZIP format's number for deflate; 0 would mean stored.
  EXPECT_EQ(a->Compression, 8);
  EXPECT_EQ(a->ZipOffset, members[0].Offset);
  EXPECT_EQ(a->DateTime, QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30), Qt::UTC));
  EXPECT_TRUE(updater->Files().Find("b.txt")->Optional);
  EXPECT_EQ(updater->Files().Find("old.txt")->Operation, uoDelete);

  // Not signed by the settings' key: nothing is read, and the check says why.
  TUpdaterEnvironment noKey = Environment();
  noKey.PublicKey.clear();
  TTarvoUpdater refused(nullptr, &fHost, noKey);
  refused.ParseUpdateList(package.List, fSigner.Sign(package.List));
  EXPECT_TRUE(refused.Empty());
  EXPECT_EQ(refused.Files().Count(), 0);
  EXPECT_EQ(refused.RefusedReason(), "No update key is configured.");
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, "could not be verified");
  // A refused list ends the check with 2 after one dialog, and the host is not asked to download.
  EXPECT_EQ(refused.CheckApplicationUptodate(), 2);
  EXPECT_EQ(fHost.Downloads, 0);
}

// A list that is signed but malformed throws out of ParseUpdateList. That differs from a bad
// signature, which throws nothing and is kept in RefusedReason.
TEST_F(UpdaterTest, ListErrorsPropagate) {
  const QString header = "<Header ZipSize=\"10\" ZipCRC=\"ab\"/>";
  const QString add = "<AddFile Target=\"%1\" Date=\"2026-01-02T03:04:05\" Size=\"1\" CRC=\"1\" "
                      "%2 ZipOffset=\"0\" ZipSize=\"1\" ZipMethod=\"0\"/>";
  // 64 hex digits are a well-formed SHA-256, so the cases that use it get past that attribute and
  // fail for their own reason.
  const QString sha = "SHA256=\"" + QString(64, u'a') + "\"";
  struct Case {
    QString package;
    const char* error;
  };
  // Targets "x" and "X" collide because names compare without case. In the last row the
  // replacement also matches the end of ZipSize="1", so both sizes become -1.
  const Case cases[] = {
      {add.arg("x", ""), "Required attribute \"SHA256\" is missing on \"AddFile\""},
      {add.arg("x", "SHA256=\"abc\""), "'abc' is not a valid SHA-256 value"},
      {add.arg("../x", sha), "Invalid target path \"../x\""},
      {add.arg("x", sha) + add.arg("X", sha), "String list does not allow duplicates"},
      {"<DeleteFile/>", "Required attribute \"Target\" is missing on \"DeleteFile\""},
      {add.arg("x", sha).replace("Size=\"1\"", "Size=\"-1\""), "'-1' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const QByteArray list =
        ("<Update>" + header + "<Package>" + c.package + "</Package></Update>").toUtf8();
    // A fresh updater for each case, so entries read before the error, such as "x" in the
    // duplicate case, cannot reach the next one.
    TTarvoUpdater updater(nullptr, &fHost, Environment());
    EXPECT_EQ(ErrorText([&] { updater.ParseUpdateList(list, fSigner.Sign(list)); }), c.error);
  }
  // Without a header the list stays empty.
  const QByteArray bare = "<Update><Package/></Update>";
  // Parsed without ErrorText, so an exception would fail the test: a missing header is not an
  // error.
  TTarvoUpdater updater(nullptr, &fHost, Environment());
  updater.ParseUpdateList(bare, fSigner.Sign(bare));
  EXPECT_TRUE(updater.Empty());
}

TEST_F(UpdaterTest, FileTestsDecideDownloadAndInstall) {
  std::vector<Member> members = {
      {"same.bin", "same"},                // installed already
      {"changed.bin", "new content"},      // differs: download
      {"fetched.bin", "fetched"},          // in the update folder already: install
      {"optional.bin", "opt", true, true}, // optional and absent: nothing
      {"planted.bin", "real"},             // the update folder's copy fails the SHA-256
  };
  // Both copies of "planted.bin" hold "real", which fits the entry's size and CRC. Only the
  // SHA-256 of the list differs, so neither the installed nor the fetched copy may count as the
  // right one.
  members[4].Sha256 = QString::fromLatin1(Sha("other").toHex());
  const UpdatePackage package = UpdatePackage::Build(members);
  // The folders are filled before Parsed, because the flags checked below are already settled when
  // parsing ends.
  UpdateFolders::Write(fFolders.App + "same.bin", "same");
  UpdateFolders::Write(fFolders.App + "changed.bin", "old content");
  UpdateFolders::Write(fFolders.Update + "fetched.bin", "fetched");
  UpdateFolders::Write(fFolders.App + "planted.bin", "real");
  UpdateFolders::Write(fFolders.Update + "planted.bin", "real");
  auto updater = Parsed(package, Environment());
  TUpdatedFiles& files = updater->Files();
  // The two flags together give three outcomes: Wanted means fetch it, Downloaded means a good
  // copy waits in the update folder, and neither means nothing is to be done.
  EXPECT_FALSE(files.Find("same.bin")->Wanted());
  EXPECT_FALSE(files.Find("same.bin")->Downloaded);
  EXPECT_TRUE(files.Find("changed.bin")->Wanted());
  EXPECT_FALSE(files.Find("fetched.bin")->Wanted());
  EXPECT_TRUE(files.Find("fetched.bin")->Downloaded);
  EXPECT_FALSE(files.Find("optional.bin")->Wanted());
  EXPECT_FALSE(files.Find("optional.bin")->Downloaded);
  EXPECT_TRUE(files.Find("planted.bin")->Wanted());

  // The download is offered for the wanted files; declining marks the program out of date.
  ScriptedTaskDialogs dialogs;
  // The wanted entries take far less than 1024 bytes, yet the text says 1 KB: the shown size does
  // not drop to zero for a small update.
  dialogs.Answer(mrOk, "Total update size is 1 KB.");
  EXPECT_EQ(updater->CheckApplicationUptodate(), 1);
  EXPECT_EQ(updater->Status(), usOutOfDate);
  // The sum uses the packed sizes, ZipSize, and takes in just the two wanted entries,
  // "changed.bin" and "planted.bin".
  EXPECT_EQ(updater->DownloadSize(), members[1].ZipSize + members[4].ZipSize);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].MainInstruction, "Download new version of Trading terminal?");
}

TEST_F(UpdaterTest, TooOldAndNoOutdate) {
  std::vector<Member> members;
  const UpdatePackage package = UpdatePackage::Build(members, "2.0.0.0", "2.0");
  TUpdaterEnvironment environment = Environment();
  environment.ProgramVersion = "1.9.9.100";
  auto updater = Parsed(package, environment);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrContinue, "Install at least version 2.0.");
  EXPECT_EQ(updater->CheckApplicationUptodate(), mrContinue);
  EXPECT_EQ(updater->Status(), usOutOfDate);

  // The same old version now passes with 1 and no dialog. The count of questions stays at the one
  // asked before.
  environment.NoOutdate = true;
  auto silent = Parsed(package, environment);
  EXPECT_EQ(silent->CheckApplicationUptodate(), 1);
  EXPECT_EQ(dialogs.Questions().size(), 1u);
}

TEST_F(UpdaterTest, ReminderRecordsTheSessionOnce) {
  std::vector<Member> members;
  const UpdatePackage package = UpdatePackage::Build(members, "2.0.0.0", "2.0");
  TUpdaterEnvironment environment = Environment();
  environment.ProgramVersion = "1.0";
  auto updater = Parsed(package, environment);
  ScriptedTaskDialogs dialogs;
  // The first answer fits any dialog, as it names no text; the second expects the reminder, and
  // its last argument ticks the check box that turns reminders off.
  dialogs.Answer(mrOk).Answer(mrOk, "Don't forget to update it", true);
  updater->CheckApplicationUptodate();
  updater->RemindAboutUpdate(false);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[1].CheckBox);
  EXPECT_TRUE(updater->ReminderOff());
  EXPECT_EQ(fHost.OffSessions, std::vector<int>({0}));
  updater->RemindAboutUpdate(false); // off: no dialog
  EXPECT_EQ(dialogs.Questions().size(), 2u);
}

#ifndef __SANITIZE_THREAD__
// A stub outside updater: it records its arguments. The file list is UTF-8 and private, and
// its restart line carries no password.
TEST_F(UpdaterTest, InstallWritesTheListAndStartsTheUpdaterWithoutAShell) {
  // The name holds a space and a letter outside ASCII, so it shows that the list's lines are UTF-8
  // and carry the target without quotes.
  std::vector<Member> members = {{"data/ä new.bin", "payload"}};
  const UpdatePackage package = UpdatePackage::Build(members);
  UpdateFolders::Write(fFolders.Update + "data/ä new.bin", "payload");
  const QString record = fFolders.Root.path() + "/args.txt";
  UpdateFolders::Write(
      fFolders.App + kUpdaterProgram,
      ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\n").toUtf8());
  // Write makes an ordinary file; without the execute bits the stub could not be started.
  chmod(QFile::encodeName(fFolders.App + kUpdaterProgram).constData(), 0755);
  TUpdaterEnvironment environment = Environment();
  // A value that is no plain language code. The stub must receive "en" in its place, as its
  // recorded arguments show.
  environment.Language = "ru; rm -rf /";
  auto updater = Parsed(package, environment);

  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrYes, "New version of application is already downloaded");
  dialogs.Answer(mrOk, "Update process will be launched now.");
  // 4 is the result when the outside updater was started, after both dialogs were confirmed in
  // this order.
  EXPECT_EQ(updater->CheckApplicationUptodate(), 4);

  const QString listPath = fFolders.Update + kUpdateFileList;
  const QString list = QString::fromUtf8(UpdateFolders::Read(listPath));
  // The first line restarts the program, quoted because of the space in its path. Of the seven
  // arguments four remain: "-password" goes together with its value "s3cret", and "pwd=hidden"
  // goes as one.
  EXPECT_EQ(list, "\"" + fFolders.App +
                      "trade term\" -profile demo user=me -nooutdate\n"
                      "U data/ä new.bin\n");
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(listPath).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  QElapsedTimer waited;
  waited.start();
  // The stub runs as a separate process, so its record may appear after the check has returned.
  // Polling gives it up to ten seconds.
  while (UpdateFolders::Read(record).isEmpty() && waited.elapsed() < 10000)
    QThread::msleep(20);
  EXPECT_EQ(QString::fromUtf8(UpdateFolders::Read(record)),
            listPath + "\n-lang\nen\n-nonelevated\n");
}
#endif

TEST_F(UpdaterTest, TheUpdaterAloneIsPutInPlaceWithoutStartingIt) {
  std::vector<Member> members = {{kUpdaterProgram, "#!/bin/sh\nexit 0\n"}};
  const UpdatePackage package = UpdatePackage::Build(members);
  UpdateFolders::Write(fFolders.App + kUpdaterProgram, "old updater");
  UpdateFolders::Write(fFolders.Update + kUpdaterProgram, members[0].Content);
  auto updater = Parsed(package, Environment());
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrYes, "already downloaded");
  // The updater is the only entry, so the check copies it into place and returns 1. No second
  // dialog is scripted and no file list is written, as there is nothing left for the outside
  // updater to do.
  EXPECT_EQ(updater->CheckApplicationUptodate(), 1);
  EXPECT_EQ(UpdateFolders::Read(fFolders.App + kUpdaterProgram), members[0].Content);
  EXPECT_FALSE(QFile::exists(fFolders.Update + kUpdateFileList));

  // A copy that no longer matches its entry does not replace the program.
  UpdateFolders::Write(fFolders.App + kUpdaterProgram, "old updater");
  // Parsed while the fetched copy is still good, so the entry counts as downloaded. This also
  // shows that the first install left the copy in the update folder.
  auto again = Parsed(package, Environment());
  dialogs.Answer(mrYes, "already downloaded");
  EXPECT_FALSE(again->Files().GetFile(0)->Modified());
  EXPECT_TRUE(again->Files().GetFile(0)->Downloaded);
  // Changed after parsing and of the same length, "exit 1" for "exit 0". The install must
  // therefore test the content again and not rely on the Downloaded flag or the size.
  UpdateFolders::Write(fFolders.Update + kUpdaterProgram, "#!/bin/sh\nexit 1\n");
  dialogs.Answer(mrOk, "updater component could not be installed");
  EXPECT_EQ(again->CheckApplicationUptodate(), 2);
  EXPECT_EQ(UpdateFolders::Read(fFolders.App + kUpdaterProgram), "old updater");
}

TEST_F(UpdaterTest, ProbeSeesAReadOnlyFolderWithoutRenamingAnything) {
  UpdateFolders::Write(fFolders.App + kUpdaterProgram, "updater");
  TTarvoUpdater updater(nullptr, &fHost, Environment());
  EXPECT_FALSE(updater.ProbeElevated());
  chmod(QFile::encodeName(fFolders.App).constData(), 0555);
  if (geteuid() != 0) {
    EXPECT_TRUE(updater.ProbeElevated());
  } else {
    // The superuser passes access(W_OK) everywhere; a folder where no file can be made is
    // still seen as one that needs the elevated updater.
    TUpdaterEnvironment procFolder = Environment();
    procFolder.ApplicationFolder = "/proc/self/";
    EXPECT_TRUE(TTarvoUpdater(nullptr, &fHost, procFolder).ProbeElevated());
  }
  // Entries of a folder without write permission cannot be removed, so the mode is put back before
  // the test ends.
  chmod(QFile::encodeName(fFolders.App).constData(), 0755);
  // Just the updater is left under its own name, so the probe neither renamed it nor left a trial
  // file behind.
  EXPECT_EQ(QDir(fFolders.App).entryList(QDir::Files), QStringList({kUpdaterProgram}));
}

} // namespace
