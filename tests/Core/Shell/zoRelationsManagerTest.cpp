/*
 * Links a master action to detail actions, opens fake windows on the details and checks which
 * parameters reach them. A change of the master's filter passes through the detail peer to its
 * linked windows: an implicit relation writes into a window's Link list, an explicit one into the
 * parameters of its context. A window takes part from WindowOpened to WindowClosed. SetFilter
 * packs a change into one bracket, and Describe turns a parameter list into text, so that names,
 * values and order are compared together.
 */
#include "Core/Shell/zoRelationsManager.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A table window: its context (with the action's parameters) and its extra filter.
class FakeDisplay : public IRvsDisplay, public IRvsLinkedDisplay {
 public:
  explicit FakeDisplay(TRvsContextAction* action)
      : fContext(InterfacePtr<IRvsContext>(new TRvsContext(action))) {}
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return fContext; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { fContext = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }
  // Hands out the window's own list, which the relation code changes directly. The tests read Link
  // afterwards to see what arrived.
  TRvsParams* LinkParams() override { return &Link; }

  TRvsParams Link;

 private:
  InterfacePtr<IRvsContext> fContext;
};

// "NAME=value" of each parameter, in list order.
QString Describe(const TRvsParams& params) {
  QStringList parts;
  for (int i = 0; i < params.Count(); ++i)
    parts << params.Items(i)->Name() + u'=' + params.Items(i)->Value().AsString();
  return parts.join(u',');
}

void SetFilter(TRvsFilter* filter, bool active,
               std::initializer_list<std::pair<const char*, const char*>> values) {
  // The bracket turns clearing, adding and switching into one change. Without it the linked
  // windows could be updated from a half-filled list.
  filter->EnterChanges();
  filter->Params()->Clear();
  for (const auto& [name, value] : values)
    filter->Params()->Add(QString::fromLatin1(name), QString::fromLatin1(value));
  filter->SetActive(active);
  filter->LeaveChanges();
}

class RelationsTest : public ::testing::Test {
 protected:
  // The new action belongs to fOwner, so callers do not delete it. The code becomes its name, by
  // which relations look it up.
  TRvsBrowseAction* Browse(const char* code, const char* table = "T") {
    auto* action = new TRvsBrowseAction(&fOwner);
    action->SetName(QString::fromLatin1(code));
    action->SetTable(QString::fromLatin1(table));
    return action;
  }

  // Members are destroyed in reverse order, so the manager goes before the actions its relations
  // refer to.
  TComponent fOwner;
  TRelationsManager fManager;
};

} // namespace

TEST_F(RelationsTest, AMasterPassesItsValuesByPositionUnderTheDetailsNames) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  // Fields are paired by position: FIRMID feeds FIRM and ACCOUNT feeds ACC. SIDE has no partner on
  // the detail's side, so its value is not passed on.
  TDetailPeer* detail =
      fManager.RegisterRelation(firms, QStringLiteral("FIRMID,ACCOUNT,SIDE"), orders,
                                QStringLiteral("FIRM,ACC"), rkImplicit, TRvsParamOptions{poFirmId});
  TMasterPeer* master = detail->Master();
  FakeDisplay first(orders);
  FakeDisplay second(orders);
  fManager.WindowOpened(&first);
  fManager.WindowOpened(&second);
  EXPECT_EQ(detail->LinkCount(), 2);
  EXPECT_EQ(first.Link.Count(), 0) << "an inactive master gives nothing";

  SetFilter(master->Filter(), true, {{"FIRMID", "F1"}, {"ACCOUNT", "A1"}, {"SIDE", "B"}});
  EXPECT_EQ(Describe(first.Link), u"FIRM=F1,ACC=A1");
  EXPECT_EQ(Describe(second.Link), u"FIRM=F1,ACC=A1");
  // The options given at registration arrive with the parameters in the window, and the relation
  // not named there comes out as prEQ.
  EXPECT_TRUE(first.Link.Items(0)->Options().Contains(poFirmId));
  EXPECT_EQ(first.Link.Items(0)->Relation(), prEQ);

  // A window opened later gets the current values at once.
  FakeDisplay late(orders);
  fManager.WindowOpened(&late);
  EXPECT_EQ(Describe(late.Link), u"FIRM=F1,ACC=A1");

  // Closing one window unlinks it alone.
  fManager.WindowClosed(&first);
  EXPECT_EQ(detail->LinkCount(), 2);
  // The closed window keeps the last values it was given, F1 and A1, because the update no longer
  // reaches it.
  SetFilter(master->Filter(), true, {{"FIRMID", "F2"}, {"ACCOUNT", "A2"}});
  EXPECT_EQ(Describe(first.Link), u"FIRM=F1,ACC=A1");
  EXPECT_EQ(Describe(second.Link), u"FIRM=F2,ACC=A2");

  // A master that lets go of its selection takes its values back.
  SetFilter(master->Filter(), false, {});
  EXPECT_EQ(Describe(second.Link), QString());
  // The link's own record of the values it passed on has to be emptied too, not just the window's
  // list.
  EXPECT_EQ(detail->Links(0).Actual->Count(), 0);
}

