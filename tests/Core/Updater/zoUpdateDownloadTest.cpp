// The download over a fake worker that answers extended-data jobs from a ZIP archive the test
// builds, at most 10240 bytes a chunk with follow-up jobs as the worker makes them, and that
// spoils one chunk on request.

#include "Core/Updater/zoUpdateDownload.h"

#include "Base/TaskDialogs.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Updater/zoUpdateApp.h"
#include "tests/Core/Updater/UpdateFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <deque>
#include <functional>
#include <memory>

using namespace tt_test;

namespace {

// SetUp only fills fMembers. Each test calls Prepare itself, so it can first change the members,
// place files or links on disk, and then build the package from that state.
class UpdateDownloadTest : public ::testing::Test {
 protected:
  // A list of three files: one stored and large enough for several chunks, one deflated in
  // a sub-folder, and one already installed.
  void SetUp() override {
    QByteArray big;
    // 7919 leaves 15 when divided by 26, so the letters run a, p, e and so on, repeating after 26.
    // As 10240 is no multiple of 26, the chunks start with a, s and k, and chunks stored in the
    // wrong order would not compare equal.
    for (int i = 0; i < 30000; ++i)
      big += char('a' + (i * 7919) % 26);
    fMembers = {{"big.bin", big, false},
                {"lng/English.Core.lng", QByteArray(5000, 'x')},
                {"same.txt", "same"}};
    UpdateFolders::Write(fFolders.App + "same.txt", "same");
  }

  void Prepare() {
    const UpdatePackage package = UpdatePackage::Build(fMembers);
    fWorker.Archive = package.Archive;
    TUpdaterEnvironment environment;
    environment.ApplicationFolder = fFolders.App;
    environment.UpdateFolder = fFolders.Update;
    environment.PublicKey = fSigner.PublicKeyHex();
    environment.ProgramVersion = "1.0.0.1";
    // There is no host here: the tests drive TUpdateDownload directly and do not go through
    // RunDownload.
    fUpdater = std::make_unique<TTarvoUpdater>(&fWorker, nullptr, environment);
    fUpdater->ParseUpdateList(package.List, fSigner.Sign(package.List));
    ASSERT_EQ(fUpdater->RefusedReason(), "");
    ScriptedTaskDialogs offer;
    offer.Answer(mrOk); // "Don't Download": only the sizes are wanted here
    fUpdater->CheckApplicationUptodate();
    fDownload = std::make_unique<TUpdateDownload>(*fUpdater);
    // Results are collected and not overwritten, so a download that reported its end twice would
    // fail the comparisons with a single value.
    fDownload->OnFinished = [this](int32_t result) { fResults.push_back(result); };
  }

  // The order matters for destruction, which runs backwards: fDownload refers to the updater and
  // goes before it, and fUpdater holds a pointer to fWorker and goes before that.
  std::vector<Member> fMembers;
  UpdateSigner fSigner;
  UpdateFolders fFolders;
  FakeWorker fWorker;
  std::unique_ptr<TTarvoUpdater> fUpdater;
  std::unique_ptr<TUpdateDownload> fDownload;
  std::vector<int32_t> fResults;
};

TEST_F(UpdateDownloadTest, StoresEveryWantedFileInChunks) {
  Prepare();
  EXPECT_EQ(fUpdater->DownloadSize(), fMembers[0].ZipSize + fMembers[1].ZipSize);
  fDownload->Start();
  fWorker.Pump();
  EXPECT_EQ(fResults, std::vector<int32_t>({mrOk}));
  // The stored file splits into 10240, 10240 and 9520 bytes. 5000 equal letters deflate to far
  // less than one chunk.
  EXPECT_EQ(fWorker.Chunks, 4); // 30000 bytes in three chunks, the small file in one
  EXPECT_EQ(fWorker.FileIds.front(), "IFACE/ZIP64");
  EXPECT_EQ(UpdateFolders::Read(fFolders.Update + "big.bin"), fMembers[0].Content);
  EXPECT_EQ(UpdateFolders::Read(fFolders.Update + "lng/English.Core.lng"), fMembers[1].Content);
  EXPECT_FALSE(QFile::exists(fFolders.Update + "same.txt"));
  // The stored file carries the date from the list and not the time of the download.
  EXPECT_EQ(QFileInfo(fFolders.Update + "big.bin").lastModified().toUTC(),
            QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30), Qt::UTC));
  const TUpdatedFile* big = fUpdater->Files().Find("big.bin");
  EXPECT_TRUE(big->Downloaded);
  // The received bytes are released once the file is on disk.
  EXPECT_TRUE(big->Data.isEmpty());
  // Received counts packed bytes, as DownloadSize does, so the two meet exactly at the end.
  EXPECT_EQ(fDownload->Received(), fUpdater->DownloadSize());
}

