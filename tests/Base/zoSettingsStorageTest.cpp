/*
 * Checks how settings storages keep an XML file in step with a manager that supplies their folder
 * and user. A test gives the manager a folder, logs a user on if needed, then attaches a storage
 * made with new; attaching loads it once the folder is known, and the manager frees it. Destroying
 * the manager also saves, so two tests end it in an inner block and look at the files afterwards.
 * A user storage needs a user before it is attached. Load failures are reported once, in state
 * shared by the process, so that state is reset before each test.
 */
#include "Base/zoSettingsStorage.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// ASSERT_TRUE leaves just this helper, so after a failed open the failure is recorded but the
// calling test goes on. WriteOnly empties an existing file first.
void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that is missing or cannot be opened gives the same empty result as an empty file.
QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A storage that counts its loads and saves.
class TCountingStorage : public TSettingsStorage {
 public:
  using TSettingsStorage::TSettingsStorage;
  void Load() override {
    // Counted before the base call, so an attempt that throws counts too.
    ++Loads;
    TSettingsStorage::Load();
  }
  void Save() override {
    ++Saves;
    TSettingsStorage::Save();
  }
  int Loads = 0;
  int Saves = 0;
};

class SettingsStorage : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsLoadReports(); }
  tt_test::TempFolder fTemp{"tt-settings"};
  // One level below the temporary folder, which lets a test see whether something was written
  // above the settings folder.
  QString Base() const { return Q(fTemp.Path()) + QStringLiteral("/base"); }
};