TEST_F(RelationsTest, FakersStandInWhileTheMasterGivesNothing) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  TDetailPeer* detail = fManager.RegisterRelation(firms, QStringLiteral("FIRMID"), orders,
                                                  QStringLiteral("FIRM"), rkImplicit, {});
  EXPECT_FALSE(detail->Fakers()->Enabled());
  detail->Fakers()->Add(QStringLiteral("FIRM"), QStringLiteral("NONE"));
  ASSERT_TRUE(detail->Fakers()->Enabled());

  FakeDisplay window(orders);
  fManager.WindowOpened(&window);
  EXPECT_EQ(Describe(window.Link), u"FIRM=NONE");

  SetFilter(detail->Master()->Filter(), true, {{"FIRMID", "F7"}});
  EXPECT_EQ(Describe(window.Link), u"FIRM=F7");

  SetFilter(detail->Master()->Filter(), false, {});
  EXPECT_EQ(Describe(window.Link), u"FIRM=NONE");
}

TEST_F(RelationsTest, AnExplicitDetailKeepsItsOwnParametersAndTakesTheValues) {
  TRvsBrowseAction* firms = Browse("actFirms");
  // A simple action is enough for an explicit relation; an implicit one requires a browser, as the
  // registration test shows.
  auto* report = new TRvsSimpleAction(&fOwner);
  report->SetName(QStringLiteral("actReport"));
  TRvsParams own;
  TRvsParam* firm = own.Add(QStringLiteral("FIRM"), QStringLiteral("OLD"));
  firm->SetAlias(QStringLiteral("Firm code"));
  // Not a field of the relation, so it must come through the update unchanged.
  own.Add(QStringLiteral("OTHER"), 5);
  report->SetParams(own);
  TDetailPeer* detail = fManager.RegisterRelation(firms, QStringLiteral("FIRMID"), report,
                                                  QStringLiteral("FIRM"), rkExplicit, {});
  FakeDisplay window(report);
  fManager.WindowOpened(&window);
  // The link remembers the value the window had before, but only for the fields of the relation:
  // FIRM is there and OTHER is not.
  EXPECT_EQ(Describe(*detail->Links(0).Origin), u"FIRM=OLD");

  SetFilter(detail->Master()->Filter(), true, {{"FIRMID", "F3"}});
  TRvsParams* context = window.GetContext()->GetParams();
  // The value is replaced within the existing parameter, so its position and its alias survive.
  // The Link list stays empty because an explicit relation does not use it.
  EXPECT_EQ(Describe(*context), u"FIRM=F3,OTHER=5");
  EXPECT_EQ(context->Items(0)->Alias(), u"Firm code");
  EXPECT_EQ(window.Link.Count(), 0);
}

