// The main window's profile and desktop hooks: the toolbars it registers, the snapping options
// in the profile, a profile saved and loaded back through a real "layout.xml" file (sheets,
// background, security marks, snapping, the listeners' profile values), a desktop without
// "Desktop" falling back to the default one, and "Make Actions List".

#include "Core/MainForm/zoBaseMainFormProfile.h"

#include "Base/zoDialogPositions.h"
#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoKeyMapEditorRules.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/MainForm/zoShader.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Shell/zoToolbarManager.h"
#include "Core/ValueSets/zoSecurityProperties.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Where the client library the core may load lies.
QString LibraryFolder() {
  // JXTSRL_LIBRARY is a build-time definition that holds the library's path with its file name;
  // absolutePath() drops the name and leaves the folder, which is what the window's constructor is
  // given.
  return QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath();
}

// The expected lists are compared as whole vectors, so an entry that is missing, extra, changed or
// out of order fails the case, and the behaviour value printed with the failure tells which
// edition it was.
TEST(MainToolbars, RegisteredInOrderAsTheEditionAllows) {
  using E = TMainToolbarEntry;
  const E status{"StatusToolbar", "", true, true};
  const E standard{"StandardToolbar", "", true, true};
  const E sheets{"SheetsToolbar", "", false, true};
  const E signalBar{"SignalsToolbar", "SheetsToolbar", false, true};
  const E charts{"ChartsToolbar", "", false, false};
  const E firms{"FirmFilterToolbar", "", false, true};
  const E finder{"SecFinderToolbar", "", false, true};
  struct Case {
    TInterfaceBehaviour behaviour;
    std::vector<E> expected;
  };
  // The two bits act independently: with neither there are six entries, ibNoChartsToolbar takes
  // the fifth one out, ibSecFinderToolbar puts one after the last. With both set the count is six
  // again (6 - 1 + 1), so a check of the count alone would not tell that case from the first.
  const Case cases[] = {
      {0, {status, standard, sheets, signalBar, charts, firms}},
      {BehaviourBit(ibNoChartsToolbar), {status, standard, sheets, signalBar, firms}},
      {BehaviourBit(ibSecFinderToolbar),
       {status, standard, sheets, signalBar, charts, firms, finder}},
      {BehaviourBit(ibNoChartsToolbar) | BehaviourBit(ibSecFinderToolbar),
       {status, standard, sheets, signalBar, firms, finder}},
  };
  for (const Case& c : cases) {
    TMainEditionConfig edition;
    edition.GUIBehaviour = c.behaviour;
    EXPECT_EQ(MainToolbarRegistrations(edition), c.expected) << c.behaviour;
  }
}

