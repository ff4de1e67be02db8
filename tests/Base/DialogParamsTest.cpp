// Dialog parameters without widgets: sizes from the fake measurer, placing through a fake
// control factory, the copied text, input checks and writing back only when accepted.

#include "Base/DialogParams.h"
#include "Base/TaskDialogs.h"
#include "tests/support/FakeDialogControls.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

using tt_test::FakeArea;
using tt_test::FakeControl;

// Each test gets a new fixture, so control indexes in fArea start at 0 every time. The area is 300
// wide.
class DialogParamsTest : public ::testing::Test {
 protected:
  tt_test::TFakeTextMeasurer fMeasurer; // 7 px a character, 13 a line
  FakeArea fArea{300};
};

TEST_F(DialogParamsTest, Sizes) {
  // A read-only memo with one line of 300 px: 6 + 250 wide, 6 + max(70, 13 + 16) high.
  TdpMemo wide(QString(300 / 7 + 1, QLatin1Char('m')), true);
  // The text has 300 / 7 + 1 = 43 characters, so 301 px, which is cut to 250.
  wide.SetMeasurer(&fMeasurer);
  EXPECT_EQ(wide.MinWidth(), 256);
  EXPECT_EQ(wide.MinHeight(), 76);
  TdpMemo tall(QStringLiteral("line\r\n").repeated(20), true);
  tall.SetMeasurer(&fMeasurer);
  // Four characters take 28 px, so the least width of 80 applies, plus 6. Twenty lines of 13 px
  // make at least 260, which is cut to 150.
  EXPECT_EQ(tall.MinWidth(), 86);
  EXPECT_EQ(tall.MinHeight(), 6 + 150);
  // Without a measurer the memo falls back to its least size, 80 by 70 plus 6 each way.
  TdpMemo unmeasured(QStringLiteral("text"), true);
  EXPECT_EQ(unmeasured.MinWidth(), 86);
  EXPECT_EQ(unmeasured.MinHeight(), 76);

  // The variables are declared before the parameters that point to them and so outlive them. This
  // matters because parameters may write back when they are destroyed.
  bool a = false;
  bool b = true;
  std::vector<std::unique_ptr<TDialogParameter>> boxes;
  boxes.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("Remember"), &a));
  boxes.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("A much longer caption"), &b));
  TDialogParameterArray group(std::move(boxes));
  group.SetMeasurer(&fMeasurer);
  // Two boxes of 19 with a gap of 8 between them make 46; no gap follows the last one.
  EXPECT_EQ(group.MinHeight(), 19 + 8 + 19);
  // The widest member decides: 21 characters of 7 px plus 24 for the box make 171.
  EXPECT_EQ(group.MinWidth(), 21 * 7 + 24);
  EXPECT_EQ(TDialogParameterArray({}).MinHeight(), 0);
  EXPECT_EQ(TDialogParameterArray({}).MinWidth(), 0);

  QString value = QStringLiteral("ab");
  TdpEdit edit(&value, true, 64, false);
  edit.SetMeasurer(&fMeasurer);
  EXPECT_EQ(edit.MinWidth(), 70);
  EXPECT_EQ(edit.MinHeight(), 21);
  EXPECT_EQ(TdpListView({}, {}).MinWidth(), 300);
  EXPECT_EQ(TdpCustomizer(0, 0).MinHeight(), 0);
}

TEST_F(DialogParamsTest, CopiedTexts) {
  bool ticked = true;
  bool unticked = false;
  EXPECT_EQ(TdpCheckbox(QStringLiteral("Sure"), &ticked).ToText(), QStringLiteral("[ ] Sure\r\n"));
  EXPECT_EQ(TdpCheckbox(QStringLiteral("Sure"), &unticked).ToText(),
            QStringLiteral("[X] Sure\r\n"));
  EXPECT_EQ(TdpCheckbox(QStringLiteral("Sure"), nullptr).ToText(), QStringLiteral("[?] Sure\r\n"));
  EXPECT_EQ(TdpMemo(QStringLiteral("a\r\nb"), false).ToText(), QStringLiteral("a\r\nb\r\n"));
  // An edit without a variable adds nothing to the copied text, not even a line break.
  EXPECT_EQ(TdpEdit(nullptr, true, 10, true).ToText(), QString());
  EXPECT_EQ(TdpListView({QStringLiteral("x\ty"), QStringLiteral("z")}, {}).ToText(),
            QStringLiteral("x\ty\r\nz\r\n"));
  std::vector<std::unique_ptr<TDialogParameter>> members;
  members.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("One"), &ticked));
  members.push_back(std::make_unique<TdpMemo>(QStringLiteral("Two"), false));
  // The group puts one space in front of each member's text.
  EXPECT_EQ(TDialogParameterArray(std::move(members)).ToText(),
            QStringLiteral(" [ ] One\r\n Two\r\n"));
}

