// The lookup combo's rules over a real table of securities: relocating by key, texts, typed
// completion, stepping, check boxes, the popup's open and close, and change reports with a
// fake timer.

#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

// Reads up to the terminating zero, so Cyrillic literals reach QString as UTF-16 code units
// without passing through a narrow encoding.
QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

// CODE (key), NAME and a numeric LOT, ordered by CODE.
std::unique_ptr<TRvsTable> MakeSecurities() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
  table->Columns()->Add(QStringLiteral("CODE"), dtWideString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
  table->Columns()->Add(QStringLiteral("LOT"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("CODE"));
  // The insertion order differs from the key order on purpose of the row checks: a view by CODE
  // gives AFLT 0, GAZP 1, GMKN 2, SBER 3, SBERP 4. SBER is a prefix of SBERP, and the names of
  // these two share a prefix as well, which the completion tests rely on. Changing a code or name
  // here shifts the expected rows and completions below.
  table->Insert({QStringLiteral("SBER"), U(u"Сбербанк"), 10});
  table->Insert({QStringLiteral("AFLT"), U(u"Аэрофлот"), 100});
  table->Insert({QStringLiteral("GMKN"), U(u"Норникель"), 1});
  table->Insert({QStringLiteral("GAZP"), U(u"Газпром"), 10});
  table->Insert({QStringLiteral("SBERP"), U(u"Сбербанк-п"), 10});
  return table;
}

// Stands in for the window side of the combo and records what the model asks of it. Clearing
// canFocus makes TakeFocus refuse, which is how a test keeps the popup shut; the width of 120 is
// the least popup width a test expects.
struct TFakeHost : ILookupComboHost {
  bool TakeFocus() override {
    ++focusTaken;
    return canFocus;
  }
  int ComboWidth() const override { return 120; }
  void PreparePopup(TRvsPopupGrid& /*grid*/) override {}
  void ShowPopup(int width, int height) override {
    shownWidth = width;
    shownHeight = height;
    shown = true;
  }
  void HidePopup() override { shown = false; }
  void StateChanged() override { ++stateChanges; }
  bool canFocus = true;
  int focusTaken = 0;
  bool shown = false;
  int shownWidth = 0;
  int shownHeight = 0;
  int stateChanges = 0;
};

// Holds at most one callback: a second Start replaces the first, and Stop drops it. No time passes
// by itself, so a delayed report happens only when a test calls Fire.
struct TFakeTimer : ILookupChangeTimer {
  void Start(unsigned ms, std::function<void()> callback) override {
    startedMs = ms;
    ++starts;
    pending = std::move(callback);
  }
  void Stop() override { pending = nullptr; }
  // The timer's tick, as the event loop would run it.
  void Fire() {
    // The slot is emptied before the call, so a callback that starts the timer again keeps its new
    // entry. The explicit reset is needed because a moved-from std::function is valid but not
    // guaranteed to be empty. With nothing pending, Fire does nothing.
    auto callback = std::move(pending);
    pending = nullptr;
    if (callback)
      callback();
  }
  unsigned startedMs = 0;
  int starts = 0;
  std::function<void()> pending;
};

// The key code stays 0, so the model has only the character to go by, as for typed text.
KeyInput Char(char16_t ch) {
  return KeyInput{0, ch, 0};
}
// Backspace, Enter and Escape carry their control characters 8, 13 and 27 beside the key code,
// while the arrows have no character.
constexpr KeyInput kBack{VK_BACK, 8, 0};
constexpr KeyInput kDown{VK_DOWN, 0, 0};
constexpr KeyInput kUp{VK_UP, 0, 0};
constexpr KeyInput kEnter{VK_RETURN, 13, 0};
constexpr KeyInput kEscape{VK_ESCAPE, 27, 0};
constexpr KeyInput kAltDown{VK_DOWN, 0, ssAlt};

// Member order matters here: members are built from top to bottom and destroyed in reverse. The
// settings exist before the combo that takes them, and the table, host and timer outlive the combo
// that is given pointers to them.
struct LookupFixture : ::testing::Test {
  FormatSettings settings = [] {
    FormatSettings s = FormatSettings::Invariant();
    // Fixes the separator that the check box test expects between the joined codes.
    s.ListSeparator = u';';
    return s;
  }();
  tt_test::ServiceScope<ITextMeasurer> measurerScope{SetTextMeasurer,
                                                     new tt_test::TFakeTextMeasurer};
  std::unique_ptr<TRvsTable> table = MakeSecurities();
  TRvsView* view = table->Select(QStringLiteral("CODE"));
  TFakeHost host;
  TFakeTimer timer;
  TCustomRvsLookupComboModel combo{settings};
  int changes = 0;

  // Wires the combo to the fakes and then to the view and its key field. This setup leaves the
  // change count at 0, as the test of change reports expects exactly 1 after its first key.
  LookupFixture() {
    combo.PopupGrid().SetClientSize({300, 300});
    combo.SetHost(&host);
    combo.SetChangeTimer(&timer);
    combo.OnChange = [this] { ++changes; };
    combo.SetListSource(view);
    combo.SetKeyField(QStringLiteral("CODE"));
  }
  // Detaches the combo from the view while the table, host and timer are all still alive.
  ~LookupFixture() override { combo.SetListSource(nullptr); }

  // Sends one key per character, so each completion and selection left by one key is the starting
  // point of the next. The results of KeyDown are dropped.
  void Type(const QString& keys) {
    for (QChar ch : keys)
      combo.KeyDown(Char(ch.unicode()));
  }
  // Searches the view anew on each call, so the answer stays right after records are inserted or
  // deleted. A code the view lacks gives -1, the same number the combo reports for no pick.
  int RowOf(const char* code) const {
    for (int i = 0; i < view->Count(); ++i)
      if (view->Records()->GetItem(i)->GetDataN(QStringLiteral("CODE")).AsString() ==
          QLatin1String(code))
        return i;
    return -1;
  }
  QString Selected() const { return combo.Text().mid(combo.SelStart(), combo.SelLength()); }
};

TEST_F(LookupFixture, RelocatesByKeyInBothStyles) {
  ASSERT_TRUE(combo.ListReady());
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(combo.RowIndex(), -1);

  // Records are located by key: GMKN is third by CODE, so the row is 2. With no list fields set,
  // the key field itself supplies the text.
  combo.SetKeyValue(QStringLiteral("GMKN"));
  EXPECT_EQ(combo.RowIndex(), RowOf("GMKN"));
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(combo.Text(), QStringLiteral("GMKN"));
  EXPECT_EQ(combo.CurrentRow(), view->Records()->GetItem(RowOf("GMKN")));
  EXPECT_FALSE(combo.ExactRow);

  // A key the view lacks: no row; a free-text combo shows it, a list-only one clears it.
  combo.SetKeyValue(QStringLiteral("XXXX"));
  EXPECT_EQ(combo.RowIndex(), -1);
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(combo.Text(), QStringLiteral("XXXX"));
  // Value falls back to the shown text when no row is picked, while KeyValue stays null; callers
  // can tell a free text from a real key by that.
  EXPECT_EQ(combo.Value().AsString(), QStringLiteral("XXXX"));
  combo.SetStyle(lcsDropDownList);
  EXPECT_EQ(combo.RowIndex(), -1);
  EXPECT_EQ(combo.Text(), QString());
  EXPECT_EQ(combo.Value().AsString(), QString());

  combo.SetKeyValue(Variant::Null());
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(combo.CurrentRow(), nullptr);
}

TEST_F(LookupFixture, TextsFollowListFieldsAndIndex) {
  combo.SetListFields(QStringLiteral("CODE;NAME"));
  combo.SetKeyValue(QStringLiteral("GAZP"));
  // Until a list index is set, the text joins all list fields with a space; an index narrows it to
  // one field.
  EXPECT_EQ(combo.Text(), U(u"GAZP Газпром"));
  EXPECT_EQ(combo.Alignment(), taLeftJustify);
  combo.SetListIndex(1);
  EXPECT_EQ(combo.DisplayColumn()->Name(), QStringLiteral("NAME"));
  EXPECT_EQ(combo.Text(), U(u"Газпром"));
  // An index past the fields shows the first.
  combo.SetListIndex(5);
  EXPECT_EQ(combo.Text(), QStringLiteral("GAZP"));
  // The index is still 5, so the single field LOT is shown as the first one. GAZP stays picked
  // through the change of fields, hence its lot of 10, and the numeric field turns the alignment
  // to the right.
  combo.SetListFields(QStringLiteral("LOT"));
  EXPECT_EQ(combo.Text(), QStringLiteral("10"));
  EXPECT_EQ(combo.Alignment(), taRightJustify);

  // The popup grid shows one column per list field.
  combo.SetListFields(QStringLiteral("CODE;NAME"));
  ASSERT_EQ(combo.PopupGrid().Columns().Count(), 2);
  EXPECT_EQ(combo.PopupGrid().Columns().Items(1)->Mapping(), QStringLiteral("NAME"));
  EXPECT_FALSE(combo.PopupGrid().Columns().Items(1)->HasOption(vcoClickable));
  combo.SetSortable(true);
  EXPECT_TRUE(combo.PopupGrid().Columns().Items(1)->HasOption(vcoClickable));
}

TEST_F(LookupFixture, UnknownFieldFailsAndLeavesTheListNotReady) {
  // One unknown name fails the whole list, though CODE before it exists. The error names the
  // missing field, and the model is then left without a display column and refuses to drop down
  // until valid fields are set.
  const std::string error =
      tt_test::ErrorText([&] { combo.SetListFields(QStringLiteral("CODE;PRICE")); });
  EXPECT_NE(error.find("PRICE"), std::string::npos) << error;
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  EXPECT_FALSE(combo.ListReady());
  EXPECT_FALSE(combo.CanDropDown());
  EXPECT_EQ(combo.DisplayColumn(), nullptr);
  // An empty list is valid and brings the model back to ready, since the key field can supply the
  // text.
  combo.SetListFields(QString());
  EXPECT_TRUE(combo.ListReady());
  EXPECT_NE(tt_test::ErrorText([&] { combo.SetKeyField(QStringLiteral("ISIN")); }),
            tt_test::kNoError);
  EXPECT_FALSE(combo.ListReady());
}

TEST_F(LookupFixture, TypingInListOnlyCompletesAndBackspaceWidens) {
  combo.SetStyle(lcsDropDownList);
  // One key and the state expected after it; a null key_ means that no record is picked. The steps
  // run on one combo, so each starts from the result of the one before.
  struct Step {
    KeyInput key;
    const char* text;
    const char* selected;
    const char* key_;
  };
  // The search text is the part before the selection plus the typed character, matched without
  // regard to case. After "s" the text is SBER with BER selected, so "b" looks for SB. With all of
  // SBER typed, "p" looks for SBERP and moves to that record. Backspace shortens the prefix by
  // one: SBERP goes back to SBER, then to SBE with R selected, and so on until nothing is left and
  // the pick is cleared.
  const Step steps[] = {
      {Char(u's'), "SBER", "BER", "SBER"},
      {Char(u'b'), "SBER", "ER", "SBER"},
      // Completed past the end: the next record that matches.
      {Char(u'e'), "SBER", "R", "SBER"},
      {Char(u'r'), "SBER", "", "SBER"},
      {Char(u'p'), "SBERP", "", "SBERP"},
      // No record starts so: nothing changes.
      {Char(u'x'), "SBERP", "", "SBERP"},
      {kBack, "SBER", "", "SBER"},
      {kBack, "SBER", "R", "SBER"},
      {kBack, "SBER", "ER", "SBER"},
      {kBack, "SBER", "BER", "SBER"},
      // The first character selected: the pick is cleared.
      {kBack, "", "", nullptr},
      {Char(u'g'), "GAZP", "AZP", "GAZP"},
      {Char(u'M'), "GMKN", "KN", "GMKN"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(
        QStringLiteral("after %1 -> %2").arg(QChar(step.key.ch)).arg(step.text).toStdString());
    EXPECT_EQ(combo.KeyDown(step.key), lkrHandled);
    EXPECT_EQ(combo.Text(), QLatin1String(step.text));
    EXPECT_EQ(Selected(), QLatin1String(step.selected));
    if (step.key_ == nullptr)
      EXPECT_TRUE(combo.KeyValue().IsNull());
    else
      EXPECT_EQ(combo.KeyValue().AsString(), QLatin1String(step.key_));
  }
  // Delete clears a fully selected pick; arrows never move the caret of a list-only combo.
  combo.SelectAll();
  EXPECT_EQ(combo.KeyDown(KeyInput{VK_DELETE, 0, 0}), lkrHandled);
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(combo.KeyDown(KeyInput{VK_LEFT, 0, 0}), lkrHandled);
  // Paste is swallowed, since it could put text into the edit that matches no record; copy changes
  // nothing and is left to the edit.
  EXPECT_EQ(combo.KeyDown(KeyInput{'V', 22, ssCtrl}), lkrHandled);
  EXPECT_EQ(combo.KeyDown(KeyInput{'C', 3, ssCtrl}), lkrDefault);
}

TEST_F(LookupFixture, TypingInFreeTextCompletesOrKeepsTheText) {
  combo.SetListFields(QStringLiteral("NAME"));
  // Both bank names start with this letter; the first in view order, SBER, wins.
  Type(U(u"с"));
  EXPECT_EQ(combo.Text(), U(u"Сбербанк"));
  EXPECT_EQ(Selected(), U(u"бербанк"));
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("SBER"));
  // Each letter replaces the selected rest. After the last letter of the bank's name nothing is
  // selected, and the hyphen then fits only the SBERP name, whose final letter is completed and
  // selected. The next typed letter therefore replaces just that one.
  Type(U(u"бербанк-"));
  EXPECT_EQ(combo.Text(), U(u"Сбербанк-п"));
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("SBERP"));
  // No record: the typed text itself is the value, no row.
  Type(U(u"ж"));
  EXPECT_EQ(combo.Text(), U(u"Сбербанк-ж"));
  EXPECT_EQ(combo.RowIndex(), -1);
  EXPECT_TRUE(combo.KeyValue().IsNull());
  EXPECT_EQ(combo.Value().AsString(), U(u"Сбербанк-ж"));
  EXPECT_EQ(combo.SelLength(), 0);
  // Backspace edits and looks the whole text up exactly.
  combo.SyncEditState(U(u"Газпромм"), 8, 0);
  EXPECT_EQ(combo.KeyDown(kBack), lkrHandled);
  EXPECT_EQ(combo.Text(), U(u"Газпром"));
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("GAZP"));
  // Caret keys are the edit's.
  EXPECT_EQ(combo.KeyDown(KeyInput{VK_LEFT, 0, 0}), lkrDefault);
}

