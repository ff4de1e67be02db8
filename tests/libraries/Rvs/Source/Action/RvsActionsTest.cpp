/*
 * Exercises context actions end to end: an action builds a context, lets a host and its own
 * OnPrepare add to it, then hands it to OnExecute or to the host. Recording hosts write each call,
 * the context pointer and the parameters of that moment into a log owned by the test, so both the
 * order of steps and the identity of the context can be compared afterwards. Tests that resolve
 * store and table names use a fixture that puts a real store into the process-wide list. The rest
 * cover copying, comparison, action items and the action that stands in for one of several others,
 * with much attention to pointers being cleared when the object they name is destroyed.
 */
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tt_test::ErrorText;

namespace {

// What a host saw of one context: the call, the context object and its parameters then.
struct Seen {
  // Host entries join the step and the host's tag, as in "prepare:main"; the lambdas in the tests
  // push bare names such as "onprepare".
  std::string call;
  // Serves for comparing addresses only: it holds no reference and does not keep the context
  // alive.
  IRvsContext* context;
  // Text taken when the entry was made, because the parameter list still changes while the context
  // travels on.
  QString params;
};

// Joins name=value pairs in list order, so SECBOARD followed by SECCODE gives
// "SECBOARD=TQBR,SECCODE=SBER", and an empty list gives an empty string. Comparing this text
// therefore checks the order of the parameters as well as their values.
QString ParamsText(const IRvsContext* context) {
  QStringList parts;
  const TRvsParams* params = context->GetParams();
  for (int i = 0; i < params->Count(); ++i)
    parts << params->Items(i)->Name() + QStringLiteral("=") + params->Items(i)->Value().AsString();
  return parts.join(u',');
}

// A window that hosts actions: it adds its selection to every context it prepares.
class FakeHost : public TComponent, public IRvsHandler {
 public:
  // The log is held by reference and must outlive the host, so a test declares the log first.
  FakeHost(std::vector<Seen>& log, QString tag, TComponent* owner = nullptr)
      : TComponent(owner), fLog(log), fTag(std::move(tag)) {}

  // Logs before it merges, so the entry shows the parameters as they reached the host; the SECCODE
  // added here first appears in the entry after it.
  void PrepareContext(const InterfacePtr<IRvsContext>& context) override {
    fLog.push_back({"prepare:" + fTag.toStdString(), context.get(), ParamsText(context.get())});
    context->GetParams()->Put(QStringLiteral("SECCODE"), QStringLiteral("SBER"));
  }
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override {
    fLog.push_back({"execute:" + fTag.toStdString(), context.get(), ParamsText(context.get())});
    Last = context;
  }

  // A counted reference, so the last executed context can still be questioned after Execute has
  // returned.
  InterfacePtr<IRvsContext> Last;

 private:
  std::vector<Seen>& fLog;
  QString fTag;
};

// An enabler that switches the action as told and names its rule 3.
class FakeEnabler : public TComponent, public IRvsActionEnabler {
 public:
  using TComponent::TComponent;
  void UpdateAction(TRvsContextAction* action) override {
    // The index has to be back at -1 whenever the enabler is asked, so a rule number left over
    // from an earlier update would be caught here.
    EXPECT_EQ(action->Enabler(), -1);
    action->SetEnabled(Enable);
    // A refusal names no rule, which is what -1 stands for.
    action->SetEnabler(Enable ? 3 : -1);
  }
  bool Enable = true;
};

// Reduces a log to its step names, so one assertion checks which steps ran, how often and in what
// order.
std::vector<std::string> Calls(const std::vector<Seen>& log) {
  std::vector<std::string> calls;
  calls.reserve(log.size());
  for (const Seen& seen : log)
    calls.push_back(seen.call);
  return calls;
}

// A store in the process-wide list for the length of a test.
class RvsActionsStoreTest : public ::testing::Test {
 protected:
  // Actions hold only the names of stores and tables, so the store must be in the process-wide
  // list before one is prepared. SECURITIES gets a two-column key and ORDERS none, which lets
  // tests see both an order derived from the key and the lack of one.
  void SetUp() override {
    fStore = new TRvsStore(QStringLiteral("ACTSTORE"));
    RvsStores()->Add(fStore);
    fSecurities = AddTable(QStringLiteral("SECURITIES"), QStringLiteral("SECBOARD,SECCODE"));
    fOrders = AddTable(QStringLiteral("ORDERS"), QString());
  }
  // A test that deletes the store itself must set fStore to null, which turns this delete into a
  // no-op.
  void TearDown() override { delete fStore; }

  // The key is a comma-separated list of column names, and an empty one leaves the table without a
  // primary key. The returned pointer is borrowed: the table goes with the store unless a test
  // deletes it earlier.
  TRvsTable* AddTable(const QString& name, const QString& key) {
    TRvsTable* table = fStore->Tables()->Add(name);
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    if (!key.isEmpty())
      table->SetPrimaryKey(key);
    return table;
  }

  // The action has no owner, so the returned pointer alone decides when it goes. The default
  // options lack boLateBinding, which means that a name that cannot be found makes Prepare throw.
  std::unique_ptr<TRvsBrowseAction> Browse(const QString& table, const QString& tableToLoad,
                                           TRvsBrowseOptions options = {boRowHilight}) {
    auto action = std::make_unique<TRvsBrowseAction>();
    // Lower case against the ACTSTORE registered in SetUp, so tests that find the store through
    // this helper also depend on the lookup ignoring case.
    action->SetStore(QStringLiteral("actstore"));
    action->SetTable(table);
    action->SetTableToLoad(tableToLoad);
    action->SetOptions(options);
    return action;
  }

