/*
 * Exercises component ownership, naming and free notification, and the basic action and link
 * classes built on them. An owner deletes its components when it is destroyed, while a component
 * that goes earlier removes itself from its owner. References that carry no ownership are kept
 * valid by registering for a notice, which arrives when the referenced component is destroyed. The
 * tests therefore delete objects in different orders and check which pointers were cleared and who
 * was told.
 */
#include "Platform/Rtl/Component.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records what it hears and forgets the component it references when that one goes.
class Watcher : public TComponent {
 public:
  explicit Watcher(TComponent* owner = nullptr, std::vector<QString>* log = nullptr)
      : TComponent(owner), fLog(log) {}
  // This body runs before the base destructor, so the name can still be read, and an owner logs
  // itself before the components it frees.
  ~Watcher() override {
    if (fLog)
      fLog->push_back(QStringLiteral("~") + Name());
  }

  // Target is a plain pointer without ownership. Registering for the notice is what lets
  // Notification clear it before it dangles.
  void Watch(TComponent* other) {
    Target = other;
    FreeNotification(other);
  }

  TComponent* Target = nullptr;
  std::vector<std::pair<TComponent*, TOperation>> Heard;

 protected:
  // Called for watched components and also, when this object is an owner, for components inserted
  // into or removed from it. The pointer check keeps Target when some other component goes.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    Heard.emplace_back(component, operation);
    if (operation == opRemove && component == Target)
      Target = nullptr;
  }

 private:
  // Not owned; null turns logging off. The vector must outlive the watcher, whose destructor
  // writes to it.
  std::vector<QString>* fLog;
};

class CountingLink : public TBasicActionLink {
 public:
  using TBasicActionLink::TBasicActionLink;
  int Changes = 0;

 protected:
  void Changed() override { ++Changes; }
};

} // namespace

TEST(ComponentTest, OwnerFreesItsComponentsAndADeletedChildLeavesItsOwner) {
  // Declared before owner so that it is destroyed after it.
  std::vector<QString> log;
  auto owner = std::make_unique<Watcher>(nullptr, &log);
  auto* a = new Watcher(owner.get(), &log);
  a->SetName(QStringLiteral("A"));
  auto* b = new Watcher(owner.get(), &log);
  b->SetName(QStringLiteral("B"));
  auto* grandChild = new Watcher(a, &log);
  grandChild->SetName(QStringLiteral("G"));

  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner.get());
  EXPECT_EQ(b->ComponentIndex(), 1);
  // The lookup ignores case and covers direct components only: G belongs to a, so the owner does
  // not find it. An empty name finds nothing.
  EXPECT_EQ(owner->FindComponent(QStringLiteral("b")), b);
  EXPECT_EQ(owner->FindComponent(QStringLiteral("G")), nullptr);
  EXPECT_EQ(owner->FindComponent(QString()), nullptr);
  EXPECT_THROW(owner->Components(2), EListError);

  // G is freed along with a, and b moves up to index 0. The owner hears only of a, since G was
  // never its own component.
  delete a;
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), b);
  EXPECT_EQ(b->ComponentIndex(), 0);
  // The owner heard of both insertions and of the removal.
  ASSERT_EQ(owner->Heard.size(), 3U);
  EXPECT_EQ(owner->Heard[2], std::make_pair(static_cast<TComponent*>(a), opRemove));

  // Drops the entries that a and G left, so the final comparison covers the owner's destruction
  // alone.
  log.clear();
  owner->SetName(QStringLiteral("O"));
  owner.reset();
  EXPECT_EQ(log, (std::vector<QString>{"~O", "~B"}));
}