// Covers both directions of the snapping options: valid values must survive being written as text
// and parsed again, while values that cannot be used must leave the target as it was before the
// call.
TEST(MainSnapping, SavedAndReadBackAndBadSizesKeepTheirs) {
  TSnapping saved;
  saved.SnapToGrid = false;
  saved.FriendSnap = false;
  saved.GridSize().SetAsPoint({8, 6});
  saved.SnapSize().SetAsPoint({20, 3});
  TXmlDocument profile(QStringLiteral("Profile"));
  SaveSnapping(profile.DocumentElement(), saved);
  // Saving twice into the same element is deliberate: a save that only appended would leave two
  // children here, and the count below would be 2.
  SaveSnapping(profile.DocumentElement(), saved);
  EXPECT_EQ(profile.DocumentElement().Children().size(), 1U) << "one element, replaced";

  TSnapping read;
  // The parsed document is a temporary that lives until the end of this statement, long enough for
  // LoadSnapping to read from its element. Nothing of it may be used afterwards.
  LoadSnapping(TXmlDocument::LoadFromString(profile.SaveToString()).DocumentElement(), read);
  EXPECT_FALSE(read.SnapToGrid);
  EXPECT_FALSE(read.FriendSnap);
  // Neither of these two flags was touched in the saved object, so they come back with the value a
  // new TSnapping starts with, next to the two that were switched off.
  EXPECT_TRUE(read.KeepInside);
  EXPECT_TRUE(read.ParentSnap);
  EXPECT_EQ(read.GridSize().AsPoint(), TPoint(8, 6));
  EXPECT_EQ(read.SnapSize().AsPoint(), TPoint(20, 3));

  // A zero grid would stop the snapping arithmetic: such sizes are not taken.
  const TXmlDocument bad = TXmlDocument::LoadFromString(
      QStringLiteral("<Profile><Snapping SnapToGrid='x'><GridSize X='0' Y='-4'/><SnapSize X='1001' "
                     "Y='abc'/></Snapping></Profile>"));
  // A new object starts with a grid of 4 by 4 and a snap distance of 12 by 12. Of the values
  // above, 0 and -4 are too small, 1001 is too large and 'abc' is no number, so all four are
  // refused and both sizes stay. The flag 'x' is unreadable as well and SnapToGrid stays true.
  TSnapping kept;
  LoadSnapping(bad.DocumentElement(), kept);
  EXPECT_TRUE(kept.SnapToGrid);
  EXPECT_EQ(kept.GridSize().AsPoint(), TPoint(4, 4));
  EXPECT_EQ(kept.SnapSize().AsPoint(), TPoint(12, 12));
  // A null node and a profile that has no Snapping element are both accepted as input and change
  // nothing, so a caller need not check for the element first.
  LoadSnapping(TXmlNode(), kept);
  LoadSnapping(TXmlDocument(QStringLiteral("Profile")).DocumentElement(), kept);
  EXPECT_EQ(kept.GridSize().AsPoint(), TPoint(4, 4));
}

// The profile values listeners get to see, as they saw them.
class ProfileListener : public IBroadcastListener {
 public:
  // Broadcasts of other types fail the cast and are ignored. Of the profile ones, the save reason
  // writes a child element into the node that came with the broadcast, and any other reason is
  // counted as a load and reads that child back. A value of "7" in loaded therefore shows that the
  // node given on loading holds what was written on saving.
  void HandleBroadcast(TBroadcast& broadcast) override {
    if (auto* values = dynamic_cast<TOperateProfileValuesBroadcast*>(&broadcast)) {
      TXmlNode& node = *values->Node();
      if (broadcast.Reason() == irProfileValuesSave) {
        node.AppendChild(QStringLiteral("Listener")).SetAttribute(QStringLiteral("v"), "7");
        ++saves;
      } else {
        loaded = node.Child(QStringLiteral("Listener")).Attribute(QStringLiteral("v"));
        ++loads;
      }
    }
  }
  QString GetListenerName() const override { return QStringLiteral("ProfileListener"); }
  // The counters add up over every window the listener was added to. In the round trip one window
  // saves and another loads, and both report to the same object, so one save and one load is the
  // total for both.
  int saves = 0;
  int loads = 0;
  QString loaded;
};

// Each test gets its own fixture object, and with it a new temporary folder and a listener with
// zeroed counters, so no file or count passes from one test to the next.
class MainProfile : public ::testing::Test {
 protected:
  // A main window with the fake user interface behind it, ready for use once constructed. The
  // order of the members matters: main is constructed with ui, so ui has to be declared first,
  // which also makes it the last of the two to be destroyed.
  struct Window {
    explicit Window(ProfileListener& listener)
        : main(ui, TMainEditionConfig{}, TConnectEnvironment{}, LibraryFolder()) {
      main.AddModule(&listener);
      main.initialize();
    }
    FakeMainWindowUi ui;
    TfmBaseMain main;
    TMDIManager& Desktop() { return *main.MDIManager(); }
    // The captions of the active board's sheets in board order, or an empty list when no board is
    // active.
    QStringList Sheets() {
      QStringList names;
      TMDIBoard* board = Desktop().ActiveBoard();
      // Item 0 is not counted as a sheet, so the loop begins at 1: a board whose Count() is 2
      // yields one caption. This matches the tests, where Item(1) is the first sheet after
      // Empty().
      for (int i = 1; board && i < board->Count(); ++i)
        names << board->Item(i)->Caption();
      return names;
    }
  };