  // Prepares without executing and narrows the result to the browse interface. As gives an empty
  // pointer for a context of another kind, so a test checks the result before it relies on it.
  static InterfacePtr<IRvsBrowseContext> Context(TRvsContextAction& action) {
    return action.Prepare().As<IRvsBrowseContext>();
  }

  TRvsStore* fStore = nullptr;
  TRvsTable* fSecurities = nullptr;
  TRvsTable* fOrders = nullptr;
};

} // namespace

TEST(RvsActionsTest, ExecutionGoesThroughTheHostUpTheOwnerChain) {
  std::vector<Seen> log;
  FakeHost mainWindow(log, QStringLiteral("main"));
  // A plain component between the window and the action: it is no handler, so the search for a
  // host has to pass over it and go one owner further up.
  auto* module = new TComponent(&mainWindow);
  auto* action = new TRvsSimpleAction(module);
  action->SetName(QStringLiteral("actQuotes"));
  action->SetCaption(QStringLiteral("&Quotes..."));
  action->Params()->Put(QStringLiteral("SECBOARD"), QStringLiteral("TQBR"));
  action->OnPrepare = [&](TRvsContextAction* sender, const InterfacePtr<IRvsContext>& context) {
    EXPECT_EQ(sender, action);
    log.push_back({"onprepare", context.get(), ParamsText(context.get())});
  };

  EXPECT_TRUE(action->Execute());
  ASSERT_EQ(Calls(log), (std::vector<std::string>{"prepare:main", "onprepare", "execute:main"}));
  // One context travels the whole way: the host's merge is seen by OnPrepare and by the
  // execution, on top of the action's own parameters.
  EXPECT_EQ(log[0].context, log[2].context);
  EXPECT_EQ(log[1].context, log[2].context);
  EXPECT_EQ(log[0].params, QStringLiteral("SECBOARD=TQBR"));
  EXPECT_EQ(log[1].params, QStringLiteral("SECBOARD=TQBR,SECCODE=SBER"));
  EXPECT_EQ(log[2].params, QStringLiteral("SECBOARD=TQBR,SECCODE=SBER"));
  const InterfacePtr<IRvsContext> context = mainWindow.Last;
  EXPECT_EQ(context->GetCode(), QStringLiteral("actQuotes"));
  // The context gets the display form of the caption: "&Quotes..." loses its ampersand and its
  // three dots.
  EXPECT_EQ(context->GetCaption(), QStringLiteral("Quotes"));
  EXPECT_EQ(context->GetMarket(), mktAnything);
  // The context's list is its own copy.
  EXPECT_EQ(action->Params()->Count(), 1);

  // The action list's owner chain is searched before the action's own.
  std::vector<Seen> otherLog;
  FakeHost desk(otherLog, QStringLiteral("desk"));
  auto* list = new TActionList(&desk);
  action->SetActionList(list);
  log.clear();
  EXPECT_TRUE(action->Execute());
  // The OnPrepare lambda writes to this log whichever host is used, so its single entry shows that
  // mainWindow was not called at all.
  EXPECT_TRUE(log.size() == 1 && log[0].call == "onprepare");
  EXPECT_EQ(Calls(otherLog), (std::vector<std::string>{"prepare:desk", "execute:desk"}));

  // An action list handler that takes the execution leaves no context to build.
  list->OnExecute = [](TContainedAction*, bool& handled) { handled = true; };
  log.clear();
  otherLog.clear();
  // Execute still reports true, since a handled execution counts as done, yet neither the host nor
  // OnPrepare is called.
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(otherLog.empty());
}

TEST(RvsActionsTest, DisabledActionBuildsNoContext) {
  std::vector<Seen> log;
  FakeHost host(log, QStringLiteral("main"));
  auto* action = new TRvsSimpleAction(&host);
  int prepared = 0;
  action->OnPrepare = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>&) { ++prepared; };

  action->SetEnabled(false);
  EXPECT_FALSE(action->Execute());

  // The Activator decides on each update, and its rule index is kept as Enabler.
  action->SetEnabled(true);
  // Enabled is on again at this point, so the refusal below can come only from the enabler, which
  // is asked as part of Execute.
  auto* enabler = new FakeEnabler(&host);
  enabler->Enable = false;
  action->SetActivator(enabler);
  EXPECT_FALSE(action->Execute());
  EXPECT_FALSE(action->Enabled());
  EXPECT_EQ(action->Enabler(), -1);
  // Covers both refusals above: each stopped before a host or OnPrepare was reached.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(prepared, 0);

  enabler->Enable = true;
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(action->Enabler(), 3);
  EXPECT_EQ(Calls(log), (std::vector<std::string>{"prepare:main", "execute:main"}));
  EXPECT_EQ(prepared, 1);

  // A destroyed enabler leaves the action to its own update.
  delete enabler;
  EXPECT_EQ(action->Activator(), nullptr);
  // Starts from disabled, so Enabled can read true further down only if OnUpdate really ran.
  action->SetEnabled(false);
  action->OnUpdate = [](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(true);
  };
  EXPECT_TRUE(action->Update());
  EXPECT_TRUE(action->Enabled());
  // The 3 set by the last successful execution must not linger once no enabler decides.
  EXPECT_EQ(action->Enabler(), -1);
}

