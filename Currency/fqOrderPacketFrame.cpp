/*
 * Adapts the order packet grid to the currency market, filling in and checking the firm, user and
 * account of its records. SetupGrid caches the table's columns and attaches a view link; the other
 * methods take a null column pointer to mean that the transaction lacks the field. Imported
 * records pass through CheckImportedRecord, while LinkChanged handles rows inserted into the view.
 * Session facts come through a set of callbacks, which MainWindowPacketEnvironment binds to the
 * main window, and a factory registration joins the two.
 */
#include "Currency/fqOrderPacketFrame.h"

#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Currency/fqAccount.h"
#include "Currency/fqMainForm.h"
#include "Currency/zoLiquidationNetting.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

namespace {

const QString kUserFirmId = QStringLiteral("USERFIRMID");
const QString kAccount = QStringLiteral("ACCOUNT");

// A missing column and a null cell both read as an empty string, so callers need no separate test
// for either.
QString Text(TRvsRecord* record, TRvsColumn* column) {
  return column && !record->GetIsNullC(column) ? VarToStr(record->GetDataC(column)).trimmed()
                                               : QString();
}

// Column names are compared without regard to case, here and in RemoveName, so "Account" and
// "ACCOUNT" count as one entry.
void AddOnce(QStringList& list, const QString& name) {
  if (!list.contains(name, Qt::CaseInsensitive))
    list << name;
}

void RemoveName(QStringList& list, const char* name) {
  list.removeIf([name](const QString& item) {
    return item.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  });
}

} // namespace

TOrderPacketEnvironment MainWindowPacketEnvironment() {
  // The main window is looked up again at each call and not stored, so the callbacks hold no
  // pointer that could go stale. A missing window, or one of another type, gives null, and each
  // callback then answers with false, null or an empty string.
  const auto main = [] { return dynamic_cast<TfmMain*>(TfmBaseMain::MainForm()); };
  TOrderPacketEnvironment environment;
  environment.IsAdministrator = [main] {
    TfmMain* form = main();
    return form && form->IsAdministrator();
  };
  environment.Junction = [main]() -> TUserFirmJunction* {
    TfmMain* form = main();
    return form ? form->BrokerJoin() : nullptr;
  };
  environment.OwnFirm = [main] {
    TfmMain* form = main();
    TUlsoManager* ulso = form ? form->Ulso() : nullptr;
    return ulso ? ulso->FirmID() : QString();
  };
  environment.ClientCodes = [main] {
    TfmMain* form = main();
    TUlsoManager* ulso = form ? form->Ulso() : nullptr;
    TTarvoIface* market = ulso ? ulso->Market() : nullptr;
    return market && market->Options.Has(tmoClientCode);
  };
  environment.Store = [main]() -> TRvsStore* {
    TfmMain* form = main();
    return form ? form->MainStore() : nullptr;
  };
  return environment;
}

TCurrencyOrderPacketRules::TCurrencyOrderPacketRules(const QString& transName,
                                                     const QString& dialogClass,
                                                     const QString& importerClass,
                                                     TOrderPacketEnvironment environment)
    : TClientCodeOrderPacketRules(transName, dialogClass, importerClass),
      fEnvironment(std::move(environment)), fLink(std::make_unique<TRvsViewHandler>()) {
  // The handler captures this, which holds because fLink belongs to this object and is released in
  // its destructor.
  fLink->OnHandle = [this](TRvsView*, PRvsEvent event) { LinkChanged(event); };
}

TCurrencyOrderPacketRules::~TCurrencyOrderPacketRules() {
  // The link leaves the page's view before the base frees it.
  fLink.reset();
}

bool TCurrencyOrderPacketRules::Administrator() const {
  // An unset callback counts as "no"; ClientCodes follows the same rule.
  return fEnvironment.IsAdministrator && fEnvironment.IsAdministrator();
}

bool TCurrencyOrderPacketRules::ClientCodes() const {
  return fEnvironment.ClientCodes && fEnvironment.ClientCodes();
}