TEST_F(SettingsStorage, HostileUserIdsStayInsideTheirOwnProfileFolder) {
  struct Case {
    QString user;
    QString folder;
  };
  // Each replaced character gives one underscore: "../../etc" has four dots and two slashes before
  // the name and becomes six underscores and "etc". The dot of "a.b" stays, and an empty id still
  // gets a folder name.
  const Case cases[] = {
      {QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
      {QStringLiteral("trader1"), QStringLiteral("trader1")},
      {QStringLiteral("a.b"), QStringLiteral("a.b")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QStringLiteral(".."), QStringLiteral("__")},
      {QStringLiteral("../../etc"), QStringLiteral("______etc")},
      {QStringLiteral("..\\x"), QStringLiteral("___x")},
      {QStringLiteral(".hidden"), QStringLiteral("_hidden")},
      {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
      {QStringLiteral("nl\nx\r"), QStringLiteral("nl_x_")},
      {QString(QChar(0)) + QStringLiteral("z"), QStringLiteral("_z")},
      {QString(QChar(0x7F)), QStringLiteral("_")},
      {QStringLiteral("\"*<>?|"), QStringLiteral("______")},
      {QString(), QStringLiteral("_")},
      {QStringLiteral("Иванов"), QStringLiteral("Иванов")},
  };
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  const QString profiles = QDir::cleanPath(Base() + QStringLiteral("/Profiles"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user.toStdString());
    EXPECT_EQ(TSettingsManager::SafeUserFolderName(c.user), c.folder);
    const QString path = manager.UserPath(manager.BasePath(), c.user);
    EXPECT_EQ(path, manager.BasePath() + QStringLiteral("Profiles/") + c.folder + u'/');
    // The cleaned path has "Profiles" as its parent only if the name adds exactly one level. A
    // name left as ".." would clean to the base folder and fail here.
    EXPECT_EQ(QFileInfo(QDir::cleanPath(path)).absolutePath(), profiles);
    // An empty id means nobody is logged on, so there is no folder to expect.
    if (!c.user.isEmpty()) {
      manager.SetUserID(c.user);
      EXPECT_TRUE(QFileInfo(path).isDir());
    }
  }
  // Nothing was made beside "Profiles" in the base folder or above it.
  EXPECT_EQ(QDir(Base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("Profiles")});
  EXPECT_EQ(QDir(Q(fTemp.Path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("base")});
}

TEST_F(SettingsStorage, PlacementFollowsRelativeAwareness) {
  for (const bool relativeAware : {true, false}) {
    SCOPED_TRACE(relativeAware);
    tt_test::TempFolder temp("tt-settings");
    TSettingsManager manager(relativeAware);
    manager.SetFolder(Q(temp.Path()));
    manager.SetUserID(QStringLiteral("u1"));
    // The manager owns a storage from SetManager on, so these are not deleted here.
    auto* global = new TSettingsStorage(QStringLiteral("some/dir/config.xml"),
                                        QStringLiteral("config"), false);
    auto* user =
        new TSettingsStorage(QStringLiteral("profile.xml"), QStringLiteral("profile"), true);
    global->SetManager(&manager);
    user->SetManager(&manager);
    EXPECT_EQ(global->FileName(), QStringLiteral("config.xml"));
    EXPECT_EQ(global->FilePath(), Q(temp.Path()) + u'/');
    // Built as a user storage in both passes, but a manager that is not relative-aware turns that
    // off and puts it beside the global file.
    EXPECT_EQ(user->Relative(), relativeAware);
    EXPECT_EQ(user->FilePath(), relativeAware ? Q(temp.Path()) + QStringLiteral("/Profiles/u1/")
                                              : Q(temp.Path()) + u'/');
    manager.Save(false);
    EXPECT_TRUE(QFileInfo::exists(global->FullFileName()));
    EXPECT_TRUE(QFileInfo::exists(user->FullFileName()));
    const QByteArray bytes = ReadBytes(user->FullFileName());
    EXPECT_TRUE(bytes.startsWith(R"(<?xml version="1.0" encoding="windows-1251"?>)"))
        << bytes.constData();
  }
}

TEST_F(SettingsStorage, NothingIsWrittenToTheWorkingFolderBeforeTheFolderIsSet) {
  tt_test::TempFolder work("tt-settings-cwd");
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Q(work.Path())));
  {
    // The manager ends inside the block because its destructor saves as well, and that has to
    // happen while the working folder is still the empty one.
    TSettingsManager manager(false);
    auto* storage =
        new TSettingsStorage(QStringLiteral("profile.xml"), QStringLiteral("profile"), false);
    storage->SetManager(&manager);
    storage->Save();
  }
  QDir::setCurrent(previous);
  EXPECT_TRUE(QDir(Q(work.Path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SettingsStorage, UserChangesSaveAndLoadOnlyUserStorages) {
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  auto* global = new TCountingStorage(QStringLiteral("g.xml"), QStringLiteral("g"), false);
  global->SetManager(&manager);
  EXPECT_THROW((new TCountingStorage(QStringLiteral("u.xml"), QStringLiteral("u"), true))
                   ->SetManager(&manager),
               EAssertionFailed);
  // The refused storage stays in the list; it is freed by the manager like the others.
  manager.SetUserID(QStringLiteral("u1"));
  auto* user = new TCountingStorage(QStringLiteral("p.xml"), QStringLiteral("p"), true);
  user->SetManager(&manager);
  EXPECT_EQ(user->Loads, 1);
  // Only the change counts from here on: the global storage must not be loaded again when users
  // change.
  const int globalLoads = global->Loads;

  // The same id again is no change, so neither a load nor a save follows.
  manager.SetUserID(QStringLiteral("u1"));
  EXPECT_EQ(user->Loads, 1);
  EXPECT_EQ(user->Saves, 0);

  manager.SetUserID(QString()); // logging off
  // Logging off writes the old user's data but loads nothing, as there is no new profile to read.
  EXPECT_EQ(user->Saves, 1);
  EXPECT_EQ(user->Loads, 1);
  EXPECT_EQ(global->Saves, 0);
  EXPECT_EQ(global->Loads, globalLoads);

  manager.SetUserID(QStringLiteral("u2"));
  EXPECT_EQ(user->Loads, 2);
  EXPECT_EQ(user->FilePath(), manager.BasePath() + QStringLiteral("Profiles/u2/"));
}

TEST_F(SettingsStorage, UserLoggedOnBeforeTheFolderIsSetKeepsTheSettings) {
  TSettingsManager manager(true);
  manager.SetUserID(QStringLiteral("u1"));
  auto* user = new TCountingStorage(QStringLiteral("p.xml"), QStringLiteral("p"), true);
  // The user is already known, so attaching passes where the storage without a user was refused in
  // the test above, but loading waits for SetFolder.
  user->SetManager(&manager);
  EXPECT_EQ(user->Loads, 0); // no folder yet
  manager.SetFolder(Base());
  EXPECT_EQ(user->Loads, 1);
  user->Root().AppendChild(QStringLiteral("kept"));
  manager.Save(true);
  EXPECT_TRUE(QFileInfo(Base() + QStringLiteral("/Profiles/u1/p.xml")).isFile());
}

TEST_F(SettingsStorage, RootNameIsComparedIgnoringCase) {
  QDir().mkpath(Base());
  WriteBytes(Base() + QStringLiteral("/config.xml"),
             "<CONFIG><options><a>1</a></options></CONFIG>");
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  auto* storage =
      new TSettingsStorage(QStringLiteral("config.xml"), QStringLiteral("config"), false);
  storage->SetManager(&manager);
  // Had the upper-case root been refused, the file would count as broken: an EXmlError here and a
  // copy with the ".bad" ending.
  EXPECT_TRUE(storage->LoadDocument(false));
  EXPECT_EQ(storage->Root().Child(QStringLiteral("options")).Child(QStringLiteral("a")).Text(),
            QStringLiteral("1"));
  EXPECT_FALSE(QFileInfo::exists(Base() + QStringLiteral("/config.xml.bad")));
}

TEST_F(SettingsStorage, MissingFileStartsEmptyWithoutBadCopy) {
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  auto* storage = new TSettingsStorage(QStringLiteral("none.xml"), QStringLiteral("none"), false);
  storage->SetManager(&manager);
  // A missing file is no error: the result is false and the root is an empty element with the name
  // given to the constructor.
  EXPECT_FALSE(storage->LoadDocument(true));
  EXPECT_EQ(storage->Root().Name(), QStringLiteral("none"));
  EXPECT_EQ(storage->Root().ChildCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(storage->FullFileName() + QStringLiteral(".bad")));
}

TEST_F(SettingsStorage, UnreadableFileIsKeptAsBadCopyBeforeDefaultsReplaceIt) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString reason;
  };
  // An empty reason skips the check of the message's end; only the well-formed file with a foreign
  // root has a fixed text there.
  const Case cases[] = {
      {"broken", "<config><options><a>1</a></opt", QString()},
      {"foreign root", "<other><x/></other>", QStringLiteral("Invalid stream format")},
      {"no root", "<?xml version=\"1.0\"?>", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettingsLoadReports();
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Error loading application settings from file"));
    tt_test::TempFolder temp("tt-settings");
    const QString fileName = Q(temp.Path()) + QStringLiteral("/config.xml");
    WriteBytes(fileName, c.bytes);
    {
      TSettingsManager manager(true);
      manager.SetFolder(Q(temp.Path())); // loads nothing: no storage yet
      auto* storage =
          new TSettingsStorage(QStringLiteral("config.xml"), QStringLiteral("config"), false);
      storage->SetManager(&manager); // loads: the broken file is set aside
      EXPECT_EQ(ReadBytes(fileName + QStringLiteral(".bad")), c.bytes);
      EXPECT_EQ(storage->Root().ChildCount(), 0);
      try {
        // Attaching left the broken file in place and made a copy, so reading it again fails
        // again. LoadDocument throws where Load shows the dialog.
        storage->LoadDocument(false);
        ADD_FAILURE() << "no error";
      } catch (const EXmlError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Error loading application settings from file \"") + fileName +
            QStringLiteral("\": ")))
            << e.Message().toStdString();
        if (!c.reason.isEmpty()) {
          EXPECT_TRUE(e.Message().endsWith(c.reason)) << e.Message().toStdString();
        }
      }
      storage->Load(); // reported once only
      ASSERT_EQ(dialogs.Questions().size(), 1U);
      EXPECT_EQ(dialogs.Questions()[0].Kind, zoError);
    } // the manager saves the empty document over the file
    EXPECT_NE(ReadBytes(fileName), c.bytes);
    EXPECT_EQ(ReadBytes(fileName + QStringLiteral(".bad")), c.bytes);
  }
}

