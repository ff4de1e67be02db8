/*
 * Binds named actions of the main form to rules and commands that start from the active table
 * window. AddWindowHandlers makes one shared TWindowHandlers and registers lambdas over it. On an
 * update the handler asks for the active window afresh, a rule judges the facts drawn from it, and
 * the answer goes to the action. The execute and prepare handlers start from the same window but
 * open, filter or unmark something. The row-focus function lives outside that object and has to be
 * installed through SetBrowserRowFocus before SecUniq can focus a row.
 */
#include "Currency/fqWindowHandlers.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormMacros.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqDefaultLayoutPage.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqTransferActions.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <memory>

namespace {

// Holds an empty function until SetBrowserRowFocus fills it, so users must test it before calling.
// As a local static it is ready whenever it is first asked for.
TBrowserRowFocus& RowFocus() {
  static TBrowserRowFocus focus;
  return focus;
}

// An action that is null or not a TCustomAction is passed over silently, as the cast then gives
// null.
void Enable(TBasicAction* sender, bool enabled) {
  if (auto* action = dynamic_cast<TCustomAction*>(sender))
    action->SetEnabled(enabled);
}

// A null record, a record without a table and an unknown column all give an empty string, which
// callers read as "no value". Trimming lets padded codes compare equal to plain ones.
QString FieldText(TRvsRecord* record, const QString& name) {
  TRvsColumn* column =
      record && record->Table() ? record->Table()->Columns()->FindColumn(name) : nullptr;
  return column ? VarToStr(record->GetDataC(column)).trimmed() : QString();
}

// Keeps no window or record between calls, only the form and the window source, so an answer can't
// go stale when the user switches windows. The form is held by reference and must outlive the
// handlers.
class TWindowHandlers {
 public:
  TWindowHandlers(TfmMain& form, TActiveWindowSource source)
      : fForm(form), fSource(std::move(source)) {}

  // Evaluated at each call, so two calls within one method may give different windows; SecUniq
  // depends on that.
  TActiveWindow Window() const { return fSource ? fSource() : DesktopActiveWindow(fForm); }

  // Null while any link of the chain from session to client to market is absent, for example
  // before the session object exists.
  TTarvoIface* Market() const {
    TUlsoManager* ulso = fForm.Ulso();
    TJxtClient* client = ulso ? ulso->Principal() : nullptr;
    return client ? client->Market() : nullptr;
  }

  // Positions by security: the current record's security is one of the session, its board
  // takes ordinary orders and it is no swap.
  bool SecPos() const {
    const TActiveWindow window = Window();
    TRvsRecord* current = window.Browser ? window.Browser->GetCurrent() : nullptr;
    TTarvoIface* market = Market();
    if (!current || !market)
      return false;
    const QString board = FieldText(current, QStringLiteral("SECBOARD"));
    const QString code = FieldText(current, QStringLiteral("SECCODE"));
    // The security must be found before the board's order methods are asked for; otherwise 0 is
    // passed in their place and the rule gets `found` as false.
    const bool found = !board.isEmpty() && !code.isEmpty() && market->FindSecurity(board, code);
    return SecPosEnabled(found, found ? market->GetBoardOrderMethods(board, 0) : 0,
                         window.InstrType == u'W');
  }

  bool FirmFilterActive() const {
    const TMainFirmFilter* filter = fForm.FirmFilter();
    return filter && filter->Enabled();
  }

  // The firm windows: from anywhere while the firm filter is on, else from a firm window
  // whose current firm may be filtered by.
  bool FirmWindow(const QStringList& sources) const {
    const TActiveWindow window = Window();
    TRvsRecord* current = window.Browser ? window.Browser->GetCurrent() : nullptr;
    // The current record is tested first, so the form is not asked to judge a null firm. The
    // filter state is passed on separately because it can enable the action without a firm window.
    return FirmWindowEnabled(ActiveWindowFactsOf(window), FirmFilterActive(),
                             current && fForm.FirmAcceptedForFilter(current), sources);
  }

  // The security lookup is skipped while the firm filter is off.
  bool FirmSecPos() const { return FirmFilterActive() && SecPos(); }