TEST_F(LookupFixture, ArrowsAndWheelStepWithinTheView) {
  // With no pick, even Up goes to the first row.
  EXPECT_EQ(combo.KeyDown(kUp), lkrHandled);
  EXPECT_EQ(combo.RowIndex(), 0);
  const int last = view->Count() - 1;
  // Seven presses from row 0: four reach row 4, and the other three stay there instead of wrapping
  // round.
  for (int i = 0; i < last + 3; ++i)
    combo.KeyDown(kDown);
  EXPECT_EQ(combo.RowIndex(), last);
  EXPECT_EQ(combo.Text(), QStringLiteral("SBERP"));
  EXPECT_TRUE(combo.MouseWheel(120));
  EXPECT_EQ(combo.RowIndex(), last - 1);
  combo.SetKeyValue(QStringLiteral("AFLT"));
  combo.KeyDown(kUp);
  EXPECT_EQ(combo.RowIndex(), 0);
  // A negative wheel delta steps down, here from row 0 to GAZP in row 1; the positive one above
  // stepped up.
  combo.MouseWheel(-120);
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("GAZP"));
  // Read-only: no step.
  combo.SetReadOnly(true);
  EXPECT_EQ(combo.KeyDown(kDown), lkrDefault);
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("GAZP"));
}

