// The currency edition's main-window catalogue as built into the program: the edition's
// components merged over the base window's, rows checked field by field, every item naming an
// action or a listed module action, the shared short cuts, the handlers bound or pending, the
// role rows, and the merges the loader refuses.

#include "Currency/fqMainFormActions.h"

#include "Base/zoAccessManager.h"
#include "Currency/fqActionParams.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "tests/support/RoleRows.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Visits depth first, a parent before its children, and stops where Items is empty. The item test
// relies on this to reach actions inside nested submenus, which a plain loop over a menu would
// miss.
void ForEachItem(const std::vector<TMainFormItem>& items,
                 const std::function<void(const TMainFormItem&)>& visit) {
  for (const TMainFormItem& item : items) {
    visit(item);
    ForEachItem(item.Items, visit);
  }
}

// Gives one label per item of a single level, in order, so tests can check positions with first(),
// last() or mid(). A separator reads "-", an action item its action's name, and anything else its
// Name, or its Caption when it has no name. Submenus are not entered.
QStringList Names(const std::vector<TMainFormItem>& items) {
  QStringList names;
  for (const TMainFormItem& item : items)
    names << (item.Kind == ikSeparator ? QStringLiteral("-")
              : item.Kind == ikAction  ? item.Action
              : !item.Name.isEmpty()   ? item.Name
                                       : item.Caption);
  return names;
}

// Reads the live action group rather than the loaded rows, so the result shows what is attached at
// the moment of the call. An item with no action reads "-", whatever the reason for the missing
// action.
QStringList GroupNames(const TRvsActionGroup* group) {
  QStringList names;
  const TRvsActionItems* items = group->Items();
  for (int i = 0; i < items->Count(); ++i) {
    const TContainedAction* action = items->Items(i)->Action();
    names << (action ? action->Name() : QStringLiteral("-"));
  }
  return names;
}

// Copies the list into a QStringList, so that a test can compare names and order in one step
// against a literal.
QStringList FieldNames(const TStringList* list) {
  QStringList names;
  for (int i = 0; i < list->Count(); ++i)
    names << (*list)[i];
  return names;
}

// Searches one level only and compares names exactly, case included. The result points into the
// caller's vector, so it is valid only while that vector lives unchanged. Null means no match, and
// the callers assert on it before reading the item.
const TMainFormItem* FindItem(const std::vector<TMainFormItem>& items, const QString& name) {
  for (const TMainFormItem& item : items)
    if (item.Name == name)
      return &item;
  return nullptr;
}

// GoogleTest builds a new fixture for each test, so a module attached or a state changed in one
// test cannot reach the next.
class CurrencyMainFormActionsTest : public ::testing::Test {
 protected:
  // Default construction takes the built-in forms. The merge tests further down pass their own
  // small base and edition XML to the other constructor instead.
  TCurrencyMainFormActions fCatalogue;

  // The dynamic_cast gives null both for an unknown name and for an action of another class, so
  // one check covers name and type. The check is EXPECT_NE because GoogleTest's fatal assertions
  // need a function returning void. The call therefore carries on after a failure and hands back
  // null, and stopping is left to the caller's own ASSERT_NE.
  template <class T = TCustomAction> T* Need(const char* name) {
    auto* action = dynamic_cast<T*>(fCatalogue.FindAction(QString::fromLatin1(name)));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
};

// ---- The components

TEST_F(CurrencyMainFormActionsTest, TheFormHoldsEveryComponentOfTheEdition) {
  // Indexing the map creates a missing kind with a count of 0, so a kind that vanished from the
  // form fails as a wrong number.
  std::map<TMainFormActionKind, int> kinds;
  for (const QString& name : fCatalogue.EditionActions())
    ++kinds[fCatalogue.ActionInfo(name)->Kind];
  EXPECT_EQ(kinds[akBrowse], 95);
  EXPECT_EQ(kinds[akSimple], 75);
  EXPECT_EQ(kinds[akExecute], 20);
  EXPECT_EQ(kinds[akMulti], 38);
  // 95 + 75 + 20 + 38 makes 228. If the four counts above hold and this total does too, no edition
  // action has a fifth kind. Adding a row means changing the count of its kind both above and
  // here.
  EXPECT_EQ(fCatalogue.EditionActions().size(), 95 + 75 + 20 + 38);
  EXPECT_EQ(QSet<QString>(fCatalogue.EditionActions().cbegin(), fCatalogue.EditionActions().cend())
                .size(),
            fCatalogue.EditionActions().size())
      << "one row per action";

  // The groups are counted in the edition's own XML, because the catalogue holds the result of the
  // merge, where groups of the base can appear as well.
  const TXmlDocument form = TXmlDocument::LoadFromBytes(CurrencyMainFormXml());
  EXPECT_EQ(form.DocumentElement().Child(QStringLiteral("Groups")).ChildCount(), 29);

  // The base window's commands the edition uses unchanged.
  const char* const plain[] = {"Connect",           "Disconnect",       "ExploreRvs",
                               "FilterActive",      "FilterBuilder",    "SetupStyles",
                               "Preferences",       "SetupSheets",      "FilterColumn",
                               "HelpContents",      "HelpAbout",        "FirstSheet",
                               "LastSheet",         "DesktopLoad",      "DesktopSave",
                               "ViewTransParams",   "NextSheet",        "ExportToFile",
                               "UseValueSets",      "PrevSheet",        "TableFind",
                               "SetupToolbars",     "NewSheet",         "ExcludeSecsFromValueSet",
                               "ExportToClipboard", "GoToWindow",       "CopyWindow",
                               "CloseWindow",       "RearrangeWindows", "CopyObject",
                               "TileWindows",       "CascadeWindows",   "RefreshTable",
                               "HelpSupport",       "ServerInfo",       "FullScreenMinimize",
                               "FullScreenRestore", "ScheduleAppend",   "ScheduleModify",
                               "FullScreenClose",   "ScheduleRemove",   "IncludeSecsInValueSet",
                               "AlwaysOnTop",       "MakeActionsList",  "CopyCell",
                               "Full_Screen",       "BackSheet"};
  // Pins the length of the list, so that a name dropped from it by accident fails here instead of
  // quietly going unchecked.
  EXPECT_EQ(std::size(plain), 47u);
  // Finding these names in the catalogue shows that base rows the edition does not mention survive
  // the merge, and their absence from EditionActions shows that the edition has no row for them.
  for (const char* name : plain) {
    const TMainFormActionInfo* info = fCatalogue.ActionInfo(QString::fromLatin1(name));
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->Kind, akPlain) << name;
    EXPECT_FALSE(fCatalogue.EditionActions().contains(QString::fromLatin1(name))) << name;
  }
  // These two have kinds of their own, akChart and akExit, so they cannot stand in the plain list
  // above.
  ASSERT_NE(fCatalogue.ActionInfo(QStringLiteral("AggTradesChart")), nullptr);
  EXPECT_EQ(fCatalogue.ActionInfo(QStringLiteral("AggTradesChart"))->Kind, akChart);
  ASSERT_NE(fCatalogue.ActionInfo(QStringLiteral("Quit")), nullptr);
  EXPECT_EQ(fCatalogue.ActionInfo(QStringLiteral("Quit"))->Kind, akExit);
}

