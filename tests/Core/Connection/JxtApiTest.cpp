// Binding the client library by name: the required and optional entry points, the
// capability set and the file name, against stand-ins that lack some names.

#include "Core/Connection/JxtApi.h"

#include "tests/support/ErrorText.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// FAKE_JXT_DIR is a string literal supplied by the build and joined to the pattern at compile
// time; the variant only fills in the end of the file name.
QString Fake(const char* variant) {
  return QStringLiteral(FAKE_JXT_DIR "/libfake_jxtsrl_%1.so").arg(QLatin1String(variant));
}

// /proc/self/exe is Linux's link to the running program. canonicalPath follows it and gives the
// folder without a trailing slash, so callers add their own.
QString ExecutableFolder() {
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Builds the full set minus the named entries, so a row lists only what its library lacks. It
// counts from 0 to kJxtSrlAddOnCount - 1 and thus needs the enumerators to be numbered without
// gaps.
TJxtSrlAddOns AllBut(std::initializer_list<TJxtSrlAddOn> missing) {
  TJxtSrlAddOns set;
  for (int i = 0; i < kJxtSrlAddOnCount; ++i) {
    const auto addOn = static_cast<TJxtSrlAddOn>(i);
    if (std::find(missing.begin(), missing.end(), addOn) == missing.end())
      set.Include(addOn);
  }
  return set;
}

TEST(JxtApi, VariantsBindOrNameTheFirstMissingRequiredFunction) {
  struct Case {
    const char* variant;
    const char* error; // empty: loads
    TJxtSrlAddOns addOns;
  };
  // In the rows that expect an error the set is left empty and is not looked at, since the loop
  // moves on before comparing it. "bare" also has an empty set, but it must load: none of the
  // optional entries is needed for that.
  const Case cases[] = {
      {"all", "", AllBut({})},
      {"shipped", "", AllBut({jsaSoftConnect, jsaLogon})},
      {"no_connectex", "", AllBut({jsaConnectEx})},
      {"no_errormsgex", "", AllBut({jsaErrorMsgEx})},
      {"bare", "", TJxtSrlAddOns()},
      {"no_setsnapshot", "JxtSetSnapshot function is not supported by JXTSRL.DLL library", {}},
      {"no_connect", "JxtConnect function is not supported by JXTSRL.DLL library", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    if (*c.error) {
      // The constructor itself has to throw, and its text must name the function that could not be
      // found.
      EXPECT_EQ(tt_test::ErrorText([&] { TJxtApi api(Fake(c.variant)); }), c.error);
      continue;
    }
    const TJxtApi api(Fake(c.variant));
    EXPECT_EQ(api.GetJxtSrlAddons().Bits(), c.addOns.Bits());
    // Required entries are bound in every variant that loads, "bare" included.
    EXPECT_NE(api.JxtSetSnapshot(), nullptr);
    EXPECT_NE(api.JxtFreeBuffer(), nullptr);
    // An optional entry's pointer is null exactly when its flag is missing from the set, so
    // callers may test either one.
    EXPECT_EQ(api.JxtConnectEx() != nullptr, c.addOns.Contains(jsaConnectEx));
    EXPECT_EQ(api.JxtSoftConnect() != nullptr, c.addOns.Contains(jsaSoftConnect));
  }
}

TEST(JxtApi, ErrorTextFallsBackToThePlainEntryWithoutTheLanguageForm) {
  const TJxtApi withEx(Fake("all"));
  EXPECT_STREQ(withEx.JxtErrorMsgEx(-19, "Russian"), "ex Russian -19");
  // Without the extended entry the same call still works: the language is dropped and only the
  // code reaches the plain function.
  const TJxtApi withoutEx(Fake("no_errormsgex"));
  EXPECT_STREQ(withoutEx.JxtErrorMsgEx(-19, "Russian"), "plain -19");
}

TEST(JxtApi, FileNameIsAlwaysAbsolute) {
  const QString exe = ExecutableFolder();
  struct Case {
    QString path;
    QString file;
  };
  // A path that ends in a slash is a folder and gets the default file name; anything else is taken
  // as the file itself. An empty path gives the default name beside the executable.
  const Case cases[] = {
      {QString(), exe + "/libjxtsrl.so"},
      {QStringLiteral("/opt/tt/"), QStringLiteral("/opt/tt/libjxtsrl.so")},
      {QStringLiteral("/opt/tt/other.so"), QStringLiteral("/opt/tt/other.so")},
      {QStringLiteral("other.so"), exe + "/other.so"},
      // A relative folder is taken from the executable's folder, never the current one.
      {QStringLiteral("bridge/libjxtsrl.so"), exe + "/bridge/libjxtsrl.so"},
      {QStringLiteral("offline/"), exe + "/offline/libjxtsrl.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(TJxtApi::LibraryFileName(c.path), c.file);
  }
}

TEST(JxtApi, DefaultPathsLoadFromTheExecutablesFolder) {
  // The build puts a copy of the full stand-in beside this program as libjxtsrl.so.
  for (const QString& path : {QString(), ExecutableFolder() + "/"}) {
    const TJxtApi api(path);
    // The empty path and the folder form must both arrive at the same full file name.
    EXPECT_EQ(api.FileName(), ExecutableFolder() + "/libjxtsrl.so");
    // The first call returns the bound function pointer and the second runs it, so "fake" comes
    // from the loaded library itself.
    EXPECT_STREQ(api.JxtGetVersion()(), "fake");
  }
}

TEST(JxtApi, AMissingFileRaisesTheLoadersError) {
  const std::string text =
      tt_test::ErrorText([] { TJxtApi api(QStringLiteral("/nonexistent/libjxtsrl.so")); });
  // Only the path is looked for, because the rest of the message is the system loader's own
  // wording.
  EXPECT_NE(text.find("/nonexistent/libjxtsrl.so"), std::string::npos) << text;
}

} // namespace