TEST_F(LookupFixture, ChangesAtOnceForExactKeysAndAfterTheDelayOtherwise) {
  combo.ChangeDelay = 250;
  combo.SetKeyValue(QStringLiteral("GAZP"));
  EXPECT_EQ(changes, 1);
  // Setting the key already picked is no change. The delay of 250 does not apply to keys set from
  // code.
  combo.SetKeyValue(QStringLiteral("GAZP"));
  EXPECT_EQ(changes, 1);

  combo.SetStyle(lcsDropDownList);
  combo.SelectAll();
  Type(QStringLiteral("sb"));
  // Both letters leave SBER picked and only one report is pending, so the first tick raises the
  // count to 2 and the second finds nothing to run.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(combo.ChangePending());
  EXPECT_EQ(timer.startedMs, 250u);
  timer.Fire();
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(combo.ChangePending());
  timer.Fire();
  EXPECT_EQ(changes, 2);

  // Without a delay every picked row reports at once, once per update.
  combo.ChangeDelay = 0;
  combo.KeyDown(kDown);
  EXPECT_EQ(changes, 3);
  // The pick is SBERP, the last row, so Down stays there and Up moves to SBER. Nothing is reported
  // inside the update; EndUpdate reports the whole of it once.
  combo.BeginUpdate();
  combo.KeyDown(kDown);
  combo.KeyDown(kUp);
  EXPECT_EQ(changes, 3);
  combo.EndUpdate();
  EXPECT_EQ(changes, 4);
  // Loading reports nothing.
  combo.Loading = true;
  combo.SetKeyValue(QStringLiteral("AFLT"));
  EXPECT_EQ(changes, 4);
}