// Parses the attribute text straight from the XML, row by row. A bad row is reported under its own
// name, and the loop goes on to the rest, which loading the whole catalogue could not offer once
// it had thrown.
TEST_F(CurrencyMainFormActionsTest, EveryRowsParametersAreInTheNotation) {
  const TXmlDocument form = TXmlDocument::LoadFromBytes(CurrencyMainFormXml());
  int rows = 0;
  for (const TXmlNode& row : form.DocumentElement().Child(QStringLiteral("Actions")).Children()) {
    // A row without the attribute has no text to parse, so it is not counted either.
    if (!row.HasAttribute(QStringLiteral("Params")))
      continue;
    ++rows;
    SCOPED_TRACE(row.Attribute(QStringLiteral("Name")).toStdString());
    EXPECT_NO_THROW(ParseActionParams(row.Attribute(QStringLiteral("Params"))));
  }
  // Keeps the test from passing on nothing: if the Actions element were empty or the attribute had
  // another name, the loop would parse no text and no expectation in it would fail.
  EXPECT_GT(rows, 100);
}

TEST_F(CurrencyMainFormActionsTest, BrowseRowsCarryTheirSettings) {
  auto* book = Need<TRvsBrowseAction>("Orderbook");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->Category(), QStringLiteral("Tables.Quotes"));
  EXPECT_EQ(book->Caption(), QStringLiteral("Orderbook"));
  EXPECT_EQ(book->ShortCut(), TextToShortCut(QStringLiteral("Enter")));
  EXPECT_EQ(book->Table(), QStringLiteral("EXT_ORDERBOOK"));
  EXPECT_EQ(book->Store(), QStringLiteral("KQ"));
  EXPECT_EQ(book->Market(), mktCurrency);
  EXPECT_EQ(book->OrderMethods(), 3u);
  EXPECT_TRUE(book->Options().Contains(boNoSorting));
  EXPECT_TRUE(book->Options().Contains(boMaxHeaderSpace));
  EXPECT_FALSE(book->Options().Contains(boMultiSelect));
  // Compares pointers: the action must refer to the very group object the catalogue finds by name.
  // A copy with equal items would fail, and would also miss later changes to the group.
  EXPECT_EQ(book->Actions(), fCatalogue.FindGroup(QStringLiteral("ctxOrderbook")));
  // The comparison covers order as well as content, so moving a column fails just as removing one
  // does.
  EXPECT_EQ(FieldNames(book->Fields()),
            (QStringList{"YieldB", "QuantityB", "PriceB", "BuySell", "Price", "Quantity", "Yield",
                         "PriceS", "QuantityS", "YieldS"}));
  EXPECT_EQ(FieldNames(book->HiddenFields()), QStringList{"ActivationTime"});
  // A fatal check, since the lines below index entry 2. The params count further down guards its
  // own Items(2) in the same way.
  ASSERT_EQ(book->Colors()->Count(), 6);
  EXPECT_EQ(book->Colors()->Items(2).Name(), QStringLiteral("MyOrders"));
  EXPECT_EQ(book->Colors()->Items(2).Caption(), QStringLiteral("Own Orders"));
  EXPECT_EQ(book->Colors()->Items(2).GetValue(tcvBackColor), 0xFFFFFF99u);
  ASSERT_EQ(book->Params()->Count(), 3);
  EXPECT_EQ(book->Params()->Items(2)->Name(), QStringLiteral("$PRICE"));
  EXPECT_FALSE(book->Params()->Items(2)->Visible());

  // Only the active deals addressed to the user's firm.
  auto* received = Need<TRvsBrowseAction>("ReceivedNegdeals");
  ASSERT_NE(received, nullptr);
  const TRvsParams* params = received->Params();
  ASSERT_EQ(params->Count(), 2);
  EXPECT_EQ(params->Items(0)->Name(), QStringLiteral("CPFIRMID"));
  // The placeholder is compared as stored text: loading the catalogue leaves %%FIRMID in place and
  // puts no firm there.
  EXPECT_EQ(params->Items(0)->Value().AsString(), QStringLiteral("%%FIRMID"));
  EXPECT_FALSE(params->Items(0)->Visible());
  EXPECT_EQ(params->Items(1)->Name(), QStringLiteral("STATUS"));
  // STATUS holds its value in a list of items, here with one entry, while CPFIRMID above is read
  // through Value(). The count is asserted first because entry 0 is read next.
  ASSERT_EQ(params->Items(1)->Items()->Count(), 1);
  EXPECT_EQ(params->Items(1)->Items()->Items(0)->Value().AsString(), QStringLiteral("O"));
  EXPECT_FALSE(params->Items(1)->Visible());

  auto* sent = Need<TRvsBrowseAction>("SentNegdeals");
  ASSERT_NE(sent, nullptr);
  ASSERT_EQ(sent->Params()->Count(), 2);
  // The name with the semicolon is a single parameter: the count is 2, with BANKACCID as the
  // second. Splitting the name at the semicolon would give three.
  EXPECT_EQ(sent->Params()->Items(0)->Name(), QStringLiteral("FROMFIRMID;FIRMID"));
  EXPECT_EQ(sent->Params()->Items(1)->Name(), QStringLiteral("BANKACCID"));
  EXPECT_EQ(sent->Params()->Items(1)->Relation(), prNN);

  // Trades without transfers, transfers alone.
  for (const char* name : {"Trades", "SecTrades"}) {
    auto* trades = Need<TRvsBrowseAction>(name);
    ASSERT_NE(trades, nullptr);
    // Find goes by name, so these checks do not depend on where TRADETYPE stands among the
    // parameters, unlike the Items(n) checks above.
    const TRvsParam* type = trades->Params()->Find(QStringLiteral("TRADETYPE"));
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->Relation(), prNE) << name;
    EXPECT_EQ(type->Items()->Count(), 2) << name;
    EXPECT_FALSE(type->Visible()) << name;
  }
  EXPECT_EQ(Need<TRvsBrowseAction>("Transfers")
                ->Params()
                ->Find(QStringLiteral("TRADETYPE"))
                ->Value()
                .AsString(),
            QStringLiteral("F"));

  // The position windows and their firm twins differ by the criterion and the firm.
  const std::map<const char*, const char*> groups = {
      {"Limits", "L"}, {"Assets", "D"}, {"Secs", "I"}, {"Swap", "K"},
      {"Trades", "T"}, {"Settle", "S"}, {"Curr", "P"}};
  // The map is keyed by pointers and so runs in no fixed order, which is harmless because each
  // pass stands alone. The suffix "Limits", for example, gives PosByLimits and FirmPosByLimits,
  // and both must carry "L" in POSNGROUP.
  for (const auto& [suffix, group] : groups) {
    const QString name = QStringLiteral("PosBy") + QLatin1String(suffix);
    auto* own = dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindAction(name));
    auto* firm =
        dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindAction(QStringLiteral("Firm") + name));
    // Both twins are needed before either is read. The name goes into the message because the
    // lookups here bypass Need, which would have reported it.
    ASSERT_TRUE(own && firm) << name.toStdString();
    const TRvsParam* criterion = own->Params()->Find(QStringLiteral("POSNGROUP"));
    ASSERT_NE(criterion, nullptr);
    EXPECT_EQ(criterion->Value().AsString(), QLatin1String(group));
    EXPECT_TRUE(criterion->Options().Contains(poCriteria));
    EXPECT_EQ(firm->Params()->Find(QStringLiteral("POSNGROUP"))->Value().AsString(),
              QLatin1String(group));
    const TRvsParam* firmId = firm->Params()->Find(QStringLiteral("FIRMID"));
    ASSERT_NE(firmId, nullptr);
    EXPECT_TRUE(firmId->Options().Contains(poFirmId));
    // The firm twin has a FIRMID parameter marked poFirmId and the plain window must have none.
    // Without this check, a pair of identical rows would pass.
    EXPECT_EQ(own->Params()->Find(QStringLiteral("FIRMID")), nullptr);
    EXPECT_EQ(own->Colors()->Items(0).Name(), QStringLiteral("Negative"));
  }

  auto* margin = Need<TRvsBrowseAction>("MarginCalls");
  ASSERT_NE(margin, nullptr);
  // A browse action may stand without a data source: the table and store then read as empty
  // strings and the market as mktNone.
  EXPECT_TRUE(margin->Table().isEmpty());
  EXPECT_TRUE(margin->Store().isEmpty());
  EXPECT_EQ(margin->Market(), mktNone);

  // The number does not fit in 16 bits, so a value cut short on the way from the form would show
  // here, while the 3 of Orderbook would not reveal it.
  EXPECT_EQ(Need<TRvsBrowseAction>("UsTrades")->OrderMethods(), 2098183u);
  EXPECT_EQ(Need<TRvsBrowseAction>("NegdealbookAgg")->TableToLoad(), QStringLiteral("NEGDEALBOOK"));
  // Names that cannot be columns are left out of the column lists.
  EXPECT_FALSE(FieldNames(Need<TRvsBrowseAction>("TradesReport")->Fields()).contains("-BuySell"));
  EXPECT_FALSE(FieldNames(Need<TRvsBrowseAction>("TradeTime")->HiddenFields()).contains("."));
}

