// The key-map editor's column captions, which are no controls of their own, in the edition's
// Russian pack under keys of their own.

#include "Base/zoBaseForm.h"
#include "Core/MainForm/Lang/zoCoreLanguagePacks.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Currency/Lang/fqLanguagePacks.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(KeyMapTexts, TheEditorsColumnsInRussian) {
  // The translator and the packs as the program's start gives them.
  ConfigureFormsTranslator();
  RegisterCoreLanguagePacks();
  RegisterCurrencyLanguagePacks();
  Translator().SetLanguage(QStringLiteral("Russian"));
  TfrKeyMapEditor editor;
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  TVirtualTreeColumns& columns = editor.CommandTree()->Tree().Header().Columns();
  EXPECT_EQ(columns.Items(0).Text(), QStringLiteral("Команда"));
  EXPECT_EQ(columns.Items(1).Text(), QStringLiteral("Горячая клавиша"));
  Translator().SetLanguage(QStringLiteral("English"));
}

} // namespace