TEST(ComponentTest, InsertComponentMovesOwnershipAndRemoveGivesItBack) {
  TComponent first;
  TComponent second;
  auto* child = new TComponent(&first);
  // The child leaves its first owner as part of the insertion; no separate removal is needed.
  second.InsertComponent(child);
  EXPECT_EQ(child->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);

  second.RemoveComponent(child);
  // RemoveComponent does not delete the child, so the test has to take it over.
  std::unique_ptr<TComponent> owned(child);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(second.ComponentCount(), 0);

  // Ownership cannot run in a circle.
  auto* inner = new TComponent(child);
  // child already owns inner. Accepting the call would make each the owner of the other, so it is
  // refused and the existing ownership stays.
  EXPECT_THROW(inner->InsertComponent(child), EAssertionFailed);
  EXPECT_EQ(inner->Owner(), child);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName(QStringLiteral("actBuy"));
  // Uniqueness ignores case, and a refused name leaves the previous one in place.
  EXPECT_THROW(b->SetName(QStringLiteral("ACTBUY")), EComponentError);
  EXPECT_TRUE(b->Name().isEmpty());
  b->SetName(QStringLiteral("_act2"));
  a->SetName(QStringLiteral("ActBuy")); // its own name in another case
  EXPECT_EQ(a->Name(), QStringLiteral("ActBuy"));

  // In turn: a leading digit, a space, a hyphen and letters outside ASCII.
  for (const char* bad : {"2act", "act buy", "act-buy", "действие"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(b->SetName(QString::fromUtf8(bad)), EComponentError);
    EXPECT_EQ(b->Name(), QStringLiteral("_act2"));
  }
  // The empty name is exempt from both rules; a and b started out unnamed under the same owner.
  b->SetName(QString());
  EXPECT_TRUE(b->Name().isEmpty());

  // A named component cannot join an owner that already has its name.
  TComponent other;
  auto* twin = new TComponent(&other);
  twin->SetName(QStringLiteral("actbuy"));
  // The refusal leaves twin with its former owner, and the count of 2 shows it was not half
  // inserted.
  EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
  EXPECT_EQ(twin->Owner(), &other);
  EXPECT_EQ(owner.ComponentCount(), 2);
}

TEST(ComponentTest, FreeNotificationTellsEitherSideWhenTheOtherGoes) {
  TComponent form;
  auto* holder = new Watcher(&form);
  auto* target = new Watcher(&form);
  holder->Watch(target);
  holder->Watch(target); // once is enough
  // Now each watches the other, so destroying target must also take it off holder's list;
  // otherwise deleting holder later would notify a freed object.
  target->Watch(holder);

  delete target;
  EXPECT_EQ(holder->Target, nullptr);
  ASSERT_EQ(holder->Heard.size(), 1U);
  EXPECT_EQ(holder->Heard[0], std::make_pair(static_cast<TComponent*>(target), opRemove));

  // The other direction, across owners, and unregistered links stay silent.
  auto outsider = std::make_unique<Watcher>();
  auto* quiet = new Watcher(&form);
  outsider->Watch(holder);
  quiet->Watch(holder);
  quiet->RemoveFreeNotification(holder);
  delete holder;
  EXPECT_EQ(outsider->Target, nullptr);
  EXPECT_EQ(quiet->Target, holder); // never told; it only compares the pointer here
  // Sharing an owner with holder is not enough to be told; a registration is required.
  EXPECT_TRUE(quiet->Heard.empty());

  // A watcher that goes first leaves no pointer behind in the component it watched.
  auto* late = new Watcher(&form);
  auto* watched = new Watcher(&form);
  late->Watch(watched);
  delete late;
  delete watched; // would touch the freed watcher under the sanitizer if it were still listed
}

TEST(ComponentTest, OwnedComponentsGoTooWhenAWatchedOwnerIsDestroyed) {
  auto outsider = std::make_unique<Watcher>();
  auto* owner = new TComponent();
  auto* child = new TComponent(owner);
  // Only the child is watched, so the notice has to come from its destruction as part of the
  // owner's.
  outsider->Watch(child);
  delete owner;
  EXPECT_EQ(outsider->Target, nullptr);
}

TEST(ComponentTest, FindOwnerInterfaceClimbsFromTheComponentItself) {
  struct IHost {
    virtual ~IHost() = default;
  };
  struct Host : TComponent, IHost {
    using TComponent::TComponent;
  };
  Host top;
  auto* middle = new Host(&top);
  auto* leaf = new TComponent(middle);
  // The search starts at the given component and goes up through its owners. leaf is no host, so
  // the nearest one, middle, is returned rather than top.
  EXPECT_EQ(FindOwnerInterface<IHost>(leaf), static_cast<IHost*>(middle));
  EXPECT_EQ(FindOwnerInterface<IHost>(middle), static_cast<IHost*>(middle));
  EXPECT_EQ(FindOwnerInterface<IHost>(&top), static_cast<IHost*>(&top));
  TComponent alone;
  EXPECT_EQ(FindOwnerInterface<IHost>(&alone), nullptr);
  EXPECT_EQ(FindOwnerInterface<IHost>(nullptr), nullptr);
}

TEST(ComponentTest, ClassNameIsTheMostDerivedClass) {
  TComponent component;
  TBasicAction action;
  // Read through a base reference, the name still comes from the object's actual type.
  const TComponent& asComponent = action;
  EXPECT_EQ(component.ClassName(), QStringLiteral("TComponent"));
  EXPECT_EQ(asComponent.ClassName(), QStringLiteral("TBasicAction"));
}

TEST(BasicActionTest, HandlersReportWhetherTheyRan) {
  TBasicAction action;
  EXPECT_FALSE(action.Execute());
  EXPECT_FALSE(action.Update());
  std::vector<TBasicAction*> seen;
  action.OnExecute = [&](TBasicAction* sender) { seen.push_back(sender); };
  action.OnUpdate = [&](TBasicAction* sender) { seen.push_back(sender); };
  EXPECT_TRUE(action.Execute());
  EXPECT_TRUE(action.Update());
  EXPECT_EQ(seen, (std::vector<TBasicAction*>{&action, &action}));

  TBasicAction copy;
  // Assign copies the handlers, but the sender is the action being run: the copied lambda receives
  // &copy, not &action.
  copy.Assign(action);
  EXPECT_TRUE(copy.Execute());
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen.back(), &copy);
}

