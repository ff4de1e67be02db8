/*
 * Gives transaction elements their session data: own firm, markets, administrator role, settings
 * profile, tables and trimmed row text. The functions that take a dialog reach the session through
 * its manager or store, and accept a null dialog by returning an empty, zero or null result or by
 * doing nothing. IncludeInBoardValueList is the one that changes data, and it needs a valid frame
 * with a dialog.
 */
#include "Repository/TransElem/zoTransElemSession.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

QString TransElemOwnFirm(const TdlgBaseKQ* dialog) {
  IUlsoManager* manager = dialog ? dialog->Manager() : nullptr;
  // A manager with this interface has the last word: even an empty firm from it is returned
  // without trying the second branch.
  if (auto* session = dynamic_cast<ITransElemSession*>(manager))
    return session->OwnFirmID();
  if (auto* ulso = dynamic_cast<TUlsoManager*>(manager); ulso && ulso->Principal())
    return ulso->FirmID().trimmed();
  return {};
}

TRvsMarketTypes TransElemMarkets(const TdlgBaseKQ* dialog) {
  IUlsoManager* manager = dialog ? dialog->Manager() : nullptr;
  if (auto* session = dynamic_cast<ITransElemSession*>(manager))
    return session->MarketTypes();
  // Same order of sources as in TransElemOwnFirm; without a principal the result is 0, no market.
  if (auto* ulso = dynamic_cast<TUlsoManager*>(manager); ulso && ulso->Principal())
    return ulso->MarketType();
  return 0;
}

bool TransElemIsAdministrator() {
  TfmBaseMain* main = TfmBaseMain::MainForm();
  if (!main)
    return false;
  try {
    return main->IsAdministrator();
  } catch (const Exception&) {
    return false; // no role yet: nobody is an administrator
  }
}

const TKQProfile* TransElemProfile() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  // Also null when the installed profile is of another type, so callers must test the result.
  return settings ? dynamic_cast<const TKQProfile*>(settings->Profile()) : nullptr;
}

void TTransElemJobSink::Done(TTarvoJob* job) {
  TdlgBaseTransaction::Guarded([this, job] {
    // A sink without a handler is allowed; the finished job is then ignored.
    if (fDone)
      fDone(job);
  });
}

TTarvoJobDoneEvent TTransElemJobSink::Event() {
  // The event is bound to this very object, so keep the sink alive while a job may still report to
  // it.
  return TTarvoJobDoneEvent(this, &TTransElemJobSink::Done);
}

void LoadSessionTable(const TdlgBaseKQ* dialog, const QString& name, const TRvsParams* params,
                      bool complete, TTransElemJobSink* sink) {
  IUlsoManager* manager = dialog ? dialog->Manager() : nullptr;
  // Nothing is loaded and the sink is not called in this case, so a caller must not count on Done.
  if (!manager)
    return;
  manager->LoadTable(name, params, complete, sink ? sink->Event() : TTarvoJobDoneEvent(), tltLoad,
                     0);
}

TRvsTable* StoreTable(const TdlgBaseKQ* dialog, const QString& name) {
  TRvsStore* store = dialog ? dialog->Store() : nullptr;
  return store ? store->FindTable(name) : nullptr;
}

TRvsColumn* FindColumn(TRvsTable* table, const QString& name) {
  return table ? table->Columns()->FindColumn(name) : nullptr;
}

QString RowText(TRvsRecord* row, const QString& name) {
  if (!row || !row->Table())
    return {};
  // An unknown column arrives as null in the other overload and yields empty text, so callers
  // cannot tell it from a null or blank value.
  return RowText(row, row->Table()->Columns()->FindColumn(name));
}

QString RowText(TRvsRecord* row, TRvsColumn* column) {
  if (!row || !column || row->GetIsNullC(column))
    return {};
  return VarToStr(row->GetDataC(column)).trimmed();
}

bool IncludeInBoardValueList(TfrmBaseTransElem* frame, const QString& value, bool known) {
  TdlgBaseKQ* dialog = frame->Dialog();
  // True is returned only when the value was really added; false covers both "not possible" and
  // "already there".
  if (dialog->CurrentBoard().isEmpty() || !dialog->ValueSetsUsed() || !frame->ValueSet)
    return false;
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  // Only datasets that are present and read-only block the change; without a settings manager the
  // check is passed.
  if (settings && settings->Datasets() && settings->Datasets()->ReadOnly())
    return false;
  TValueList* list = frame->ValueSet->GetList(dialog->CurrentBoard());
  // The list belongs to the current board alone. A known value missing from it is added and gives
  // true; the same call repeated finds it and gives false.
  if (!list || list->Contains(value) || !known)
    return false;
  list->Include(value);
  // Reached only after a real addition, so refused or repeated values do not mark the set as
  // modified.
  frame->ValueSet->SetModified();
  return true;
}