TEST_F(UpdateDownloadTest, NothingWantedEndsAtOnce) {
  fMembers = {{"same.txt", "same"}};
  Prepare();
  // The result arrives inside Start, without a Pump. OnFinished must therefore be set before Start
  // is called.
  fDownload->Start();
  EXPECT_EQ(fResults, std::vector<int32_t>({mrOk}));
  EXPECT_EQ(fWorker.Chunks, 0);
}

// Each failure, on the chunk where it is met, ends the download with Abort and one error
// dialog; what was stored before stays stored.
TEST_F(UpdateDownloadTest, EachChunkFailureAborts) {
  struct Case {
    Spoil how;
    int chunk;
    QString message;
    bool bigStored;
  };
  // Chunks count from 1 over the whole download: 1 to 3 belong to "big.bin" and 4 to the language
  // file. Extra data in chunk 3 spoils the big file, while in chunk 4 it comes after that file was
  // stored.
  const Case cases[] = {
      {Spoil::JobFails, 2, "Connection lost", false},
      {Spoil::WrongRef, 1, "Invalid file ref", false},
      {Spoil::Empty, 3, "Premature end of file \"big.bin\"", false},
      {Spoil::WrongOffset, 2, "Sequence error receiving file \"big.bin\"", false},
      {Spoil::Extra, 3, "Extra data received for file \"big.bin\"", false},
      {Spoil::Extra, 4, "Extra data received for file \"lng/English.Core.lng\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    fResults.clear();
    // The worker is shared by all cases and its count picks the chunk to spoil, so it starts again
    // at zero.
    fWorker.Chunks = 0;
    // A good file left by one case would count as downloaded when the next Prepare parses the
    // list, and the chunk numbers would no longer fit.
    QDir(fFolders.Update).removeRecursively();
    Prepare();
    fWorker.SpoilChunk = c.chunk;
    fWorker.How = c.how;
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, c.message);
    fDownload->Start();
    fWorker.Pump();
    EXPECT_EQ(fResults, std::vector<int32_t>({mrAbort}));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].MainInstruction, "Error downloading application updates");
    EXPECT_EQ(fUpdater->Files().Find("big.bin")->Downloaded, c.bigStored);
    EXPECT_FALSE(fUpdater->Files().Find("lng/English.Core.lng")->Downloaded);
  }
}

TEST_F(UpdateDownloadTest, ABadLastFileAbortsAndIsNotKept) {
  struct Case {
    bool crc;
    QString message;
  };
  // The update folder is not emptied between the rounds. The second one finds "big.bin" already
  // there and fetches just the language file, yet the flag checked below is true in both.
  for (const Case& c : {Case{true, "CRC error for file \"lng/English.Core.lng\""},
                        Case{false, "SHA-256 error for file \"lng/English.Core.lng\""}}) {
    SCOPED_TRACE(c.message.toStdString());
    fResults.clear();
    if (c.crc)
      fMembers[1].Crc = "1234abcd";
    else
      fMembers[1].Sha256 = QString::fromLatin1(Sha("other").toHex());
    Prepare();
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, c.message);
    fDownload->Start();
    fWorker.Pump();
    EXPECT_EQ(fResults, std::vector<int32_t>({mrAbort}));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].Text, c.message);
    EXPECT_FALSE(QFile::exists(fFolders.Update + "lng/English.Core.lng"));
    EXPECT_TRUE(fUpdater->Files().Find("big.bin")->Downloaded);
    // Cleared so that the next round has one wrong value only; with both wrong the message would
    // not show which test refused the file.
    fMembers[1].Crc.clear();
    fMembers[1].Sha256.clear();
  }
}

