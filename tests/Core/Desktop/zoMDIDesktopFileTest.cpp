// The desktop as an XML element over a real desktop manager: export and load back through a
// file in a temporary folder, a hand-written file with unknown elements, missing ids and
// duplicate sheets, the rejected root, recovery from a failing load, the colour rule, the
// named desktops, the desktop after logon and the default desktop chosen by role.

#include "Core/Desktop/zoMDIDesktopFile.h"

#include "Base/zoSettings.h"
#include "MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The name "Desk" is also the element name in the hand-written layout below, and registering the
// class as a factory is what lets such an element become a window.
TBaseChildClass gDesk = FakeClass(QStringLiteral("Desk"));

// The file is closed when the local QFile goes out of scope, so the bytes are on disk before a
// test loads the path. A failed open ends only this helper, not the test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class DesktopFile : public ::testing::Test {
 protected:
  // Builds a fresh manager with an emptied desktop, then the desktop file object over it. The
  // three hooks replace the security marks and the empty desktop with counters, so a test can see
  // what was loaded, saved or fallen back on.
  void SetUp() override {
    Bind(gDesk);
    RegisterFactory(gDesk);
    SetSheetIconLoader({});
    fManager = MakeManager(fHost);
    fManager->Empty();
    fFile = std::make_unique<TDesktopFile>(*fManager);
    // Marks are reduced to a number, the count of child elements. An element with the "damaged"
    // attribute set raises an exception instead, which gives the tests a load that fails inside a
    // hook.
    fFile->Hooks.LoadSecurities = [this](const TXmlNode& element) {
      if (element.Child(QStringLiteral("Securities")).BoolAttribute(QStringLiteral("damaged")))
        throw Exception(QStringLiteral("Damaged security marks"));
      fMarks = element.Child(QStringLiteral("Securities")).ChildCount();
    };
    // Writes one empty element for each mark, the counterpart of the hook above: fMarks = 2 gives
    // two children, which LoadSecurities counts as 2 again.
    fFile->Hooks.SaveSecurities = [this](TXmlNode element) {
      TXmlNode list = element.AppendChild(QStringLiteral("Securities"));
      for (int i = 0; i < fMarks; ++i)
        list.AppendChild(QStringLiteral("Security"));
    };
    // Counts the call as well as clearing, so that a test can tell a fallback to the empty desktop
    // from a desktop that merely has no windows.
    fFile->Hooks.LoadEmptyDesktop = [this] {
      ++fEmptyLoads;
      fManager->Clear();
      fManager->Empty();
    };
  }
  // The desktop file object works on the manager and therefore goes first. The count of living
  // fake windows is read last, when the manager that held them is gone, so a leaked window fails
  // the test.
  void TearDown() override {
    fFile.reset();
    fManager.reset();
    ClearChildFactories();
    EXPECT_EQ(TFakeChild::Alive, 0);
  }
  QString Path(const char* name) const { return QString::fromStdString(fTemp.File(name)); }
  // Two user sheets, "Day" with two windows and "Night" with one.
  void MakeDesktop() {
    // Index 0 is the sheet for windows on top, so the user sheets start at 1. The emptied desktop
    // already has one user sheet, which is renamed to "Day" here.
    TMDIBoard* board = fManager->ActiveBoard();
    board->Item(1)->SetCaption(QStringLiteral("Day"));
    TMDILayer* night = board->Append(QStringLiteral("Night"), 0);
    board->SetActive(1);
    // One new window for each entry, so "Day" is listed twice. A window that opened on another
    // sheet is moved, as the third one is to "Night", and Shape then gives "Day:2" and "Night:1".
    for (TMDILayer* sheet : {board->Item(1), board->Item(1), night}) {
      TBaseChild* window = fManager->AppendChild(&gDesk, {}, {}, true);
      window->Display();
      if (window->Frame()->Layer() != sheet)
        window->Frame()->SetLayer(sheet);
    }
    fManager->SetColor(0xFF336699);
    fMarks = 2;
  }
  // Sheet captions with their window counts, "Day:2".
  QStringList Shape() const {
    // Starts at 1 and so leaves out the sheet for windows on top. Colour and marks are not part of
    // the shape either, and tests that care about them compare them separately.
    QStringList shape;
    const TMDIBoard* board = fManager->ActiveBoard();
    for (int i = 1; i < board->Count(); ++i)
      shape << QStringLiteral("%1:%2").arg(board->Item(i)->Caption()).arg(board->Item(i)->Count());
    return shape;
  }

  TempFolder fTemp;
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  std::unique_ptr<TDesktopFile> fFile;
  // Stands for the security marks of the running program: SaveSecurities writes this many and
  // LoadSecurities overwrites it.
  int fMarks = 0;
  // Number of times the LoadEmptyDesktop hook ran, counted from the start of the test, so later
  // checks in one test include earlier loads.
  int fEmptyLoads = 0;
};

