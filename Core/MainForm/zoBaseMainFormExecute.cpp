// Transaction requests of the main window: confirmed and sent without a dialog, or through
// the transaction dialog registered under the transaction's name. The main window is also the
// host of the table actions: it fills their contexts from the active window and runs them.

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormJobs.h"
#include "Core/MainForm/zoBaseMainFormMacros.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

// Without a completion of the caller's, JobFailed takes its place and the job is flagged silent.
void TfmBaseMain::ExecuteNoUI(const QString& transName, const TRvsParams* params,
                              const TTarvoJobDoneEvent& onDone, int64_t tag) {
  TTarvoJobFlags flags = 0;
  TTarvoJobDoneEvent done = onDone;
  if (!done) {
    done = TTarvoJobDoneEvent(this, &TfmBaseMain::JobFailed);
    flags = JobFlag(mjfSilent);
  }
  fUlso->Execute(transName, params, done, tag, flags);
}

void TfmBaseMain::JobFailed(TTarvoJob* job) {
  if (!job || job->Success() || job->Silent())
    return;
  fJobs->ShowJobError(job);
}

// False only when the user declines the confirmation. True means that the transaction was handed
// over or its dialog shown, not that it succeeded. Throws when the class found under the
// transaction's name is not a transaction dialog.
bool TfmBaseMain::ExecuteRequest(const TExecuteRequest& request) {
  if (!request.Options.Contains(eoDialog)) {
    // An empty confirmation text sends the request without asking, whatever the other confirmation
    // options say.
    if (!request.Confirmation.isEmpty()) {
      const TRvsParams empty;
      const TRvsParams& params = request.Params ? *request.Params : empty;
      // eoHideParams only withholds the parameter list from the question; the placeholders in its
      // text are still filled from the parameters.
      const TRvsParams* shown = request.Options.Contains(eoHideParams) ? nullptr : &params;
      if (!fUi.ConfirmTransaction(
              FillPlaceholders(request.Confirmation, params), request.Transaction, shown,
              request.Options.Contains(eoForceConfirm), request.Options.Contains(eoDoubleConfirm),
              request.ConfirmationDetail))
        return false;
    }
    ExecuteNoUI(request.Transaction, request.Params, request.OnDone, request.UserRef);
    return true;
  }

  // Three lookups in turn: the name with the current market's suffix, the plain name, then
  // FindClass. The cast afterwards refuses a registered class of another kind.
  std::shared_ptr<TRegisteredClass> found = FindDialogClass(request.Transaction);
  if (!found)
    found = FindClass(request.Transaction);
  auto dialog = std::dynamic_pointer_cast<TTransactionDialogClass>(found);
  if (!dialog)
    throw Exception(Format(QStringLiteral("Transaction dialog class is not supported (%s)"),
                           found->ClassName()));
  const TRvsParams empty;
  // The dialog's result is dropped, and the request's OnDone and UserRef are not passed to it. The
  // confirmation text goes where ShowTransactionDialog passes its caption.
  dialog->Show(request.Store ? request.Store : fStore.get(),
               request.Params ? *request.Params : empty, request.Confirmation);
  return true;
}

// Unlike ExecuteRequest, this does not throw for a missing class: an empty name, an unregistered
// one and a class of another kind all end in the same error message and mrCancel, so the caller
// sees them as a cancelled dialog.
int TfmBaseMain::ShowTransactionDialog(const QString& dialogClass, const TRvsParams* params,
                                       const QString& caption) {
  std::shared_ptr<TTransactionDialogClass> dialog;
  if (!dialogClass.isEmpty())
    dialog = std::dynamic_pointer_cast<TTransactionDialogClass>(FindDialogClass(dialogClass));
  if (!dialog) {
    fUi.ShowError(Translator().Translate(u"Consts", u"NoSuitableBoards",
                                         QStringLiteral("No suitable boards")));
    return mrCancel;
  }
  const TRvsParams empty;
  return dialog->Show(fStore.get(), params ? *params : empty, caption);
}

void TfmBaseMain::EnableMarketDialogs() {
  const TRvsMarketType market = CurrentMarket();
  // The loop runs over a copy of the list, so a dialog that opens or closes in response does not
  // disturb the iteration.
  for (IOpenTransactionDialog* dialog : std::vector(OpenTransactionDialogs()))
    dialog->SetDialogEnabled(dialog->DialogMarket() == mktAnything ||
                             dialog->DialogMarket() == market);
}

// Null when neither name is registered. With fewer than two supported markets the suffixed name is
// not tried at all.
std::shared_ptr<TRegisteredClass> TfmBaseMain::FindDialogClass(const QString& transaction) const {
  // With several markets a dialog of the current market's own goes first: the market of the
  // active sheet, where the request's parameters come from.
  std::shared_ptr<TRegisteredClass> found;
  if (SupportedMarketCount() >= 2)
    found = GetClass(transaction + MarketSuffix(CurrentMarket()));
  return found ? found : GetClass(transaction);
}