TEST(RvsActionsTest, OnExecuteBypassesTheHostButPreparationStillRuns) {
  std::vector<Seen> log;
  FakeHost host(log, QStringLiteral("main"));
  auto* action = new TRvsSimpleAction(&host);
  action->OnPrepare = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>& context) {
    log.push_back({"onprepare", context.get(), ParamsText(context.get())});
  };
  action->OnExecute = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>& context) {
    log.push_back({"onexecute", context.get(), ParamsText(context.get())});
  };
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(Calls(log), (std::vector<std::string>{"prepare:main", "onprepare", "onexecute"}));
  // The action has no parameters of its own, so this single one is the host's merge. OnExecute
  // takes the place of the host's execution, not of its preparation.
  EXPECT_EQ(log[2].params, QStringLiteral("SECCODE=SBER"));

  // Without a host and without OnExecute nothing handles the context.
  TRvsSimpleAction loose;
  EXPECT_FALSE(loose.Execute());
  // The same refusal reached directly: preparation works without a host, and it is the handling of
  // the finished context that reports false.
  EXPECT_FALSE(loose.HandleContext(loose.Prepare()));
}

TEST(RvsActionsTest, ContextOutlivesItsAction) {
  auto action = std::make_unique<TRvsWebViewAction>();
  action->SetName(QStringLiteral("actNews"));
  action->SetCaption(QStringLiteral("News"));
  action->SetHelpContext(77);
  action->SetImageIndex(5);
  action->SetMarket(mktCurrency);
  action->SetLocation(QStringLiteral("http://127.0.0.1/news"));
  const InterfacePtr<IRvsContext> context = action->Prepare();
  // The pointer held by the test is the sole reference. The action keeps none on a context it has
  // made, so the context's life is up to whoever received it.
  EXPECT_EQ(context->RefCount(), 1);
  auto* plain = dynamic_cast<TRvsContext*>(context.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Action(), action.get());
  // From here on the context must answer from values taken at preparation. The link back to the
  // action has to read null instead of dangling.
  action.reset();
  EXPECT_EQ(plain->Action(), nullptr);
  EXPECT_EQ(context->GetCaption(), QStringLiteral("News"));
  EXPECT_EQ(context->GetCode(), QStringLiteral("actNews"));
  EXPECT_EQ(context->GetHelpContext(), 77);
  EXPECT_EQ(context->GetMarket(), mktCurrency);
  const auto web = context.As<IRvsWebViewContext>();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->GetImageIndex(), 5);
  EXPECT_EQ(web->GetLocation(), QStringLiteral("http://127.0.0.1/news"));
}

TEST(RvsActionsTest, EachActionClassMakesItsOwnContextKind) {
  TRvsSimpleAction simple;
  TRvsStyledAction styled;
  TRvsChartAction chart;
  chart.SetImageIndex(9);
  TRvsWebViewAction web;
  TRvsExecuteAction execute;
  // The flags say which interfaces the context must answer to and, just as strictly, which it must
  // not.
  struct Case {
    const char* name;
    TRvsContextAction* action;
    bool styledKind, display, chartKind, webKind, executeKind;
  };
  // In these rows a display context is also a styled one: chart and web view answer to both, while
  // the styled action answers to styled alone and the execute action to neither.
  const Case cases[] = {
      {"simple", &simple, false, false, false, false, false},
      {"styled", &styled, true, false, false, false, false},
      {"chart", &chart, true, true, true, false, false},
      {"web view", &web, true, true, false, true, false},
      {"execute", &execute, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InterfacePtr<IRvsContext> context = c.action->Prepare();
    ASSERT_TRUE(context);
    EXPECT_EQ(bool(context.As<IRvsStyledContext>()), c.styledKind);
    EXPECT_EQ(bool(context.As<IRvsDisplayContext>()), c.display);
    EXPECT_EQ(bool(context.As<IRvsChartContext>()), c.chartKind);
    EXPECT_EQ(bool(context.As<IRvsWebViewContext>()), c.webKind);
    EXPECT_EQ(bool(context.As<IRvsExecuteContext>()), c.executeKind);
    EXPECT_FALSE(context.As<IRvsBrowseContext>());
    // None of these actions was given anything to style with, so the contexts that offer the
    // interface must report a null styler.
    if (const auto withStyle = context.As<IRvsStyledContext>()) {
      EXPECT_EQ(withStyle->GetStyler(), nullptr);
    }
  }
  // The temporary context lives until the end of the full expression, which is long enough to read
  // one value from it.
  EXPECT_EQ(chart.Prepare().As<IRvsChartContext>()->GetImageIndex(), 9);
}

TEST_F(RvsActionsStoreTest, ExecuteContextCarriesTheTransactionAndItsStore) {
  TRvsExecuteAction action;
  action.SetTransaction(QStringLiteral("ORDER"));
  action.SetConfirmation(QStringLiteral("Send the order?"));
  action.SetOptions({eoDialog, eoDoubleConfirm});
  void* doneWith = nullptr;
  action.OnExecuted = [&](void*, void* job) { doneWith = job; };

  auto context = action.Prepare().As<IRvsExecuteContext>();
  ASSERT_TRUE(context);
  // No store name was set, and that is no error here: the context simply carries a null store.
  EXPECT_EQ(context->GetStore(), nullptr);
  EXPECT_EQ(context->GetTransaction(), QStringLiteral("ORDER"));
  EXPECT_EQ(context->GetConfirmation(), QStringLiteral("Send the order?"));
  EXPECT_EQ(context->GetOptions(), (TRvsExecuteOptions{eoDialog, eoDoubleConfirm}));
  int job = 0;
  // Calls the handler by hand. The address of a local serves only as a recognisable value that
  // must arrive unchanged as the second argument.
  context->GetOnExecuted()(nullptr, &job);
  EXPECT_EQ(doneWith, &job);

  action.SetStore(QStringLiteral("ActStore"));
  context = action.Prepare().As<IRvsExecuteContext>();
  EXPECT_EQ(context->GetStore(), fStore);

  // A name that is set but unknown makes Prepare throw, unlike the empty name above.
  action.SetStore(QStringLiteral("NOSTORE"));
  EXPECT_EQ(ErrorText([&] { action.Prepare(); }), "Item named \"NOSTORE\" not found");
}

TEST(RvsActionsTest, DisplayCaptionDropsTheDotsAndTheFirstAmpersand) {
  struct Case {
    const char* caption;
    const char* display;
  };
  // The ending dots are looked for before the ampersand goes: "Wait...&" does not end in three
  // dots at that moment, so it loses only the ampersand and becomes "Wait...". Exactly three dots
  // are needed, hence "Order.." stays as it is. Just the first ampersand is removed, so "A&&B"
  // becomes "A&B" and "&Buy & sell" keeps its second one.
  const Case cases[] = {
      {"&Order...", "Order"},
      {"Order..", "Order.."},
      {"A&&B", "A&B"},
      {"&Buy & sell", "Buy & sell"},
      {"...", ""},
      {"Save &as...", "Save as"},
      {"", ""},
      {"Wait...&", "Wait..."},
  };
  TRvsSimpleAction action;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    action.SetCaption(QString::fromUtf8(c.caption));
    EXPECT_EQ(action.DisplayCaption(), QString::fromUtf8(c.display));
  }
}