// The names used here exist in the base too. What is examined is the finished action, where
// settings from the edition's row and settings left over from the base stand side by side.
TEST_F(CurrencyMainFormActionsTest, BaseRowsShowTheMergedResult) {
  auto* secs = Need<TRvsBrowseAction>("Secs");
  ASSERT_NE(secs, nullptr);
  EXPECT_TRUE(secs->Roles().Contains(apInvestor));
  EXPECT_FALSE(secs->Roles().Contains(apClearingManager));
  EXPECT_EQ(FieldNames(secs->Fields()).size(), 48);
  EXPECT_EQ(secs->Colors()->Count(), 2) << "the base's colours stay";
  // Only the first four entries are compared here; the full content of this context menu is
  // checked in the group test.
  EXPECT_EQ(GroupNames(secs->Actions()).mid(0, 4),
            (QStringList{"OrderGroup", "NegdealGroup", "SecWdGroup", "-"}));
  auto* allTrades = Need<TRvsBrowseAction>("AllTrades");
  EXPECT_EQ(allTrades->Market(), mktCurrency);
  EXPECT_TRUE(allTrades->Roles().Contains(apRegMakler));
  EXPECT_EQ(allTrades->Actions(), fCatalogue.FindGroup(QStringLiteral("ctxAllTrades")));
  // The base's own params of SendMsg are those of the row.
  auto* validation = Need<TRvsSimpleAction>("ValidationSetup");
  EXPECT_TRUE(validation->Roles().Contains(apTechAdmin));
  EXPECT_EQ(validation->Market(), mktCurrency);

  // Opening and closing a trading session differ by TYPE alone.
  auto* open = Need<TRvsExecuteAction>("AdminTimeSecNormal");
  auto* close = Need<TRvsExecuteAction>("AdminTimeSecClose");
  ASSERT_TRUE(open && close);
  EXPECT_EQ(open->Params()->Find(QStringLiteral("TYPE"))->Value().AsString(), u"4");
  EXPECT_EQ(close->Params()->Find(QStringLiteral("TYPE"))->Value().AsString(), u"5");
  EXPECT_EQ(close->Transaction(), QStringLiteral("TdlgTimeSet"));
  EXPECT_TRUE(close->Options().Contains(eoDialog));
}