TEST_F(LookupFixture, CheckBoxesShowCheckedRecordsOrTheCount) {
  // Check boxes force the list-only style, just as going back to a free-text style below removes
  // them.
  combo.SetCheckBoxes(true);
  EXPECT_EQ(combo.Style(), lcsDropDownList);
  ASSERT_NE(combo.CheckList(), nullptr);
  // SBER is appended first on purpose of the order check below. ChecksChanged is called after the
  // list has been edited, so that the text is built from the finished set.
  combo.CheckList()->Append(view->Records()->GetItem(RowOf("SBER")));
  combo.CheckList()->Append(view->Records()->GetItem(RowOf("AFLT")));
  combo.ChecksChanged();
  // View order, joined by the list separator.
  EXPECT_EQ(combo.Text(), QStringLiteral("AFLT;SBER"));
  combo.SetMultiSelectFmt(QStringLiteral("%d selected"));
  EXPECT_EQ(combo.Text(), QStringLiteral("2 selected"));
  combo.CheckList()->Remove(view->Records()->GetItem(RowOf("SBER")));
  combo.ChecksChanged();
  // With a single record checked, the text is the record's own, not "1 selected", although the
  // format is still set.
  EXPECT_EQ(combo.Text(), QStringLiteral("AFLT"));
  // Typing locates nothing with check boxes.
  EXPECT_FALSE(combo.LocateText(QStringLiteral("G"), true, false));
  // A free-text style switches them off.
  combo.SetStyle(lcsDropDown);
  EXPECT_FALSE(combo.CheckBoxes());
}