TEST(RvsActionsTest, OlderFormPropertiesAreReadAndNeverKept) {
  // Builds a mask in which bit n stands for the market whose enum value is n; an empty list gives
  // 0.
  auto bits = [](std::initializer_list<TRvsMarketType> markets) {
    int mask = 0;
    for (TRvsMarketType market : markets)
      mask |= 1 << market;
    return mask;
  };
  struct Case {
    const char* name;
    int markets;
    TRvsMarketType expected;
  };
  // A mask with exactly one bit becomes that market, and this holds for mktNone and for the last
  // one, mktClearing. An empty mask or one with several bits has no single answer and gives
  // mktAnything.
  const Case cases[] = {
      {"none", 0, mktAnything},
      {"one", bits({mktFO}), mktFO},
      {"the last one", bits({mktClearing}), mktClearing},
      {"mktNone alone", bits({mktNone}), mktNone},
      {"two", bits({mktEquities, mktCurrency}), mktAnything},
      {"all",
       bits({mktAnything, mktNone, mktEquities, mktCurrency, mktFO, mktCommodity, mktGko,
             mktDeposits, mktAuction, mktClearing}),
       mktAnything},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRvsSimpleAction action;
    // No row expects mktGko, so a mask that was accepted but not applied would show up.
    action.SetMarket(mktGko);
    EXPECT_TRUE(action.ReadLegacyProperty(QStringLiteral("Markets"), Variant(c.markets)));
    EXPECT_EQ(action.Market(), c.expected);
  }
  TRvsSimpleAction action;
  action.SetMarket(mktGko);
  // ActionID is accepted and then dropped: neither the market nor the name changes. Market is a
  // current property, so the legacy reader answers false and leaves its value to the normal
  // reading.
  EXPECT_TRUE(action.ReadLegacyProperty(QStringLiteral("ActionID"), Variant(QStringLiteral("17"))));
  EXPECT_FALSE(action.ReadLegacyProperty(QStringLiteral("Market"), Variant(3)));
  EXPECT_EQ(action.Market(), mktGko);
  EXPECT_TRUE(action.Name().isEmpty());
}

TEST(RvsActionsTest, AssignCopiesEveryPropertyAndBothEvents) {
  TComponent form;
  auto* group = new TRvsActionGroup(&form);
  auto* enabler = new FakeEnabler(&form);
  auto* source = new TRvsBrowseAction(&form);
  source->SetName(QStringLiteral("actSource"));
  source->SetCaption(QStringLiteral("Orders"));
  source->SetImageIndex(2);
  source->SetActivator(enabler);
  source->Params()->Put(QStringLiteral("FIRM"), QStringLiteral("MC01"));
  source->SetRoles({apTrader, apFfmsInspector});
  source->SetMarket(mktEquities);
  source->SetOrderMethods(0x14);
  source->SetUpdateCode(99);
  int executed = 0;
  int prepared = 0;
  source->OnExecute = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>&) { ++executed; };
  source->OnPrepare = [&](TRvsContextAction*, const InterfacePtr<IRvsContext>&) { ++prepared; };
  source->Colors()->FindOrAdd(QStringLiteral("Buy")).SetBackColor(0xFF00FF00);
  source->SetActions(group);
  TStringList fields;
  fields.Add(QStringLiteral("SECCODE"));
  source->SetFields(fields);
  // The same local list grows after SetFields took it, so Fields reads "SECCODE" alone further
  // down only because the setter copied the contents.
  fields.Add(QStringLiteral("HIDDEN"));
  source->SetHiddenFields(fields);
  source->SetOptions({boLateBinding});
  source->SetOrder(QStringLiteral("SECCODE"));
  source->SetStore(QStringLiteral("S"));
  source->SetTable(QStringLiteral("T"));
  source->SetTableToLoad(QStringLiteral("L"));

  auto* copy = new TRvsBrowseAction(&form);
  copy->Assign(*source);
  // The name stays behind, although the other properties set above are carried over.
  EXPECT_TRUE(copy->Name().isEmpty());
  EXPECT_EQ(copy->Caption(), QStringLiteral("Orders"));
  EXPECT_EQ(copy->ImageIndex(), 2);
  EXPECT_EQ(copy->Activator(), enabler);
  EXPECT_EQ(copy->Params()->Get(QStringLiteral("FIRM")).AsString(), QStringLiteral("MC01"));
  // Equal contents in separate lists: with a shared list, a change to one action's parameters
  // would show in the other.
  EXPECT_NE(copy->Params(), source->Params());
  EXPECT_EQ(copy->Roles(), (TRvsActionRoles{apTrader, apFfmsInspector}));
  EXPECT_EQ(copy->Market(), mktEquities);
  EXPECT_EQ(copy->OrderMethods(), 0x14U);
  EXPECT_EQ(copy->UpdateCode(), 99U);
  ASSERT_EQ(copy->Colors()->Count(), 1);
  EXPECT_EQ(copy->Colors()->Items(0).Name(), QStringLiteral("Buy"));
  EXPECT_EQ(copy->Colors()->Items(0).BackColor(), 0xFF00FF00U);
  EXPECT_EQ(copy->Actions(), group);
  EXPECT_EQ(copy->Fields()->CommaText(), QStringLiteral("SECCODE"));
  EXPECT_EQ(copy->HiddenFields()->CommaText(), QStringLiteral("SECCODE,HIDDEN"));
  EXPECT_EQ(copy->Options(), (TRvsBrowseOptions{boLateBinding}));
  EXPECT_EQ(copy->Order(), QStringLiteral("SECCODE"));
  EXPECT_EQ(copy->Store(), QStringLiteral("S"));
  EXPECT_EQ(copy->Table(), QStringLiteral("T"));
  EXPECT_EQ(copy->TableToLoad(), QStringLiteral("L"));
  // Runs the copy, not the source, so the counters rise only if both events came across. The
  // copied boLateBinding matters as well: there is no store named "S" in this test, and without
  // the option preparation would throw.
  EXPECT_TRUE(copy->Execute());
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(prepared, 1);

  // The copy follows its references on its own: both lose them when they go.
  delete group;
  delete enabler;
  EXPECT_EQ(source->Actions(), nullptr);
  EXPECT_EQ(copy->Actions(), nullptr);
  EXPECT_EQ(copy->Activator(), nullptr);
  EXPECT_EQ(source->Activator(), nullptr);
}