TEST_F(CurrencyMainFormActionsTest, CommandRowsCarryTheirSettings) {
  auto* order = Need<TRvsSimpleAction>("OrderFromMenu");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Caption(), QStringLiteral("Enter..."));
  EXPECT_EQ(order->ShortCut(), TextToShortCut(QStringLiteral("F2")));
  EXPECT_EQ(order->OrderMethods(), 3u);
  EXPECT_EQ(order->Params()->Find(QStringLiteral("BUYSELL"))->Value().AsString(),
            QStringLiteral("%!BUYSELL"));
  // The catalogue keeps the handler's name per event, separately from the action object. value()
  // returns an empty string for an event with no entry, so a lost handler shows up as a mismatch.
  EXPECT_EQ(fCatalogue.ActionInfo(QStringLiteral("OrderFromMenu"))->Handlers.value("OnExecute"),
            QStringLiteral("OrderExecute"));

  auto* edit = Need<TRvsSimpleAction>("EditOrder");
  const TRvsParam* client = edit->Params()->Find(QStringLiteral("CLIENTCODE"));
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->Options().Contains(poStorable));
  EXPECT_TRUE(client->Options().Contains(poStoreNull));
  EXPECT_FALSE(edit->Params()->Find(QStringLiteral("USERID"))->Visible());

  const TRvsParam* relation =
      Need<TRvsSimpleAction>("WdOrdersCondition")->Params()->Find(QStringLiteral("RELATION"));
  ASSERT_NE(relation, nullptr);
  // The value is the same sign that parts name from value in the notation, as in NEW=%X, so this
  // checks that it comes through parsing intact.
  EXPECT_EQ(relation->Value().AsString(), QStringLiteral("="));
  const TRvsParam* transferType =
      Need<TRvsSimpleAction>("TransferCopy")->Params()->Find(QStringLiteral("TRANSFERTYPE"));
  ASSERT_NE(transferType, nullptr);
  // The parameter has to exist and be empty, which is not the same as being absent; the null check
  // just above tells the two apart.
  EXPECT_TRUE(transferType->Value().AsString().isEmpty());

  auto* all = Need<TRvsExecuteAction>("AdminWdAllSecTrans");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Transaction(), QStringLiteral("WD_TRANSFER"));
  EXPECT_EQ(all->Confirmation(), QStringLiteral("WITHDRAW ALL TRANSFER ORDERS ON THE MARKET"));
  EXPECT_TRUE(all->Options().Contains(eoForceConfirm));
  EXPECT_EQ(all->Market(), mktNone);
  ASSERT_EQ(all->Browsers()->Count(), 1);
  // The browser entry leads to an action object and not just to a name, so the reference to
  // TransferOrders was resolved during loading.
  EXPECT_EQ(all->Browsers()->Items(0)->Action()->Name(), QStringLiteral("TransferOrders"));
  EXPECT_FALSE(all->Browsers()->Items(0)->Options().Contains(aoRequireRecord));

  auto* limit = Need<TRvsExecuteAction>("SetFirmLimitInternal");
  // Eight entries make 7 the last valid index, the one read next. It requires a record, unlike the
  // single browser of AdminWdAllSecTrans above.
  ASSERT_EQ(limit->Browsers()->Count(), 8);
  EXPECT_TRUE(limit->Browsers()->Items(7)->Options().Contains(aoRequireRecord));

  auto* start = Need<TRvsExecuteAction>("AdminStartDA");
  EXPECT_EQ(start->Params()->Find(QStringLiteral("TIME"))->Value().AsString(), u"C00900");
  EXPECT_EQ(start->Params()->Find(QStringLiteral("BOARDID"))->Value().AsString(), u"CETS");
  EXPECT_EQ(start->Params()->Find(QStringLiteral("TYPE"))->Value().AsString(), u"Y");

  auto* withdraw = Need<TRvsMultiAction>("WdOrdersGroup");
  ASSERT_NE(withdraw, nullptr);
  EXPECT_TRUE(withdraw->Options().Contains(maCaption));
  ASSERT_EQ(withdraw->Items()->Count(), 3);
  EXPECT_EQ(withdraw->Items()->Items(2)->Action()->Name(), QStringLiteral("WdOrdersOB"));
  // A default can be seen in two places: DefaultAction on the multi action, checked here by
  // pointer, and the aoDefault option on an item, checked for OrderBuyGroup below.
  auto* orderGroup = Need<TRvsMultiAction>("OrderGroup");
  EXPECT_EQ(orderGroup->DefaultAction(), fCatalogue.FindAction(QStringLiteral("OrderFromToolbar")));
  EXPECT_TRUE(Need<TRvsMultiAction>("WdOrderConditionGroup")->Options().Contains(maBorrowImage));
  EXPECT_TRUE(
      Need<TRvsMultiAction>("OrderBuyGroup")->Items()->Items(0)->Options().Contains(aoDefault));
}