TEST_F(LookupFixture, PopupOpensBelowAndEnterPicksEscapeKeeps) {
  combo.SetKeyValue(QStringLiteral("GMKN"));
  // Picking the starting record has already counted as a change, so the count is reset before the
  // popup is tried.
  changes = 0;
  EXPECT_EQ(combo.KeyDown(kAltDown), lkrHandled);
  ASSERT_TRUE(combo.IsDropped());
  EXPECT_TRUE(host.shown);
  // The default eight rows shrink to the five records.
  const TRvsPopupGrid& grid = combo.PopupGrid();
  // One row takes its height plus the spacing after it; the popup's height is the lead and five
  // such steps.
  const int pitch = grid.GetEffectiveRowHeight() + grid.RowAxis().Spacing;
  EXPECT_EQ(host.shownHeight, grid.RowAxis().Lead + 5 * pitch);
  EXPECT_GE(host.shownWidth, 120);
  EXPECT_EQ(combo.PopupGrid().Current().Y, RowOf("GMKN"));
  // Keys for the list go to the grid while it is open.
  EXPECT_EQ(combo.KeyDown(kDown), lkrPopup);
  // Moving the focus in the open grid does not touch the combo's pick. Escape therefore has
  // nothing to undo, and GMKN remains without any change reported.
  combo.PopupGrid().MoveFocusTo({0, RowOf("AFLT")}, true, 0);
  EXPECT_EQ(combo.KeyDown(kEscape), lkrHandled);
  EXPECT_FALSE(combo.IsDropped());
  EXPECT_FALSE(host.shown);
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(changes, 0);

  bool accepted = false;
  combo.OnCloseUp = [&](bool accept) { accepted = accept; };
  combo.DropDown();
  combo.PopupGrid().MoveFocusTo({0, RowOf("AFLT")}, true, 0);
  EXPECT_EQ(combo.KeyDown(kEnter), lkrHandled);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("AFLT"));
  EXPECT_EQ(combo.Text(), QStringLiteral("AFLT"));
  // A pick from the popup leaves the whole text selected, so the next typed character would start
  // a new search.
  EXPECT_EQ(Selected(), QStringLiteral("AFLT"));
  EXPECT_EQ(changes, 1);

  // A click on a data cell picks too; without focus nothing opens.
  combo.DropDown();
  combo.PopupGrid().MoveFocusTo({0, RowOf("SBER")}, true, 0);
  combo.PopupGrid().DoClickCell({0, RowOf("SBER")});
  EXPECT_FALSE(combo.IsDropped());
  EXPECT_EQ(combo.KeyValue().AsString(), QStringLiteral("SBER"));
  // DropDown gives up when the host refuses the focus. The focus is given back before the
  // read-only case, so that read-only alone keeps the popup shut there.
  host.canFocus = false;
  combo.DropDown();
  EXPECT_FALSE(combo.IsDropped());
  host.canFocus = true;
  combo.SetReadOnly(true);
  combo.DropDown();
  EXPECT_FALSE(combo.IsDropped());
}