  QTemporaryDir fDir;
  // As a member of the fixture the listener outlives the windows, which are locals of the test
  // bodies and hold a pointer to it.
  ProfileListener fListener;
};

// One window is filled with recognisable values and saved, then a second one loads them. The
// desktop goes through a file on disk and the profile through a string, so whatever is checked at
// the end has been written out and parsed, not merely kept in memory.
TEST_F(MainProfile, SavedAndLoadedBackThroughTheLayoutFile) {
  ASSERT_TRUE(fDir.isValid());
  const QString layoutFile = fDir.filePath(QStringLiteral("layout.xml"));
  TXmlDocument profile(QStringLiteral("Profile"));
  // An element that no part of the program knows, put there to show that saving clears the old
  // content of the profile and does not just add to it.
  profile.DocumentElement().AppendChild(QStringLiteral("Stale"));
  {
    // The inner scope destroys this window before the next one is created, so nothing the second
    // window shows can come from the first except by way of the profile and the layout file.
    Window window(fListener);
    window.Desktop().Empty();
    // Empty() leaves one sheet on the board. It is renamed here and a second is appended, which
    // gives the list "Day", "Night" that is expected after loading.
    window.Desktop().ActiveBoard()->Item(1)->SetCaption(QStringLiteral("Day"));
    window.Desktop().ActiveBoard()->Append(QStringLiteral("Night"), 0);
    window.Desktop().SetColor(0xFF102030);
    window.Desktop().Snapping().GridSize().SetAsPoint({10, 10});
    const TXmlDocument marks = TXmlDocument::LoadFromString(QStringLiteral(
        "<Profile><Securities><Security Code='TQBR;SBER' Mark='C'/></Securities></Profile>"));
    window.main.LoadSecurityMarks(marks.DocumentElement());
    ASSERT_NE(window.main.SecurityConfig(), nullptr);

    TTarvoLayouts layouts;
    // The save has two targets: the profile element takes the snapping and the listeners' values,
    // while the desktop is put into the layouts document, which is written to its file separately
    // below.
    window.main.SaveProfileSettings(profile.DocumentElement(), &layouts, nullptr);
    EXPECT_EQ(window.main.SecurityConfig(), nullptr) << "the cached marks are dropped";
    EXPECT_EQ(fListener.saves, 1);
    EXPECT_FALSE(profile.DocumentElement().Child(QStringLiteral("Stale"))) << "emptied first";
    ASSERT_TRUE(profile.DocumentElement().Child(QStringLiteral("Snapping")));
    layouts.Document().SaveToFile(layoutFile);
  }

  // A new window, the profile and the layout file read back from their bytes.
  Window window(fListener);
  TTarvoLayouts layouts;
  layouts.Document() = TXmlDocument::LoadFromFile(layoutFile);
  const TXmlDocument reread = TXmlDocument::LoadFromString(profile.SaveToString());
  TStartupDesktop startup;
  // Only a pointer is handed over, so layouts has to stay alive while the profile is being loaded.
  startup.Layouts = &layouts;
  // Created before the load so that a message shown during it would be recorded in Questions().
  ScriptedTaskDialogs dialogs;
  window.main.LoadProfileSettings(reread.DocumentElement(), startup);
  EXPECT_TRUE(dialogs.Questions().empty()) << "the session desktop loads without complaint";
  EXPECT_EQ(window.Sheets(), QStringList({"Day", "Night"}));
  EXPECT_EQ(window.Desktop().Color(), 0xFF102030U);
  EXPECT_EQ(window.Desktop().Snapping().GridSize().AsPoint(), TPoint(10, 10));
  EXPECT_EQ(fListener.loads, 1);
  EXPECT_EQ(fListener.loaded, QStringLiteral("7"));
  ASSERT_NE(window.main.SecurityConfig(), nullptr);
  const TSecurityProperties* mark =
      window.main.SecurityConfig()->Find(QStringLiteral("TQBR"), QStringLiteral("SBER"));
  ASSERT_NE(mark, nullptr) << "the marks travel with the session desktop";
  EXPECT_EQ(mark->CheckMark, QStringLiteral("C"));
}

