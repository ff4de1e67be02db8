// Opening the securities window from the main window on real widgets (offscreen) over a
// core logged on to the local exchange: the real securities window opens at the security of
// the window the user looked at, with that row marked and focused; showing a security again
// that the window cannot show brings the "Can't locate security" notice, a plain opening
// does not.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/Core/MainForm/TableCommandFakes.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// A table window's browser that fills "%COLUMN" references from its current record, as the
// table windows do.
class TRecordBrowser : public table_commands_test::TFakeBrowser {
 public:
  using TFakeBrowser::TFakeBrowser;
  void FillParams(TRvsParams* params) override {
    for (int i = 0; Current && i < params->Count(); ++i) {
      TRvsParam* param = params->Items(i);
      const QString text = VarToStr(param->Value());
      if (!text.startsWith(u'%'))
        continue;
      if (TRvsColumn* column = Current->Table()->Columns()->FindColumn(text.mid(1)))
        param->SetValue(Current->GetDataC(column));
    }
  }
};

class TLookedAtWindow : public TBaseChild {
 public:
  TLookedAtWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  IRvsDisplay* DisplayInterface() override { return Browser.get(); }

  std::unique_ptr<TRecordBrowser> Browser;

 private:
  const TBaseChildClass& fClass;
};

TBaseChildClass gLookedAt = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("LookedAt");
  return clazz;
}();

class MainWindowSecsLocateTest : public ::testing::Test {
 protected:
  MainWindowSecsLocateTest() {
    gLookedAt.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TLookedAtWindow>(manager, gLookedAt);
    };
    // The securities window is the real table window.
    RegisterFactory(TfrBaseBrowse::ClassInfo());
  }
  ~MainWindowSecsLocateTest() override {
    fWindow.reset();
    ClearChildFactories();
  }

  bool LogOn() {
    // The table windows find their store by name, as the program's shell registers it; the
    // store leaves the list as the core frees it.
    RvsStores()->Add(fWindow->Core->Store());
    if (!fWindow->LogOn(fTrading, fLogs.Path(), Q("MU0001"), Q("demo1")))
      return false;
    fWindow->View->show();
    TUlsoManager& ulso = *fWindow->Core->Ulso();
    ulso.LoadTable(Q("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    fSecurities = ulso.FindRvsTable(Q("SECURITIES"));
    return fSecurities &&
           core_test::PumpUntil([&] { return fSecurities->Records()->Count() >= 3; }, 10000);
  }

  // A window the user looks at over `table`, opened as the action `code` opens it, with
  // `current` as its current record.
  TRecordBrowser* LookAt(TRvsTable* table, const char* code, TRvsRecord* current) {
    auto* window = dynamic_cast<TLookedAtWindow*>(
        fWindow->Manager().AppendChild(&gLookedAt, {}, TXmlNode(), true));
    if (!window)
      return nullptr;
    window->Browser = std::make_unique<TRecordBrowser>(table, Q(code));
    window->Browser->Current = current;
    window->Display();
    return window->Browser.get();
  }

  TCustomAction* Action(const char* name) const {
    return fWindow->Core->ActionCatalogue()->FindAction(Q(name));
  }

  // The active window when it is the securities window.
  TfrBaseBrowse* SecuritiesWindow() const {
    auto* browse = dynamic_cast<TfrBaseBrowse*>(fWindow->Core->GetActiveBrowser());
    const InterfacePtr<IRvsContext> context = browse ? browse->GetContext() : nullptr;
    return context && context->GetCode() == Q("Secs") ? browse : nullptr;
  }

  // A search result of the main store for (board, code).
  TRvsRecord* SearchResult(const char* board, const char* code) const {
    TRvsTable* found = fWindow->Core->Store()->FindTable(Q("SYS_SEARCHRESULTS"));
    if (!found)
      return nullptr;
    TRvsColumn* boardColumn = found->Columns()->FindColumn(Q("SECBOARD"));
    TRvsColumn* codeColumn = found->Columns()->FindColumn(Q("SECCODE"));
    std::vector<Variant> values(size_t(std::max(boardColumn->Index(), codeColumn->Index()) + 1));
    values[size_t(boardColumn->Index())] = Variant(Q(board));
    values[size_t(codeColumn->Index())] = Variant(Q(code));
    return found->Insert(values);
  }

  std::unique_ptr<TMainWindow> fWindow = std::make_unique<TMainWindow>();
  ExchangeSim fTrading{FxMarketOptions()};
  TempFolder fLogs{"main-window-secs-locate"};
  TRvsTable* fSecurities = nullptr;
};

TEST_F(MainWindowSecsLocateTest, TheSecuritiesWindowOpensAtTheSecurityLookedAt) {
  ASSERT_TRUE(LogOn());
  TRvsRecord* looked = fSecurities->Records()->Records(2);
  ASSERT_NE(LookAt(fSecurities, "Trades", looked), nullptr);
  TCustomAction* secs = Action("Secs");
  ASSERT_NE(secs, nullptr);
  secs->Update();
  ASSERT_TRUE(secs->Execute());
  TfrBaseBrowse* window = SecuritiesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetCurrent(), looked);
  ASSERT_NE(window->GetSelection(), nullptr);
  EXPECT_EQ(window->GetSelection()->Count(), 1);
  EXPECT_TRUE(window->GetSelection()->Contains(looked));

  // From the securities window itself nothing is located again: the focus stays.
  TRvsRecord* other = window->GetDataSet()->Records()->GetItem(0) == looked
                          ? window->GetDataSet()->Records()->GetItem(1)
                          : window->GetDataSet()->Records()->GetItem(0);
  fWindow->Core->FocusBrowserRecord(window, other);
  ASSERT_EQ(window->GetCurrent(), other);
  secs->Execute();
  ASSERT_EQ(SecuritiesWindow(), window);
  EXPECT_EQ(window->GetCurrent(), other);
}