bool TCurrencyOrderPacketRules::IsTransfer() const {
  return fTransName.contains(QLatin1String("TRANSFER"), Qt::CaseInsensitive);
}

void TCurrencyOrderPacketRules::InitNewParams(TRvsParams& params) {
  // The base fills the parameters first, and the netting update then works on its result.
  TClientCodeOrderPacketRules::InitNewParams(params);
  TLiquidationNetting::UpdateParams(params);
}

void TCurrencyOrderPacketRules::CheckImportedRecord(TRvsRecord* record) {
  const bool administrator = Administrator();
  TUserFirmJunction* junction = fEnvironment.Junction ? fEnvironment.Junction() : nullptr;
  if (fUserFirmColumn && administrator) {
    const QString user = Text(record, fUserFirmColumn);
    const QString valid = junction ? junction->GetValidUser(user) : QString();
    // Without a junction valid is empty, so a record naming user "U1" is refused, while one with
    // no user passes. The exception leaves before this method has changed the record.
    if (valid != user)
      throw EPacketImportError(TdlgBaseTransaction::Tr(
          QStringLiteral("UserFirmMismatchPktLoad"),
          QStringLiteral("Order entered by a user different from special firm user")));
  }
  // Only an empty account firm is filled in; an imported one is kept. An administrator's record
  // takes the firm of the user it names, and others take the session's own firm.
  if (fTrdAccFirmColumn && record->GetIsNullC(fTrdAccFirmColumn)) {
    QString firm;
    if (administrator && fUserFirmColumn)
      firm = junction ? junction->FirmOfUser(Text(record, fUserFirmColumn)) : QString();
    else if (fEnvironment.OwnFirm)
      firm = fEnvironment.OwnFirm();
    if (firm.isEmpty())
      record->SetNullC(fTrdAccFirmColumn);
    else
      record->SetDataC(fTrdAccFirmColumn, Variant(firm));
  }
  // Transfers keep their account as imported. For other transactions an account is dropped when
  // the interface has no client codes, which makes the record take the default below; with client
  // codes, only an empty account is replaced.
  if (fAccountColumn && !IsTransfer()) {
    if (!ClientCodes())
      record->SetNullC(fAccountColumn);
    if (record->GetIsNullC(fAccountColumn)) {
      // The record's firm: its user's, else its FIRMID, else the session's.
      TRvsParams params;
      TRvsColumnList* columns = record->Table()->Columns();
      if (fUserFirmColumn)
        params.Put(kUserFirmId, Variant(Text(record, fUserFirmColumn)));
      else if (TRvsColumn* firm = columns->FindColumn(QStringLiteral("FIRMID")))
        params.Put(QStringLiteral("FIRMID"), Variant(Text(record, firm)));
      // The parameter list is a scratch carrier: the firm goes in, and the account is read back
      // from ACCOUNT. A blank result leaves the record's account null.
      FillDefaultAccount(fEnvironment.Store ? fEnvironment.Store() : nullptr,
                         fEnvironment.OwnFirm ? fEnvironment.OwnFirm() : QString(), params);
      const QString account = VarToStr(params.Find(kAccount)->Value()).trimmed();
      if (!account.isEmpty())
        record->SetDataC(fAccountColumn, Variant(account));
    }
  }
  // The base check comes last so that it sees the firm and account filled in above.
  TClientCodeOrderPacketRules::CheckImportedRecord(record);
}

void TCurrencyOrderPacketRules::SetupGrid(TRvsTable* table) {
  // The link is taken off the old view before the base sets up the grid, and attached afterwards
  // to whatever view the page then has.
  fLink->SetView(nullptr);
  TClientCodeOrderPacketRules::SetupGrid(table);
  fLink->SetView(View());
  TRvsColumnList* columns = table->Columns();
  // These pointers belong to this table, so they must be looked up again whenever the grid is set
  // up for another one.
  fUserFirmColumn = columns->FindColumn(kUserFirmId);
  fTrdAccFirmColumn = columns->FindColumn(QStringLiteral("TRDACCFIRMID"));
  fCcpTradeTypeColumn = columns->FindColumn(QStringLiteral("CCPTRADETYPE"));
  fAccountColumn = columns->FindColumn(kAccount);
}