// One key may belong to several actions, and the loader has to leave it on each of them instead of
// refusing or clearing the repeats. Need is used with its default type because the lists mix
// browse and multi actions.
TEST_F(CurrencyMainFormActionsTest, SharedShortCuts) {
  const TShortCut del = TextToShortCut(QStringLiteral("Del"));
  for (const char* name : {"WdOrdersGroup", "WdOrdersOB", "NegdealWdNB", "NegdealWd"})
    EXPECT_EQ(Need(name)->ShortCut(), del) << name;
  const TShortCut enter = TextToShortCut(QStringLiteral("Enter"));
  for (const char* name : {"Orderbook", "Negdealbook", "NegdealbookAgg", "OrderbookGroup"})
    EXPECT_EQ(Need(name)->ShortCut(), enter) << name;
}

// ---- Groups, menus and tool bars

TEST_F(CurrencyMainFormActionsTest, GroupsAreTheWindowsContextMenus) {
  TRvsActionGroup* secs = fCatalogue.FindGroup(QStringLiteral("ctxSecs"));
  ASSERT_NE(secs, nullptr);
  // The administration and alert modules are not attached: their items wait.
  EXPECT_EQ(GroupNames(secs), (QStringList{"OrderGroup",
                                           "NegdealGroup",
                                           "SecWdGroup",
                                           "-",
                                           "AdminTimeSecNormal",
                                           "AdminTimeSecClose",
                                           "-",
                                           "AdminTimeSet",
                                           "-",
                                           "OrderbookGroup",
                                           "SettleCodes",
                                           "SecOrders",
                                           "SecTrades",
                                           "SecPos",
                                           "Limits",
                                           "-",
                                           "AggTradesChart",
                                           "-",
                                           "-",
                                           "ExcludeSecsFromValueSet",
                                           "IncludeSecsInValueSet",
                                           "EditValueSets",
                                           "UseValueSets",
                                           "-",
                                           "ValidationSetup",
                                           "-"}));
  // An attached module's actions take their places.
  TActionList alerts;
  // Declared after the list it belongs to, so it is destroyed first, while the list still exists.
  TCustomAction append(&alerts);
  append.SetName(QStringLiteral("AlertAppend"));
  append.SetActionList(&alerts);
  // The module is attached under the owner name the form's items use, and the action already has
  // its name and its list by then. The item written for mdlAlerts can thus be matched to
  // AlertAppend.
  fCatalogue.AttachModule(QStringLiteral("mdlAlerts"), &alerts);
  // The pointer was fetched before the attach, so this also shows that the group is updated in
  // place and not replaced by a new one.
  EXPECT_TRUE(GroupNames(secs).contains(QStringLiteral("AlertAppend")));
  // The catalogue belongs to the fixture and outlives both locals, so the module has to be
  // detached before they go out of scope.
  fCatalogue.DetachModule(QStringLiteral("mdlAlerts"));

  TRvsActionGroup* orders = fCatalogue.FindGroup(QStringLiteral("ctxOrders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(GroupNames(orders).first(), QStringLiteral("EditOrder"));
  EXPECT_EQ(GroupNames(orders).last(), QStringLiteral("_TrdAccInfo"));
  EXPECT_TRUE(orders->Items()->Items(9)->Options().Contains(aoDefault));
  // Duplicated items stay.
  EXPECT_EQ(GroupNames(fCatalogue.FindGroup(QStringLiteral("ctxFirms")))
                .count(QStringLiteral("FirmPositions")),
            1);
  EXPECT_EQ(Need<TRvsBrowseAction>("UsTrades")->Actions(),
            fCatalogue.FindGroup(QStringLiteral("ctxUsTrades")));
}

// Checks both directions. Each item visited must lead to an existing action or to a listed module
// reference, and each module reference must in turn be used by some item, apart from the exception
// made at the end.
TEST_F(CurrencyMainFormActionsTest, EveryItemNamesAnActionOrAListedModuleAction) {
  // The module actions the form places; each module's own catalogue empties its part.
  const QSet<QString> kModules = {"mdlAdministration", "mdlFirmAdmin", "mdlRiskParams",
                                  "mdlSMALimits",      "mdlReports",   "mdlAlerts",
                                  "mdlMMStats"};
  // Collects the module references met on the way, for the reverse check at the end of the test.
  QStringList seen;
  const auto check = [&](const QString& owner, const QString& action, const QString& where) {
    // Separators and submenus have no action to look up. Items owned by "Edition" are passed over
    // as well.
    if (action.isEmpty() || owner == u"Edition")
      return;
    if (owner.isEmpty()) {
      EXPECT_NE(fCatalogue.FindAction(action), nullptr)
          << where.toStdString() << ": " << action.toStdString();
      return;
    }
    EXPECT_TRUE(kModules.contains(owner)) << owner.toStdString();
    // The key joins owner and action with a dot, as in mdlAdministration.AdminCancelTransfer.
    EXPECT_TRUE(fCatalogue.ModuleReferences().contains(owner + u'.' + action))
        << where.toStdString() << ": " << action.toStdString();
    seen << owner + u'.' + action;
  };
  for (const TMainFormGroup& group : fCatalogue.Groups())
    for (const TMainFormGroupItem& item : group.Items)
      check(item.Owner, item.Action, group.Name);
  // Menu, tool bar and popup items can nest and so go through ForEachItem. Group items are a flat
  // list, which the plain loop above covers.
  const auto visit = [&](const std::vector<TMainFormItem>& items, const QString& where) {
    ForEachItem(items, [&](const TMainFormItem& item) { check(item.Owner, item.Action, where); });
  };
  visit(fCatalogue.MainMenu().Items, QStringLiteral("MainMenu"));
  for (const TMainFormToolbar& toolbar : fCatalogue.Toolbars())
    visit(toolbar.Items, toolbar.Name);
  for (const TMainFormMenu& popup : fCatalogue.Popups())
    visit(popup.Items, popup.Name);
  // The two module items of AdminCancelGroup are references only.
  EXPECT_TRUE(fCatalogue.ModuleReferences().contains("mdlAdministration.AdminCancelTransfer"));
  // With the module not attached, its two items do not count as items of the multi action at all;
  // they exist only as references.
  EXPECT_EQ(Need<TRvsMultiAction>("AdminCancelGroup")->Items()->Count(), 0);
  // The reverse direction: a reference no item uses would be stale. The items of multi actions are
  // not among the places visited above, so the AdminCancel references never reach the collected
  // list and are let through by their prefix.
  for (const QString& reference : fCatalogue.ModuleReferences())
    EXPECT_TRUE(seen.contains(reference) ||
                reference.startsWith(QStringLiteral("mdlAdministration.AdminCancel")))
        << reference.toStdString();
}

TEST_F(CurrencyMainFormActionsTest, MenusAndToolbarsOfTheEdition) {
  const std::vector<TMainFormItem>& menus = fCatalogue.MainMenu().Items;
  const TMainFormItem* admin = FindItem(menus, QStringLiteral("AdminMenu"));
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(admin->Caption, QStringLiteral("A&dministrator"));
  EXPECT_EQ(Names(admin->Items).last(), QStringLiteral("LiqNetting"));
  const TMainFormItem* classic = FindItem(menus, QStringLiteral("ClassicTableMenu"));
  ASSERT_NE(classic, nullptr);
  EXPECT_EQ(classic->Caption, QStringLiteral("&Table"));
  // Entry 0 is the base's Schedule, so the edition's own items start at index 1 and three are
  // taken from there. This fixes where the merge puts them: behind the base's items, not in front.
  EXPECT_EQ(Names(classic->Items).mid(1, 3), (QStringList{"Boards", "SecUniq", "Secs"}))
      << "after the base's Schedule";
  const TMainFormItem* query = FindItem(menus, QStringLiteral("QueryMenu"));
  ASSERT_NE(query, nullptr);
  for (const TMainFormItem& item : query->Items)
    if (item.Name == u"miSecHistory" || item.Name == u"miMarketHistory") {
      EXPECT_FALSE(item.Visible) << item.Name.toStdString();
    }
  const TMainFormItem* tools = FindItem(menus, QStringLiteral("ToolsMenu"));
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(Names(tools->Items).last(), QStringLiteral("FilterByBankAcc"));
  for (const TMainFormItem& item : tools->Items)
    if (item.Caption == u"&Alerts") {
      EXPECT_FALSE(item.Visible);
    }

  // Four bars after the base's, then the hidden bank-account filter at the bottom.
  const std::vector<TMainFormToolbar>& bars = fCatalogue.Toolbars();
  // Has to be fatal: size() is unsigned, so with fewer than five bars the subtraction below would
  // wrap round to a huge index. With eight bars, for example, the loop reads 3 to 7.
  ASSERT_GE(bars.size(), 5u);
  QStringList names;
  for (size_t i = bars.size() - 5; i < bars.size(); ++i)
    names << bars[i].Name;
  EXPECT_EQ(names, (QStringList{"ActionsToolbar", "ExchangeTablesToolbar", "FirmTablesToolbar",
                                "AdminActionsToolbar", "BankAccFilterToolbar"}));
  const TMainFormToolbar* actions = fCatalogue.FindToolbar(QStringLiteral("ActionsToolbar"));
  EXPECT_EQ(Names(actions->Items),
            (QStringList{"OrderGroup", "NegdealGroup", "EditGroup", "WdGroup", "-", "SendMsg"}));
  EXPECT_TRUE(actions->Visible);
  const TMainFormToolbar* filter = fCatalogue.FindToolbar(QStringLiteral("BankAccFilterToolbar"));
  EXPECT_FALSE(filter->Visible);
  EXPECT_EQ(filter->Dock, QStringLiteral("dkBottom"));
  EXPECT_EQ(Names(filter->Items), (QStringList{"lbBankAccFilter", "lcBankAccFilter",
                                               "FilterByBankAcc", "BankAccLowerLevel"}));
  EXPECT_EQ(filter->Items.front().Caption, u"BankAcc:");
  const TMainFormMenu* popup = fCatalogue.FindPopup(QStringLiteral("ToolbarPopup"));
  ASSERT_NE(popup, nullptr);
  // This popup entry refers to its bar by name through the Toolbar field, so renaming the bar in
  // the form means changing the entry too.
  EXPECT_EQ(popup->Items.back().Toolbar, QStringLiteral("BankAccFilterToolbar"));
  EXPECT_EQ(popup->Items.back().Caption, QStringLiteral("&BankAcc Filter"));
  EXPECT_EQ(Names(fCatalogue.FindPopup(QStringLiteral("StatusPanelMenu"))->Items),
            QStringList{"DefaultLayoutPage"});
}

// ---- Handlers

TEST_F(CurrencyMainFormActionsTest, PendingHandlersAreNamedByTheForm) {
  // Gathers the handler names mentioned anywhere in the catalogue. A pending name missing from
  // this set has outlived the row that needed it.
  QSet<QString> named;
  for (const TMainFormHandlerRef& ref : fCatalogue.HandlerRefs())
    named << ref.Handler;
  // While the pending list is empty, as another test requires, this loop has nothing to do. It
  // takes effect once a name is added, which must then be in use by the form and not be pending in
  // the base as well.
  for (const QString& handler : PendingCurrencyHandlers()) {
    EXPECT_TRUE(named.contains(handler)) << "stale: " << handler.toStdString();
    EXPECT_FALSE(PendingMainFormHandlers().contains(handler)) << handler.toStdString();
  }
  EXPECT_EQ(
      QSet<QString>(PendingCurrencyHandlers().cbegin(), PendingCurrencyHandlers().cend()).size(),
      PendingCurrencyHandlers().size());
}

// Uses no fixture: small hand-written forms leave one handler in question at a time, so the error
// message can be checked by name.
TEST(CurrencyMainFormMerge, HandlersAreBoundOrPending) {
  const QByteArray base = R"(<MainForm Name="fmBase"><Actions>
      <Action Name="FilterBuilder" Kind="Simple" OnExecute="FilterBuilderExecute"/>
    </Actions></MainForm>)";
  // Builds an edition with a single action, Probe, whose handler name is the only thing that
  // varies.
  const auto form = [](const char* handler) {
    return QByteArray(R"(<MainForm><Actions><Action Name="Probe" Kind="Simple" OnExecute=")") +
           handler + R"("/></Actions></MainForm>)";
  };
  // Construction succeeds although nobody provides ProbeExecute. Handler names are checked later,
  // when they are bound.
  TCurrencyMainFormActions unknown(base, form("ProbeExecute"), nullptr);
  // Written as try and catch because the message matters, not just the type. It must name the
  // unprovided handler and leave out the base's FilterBuilderExecute, which is not supplied here
  // either but counts as pending.
  try {
    BindCurrencyHandlers(unknown, TMainFormHandlers{});
    FAIL() << "bound a handler nobody provides";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().contains(u"ProbeExecute")) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(u"FilterBuilderExecute")) << "pending in the base";
  }
  // The edition has no handler to come: every name is bound by now.
  EXPECT_TRUE(PendingCurrencyHandlers().isEmpty());
  TCurrencyMainFormActions bound(base, form("SecUniqExecute"), nullptr);
  // The name alone is not enough: with an empty handler table the binding is refused. The same
  // catalogue is then bound successfully below, so a refused attempt does not spoil it.
  EXPECT_THROW(BindCurrencyHandlers(bound, TMainFormHandlers{}), EAssertionFailed);
  TMainFormHandlers handlers;
  int runs = 0;
  // The table is keyed by the handler's name, not the action's. Probe reaches this function only
  // through its OnExecute text, and the counter proves that one Execute runs it exactly once.
  handlers.Execute.insert(QStringLiteral("SecUniqExecute"),
                          [&runs](TBasicAction*, const InterfacePtr<IRvsContext>&) { ++runs; });
  BindCurrencyHandlers(bound, handlers);
  EXPECT_TRUE(bound.FindAction(QStringLiteral("Probe"))->Execute());
  EXPECT_EQ(runs, 1);
}

