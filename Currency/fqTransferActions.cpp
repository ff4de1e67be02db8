/*
 * Connects the main form's transfer commands to their enable rules, dialogs and requests. The
 * functions for enabling and pairing work on the facts, parameters and tables handed to them;
 * TTransferActions fetches these from the form and the active window. AddTransferActionHandlers
 * puts closures over one shared TTransferActions into the handler maps. For a copy, the prepare
 * handler completes the context's parameters from the counterpart order or trade, and the execute
 * handler picks the dialog by CPFIRMID. The information viewer is shared by the whole process and
 * is installed through SetTransferInfoViewer.
 */
#include "Currency/fqTransferActions.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <memory>
#include <utility>

namespace {

const QString kOrderNo = QStringLiteral("ORDERNO");
const QString kBuySell = QStringLiteral("BUYSELL");

// Holds the one installed viewer. The handlers read it at each call, so a viewer set after the
// handlers were added still takes effect.
TTransferInfoViewer& InfoViewer() {
  static TTransferInfoViewer viewer;
  return viewer;
}

// A null record, a record without a table and a missing column all give null, which lets TextOf
// answer with an empty text and NumberOf with 0.
TRvsColumn* ColumnOf(TRvsRecord* record, const QString& name) {
  return record && record->Table() ? record->Table()->Columns()->FindColumn(name) : nullptr;
}

// A null or missing column reads as empty.
QString TextOf(TRvsRecord* record, const QString& name) {
  TRvsColumn* column = ColumnOf(record, name);
  return column ? VarToStr(record->GetDataC(column)).trimmed() : QString();
}

// 0 stands for "no number"; the searches below refuse it as a key.
int64_t NumberOf(TRvsRecord* record, const QString& name) {
  TRvsColumn* column = ColumnOf(record, name);
  return column ? OrderNumber(record->GetDataC(column)) : 0;
}

QString ParamText(const TRvsParams& params, const QString& name) {
  return VarToStr(params.Get(name)).trimmed();
}

// Any side other than "S", an empty one included, gives "S".
QString OppositeSide(const QString& side) {
  return side == u"S" ? QStringLiteral("B") : QStringLiteral("S");
}

// An executed transfer is a trade of type "F"; a table without TRADETYPE holds nothing else.
bool IsTransferTrade(TRvsRecord* trade) {
  return !ColumnOf(trade, QStringLiteral("TRADETYPE")) ||
         TextOf(trade, QStringLiteral("TRADETYPE")) == u"F";
}

TRvsRecord* TransferOrder(TRvsTable* orders, int64_t number) {
  // Rows without an order number read as 0 too, so a search for 0 would return an unrelated row.
  if (!orders || number == 0)
    return nullptr;
  TRvsRecordList* records = orders->Records();
  for (int i = 0; i < records->Count(); ++i)
    if (TRvsRecord* row = records->Records(i); NumberOf(row, kOrderNo) == number)
      return row;
  return nullptr;
}

// The order numbered one off agrees with the copied order's parameters.
bool AgreesAsCounterpart(TRvsRecord* order, const TRvsParams& params) {
  static const std::pair<const char*, const char*> kPairs[] = {
      {"USERFIRMID", "USERID"}, {"CPFIRMID", "FIRMID"},   {"SECBOARD", "SECBOARD"},
      {"SECCODE", "SECCODE"},   {"QUANTITY", "QUANTITY"}, {"VALUE", "VALUE"}};
  // Sides must be opposite: for a copied "S" the candidate has to be "B". The pairs are then
  // compared as trimmed text, the parameter's name standing first and the candidate's column
  // second, and one difference rejects the candidate.
  if (TextOf(order, kBuySell) != OppositeSide(ParamText(params, kBuySell)))
    return false;
  for (const auto& [param, column] : kPairs)
    if (ParamText(params, QString::fromLatin1(param)) != TextOf(order, QString::fromLatin1(column)))
      return false;
  return true;
}

void Swap(TRvsParams& params, const char* first, const char* second) {
  const QString a = QString::fromLatin1(first);
  const QString b = QString::fromLatin1(second);
  // Both values are read before either is written; otherwise the second Put would write back the
  // value just stored.
  const Variant valueA = params.Get(a);
  const Variant valueB = params.Get(b);
  params.Put(a, valueB);
  params.Put(b, valueA);
}

void Enable(TBasicAction* sender, bool enabled) {
  if (auto* action = dynamic_cast<TCustomAction*>(sender))
    action->SetEnabled(enabled);
}

TRvsParams* ParamsOf(const InterfacePtr<IRvsContext>& context) {
  return context ? context->GetParams() : nullptr;
}

// An empty text from the constants falls back to the English one, so the user never sees a blank
// prompt.
QString KeyText(const char16_t* key, const char* english) {
  const QString text = ConstValue(QStringView(key));
  return text.isEmpty() ? QString::fromUtf8(english) : text;
}

} // namespace

