/*
 * Connects named actions of the main window to the commands on tables, trading times, schedules,
 * validation rules, packets, export and clipboard. Bind fills the handler maps; an update handler
 * takes a fresh snapshot, passes it to a rule function and applies the resulting visibility and
 * enabling, while most execute handlers pass the services and the active browser to a command
 * function. The handlers share the services, the cached action codes, the exporter and the packet
 * state through one object. That object must be owned by a shared_ptr before Bind runs, because
 * Bind calls shared_from_this.
 */
#include "Core/MainForm/zoBaseMainFormTableCommands.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormJobs.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

namespace {

// Holds a weak reference, so publishing the commands here does not keep them alive after their
// last owner is gone.
std::weak_ptr<TMainFormTableCommands>& Current() {
  static std::weak_ptr<TMainFormTableCommands> current;
  return current;
}

// A sender that is null or not a TCustomAction is left as it is, since the cast then yields null.
void Apply(TBasicAction* sender, const TTableCommandView& view) {
  if (auto* action = dynamic_cast<TCustomAction*>(sender)) {
    action->SetVisible(view.Visible);
    action->SetEnabled(view.Enabled);
  }
}

// A null sender gives an empty name, which matches none of the action names the handlers compare
// it with.
QString NameOf(const TBasicAction* sender) {
  const auto* component = dynamic_cast<const TComponent*>(sender);
  return component ? component->Name() : QString();
}

// The parameters of a context action, or `fallback` for a plain one.
TRvsParams& ParamsOf(TBasicAction* sender, const InterfacePtr<IRvsContext>& context,
                     TRvsParams& fallback) {
  // The context's parameters take precedence over the action's own. The result is a reference, so
  // a command that changes it changes the set held by the context or the action.
  if (context && context->GetParams())
    return *context->GetParams();
  if (auto* action = dynamic_cast<TRvsContextAction*>(sender); action && action->Params())
    return *action->Params();
  // The fallback is returned by reference too, so the caller's object has to outlive every use of
  // the result.
  return fallback;
}

// Only a TRvsExecuteAction carries a confirmation text; a null sender or another kind of action
// gives an empty string.
QString ConfirmationOf(TBasicAction* sender) {
  const auto* action = dynamic_cast<const TRvsExecuteAction*>(sender);
  return action ? action->Confirmation() : QString();
}

} // namespace

// Null once no owner is left. The shared_ptr from lock() ends with this statement, so the returned
// pointer does not extend the object's life and is valid only while another owner holds it.
TMainFormTableCommands* MainFormTableCommands() {
  return Current().lock().get();
}

// The shared_ptr made here is what lets Bind call shared_from_this later. A second call replaces
// the published object, and MainFormTableCommands then returns the newer one.
std::shared_ptr<TMainFormTableCommands> MakeMainFormTableCommands(TfmBaseMain& form) {
  auto commands = std::make_shared<TMainFormTableCommands>(form);
  Current() = commands;
  return commands;
}

TMainFormTableCommands::TMainFormTableCommands(TfmBaseMain& form) : fForm(form) {}

TMainFormTableCommands::~TMainFormTableCommands() = default;

// A missing catalogue and an unknown action both give an empty code.
QString TMainFormTableCommands::ActionCode(const QString& name) const {
  const TBaseMainFormActions* catalogue = fForm.ActionCatalogue();
  const TRvsContextAction* action = catalogue ? catalogue->FindContextAction(name) : nullptr;
  return action ? action->Code() : QString();
}