// The desktop is first made different from the default one, with two sheets and a colour of its
// own; otherwise a load that did nothing at all would pass the checks.
TEST_F(MainProfile, ADesktopWithoutItsDesktopElementIsTheDefaultOne) {
  Window window(fListener);
  window.Desktop().Empty();
  window.Desktop().ActiveBoard()->Append(QStringLiteral("Night"), 0);
  window.Desktop().SetColor(0xFF102030);
  ASSERT_EQ(window.Sheets().size(), 2);
  // The first text has a board but no Desktop element, the second has neither. Both have to end
  // the same way, with a single sheet and the reset colour.
  for (const char* text : {"<Layout><Board/></Layout>", "<Layout/>"}) {
    SCOPED_TRACE(text);
    const TXmlDocument bare = TXmlDocument::LoadFromString(QString::fromLatin1(text));
    window.main.LoadDesktop(bare.DocumentElement());
    EXPECT_EQ(window.Sheets().size(), 1) << "one empty sheet";
    EXPECT_EQ(window.Desktop().Color(), kResetDesktopColor);
  }
  // A null node is a valid argument too and leads to the default desktop.
  window.main.LoadDesktop(TXmlNode());
  EXPECT_EQ(window.Sheets().size(), 1);

  // Saved and loaded by the window itself: the desktop comes back.
  window.Desktop().ActiveBoard()->Append(QStringLiteral("Night"), 0);
  TXmlDocument saved(QStringLiteral("Layout"));
  window.main.SaveDesktop(saved.DocumentElement());
  // This load in between brings the window back to one sheet. Without it the two sheets counted at
  // the end could simply be those that were never removed.
  window.main.LoadDesktop(TXmlNode());
  window.main.LoadDesktop(saved.DocumentElement());
  EXPECT_EQ(window.Sheets().size(), 2);
}

// The positions live in an object reached through DialogPositions(), not in the window, so the
// test has to clear and fill that object itself around each save and load.
TEST_F(MainProfile, DialogPositionsTravelWithTheDesktop) {
  Window window(fListener);
  window.Desktop().Empty();
  // Loading a null node empties the shared positions, so entries left by earlier code in the same
  // process cannot reach the saved document.
  DialogPositions().Load(TXmlNode());
  // The rectangle is given by its edges: left 30 and top 40 are what Read() later returns as X and
  // Y, while 330 and 240 are the right and bottom edges, for a size of 300 by 200.
  DialogPositions().WritePlace(QStringLiteral("TdlgPlaced"), TRect(30, 40, 330, 240), std::nullopt);
  TXmlDocument saved(QStringLiteral("Layout"));
  window.main.SaveDesktop(saved.DocumentElement());
  ASSERT_TRUE(saved.DocumentElement().Child(QStringLiteral("Dialogs")));

  // Cleared once more after the save, and checked, so that the 30 and 40 read after the load must
  // come from the document.
  DialogPositions().Load(TXmlNode());
  EXPECT_EQ(DialogPositions().Read(QStringLiteral("TdlgPlaced")).X, kNoPlaceValue);
  window.main.LoadDesktop(TXmlDocument::LoadFromString(saved.SaveToString()).DocumentElement());
  EXPECT_EQ(DialogPositions().Read(QStringLiteral("TdlgPlaced")).X, 30);
  EXPECT_EQ(DialogPositions().Read(QStringLiteral("TdlgPlaced")).Y, 40);

  // A desktop without them leaves no stale positions behind.
  const TXmlDocument bare =
      TXmlDocument::LoadFromString(QStringLiteral("<Layout><Desktop/><Board/></Layout>"));
  window.main.LoadDesktop(bare.DocumentElement());
  EXPECT_EQ(DialogPositions().Read(QStringLiteral("TdlgPlaced")).X, kNoPlaceValue);
}