// The active sheet's market wins; without a window manager or an active sheet the environment's
// market is used.
TRvsMarketType TfmBaseMain::CurrentMarket() const {
  const TZOBoard* board = fMDIManager ? fMDIManager->ActiveBoard() : nullptr;
  return board ? board->Market() : fEnvironment.Market;
}

// Fills the context in two steps: the active window writes its values first, then MergeContext
// works on the result with the global parameters and the macros. The second step runs even when no
// window contributed. A context without parameters is left as it is.
void TfmBaseMain::PrepareContext(const InterfacePtr<IRvsContext>& context) {
  TRvsParams* params = context ? context->GetParams() : nullptr;
  if (!params)
    return;
  // While a desktop loads or closes the active window is no choice of the user's.
  if (fMDIManager && fMDIManager->Status() == mdiRegular)
    if (TBaseChild* child = fMDIManager->ActiveChild())
      if (IRvsDisplay* display = child->DisplayInterface())
        display->FillParams(params);
  TParamMacroContext macros;
  macros.FirmFilter = fFirmFilter ? fFirmFilter->Param() : nullptr;
  // The merge is told about a loading desktop because the window's values were left out above in
  // that state.
  macros.LoadingDesktop = fMDIManager && fMDIManager->Status() == mdiLoading;
  macros.ResolveCustomMacro = [this](TRvsParam* param) { return ResolveCustomMacro(param); };
  ::MergeContext(*params, context->GetMarket(), CurrentMarket(), *fGlobalParams, macros);
}

// Display contexts open a window; execute contexts become a transaction request. A context that is
// neither raises an exception, while a null one is ignored.
void TfmBaseMain::ExecuteContext(const InterfacePtr<IRvsContext>& context) {
  if (!context)
    return;
  if (dynamic_cast<IRvsDisplayContext*>(context.get())) {
    OpenContextWindow(context);
    return;
  }
  const auto* execute = dynamic_cast<IRvsExecuteContext*>(context.get());
  if (!execute)
    throw Exception(QStringLiteral("Context type unknown! It`s time to implement"));
  TExecuteRequest request;
  request.Options = execute->GetOptions();
  request.Params = execute->GetParams();
  request.Confirmation = execute->GetConfirmation();
  request.Transaction = execute->GetTransaction();
  request.Store = execute->GetStore();
  // A context's completion has another signature than a job's, so it waits in fContextCompletions
  // under a fresh reference until ContextJobDone finds it by the job's UserRef.
  if (TExecuteDoneEvent done = execute->GetOnExecuted()) {
    // The job carries the reference back to its completion.
    const int64_t ref = ++fNextContextRef;
    request.OnDone = TTarvoJobDoneEvent(this, &TfmBaseMain::ContextJobDone);
    request.UserRef = ref;
    // Stored before the request is sent, so that a job finishing during the call already finds its
    // completion.
    fContextCompletions.emplace(ref, std::move(done));
    bool sent = false;
    try {
      sent = ExecuteRequest(request);
    } catch (...) {
      fContextCompletions.erase(ref);
      throw;
    }
    // No job will bring this reference back when the user declined or a dialog took the request
    // over, so the entry would stay in the map for good. Erasing a reference that is already gone
    // does nothing.
    if (!sent || request.Options.Contains(eoDialog))
      fContextCompletions.erase(ref);
    return;
  }
  ExecuteRequest(request);
}

// A reference that is no longer in the map is ignored, so a completion runs at most once.
void TfmBaseMain::ContextJobDone(TTarvoJob* job) {
  if (!job)
    return;
  const auto found = fContextCompletions.find(job->UserRef());
  if (found == fContextCompletions.end())
    return;
  // Taken out of the map before the call: the completion may execute another context, which adds
  // to the same map, and an exception from it leaves no stale entry behind.
  const TExecuteDoneEvent done = std::move(found->second);
  fContextCompletions.erase(found);
  done(this, job);
}

// The context's interface picks the kind of window, and the kind's factory together with the
// context's code picks the class. A context of no listed kind, a kind without a factory and a
// missing window manager all end quietly, with no window.
void TfmBaseMain::OpenContextWindow(const InterfacePtr<IRvsContext>& context) {
  IRvsContext* target = context.get();
  QString kind;
  if (dynamic_cast<IRvsBrowseContext*>(target))
    kind = QStringLiteral("Table");
  else if (dynamic_cast<IRvsChartContext*>(target))
    kind = QStringLiteral("Chart");
  else if (dynamic_cast<IRvsWebViewContext*>(target))
    kind = QStringLiteral("WebView");
  else
    return;
  const TBaseChildClass* factory = GetChildFactory(kind);
  if (!factory || !fMDIManager)
    return;
  const TBaseChildClass& childClass = GetChildClass(*factory, target->GetCode());
  // AppendChild may give no window; only one that was made is displayed.
  if (TBaseChild* child = fMDIManager->AppendChild(&childClass, context, TXmlNode(), false))
    child->Display();
}