TEST_F(DialogParamsTest, PlacingStacksControlsAndSetsTheirState) {
  bool a = true;
  QString text = QStringLiteral("value");
  std::vector<std::unique_ptr<TDialogParameter>> members;
  members.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("Remember"), &a));
  members.push_back(std::make_unique<TdpEdit>(&text, true, 64, false));
  members.push_back(std::make_unique<TdpMemo>(QStringLiteral("read me"), true));
  members.push_back(
      std::make_unique<TdpListView>(QStringList{QStringLiteral("a\tb\tc"), QStringLiteral("d")},
                                    std::vector<TDialogTextAlign>{}));
  TDialogParameterArray group(std::move(members));
  group.SetMeasurer(&fMeasurer);
  // y goes in as the top of the first control and comes out below the last, including the gap
  // after it.
  double y = 10;
  // The height of 999 does not stretch the members, which keep their own heights. The left edge of
  // 4 leaves 300 - 4 = 296 for the width.
  group.ExpandControlsOn(fArea, y, 999, 4);
  ASSERT_EQ(fArea.Count(), 4);
  const FakeControl& box = fArea.Control(0);
  EXPECT_EQ(box.Geometry, TRectF::Bounds(4, 10, 296, 19));
  EXPECT_TRUE(box.IsChecked);
  EXPECT_TRUE(box.Enabled);
  EXPECT_TRUE(box.Visible);
  EXPECT_EQ(box.Value, QStringLiteral("Remember"));
  const FakeControl& edit = fArea.Control(1);
  // The box starts at 10 and is 19 high; with the gap of 8 the edit starts at 37. The memo follows
  // at 37 + 21 + 8 = 66.
  EXPECT_EQ(edit.Geometry, TRectF::Bounds(4, 37, 296, 21));
  EXPECT_FALSE(edit.ReadOnly);
  EXPECT_EQ(edit.MaxLength, 64);
  EXPECT_TRUE(edit.AllSelected);
  EXPECT_EQ(edit.Value, QStringLiteral("value"));
  const FakeControl& memo = fArea.Control(2);
  EXPECT_DOUBLE_EQ(memo.Geometry.Top, 66);
  EXPECT_TRUE(memo.ReadOnly) << "read-only, not disabled";
  EXPECT_TRUE(memo.Enabled);
  EXPECT_TRUE(memo.WordWrap);
  EXPECT_EQ(memo.Value, QStringLiteral("read me"));
  // The two tabs in the first row make three columns.
  EXPECT_EQ(fArea.Control(3).Columns, 3);
  // The memo takes 76 and the list 100, each followed by a gap of 8, so y ends at 258.
  EXPECT_DOUBLE_EQ(y, 66 + 76 + 8 + 100 + 8);
  // The check box stands first, yet the focus goes to the edit.
  EXPECT_EQ(group.FocusableControl(), &edit);
  EXPECT_TRUE(group.Expanded());

  // A read-only edit is not focused and never blocks the default button.
  TdpEdit shown(QStringLiteral("fixed"));
  double y2 = 0;
  shown.ExpandControlsOn(fArea, y2, 21, 0);
  // The index is 4 because the group above already placed four controls in the same area.
  EXPECT_TRUE(fArea.Control(4).ReadOnly);
  EXPECT_EQ(shown.FocusableControl(), nullptr);
  EXPECT_TRUE(shown.InputAllowed());
}