// Follows marks from a layout document into the rows of a table that already exists, and from
// there into the next saved document.
TEST_F(MainProfile, MarksOfALoadedDesktopShowInTheSecuritiesTable) {
  Window window(fListener);
  window.Desktop().Empty();
  TRvsTable* securities = window.main.Store()->Tables()->Add(QStringLiteral("SECURITIES"));
  securities->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  securities->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  securities->Columns()->Add(QStringLiteral("SYS_CHECKMARK"), dtChars)->SetLength(1);
  // The key is board and code in this order, the same two parts in the same order as in the
  // document's Code attribute, "TQBR;SBER".
  securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  // This row starts without a mark and must gain one.
  TRvsRecord* sber =
      securities->Insert({QStringLiteral("TQBR"), QStringLiteral("SBER"), Variant()});
  // This row starts with a mark that the document does not mention. It must lose it, which shows
  // that loading replaces the marks and does not merge them with those already in the table.
  TRvsRecord* gazp =
      securities->Insert({QStringLiteral("TQBR"), QStringLiteral("GAZP"), QStringLiteral("A")});
  // Gives "null" for a null field, so that a removed mark can be told from one that holds only
  // blanks; other values are compared without surrounding spaces.
  const auto mark = [](TRvsRecord* row) {
    const Variant value = row->GetDataN(QStringLiteral("SYS_CHECKMARK"));
    return value.IsNull() ? QStringLiteral("null") : VarToStr(value).trimmed();
  };

  const TXmlDocument file = TXmlDocument::LoadFromString(
      QStringLiteral("<Layout><Desktop/><Board/><Securities><Security Code='TQBR;SBER' Mark='C'/>"
                     "</Securities></Layout>"));
  ScriptedTaskDialogs dialogs;
  EXPECT_TRUE(window.main.DesktopFile().LoadLayoutDocument(file.DocumentElement()));
  EXPECT_EQ(mark(sber), QStringLiteral("C"));
  EXPECT_EQ(mark(gazp), QStringLiteral("null")) << "the loaded desktop does not mark it";

  // The marks go on with the desktop when it is saved again.
  TXmlDocument saved(QStringLiteral("Layout"));
  window.main.SaveDesktop(saved.DocumentElement());
  const TXmlNode entry =
      saved.DocumentElement().Child(QStringLiteral("Securities")).Child(QStringLiteral("Security"));
  EXPECT_EQ(entry.Attribute(QStringLiteral("Code")), QStringLiteral("TQBR;SBER"));
  EXPECT_EQ(entry.Attribute(QStringLiteral("Mark")), QStringLiteral("C"));
}