TEST_F(DesktopFile, AnExportLoadsBackIntoTheSameDesktop) {
  MakeDesktop();
  const QStringList before = Shape();
  fFile->ExportLayout(Path("desk.xml"));
  const TXmlDocument written = TXmlDocument::LoadFromFile(Path("desk.xml"));
  EXPECT_EQ(written.DocumentElement().Name(), QStringLiteral("Layout"));
  EXPECT_EQ(written.DocumentElement().FirstChild().Name(), QStringLiteral("Desktop"));
  // The file is read again as raw bytes because the parsed document no longer shows which encoding
  // its first line declares.
  QFile raw(Path("desk.xml"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readLine().contains("windows-1251"));

  // Sheets, colour and marks are all changed before loading, so values that match afterwards can
  // only have come from the file.
  fManager->Clear();
  fManager->Empty();
  fManager->SetColor(0xFF000000);
  fMarks = 0;
  EXPECT_TRUE(fFile->LoadLayoutFile(Path("desk.xml")));
  EXPECT_EQ(Shape(), before);
  EXPECT_EQ(fManager->Color(), 0xFF336699U);
  EXPECT_EQ(fMarks, 2);
}

TEST_F(DesktopFile, AHandWrittenFileWithUnknownElementsMissingIdsAndDuplicateSheets) {
  // Three names here have no meaning to the loader: "Unknown" in the desktop element, "Gadget"
  // beside it and "Nothing" among the windows. Each is to be passed over without ending the load.
  // The root is otherwise valid, with two sheets called "Day" and one whose id is not a GUID.
  WriteFile(Path("hand.xml"), R"(<?xml version="1.0" encoding="windows-1251"?>
<Layout>
  <Desktop><Bounds Left="1"/><Unknown/><DesktopColor>-13421773</DesktopColor></Desktop>
  <Gadget x="1"/>
  <Board Active="0">
    <Sheets>
      <Sheet Name="Day" Icon="1"><Desk/><Desk/><Nothing/></Sheet>
      <Sheet Name="Day" Icon="2"><Desk/></Sheet>
      <Sheet ID="not a guid"/>
    </Sheets>
    <TopOne><Desk/></TopOne>
  </Board>
</Layout>)");
  // No answer is scripted, because skipping unknown elements must not put a question to the user.
  ScriptedTaskDialogs dialogs;
  EXPECT_TRUE(fFile->LoadLayoutFile(Path("hand.xml")));
  EXPECT_TRUE(dialogs.Questions().empty());
  const TMDIBoard* board = fManager->ActiveBoard();
  // Four is the sheet for windows on top plus the three user sheets, so the second "Day" is kept
  // as a sheet of its own instead of being merged into the first.
  ASSERT_EQ(board->Count(), 4);
  EXPECT_EQ(board->Item(0)->Count(), 1);
  // The sheet element has three children, but "Nothing" has no registered factory, so two windows
  // remain.
  EXPECT_EQ(board->Item(1)->Count(), 2);
  EXPECT_EQ(board->Item(2)->Count(), 1);
  // Every sheet has an id of its own, also the duplicate and the one without a valid id.
  QSet<QUuid> ids;
  for (int i = 1; i < board->Count(); ++i)
    ids.insert(board->Item(i)->LayerID());
  EXPECT_EQ(ids.size(), 3);
  // The file stores the colour as a signed 32-bit number: -13421773 + 4294967296 = 4281545523,
  // which is 0xFF333333.
  EXPECT_EQ(fManager->Color(), 0xFF333333U);
}

TEST_F(DesktopFile, ColoursUpToTheLowestOneAreNotApplied) {
  struct Case {
    const char* value;
    uint32_t expected;
  };
  // 0xFF000003 and 0xFF000004 as signed values; a number that is no colour.
  const Case cases[] = {{"-16777213", kResetDesktopColor},
                        {"-16777212", 0xFF000004U},
                        {"5", kResetDesktopColor},
                        {"text", kResetDesktopColor}};
  // The cases share one manager, so their order matters. The third runs after 0xFF000004 was
  // applied and still expects the reset colour, which shows that a colour that is not applied does
  // not leave the previous one standing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TXmlDocument document(QStringLiteral("Layout"));
    document.DocumentElement()
        .AppendChild(QStringLiteral("Desktop"))
        .AppendChild(QStringLiteral("DesktopColor"))
        .SetText(QString::fromLatin1(c.value));
    EXPECT_TRUE(fFile->LoadLayoutDocument(document.DocumentElement()));
    EXPECT_EQ(fManager->Color(), c.expected);
  }
}

