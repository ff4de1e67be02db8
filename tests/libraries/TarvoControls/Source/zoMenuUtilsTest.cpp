// The menu routines over a tree built in memory, and once over real menus.

#include "libraries/TarvoControls/Source/zoMenuUtils.h"
#include "libraries/TarvoControls/Source/TarvoMenuNodes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace {

// A menu node in memory. The text "-" makes it a separator, while Submenu is a flag of its own and
// does not follow from having children.
class FakeItem : public IMenuItemNode {
 public:
  // Action's initialiser reads the member Text, since the parameter has been moved from by then.
  // This needs Text to stay declared before Action.
  explicit FakeItem(QString text, bool action = true, bool visible = true)
      : Text(std::move(text)), Action(action && Text != QLatin1String("-")), Shown(visible) {}
  // Returns the new child and not this item, so chained calls would nest. The reference stays
  // valid while Items grows, because the vector holds pointers.
  FakeItem& Add(const QString& text, bool action = true, bool visible = true) {
    Items.push_back(std::make_unique<FakeItem>(text, action, visible));
    return *Items.back();
  }
  int Count() const override { return int(Items.size()); }
  IMenuItemNode& Item(int index) override { return *Items.at(size_t(index)); }
  bool Visible() const override { return Shown; }
  void SetVisible(bool visible) override { Shown = visible; }
  bool IsSeparator() const override { return Text == QLatin1String("-"); }
  bool IsSubmenu() const override { return Submenu; }
  bool HasAction() const override { return Action; }
  // HideOnUpdate imitates an action whose update makes it invisible, so a test can change
  // visibility in the middle of a pass.
  void UpdateAction() override {
    ++Updates;
    if (HideOnUpdate)
      Shown = false;
  }
  // The visible items' texts in order.
  QStringList Shows() const {
    QStringList texts;
    for (const auto& item : Items)
      if (item->Shown)
        texts << item->Text;
    return texts;
  }

  QString Text;
  bool Action;
  bool Shown;
  bool Submenu = false;
  bool HideOnUpdate = false;
  int Updates = 0;
  std::vector<std::unique_ptr<FakeItem>> Items;
};

std::unique_ptr<FakeItem> Menu(const QStringList& texts) {
  auto menu = std::make_unique<FakeItem>(QStringLiteral("menu"), false);
  for (const QString& text : texts)
    menu->Add(text);
  return menu;
}