TTableCommandSnapshot TMainFormTableCommands::Snapshot() const {
  TTableCommandSnapshot s;
  const void* catalogue = fForm.ActionCatalogue();
  // The codes are cached because update handlers ask for a snapshot on each call. The catalogue's
  // address is the key: another catalogue causes a new lookup, and with none the codes are read
  // again every time and come out empty.
  if (fCodes.Catalogue != catalogue || !catalogue) {
    fCodes.Catalogue = catalogue;
    fCodes.TradeTime = ActionCode(QStringLiteral("TradeTime"));
    fCodes.Schedule = ActionCode(QStringLiteral("Schedule"));
    fCodes.ValidationView = ActionCode(QStringLiteral("ValidationView"));
  }
  // The codes are copied before the services are tested, so even the early return below delivers
  // them.
  s.TradeTimeCode = fCodes.TradeTime;
  s.ScheduleCode = fCodes.Schedule;
  s.ValidationViewCode = fCodes.ValidationView;
  // Without the window layer's services no browser is looked at: the commands that need one
  // stay disabled.
  if (!fServices)
    return s;
  const IRvsBrowser* browser = fForm.GetActiveBrowser();
  // Called with a null browser as well when none is active, so TakeBrowserSnapshot has to accept
  // null. The service in the next statement is asked only about a real browser.
  TakeBrowserSnapshot(browser, s);
  s.SingleLocalSecurity = browser && fServices->SingleLocalSecurity(browser);
  s.EventsNeedConfirmation = fServices->EventsNeedConfirmation();
  s.ValidationReadOnly = fServices->ValidationReadOnly();
  return s;
}

// Connection state, initialisation state and offline mode come from the form alone and are filled
// in before the services are tested.
TMainCommandSnapshot TMainFormTableCommands::ExportSnapshot() const {
  TMainCommandSnapshot s;
  s.State = fForm.ConnectionState();
  s.InitState = fForm.InitState();
  s.OfflineMode = fForm.OfflineMode();
  // Without the window layer's services no display is looked at: nothing to export.
  if (!fServices)
    return s;
  const IRvsBrowser* browser = fForm.GetActiveBrowser();
  s.DisplayIsBrowser = browser != nullptr;
  // An active browser counts as an active display by itself; the services are asked only when
  // there is none, which covers displays such as charts.
  s.DisplayActive = browser || fServices->DisplayActive();
  // View and current record are reported separately, so a rule can tell an open table without a
  // selected record from a browser with no data set.
  s.BrowserHasView = browser && browser->GetDataSet();
  s.BrowserHasRecord = browser && browser->GetCurrent();
  return s;
}

// Gives null when the catalogue, its ExportDialog entry or the services are missing; callers must
// test for that. The pointer stays owned by fExport and is invalid once the exporter is replaced.
TTableExport* TMainFormTableCommands::Export() {
  const TBaseMainFormActions* catalogue = fForm.ActionCatalogue();
  const TMainFormSaveDialog* dialog =
      catalogue ? catalogue->FindSaveDialog(QStringLiteral("ExportDialog")) : nullptr;
  if (!dialog || !fServices)
    return nullptr;
  // The exporter is constructed from the services, so one made for an earlier services object is
  // discarded and built again. Otherwise the same exporter serves successive exports.
  if (!fExport || fExportServices != fServices) {
    fExport = std::make_unique<TTableExport>(*fServices, *dialog);
    fExportServices = fServices;
  }
  return fExport.get();
}

namespace {

// One view for the whole program, empty until SetTransactionDetailsView installs one.
TTransactionDetailsView& DetailsView() {
  static TTransactionDetailsView view;
  return view;
}

void ShowDetailsMessage(const TTransactionDetails& details) {
  QStringList lines;
  if (details.Params)
    for (int i = 0; i < details.Params->Count(); ++i) {
      const TRvsParam* param = details.Params->Items(i);
      // Each parameter becomes a line such as PRICE = 10. A name that IsSecretParamName recognises
      // keeps its line, but its value is replaced by four asterisks before it reaches the dialog.
      lines << param->Name() + QStringLiteral(" = ") +
                   (IsSecretParamName(param->Name()) ? QStringLiteral("****")
                                                     : VarToStr(param->Value()));
    }
  // The empty string puts a blank line between the parameters and the message.
  if (!details.Message.isEmpty())
    lines << QString() << details.Message;
  ShowTaskDialog(nullptr, details.Transaction, details.Status == 0 ? zoError : zoInformation,
                 {mrOk}, 0, mrNone, nullptr, lines.join(u'\n'));
}

} // namespace

// Hands back the previous view, so a caller can restore it later. Installing an empty one brings
// back the plain message dialog.
TTransactionDetailsView SetTransactionDetailsView(TTransactionDetailsView view) {
  return std::exchange(DetailsView(), std::move(view));
}