TEST_F(DesktopFile, AWrongRootOrAFailingLoadKeepsTheDesktop) {
  MakeDesktop();
  const QStringList before = Shape();
  struct Case {
    const char* name;
    QString text;
    QString message;
  };
  // The first case fails on the root name, which is compared with its case. The second has a good
  // root and fails only when the LoadSecurities hook raises, so the desktop must be brought back
  // after loading has begun.
  const Case cases[] = {
      {"lower-case root", QStringLiteral("<layout><Desktop/></layout>"),
       QStringLiteral("Invalid desktop file format")},
      {"damaged element",
       QStringLiteral("<Layout><Desktop/><Securities damaged=\"1\"/><Board/></Layout>"),
       QStringLiteral("Damaged security marks")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTaskDialogs dialogs;
    // Exactly one message is expected for each failure, closed by the user. The load reports
    // failure through its result and this message, not through an exception.
    dialogs.Answer(mrClose, c.message);
    const TXmlDocument document = TXmlDocument::LoadFromString(c.text);
    EXPECT_FALSE(fFile->LoadLayoutDocument(document.DocumentElement()));
    EXPECT_EQ(dialogs.Questions().size(), 1U);
    // The second case starts from whatever the first left behind, so this check also guards the
    // starting point of the next round.
    EXPECT_EQ(Shape(), before);
    EXPECT_EQ(fManager->Color(), 0xFF336699U);
  }
  // A file that cannot be parsed raises the reader's error and changes nothing.
  WriteFile(Path("broken.xml"), "<Layout><Desktop>");
  EXPECT_THROW(fFile->LoadLayoutFile(Path("broken.xml")), EXmlError);
  EXPECT_EQ(Shape(), before);
  // Without a "Desktop" element the desktop is the empty one.
  const TXmlDocument bare =
      TXmlDocument::LoadFromString(QStringLiteral("<Layout><Board/></Layout>"));
  EXPECT_TRUE(fFile->LoadLayoutDocument(bare.DocumentElement()));
  // The count covers the whole test. One call means that the two failed loads above went back to
  // the previous desktop and not to the empty one.
  EXPECT_EQ(fEmptyLoads, 1);
}

TEST_F(DesktopFile, NamedAndSessionDesktops) {
  TTarvoLayouts layouts;
  MakeDesktop();
  const QStringList day = Shape();
  fFile->SaveNamedDesktop(layouts, QStringLiteral("Morning"));
  fManager->Clear();
  fManager->Empty();
  // The session desktop is saved while the desktop is empty, so it differs from "Morning". Loading
  // the wrong entry would show up in the shape.
  fFile->SaveSessionDesktop(layouts);
  // Names are found regardless of case: saved as "Morning", loaded as "morning" and dropped as
  // "MORNING".
  EXPECT_TRUE(fFile->LoadNamedDesktop(layouts, QStringLiteral("morning")));
  EXPECT_EQ(Shape(), day);
  {
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrClose, QStringLiteral("Invalid desktop file format"));
    // A name that was not saved ends like a wrong root, with the same message and a false result,
    // and the desktop on screen stays.
    EXPECT_FALSE(fFile->LoadNamedDesktop(layouts, QStringLiteral("Evening")));
  }
  EXPECT_EQ(Shape(), day);
  EXPECT_TRUE(fFile->DropNamedDesktop(layouts, QStringLiteral("MORNING")));
  // The session desktop was saved too, yet the count is zero after the drop: it is not counted
  // among the named desktops.
  EXPECT_EQ(layouts.Count(), 0);
}

// The last session's desktop is loaded while the session opens: a damaged element must end in
// the previous (or the empty) desktop with a message, never in an exception that would end
// the logon.
TEST_F(DesktopFile, ADamagedSessionDesktopAtLogonIsRecovered) {
  TTarvoLayouts layouts;
  TXmlNode session = layouts.Find(QString(), QStringLiteral("session"), true);
  // The "Desktop" element is needed to reach the damaged part. Without it the layout would count
  // as having no desktop and the empty one would be taken, with no failure to recover from.
  session.AppendChild(QStringLiteral("Desktop"));
  session.AppendChild(QStringLiteral("Securities")).SetAttribute(QStringLiteral("damaged"), "1");
  MakeDesktop();
  const QStringList before = Shape();
  TStartupDesktop startup;
  // The other startup settings keep their defaults, so the session entry prepared above is the
  // source that gets loaded.
  startup.Layouts = &layouts;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Damaged security marks"));
  EXPECT_NO_THROW(fFile->LoadStartupDesktop(startup));
  EXPECT_EQ(Shape(), before);
  EXPECT_EQ(dialogs.Questions().size(), 1U);
}

