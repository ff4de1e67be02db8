// The program's own start-up, run in-process and offscreen against the local exchange: every
// registry the start-up fills holds its entries once the main window is up, the command line's
// "layout" switch and the settings' language reach their readers, and the session's role
// customises the window's actions until the session closes.

#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Base/TaskDialogForm.h"
#include "Base/zoKQSettings.h"
#include "Core/Connection/zoValidataForm.h"
#include "Core/Connection/zoValidataFrame.h"
#include "Core/Customize/zoUICustomizer.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoBaseChildFrameView.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Plugins/zoPlugins.h"
#include "Core/Validation/zoValidationManager.h"
#include "Currency/fqMainFormActions.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/ExceptionReport.h"
#include "libraries/TarvoControls/Source/VornAnalyticsComponent.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tt_test;

namespace {

// One sheet with one order book: a desktop no other source of the run would bring.
constexpr char kSwitchedLayout[] = R"(<?xml version="1.0" encoding="windows-1251"?>
<Layout Board="0">
  <Desktop><Bars/></Desktop>
  <Board Active="0">
    <Sheets ShowLayerCaptions="1">
      <Sheet Name="Switched" Icon="0">
        <Orderbook Code="Orderbook">
          <Position x="0" y="0" w="400" h="300"/>
          <Params>
            <Param Name="SECCODE" text="USD000UTSTOM"/>
            <Param Name="SECBOARD" text="CETS"/>
          </Params>
        </Orderbook>
      </Sheet>
    </Sheets>
  </Board>
</Layout>
)";

// A customisation that renames the "New Window" action for whichever role the user has.
std::unique_ptr<TXmlDocument> RenamingDocument() {
  QString text = QStringLiteral("<CustomizeUI>");
  const QString roles = QString::fromUtf8(CurrencyUserRolesXml());
  QRegularExpressionMatchIterator it =
      QRegularExpression(QStringLiteral("<Role Id=\"([^\"]+)\"")).globalMatch(roles);
  int count = 0;
  while (it.hasNext()) {
    text += QStringLiteral("<Role Id=\"%1\"><Action Name=\"CopyWindow\" Caption=\"Duplicate\"/>"
                           "</Role>")
                .arg(it.next().captured(1));
    ++count;
  }
  EXPECT_GT(count, 0);
  text += QStringLiteral("</CustomizeUI>");
  return std::make_unique<TXmlDocument>(TXmlDocument::LoadFromString(text));
}

// The sheet names of the active board.
QStringList SheetNames(TfmMain& core) {
  QStringList names;
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  for (int i = 0; board && i < board->Count(); ++i)
    names << board->Item(i)->Caption();
  return names;
}

// Sets an option of the run's config.xml, as the user's editing of it would.
void SetConfigOption(const QString& configFile, const QString& name, const QString& value) {
  TXmlDocument document = TXmlDocument::LoadFromFile(configFile);
  TXmlNode options = document.DocumentElement().NeedChild(QStringLiteral("options"));
  TXmlNode option = options.Child(name);
  if (!option)
    option = options.AppendChild(name);
  option.SetText(value);
  document.SaveToFile(configFile);
}

