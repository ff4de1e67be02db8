// Transaction requests of the main window: confirmed and sent without a dialog, or through
// the transaction dialog registered under the transaction's name.

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/zoBaseMainForm.h"
#include "Core/zoBaseMainFormJobs.h"
#include "Core/zoBaseMainFormMacros.h"
#include "Core/zoTarvoJobs.h"
#include "Core/zoTransactionDialogClass.h"
#include "Core/zoUlso.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

// A caller's own handler is passed on with no flags. Without one, JobFailed becomes the handler
// and the job is flagged silent.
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

// Ignores a null job, a success and a silent job; other failures go to the job monitor for
// display.
void TfmBaseMain::JobFailed(TTarvoJob* job) {
  if (!job || job->Success() || job->Silent())
    return;
  fJobs->ShowJobError(job);
}

// False only when the user declines the confirmation. True means the request was handed over, not
// that the transaction succeeded. An empty confirmation text sends without asking.
bool TfmBaseMain::ExecuteRequest(const TExecuteRequest& request) {
  if (!request.Options.Contains(eoDialog)) {
    if (!request.Confirmation.isEmpty()) {
      const TRvsParams empty;
      const TRvsParams& params = request.Params ? *request.Params : empty;
      // Hiding the parameters only withholds the list; the placeholders in the text are still
      // filled from them.
      const TRvsParams* shown = request.Options.Contains(eoHideParams) ? nullptr : &params;
      if (!fUi.ConfirmTransaction(
              FillPlaceholders(request.Confirmation, params), request.Transaction, shown,
              request.Options.Contains(eoForceConfirm), request.Options.Contains(eoDoubleConfirm),
              request.ConfirmationDetail))
        return false;
    }
    ExecuteNoUI(request.Transaction, request.Params, request.OnDone);
    return true;
  }

  // With several markets a dialog of the current market's own goes first.
  std::shared_ptr<TRegisteredClass> found;
  // With one supported market the suffixed name is not tried. With two or more, a missing suffixed
  // class falls back to the plain transaction name.
  if (SupportedMarketCount() >= 2)
    found = GetClass(request.Transaction + MarketSuffix(fEnvironment.Market));
  if (!found)
    found = FindClass(request.Transaction);
  // A class registered under the name but of another kind gives null here and is refused with its
  // class name.
  auto dialog = std::dynamic_pointer_cast<TTransactionDialogClass>(found);
  if (!dialog)
    throw Exception(Format(QStringLiteral("Transaction dialog class is not supported (%s)"),
                           found->ClassName()));
  // Stands in for missing parameters, since a reference is passed; a request without a store uses
  // the session's.
  const TRvsParams empty;
  dialog->Show(request.Store ? request.Store : fStore.get(),
               request.Params ? *request.Params : empty, request.Confirmation);
  return true;
}