TEST_F(DesktopFile, TheStartupDesktopSources) {
  MakeDesktop();
  fFile->ExportLayout(Path("layout.xml"));
  fManager->Clear();
  fManager->Empty();
  // Only a folder is given here, not a file. The desktop was emptied before, so the two sheets
  // must come from the layout exported into that folder.
  TStartupDesktop offline;
  offline.Offline = true;
  offline.OfflineFolder = QString::fromStdString(fTemp.Path());
  fFile->LoadStartupDesktop(offline);
  EXPECT_EQ(Shape(), QStringList({"Day:2", "Night:1"}));

  // Refusing the last used layout leads to the empty desktop. The count of one also shows that the
  // offline start before it did not fall back.
  TStartupDesktop notLast;
  notLast.LastUsedLayout = false;
  fFile->LoadStartupDesktop(notLast);
  EXPECT_EQ(fEmptyLoads, 1);

  // A layout named at the start is loaded from its path, although the step before has just left
  // the desktop empty.
  TStartupDesktop byName;
  byName.LayoutSwitch = Path("layout.xml");
  fFile->LoadStartupDesktop(byName);
  EXPECT_EQ(Shape(), QStringList({"Day:2", "Night:1"}));
}

TEST(DefaultLayout, ChosenByPreferredRoleThenByRoleThenTheOnlyUnnamedFile) {
  const QStringList roles = {"FirmManager", "Trader", "TechAdmin"};
  const QStringList traderAndOther = {"/l/Trader.xml", "/l/Desk.xml"};
  const QStringList twoOthers = {"/l/Desk.xml", "/l/Other.xml"};
  struct Case {
    const char* name;
    QStringList files;
    QString preferred;
    QString role;
    QString expected;
  };
  // The choice goes by file name without folder and extension, regardless of case, so "DESK" finds
  // Desk.xml and "trader" finds Trader.xml. A FirmManager has no file of that name. Trader.xml
  // belongs to another role and is left out, so Desk.xml is the one remaining. With Desk.xml and
  // Other.xml both remaining there is no single candidate, and the result is empty.
  const Case cases[] = {
      {"the role's file", traderAndOther, {}, "trader", "/l/Trader.xml"},
      {"another role takes the unnamed one", traderAndOther, {}, "FirmManager", "/l/Desk.xml"},
      {"two unnamed files: none", twoOthers, {}, "Trader", {}},
      {"preferred first", traderAndOther, "DESK", "Trader", "/l/Desk.xml"},
      {"no files", {}, {}, "Trader", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseDefaultLayout(c.files, c.preferred, c.role, roles), c.expected);
  }
}

TEST_F(DesktopFile, FirstStartTakesTheDefaultDesktopOrOffersTheImport) {
  MakeDesktop();
  const QString folder = QString::fromStdString(fTemp.Path()) + QStringLiteral("/Layouts");
  ASSERT_TRUE(QDir().mkpath(folder));
  fFile->ExportLayout(folder + QStringLiteral("/Trader.xml"));
  fFile->ExportLayout(folder + QStringLiteral("/Other.xml"));
  // No session desktop is stored in here, which is what makes this a first start and sends the
  // choice to the layouts folder.
  TTarvoLayouts layouts;
  TStartupDesktop first;
  first.Layouts = &layouts;
  first.LayoutsFolder = folder;
  first.RoleNames = {"FirmManager", "Trader"};
  first.UserRole = QStringLiteral("Trader");
  QStringList imports;
  // Records the folder the import was offered with. An empty list therefore means that the user
  // was not asked.
  first.Import = [&](const QString& initialDir) {
    imports << initialDir;
    return false; // cancelled
  };
  fManager->Clear();
  fManager->Empty();
  fFile->LoadStartupDesktop(first);
  EXPECT_EQ(Shape(), QStringList({"Day:2", "Night:1"}));
  EXPECT_TRUE(imports.isEmpty());

  // Two files named after no role and a user of a third role: the import, cancelled.
  QFile::rename(folder + QStringLiteral("/Trader.xml"), folder + QStringLiteral("/Desk.xml"));
  // After the renaming the folder holds Desk.xml and Other.xml, and neither is the name of a role.
  // Nothing can be chosen, so the import is offered.
  first.UserRole = QStringLiteral("FirmManager");
  fFile->LoadStartupDesktop(first);
  EXPECT_EQ(imports, QStringList{folder});
  // The cancelled import ends in the empty desktop. The first start above found its file and added
  // nothing to this count.
  EXPECT_EQ(fEmptyLoads, 1);
}

} // namespace