// What the running program holds once it is up and logged on, with the "layout" switch given.
void CheckRunningProgram(TCurrencyShell& shell) {
  TfmMain& core = shell.Core();
  const auto online = [&] {
    TUlsoManager* ulso = core.Ulso();
    return ulso && core.ConnectionState() == mcsConnected &&
           ulso->Secondary()->State() == mcsConnected && core.InitState() == isInitialized;
  };
  // The registries of the start-up.
  EXPECT_NE(dynamic_cast<TTarvoResourceTranslator*>(&Translator()), nullptr);
  EXPECT_TRUE(Translator().Enumerate().contains(QStringLiteral("Russian")));
  EXPECT_TRUE(bool(CryptoPageClass()));
  ASSERT_TRUE(bool(CryptoConfigClass()));
  EXPECT_NE(dynamic_cast<TValidataConfig*>(CryptoConfigClass()().get()), nullptr);
  EXPECT_EQ(CryptoConfigKinds(), 2);
  // The profile the settings read keeps a Validata configuration for its bridge connection,
  // whose lines the connection's parameter block gets.
  const TKQConnection* profile = GVSettings()->Globals()->Connections().Current();
  ASSERT_NE(profile, nullptr);
  EXPECT_NE(dynamic_cast<TValidataConfig*>(&profile->Ulso.Bridge.Crypto()), nullptr);
  TStringList lines;
  profile->Ulso.Bridge.Crypto().Exec(lines);
  EXPECT_EQ(lines.Values(QStringLiteral("Encrypt")), QStringLiteral("Any"));
  for (const char* kind : {"Table", "Orderbook", "Quotes"})
    EXPECT_NE(GetChildFactory(QString::fromLatin1(kind)), nullptr) << kind;
  EXPECT_NE(FindClass(QStringLiteral("TdlgValueSets")), nullptr);
  EXPECT_TRUE(bool(ValidationManagerClass()));
  EXPECT_NE(core.PluginManager(), nullptr);
  EXPECT_TRUE(bool(shell.Analytics().OnPrivacyMessage));
  EXPECT_FALSE(shell.Analytics().Settings().ApplicationId.isEmpty());

  // The automatic logon; the "layout" switch's desktop, not the first start's.
  ASSERT_TRUE(core_test::PumpUntil(online, 60000))
      << "state " << int(core.ConnectionState()) << ", initialization " << int(core.InitState());
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return SheetNames(core).contains(QStringLiteral("Switched")); }, 20000))
      << SheetNames(core).join(u',').toStdString();
  TfrBaseBrowse* book = BrowseWindow(core, QStringLiteral("Orderbook"));
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(BrowseWindow(core, QStringLiteral("Secs")), nullptr);

  // The user's role customised the window's action, which the windows' caption menus show as
  // theirs.
  EXPECT_FALSE(TUICustomizer::CurrentRole().isEmpty());
  TCustomAction* copy = core.ActionCatalogue()->FindAction(QStringLiteral("CopyWindow"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Caption(), QStringLiteral("Duplicate"));
  ASSERT_NE(book->NewWindow, nullptr);
  EXPECT_EQ(book->NewWindow->text().section(u'\t', 0, 0), QStringLiteral("Duplicate"));
  // The window's caption is its frame's hint too.
  ASSERT_NE(book->Frame(), nullptr);
  EXPECT_FALSE(book->Frame()->Hint().isEmpty());
  EXPECT_EQ(book->Frame()->Hint(), book->Frame()->Caption());

  // Closing the session undoes the role's customisation.
  core.Disconnect();
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }));
  EXPECT_TRUE(core_test::PumpUntil([&] { return TUICustomizer::CurrentRole().isEmpty(); }))
      << TUICustomizer::CurrentRole().toStdString();
  EXPECT_EQ(copy->Caption(), QStringLiteral("&New Window"));
}

} // namespace

TEST(Startup, TheProgramEntryFillsItsRegistriesAndTheLayoutSwitchChoosesTheDesktop) {
  TDemoRun run;
  const QString layoutFile = QString::fromStdString(run.Root()) + QStringLiteral("/switched.xml");
  {
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kSwitchedLayout);
  }
  TUICustomizer::SetDocument(RenamingDocument());

  bool checked = false;
  const QStringList arguments =
      DemoCommandLine(run.PasswordFile()) + QStringList{QStringLiteral("-layout"), layoutFile};
  const int result = RunCurrencyEdition(
      core_test::LibraryFolder(), QStringLiteral(TT_LAYOUTS_FOLDER), arguments,
      [&](TCurrencyShell& shell) {
        // The questions and notices are the program's own dialog forms.
        EXPECT_NE(dynamic_cast<TFormTaskDialogService*>(&TaskDialogService()), nullptr);
        QTimer::singleShot(0, [&] {
          {
            // The test answers them while the program runs: the exchange's password notice is
            // put off, the quit confirmed.
            ScriptedTaskDialogs dialogs;
            dialogs.Answer(mrCancel, QStringLiteral("logged on"));
            CheckRunningProgram(shell);
            dialogs.Answer(mrYes, QStringLiteral("quit"));
            shell.View().close();
            EXPECT_TRUE(core_test::PumpUntil([&] { return !shell.View().isVisible(); }, 60000));
          }
          checked = true;
        });
      });
  EXPECT_TRUE(checked);
  EXPECT_EQ(result, 0);
  TUICustomizer::Finalize();
}