// The base is kept to one group, ctxA, and one action, A, so that each refused form can be traced
// to a single rule.
TEST(CurrencyMainFormMerge, RefusesRowsThatDoNotFitTheBase) {
  const QByteArray base = R"(<MainForm Name="fmBase">
    <Groups><Group Name="ctxA"><Item Action="A"/></Group></Groups>
    <Actions><Action Name="A" Kind="Simple"/></Actions></MainForm>)";
  const auto wrap = [](const char* body) {
    return QByteArray("<MainForm>") + body + "</MainForm>";
  };
  // Each body breaks one rule. The first shows that names clash regardless of case: "a" collides
  // with the base's A. A row or group marked Base needs a counterpart in the base, and one not
  // marked must not have any. A base row cannot change the kind, and a name may appear once per
  // form. Unknown relations, markets and options, an unclosed brace, a market on a plain action
  // and an item naming no action are refused too.
  const char* const bad[] = {
      R"(<Actions><Action Name="a" Kind="Simple"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Simple" Base="1"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Browse" Base="1"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Simple"/><Action Name="B" Kind="Simple"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Simple" Params="X=1 prXX"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Simple" Params="X{1/2"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Simple" Market="mktMoon"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Multi" MultiOptions="maLoud"/></Actions>)",
      R"(<Actions><Action Name="B" Kind="Plain" Market="mktCurrency"/></Actions>)",
      R"(<Groups><Group Name="ctxA"/></Groups>)",
      R"(<Groups><Group Name="ctxB" Base="1"/></Groups>)",
      R"(<MainMenu><Menu Name="M"><Item Action="Missing"/></Menu></MainMenu>)",
  };
  for (const char* body : bad) {
    // The body goes into the trace, since a failure in this loop would otherwise not tell which
    // form was accepted.
    SCOPED_TRACE(body);
    EXPECT_THROW(TCurrencyMainFormActions(base, wrap(body), nullptr), EAssertionFailed);
  }
  // Text that is not well-formed XML fails with the parser's own exception, before any rule about
  // rows can apply, so the type differs from the loop above.
  EXPECT_THROW(TCurrencyMainFormActions(base, QByteArray("<MainForm"), nullptr), EXmlError);
  // A base row replaces the parameters whole and keeps what it does not give.
  TCurrencyMainFormActions adjusted(
      R"(<MainForm><Actions><Action Name="A" Kind="Simple" Caption="Base">
           <Param Name="OLD" Value="1"/></Action></Actions></MainForm>)",
      wrap(R"(<Actions><Action Name="A" Base="1" Params="NEW=%X hidden" Market="mktCurrency"/>
              </Actions>)"),
      nullptr);
  // The edition's row gives no Kind, yet the cast to TRvsSimpleAction must succeed: the kind comes
  // from the base row.
  auto* action = dynamic_cast<TRvsSimpleAction*>(adjusted.FindAction(QStringLiteral("A")));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Caption(), QStringLiteral("Base"));
  // The base gave OLD and the edition gives NEW, and the count is 1 rather than 2: the lists are
  // not joined. The caption stays "Base" because the edition's row is silent about it, while the
  // market is newly set.
  ASSERT_EQ(action->Params()->Count(), 1);
  EXPECT_EQ(action->Params()->Items(0)->Name(), QStringLiteral("NEW"));
  EXPECT_EQ(action->Market(), mktCurrency);
}

// ---- The role file

TEST_F(CurrencyMainFormActionsTest, EveryActionHasItsRowInTheEditionsRoleFile) {
  TAccessManager access;
  LoadCurrencyUserRoles(access);
  // Goes through the catalogue's actions and not the role file's rows, so an action added to the
  // form without a role row fails here under its own name.
  for (const QString& name : fCatalogue.EditionActions()) {
    SCOPED_TRACE(name.toStdString());
    tt_test::ExpectRoleRow(access, name, fCatalogue.FindAction(name));
  }
  // The base's rows of actions the edition leaves alone stay.
  EXPECT_TRUE(access.IsListed(QStringLiteral("Connect")));

  // A trader gets the order commands but not the administrator's or the clearing's.
  access.SetupUserRole(0, 0, QStringLiteral("Trader"));
  EXPECT_TRUE(access.Accessible(Need("OrderFromMenu")));
  EXPECT_TRUE(access.Accessible(Need("Orders")));
  EXPECT_FALSE(access.Accessible(Need("AdminWdFirmOrders")));
  EXPECT_FALSE(access.Accessible(Need("LiqNetting")));
  EXPECT_FALSE(access.Accessible(Need("FirmPositions")));
}

} // namespace