TEST(RvsActionsTest, SameContextComparesCodeAndComparableParameters) {
  TComponent form;
  auto* buy = new TRvsSimpleAction(&form);
  buy->SetName(QStringLiteral("actBuy"));
  buy->Params()->Put(QStringLiteral("SECCODE"), QStringLiteral("SBER"));
  auto* sell = new TRvsSimpleAction(&form);
  sell->SetName(QStringLiteral("actSell"));
  sell->Params()->Put(QStringLiteral("SECCODE"), QStringLiteral("SBER"));

  // Two preparations of one action give separate contexts with equal code and equal parameters.
  const auto first = buy->Prepare();
  const auto second = buy->Prepare();
  EXPECT_TRUE(SameContext(first.get(), second.get()));
  // The parameters agree here, so only the code, actBuy against actSell, makes the difference.
  EXPECT_FALSE(SameContext(first.get(), sell->Prepare().get()));
  second->GetParams()->Put(QStringLiteral("SECCODE"), QStringLiteral("GAZP"));
  EXPECT_FALSE(SameContext(first.get(), second.get()));
  // A parameter kept out of comparison does not count.
  second->GetParams()->Put(QStringLiteral("SECCODE"), QStringLiteral("SBER"));
  // NOTE exists in one of the two contexts only, so the option has to keep it out of the
  // comparison altogether, not just have its value ignored.
  TRvsParam* note = second->GetParams()->Add(QStringLiteral("NOTE"), QStringLiteral("x"));
  // Adds the flag to the options the parameter already has instead of replacing them.
  note->SetOptions(note->Options() | TRvsParamOptions{poNoCompare});
  EXPECT_TRUE(SameContext(first.get(), second.get()));
  // A context never equals null, while two nulls count as the same.
  EXPECT_FALSE(SameContext(first.get(), nullptr));
  EXPECT_TRUE(SameContext(nullptr, nullptr));
}

// ---- Browse contexts

