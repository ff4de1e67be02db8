// Colour pairs, style sets, schemes and stylers: resolution of colours, change counting,
// copying, and re-applying stylers on every change.

#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <gtest/gtest.h>

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kGreen = 0xFF00FF00;
// A set with one bit for each colour value.
constexpr TTarvoColorValues kBoth = Bit(tcvBackColor) | Bit(tcvForeColor);

// The third and fourth arguments give the first colour's share: 0 of 4 is the second colour, 4 of
// 4 the first. At 1 of 4, red is 255 * 3 / 4 = 191 (BF) and blue 255 / 4 = 63 (3F), both cut down.
// A total of 0 yields the second colour and does not divide.
TEST(TarvoPaint, ColourHelpers) {
  EXPECT_EQ(GradientColor(0xFF0000FF, 0xFFFF0000, 1, 4), 0xFFBF003Fu);
  EXPECT_EQ(GradientColor(kRed, kBlue, 0, 4), kBlue);
  EXPECT_EQ(GradientColor(kRed, kBlue, 2, 0), kBlue);
  EXPECT_EQ(GradientColor(kRed, kBlue, 4, 4), kRed);
  EXPECT_EQ(GradientColor(0x00FFFFFF, 0x00000000, 1, 2), 0xFF7F7F7Fu) << "alpha is 255";
  // Mixing halves all four channels, alpha included: (255 + 0) / 2 = 127, or 7F. White with white
  // stays white, so no channel carries into its neighbour.
  EXPECT_EQ(MixColors(0xFF000000, 0x00FFFFFF), 0x7F7F7F7Fu);
  EXPECT_EQ(MixColors(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(TarvoColors, CaptionsValuesAndCustomization) {
  TTarvoColorsCollection parent;
  TTarvoCustomColors& origin = parent.Add();
  origin.SetName(QStringLiteral("Buy"));
  origin.SetAvailable(kBoth);
  origin.SetValue(tcvBackColor, kGreen);
  EXPECT_EQ(origin.DisplayName(), QStringLiteral("Buy"));
  // An entry without a name shows a class name instead.
  EXPECT_EQ(TTarvoCustomColors().DisplayName(), QStringLiteral("TTarvoColors"));

  // A caption equal to the name is not stored; a different one is.
  origin.SetCaption(QStringLiteral("Buy"));
  EXPECT_EQ(origin.Caption(), QStringLiteral("Buy"));
  EXPECT_FALSE(origin.IsCaptionStored());
  origin.SetCaption(QStringLiteral("Bids"));
  EXPECT_TRUE(origin.IsCaptionStored());
  EXPECT_TRUE(origin.Customized()) << "no origin: specified and available";

  TTarvoColorsCollection child;
  // Borrowing makes an entry for the parent's entry and links the two. The caption is read through
  // that link, while GetValue gives the entry's own value, 0 for none.
  child.Borrow(parent);
  TTarvoCustomColors& entry = child.Items(0);
  EXPECT_EQ(entry.Origin(), &origin);
  EXPECT_EQ(child.Origin(), &parent);
  EXPECT_EQ(entry.Caption(), QStringLiteral("Bids"));
  // The same background as the origin's is no customisation.
  EXPECT_EQ(entry.GetValue(tcvBackColor), 0u);
  EXPECT_FALSE(entry.Customized());
  entry.SetValue(tcvBackColor, kRed);
  EXPECT_EQ(entry.GetValue(tcvBackColor), kRed);
  EXPECT_TRUE(entry.Customized());
  // Colour 0 means "not specified": it clears the flag and keeps the old colour, so HasBackColor
  // and not BackColor tells whether the entry has its own.
  entry.SetValue(tcvBackColor, 0);
  EXPECT_FALSE(entry.HasBackColor());
  EXPECT_EQ(entry.BackColor(), kRed) << "unspecifying leaves the colour";

  // Only available values can be set.
  entry.SetAvailable(Bit(tcvBackColor));
  entry.SetValue(tcvForeColor, kBlue);
  EXPECT_FALSE(entry.HasForeColor());
  EXPECT_EQ(entry.ForeColor(), 0u);

  EXPECT_EQ(parent.Find(QStringLiteral("Buy")), &origin);
  EXPECT_EQ(parent.Find(QStringLiteral("buy")), nullptr) << "names are case-sensitive";
  EXPECT_EQ(parent.GetName(QStringLiteral("Sell")), nullptr);
  // The second call finds the entry that the first one added, so the count is 2 and index 2 is
  // already out of range.
  TTarvoCustomColors& sell = parent.FindOrAdd(QStringLiteral("Sell"));
  EXPECT_EQ(&parent.FindOrAdd(QStringLiteral("Sell")), &sell);
  EXPECT_EQ(parent.Count(), 2);
  EXPECT_THROW(parent.Items(2), EListError);
}

// The background is looked up in the entry, then in its origin, then in the set's colour. The
// foreground has no such last step, since the set has a single colour.
TEST(TarvoStyles, ColourResolution) {
  struct Case {
    const char* What;
    TAlphaColor Own;       // 0: not specified
    TAlphaColor Inherited; // 0: no origin colour
    bool HasOrigin;
    TAlphaColor SetColor;
    TAlphaColor Back;
  };
  const Case cases[] = {
      {"own wins", kRed, kBlue, true, kGreen, kRed},
      {"origin next", 0, kBlue, true, kGreen, kBlue},
      {"the set's colour last", 0, 0, true, kGreen, kGreen},
      {"no origin, no own", 0, 0, false, kGreen, kGreen},
      {"no origin, own", kRed, 0, false, kGreen, kRed},
  };
  for (const Case& c : cases) {
    TTarvoColorsCollection parent;
    TTarvoCustomColors& origin = parent.Add();
    origin.SetName(QStringLiteral("E"));
    origin.SetAvailable(kBoth);
    // An inherited 0 leaves the origin's value unspecified, which gives the rows where an origin
    // exists but offers no colour.
    origin.SetValue(tcvBackColor, c.Inherited);
    origin.SetValue(tcvForeColor, c.Inherited);
    TTarvoSimpleStyles styles;
    if (c.HasOrigin)
      styles.Items().Borrow(parent);
    else
      styles.Items().Add().SetAvailable(kBoth);
    TTarvoCustomColors& entry = styles.Items().Items(0);
    // A foreground resolved earlier stays when nothing gives one.
    entry.SetForeColor(0xFF123456);
    entry.SetValue(tcvBackColor, c.Own);
    entry.SetValue(tcvForeColor, c.Own);
    styles.SetColor(c.SetColor);
    styles.Update(nullptr);
    EXPECT_EQ(entry.ResolvedBackColor(), c.Back) << c.What;
    EXPECT_EQ(entry.GetColor(tcvBackColor), c.Back) << c.What;
    // Own, then inherited, then the colour set earlier; green from the set never appears here.
    const TAlphaColor fore = c.Own != 0 ? c.Own : c.Inherited != 0 ? c.Inherited : 0xFF123456;
    EXPECT_EQ(entry.ResolvedForeColor(), fore) << c.What;
  }
}

TEST(TarvoStyles, OwnColourAndInheritance) {
  TTarvoSimpleStyles parent;
  parent.SetColor(kBlue);
  parent.SetFont(TTarvoFont{QStringLiteral("Sans"), 11});
  TTarvoSimpleStyles styles;
  styles.SetColor(kRed);
  EXPECT_TRUE(styles.HasColor());
  // Update keeps what the set owns, here red, and takes the rest from the parent, here the font.
  styles.Update(&parent);
  EXPECT_EQ(styles.Color(), kRed);
  EXPECT_EQ(styles.Font().Family, QStringLiteral("Sans")) << "the font was not its own";
  EXPECT_FALSE(styles.HasFont());
  // Setting 0 gives up ownership, so the next Update takes the parent's blue.
  styles.SetColor(0);
  EXPECT_FALSE(styles.HasColor());
  styles.Update(&parent);
  EXPECT_EQ(styles.Color(), kBlue);
  EXPECT_FALSE(styles.HasColor()) << "an inherited colour does not become the set's own";
  EXPECT_FALSE(styles.Customized());
}

// The handler captures the counter's address, so a counter must stay where it is once attached.
// Attaching replaces the styles' earlier handler.
struct ChangeCounter {
  int Count = 0;
  void Attach(TTarvoCustomStyles& styles) {
    styles.OnChange = [this](TTarvoCustomStyles&) { ++Count; };
  }
};

// A bracket collects changes and raises a single event when the outermost one closes, or none if
// nothing really changed. Unbracketed, each effective change raises its own.
TEST(TarvoStyles, OneChangeEventPerBracket) {
  struct Case {
    const char* What;
    bool Bracket;
    std::function<void(TTarvoCustomStyles&)> Change;
    int Events;
  };
  const Case cases[] = {
      {"nothing changed", true, [](TTarvoCustomStyles& s) { s.SetColor(s.Color()); }, 0},
      {"several changes", true,
       [](TTarvoCustomStyles& s) {
         s.SetColor(kRed);
         s.SetColor(kBlue);
         s.Items().Add().SetName(QStringLiteral("A"));
         s.Items().Items(0).SetBackColor(kGreen);
         s.SetFont(TTarvoFont{QStringLiteral("Mono")});
       },
       1},
      {"nested brackets", true,
       [](TTarvoCustomStyles& s) {
         // The inner LeaveChanges raises nothing because the test's own bracket is still open.
         s.BeginChanges();
         s.SetColor(kRed);
         s.LeaveChanges();
         s.SetColor(kGreen);
       },
       1},
      {"forced", true, [](TTarvoCustomStyles& s) { s.ForceChanged(); }, 1},
      {"unbracketed, each its own", false,
       [](TTarvoCustomStyles& s) {
         s.SetColor(kRed);
         s.SetColor(kBlue);
       },
       2},
      {"an entry, unbracketed", false,
       [](TTarvoCustomStyles& s) {
         TTarvoCustomColors& entry = s.Items().Add(); // one for the addition
         entry.SetName(QStringLiteral("A"));          // one for the entry
       },
       2},
      {"an update bracket of the entries", false,
       [](TTarvoCustomStyles& s) {
         // The collection's own bracket works like the set's: two additions and two renamings
         // reach the set as one change.
         s.Items().BeginUpdate();
         s.Items().Add().SetName(QStringLiteral("A"));
         s.Items().Add().SetName(QStringLiteral("B"));
         s.Items().EndUpdate();
       },
       1},
  };
  for (const Case& c : cases) {
    TTarvoSimpleStyles styles;
    ChangeCounter counter;
    counter.Attach(styles);
    if (c.Bracket)
      styles.BeginChanges();
    c.Change(styles);
    if (c.Bracket) {
      // Checked before the bracket closes, so an event raised too early is not mistaken for the
      // final one.
      EXPECT_EQ(counter.Count, 0) << c.What << ": nothing while locked";
      styles.LeaveChanges();
    }
    EXPECT_EQ(counter.Count, c.Events) << c.What;
  }
  // A change made by the event itself is counted and dropped, not raised again.
  TTarvoSimpleStyles styles;
  int events = 0;
  // The handler sets a new colour each time, so raising again from inside it would never end. The
  // colour does change, to red + 1, and the later LeaveChanges does not bring the dropped event
  // back.
  styles.OnChange = [&events](TTarvoCustomStyles& s) {
    ++events;
    s.SetColor(s.Color() + 1);
  };
  styles.SetColor(kRed);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(styles.Color(), kRed + 1);
  // An unbalanced LeaveChanges does nothing.
  styles.LeaveChanges();
  EXPECT_EQ(events, 1);
}

// The order matters: a value that is not available yet would be ignored by SetValue.
void AddEntry(TTarvoCustomStyles& styles, const char* name, TAlphaColor back) {
  TTarvoCustomColors& entry = styles.Items().Add();
  entry.SetName(QString::fromUtf8(name));
  entry.SetAvailable(kBoth);
  entry.SetValue(tcvBackColor, back);
}

// The source has Buy and Sell, the destination Sell, Old and Older. Buy is added, Sell is updated
// in place, and the two extras go. They are neighbours, so a removal loop that steps on after
// deleting would miss Older.
TEST(TarvoStyles, CopyingMatchesEntriesByNameAndDropsExtras) {
  TTarvoSimpleStyles source;
  source.SetColor(kBlue);
  AddEntry(source, "Buy", kGreen);
  AddEntry(source, "Sell", kRed);
  TTarvoSimpleStyles dest;
  AddEntry(dest, "Sell", kBlue);
  AddEntry(dest, "Old", kBlue);
  AddEntry(dest, "Older", kBlue);
  // Taken before the copy, to show that the same object survives: pointers to matched entries stay
  // valid.
  TTarvoCustomColors* sell = dest.Items().Find(QStringLiteral("Sell"));
  ChangeCounter counter;
  // Attached after the setup, so the counter sees Assign alone, which brackets its additions,
  // updates and removals into one event.
  counter.Attach(dest);

  dest.Assign(source);
  EXPECT_EQ(counter.Count, 1);
  ASSERT_EQ(dest.Items().Count(), 2);
  EXPECT_EQ(dest.Items().Find(QStringLiteral("Sell")), sell) << "matched by name, kept";
  EXPECT_EQ(sell->BackColor(), kRed);
  EXPECT_EQ(dest.Items().Find(QStringLiteral("Buy"))->BackColor(), kGreen);
  EXPECT_EQ(dest.Items().Find(QStringLiteral("Old")), nullptr);
  EXPECT_EQ(dest.Color(), kBlue);
  EXPECT_EQ(dest.Owns(), source.Owns());

  dest.Assign(source);
  EXPECT_EQ(counter.Count, 1) << "copying the same again changes nothing";
}

class TestTarget : public ITarvoStyleTarget {
 public:
  void ReloadPresentation() override { ++Reloads; }
  int Reloads = 0;
};

class TestStyler : public TTarvoCustomStyler {
 public:
  explicit TestStyler(TComponent* owner = nullptr)
      : TTarvoCustomStyler(owner, std::make_unique<TTarvoSimpleStyles>()) {
    OnChange = [this](TTarvoCustomStyler&) { ++Applied; };
  }
  // The base applies once more while it unbinds; this part is gone by then.
  ~TestStyler() override { OnChange = nullptr; }
  int Applied = 0;
};

// A change in the scheme goes to each bound styler, which resolves its own styles against the
// scheme's and then reloads its target. Each step must happen once per change, however many values
// changed.
TEST(TarvoSchemes, StylersFollowEveryChangeOnce) {
  TTarvoSimpleScheme scheme;
  EXPECT_EQ(scheme.Styles().Color(), 0xFFFFFFFFu);
  EXPECT_EQ(scheme.Styles().Owns(), Bit(tsvColor) | Bit(tsvFont));
  AddEntry(scheme.Styles(), "Buy", kGreen);
  std::vector<std::unique_ptr<TestStyler>> stylers;
  // Sized once and not resized later, because the stylers hold pointers to these elements.
  std::vector<TestTarget> targets(3);
  for (TestTarget& target : targets) {
    stylers.push_back(std::make_unique<TestStyler>());
    // The local entries are linked to the scheme's, so that they have an origin to resolve from.
    // They specify nothing themselves.
    stylers.back()->Styles().Items().Borrow(scheme.Styles().Items());
    stylers.back()->SetScheme(&scheme);
    stylers.back()->SetTarget(&target);
  }
  EXPECT_EQ(scheme.StylerCount(), 3);
  // Binding has already applied the stylers, so the counters restart here.
  for (size_t i = 0; i < stylers.size(); ++i) {
    stylers[i]->Applied = 0;
    targets[i].Reloads = 0;
  }
  scheme.SetModified(false);
  int schemeEvents = 0;
  scheme.OnChange = [&schemeEvents](TTarvoCustomScheme&) { ++schemeEvents; };

  // Two changes in one bracket: one event for the scheme, and one application and one reload for
  // each styler.
  scheme.Styles().BeginChanges();
  scheme.Styles().SetColor(kBlue);
  scheme.Styles().Items().Items(0).SetValue(tcvForeColor, kRed);
  scheme.Styles().LeaveChanges();
  EXPECT_EQ(schemeEvents, 1);
  EXPECT_TRUE(scheme.Modified());
  for (size_t i = 0; i < stylers.size(); ++i) {
    EXPECT_EQ(stylers[i]->Applied, 1) << i;
    EXPECT_EQ(targets[i].Reloads, 1) << i;
    TTarvoCustomColors& entry = stylers[i]->Styles().Items().Items(0);
    EXPECT_EQ(entry.ResolvedForeColor(), kRed) << "the scheme's entry resolves the local one";
    EXPECT_EQ(entry.ResolvedBackColor(), kGreen);
  }
  // Colour 0 in the local set inherits the scheme's.
  EXPECT_EQ(stylers[0]->Styles().Color(), kBlue);

  // A local change re-applies only that styler.
  stylers[1]->Styles().SetColor(kRed);
  EXPECT_EQ(stylers[1]->Applied, 2);
  EXPECT_EQ(stylers[0]->Applied, 1);

  // Emptying the entries, and borrowing from an empty collection (which drops the entries
  // the styler had), are changes too: each re-applies the styler once.
  stylers[0]->Styles().Items().Clear();
  EXPECT_EQ(stylers[0]->Applied, 2) << "clearing a non-empty set";
  stylers[0]->Styles().Items().Clear();
  EXPECT_EQ(stylers[0]->Applied, 2) << "clearing an empty set changes nothing";
  TTarvoColorsCollection empty;
  stylers[2]->Styles().Items().Borrow(empty);
  EXPECT_EQ(stylers[2]->Applied, 2) << "borrowing from an empty collection";
  EXPECT_EQ(stylers[2]->Styles().Items().Count(), 0);
  EXPECT_EQ(stylers[2]->Styles().Items().Origin(), &empty);
  // The empty collection is declared after the stylers and so is destroyed before them; the link
  // to it is cut first.
  stylers[2]->Styles().Items().ForgetOrigin();
  // The targets also go before the stylers, which apply once more while they unbind, so they are
  // detached here.
  for (auto& styler : stylers)
    styler->SetTarget(nullptr);
}

TEST(TarvoSchemes, BindingsBackupAndDestruction) {
  // Held by pointer so that the test can destroy the scheme while the styler is still bound to it.
  auto scheme = std::make_unique<TTarvoSimpleScheme>();
  TestTarget target;
  TestStyler styler;
  styler.SetTarget(&target);
  // Without a scheme: the event and the reload still come.
  styler.Applied = 0;
  target.Reloads = 0;
  styler.Styles().SetColor(kRed);
  EXPECT_EQ(styler.Applied, 1);
  EXPECT_EQ(target.Reloads, 1);

  styler.SetScheme(scheme.get());
  // Recall brings back the state at Backup: the green set in between gives way to the default
  // white.
  scheme->Backup();
  scheme->Styles().SetColor(kGreen);
  scheme->Recall();
  EXPECT_EQ(scheme->Styles().Color(), 0xFFFFFFFFu);

  scheme->SetName(QStringLiteral("Night"));
  scheme->SetCaption(QStringLiteral("Night"));
  EXPECT_FALSE(scheme->IsCaptionStored());
  EXPECT_EQ(scheme->Caption(), QStringLiteral("Night"));
  TTarvoSimpleScheme copy;
  scheme->Tag = 7;
  scheme->AssignTo(copy);
  EXPECT_EQ(copy.Name(), QStringLiteral("Night"));
  EXPECT_EQ(copy.Tag, 7);
  // Names must be identifiers, so one with spaces is refused.
  EXPECT_THROW(copy.SetName(QStringLiteral("not a name")), EComponentError);

  // The scheme goes first: the styler forgets it and applies once more.
  const int before = styler.Applied;
  scheme.reset();
  EXPECT_EQ(styler.Scheme(), nullptr);
  EXPECT_EQ(styler.Applied, before + 1);
  styler.SetTarget(nullptr);
}

} // namespace