TEST_F(UpdateDownloadTest, ALinkInTheUpdateFolderIsNotFollowed) {
  const QString outside = fFolders.Root.path() + "/outside";
  QDir().mkpath(outside);
  QDir().mkpath(fFolders.Update);
  // One link stands for a folder and one for a file whose target does not exist. They are made
  // before Prepare, so parsing the list meets them too.
  ASSERT_TRUE(QFile::link(outside, fFolders.Update + "lng"));
  ASSERT_TRUE(QFile::link(outside + "/victim", fFolders.Update + "big.bin"));
  Prepare();
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, "Cannot create folder");
  fDownload->Start();
  fWorker.Pump();
  // "big.bin" comes first and is stored; the download then stops at the sub-folder of the second
  // file, because "lng" is a link.
  EXPECT_EQ(fResults, std::vector<int32_t>({mrAbort}));
  // The link named like the first file was replaced by the file, not written through.
  EXPECT_FALSE(QFile::exists(outside + "/victim"));
  EXPECT_FALSE(QFileInfo(fFolders.Update + "big.bin").isSymLink());
  EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(UpdateDownloadTest, CancelWaitsForTheQueueToClear) {
  Prepare();
  fDownload->Start();
  // A file is in transfer on a live connection: the user is asked, and No keeps it going.
  EXPECT_FALSE(fDownload->CloseQuery(false, [] { return false; }));
  EXPECT_FALSE(fDownload->Stopping());
  // Agreeing does not yet allow closing: the query still returns false, and the result comes only
  // when the worker has cleared its queue.
  EXPECT_FALSE(fDownload->CloseQuery(false, [] { return true; }));
  EXPECT_TRUE(fDownload->Stopping());
  EXPECT_TRUE(fResults.empty());
  fWorker.Pump();
  EXPECT_EQ(fResults, std::vector<int32_t>({mrCancel}));
  EXPECT_EQ(fWorker.Chunks, 1); // the chunk asked for before; its follow-up was dropped
  EXPECT_FALSE(fUpdater->Files().Find("big.bin")->Downloaded);
  // Once the end was reported the query lets the caller close.
  EXPECT_TRUE(fDownload->CloseQuery(false, [] { return true; }));
}

TEST_F(UpdateDownloadTest, DisplayTexts) {
  Prepare();
  struct SizeCase {
    int64_t bytes;
    const char* text;
  };
  // The unit is chosen from the bytes before rounding, so 1048575 stays in KB and shows as 1,024.
  // Results keep up to four significant digits: 5000000000 / 1073741824 = 4.6566 gives 4.657 GB.
  const SizeCase sizes[] = {{-1, "#OVFL!"},          {0, "0 bytes"},      {1023, "1023 bytes"},
                            {1024, "1 KB"},          {1536, "1.5 KB"},    {1048575, "1,024 KB"},
                            {1048576, "1 MB"},       {1572864, "1.5 MB"}, {1073741824, "1 GB"},
                            {5000000000, "4.657 GB"}};
  for (const SizeCase& c : sizes)
    EXPECT_EQ(fDownload->SizeText(c.bytes), c.text) << c.bytes;
  // 3725000 ms are 3600 + 120 + 5 seconds. Parts that are zero are left out, but a time below one
  // second still shows "0 sec.", and the text ends with a space.
  EXPECT_EQ(fDownload->TimeText(3725000), "1 h. 2 min. 5 sec. ");
  EXPECT_EQ(fDownload->TimeText(3600000), "1 h. ");
  EXPECT_EQ(fDownload->TimeText(400), "0 sec. ");

  fDownload->Start();
  EXPECT_EQ(fDownload->FileNameText(), "big.bin");
  EXPECT_EQ(fDownload->SpeedText(), "...");
  // Set after Start and before Pump, so chunk 1 arrives and chunk 2 fails. That leaves exactly
  // 10240 bytes received: 10 KB, and 10 KB/sec. after a tick of 1000 ms.
  fWorker.SpoilChunk = 2;
  fWorker.How = Spoil::JobFails;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk);
  fWorker.Pump();
  fDownload->EstimateTick(1000);
  EXPECT_EQ(fDownload->SpeedText(), "10 KB/sec.");
  EXPECT_TRUE(fDownload->RemainText().endsWith(
      "(10 KB from " + fDownload->SizeText(fUpdater->DownloadSize()) + " downloaded)"));
}

} // namespace