void TCurrencyOrderPacketRules::SetupColumns(const QStringList& fields) {
  TClientCodeOrderPacketRules::SetupColumns(fields);
  // An empty account is acceptable because it can be replaced by the default, and without client
  // codes it is emptied on purpose.
  RemoveName(fNotNullColumns, "ACCOUNT");
  if (fTransName.contains(QLatin1String("SWAP"), Qt::CaseInsensitive))
    for (const char* name : {"PRICEYIELDENTERTYPE", "MKTLIMIT", "SPLITFLAG"})
      RemoveName(fNotNullColumns, name);
  // Where the transaction has a user firm it becomes mandatory, which CanExecute enforces row by
  // row.
  if (fUserFirmColumn)
    AddOnce(fNotNullColumns, fUserFirmColumn->Name());
  for (TRvsColumn* column : {fTrdAccFirmColumn, fCcpTradeTypeColumn})
    if (column)
      AddOnce(fAllowNullColumns, column->Name());
}

bool TCurrencyOrderPacketRules::CanExecute(bool selected) const {
  // The base decides first; the rows are examined only if it agrees and the table has a user firm
  // column.
  if (!TClientCodeOrderPacketRules::CanExecute(selected))
    return false;
  TRvsTable* table = Table();
  if (!fUserFirmColumn || !table)
    return true;
  std::vector<TRvsRecord*> rows;
  // With RowIds set, the selected flag picks the rows, and ids no longer in the table are skipped.
  // Without it the whole view is checked, whatever the flag says.
  if (RowIds) {
    for (uint32_t id : RowIds(selected))
      if (TRvsRecord* record = table->Records()->FindRowID(id))
        rows.push_back(record);
  } else if (TRvsView* view = View()) {
    for (int i = 0; i < view->Count(); ++i)
      rows.push_back(view->Records()->GetItem(i));
  }
  // One row without a user firm blocks the whole packet. An empty set of rows passes.
  for (TRvsRecord* record : rows)
    if (record->GetIsNullC(fUserFirmColumn))
      return false;
  return true;
}

void TCurrencyOrderPacketRules::LinkChanged(TRvsEvent* event) {
  // Only inserted records matter, and only where an account may not be entered: the column exists,
  // the transaction is not a transfer and there are no client codes.
  if (!event || event->Reason != evRecordInsert || !event->Origin || !fAccountColumn ||
      IsTransfer() || ClientCodes())
    return;
  TRvsRecord* record = event->Origin;
  // An account that is already null needs no edit, which avoids a pointless change to the record.
  if (record->GetIsNullC(fAccountColumn))
    return;
  record->Edit();
  try {
    record->SetNullC(fAccountColumn);
    record->Post();
  } catch (...) {
    // The record must not be left in edit mode, so a failure cancels the edit before the exception
    // travels on.
    record->Cancel();
    throw;
  }
}

void RegisterOrderPacketFrames() {
  TOrderPacketFrameRules::RegisterFrameClass(
      kClientCodeOrderPacketFrame,
      [](const QString& transName, const QString& dialogClass, const QString& importerClass) {
        return std::make_unique<TClientCodeOrderPacketRules>(transName, dialogClass, importerClass);
      });
  TOrderPacketFrameRules::RegisterFrameClass(
      kOrderPacketFrame,
      [](const QString& transName, const QString& dialogClass, const QString& importerClass) {
        // The environment is made anew for each rules object, but its callbacks still ask the main
        // window at the time they are called.
        return std::make_unique<TCurrencyOrderPacketRules>(transName, dialogClass, importerClass,
                                                           MainWindowPacketEnvironment());
      });
}