TEST_F(RelationsTest, RegistrationRulesAndLookups) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  auto* execute = new TRvsSimpleAction(&fOwner);
  execute->SetName(QStringLiteral("actExecute"));
  TMasterPeer* master = fManager.RegisterMaster(firms, QStringLiteral("FIRMID"));
  // Registering the same action with the same fields gives back the existing master. Different
  // fields for that action are an error, as the next check shows.
  EXPECT_EQ(fManager.RegisterMaster(firms, QStringLiteral("FIRMID")), master);
  EXPECT_EQ(tt_test::ErrorText([&] { fManager.RegisterMaster(firms, QStringLiteral("X")); }),
            "Hoops!");
  EXPECT_EQ(
      tt_test::ErrorText([&] { master->Add(execute, QStringLiteral("F"), rkImplicit, {}, prEQ); }),
      "Implicit relations are valid only for browsers");
  master->Add(orders, QStringLiteral("FIRM"), rkImplicit, {}, prEQ);
  // Differs from the registered detail only in case, which still counts as a duplicate. It has no
  // owner and the failed Add does not keep it, so the test deletes it itself.
  auto* sameCode = new TRvsBrowseAction(nullptr);
  sameCode->SetName(QStringLiteral("ACTORDERS"));
  EXPECT_THROW(master->Add(sameCode, QStringLiteral("FIRM"), rkImplicit, {}, prEQ), EListError);
  delete sameCode;
  // Also confirms that the refused additions left the first detail in its place.
  EXPECT_EQ(master->Find(QStringLiteral("actorders")), master->GetDetail(0));

  const InterfacePtr<IRvsContext> firmsContext(new TRvsContext(firms));
  const InterfacePtr<IRvsContext> ordersContext(new TRvsContext(orders));
  EXPECT_EQ(fManager.FindMaster(firmsContext.get()), master);
  // Orders takes part only as a detail, so its context leads to no master.
  EXPECT_EQ(fManager.FindMaster(ordersContext.get()), nullptr);

  fManager.ClearRelations();
  EXPECT_EQ(fManager.MasterCount(), 0);
  EXPECT_EQ(fManager.FindMaster(firmsContext.get()), nullptr);
}

TEST_F(RelationsTest, LinkedParametersAreRenamedForASiblingTable) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders", "ORDERS");
  TRvsBrowseAction* trades = Browse("actTrades", "TRADES");
  // Both details hang on the same master with the same field list. That shared list is the bridge
  // between their different names.
  fManager.RegisterRelation(firms, QStringLiteral("FIRMID,ACC"), orders,
                            QStringLiteral("FIRM,ACCOUNT"), rkImplicit, {});
  fManager.RegisterRelation(firms, QStringLiteral("FIRMID,ACC"), trades,
                            QStringLiteral("TFIRM,TACCOUNT"), rkImplicit, {});
  // Written in lower case while the action's table is "TRADES", so the match must ignore case.
  TRvsTable tradesTable(QStringLiteral("trades"));
  const InterfacePtr<IRvsContext> ordersContext(new TRvsContext(orders));

  TRvsParams params;
  params.Add(QStringLiteral("FIRM"), QStringLiteral("F1"));
  params.Add(QStringLiteral("SIDE"), QStringLiteral("B"));
  params.Add(QStringLiteral("ACCOUNT"), QStringLiteral("A1"));
  // Each name goes by its position in the relation: FIRM is first, as is TFIRM, and ACCOUNT is
  // second, as is TACCOUNT. SIDE belongs to no field and is removed. The result is not in the
  // order of the input.
  fManager.MapLinkedParams(ordersContext.get(), &tradesTable, &params);
  EXPECT_EQ(Describe(params), u"TACCOUNT=A1,TFIRM=F1");

  TRvsBrowseAction* other = Browse("actOther");
  const InterfacePtr<IRvsContext> otherContext(new TRvsContext(other));
  TRvsParams unrelated;
  unrelated.Add(QStringLiteral("FIRM"), QStringLiteral("F1"));
  // The action takes part in no relation, so there is no way to translate the name, and the
  // parameter is dropped rather than passed on under its old one.
  fManager.MapLinkedParams(otherContext.get(), &tradesTable, &unrelated);
  EXPECT_EQ(unrelated.Count(), 0);
}

