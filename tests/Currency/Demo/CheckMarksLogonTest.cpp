// The user's security check marks in the terminal's run against the local exchange: marks put
// on securities in one session go into the user's "layout.xml" with the session's desktop when
// the session ends, and show again on those securities after the next logon, the files read
// back by a settings manager of its own and the rows received afresh; a mark cleared in the second
// session is gone from the file after it, and the others stay.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Base/zoKQSettings.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

const QString kUser = QStringLiteral("MU0001");

QString LayoutFile() {
  TKQSettingsManager* settings = GVSettings();
  settings->SetFolder(settings->GetAppDataFolder());
  return settings->UserPath(settings->BasePath(), kUser) + QStringLiteral("layout.xml");
}

QString ProfileFile() {
  TKQSettingsManager* settings = GVSettings();
  settings->SetFolder(settings->GetAppDataFolder());
  return settings->UserPath(settings->BasePath(), kUser) + QStringLiteral("profile.xml");
}

TRvsTable* Securities(TfmMain& core) {
  return core.Store()->Tables()->FindTable(QStringLiteral("SECURITIES"));
}

TRvsRecord* Security(TfmMain& core, const QString& board, const QString& code) {
  TRvsTable* table = Securities(core);
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))).trimmed() == board &&
        VarToStr(row->GetDataN(QStringLiteral("SECCODE"))).trimmed() == code)
      return row;
  }
  return nullptr;
}

// As the "Mark With" menu marks a record: edit, set, post.
void SetMark(TRvsRecord* row, const Variant& mark) {
  row->Edit();
  row->SetDataN(QStringLiteral("SYS_CHECKMARK"), mark);
  row->Post();
}

// The marks the table's rows show, "BOARD CODE" to the letter.
QMap<QString, QString> Shown(TfmMain& core) {
  QMap<QString, QString> marks;
  TRvsTable* table = Securities(core);
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    const Variant mark = row->GetDataN(QStringLiteral("SYS_CHECKMARK"));
    if (!mark.IsNull() && !VarToStr(mark).trimmed().isEmpty())
      marks.insert(VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))).trimmed() + u' ' +
                       VarToStr(row->GetDataN(QStringLiteral("SECCODE"))).trimmed(),
                   VarToStr(mark).trimmed());
  }
  return marks;
}

// The marks of the session's desktop in the user's layout file, "BOARD;CODE" to the letter.
QMap<QString, QString> Stored() {
  QMap<QString, QString> marks;
  if (!QFile::exists(LayoutFile()))
    return marks;
  const TXmlDocument doc = TXmlDocument::LoadFromFile(LayoutFile());
  for (const TXmlNode& layout : doc.DocumentElement().Children()) {
    const TXmlNode securities = layout.Child(QStringLiteral("Securities"));
    if (layout.Attribute(QStringLiteral("Type")) != u"session" || !securities)
      continue;
    for (const TXmlNode& entry : securities.Children(QStringLiteral("Security")))
      marks.insert(entry.Attribute(QStringLiteral("Code")),
                   entry.Attribute(QStringLiteral("Mark")));
  }
  return marks;
}

// Logs on (the password notice put off) and waits for the desktop's securities window and the
// market's securities.
TfmMain* LogOn(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  if (!run.StartOnline(dialogs)) {
    ADD_FAILURE() << "not online";
    return nullptr;
  }
  TfmMain& core = run.Shell().Core();
  if (!core_test::PumpUntil(
          [&] {
            TRvsTable* table = Securities(core);
            return BrowseWindow(core, QStringLiteral("Secs")) && table &&
                   table->Records()->Count() > 10;
          },
          20000))
    ADD_FAILURE() << "no securities window with the market's securities";
  return &core;
}

} // namespace