TEST_F(DialogParamsTest, EditThatMustNotStayEmpty) {
  QString value;
  TdpEdit edit(&value, true, 64, false);
  EXPECT_FALSE(edit.InputAllowed()) << "not placed yet";
  double y = 0;
  edit.ExpandControlsOn(fArea, y, 21, 0);
  FakeControl& control = fArea.Control(0);
  // A no-break space (160) counts as blank just like an ordinary one.
  for (const QString& blank : {QString(), QStringLiteral("   "), QString(QChar(160)) + " "}) {
    // InputAllowed reads the control at each call, so a changed value counts without placing the
    // edit again.
    control.Value = blank;
    EXPECT_FALSE(edit.InputAllowed()) << blank.size();
  }
  // Blanks around other characters do no harm.
  control.Value = QStringLiteral(" x ");
  EXPECT_TRUE(edit.InputAllowed());
  QString other;
  // When empty input is allowed, the answer is true even before the edit is placed.
  EXPECT_TRUE(TdpEdit(&other, true, 64, true).InputAllowed());
}

TEST_F(DialogParamsTest, WritesBackOnlyWhenAcceptedAndEditable) {
  // The first three fields set up the run; Written tells whether the variables must hold the new
  // values afterwards.
  struct Case {
    bool Editable;
    bool Place;
    bool Cancel;
    bool Written;
  };
  // Only the first row writes. The others each lack one condition: not cancelled, placed,
  // editable.
  const Case cases[] = {
      {true, true, false, true},
      {true, true, true, false},
      {true, false, false, false},
      {false, true, false, false},
  };
  for (const Case& c : cases) {
    // The area is declared outside the inner block, so the controls still exist when the group is
    // destroyed and reads them.
    FakeArea area(200);
    QString memoText = QStringLiteral("old");
    QString editText = QStringLiteral("old");
    bool first = false;
    bool second = false;
    {
      // The parameters write back when they are destroyed, so they live in a block of their own
      // and the expectations follow after it.
      std::vector<std::unique_ptr<TDialogParameter>> members;
      // The order of the members sets the control indexes used below: memo 0, edit 1, check boxes
      // 2 and 3.
      members.push_back(std::make_unique<TdpMemo>(&memoText, c.Editable, true));
      members.push_back(std::make_unique<TdpEdit>(&editText, c.Editable, 10, true));
      members.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("1"), &first, c.Editable));
      members.push_back(std::make_unique<TdpCheckbox>(QStringLiteral("2"), &second, c.Editable));
      TDialogParameterArray group(std::move(members));
      if (c.Place) {
        double y = 0;
        group.ExpandControlsOn(area, y, 0, 0);
        area.Control(0).Value = QStringLiteral("new memo");
        area.Control(1).Value = QStringLiteral("new edit");
        area.Control(2).IsChecked = true;
        area.Control(3).IsChecked = true;
      }
      // Taking back the expanded state is how a cancelled dialog is told to the group; its members
      // then leave the variables alone.
      if (c.Cancel)
        group.SetExpanded(false);
    }
    const auto where = ::testing::Message() << c.Editable << c.Place << c.Cancel;
    EXPECT_EQ(memoText, c.Written ? QStringLiteral("new memo") : QStringLiteral("old")) << where;
    EXPECT_EQ(editText, c.Written ? QStringLiteral("new edit") : QStringLiteral("old")) << where;
    EXPECT_EQ(first, c.Written) << where;
    EXPECT_EQ(second, c.Written) << where;
  }
}

TEST_F(DialogParamsTest, FontCustomizer) {
  const uint8_t all = ssFamily | ssSize | ssStyle | ssFontColor | ssOther;
  TDialogTextSettings settings;
  // Update returns the given mask without the parts it has set. Here only the style is set: a size
  // of -1 leaves the 9 in place.
  EXPECT_EQ(TFontCustomizer(fsBold, -1).Update(settings, all), all & ~ssStyle);
  EXPECT_EQ(settings.Style, fsBold);
  EXPECT_EQ(settings.Size, 9);
  // Colour, style and size are all given, so only the family and the rest remain in the mask.
  EXPECT_EQ(TFontCustomizer::WithColor(0xFFFF0000, fsItalic, 14).Update(settings, all),
            ssFamily | ssOther);
  EXPECT_EQ(settings.Size, 14);
  EXPECT_EQ(settings.Color, 0xFFFF0000);
  // The new style replaces the bold set above and is not added to it.
  EXPECT_EQ(settings.Style, fsItalic);
  TdpCustomizer customizer(0, 0);
  EXPECT_EQ(customizer.Color, 0xFFFFFFFF);
  EXPECT_EQ(customizer.Alignment, TDialogTextAlign::Leading);
}

} // namespace