TEST_F(RvsActionsStoreTest, BrowseContextFindsItsTablesAndTakesTheKeyOrder) {
  // The group has no owner and is deleted by hand further down, while the context is still in use.
  auto* group = new TRvsActionGroup();
  TRvsSimpleAction menuAction;
  group->Items()->Add(&menuAction, {aoDefault});
  auto action = Browse(QStringLiteral("securities"), QString());
  TStringList fields;
  fields.SetCommaText(QStringLiteral("SECCODE,SECBOARD"));
  action->SetFields(fields);
  action->SetActions(group);
  action->SetImageIndex(8);

  auto context = Context(*action);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->GetStore(), fStore);
  EXPECT_EQ(context->GetTable(), fSecurities);
  // The action names no table to load, so the context falls back on the table itself.
  EXPECT_EQ(context->GetTableToLoad(), fSecurities);
  // The action has no order of its own, so the primary key supplies it. The columns come in key
  // order, SECBOARD first, although Fields lists SECCODE first.
  EXPECT_EQ(context->GetOrder(), QStringLiteral("SECBOARD,SECCODE"));
  EXPECT_EQ(context->GetOptions(), (TRvsBrowseOptions{boRowHilight}));
  EXPECT_EQ(context->GetImageIndex(), 8);
  EXPECT_EQ(context->GetFields()->CommaText(), QStringLiteral("SECCODE,SECBOARD"));
  EXPECT_NE(context->GetFields(), action->Fields());
  EXPECT_EQ(context->GetHiddenFields()->Count(), 0);
  // A filter object is there from the start, even though it has no parameters yet.
  ASSERT_NE(context->GetFilter(), nullptr);
  EXPECT_EQ(context->GetFilter()->Params()->Count(), 0);
  ASSERT_EQ(context->GetItems()->Count(), 1);
  EXPECT_EQ(context->GetItems()->Items(0)->Action(), &menuAction);
  EXPECT_EQ(context->GetItems()->Items(0)->Options(), (TRvsActionOptions{aoDefault}));
  EXPECT_EQ(context->GetStyler(), nullptr);
  // The tables hold the context only through a stand-in: the host's reference is the only one.
  EXPECT_EQ(context->RefCount(), 1);

  // No key: no order; an order of the action's own wins over the key.
  EXPECT_EQ(Context(*Browse(QStringLiteral("ORDERS"), QString()))->GetOrder(), QString());
  action->SetOrder(QStringLiteral("SECCODE"));
  EXPECT_EQ(Context(*action)->GetOrder(), QStringLiteral("SECCODE"));
  action->SetOrder(QString());
  // The context's order can be changed by itself; the action's own order is empty at this point.
  context->SetOrder(QStringLiteral("SECBOARD"));
  EXPECT_EQ(context->GetOrder(), QStringLiteral("SECBOARD"));

  // The context's items follow the menu action on their own.
  delete group;
  EXPECT_EQ(action->Actions(), nullptr);
  EXPECT_EQ(context->GetItems()->Items(0)->Action(), &menuAction);

  // A table to load of its own, and no table at all.
  context = Context(*Browse(QStringLiteral("SECURITIES"), QStringLiteral("ORDERS")));
  EXPECT_EQ(context->GetTable(), fSecurities);
  EXPECT_EQ(context->GetTableToLoad(), fOrders);
  context = Context(*Browse(QString(), QStringLiteral("ORDERS")));
  EXPECT_EQ(context->GetTable(), nullptr);
  EXPECT_EQ(context->GetTableToLoad(), fOrders);
  EXPECT_EQ(context->GetOrder(), QString());
}

TEST_F(RvsActionsStoreTest, BrowseContextBindsLateOnlyWithLateBinding) {
  struct Row {
    const char* name;
    QString store, table, tableToLoad;
    std::string error;
    bool hasStore, hasTable, hasTableToLoad;
  };
  // Each row breaks one name, and the flags tell what late binding still finds. Without a store no
  // table can be found. In the second row TableToLoad is null too, because its own name is blank
  // and it falls back on the missing table. In the third row the name is given but unknown, so
  // TableToLoad stays null and does not fall back on SECURITIES.
  const Row rows[] = {
      {"missing store", "NOSTORE", "SECURITIES", "", "Item named \"NOSTORE\" not found", false,
       false, false},
      {"missing table", "ACTSTORE", "NOTABLE", "", "Item named \"NOTABLE\" not found", true, false,
       false},
      {"missing table to load", "ACTSTORE", "SECURITIES", "NOLOAD",
       "Item named \"NOLOAD\" not found", true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto action = Browse(row.table, row.tableToLoad);
    action->SetStore(row.store);
    EXPECT_EQ(ErrorText([&] { action->Prepare(); }), row.error);

    // The names stay the same and only the option changes: what threw a moment ago now gives a
    // context with null in place of what was not found.
    action->SetOptions({boLateBinding});
    const auto context = Context(*action);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->GetStore() != nullptr, row.hasStore);
    EXPECT_EQ(context->GetTable() != nullptr, row.hasTable);
    EXPECT_EQ(context->GetTableToLoad() != nullptr, row.hasTableToLoad);
  }
}

TEST_F(RvsActionsStoreTest, DestroyedTableClearsTableAndTableToLoad) {
  // One table in both fields: its one registration clears both.
  auto context = Context(*Browse(QStringLiteral("ORDERS"), QStringLiteral("ORDERS")));
  ASSERT_EQ(context->GetTable(), fOrders);
  ASSERT_EQ(context->GetTableToLoad(), fOrders);
  delete fOrders;
  fOrders = nullptr;
  EXPECT_EQ(context->GetTable(), nullptr);
  EXPECT_EQ(context->GetTableToLoad(), nullptr);

  // Two tables, each clearing its own field.
  TRvsTable* quotes = AddTable(QStringLiteral("QUOTES"), QString());
  context = Context(*Browse(QStringLiteral("SECURITIES"), QStringLiteral("QUOTES")));
  delete quotes;
  EXPECT_EQ(context->GetTable(), fSecurities);
  EXPECT_EQ(context->GetTableToLoad(), nullptr);

  // Moving Table off a table that TableToLoad still names keeps that table's registration.
  TRvsTable* trades = AddTable(QStringLiteral("TRADES"), QString());
  context = Context(*Browse(QStringLiteral("TRADES"), QString()));
  // With no table to load named, both fields held trades, and this replaces only the first. If the
  // registration were dropped here, TableToLoad would dangle after the delete below.
  context->SetTable(fSecurities);
  EXPECT_EQ(context->GetTableToLoad(), trades);
  delete trades;
  EXPECT_EQ(context->GetTableToLoad(), nullptr);
  EXPECT_EQ(context->GetTable(), fSecurities);

  // A table that a released context was registered with goes later without calling it.
  TRvsTable* deals = AddTable(QStringLiteral("DEALS"), QString());
  context = Context(*Browse(QStringLiteral("DEALS"), QStringLiteral("SECURITIES")));
  // Taking the table off and setting another makes the context withdraw one registration and enter
  // a new one before it is released.
  context->SetTable(nullptr);
  context->SetTable(deals);
  // Drops the only reference, so the context is gone while deals still exists.
  context = nullptr;
  delete deals;

  // The store going takes its tables, and the context forgets the store too.
  context = Context(*Browse(QStringLiteral("SECURITIES"), QString()));
  delete fStore;
  fStore = nullptr;
  EXPECT_EQ(context->GetTable(), nullptr);
  EXPECT_EQ(context->GetTableToLoad(), nullptr);
  EXPECT_EQ(context->GetStore(), nullptr);
}