// Changes one colour of the Entry scheme, exports it, resets it with a desktop that has no schemes
// and brings it back from the file. The last save shows that a loaded customisation still counts
// as one.
TEST_F(MainProfile, CustomisedColourSchemesTravelWithTheDesktop) {
  Window window(fListener);
  window.Desktop().Empty();
  TMainColorSchemes& schemes = window.main.ColorSchemes();
  ASSERT_EQ(schemes.Registered().size(), 2U);
  EXPECT_EQ(schemes.Registered()[0].first, QStringLiteral("Browse"));
  EXPECT_EQ(schemes.Registered()[1].first, QStringLiteral("Entry"));
  // This pointer is used again after each load below, so loading has to change the existing style
  // in place; a load that built new style objects would leave it dangling.
  TTarvoCustomColors* buy = schemes.EntryScheme()->Styles().Items().Find(QStringLiteral("Buy"));
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->BackColor(), 0xFFD3F1D3U);
  buy->SetBackColor(0xFF00FF00);

  ASSERT_TRUE(fDir.isValid());
  const QString file = fDir.filePath(QStringLiteral("exported.xml"));
  window.main.DesktopFile().ExportLayout(file);
  const TXmlDocument written = TXmlDocument::LoadFromFile(file);
  const std::vector<TXmlNode> saved =
      written.DocumentElement().Child(QStringLiteral("Desktop")).Children(QStringLiteral("Scheme"));
  // Two schemes are registered but only Entry was changed, so Browse is not written.
  ASSERT_EQ(saved.size(), 1U) << "only the customised scheme";
  EXPECT_EQ(saved[0].Attribute(QStringLiteral("Name")), QStringLiteral("Entry"));

  // A desktop without schemes gives the described colours back.
  const TXmlDocument bare =
      TXmlDocument::LoadFromString(QStringLiteral("<Layout><Desktop/><Board/></Layout>"));
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(window.main.DesktopFile().LoadLayoutDocument(bare.DocumentElement()));
  EXPECT_EQ(buy->BackColor(), 0xFFD3F1D3U);
  // The scheme must also stop counting as customised; with the flag still set, the next save would
  // write it again although its colours are the described ones.
  EXPECT_FALSE(schemes.EntryScheme()->Modified());

  // The exported file brings the customisation back.
  ASSERT_TRUE(window.main.DesktopFile().LoadLayoutFile(file));
  EXPECT_EQ(buy->BackColor(), 0xFF00FF00U);
  TXmlDocument again(QStringLiteral("Layout"));
  window.main.SaveDesktop(again.DocumentElement());
  EXPECT_EQ(again.DocumentElement()
                .Child(QStringLiteral("Desktop"))
                .Children(QStringLiteral("Scheme"))
                .size(),
            1U)
      << "and keeps it for the next save";
}

// The element is the root of its document, so it stays in place with its name while the children
// below it go.
TEST_F(MainProfile, ClearGlobalSettingsEmptiesTheDocumentElement) {
  Window window(fListener);
  TXmlDocument global(QStringLiteral("Config"));
  global.DocumentElement().AppendChild(QStringLiteral("Options"));
  global.DocumentElement().SetAttribute(QStringLiteral("Version"), QStringLiteral("3"));
  window.main.ClearGlobalSettings(global.DocumentElement());
  EXPECT_TRUE(global.DocumentElement().Children().empty());
  EXPECT_EQ(global.DocumentElement().Name(), QStringLiteral("Config"));
}

// Toolbars of the window layer, found by their component names.
class FakeToolbar : public IToolbar {
 public:
  // The caption is the name with " bar" added, so that the two differ and a check of the caption
  // cannot pass by reading the name.
  explicit FakeToolbar(QString name) : fName(std::move(name)) {}
  QString ToolbarCaption() const override { return fName + QStringLiteral(" bar"); }
  QString ToolbarName() const override { return fName; }

 private:
  QString fName;
};

TEST_F(MainProfile, ToolbarsRegisteredWithTheManager) {
  Window window(fListener);
  std::vector<std::unique_ptr<FakeToolbar>> bars;
  // All seven toolbars can be found, including the one this edition does not use. If one is absent
  // from the manager, that is the edition's choice and not a failed lookup.
  for (const char* name : {"StatusToolbar", "StandardToolbar", "SheetsToolbar", "SignalsToolbar",
                           "ChartsToolbar", "FirmFilterToolbar", "SecFinderToolbar"})
    bars.push_back(std::make_unique<FakeToolbar>(QString::fromLatin1(name)));
  // Looks a toolbar up by name and returns a pointer still owned by bars, or null when the name is
  // unknown. The toolbars are held by unique_ptr, so their addresses stay the same when the vector
  // grows.
  auto named = [&](const QString& name) -> const IToolbar* {
    for (const auto& bar : bars)
      if (bar->ToolbarName() == name)
        return bar.get();
    return nullptr;
  };
  window.main.RegisterToolbars(named);
  TToolbarManager& manager = *window.main.ToolbarManager();
  EXPECT_EQ(manager.Count(), 6);
  // The manager finds properties by the toolbar's address. Index 4 is ChartsToolbar and index 6 is
  // SecFinderToolbar in the list of names above.
  const TToolbarProperties* charts = manager.Properties(bars[4].get());
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(charts->Caption, QStringLiteral("ChartsToolbar bar"));
  EXPECT_FALSE(charts->Customizable);
  EXPECT_FALSE(charts->Visible);
  EXPECT_EQ(manager.Properties(bars[6].get()), nullptr) << "no securities finder by default";
}

