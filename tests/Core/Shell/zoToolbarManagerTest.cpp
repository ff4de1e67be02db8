/*
 * Checks that a toolbar manager keeps a caption and two flags for a registered toolbar, falls back
 * to the toolbar's own name for one it was never given, and rejects a second registration. A
 * second case shows that loading from and saving to layout XML leave both the flags and the
 * document untouched. The manager is given the addresses of stack objects, so the toolbars are
 * declared before it and outlive it.
 */
#include "Core/Shell/zoToolbarManager.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"

#include <gtest/gtest.h>

namespace {

class Toolbar : public IToolbar {
 public:
  Toolbar(QString name, QString caption) : fName(std::move(name)), fCaption(std::move(caption)) {}
  QString ToolbarCaption() const override { return fCaption; }
  QString ToolbarName() const override { return fName; }

 private:
  QString fName;
  QString fCaption;
};

} // namespace

TEST(ToolbarManager, CaptionsAndFlagsOfRegisteredToolbars) {
  Toolbar standard(QStringLiteral("StandardToolbar"), QStringLiteral("Standard"));
  Toolbar sheets(QStringLiteral("SheetsToolbar"), QStringLiteral("Sheets"));
  Toolbar charts(QStringLiteral("ChartsToolbar"), QStringLiteral("Charts"));
  TToolbarManager manager;
  manager.Register(&standard, standard.ToolbarCaption(), true, true);
  manager.Register(&sheets, sheets.ToolbarCaption(), false, true);

  EXPECT_EQ(manager.ToolbarCaption(&standard), u"Standard");
  // charts was never registered, so the answer is its ToolbarName, ChartsToolbar, and not its
  // caption Charts; Properties gives null for the same toolbar.
  EXPECT_EQ(manager.ToolbarCaption(&charts), u"ChartsToolbar");
  ASSERT_NE(manager.Properties(&sheets), nullptr);
  EXPECT_FALSE(manager.Properties(&sheets)->Customizable);
  EXPECT_TRUE(manager.Properties(&sheets)->Visible);
  EXPECT_EQ(manager.Properties(&charts), nullptr);

  EXPECT_THROW(manager.Register(&standard, QStringLiteral("Again"), false, false), EListError);
  // The refused call must leave the first entry as it was: the caption is still Standard, not
  // Again, and the count stays at 2.
  EXPECT_EQ(manager.ToolbarCaption(&standard), u"Standard");
  EXPECT_EQ(manager.Count(), 2);
}

TEST(ToolbarManager, TheBarsElementIsNeitherReadNorWritten) {
  TXmlDocument document = TXmlDocument::LoadFromString(QStringLiteral(
      "<Layout><Bars><Bar Name=\"Standard\" Visible=\"0\"/></Bars><Empty/></Layout>"));
  const QString before = document.SaveToString();
  Toolbar standard(QStringLiteral("StandardToolbar"), QStringLiteral("Standard"));
  TToolbarManager manager;
  manager.Register(&standard, standard.ToolbarCaption(), true, true);
  manager.Load(document.DocumentElement().Child(QStringLiteral("Bars")));
  // Visible was registered as true while the XML says 0, so a flag that is still true shows that
  // the element was not applied.
  EXPECT_TRUE(manager.Properties(&standard)->Visible);
  manager.Save(document.DocumentElement().Child(QStringLiteral("Empty")));
  EXPECT_EQ(document.DocumentElement().Child(QStringLiteral("Empty")).ChildCount(), 0);
  EXPECT_EQ(document.SaveToString(), before);
}