// A first start whose "Layouts" folder offers no desktop for the user's role (two files named
// after no role) opens the import dialog there; the file the user picks is the desktop.
TEST(Startup, AFirstStartWithoutAChoiceImportsTheDesktopTheUserPicks) {
  TDemoRun run;
  const QString layouts = QString::fromStdString(run.Root()) + QStringLiteral("/Layouts");
  ASSERT_TRUE(QDir().mkpath(layouts));
  for (const char* name : {"Alpha", "Beta"}) {
    QFile file(layouts + u'/' + QLatin1String(name) + QStringLiteral(".xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kSwitchedLayout).replace("Switched", name));
  }
  QString shownFolder;
  QTimer picker;
  QObject::connect(&picker, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    picker.stop();
    shownFolder = dialog->directory().absolutePath();
    dialog->selectFile(layouts + QStringLiteral("/Beta.xml"));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  picker.start(10);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  {
    TCurrencyShell shell(core_test::LibraryFolder(), layouts, DemoCommandLine(run.PasswordFile()));
    shell.View().show();
    TfmMain& core = shell.Core();
    EXPECT_TRUE(core_test::PumpUntil(
        [&] { return SheetNames(core).contains(QStringLiteral("Beta")); }, 60000))
        << SheetNames(core).join(u',').toStdString();
    EXPECT_EQ(shownFolder, QDir(layouts).absolutePath());
    EXPECT_FALSE(SheetNames(core).contains(QStringLiteral("Alpha")));
    dialogs.Answer(mrYes, QStringLiteral("quit"));
    shell.View().close();
    EXPECT_TRUE(
        core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 60000));
  }
}

// The settings' interface language is the translator's once the main window is made.
TEST(Startup, TheSettingsLanguageReachesTheTranslator) {
  TDemoRun run;
  const QString before = Translator().Language();
  SetConfigOption(run.ConfigFile(), QStringLiteral("Language"), QStringLiteral("Russian"));
  FreeSettingsManager();
  {
    TCurrencyShell shell(core_test::LibraryFolder(), QStringLiteral(TT_LAYOUTS_FOLDER));
    EXPECT_EQ(Translator().Language(), QStringLiteral("Russian"));
  }
  Translator().SetLanguage(before.isEmpty() ? QStringLiteral("English") : before);
}

// A window whose layout cannot be read is reported as a fault of the program (the report the
// user sees), and the window keeps what it had.
TEST(Startup, AWindowLayoutThatCannotBeReadIsReported) {
  TDemoRun run;
  TCurrencyShell shell(core_test::LibraryFolder(), QStringLiteral(TT_LAYOUTS_FOLDER));
  std::vector<TExceptionReport> reports;
  const TExceptionReportHook previous =
      SetExceptionReportHook([&](const TExceptionReport& report) { reports.push_back(report); });
  const TBaseChildClass clazz = FakeClass(QStringLiteral("Broken"));
  {
    TFakeChild window(*shell.Core().MDIManager(), clazz, false);
    const TXmlDocument layout =
        TXmlDocument::LoadFromString(QStringLiteral("<Broken fail=\"1\"/>"));
    window.LoadLayout(layout.DocumentElement(), lmComplete);
  }
  SetExceptionReportHook(previous);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].Message, QStringLiteral("broken layout"));
}
