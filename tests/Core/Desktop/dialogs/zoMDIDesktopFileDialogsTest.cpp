// Importing and exporting desktop files through the file dialogs (offscreen, answered from
// OnShow): an import from the desktop name dialog loads the file and closes that dialog; an
// unreadable file is told and changes nothing; an export is written and closes its form.

#include "Core/Desktop/zoMDIDesktopFileDialogs.h"

#include "Base/zoSettings.h"
#include "Core/Desktop/zoDesktopNameDialog.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gFiled = FakeClass(QStringLiteral("Filed"));

// Answers the dialog with `path` once it runs.
void Pick(TTarvoFileDialog& dialog, const QString& path, QString* title = nullptr) {
  // OnShow comes before the dialog's event loop, so the answer waits in a zero timer until the
  // loop runs. The Qt dialog is forced because selectFile and accept could not drive a native one
  // this way. accept is protected in QFileDialog and is therefore invoked by name. `title` is
  // written through the pointer and must outlive the dialog.
  dialog.OnShow = [path, title](QFileDialog& shown) {
    shown.setOption(QFileDialog::DontUseNativeDialog);
    if (title)
      *title = shown.windowTitle();
    QTimer::singleShot(0, &shown, [&shown, path] {
      shown.selectFile(path);
      QMetaObject::invokeMethod(&shown, "accept");
    });
  };
}

class DesktopFileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gFiled);
    // The import has to build a window of this class anew from the file, which needs its factory.
    RegisterFactory(gFiled);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fFile = std::make_unique<TDesktopFile>(*fManager);
    fFolder = QString::fromStdString(fTemp.Path());
  }
  // The file object refers to the manager and the manager to fHost, so they go in that order. The
  // factories are registered outside the fixture and would otherwise carry over into the next
  // test.
  void TearDown() override {
    fFile.reset();
    fManager.reset();
    ClearChildFactories();
  }

  TempFolder fTemp;
  QString fFolder;
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  std::unique_ptr<TDesktopFile> fFile;
};

TEST_F(DesktopFileDialogs, ImportFromTheNameDialogClosesIt) {
  fManager->ActiveBoard()->Item(1)->SetCaption(QStringLiteral("Exported"));
  fManager->AppendChild(&gFiled, {}, {}, true)->Display();
  fFile->ExportLayout(fFolder + QStringLiteral("/day.xml"));
  // Wiping the desktop removes the caption and the window, so finding them again below proves they
  // came from the file.
  fManager->Clear();
  fManager->Empty();

  TTarvoLayouts layouts;
  TdlgDesktopName names(layouts);
  TTarvoOpenDialog open;
  Pick(open, fFolder + QStringLiteral("/day.xml"));
  bool imported = false;
  names.OnImport = [&](TdlgBasePresets& form, const QString& initialDir) {
    imported = ImportLayout(*fFile, open, &form, initialDir);
  };
  names.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&names));
  // The whole import, file dialog included, runs inside this click, so its results can be checked
  // on the next line.
  QTest::mouseClick(names.Import(), Qt::LeftButton);
  EXPECT_TRUE(imported);
  EXPECT_FALSE(names.isVisible());
  // The form ends with mrCancel even after a successful import; success is reported by
  // ImportLayout's return value.
  EXPECT_EQ(names.ModalResult(), mrCancel);
  EXPECT_EQ(fManager->ActiveBoard()->Item(1)->Caption(), QStringLiteral("Exported"));
  EXPECT_EQ(fManager->Frames().size(), 1U);
}

TEST_F(DesktopFileDialogs, AnUnreadableFileIsToldWithoutAForm) {
  QFile broken(fFolder + QStringLiteral("/broken.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Neither element is closed, so parsing has to fail.
  broken.write("<Layout><Desktop>");
  broken.close();
  // This window is the witness: a failed import must not have cleared the desktop first.
  fManager->AppendChild(&gFiled, {}, {}, true)->Display();
  TTarvoOpenDialog open;
  QString title;
  Pick(open, broken.fileName(), &title);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose);
  EXPECT_FALSE(ImportLayout(*fFile, open, nullptr, fFolder));
  EXPECT_EQ(title, QStringLiteral("Choose default desktop layout"));
  EXPECT_EQ(dialogs.Questions().size(), 1U);
  EXPECT_EQ(fManager->Frames().size(), 1U) << "the desktop stays";
}

TEST_F(DesktopFileDialogs, ExportAddsTheExtensionAndClosesTheForm) {
  TTarvoLayouts layouts;
  TdlgDesktopName names(layouts);
  names.show();
  TTarvoSaveDialog save;
  // The name is given without an extension; the file must appear as evening.xml.
  Pick(save, fFolder + QStringLiteral("/evening"));
  EXPECT_TRUE(ExportLayout(*fFile, save, &names));
  EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("/evening.xml")));
  EXPECT_FALSE(names.isVisible());
  const TXmlDocument written = TXmlDocument::LoadFromFile(fFolder + QStringLiteral("/evening.xml"));
  EXPECT_EQ(written.DocumentElement().Name(), QStringLiteral("Layout"));
}

} // namespace
