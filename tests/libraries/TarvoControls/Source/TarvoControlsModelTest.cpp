// The rules of the small controls without widgets: the password field's eye and the file
// dialogs' filters, index and save extension.

#include "libraries/TarvoControls/Source/TarvoCommonDialogs.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEditModel.h"

#include <gtest/gtest.h>

namespace {

// Drives the password model and the dialog helpers directly and checks what they report after each
// step. The password model keeps state between calls, so the order of focus, text and hide calls
// is part of each test: once text is locked, the eye stays away until the field has been emptied.
// The dialog test runs one filter string through normalising, name filters and save extensions.
TEST(PasswordEditModel, EyeOnlyForUncommittedTextWhileFocused) {
  TPasswordEditModel model;
  model.SetFocused(true);
  model.ProcessChanging(QString());
  EXPECT_FALSE(model.EyeVisible()) << "empty";
  model.ProcessChanging(QStringLiteral("s"));
  EXPECT_TRUE(model.EyeVisible()) << "one character typed";
  model.SetRevealed(true);
  EXPECT_FALSE(model.PasswordMode());
  model.SetRevealed(false);
  EXPECT_TRUE(model.PasswordMode());

  // Leaving with text locks it, also after coming back and typing more.
  model.SetRevealed(true);
  model.SetFocused(false);
  model.HidePassword();
  EXPECT_TRUE(model.PasswordMode());
  EXPECT_FALSE(model.EyeVisible());
  model.SetFocused(true);
  model.ProcessChanging(QStringLiteral("se"));
  EXPECT_FALSE(model.EyeVisible());
  model.SetRevealed(true);
  EXPECT_TRUE(model.PasswordMode()) << "no eye, nothing shown";
  // Emptying the field lifts the lock, but the eye returns only with the next character.
  model.ProcessChanging(QString());
  EXPECT_FALSE(model.EyeVisible());
  model.ProcessChanging(QStringLiteral("n"));
  EXPECT_TRUE(model.EyeVisible()) << "emptied: the new text may be shown";

  // A refused paste or a commit locks as leaving does.
  model.HidePassword();
  EXPECT_FALSE(model.EyeVisible());
  EXPECT_TRUE(model.EyeDisabled());
}

// The text arrives before the focus, so it is locked, and typing more after focusing does not
// unlock it.
TEST(PasswordEditModel, TextSetWhileUnfocusedIsLocked) {
  TPasswordEditModel model;
  model.ProcessChanging(QStringLiteral("stored"));
  model.SetFocused(true);
  model.ProcessChanging(QStringLiteral("stored1"));
  EXPECT_FALSE(model.EyeVisible());
  // Leaving an empty field locks nothing.
  TPasswordEditModel empty;
  empty.SetFocused(true);
  empty.HidePassword();
  empty.ProcessChanging(QStringLiteral("x"));
  EXPECT_TRUE(empty.EyeVisible());
}

TEST(CommonDialogs, FiltersIndexAndSaveExtension) {
  const QString filter = QStringLiteral("Text files|*.txt|All files|*.*");
  EXPECT_EQ(NormalizeDialogFilter(filter), QStringLiteral("Text files|*.txt|All files|*"));
  EXPECT_EQ(DialogNameFilters(filter),
            (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")}));
  // Semicolons become the spaces that Qt expects between patterns, and a caption without a pattern
  // is dropped.
  EXPECT_EQ(DialogNameFilters(QStringLiteral("Logs|*.log;*.txt|Dangling")),
            QStringList{QStringLiteral("Logs (*.log *.txt)")});

  // The index counts from 1, and values below that are raised to 1.
  TDialogFilterIndex index;
  EXPECT_EQ(index.Get(), 1);
  index.Set(0);
  EXPECT_EQ(index.Get(), 1);
  index.Set(-5);
  EXPECT_EQ(index.Get(), 1);
  index.Set(2);
  EXPECT_EQ(index.ZeroBased(), 1);

  struct Case {
    const char* Name;
    int Index; // 0-based
    const char* DefaultExt;
    const char* Result;
  };
  // A "*.txt" filter supplies its own extension. The "*" filter has none to give, and an index of
  // 5 or -1 selects no filter, so the default extension is used, but only if it starts with a dot:
  // "csv" adds nothing. A dot in a directory such as v1.2 does not count as an extension, and an
  // empty name stays empty.
  const Case cases[] = {
      {"/tmp/report", 0, "", "/tmp/report.txt"},
      {"/tmp/report", 1, ".csv", "/tmp/report.csv"},
      {"/tmp/report", 1, "csv", "/tmp/report"},
      {"/tmp/report.log", 0, ".csv", "/tmp/report.log"},
      {"/tmp/report", 5, ".csv", "/tmp/report.csv"},
      {"/tmp/report", -1, ".csv", "/tmp/report.csv"},
      {"/tmp/v1.2/report", 0, "", "/tmp/v1.2/report.txt"},
      {"", 0, ".csv", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddSaveExtension(QString::fromUtf8(c.Name), filter, c.Index,
                               QString::fromUtf8(c.DefaultExt)),
              QString::fromUtf8(c.Result))
        << c.Name << " " << c.Index;
}

} // namespace