TEST_F(MainWindowSecsLocateTest, ShowingASecurityTheWindowCannotShowBringsTheNotice) {
  ASSERT_TRUE(LogOn());
  TRvsTable* found = fWindow->Core->Store()->FindTable(Q("SYS_SEARCHRESULTS"));
  ASSERT_NE(found, nullptr);
  TRvsRecord* missing = SearchResult("CETS", "NOSUCH_TOM");
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(LookAt(found, "FoundSecurities", missing), nullptr);

  // Opened plainly, a security it cannot show is no matter for a notice.
  {
    ScriptedTaskDialogs dialogs;
    TCustomAction* secs = Action("Secs");
    secs->Update();
    ASSERT_TRUE(secs->Execute());
    ASSERT_NE(SecuritiesWindow(), nullptr);
    EXPECT_TRUE(dialogs.Questions().empty());
  }

  ASSERT_NE(LookAt(found, "FoundSecurities", missing), nullptr);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, Q("Can't locate security"));
  TCustomAction* show = Action("IncludeSecsInValueSet");
  ASSERT_NE(show, nullptr);
  show->Update();
  ASSERT_TRUE(show->Visible());
  show->Execute();
  EXPECT_EQ(dialogs.Pending(), 0U);
  ASSERT_EQ(dialogs.Questions().size(), 1U);
  EXPECT_FALSE(fWindow->Core->SecMustBeShown);
  ASSERT_NE(SecuritiesWindow(), nullptr);

  // A security it can show is located, with no notice.
  TRvsRecord* first = fSecurities->Records()->Records(0);
  TRvsRecord* result =
      SearchResult(VarToStr(first->GetDataN(Q("SECBOARD"))).trimmed().toLatin1().constData(),
                   VarToStr(first->GetDataN(Q("SECCODE"))).trimmed().toLatin1().constData());
  ASSERT_NE(LookAt(found, "FoundSecurities", result), nullptr);
  show->Update();
  show->Execute();
  EXPECT_EQ(dialogs.Questions().size(), 1U);
  ASSERT_NE(SecuritiesWindow(), nullptr);
  EXPECT_EQ(SecuritiesWindow()->GetCurrent(), first);
}

} // namespace
