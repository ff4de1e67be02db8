// The main window's desktop commands run from the catalogue's actions on the real window
// (offscreen, the modal dialogs driven once they run; loading only online, against the local
// exchange): "Save Desktop..." and "Load Desktop..."
// through the desktop name dialog over the settings' layout store, the title drawn again after
// a load, a malformed desktop file refused on import with the desktop and the dialog left as
// they were, the places of dialogs still open stored with the desktop, and "Make Actions List".

#include "Base/zoBaseDialog.h"
#include "Base/zoBaseOkCancelDialog.h"
#include "Base/zoKQSettings.h"
#include "Base/zoUtils.h"
#include "Core/Desktop/zoDesktopNameDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "tests/Core/MainForm/window/MainWindowFixture.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tt_test;

namespace {

class TdlgPlaced : public TdlgBaseOkCancel {
 public:
  TdlgPlaced() { resize(300, 160); }
  bool KeepsPosition() const override { return true; }
};

class DesktopCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = QString::fromStdString(fFolder.Path());
    SetSettingsManagerFactory([folder] {
      return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                  QStringList{QStringLiteral("tradeterm")});
    });
    fWindow = std::make_unique<TMainWindow>();
    DayAndNight();
  }
  // A desktop of two sheets.
  void DayAndNight() {
    Desktop().Clear();
    Desktop().Empty();
    Desktop().ActiveBoard()->Item(1)->SetCaption(QStringLiteral("Day"));
    Desktop().ActiveBoard()->Append(QStringLiteral("Night"), 0);
  }
  void TearDown() override {
    fWindow.reset();
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }
  TMDIManager& Desktop() { return fWindow->Manager(); }
  QStringList Sheets() {
    QStringList names;
    TMDIBoard* board = Desktop().ActiveBoard();
    for (int i = 1; board && i < board->Count(); ++i)
      names << board->Item(i)->Caption();
    return names;
  }
  // Runs the catalogue's action; `drive` acts on the name dialog once it is shown modally.
  void Run(const char* action, const std::function<void(TdlgDesktopName&)>& drive) {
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
    TCustomAction* command =
        fWindow->Core->ActionCatalogue()->FindAction(QString::fromLatin1(action));
    ASSERT_NE(command, nullptr);
    command->Execute();
    EXPECT_TRUE(driven) << action << " showed no desktop name dialog";
  }

  // "Load Desktop..." is a command of an online window: the trader logs on first.
  void GoOnline() {
    fExchange.emplace(FxMarketOptions());
    ASSERT_TRUE(fWindow->LogOn(*fExchange, fLogs.Path(), QStringLiteral("MU0001"),
                               QStringLiteral("demo1")));
  }

  TempFolder fFolder{"desktop-commands"};
  TempFolder fLogs{"desktop-commands-logs"};
  std::optional<ExchangeSim> fExchange;
  std::unique_ptr<TMainWindow> fWindow;
};

TEST_F(DesktopCommands, SavedByNameAndLoadedBackWithTheTitleDrawnAgain) {
  Run("DesktopSave", [](TdlgDesktopName& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Desktop"));
    dialog.Preset()->setText(QStringLiteral("Evening"));
    dialog.AppendExecute();
  });
  EXPECT_EQ(SettingsManager()->Layouts()->Enum(), QStringList{"Evening"});

  GoOnline();
  fWindow->Core->LoadDesktop(TXmlNode());
  ASSERT_EQ(Sheets().size(), 1);
  fWindow->View->SetTitleParts({}, QStringLiteral("Terminal after the load"));
  Run("DesktopLoad", [](TdlgDesktopName& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Load Desktop"));
    dialog.SelectIndex(dialog.IndexOfName(QStringLiteral("Evening")));
    dialog.SelectExecute();
  });
  EXPECT_EQ(Sheets(), (QStringList{"Day", "Night"}));
  // Online on a test system the title ends in its test-data mark.
  EXPECT_TRUE(fWindow->View->windowTitle().startsWith(u"Terminal after the load"))
      << fWindow->View->windowTitle().toStdString();
}

TEST_F(DesktopCommands, AMalformedDesktopFileIsRefusedOnImport) {
  const QString path = QString::fromStdString(fFolder.Path()) + QStringLiteral("/lower.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?xml version=\"1.0\"?><layout><Desktop/><Board/></layout>");
  file.close();

  GoOnline();
  // The logon brought the user's own desktop; the trader arranges another.
  DayAndNight();
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Invalid desktop file format"));
  bool stayedOpen = false;
  Run("DesktopLoad", [&](TdlgDesktopName& dialog) {
    // The open-file dialog runs modally in its turn: it is answered with the file.
    QTimer::singleShot(0, [path] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser)
        return;
      chooser->selectFile(path);
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(dialog.Import(), Qt::LeftButton);
    stayedOpen = dialog.isVisible();
  });
  ASSERT_EQ(dialogs.Questions().size(), 1u) << "the refusal is told";
  EXPECT_TRUE(stayedOpen) << "nothing was imported";
  EXPECT_EQ(Sheets(), (QStringList{"Day", "Night"})) << "the desktop stays";
}

TEST_F(DesktopCommands, PlacesOfDialogsStillOpenAreSavedWithTheDesktop) {
  TdlgPlaced dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.move(40, 60);
  TXmlDocument layout(QStringLiteral("Layout"));
  fWindow->Core->SaveDesktop(layout.DocumentElement());
  const TXmlNode place = layout.DocumentElement().Child(QStringLiteral("Dialogs")).FirstChild();
  ASSERT_TRUE(place) << "the open dialog's place is stored";
  EXPECT_EQ(place.Attribute(QStringLiteral("x")), QStringLiteral("40"));
  EXPECT_EQ(place.Attribute(QStringLiteral("y")), QStringLiteral("60"));
}

TEST_F(DesktopCommands, MakeActionsListWritesTheFileBesideTheProgram) {
  const QString path = ApplicationFolder() + QStringLiteral("Actions.xml");
  QFile::remove(path);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Список успешно сохранён."));
  EXPECT_TRUE(
      fWindow->Core->ActionCatalogue()->FindAction(QStringLiteral("MakeActionsList"))->Execute());
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  const TXmlDocument written = TXmlDocument::LoadFromFile(path);
  EXPECT_EQ(written.DocumentElement().Name(), QStringLiteral("Actions"));
  EXPECT_TRUE(written.DocumentElement().FirstChild());
  QFile::remove(path);
}

} // namespace