// Records arriving, changing and leaving the view keep the pick on its record.
TEST_F(LookupFixture, PickFollowsItsRecordThroughViewChanges) {
  combo.SetListFields(QStringLiteral("CODE;NAME"));
  combo.SetListIndex(1);
  combo.SetKeyValue(QStringLiteral("GMKN"));
  changes = 0;
  // Both new codes sort before GMKN, so its row moves from 2 to 4. The row number changes but the
  // record does not, which is why no change is reported; deleting AFLT then moves it to 3.
  table->Insert({QStringLiteral("ALRS"), U(u"Алроса"), 10});
  table->Insert({QStringLiteral("BANE"), U(u"Башнефть"), 1});
  EXPECT_EQ(combo.RowIndex(), RowOf("GMKN"));
  EXPECT_EQ(combo.CurrentRow()->GetDataN(QStringLiteral("CODE")).AsString(),
            QStringLiteral("GMKN"));
  EXPECT_EQ(changes, 0);
  table->Delete({QStringLiteral("AFLT")});
  EXPECT_EQ(combo.RowIndex(), RowOf("GMKN"));
  EXPECT_EQ(changes, 0);
  // The picked record's shown field changes: so does the text.
  TRvsRecord* picked = combo.CurrentRow();
  picked->Edit();
  picked->SetDataN(QStringLiteral("NAME"), U(u"Норильский никель"));
  picked->Post();
  EXPECT_EQ(combo.Text(), U(u"Норильский никель"));
  EXPECT_EQ(changes, 0);
  // The picked record goes: nothing is picked any more, and that is a change.
  table->Delete({QStringLiteral("GMKN")});
  EXPECT_EQ(combo.RowIndex(), -1);
  EXPECT_EQ(combo.CurrentRow(), nullptr);
  EXPECT_EQ(changes, 1);
}

TEST(DropDownBoundsTest, AlignsAndStaysInsideTheWorkArea) {
  const TRect work{0, 0, 1000, 800};
  struct Case {
    TRect combo;
    int width;
    TDropDownAlign align;
    TRect expected;
  };
  // The top is the combo's bottom edge, 70, and a height of 300 ends at 370. Left alignment starts
  // at 100, right alignment at 220 - 200 = 20, and centring at 160 - 100 = 60. A popup from 900
  // would end at 1100, so it moves to 800; one from 90 - 200 = -110 moves to 0. At a width of 1200
  // the left edge is held at 0 and the right one is cut to 1000.
  const Case cases[] = {
      {{100, 50, 220, 70}, 200, daLeft, {100, 70, 300, 370}},
      {{100, 50, 220, 70}, 200, daRight, {20, 70, 220, 370}},
      {{100, 50, 220, 70}, 200, daCenter, {60, 70, 260, 370}},
      // Moved left to fit the right edge, then right to the left edge.
      {{900, 50, 980, 70}, 200, daLeft, {800, 70, 1000, 370}},
      {{10, 50, 90, 70}, 200, daRight, {0, 70, 200, 370}},
      // Wider than the work area: clipped to its right edge.
      {{10, 50, 90, 70}, 1200, daLeft, {0, 70, 1000, 370}},
  };
  for (const Case& c : cases) {
    // The number only tells the cases apart in a failure message; the alignment is part of it
    // because several cases share the same left edge.
    SCOPED_TRACE(c.combo.Left * 10 + c.align);
    const TRect r = DropDownBounds(c.combo, c.width, 300, c.align, work);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
  }
}

} // namespace