bool TransferEnabled(const TOrderActionFacts& f) {
  return f.Browser && IsWindow(f, {"Secs", "FoundSecurities"}) && SingleStoreSecurity(f) &&
         HasAnyOrderMethod(f, kOrderMethodsTransfers);
}

bool TransferWdEnabled(const TOrderActionFacts& f) {
  // Only a current order with status "O" can be withdrawn. Order methods play no part here, unlike
  // for entering or copying.
  return f.Browser && IsWindow(f, {"TransferOrders"}) && f.HasCurrent && f.Status == u"O";
}

bool TransferCopyEnabled(const TOrderActionFacts& f) {
  // A copy fills one dialog, so several selected rows disable it. No selection is accepted, as the
  // current row is enough.
  return f.Browser && IsWindow(f, {"TransferOrders"}) && f.HasCurrent && f.Selected <= 1 &&
         HasAnyOrderMethod(f, kOrderMethodsTransfers);
}

bool TransferInfoEnabled(const TOrderActionFacts& f, bool viewerAvailable) {
  return viewerAvailable && f.Browser && IsWindow(f, {"Transfers", "TransferOrders"}) &&
         f.HasTranInfo && f.HasCurrent && f.Selected <= 1;
}

// Looks first for the executed transfer trade of `orderNo`, then for an adjacent order number. For
// order 500 whose trade names CPORDERNO 507, order 507 is the counterpart. With no such trade, 501
// is tried and then 499, and either must agree with `params`. Both members of the result may stay
// null, and Trade can be set while Order is not.
TTransferCounterpart FindTransferCounterpart(TRvsTable* orders, TRvsView* trades, int64_t orderNo,
                                             const TRvsParams& params) {
  TTransferCounterpart found;
  if (orderNo == 0)
    return found;
  if (trades) {
    TRvsViewRecords* rows = trades->Records();
    const int count = rows->Count();
    for (int i = 0; i < count; ++i) {
      TRvsRecord* trade = rows->GetItem(i);
      // Order numbers of transfers and of ordinary orders are counted apart.
      if (NumberOf(trade, kOrderNo) != orderNo || !IsTransferTrade(trade))
        continue;
      const int64_t cpOrderNo = NumberOf(trade, QStringLiteral("CPORDERNO"));
      // Null when the trade names no counterpart or the order is not in the table; the
      // neighbouring trade is looked for all the same.
      found.Order = TransferOrder(orders, cpOrderNo);
      // The two trades of an executed pair stand next to each other.
      for (int neighbour : {i - 1, i + 1})
        if (neighbour >= 0 && neighbour < count && cpOrderNo != 0 &&
            NumberOf(rows->GetItem(neighbour), kOrderNo) == cpOrderNo) {
          found.Trade = rows->GetItem(neighbour);
          break;
        }
      // The first matching trade decides, whether or not its counterpart was found.
      break;
    }
  }
  // Also reached when a trade was found but its counterpart order was not. Adjacent numbers may
  // belong to unrelated orders, hence the check against the parameters.
  if (!found.Order)
    for (const int64_t number : {orderNo + 1, orderNo - 1})
      if (TRvsRecord* order = TransferOrder(orders, number);
          order && AgreesAsCounterpart(order, params)) {
        found.Order = order;
        break;
      }
  return found;
}

void TransferCopyParams(TRvsParams& params, TRvsTable* orders, TRvsView* trades) {
  const QString opposite = OppositeSide(ParamText(params, kBuySell));
  // Without an order number there is no pair to look for, and the parameters stay as they came.
  const int64_t orderNo = OrderNumber(params.Get(kOrderNo));
  if (orderNo == 0)
    return;
  // Must run before the parameters are changed below, since the search compares their side, firms
  // and amounts.
  const TTransferCounterpart counterpart = FindTransferCounterpart(orders, trades, orderNo, params);
  // The counterpart order is preferred and its trade is the substitute. A column the source lacks
  // clears the CP parameter, so no older value is left in it. With neither found, the CP
  // parameters are untouched.
  if (TRvsRecord* source = counterpart.Order ? counterpart.Order : counterpart.Trade)
    for (const char* name : {"ACCOUNT", "CLIENTCODE", "BROKERREF"}) {
      const QString column = QString::fromLatin1(name);
      params.Put(QStringLiteral("CP") + column,
                 ColumnOf(source, column) ? source->GetDataN(column) : Variant());
    }
  // The lower number marks the first order of the pair. Copying 501 with counterpart 500 turns a
  // "B" into "S" and exchanges the firm, account, client code and broker reference with their CP
  // partners. The exchange has to follow the filling above, because it moves the counterpart's
  // values into the own fields. A counterpart known only by its trade does not turn the copy.
  if (counterpart.Order && NumberOf(counterpart.Order, kOrderNo) < orderNo) {
    params.Put(kBuySell, Variant(opposite));
    Swap(params, "FIRMID", "CPFIRMID");
    Swap(params, "ACCOUNT", "CPACCOUNT");
    Swap(params, "CLIENTCODE", "CPCLIENTCODE");
    Swap(params, "BROKERREF", "CPBROKERREF");
  }
}