TEST(CheckMarksLogon, MarksOfOneSessionShowAfterTheNextLogon) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  TfmMain* core = LogOn(run, dialogs);
  ASSERT_NE(core, nullptr);
  // A code as long as its column and a shorter one, padded in the column.
  TRvsRecord* usd = Security(*core, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
  TRvsRecord* cny = Security(*core, QStringLiteral("CNGD"), QStringLiteral("CNYRUB_TOM"));
  TRvsRecord* eur = Security(*core, QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM"));
  ASSERT_TRUE(usd && cny && eur);
  SetMark(usd, Variant(QStringLiteral("C")));
  SetMark(cny, Variant(QStringLiteral("F")));
  SetMark(eur, Variant(QStringLiteral("A")));
  const QMap<QString, QString> marked = {
      {QStringLiteral("CETS USD000UTSTOM"), QStringLiteral("C")},
      {QStringLiteral("CNGD CNYRUB_TOM"), QStringLiteral("F")},
      {QStringLiteral("CETS EUR_RUB__TOM"), QStringLiteral("A")}};
  ASSERT_EQ(Shown(*core), marked);
  run.Quit(dialogs);
  EXPECT_EQ(Stored(), (QMap<QString, QString>{{QStringLiteral("CETS;EUR_RUB__TOM"), "A"},
                                              {QStringLiteral("CETS;USD000UTSTOM"), "C"},
                                              {QStringLiteral("CNGD;CNYRUB_TOM"), "F"}}));

  // The next session: the marks come back with the securities' rows, received from the
  // exchange rather than from the session's table cache.
  ASSERT_TRUE(QDir(GVSettings()->RvsCacheFolder(kUser)).removeRecursively());
  FreeSettingsManager();
  core = LogOn(run, dialogs);
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core_test::PumpUntil([&] { return Shown(*core) == marked; }, 20000))
      << QStringList(Shown(*core).keys()).join(u',').toStdString();
  // A mark cleared stays cleared through the market's refreshes of its row, and the file
  // loses it; the others stay.
  cny = Security(*core, QStringLiteral("CNGD"), QStringLiteral("CNYRUB_TOM"));
  ASSERT_NE(cny, nullptr);
  SetMark(cny, Variant::Null());
  // The stream of other traders' orders refreshes the securities' rows meanwhile.
  core_test::PumpUntil([] { return false; }, 3000);
  QMap<QString, QString> left = marked;
  left.remove(QStringLiteral("CNGD CNYRUB_TOM"));
  EXPECT_EQ(Shown(*core), left);
  run.Quit(dialogs);
  EXPECT_EQ(Stored(), (QMap<QString, QString>{{QStringLiteral("CETS;EUR_RUB__TOM"), "A"},
                                              {QStringLiteral("CETS;USD000UTSTOM"), "C"}}));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Marks an older profile keeps in its own "Securities" element show at logon, bad entries
// left out, and go on with the session's desktop; the profile keeps its options.
TEST(CheckMarksLogon, MarksOfTheProfileShowAndStayWithTheDesktop) {
  TDemoRun run;
  {
    QDir().mkpath(QFileInfo(ProfileFile()).absolutePath());
    QFile file(ProfileFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?><profile>"
               "<Options><UseValueSets>1</UseValueSets></Options><Securities>"
               "<Security Code=\"CETS;EUR_RUB__TOM\" Mark=\"B\"/>"
               "<Security Code=\"CETS;USD000UTSTOM\" Mark=\"J\"/>"
               "<Security Code=\"CNGDCNYRUB_TOM\" Mark=\"C\"/>"
               "<Security Code=\"NONE;GONE\" Mark=\"D\"/>"
               "</Securities></profile>");
  }
  FreeSettingsManager();
  ScriptedTaskDialogs dialogs;
  TfmMain* core = LogOn(run, dialogs);
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        return Shown(*core) ==
               QMap<QString, QString>{{QStringLiteral("CETS EUR_RUB__TOM"), QStringLiteral("B")}};
      },
      20000))
      << QStringList(Shown(*core).keys()).join(u',').toStdString();
  run.Quit(dialogs);
  // A mark of a security the session did not have is kept too.
  EXPECT_EQ(Stored(), (QMap<QString, QString>{{QStringLiteral("CETS;EUR_RUB__TOM"), "B"},
                                              {QStringLiteral("NONE;GONE"), "D"}}));
  const TXmlDocument profile = TXmlDocument::LoadFromFile(ProfileFile());
  EXPECT_TRUE(profile.DocumentElement().Child(QStringLiteral("Options")));
  EXPECT_TRUE(profile.DocumentElement().Child(QStringLiteral("Snapping")));
  EXPECT_EQ(dialogs.Pending(), 0u);
}