namespace {

// A service that places the always visible parameter, types into its first control and
// answers as told.
class TypingService : public ITaskDialogService {
 public:
  TypingService(int32_t answer, QString typed) : fAnswer(answer), fTyped(std::move(typed)) {}
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    // The request is copied so that a test can look at its texts and buttons after the call has
    // returned.
    Request = request;
    if (request.VisibleParam != nullptr) {
      double y = 0;
      request.VisibleParam->ExpandControlsOn(fArea, y, request.VisibleParam->MinHeight(), 0);
      // Both answers are recorded here, while the controls are placed, because the tests see the
      // service only after the query has ended.
      EnabledBeforeTyping = request.VisibleParam->InputAllowed();
      fArea.Control(0).Value = fTyped;
      EnabledAfterTyping = request.VisibleParam->InputAllowed();
    }
    return {fAnswer, false};
  }
  TTaskDialogRequest Request;
  // Starts as true, so a test expecting false fails if no parameter was ever placed.
  bool EnabledBeforeTyping = true;
  bool EnabledAfterTyping = false;

 private:
  int32_t fAnswer;
  QString fTyped;
  tt_test::FakeArea fArea{200};
};

// Takes ownership of the service and installs it. The destructor puts the previous one back, so
// the test's raw pointer is valid only as long as this object lives.
struct ServiceScope {
  explicit ServiceScope(TypingService* service)
      : fPrevious(SetTaskDialogService(std::unique_ptr<ITaskDialogService>(service))) {}
  ~ServiceScope() { SetTaskDialogService(std::move(fPrevious)); }
  std::unique_ptr<ITaskDialogService> fPrevious;
};

TEST(TaskInputQuery, OkWritesBackCancelDoesNot) {
  struct Case {
    int32_t Answer;
    bool Accepted;
  };
  // Any answer other than mrOk in this list must count as a refusal, including mrNone and mrAbort.
  for (const Case c :
       {Case{mrOk, true}, Case{mrCancel, false}, Case{mrNone, false}, Case{mrAbort, false}}) {
    auto* service = new TypingService(c.Answer, QStringLiteral("typed"));
    ServiceScope scope(service);
    QString value = QStringLiteral("old");
    EXPECT_EQ(TaskInputQuery(QStringLiteral("Rename"), QStringLiteral("New name:"), value),
              c.Accepted);
    // The value must already be written when TaskInputQuery returns, not at some later point.
    EXPECT_EQ(value, c.Accepted ? QStringLiteral("typed") : QStringLiteral("old")) << c.Answer;
    EXPECT_EQ(service->Request.MainInstruction, QStringLiteral("New name:"));
    EXPECT_EQ(service->Request.Kind, zoConfirmation);
    EXPECT_EQ(service->Request.Buttons, (std::vector<int32_t>{mrOk, mrCancel}));
    EXPECT_EQ(service->Request.DefaultButton, mrOk);
  }
}

TEST(TaskInputQuery, BlankInputKeepsOkDisabled) {
  auto* service = new TypingService(mrOk, QStringLiteral("  "));
  ServiceScope scope(service);
  QString value;
  // The result is not checked: the fake answers mrOk even though a real OK button would be
  // disabled.
  TaskInputQuery(QStringLiteral("Rename"), QStringLiteral("New name:"), value);
  EXPECT_FALSE(service->EnabledBeforeTyping);
  EXPECT_FALSE(service->EnabledAfterTyping);
}

TEST(TaskInputQuery, WithoutAWindowTheValueStays) {
  // No service is installed here, so the test relies on the earlier scopes having restored the
  // previous one.
  QString value = QStringLiteral("old");
  EXPECT_FALSE(TaskInputQuery(QStringLiteral("Rename"), QStringLiteral("New name:"), value));
  EXPECT_EQ(value, QStringLiteral("old"));
}

} // namespace