TEST_F(RelationsTest, WindowsFollowTheMdiEvents) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  FakeDisplay window(orders);
  int asked = 0;
  // A manager of its own is needed because the function that finds a window for a frame is given
  // at construction. It knows frame 3 only and counts how often it is asked.
  TRelationsManager manager([&](const TMDIEvent& event) -> IRvsDisplay* {
    ++asked;
    return event.Frame == 3 ? &window : nullptr;
  });
  TDetailPeer* detail = manager.RegisterRelation(firms, QStringLiteral("FIRMID"), orders,
                                                 QStringLiteral("FIRM"), rkImplicit, {});
  TMDIEvent event;
  // Switching between frames changes no link, so the manager must not even ask for the window.
  event.Event = mdiFrameSwitch;
  event.Frame = 3;
  manager.MDIEvent(event);
  EXPECT_EQ(asked, 0);
  event.Event = mdiFrameOpened;
  manager.MDIEvent(event);
  EXPECT_EQ(detail->LinkCount(), 1);
  // The lookup gives null for frame 4, and the event is then ignored without touching the existing
  // link.
  event.Frame = 4;
  manager.MDIEvent(event);
  EXPECT_EQ(detail->LinkCount(), 1);
  event.Event = mdiFrameClosed;
  event.Frame = 3;
  manager.MDIEvent(event);
  EXPECT_EQ(detail->LinkCount(), 0);
}

TEST_F(RelationsTest, ARenameWhileTheMasterIsLockedWaitsForTheNextUpdate) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  TDetailPeer* detail = fManager.RegisterRelation(firms, QStringLiteral("FIRMID"), orders,
                                                  QStringLiteral("FIRM"), rkImplicit, {});
  FakeDisplay window(orders);
  fManager.WindowOpened(&window);
  SetFilter(detail->Master()->Filter(), true, {{"FIRMID", "F1"}});
  EXPECT_EQ(Describe(window.Link), u"FIRM=F1");

  TRvsFilter* filter = detail->Master()->Filter();
  // Holds the master's changes back from here to LeaveChanges. The rename made in between is noted
  // as pending, and the window keeps the old name with the old value.
  filter->EnterChanges();
  detail->SetFields(QStringLiteral("FIRMCODE"));
  EXPECT_EQ(detail->Pending(), uoRename);
  EXPECT_EQ(Describe(window.Link), u"FIRM=F1");
  filter->Params()->Clear();
  filter->Params()->Add(QStringLiteral("FIRMID"), QStringLiteral("F2"));
  // Leaving the bracket carries out the rename and the new value in one update, so the window goes
  // from FIRM=F1 straight to FIRMCODE=F2.
  filter->LeaveChanges();
  EXPECT_EQ(detail->Pending(), 0);
  EXPECT_EQ(Describe(window.Link), u"FIRMCODE=F2");

  // With no bracket open the rename reaches the window at once and the value F2 stays.
  detail->SetFields(QStringLiteral("FIRM"));
  EXPECT_EQ(Describe(window.Link), u"FIRM=F2");
}

// A window that reacts to new values by closing another window of the same detail: the
// closed window's link is gone before its turn comes.
TEST_F(RelationsTest, AWindowClosedDuringAnUpdateIsSkipped) {
  TRvsBrowseAction* firms = Browse("actFirms");
  TRvsBrowseAction* orders = Browse("actOrders");
  TDetailPeer* detail = fManager.RegisterRelation(firms, QStringLiteral("FIRMID"), orders,
                                                  QStringLiteral("FIRM"), rkImplicit, {});
  FakeDisplay first(orders);
  // Held by pointer, since it has to be destroyed in the middle of an update.
  auto second = std::make_unique<FakeDisplay>(orders);
  fManager.WindowOpened(&first);
  fManager.WindowOpened(second.get());
  bool closed = false;
  first.Link.SetOnUpdate([&](TExtendedCollection*, TRvsCollectionItem*) {
    // The flag keeps the closing to one time, however often the list reports an update.
    // WindowClosed comes before the reset, so the manager drops the link while the window still
    // exists.
    if (!closed && second) {
      closed = true;
      fManager.WindowClosed(second.get());
      second.reset();
    }
  });
  // The first window was linked first and gets its values first; its handler then removes the
  // second one from the detail while the update is still going on.
  SetFilter(detail->Master()->Filter(), true, {{"FIRMID", "F1"}});
  EXPECT_TRUE(closed);
  EXPECT_EQ(detail->LinkCount(), 1);
  // The handler refers to locals that are destroyed before the first window, so it is taken off
  // before the test ends.
  first.Link.SetOnUpdate(nullptr);
  EXPECT_EQ(Describe(first.Link), u"FIRM=F1");
}