void ShowTransactionDetails(TRvsRecord* row) {
  if (!row)
    return;
  // These parameters live on the stack and details only points to them, so a view must copy what
  // it needs before it returns.
  TRvsParams params;
  const Variant text = row->GetDataN(QStringLiteral("PARAMS"));
  // The row stores its parameters as XML text. An empty or null field skips the parsing and leaves
  // an empty set, and the details are still shown.
  if (!VarIsEmptyOrNull(text)) {
    TXmlParams stored;
    ParamsFromXml(VarToStr(text), stored);
    for (const TXmlParam& param : stored.Items)
      params.Add(param.Name, param.Value)->SetVisible(param.Visible);
  }
  TTransactionDetails details;
  details.Transaction = VarToStr(row->GetDataN(QStringLiteral("TRANSACTION"))).trimmed();
  details.Params = &params;
  const Variant time = row->GetDataN(QStringLiteral("TIME"));
  details.Time = VarIsEmptyOrNull(time) ? TDateTime() : TDateTime(time.AsDouble());
  const QString status = VarToStr(row->GetDataN(QStringLiteral("STATUS"))).trimmed();
  // Trimming comes first, so a padded N still counts. N becomes 0, Y becomes 1, and anything else,
  // a blank field included, becomes 2; ShowDetailsMessage uses the error icon for 0 only.
  details.Status = status == u"N" ? 0 : status == u"Y" ? 1 : 2;
  details.Message = VarToStr(row->GetDataN(QStringLiteral("MESSAGE")));
  if (DetailsView())
    DetailsView()(details);
  else
    ShowDetailsMessage(details);
}