TEST(BasicActionTest, ActionComponentIsClearedWhenTheClientGoes) {
  TBasicAction action;
  auto* client = new TComponent();
  action.SetActionComponent(client);
  EXPECT_EQ(action.ActionComponent(), client);
  delete client;
  EXPECT_EQ(action.ActionComponent(), nullptr);

  // Replacing the client drops the old link: the old one going later is not reported.
  auto first = std::make_unique<TComponent>();
  auto second = std::make_unique<TComponent>();
  action.SetActionComponent(first.get());
  action.SetActionComponent(second.get());
  first.reset();
  EXPECT_EQ(action.ActionComponent(), second.get());
  action.SetActionComponent(nullptr);
}

TEST(BasicActionTest, LinksHearChangesAndSurviveEitherSideGoingFirst) {
  auto action = std::make_unique<TBasicAction>();
  CountingLink first(action.get());
  CountingLink second;
  second.SetAction(action.get());
  action->Change();
  EXPECT_EQ(first.Changes, 1);
  EXPECT_EQ(second.Changes, 1);

  { CountingLink shortLived(action.get()); }
  second.SetAction(nullptr);
  // shortLived has been destroyed by now, so its destructor must have detached it, or this call
  // would reach a dead link.
  action->Change();
  EXPECT_EQ(first.Changes, 2);
  EXPECT_EQ(second.Changes, 1);

  // first is still attached, so the dying action has to clear the link's pointer, which the link's
  // own destruction would otherwise find dangling.
  action.reset();
  EXPECT_EQ(first.Action(), nullptr);
}