TEST_F(SettingsStorage, ComponentsAndCopies) {
  QDir().mkpath(Base() + QStringLiteral("/shipped"));
  WriteBytes(Base() + QStringLiteral("/shipped/c.xml"), "<c><v>shipped</v></c>");
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  auto* storage = new TSettingsStorage(QStringLiteral("c.xml"), QStringLiteral("c"), false);
  storage->SetManager(&manager);
  // With true the copy is made only if the storage has no file yet, so the second call returns
  // false and keeps "mine". With false it overwrites.
  EXPECT_TRUE(storage->CopyFrom(Base() + QStringLiteral("/shipped"), true));
  WriteBytes(storage->FullFileName(), "<c><v>mine</v></c>");
  EXPECT_FALSE(storage->CopyFrom(Base() + QStringLiteral("/shipped"), true));
  EXPECT_EQ(ReadBytes(storage->FullFileName()), QByteArray("<c><v>mine</v></c>"));
  EXPECT_TRUE(storage->CopyFrom(Base() + QStringLiteral("/shipped/"), false));
  EXPECT_EQ(ReadBytes(storage->FullFileName()), QByteArray("<c><v>shipped</v></c>"));
  EXPECT_FALSE(storage->CopyFrom(Base() + QStringLiteral("/absent"), false));

  QObject source;
  source.setObjectName(QStringLiteral("ignored"));
  source.setProperty("dynamic", 1); // only declared properties are stored
  storage->SaveComponent(&source, QString(), QStringLiteral("Window"));
  EXPECT_TRUE(storage->Root().Child(QStringLiteral("Window")));
  QObject target;
  // A node that does not exist leaves the component as it was.
  storage->LoadComponent(&target, QString(), QStringLiteral("Missing"));
  EXPECT_TRUE(target.objectName().isEmpty());
}