bool TransferToOtherMember(const TRvsParams& params, const QString& sessionFirm) {
  // Both sides are trimmed, so padding in a firm code does not make it look like another firm.
  return ParamText(params, QStringLiteral("CPFIRMID")) != sessionFirm.trimmed();
}

void SetTransferInfoViewer(TTransferInfoViewer viewer) {
  InfoViewer() = std::move(viewer);
}

const QStringList& TransferActionHandlerNames() {
  // Has to stay in step with AddTransferActionHandlers: four update, six execute and two prepare
  // handlers.
  static const QStringList kNames = {
      QStringLiteral("TransferUpdate"),         QStringLiteral("TransferExecute"),
      QStringLiteral("TransferComplexExecute"), QStringLiteral("TransferWdUpdate"),
      QStringLiteral("TransferWdExecute"),      QStringLiteral("TransferCopyUpdate"),
      QStringLiteral("TransferCopyPrepare"),    QStringLiteral("TransferCopyExecute"),
      QStringLiteral("TransferOrdersPrepare"),  QStringLiteral("RiskTransferExecute"),
      QStringLiteral("TransferInfoUpdate"),     QStringLiteral("TransferInfoExecute"),
  };
  return kNames;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The handlers' common access to the form and the active window. It keeps the form by reference,
// so the form must outlive the handlers that share this object.
class TTransferActions {
 public:
  TTransferActions(TfmMain& form, TActiveWindowSource source)
      : fForm(form), fSource(std::move(source)) {}

  // Asked anew at each call, so a command sees the window active at that moment. Without a source
  // the form's desktop is asked.
  TActiveWindow Window() const { return fSource ? fSource() : DesktopActiveWindow(fForm); }
  TOrderActionFacts Facts() const { return OrderActionFacts(Window()); }

  TRvsTable* Table(const char* name) const {
    return fForm.Ulso() ? fForm.Ulso()->FindRvsTable(QString::fromLatin1(name)) : nullptr;
  }
  QString SessionFirm() const {
    TJxtClient* client = fForm.Ulso() ? fForm.Ulso()->Principal() : nullptr;
    return client ? client->FirmId() : QString();
  }

  // The dialog's class name travels as the request's transaction, with eoDialog as the option.
  // `params` may be null.
  void ShowDialog(const char* className, const TRvsParams* params) {
    TExecuteRequest request;
    request.Options = TRvsExecuteOptions{eoDialog};
    request.Transaction = QString::fromLatin1(className);
    request.Params = params;
    fForm.ExecuteRequest(request);
  }

  void TransferComplexExecute(TRvsParams* params) {
    // Taken once, so that the facts and the current row below come from the same window.
    const TActiveWindow window = Window();
    const TOrderActionFacts facts = OrderActionFacts(window);
    // Stands in when the context has no parameters. The request keeps only a pointer, so this
    // object must live until ShowDialog returns.
    TRvsParams empty;
    TRvsParams* used = params ? params : &empty;
    if (facts.Browser && IsWindow(facts, {"Secs", "FoundSecurities"}) && facts.HasCurrent &&
        HasAnyOrderMethod(facts, kOrderMethodsTransfers)) {
      // The security of the current row, as the "%SECBOARD" and "%SECCODE" macros give it.
      TRvsRecord* current = window.Browser->GetCurrent();
      for (const char* name : {"SECBOARD", "SECCODE"}) {
        const QString column = QString::fromLatin1(name);
        // Overwrites what the context brought; a column missing from the row leaves the parameter
        // empty.
        used->Put(column, ColumnOf(current, column) ? current->GetDataN(column) : Variant());
      }
    }
    ShowDialog("TdlgTransTransferComplex", used);
  }

  void TransferWdExecute(TRvsParams* params) {
    TExecuteRequest request;
    request.Transaction = QStringLiteral("WD_TRANSFER");
    request.Params = params;
    // DEALNO only fills the prompt: with 1234 the English text reads "withdraw transfer order
    // #1234". Without parameters the number is blank.
    const QString dealNo = params ? ParamText(*params, QStringLiteral("DEALNO")) : QString();
    request.Confirmation =
        Format(KeyText(u"ConfirmTransferWd", "withdraw transfer order #%s"), dealNo);
    fForm.ExecuteRequest(request);
  }

  void TransferCopyPrepare(TRvsParams* params) {
    if (!params)
      return;
    // Either table may be missing; the search then does without it.
    TRvsTable* trades = Table("TRADES");
    TransferCopyParams(*params, Table("SECTRANSFERS"), trades ? trades->DefaultView() : nullptr);
  }

  void TransferInfoExecute() {
    // Window, row and viewer are checked again here, since they may have changed since the last
    // update.
    const TActiveWindow window = Window();
    if (window.Browser && window.Browser->GetCurrent() && InfoViewer())
      InfoViewer()(window.Browser->GetCurrent());
  }

  TfmMain& fForm;

 private:
  TActiveWindowSource fSource;
};

} // namespace

void AddTransferActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                               TActiveWindowSource source) {
  // Each closure holds a copy of this pointer, so the object lives as long as any of the handlers.
  auto actions = std::make_shared<TTransferActions>(form, std::move(source));
  using TContext = const InterfacePtr<IRvsContext>&;
  handlers.Update.insert(QStringLiteral("TransferUpdate"), [actions](TBasicAction* sender) {
    Enable(sender, TransferEnabled(actions->Facts()));
  });
  handlers.Update.insert(QStringLiteral("TransferWdUpdate"), [actions](TBasicAction* sender) {
    Enable(sender, TransferWdEnabled(actions->Facts()));
  });
  handlers.Update.insert(QStringLiteral("TransferCopyUpdate"), [actions](TBasicAction* sender) {
    Enable(sender, TransferCopyEnabled(actions->Facts()));
  });
  handlers.Update.insert(QStringLiteral("TransferInfoUpdate"), [actions](TBasicAction* sender) {
    Enable(sender, TransferInfoEnabled(actions->Facts(), bool(InfoViewer())));
  });
  handlers.Execute.insert(QStringLiteral("TransferExecute"),
                          [actions](TBasicAction*, TContext context) {
                            actions->ShowDialog("TdlgTransTransfer", ParamsOf(context));
                          });
  handlers.Execute.insert(QStringLiteral("TransferComplexExecute"),
                          [actions](TBasicAction*, TContext context) {
                            actions->TransferComplexExecute(ParamsOf(context));
                          });
  handlers.Execute.insert(QStringLiteral("TransferWdExecute"),
                          [actions](TBasicAction*, TContext context) {
                            actions->TransferWdExecute(ParamsOf(context));
                          });
  handlers.Execute.insert(
      QStringLiteral("TransferCopyExecute"), [actions](TBasicAction*, TContext context) {
        TRvsParams* params = ParamsOf(context);
        // Decided when the command runs, from the parameters as they are by then. Without
        // parameters the plain dialog opens.
        const bool member = params && TransferToOtherMember(*params, actions->SessionFirm());
        actions->ShowDialog(member ? "TdlgTransTransferComplex" : "TdlgTransTransfer", params);
      });
  handlers.Execute.insert(QStringLiteral("RiskTransferExecute"),
                          [actions](TBasicAction*, TContext context) {
                            actions->ShowDialog("TdlgTransRiskTransfer", ParamsOf(context));
                          });
  handlers.Execute.insert(QStringLiteral("TransferInfoExecute"),
                          [actions](TBasicAction*, TContext) { actions->TransferInfoExecute(); });
  // The dialogs the commands open: without them registered the commands are disabled. A copy
  // to another member opens the complex transfer's dialog, else the plain one.
  for (const auto& [name, dialog] :
       {std::pair{"TransferExecute", "TdlgTransTransfer"},
        std::pair{"TransferComplexExecute", "TdlgTransTransferComplex"},
        std::pair{"TransferCopyExecute", "TdlgTransTransfer"},
        std::pair{"RiskTransferExecute", "TdlgTransRiskTransfer"}}) {
    // The init-capture copies the pointer to the literal, which outlives the loop; the loop
    // variable itself would not.
    handlers.Dialogs.insert(QString::fromLatin1(name),
                            [text = dialog](TBasicAction*) { return QString::fromLatin1(text); });
  }
  // Changes the context's parameters in place rather than returning new ones.
  handlers.Prepare.insert(QStringLiteral("TransferCopyPrepare"),
                          [actions](TRvsContextAction*, TContext context) {
                            actions->TransferCopyPrepare(ParamsOf(context));
                          });
  // Executed transfers come with the transfer orders.
  handlers.Prepare.insert(QStringLiteral("TransferOrdersPrepare"),
                          [actions](TRvsContextAction*, TContext) {
                            // This is the form's own list, so the addition stays. The check, which
                            // ignores case, keeps TRADES from being listed twice.
                            // TransferCopyPrepare later searches that table for the counterpart.
                            QStringList& pending = actions->fForm.PendingTables();
                            if (!pending.contains(QStringLiteral("TRADES"), Qt::CaseInsensitive))
                              pending << QStringLiteral("TRADES");
                          });
}