// Builds its window by hand because the fixture's Window is fixed to the default edition. The
// order of ui and main is kept as it is there.
TEST_F(MainProfile, WithoutTheChartsToolbarItIsNeverRegistered) {
  FakeMainWindowUi ui;
  TMainEditionConfig edition;
  edition.GUIBehaviour = BehaviourBit(ibNoChartsToolbar);
  TfmBaseMain main(ui, edition, TConnectEnvironment{}, LibraryFolder());
  main.initialize();
  FakeToolbar charts(QStringLiteral("ChartsToolbar"));
  FakeToolbar status(QStringLiteral("StatusToolbar"));
  // The lookup knows just two toolbars and answers null for other names, such as StandardToolbar.
  // Registration has to pass over those and still reach the ones that exist.
  main.RegisterToolbars([&](const QString& name) -> const IToolbar* {
    return name == charts.ToolbarName()   ? &charts
           : name == status.ToolbarName() ? &status
                                          : nullptr;
  });
  EXPECT_EQ(main.ToolbarManager()->Properties(&charts), nullptr);
  EXPECT_NE(main.ToolbarManager()->Properties(&status), nullptr);
}

TEST_F(MainProfile, MakeActionsListWritesTheContextActions) {
  ASSERT_TRUE(fDir.isValid());
  Window window(fListener);
  {
    ScriptedTaskDialogs dialogs;
    // The dialog is scripted before the call that shows it. Pending() at 0 afterwards proves that
    // the message really came up, which the return value alone would not.
    dialogs.Answer(mrOk, QStringLiteral("Список успешно сохранён."));
    EXPECT_TRUE(window.main.MakeActionsListExecute(fDir.path()));
    EXPECT_EQ(dialogs.Pending(), 0U);
  }
  const TXmlDocument written = TXmlDocument::LoadFromFile(fDir.filePath("Actions.xml"));
  const TXmlNode root = written.DocumentElement();
  EXPECT_EQ(root.Name(), QStringLiteral("Actions"));
  QStringList codes;
  for (const TXmlNode& action : root.Children())
    codes << action.Attribute(QStringLiteral("Code"));
  EXPECT_TRUE(codes.contains(QStringLiteral("Secs")));
  EXPECT_FALSE(codes.contains(QStringLiteral("Preferences"))) << "a plain action";
  EXPECT_EQ(codes.count(QStringLiteral("Secs")), 1);
  // The expected order is computed from the codes themselves, ignoring case, so the test need not
  // be changed when actions are added to the catalogue.
  QStringList sorted = codes;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(codes, sorted);

  // A folder that cannot take the file: the failure is told, nothing is claimed.
  const QString blocked = fDir.filePath(QStringLiteral("blocked"));
  // Creates an ordinary file under the name that is then passed as the folder. A file cannot
  // contain Actions.xml, so writing fails without any change to access rights.
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Не удалось сохранить файл Actions.xml."));
  EXPECT_FALSE(window.main.MakeActionsListExecute(blocked));
  EXPECT_EQ(dialogs.Pending(), 0U);
}

} // namespace

