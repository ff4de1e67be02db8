// The short cuts the main window keeps for itself: the sheet-switching keys and Ctrl+W with
// their reasons, and the keys beside them that stay free.
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The translator looks for its language files beside the program.
int gArgc = 1;
char gName[] = "reserved-keys-test";
char* gArgv[] = {gName, nullptr};
QCoreApplication gApp(gArgc, gArgv);

constexpr TShortCut kLeft = 0x25, kRight = 0x27, kHome = 0x24, kEnd = 0x23;

TEST(MainWindowReservedKeys, SheetKeysAndCtrlWWithTheirReasons) {
  const QString sheets = QStringLiteral("Hot key already used for sheet switching");
  const QString widths = QStringLiteral("Hot key already used for column width adjusting");
  struct Case {
    TShortCut key;
    QString reason;
  };
  const Case cases[] = {
      {TShortCut(scAlt | kLeft), sheets},
      {TShortCut(scAlt | kRight), sheets},
      {TShortCut(scAlt | kHome), sheets},
      {TShortCut(scAlt | kEnd), sheets},
      {TShortCut(scAlt | '0'), sheets},
      {TShortCut(scAlt | '1'), sheets},
      {TShortCut(scAlt | '9'), sheets},
      {TShortCut(scCtrl | 'W'), widths},
      // Free: other modifiers, other keys, no key.
      {TShortCut('W'), QString()},
      {TShortCut(scAlt | 'W'), QString()},
      {TShortCut(scCtrl | scShift | 'W'), QString()},
      {TShortCut(scCtrl | '1'), QString()},
      {TShortCut(scAlt | scShift | '1'), QString()},
      {TShortCut(scAlt | 0x26), QString()}, // Alt+Up
      {scNone, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReservedShortCutReason(c.key), c.reason);
  }
  const std::vector<TReservedShortCut> reserved = MainWindowReservedShortCuts();
  ASSERT_EQ(reserved.size(), 15u);
  EXPECT_EQ(reserved.front().ShortCut, TShortCut(scAlt | kLeft));
  EXPECT_EQ(reserved.back().ShortCut, TShortCut(scCtrl | 'W'));
}

} // namespace