  // The table of the active window's view and its current record of that table.
  TRvsCustomTable* ActiveTable(TRvsRecord** current = nullptr) const {
    const TActiveWindow window = Window();
    TRvsView* view = window.Browser ? window.Browser->GetDataSet() : nullptr;
    TRvsCustomTable* table = view ? view->Table() : nullptr;
    // A table can only have come from a browser, so testing the table also guards the browser
    // here. Without a table the caller's pointer is set to null, not left as it was.
    if (current)
      *current = table ? window.Browser->GetCurrent() : nullptr;
    return table;
  }

  void BankAccFilterUpdate(TBasicAction* sender) const {
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (!action)
      return;
    // The caption is renewed along with the enabled and checked states, because the filter's
    // answer depends on the table that is active now.
    const TBankAccActionState state = fForm.BankAccFilter().Update(ActiveTable());
    action->SetEnabled(state.Enabled);
    action->SetChecked(state.Checked);
    action->SetCaption(state.Caption);
  }

  void BankAccFilterExecute() const {
    TRvsRecord* current = nullptr;
    // Table and record come from one reading of the active window, so the record belongs to the
    // browser the table was taken from.
    TRvsCustomTable* table = ActiveTable(&current);
    fForm.BankAccFilter().Execute(table, current);
  }

  // The security description: the window of the action's context, focused on the security of
  // the window that was active when it was asked for (unless that was a description window
  // itself).
  void SecUniq(TBasicAction* sender, const InterfacePtr<IRvsContext>& context) const {
    auto* own = dynamic_cast<TRvsContextAction*>(sender);
    const QString code = own ? own->Code() : QString();
    // The security has to be read before the description opens, since opening it can change which
    // window is active.
    const TActiveWindow before = Window();
    QString security;
    if (before.Browser && ActiveWindowFactsOf(before).Code.compare(code, Qt::CaseInsensitive)) {
      // The value starts as a reference. The browser gets the first chance to fill it, then the
      // macro step, with the firm filter and the form's own macros, handles what is left.
      TRvsParams params;
      params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("%SECCODE")));
      before.Browser->FillParams(&params);
      TParamMacroContext macros;
      macros.FirmFilter = fForm.FirmFilter() ? fForm.FirmFilter()->Param() : nullptr;
      macros.ResolveCustomMacro = [this](TRvsParam* param) {
        return fForm.ResolveCustomMacro(param);
      };
      ResolveParamMacros(params, fForm.GlobalParams(), macros);
      if (const TRvsParam* taken = params.Find(QStringLiteral("SECCODE")))
        security = VarToStr(taken->Value()).trimmed();
      // A reference nothing resolved is no code.
      if (security.startsWith(u'%'))
        security.clear();
    }
    fForm.OpenContextWindow(context);
    if (security.isEmpty())
      return;
    // The window is read again after opening. Its code must match the action's, or the search
    // would run over the rows of some unrelated window that stayed active.
    const TActiveWindow after = Window();
    if (!after.Browser || !RowFocus() ||
        ActiveWindowFactsOf(after).Code.compare(code, Qt::CaseInsensitive) != 0)
      return;
    TRvsView* view = after.Browser->GetDataSet();
    // A plain search from the top that stops at the first match: if rows 4 and 9 both hold the
    // code, row 4 is focused. With no match the window stays where it opened.
    for (int row = 0; view && row < view->Count(); ++row)
      if (FieldText(view->Records()->GetItem(row), QStringLiteral("SECCODE")) == security) {
        RowFocus()(*after.Browser, row);
        return;
      }
  }

  // Saving transfer orders to a packet: of each selected pair only the lower-numbered order
  // stays marked, so that the pair enters the packet once.
  void UnmarkTransferTwins() const {
    const TActiveWindow window = Window();
    // This test also covers the missing window: without a browser the code is empty and can't
    // match, so the browser may be used below without a test of its own.
    if (ActiveWindowFactsOf(window).Code.compare(u"TransferOrders", Qt::CaseInsensitive) != 0)
      return;
    TRvsGridBookmarks* selection = window.Browser->GetSelection();
    if (!selection || selection->Count() < 2)
      return;
    // The marked records are copied out first, because removing bookmarks while walking the
    // selection by index would shift the entries still to be visited.
    std::vector<TRvsRecord*> marked;
    marked.reserve(size_t(selection->Count()));
    for (int i = 0; i < selection->Count(); ++i)
      marked.push_back(selection->GetItem(i));
    TUlsoManager* ulso = fForm.Ulso();
    TRvsTable* orders = ulso ? ulso->FindRvsTable(QStringLiteral("SECTRANSFERS")) : nullptr;
    TRvsTable* trades = ulso ? ulso->FindRvsTable(QStringLiteral("TRADES")) : nullptr;
    // Without the trades table the view is null, and the counterpart search is called with that
    // null.
    TRvsView* tradesView = trades ? trades->DefaultView() : nullptr;
    const auto byTrades = [orders, tradesView](TRvsRecord* order) -> TRvsRecord* {
      // The fields TransferCopy compares a counterpart by, as its parameters name them.
      TRvsParams params;
      for (const char* name : {"SECBOARD", "SECCODE", "BUYSELL", "CPFIRMID", "QUANTITY", "VALUE"})
        params.Add(QString::fromLatin1(name), Variant(FieldText(order, QString::fromLatin1(name))));
      params.Add(QStringLiteral("USERFIRMID"), Variant(FieldText(order, QStringLiteral("USERID"))));
      bool ok = false;
      // An empty or non-numeric order number clears `ok`, and the order then counts as having no
      // counterpart instead of being looked up as number 0.
      const int64_t number = FieldText(order, QStringLiteral("ORDERNO")).toLongLong(&ok);
      return ok ? FindTransferCounterpart(orders, tradesView, number, params).Order : nullptr;
    };
    for (TRvsRecord* twin : TransferPacketDuplicates(marked, byTrades))
      selection->Remove(twin);
  }

 private:
  TfmMain& fForm;
  TActiveWindowSource fSource;
};

} // namespace