TEST_F(RvsActionsStoreTest, FailedCreationLeavesNoRegistrationBehind) {
  TRvsTable* quotes = AddTable(QStringLiteral("QUOTES"), QString());
  auto action = Browse(QStringLiteral("QUOTES"), QStringLiteral("NOLOAD"));
  // QUOTES can be found and NOLOAD cannot, so preparation fails when one table is already known to
  // the half-built context.
  EXPECT_EQ(ErrorText([&] { action->Prepare(); }), "Item named \"NOLOAD\" not found");
  // Would call into the freed context if the table still held its registration.
  delete quotes;
}

// ---- Multi action

TEST(RvsActionsTest, MultiActionChoosesTheFirstUsableAction) {
  struct State {
    bool visible, enabled;
  };
  struct Case {
    const char* name;
    State a, b, fallback;
    bool withDefault;
    int expected; // 0, 1: item a, b; 2: the default; -1: none
  };
  const State on{true, true}, off{true, false}, hidden{false, true};
  // The rows spell out a ranking. The first item that is both visible and enabled wins; then the
  // default, if visible, even when disabled; then the first item that is merely visible. With both
  // items and the default disabled the result is 2, and hiding the default turns it into 0. If
  // nothing is visible there is no active action.
  const Case cases[] = {
      {"first usable", on, on, on, true, 0},
      {"skips a disabled item", off, on, on, true, 1},
      {"skips a hidden item", hidden, on, on, true, 1},
      {"default before a disabled item", off, off, off, true, 2},
      {"disabled item without a default", off, hidden, on, false, 0},
      {"hidden default", off, off, hidden, true, 0},
      {"nothing visible", hidden, hidden, hidden, true, -1},
      {"nothing at all", hidden, hidden, on, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponent form;
    TCustomAction* actions[3];
    const State states[3] = {c.a, c.b, c.fallback};
    for (int i = 0; i < 3; ++i) {
      actions[i] = new TCustomAction(&form);
      // Caption, hint, image and help context differ for each index, so a value taken from the
      // wrong action cannot pass unnoticed.
      actions[i]->SetCaption(QStringLiteral("Caption %1").arg(i));
      actions[i]->SetHint(QStringLiteral("Hint %1").arg(i));
      actions[i]->SetImageIndex(10 + i);
      actions[i]->SetHelpContext(20 + i);
      actions[i]->SetChecked(i == 1);
      const State state = states[i];
      // The state is applied only here, so the multi action must update its candidates before it
      // chooses. The capture is by value because the local ends with each turn of the loop.
      actions[i]->OnUpdate = [state](TBasicAction* sender) {
        auto* action = static_cast<TCustomAction*>(sender);
        action->SetVisible(state.visible);
        action->SetEnabled(state.enabled);
      };
    }
    auto* multi = new TRvsMultiAction(&form);
    multi->Items()->Add(actions[0]);
    multi->Items()->Add(actions[1]);
    // The third action exists in all rows but is a candidate only where it is made the default; in
    // "nothing at all" it is usable and still must not be chosen.
    if (c.withDefault)
      multi->SetDefaultAction(actions[2]);
    multi->SetImageIndex(1);

    multi->Update();
    // The flag must be down again once Update has returned, also in the rows where nothing was
    // chosen.
    EXPECT_FALSE(multi->UpdatingItems());
    TCustomAction* expected = c.expected < 0 ? nullptr : actions[c.expected];
    EXPECT_EQ(multi->ActiveAction(), expected);
    if (!expected) {
      EXPECT_FALSE(multi->Enabled());
      continue;
    }
    EXPECT_EQ(multi->Caption(), expected->Caption());
    EXPECT_EQ(multi->Hint(), expected->Hint());
    EXPECT_EQ(multi->Enabled(), expected->Enabled());
    EXPECT_EQ(multi->Checked(), expected->Checked());
    EXPECT_EQ(multi->HelpContext(), expected->HelpContext());
    // The candidates have images 10 to 12, yet the multi action keeps its own 1; taking over the
    // image needs maBorrowImage, as in the next test.
    EXPECT_EQ(multi->ImageIndex(), 1);
  }
}

TEST(RvsActionsTest, MultiActionOptionsAndExecution) {
  TComponent form;
  auto* first = new TCustomAction(&form);
  auto* second = new TCustomAction(&form);
  first->SetCaption(QStringLiteral("Buy"));
  first->SetImageIndex(4);
  int runs = 0;
  TComponent* runBy = nullptr;
  first->OnExecute = [&](TBasicAction* sender) {
    ++runs;
    runBy = static_cast<TCustomAction*>(sender)->ActionComponent();
  };
  // Adds 100 instead of 1, so a run of the wrong action can be told from a repeated run of the
  // first.
  second->OnExecute = [&](TBasicAction*) { runs += 100; };
  auto* multi = new TRvsMultiAction(&form);
  multi->SetCaption(QStringLiteral("Trade"));
  multi->Items()->Add(first);
  multi->Items()->Add(second);
  // With maCaption the multi action keeps its own "Trade" instead of "Buy", and with maBorrowImage
  // it takes over the chosen action's image, 4.
  multi->SetOptions({maCaption, maBorrowImage});
  auto* button = new TComponent(&form);
  // The component that triggered the multi action is handed on, so the chosen action sees the
  // button as its ActionComponent while it runs.
  multi->SetActionComponent(button);

  EXPECT_TRUE(multi->Execute());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(runBy, button);
  EXPECT_EQ(multi->Caption(), QStringLiteral("Trade"));
  EXPECT_EQ(multi->ImageIndex(), 4);

  // Only visible: chosen but not run.
  first->SetVisible(false);
  second->OnUpdate = [](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(false);
  };
  // The first action is hidden and the second gets disabled by its own update. The second is
  // therefore chosen as the only visible item, but Execute reports false and the run count stays
  // at 1.
  EXPECT_FALSE(multi->Execute());
  EXPECT_EQ(multi->ActiveAction(), second);
  EXPECT_EQ(runs, 1);

  // The active action going leaves none behind, and a multi action inside itself does not
  // recurse.
  delete second;
  EXPECT_EQ(multi->ActiveAction(), nullptr);
  multi->Items()->Add(multi);
  // The first action is still hidden, so the multi action itself is the only other entry, and it
  // must not choose itself.
  multi->Update();
  EXPECT_EQ(multi->ActiveAction(), nullptr);
  EXPECT_FALSE(multi->Enabled());

  // A default that is also the active action stays watched when the active one changes.
  auto* fallback = new TCustomAction(&form);
  multi->SetDefaultAction(fallback);
  multi->Update();
  EXPECT_EQ(multi->ActiveAction(), fallback);
  // The active role now moves from fallback to first, while DefaultAction goes on naming fallback.
  first->SetVisible(true);
  multi->Update();
  EXPECT_EQ(multi->ActiveAction(), first);
  // Had the watch ended together with the active role, DefaultAction would dangle after this.
  delete fallback;
  EXPECT_EQ(multi->DefaultAction(), nullptr);
}

// ---- Action items and groups

TEST(RvsActionsTest, FreeingAnActionHeldByTwoItemsClearsBoth) {
  TComponent form;
  auto* shared = new TRvsSimpleAction(&form);
  shared->SetName(QStringLiteral("actShared"));
  auto* other = new TCustomAction(&form);
  // Declared after the form, so the items go before the form and the actions it owns.
  TRvsActionItems items;
  TRvsActionItem* first = items.Add(shared);
  TRvsActionItem* middle = items.Add(other, {aoBuySell});
  TRvsActionItem* second = items.Add(shared, {aoDefault});
  // An item without an action acts as a separator and shows "-" as its name.
  TRvsActionItem* separator = items.Add();

  // The action is held at positions 0 and 2, and the search returns the first of them.
  EXPECT_EQ(items.IndexOf(shared), 0);
  EXPECT_EQ(items.FindItem(other), middle);
  // Searching for null finds the separator at index 3; it does not mean "not found".
  EXPECT_EQ(items.IndexOf(nullptr), 3);
  EXPECT_EQ(first->DisplayName(), QStringLiteral("actShared"));
  // This action has no name, so the name of its class is shown instead.
  EXPECT_EQ(middle->DisplayName(), QStringLiteral("TCustomAction"));
  EXPECT_EQ(separator->DisplayName(), QStringLiteral("-"));

  // An item that lets go of the action leaves the other still watching it.
  first->SetAction(nullptr);
  first->SetAction(shared);
  delete shared;
  EXPECT_EQ(first->Action(), nullptr);
  EXPECT_EQ(second->Action(), nullptr);
  // Only the action pointer is cleared; the item stays in the list with its options.
  EXPECT_EQ(second->Options(), (TRvsActionOptions{aoDefault}));
  EXPECT_EQ(middle->Action(), other);
  EXPECT_EQ(items.IndexOf(shared), -1);
  EXPECT_EQ(items.FindItem(shared), nullptr);

  // Items that go first leave nothing watching the action.
  auto* kept = new TCustomAction(&form);
  {
    TRvsActionItems gone;
    gone.Add(kept);
    gone.Add(kept);
    // One item is removed singly and the other goes with the list, so both ways of ending a watch
    // are covered.
    gone.Delete(0);
  }
  // Would call into freed items if the action still had either of them registered.
  delete kept;
}

TEST(RvsActionsTest, ItemsUpdateTheirActionsAndGroupsCopyTheirItems) {
  TComponent form;
  int updates = 0;
  auto* a = new TCustomAction(&form);
  auto* b = new TCustomAction(&form);
  a->OnUpdate = [&](TBasicAction*) { ++updates; };
  b->OnUpdate = [&](TBasicAction*) { updates += 10; };
  auto* group = new TRvsActionGroup(&form);
  group->Items()->Add(a, {aoRequireRecord});
  group->Items()->Add();
  group->Items()->Add(b);
  group->Items()->UpdateActions();
  // The first action adds 1 and the second 10, so 11 means that each was updated exactly once and
  // that the separator between them did no harm.
  EXPECT_EQ(updates, 11);

  auto* copy = new TRvsActionGroup(&form);
  // Copies the entries, separator included, but not the actions: both groups now point to the same
  // ones, and each has to watch them for itself.
  copy->SetItems(*group->Items());
  ASSERT_EQ(copy->Items()->Count(), 3);
  EXPECT_EQ(copy->Items()->Items(0)->Action(), a);
  EXPECT_EQ(copy->Items()->Items(0)->Options(), (TRvsActionOptions{aoRequireRecord}));
  EXPECT_EQ(copy->Items()->Items(1)->Action(), nullptr);
  delete a;
  EXPECT_EQ(group->Items()->Items(0)->Action(), nullptr);
  EXPECT_EQ(copy->Items()->Items(0)->Action(), nullptr);
  // Cleared entries are not removed, so b keeps its position 2.
  EXPECT_EQ(copy->Items()->Items(2)->Action(), b);
}