// Registers each handler under the name by which the actions refer to it. The lambdas capture this
// for member access and keep for ownership, so dropping keep would let a handler run on a
// destroyed object.
void TMainFormTableCommands::Bind(TMainFormHandlers& handlers) {
  // Every handler keeps the commands alive: the table outlives this call.
  const std::shared_ptr<TMainFormTableCommands> keep = shared_from_this();
  handlers.Update.insert(
      QStringLiteral("ViewTransParamsUpdate"), [this, keep](TBasicAction* sender) {
        TMainCommandSnapshot s;
        // Without services the browser counts as absent, and the rule then sees no current record.
        const IRvsBrowser* browser = fServices ? fForm.GetActiveBrowser() : nullptr;
        s.BrowserHasRecord = browser && browser->GetCurrent();
        TTableCommandSnapshot table;
        TakeBrowserSnapshot(browser, table);
        s.BrowserCode = table.BrowserCode;
        s.TransLogCode = ActionCode(QStringLiteral("TransLog"));
        const TActionView view = ViewTransParamsUpdate(s);
        // This rule returns a TActionView, so its two flags are copied into the type that Apply
        // takes.
        Apply(sender, TTableCommandView{view.Visible, view.Enabled});
      });
  handlers.Execute.insert(QStringLiteral("ViewTransParamsExecute"),
                          [this, keep](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            const IRvsBrowser* browser =
                                fServices ? fForm.GetActiveBrowser() : nullptr;
                            ShowTransactionDetails(browser ? browser->GetCurrent() : nullptr);
                          });
  // Turns a plain rule function into an update handler. The snapshot is taken when the handler
  // runs, not when it is bound, so the rule sees the state of that moment.
  const auto rule = [this, keep](TTableCommandView (*predicate)(const TTableCommandSnapshot&)) {
    return [this, keep, predicate](TBasicAction* sender) { Apply(sender, predicate(Snapshot())); };
  };
  handlers.Update.insert(QStringLiteral("AdminTimeSetUpdate"), rule(AdminTimeSetRule));
  handlers.Update.insert(QStringLiteral("AdminSecOperationUpdate"), rule(AdminSecOperationRule));
  handlers.Update.insert(QStringLiteral("AdminTimeEditUpdate"), rule(AdminTimeEditRule));
  handlers.Update.insert(QStringLiteral("AdminTimeConfirmUpdate"), rule(AdminTimeConfirmRule));
  handlers.Update.insert(QStringLiteral("AdminTimeResetUpdate"), rule(AdminTimeResetRule));
  handlers.Update.insert(QStringLiteral("AdminTimeChangeTimeUpdate"),
                         rule(AdminTimeChangeTimeRule));
  handlers.Update.insert(QStringLiteral("ValidationSetupUpdate"), rule(ValidationSetupRule));
  handlers.Update.insert(QStringLiteral("ValidationEditUpdate"), rule(ValidationEditRule));
  handlers.Update.insert(QStringLiteral("ValidationDeleteUpdate"), rule(ValidationDeleteRule));
  handlers.Update.insert(QStringLiteral("ValidationDeleteAllUpdate"),
                         rule(ValidationDeleteAllRule));
  // The flag passed to the rule is true only for the action named ScheduleAppend, so this handler
  // can serve other schedule actions as well.
  handlers.Update.insert(
      QStringLiteral("ScheduleModifyUpdate"), [this, keep](TBasicAction* sender) {
        Apply(sender, ScheduleModifyRule(Snapshot(), NameOf(sender) == u"ScheduleAppend"));
      });
  // Does the same for rules that work on the export snapshot, converting their result for Apply.
  const auto exportRule = [this, keep](TActionView (*rule)(const TMainCommandSnapshot&)) {
    return [this, keep, rule](TBasicAction* sender) {
      const TActionView view = rule(ExportSnapshot());
      Apply(sender, TTableCommandView{view.Visible, view.Enabled});
    };
  };
  handlers.Update.insert(QStringLiteral("ExportToFileUpdate"), exportRule(ExportToFileUpdate));
  handlers.Update.insert(QStringLiteral("CopyObjectUpdate"), exportRule(CopyObjectUpdate));
  handlers.Update.insert(QStringLiteral("CopyCellUpdate"), exportRule(CopyCellUpdate));

  handlers.GetText.insert(
      QStringLiteral("TradeTimeGetText"),
      [this, keep](void*, TRvsGridColumn* column, TRvsRecord* row, QString& text) {
        // The incoming text is also passed as the last argument. Without services or a column it
        // stays as the grid supplied it.
        if (fServices && column)
          text = TradeTimeCellText(column->Binding(), row, fServices->SystemTime(),
                                   fServices->ExportSettings().LongTimeFormat, text);
      });

  // An unconfirmed event's time cell takes the colours of the entry "Confirm".
  handlers.Format.insert(QStringLiteral("TradeTimeFormat"), [](void* source,
                                                               TTarvoCustomStyles& styles,
                                                               ICanvas& canvas, TRect&, TPoint cell,
                                                               TTarvoDrawStates) {
    // The source arrives as an untyped pointer and the static_cast checks nothing, so this format
    // may only be used where a TRvsGridPainter is passed. The grid's own type is then checked by
    // the dynamic_cast.
    auto* painter = static_cast<TRvsGridPainter*>(source);
    auto* grid = painter ? dynamic_cast<TCustomRvsGrid*>(&painter->Grid()) : nullptr;
    TRvsGridColumn* column = grid ? grid->ColumnByCell(cell.X) : nullptr;
    if (!column)
      return;
    const QString style = TradeTimeCellStyle(column->Binding(), grid->RecordOf(cell.Y));
    // An empty style name means no special colours, so the lookup is skipped; a name without an
    // entry in the styles also leaves the canvas alone.
    const TTarvoCustomColors* colors = style.isEmpty() ? nullptr : styles.Items().Find(style);
    if (!colors)
      return;
    // A resolved colour of 0 stands for not set: the brush, and likewise the font below, keeps the
    // colour it already has.
    if (colors->ResolvedBackColor() != 0)
      canvas.SetBrushColor(colors->ResolvedBackColor());
    if (colors->ResolvedForeColor() != 0)
      canvas.SetFontColor(colors->ResolvedForeColor());
  });

  // A new or changed schedule record is drawn bold.
  handlers.Format.insert(QStringLiteral("ScheduleFormat"), [](void* source, TTarvoCustomStyles&,
                                                              ICanvas& canvas, TRect&, TPoint cell,
                                                              TTarvoDrawStates) {
    auto* painter = static_cast<TRvsGridPainter*>(source);
    auto* grid = painter ? dynamic_cast<TCustomRvsGrid*>(&painter->Grid()) : nullptr;
    // Bold is only ever switched on here; for other rows the canvas font is left as it was.
    if (grid && ScheduleRowBold(grid->RecordOf(cell.Y)))
      canvas.SetFontBold(true);
  });

  // Preparations of the trading-time transactions.
  handlers.Prepare.insert(
      QStringLiteral("AdminTimeSetPrepare"),
      [this, keep](TRvsContextAction*, const InterfacePtr<IRvsContext>& context) {
        // The context keeps its parameters only when the snapshot reports a single local security;
        // otherwise they are emptied before the transaction uses them.
        if (context && context->GetParams() && !Snapshot().SingleLocalSecurity)
          context->GetParams()->Clear();
      });
  // Shared by the edit, confirm and reset preparations, which are registered in the loop below.
  // PrepareEventTime receives the context's own parameters and can change them in place.
  const auto prepareTime = [this, keep](TRvsContextAction*,
                                        const InterfacePtr<IRvsContext>& context) {
    if (fServices && context && context->GetParams())
      fServices->PrepareEventTime(*context->GetParams());
  };
  for (const char* name :
       {"AdminTimeEditPrepare", "AdminTimeConfirmPrepare", "AdminTimeResetPrepare"})
    handlers.Prepare.insert(QString::fromLatin1(name), prepareTime);
  handlers.Executed.insert(QStringLiteral("AdminTimeEditExecuted"), [this, keep](void*,
                                                                                 void* done) {
    // The context execution hands over the transaction's job as a TTarvoJob*.
    auto* job = static_cast<TTarvoJob*>(done);
    // The cast gives null for a null job and for one that carries no parameters, so the condition
    // below covers both.
    auto* paramed = dynamic_cast<TTarvoParamedJob*>(job);
    if (job && job->Success() && paramed && paramed->Params() && paramed->Params()->Count() > 0) {
      if (fServices) {
        const TBaseMainFormActions* catalogue = fForm.ActionCatalogue();
        // The confirmation text for the dialog comes from the action AdminTimeSet, not from the
        // edit action that has just finished. A missing action gives an empty text.
        TBasicAction* set =
            catalogue ? catalogue->FindAction(QStringLiteral("AdminTimeSet")) : nullptr;
        fServices->ShowTimeSetDialog(*paramed->Params(), ConfirmationOf(set));
      }
    } else if (job && fForm.Jobs()) {
      fForm.Jobs()->ShowJobError(job);
    }
  });

  using TContext = InterfacePtr<IRvsContext>;
  // Wraps a command so that it runs only while services exist, which is why the bodies may
  // dereference fServices untested. The browser is looked up at execution time and may be null, so
  // each body must test it or pass it to a function that accepts null.
  const auto withServices = [this, keep](auto&& body) {
    return [this, keep, body](TBasicAction* sender, const TContext& context) {
      if (fServices)
        body(sender, context, fForm.GetActiveBrowser());
    };
  };
  handlers.Execute.insert(
      QStringLiteral("AdminTimeResetExecute"),
      withServices([this, keep](TBasicAction*, const TContext& context, IRvsBrowser* browser) {
        AdminTimeResetExecute(*fServices, browser, context);
      }));
  handlers.Execute.insert(QStringLiteral("AdminTimeChangeTimeExecute"),
                          withServices([this, keep](TBasicAction* sender, const TContext& context,
                                                    IRvsBrowser* browser) {
                            AdminTimeChangeTimeExecute(*fServices, browser, context,
                                                       QStringLiteral("TIME"),
                                                       ConfirmationOf(sender));
                          }));
  // Appending needs neither a browser nor a current record, unlike the modify and remove commands
  // that follow.
  handlers.Execute.insert(QStringLiteral("ScheduleAppendExecute"),
                          withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser*) {
                            ScheduleAppendExecute(*fServices);
                          }));
  handlers.Execute.insert(
      QStringLiteral("ScheduleModifyExecute"),
      withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser* browser) {
        // Only the browser is tested here; its current record is passed on as it is and may be
        // null.
        if (browser)
          ScheduleModifyExecute(*fServices, browser->GetCurrent());
      }));
  handlers.Execute.insert(
      QStringLiteral("ScheduleRemoveExecute"),
      withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser* browser) {
        if (browser)
          ScheduleRemoveExecute(*fServices, browser->GetCurrent(),
                                fServices->ExportSettings().LongTimeFormat);
      }));
  handlers.Execute.insert(QStringLiteral("ValidationSetupExecute"),
                          withServices([this, keep](TBasicAction* sender, const TContext& context,
                                                    IRvsBrowser* browser) {
                            // Serves as the fallback for ParamsOf and lives until the command
                            // returns.
                            TRvsParams own;
                            ValidationSetupExecute(*fServices, ParamsOf(sender, context, own),
                                                   browser &&
                                                       fServices->ShowsSecuritiesTable(browser));
                          }));
  handlers.Execute.insert(
      QStringLiteral("ValidationDeleteExecute"),
      withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser* browser) {
        DeleteValidationRules(*fServices, browser, true);
      }));
  handlers.Execute.insert(
      QStringLiteral("ValidationDeleteAllExecute"),
      withServices([this, keep](TBasicAction* sender, const TContext&, IRvsBrowser* browser) {
        ValidationDeleteAllExecute(*fServices, browser, ConfirmationOf(sender), NameOf(sender));
      }));
  handlers.Execute.insert(QStringLiteral("OrderPacketExecute"),
                          withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser*) {
                            // The packet state belongs to this object and is shared with the
                            // MakeAPacket handler, so it carries over from one packet command to
                            // the next.
                            OrderPacketExecute(*fServices, fPacketState);
                          }));
  handlers.Execute.insert(
      QStringLiteral("MakeAPacket"),
      withServices(
          [this, keep](TBasicAction* sender, const TContext& context, IRvsBrowser* browser) {
            if (!browser || !browser->GetDataSet())
              return;
            // The view's table name is the starting value. When the browser's context is a browse
            // context with a table, that table's name replaces it.
            QString tableName = browser->GetDataSet()->ViewTable()->Name();
            if (const auto browse = browser->GetContext().As<IRvsBrowseContext>();
                browse && browse->GetTable())
              tableName = browse->GetTable()->Name();
            TRvsParams own;
            // One handler serves several actions: the flag is true for AcceptPacket and false for
            // any other sender name.
            MakeAPacket(*fServices, fPacketState, browser, NameOf(sender) == u"AcceptPacket",
                        ParamsOf(sender, context, own), fForm.MainStore(), tableName);
          }));
  handlers.Execute.insert(
      QStringLiteral("ExportToFileExecute"),
      withServices([this, keep](TBasicAction*, const TContext&, IRvsBrowser* browser) {
        // A browser is exported through the table exporter, and nothing happens if Export() gives
        // null. Without a browser, an active display is exported as a chart.
        if (browser) {
          if (TTableExport* exporter = Export())
            exporter->Execute(fServices->ExportSource(browser), fServices->ExportSettings());
        } else if (fServices->DisplayActive()) {
          fServices->ExportChart();
        }
      }));
  // The current object of the active display: a table's focused cell, a chart's image.
  handlers.Execute.insert(
      QStringLiteral("CopyObjectExecute"), [this, keep](TBasicAction*, const TContext&) {
        // Goes through the desktop's active child instead of the browser, so displays other than
        // tables are reached too. It needs no services, and any missing link in the chain ends the
        // command quietly.
        TMDIManager* desktop = fForm.MDIManager();
        TBaseChild* child = desktop ? desktop->ActiveChild() : nullptr;
        if (IRvsDisplay* display = child ? child->DisplayInterface() : nullptr) {
          // The cursor scope ends with the block, so the hourglass goes away even if copying
          // throws.
          const TScreenCursorScope hourglass;
          display->CopyToClipboard(false);
        }
      });
  handlers.Execute.insert(
      QStringLiteral("FilterActiveExecute"), [this, keep](TBasicAction*, const TContext&) {
        IRvsBrowser* browser = fForm.GetActiveBrowser();
        const auto browse = browser ? browser->GetContext().As<IRvsBrowseContext>() : nullptr;
        // Toggles the filter of the active browser; a context that is not a browse context, or one
        // without a filter, leaves everything unchanged.
        if (TRvsFilter* filter = browse ? browse->GetFilter() : nullptr)
          filter->SetActive(!filter->Active());
      });
  handlers.Execute.insert(QStringLiteral("ExportToClipboardExecute"),
                          withServices([](TBasicAction*, const TContext&, IRvsBrowser* browser) {
                            if (!browser)
                              return;
                            const TScreenCursorScope hourglass;
                            // Passes true, where CopyObjectExecute passes false to copy the
                            // current object alone.
                            browser->CopyToClipboard(true);
                          }));
}