// Leading, trailing and doubled separators go. Hidden items count as absent: in "A - H - B" hiding
// H makes its two separators neighbours, and one of them remains.
TEST(MenuUtils, RedundantSeparators) {
  struct Case {
    QStringList Items;
    QStringList Hidden; // made invisible first
    QStringList Shows;
  };
  const QString s = QStringLiteral("-");
  const Case cases[] = {
      {{s, "A", s, s, "B", s}, {}, {"A", s, "B"}},
      {{"A", s, "B"}, {"B"}, {"A"}},
      {{"A", s, "H", s, "B"}, {"H"}, {"A", s, "B"}},
      {{s, s}, {}, {}},
      {{"A", "B"}, {}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    auto menu = Menu(c.Items);
    for (auto& item : menu->Items)
      if (c.Hidden.contains(item->Text))
        item->Shown = false;
    HideRedundantSeparators(*menu, false);
    EXPECT_EQ(menu->Shows(), c.Shows) << c.Items.join(QLatin1Char(' ')).toStdString();
  }
  // Recursive passes reach submenus; a hidden separator is shown again where it belongs.
  auto menu = Menu({"A", s, "B"});
  // Hidden beforehand, to show that the pass also turns separators on again between A and B.
  menu->Items[1]->Shown = false;
  FakeItem& sub = menu->Add(QStringLiteral("Sub"), false);
  sub.Add(s);
  sub.Add(QStringLiteral("C"));
  HideRedundantSeparators(*menu, true);
  EXPECT_EQ(menu->Shows(), (QStringList{"A", s, "B", "Sub"}));
  EXPECT_EQ(sub.Shows(), QStringList{"C"});
}

TEST(MenuUtils, UpdateHidesEmptySubmenus) {
  FakeItem root(QStringLiteral("root"), false);
  FakeItem& empty = root.Add(QStringLiteral("Empty"), false);
  empty.Submenu = true;
  empty.Add(QStringLiteral("-"));
  empty.Add(QStringLiteral("Hidden"), true, false);
  // Gone is visible until its action is updated, so "Empty" is hidden only if the updates run
  // before the submenu is judged.
  FakeItem& gone = empty.Add(QStringLiteral("Gone"));
  gone.HideOnUpdate = true;
  FakeItem& full = root.Add(QStringLiteral("Full"), false);
  full.Submenu = true;
  full.Add(QStringLiteral("-"));
  full.Add(QStringLiteral("X"));
  full.Add(QStringLiteral("-"));
  FakeItem& bare = root.Add(QStringLiteral("BareSubmenu"), false);
  bare.Submenu = true;

  // "Full" still shows X, so the root has something to show and the result is true.
  EXPECT_TRUE(UpdateMenuItems(root));
  EXPECT_EQ(gone.Updates, 1);
  EXPECT_FALSE(empty.Shown) << "only hidden items and separators";
  EXPECT_TRUE(full.Shown);
  EXPECT_EQ(full.Shows(), QStringList{"X"});
  EXPECT_FALSE(bare.Shown);
  EXPECT_TRUE(root.Shown);
}

TEST(MenuUtils, CountingAndPicking) {
  auto menu = Menu({"-", "A", "B", "C"});
  menu->Items[1]->Shown = false;
  FakeItem& group = menu->Add(QStringLiteral("Group"), false);
  group.Add(QStringLiteral("D"));
  menu->Add(QStringLiteral("EmptyGroup"), false);
  // Six items less the hidden A; separators count as visible items.
  EXPECT_EQ(VisibleItemCount(*menu), 5);
  // B, C and Group. A group without an action counts through its child D, but as one entry, and
  // EmptyGroup has neither action nor child. Index 2 therefore picks the group itself.
  EXPECT_EQ(CommandItemCount(*menu), 3);
  EXPECT_EQ(CommandItem(*menu, 0), menu->Items[2].get()) << "hidden A before it";
  EXPECT_EQ(CommandItem(*menu, 2), &group);
  EXPECT_EQ(CommandItem(*menu, 3), nullptr);
  EXPECT_EQ(CommandItem(*menu, -1), nullptr);
}

TEST(MenuUtils, RealMenus) {
  QMenu menu;
  menu.addSeparator();
  menu.addAction(QStringLiteral("A"));
  menu.addSeparator();
  menu.addSeparator();
  menu.addAction(QStringLiteral("B"));
  menu.addSeparator();
  QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
  sub->addSeparator();
  QAction* hidden = sub->addAction(QStringLiteral("Hidden"));
  int updates = 0;
  // The hook is static and captures a local by reference, so it must be reset before this test
  // returns, as is done right after the update.
  TTarvoMenuNode::OnUpdateAction() = [&updates](QAction& action) {
    ++updates;
    if (action.text() == QLatin1String("Hidden"))
      action.setVisible(false);
  };
  TTarvoMenuNode root(&menu);
  EXPECT_TRUE(UpdateMenuItems(root));
  TTarvoMenuNode::OnUpdateAction() = nullptr;
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_FALSE(sub->menuAction()->isVisible());
  QStringList shown;
  for (QAction* action : menu.actions())
    if (action->isVisible())
      shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
  // Once Sub is hidden, the separator before it is a trailing one and goes too. This needs the
  // submenus to be settled before their parent's separators.
  EXPECT_EQ(shown, (QStringList{"A", "-", "B"}));
  // A, B and Hidden; neither the separators nor Sub's own menu action reach the hook.
  EXPECT_EQ(updates, 3);
}

} // namespace