TEST_F(SettingsStorage, FailedSaveAsksToRetryUntilClosed) {
  TSettingsManager manager(true);
  manager.SetFolder(Base());
  auto* storage = new TSettingsStorage(QStringLiteral("s.xml"), QStringLiteral("s"), false);
  storage->SetManager(&manager);
  // A folder in the file's place makes every write fail, whoever runs the test.
  ASSERT_TRUE(QDir().mkpath(storage->FullFileName() + QStringLiteral("/blocked")));
  {
    tt_test::ScriptedTaskDialogs dialogs;
    // Two retries meet the same obstacle, so three attempts ask three questions before Close ends
    // the loop.
    dialogs.Answer(mrRetry, QStringLiteral("Error saving application settings into file"))
        .Answer(mrRetry)
        .Answer(mrClose);
    storage->Save(); // gives up silently after Close
    ASSERT_EQ(dialogs.Questions().size(), 3U);
    const TTaskDialogRequest& question = dialogs.Questions()[0];
    EXPECT_EQ(question.Kind, zoError);
    EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrRetry, mrClose}));
    EXPECT_EQ(question.DefaultButton, mrRetry);
    EXPECT_TRUE(question.Text.contains(storage->FullFileName())) << question.Text.toStdString();
  }

  // Retry after the cause is gone writes the file.
  class TClearingService : public ITaskDialogService {
   public:
    explicit TClearingService(QString path) : fPath(std::move(path)) {}
    TTaskDialogAnswer Ask(const TTaskDialogRequest&) override {
      ++Asked;
      // Removing the folder that blocks the file before answering Retry lets the next attempt
      // succeed, so one question is enough.
      QDir(fPath).removeRecursively();
      return {mrRetry, false};
    }
    int Asked = 0;

   private:
    QString fPath;
  };
  auto service = std::make_unique<TClearingService>(storage->FullFileName());
  // Kept because service is empty after the move. It is valid only while the service is installed,
  // so Asked has to be read before the previous service is put back.
  TClearingService* clearing = service.get();
  auto previous = SetTaskDialogService(std::move(service));
  storage->Save();
  EXPECT_EQ(clearing->Asked, 1);
  SetTaskDialogService(std::move(previous));
  EXPECT_TRUE(QFileInfo(storage->FullFileName()).isFile());
  EXPECT_TRUE(TXmlDocument::LoadFromFile(storage->FullFileName()).DocumentElement());
}

} // namespace