// Replaces whatever was installed before; an empty function turns the focusing off again.
void SetBrowserRowFocus(TBrowserRowFocus focus) {
  RowFocus() = std::move(focus);
}

TActiveWindowFacts ActiveWindowFactsOf(const TActiveWindow& window) {
  TActiveWindowFacts facts;
  if (!window.Browser)
    return facts;
  // A browser without a context leaves the code empty, so comparisons with a window's code fail,
  // while the record and selection facts are still gathered.
  if (const InterfacePtr<IRvsContext> context = window.Browser->GetContext())
    facts.Code = context->GetCode();
  facts.HasCurrentRecord = window.Browser->GetCurrent() != nullptr;
  const TRvsGridBookmarks* selection = window.Browser->GetSelection();
  const int marked = selection ? selection->Count() : 0;
  // With 3 rows marked the count is 3; with none marked it is 1 if there is a current record and 0
  // if there is not. Rules can thus treat a lone current row as a selection of one.
  facts.SelectedCount = marked > 0 ? marked : int(facts.HasCurrentRecord);
  return facts;
}

void AddWindowHandlers(TfmMain& form, TMainFormHandlers& handlers, TActiveWindowSource source) {
  // Each lambda holds its own share of this object, which therefore lives as long as some handler
  // still refers to it.
  const auto state = std::make_shared<TWindowHandlers>(form, std::move(source));
  // Wraps a rule that needs only the window's facts; handlers that need the market, the firm
  // filter or the record itself are written out separately below.
  const auto rule = [state](bool (*enabled)(const TActiveWindowFacts&)) {
    return [state, enabled](TBasicAction* sender) {
      Enable(sender, enabled(ActiveWindowFactsOf(state->Window())));
    };
  };
  handlers.Update.insert(QStringLiteral("TradeInfoUpdate"), rule(TradeInfoEnabled));
  handlers.Update.insert(QStringLiteral("PriceLimitsUpdate"), rule(PriceLimitsEnabled));
  handlers.Update.insert(QStringLiteral("SaveToPacketUpdate"), rule(SaveToPacketEnabled));
  handlers.Update.insert(QStringLiteral("UserPermsUpdate"), rule(UserPermsEnabled));
  // Written out because its rule needs a second fact, the single security of the selection. Both
  // facts are taken from one window value so that they describe the same moment.
  handlers.Update.insert(QStringLiteral("SettleCodesUpdate"), [state](TBasicAction* sender) {
    const TActiveWindow window = state->Window();
    Enable(sender, SettleCodesEnabled(ActiveWindowFactsOf(window),
                                      SingleStoreSecurity(OrderActionFacts(window))));
  });
  handlers.Prepare.insert(QStringLiteral("SaveToPacketPrepare"),
                          [state](TRvsContextAction*, const InterfacePtr<IRvsContext>&) {
                            state->UnmarkTransferTwins();
                          });
  // The execute actions follow the base's rule over the active child window.
  handlers.Update.insert(QStringLiteral("RvsExecuteActionUpdate"),
                         [&form](TBasicAction* sender) { form.RvsExecuteActionUpdate(sender); });
  handlers.Update.insert(QStringLiteral("SecPosUpdate"),
                         [state](TBasicAction* sender) { Enable(sender, state->SecPos()); });
  handlers.Update.insert(QStringLiteral("FirmSecPosUpdate"),
                         [state](TBasicAction* sender) { Enable(sender, state->FirmSecPos()); });
  const auto firmRule = [state](const QStringList& sources) {
    // The list of sources is captured by value, so the handler keeps its own copy and does not
    // depend on the argument's lifetime.
    return [state, sources](TBasicAction* sender) { Enable(sender, state->FirmWindow(sources)); };
  };
  handlers.Update.insert(QStringLiteral("FilterByBankAccUpdate"),
                         [state](TBasicAction* sender) { state->BankAccFilterUpdate(sender); });
  handlers.Execute.insert(
      QStringLiteral("FilterByBankAccExecute"),
      [state](TBasicAction*, const InterfacePtr<IRvsContext>&) { state->BankAccFilterExecute(); });
  // The tool window's lower-level button reaches the main window through the window layer.
  handlers.Window.insert(QStringLiteral("BankAccLowerLevelClick"));
  // Created once here and shared with the handler, so repeated commands load through the same page
  // object.
  const auto layoutPage = std::make_shared<TDefaultLayoutPage>(form);
  handlers.Execute.insert(
      QStringLiteral("DefaultLayoutPageExecute"),
      [layoutPage](TBasicAction*, const InterfacePtr<IRvsContext>&) { layoutPage->Load(); });
  handlers.Execute.insert(QStringLiteral("SecUniqExecute"),
                          [state](TBasicAction* sender, const InterfacePtr<IRvsContext>& context) {
                            state->SecUniq(sender, context);
                          });
  handlers.Update.insert(QStringLiteral("FirmPositionsUpdate"), firmRule(FirmPositionsSources()));
  handlers.Update.insert(QStringLiteral("FirmUsersUpdate"), firmRule(FirmUsersSources()));
  handlers.Update.insert(QStringLiteral("RiskFirmUsersUpdate"), firmRule(RiskFirmUsersSources()));
}

