// The update dialog shown over a fake worker: it closes with OK once every file is stored,
// shows the transfer's texts, and a Cancel that the user confirms closes it with Cancel only
// after the worker's queue was cleared.

#include "Core/Updater/dlgUpdateApp.h"
#include "Core/Updater/zoUpdateApp.h"
#include "tests/Core/Updater/UpdateFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

using namespace tt_test;

namespace {

class UpdateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Member> members = {{"big.bin", QByteArray(25000, 'q'), false},
                                   {"small.txt", "small"}};
    const UpdatePackage package = UpdatePackage::Build(members);
    fWorker.Archive = package.Archive;
    TUpdaterEnvironment environment;
    environment.ApplicationFolder = fFolders.App;
    environment.UpdateFolder = fFolders.Update;
    environment.ProgramVersion = "1.0.0.1";
    environment.PublicKey = fSigner.PublicKeyHex();
    fUpdater = std::make_unique<TTarvoUpdater>(&fWorker, nullptr, environment);
    fUpdater->ParseUpdateList(package.List, fSigner.Sign(package.List));
    ScriptedTaskDialogs offer;
    offer.Answer(mrOk);
    fUpdater->CheckApplicationUptodate();
    ASSERT_GT(fUpdater->DownloadSize(), 25000u);
  }

  UpdateSigner fSigner;
  UpdateFolders fFolders;
  FakeWorker fWorker;
  std::unique_ptr<TTarvoUpdater> fUpdater;
};

TEST_F(UpdateDialogTest, ClosesWithOkWhenEveryFileIsStored) {
  TdlgUpdateApp dialog(*fUpdater);
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.show();
  QTest::qWait(10);
  auto* progress = dialog.findChild<QProgressBar*>("pbProgress");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->maximum(), int(fUpdater->DownloadSize()));
  EXPECT_EQ(dialog.findChild<QLabel*>("lbFileName")->text(), "big.bin");
  fWorker.Pump();
  ASSERT_TRUE(finished.wait(2000));
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(progress->value(), progress->maximum());
  EXPECT_EQ(UpdateFolders::Read(fFolders.Update + "small.txt"), "small");
}

TEST_F(UpdateDialogTest, CancelClosesAfterTheQueueIsCleared) {
  TdlgUpdateApp dialog(*fUpdater);
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.show();
  QTest::qWait(10);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, "Interrupt application updates download?");
  dialogs.Answer(mrYes, "Interrupt application updates download?");
  dialog.reject(); // No: the download goes on
  QTest::qWait(10);
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject(); // Yes: stops, but waits for the worker
  QTest::qWait(10);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(finished.isEmpty());
  fWorker.Pump();
  ASSERT_TRUE(finished.wait(2000));
  EXPECT_EQ(dialog.result(), mrCancel);
  EXPECT_FALSE(fUpdater->Files().Find("big.bin")->Downloaded);
}

} // namespace