// The highlight time of changed securities is the profile's: 2000 ms unless the user chose
// another, handed to the shader when the profile is loaded.
TEST_F(MainProfile, TheProfilesHighlightTimeReachesTheShader) {
  ASSERT_TRUE(fDir.isValid());
  const QString folder = fDir.path();
  // The factory copies the folder's path, so it does not depend on a local variable of the test
  // when it is called.
  SetSettingsManagerFactory([folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                QStringList{QStringLiteral("tradeterm")});
  });
  TKQProfile& profile = *dynamic_cast<TKQSettingsManager*>(SettingsManager())->Profile();
  EXPECT_EQ(profile.Shaders().LifeTime, 2000U);
  // Set before the window exists, and different from the default, so the 7000 seen in the shader
  // cannot be its own starting value.
  profile.Shaders().LifeTime = 7000;
  {
    Window window(fListener);
    ASSERT_NE(window.main.ShaderManager(), nullptr);
    // The document is empty on purpose: the time is taken from the settings manager's profile, and
    // the load only triggers passing it on.
    const TXmlDocument empty(QStringLiteral("Profile"));
    window.main.LoadProfileSettings(empty.DocumentElement(), TStartupDesktop{});
    EXPECT_EQ(window.main.ShaderManager()->LifeTime(), 7000U);
  }
  // The manager and the factory are shared by the whole process and refer to this test's temporary
  // folder, which goes away with the fixture. Both are dropped here, after the inner scope has
  // destroyed the window.
  FreeSettingsManager();
  SetSettingsManagerFactory(nullptr);
}

// The window's hot keys: at creation the declared keys are the default map and the window's
// own keys are reserved; a profile's "KeyMap" reaches the catalogue's actions, the profile
// saved gets the user's keys back, and a profile without keys gives the declared ones again.
TEST_F(MainProfile, HotKeysTravelWithTheProfile) {
  Window window(fListener);
  TKeyMapManager* keys = window.main.KeyMapManager();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->MainMenu(), window.main.ActionCatalogue());
  QString hint;
  // Nothing was reserved by the test itself: creating the window is enough for Alt+1 to be found,
  // and Find() also fills in the reason.
  EXPECT_TRUE(TReservedShortCuts::Find(TextToShortCut(QStringLiteral("Alt+1")), hint));
  EXPECT_EQ(hint, u"Hot key already used for sheet switching");
  TCustomAction* preferences =
      window.main.ActionCatalogue()->FindAction(QStringLiteral("Preferences"));
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->ShortCut(), TextToShortCut(QStringLiteral("Ctrl+O")));

  const TXmlDocument stored = TXmlDocument::LoadFromString(QStringLiteral(
      "<Profile><KeyMap><item name='Preferences' keys='Shift+Ctrl+O'/></KeyMap></Profile>"));
  // The default TStartupDesktop has no layouts attached; the keys come from the profile element
  // alone.
  window.main.LoadProfileSettings(stored.DocumentElement(), TStartupDesktop{});
  EXPECT_EQ(preferences->ShortCut(), TextToShortCut(QStringLiteral("Shift+Ctrl+O")));
  TXmlDocument saved(QStringLiteral("Profile"));
  TTarvoLayouts layouts;
  window.main.SaveProfileSettings(saved.DocumentElement(), &layouts, nullptr);
  const TXmlNode item =
      saved.DocumentElement().Child(QStringLiteral("KeyMap")).Child(QStringLiteral("item"));
  EXPECT_EQ(item.Attribute(QStringLiteral("name")), u"Preferences");
  EXPECT_EQ(item.Attribute(QStringLiteral("keys")), u"Shift+Ctrl+O");

  const TXmlDocument none(QStringLiteral("Profile"));
  // The profile has no KeyMap element, yet this load is not without effect: it takes the user's
  // key away, and Preferences goes from Shift+Ctrl+O back to Ctrl+O.
  window.main.LoadProfileSettings(none.DocumentElement(), TStartupDesktop{});
  EXPECT_EQ(preferences->ShortCut(), TextToShortCut(QStringLiteral("Ctrl+O")));
  TXmlDocument empty(QStringLiteral("Profile"));
  window.main.SaveProfileSettings(empty.DocumentElement(), &layouts, nullptr);
  const TXmlNode map = empty.DocumentElement().Child(QStringLiteral("KeyMap"));
  ASSERT_TRUE(map) << "an empty KeyMap element";
  // Preferences has its declared key again, and such a key is not written, so the map is saved
  // without items.
  EXPECT_EQ(map.ChildCount(), 0);
}
