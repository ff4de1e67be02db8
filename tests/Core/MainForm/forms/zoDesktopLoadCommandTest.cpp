// The main window's Load Desktop and Save Desktop commands (offscreen, the modal name dialog
// driven once it runs): a desktop saved under a name and loaded back, the previous session's
// desktop loaded from its entry, a named desktop deleted, and a cancelled dialog.

#include "Core/MainForm/zoDesktopLoadCommand.h"

#include "Base/zoSettings.h"
#include "Core/Desktop/zoDesktopNameDialog.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace tt_test;

namespace {

class DesktopLoadCommand : public ::testing::Test {
 protected:
  DesktopLoadCommand() : fMain(fUi, TMainEditionConfig{}, TConnectEnvironment{}) {
    fMain.initialize();
    Desktop().Empty();
    Desktop().ActiveBoard()->Item(1)->SetCaption(QStringLiteral("Day"));
    Desktop().ActiveBoard()->Append(QStringLiteral("Night"), 0);
  }
  TMDIManager& Desktop() { return *fMain.MDIManager(); }
  QStringList Sheets() {
    QStringList names;
    TMDIBoard* board = Desktop().ActiveBoard();
    for (int i = 1; board && i < board->Count(); ++i)
      names << board->Item(i)->Caption();
    return names;
  }
  // Runs the command; `drive` acts on the dialog once it is shown.
  bool Run(bool saveMode, const std::function<void(TdlgDesktopName&)>& drive) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TdlgDesktopName*>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      driven = true;
      drive(*dialog);
      if (dialog->isVisible())
        dialog->SetModalResult(mrCancel);
    });
    const bool result = DesktopLoadExecute(fMain, fLayouts, saveMode, fOpen, fSave);
    EXPECT_TRUE(driven) << "the dialog was not shown modally";
    return result;
  }

  FakeMainWindowUi fUi;
  TfmBaseMain fMain;
  TTarvoLayouts fLayouts;
  TTarvoOpenDialog fOpen;
  TTarvoSaveDialog fSave;
};

TEST_F(DesktopLoadCommand, SavedUnderANameAndLoadedBack) {
  EXPECT_TRUE(Run(true, [](TdlgDesktopName& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Desktop"));
    dialog.Preset()->setText(QStringLiteral("Morning"));
    dialog.AppendExecute();
  }));
  EXPECT_EQ(fLayouts.Enum(), QStringList{"Morning"});
  fMain.LoadDesktop(TXmlNode());
  ASSERT_EQ(Sheets().size(), 1);

  EXPECT_TRUE(Run(false, [](TdlgDesktopName& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Load Desktop"));
    dialog.SelectIndex(dialog.IndexOfName(QStringLiteral("morning")));
    dialog.SelectExecute();
  }));
  EXPECT_EQ(Sheets(), QStringList({"Day", "Night"}));
}

TEST_F(DesktopLoadCommand, ThePreviousSessionEntryLoadsTheSessionDesktop) {
  fMain.DesktopFile().SaveSessionDesktop(fLayouts);
  fMain.LoadDesktop(TXmlNode());
  ASSERT_EQ(Sheets().size(), 1);
  ScriptedTaskDialogs dialogs; // any complaint fails the test: nothing is scripted
  EXPECT_TRUE(Run(false, [](TdlgDesktopName& dialog) {
    ASSERT_TRUE(dialog.HasSession());
    dialog.SelectIndex(0);
    dialog.SelectExecute();
  }));
  EXPECT_EQ(Sheets(), QStringList({"Day", "Night"}));
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(DesktopLoadCommand, ANamedDesktopDeletedAndACancelChangesNothing) {
  fMain.DesktopFile().SaveNamedDesktop(fLayouts, QStringLiteral("Evening"));
  fMain.DesktopFile().SaveNamedDesktop(fLayouts, QStringLiteral("Morning"));
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrYes, QStringLiteral("Delete \"Evening\"?"));
  EXPECT_TRUE(Run(false, [](TdlgDesktopName& dialog) {
    dialog.SelectIndex(dialog.IndexOfName(QStringLiteral("Evening")));
    dialog.RemoveExecute();
  }));
  EXPECT_EQ(fLayouts.Enum(), QStringList{"Morning"});
  EXPECT_EQ(dialogs.Pending(), 0U);

  EXPECT_FALSE(Run(false, [](TdlgDesktopName&) {}));
  EXPECT_EQ(fLayouts.Enum(), QStringList{"Morning"});
  EXPECT_EQ(Sheets(), QStringList({"Day", "Night"}));
}

// A named desktop that does not load is told once and leaves the dialog open for another
// choice; the desktop stays as it was.
TEST_F(DesktopLoadCommand, ANamedDesktopThatFailsToLoadKeepsTheDialogOpen) {
  fMain.DesktopFile().SaveNamedDesktop(fLayouts, QStringLiteral("Broken"));
  TDesktopHooks& hooks = fMain.DesktopFile().Hooks;
  const auto loadSecurities = hooks.LoadSecurities;
  bool failed = false;
  hooks.LoadSecurities = [&](const TXmlNode& element) {
    // Only the named desktop is damaged: the backup loads.
    if (!failed) {
      failed = true;
      throw Exception(QStringLiteral("Damaged security marks"));
    }
    if (loadSecurities)
      loadSecurities(element);
  };
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Damaged security marks"));
  bool open = false;
  Run(false, [&](TdlgDesktopName& dialog) {
    dialog.SelectIndex(dialog.IndexOfName(QStringLiteral("Broken")));
    dialog.SelectExecute();
    open = dialog.isVisible();
  });
  EXPECT_TRUE(failed);
  EXPECT_TRUE(open);
  EXPECT_EQ(dialogs.Pending(), 0U);
  EXPECT_EQ(Sheets(), QStringList({"Day", "Night"}));
}

} // namespace