bool FirmHasRelation(TRvsCustomTable* relations, TRvsRecord* firm) {
  const QString id = FieldText(firm, QStringLiteral("FIRMID"));
  TRvsColumn* column =
      relations ? relations->Columns()->FindColumn(QStringLiteral("FIRMID")) : nullptr;
  // Settles the missing table, the missing column and the firm without a code together, before
  // `relations` is used in the loop.
  if (!column || id.isEmpty())
    return false;
  for (int i = 0; i < relations->Records()->Count(); ++i) {
    TRvsRecord* row = relations->Records()->Records(i);
    // Null is tested before the text is compared, so a relation row without a firm is passed over.
    if (!row->GetIsNullC(column) && VarToStr(row->GetDataC(column)).trimmed() == id)
      return true;
  }
  return false;
}

const QStringList& WindowHandlerNames() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const QStringList kNames = {
      QStringLiteral("TradeInfoUpdate"),         QStringLiteral("PriceLimitsUpdate"),
      QStringLiteral("SaveToPacketUpdate"),      QStringLiteral("UserPermsUpdate"),
      QStringLiteral("SettleCodesUpdate"),       QStringLiteral("SecPosUpdate"),
      QStringLiteral("FirmSecPosUpdate"),        QStringLiteral("FirmPositionsUpdate"),
      QStringLiteral("FirmUsersUpdate"),         QStringLiteral("RiskFirmUsersUpdate"),
      QStringLiteral("FilterByBankAccUpdate"),   QStringLiteral("FilterByBankAccExecute"),
      QStringLiteral("BankAccLowerLevelClick"),  QStringLiteral("SecUniqExecute"),
      QStringLiteral("DefaultLayoutPageExecute")};
  return kNames;
}
