/*
 * Connects the information dialogs to the running main form and gives them helpers to look up rows
 * and cell texts. The port asks for the main form anew on each call and falls back to a plain
 * result when the form or its session is absent. The row helpers share one search that returns
 * null when the table, a column or the row is missing, and InfoCellText accepts that null, so the
 * calls can be chained. Registration ties each dialog to the class name by which commands open it.
 */
#include "Currency/fqInfoDialogsPort.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqOrderInfoDialog.h"
#include "Currency/fqPriceLimitDialog.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Null while there is no main form, so callers have to test the result.
TRvsStore* TMainInfoDialogsPort::Store() {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->MainStore() : nullptr;
}

IUlsoManager* TMainInfoDialogsPort::Session() {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->Ulso() : nullptr;
}

QString TMainInfoDialogsPort::FormatPrice(double price, const QString& secBoard,
                                          const QString& secCode) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  TUlsoManager* session = form ? form->Ulso() : nullptr;
  // Without a session the number is written with Qt's default of six significant digits: 92.123456
  // becomes "92.1235".
  return session ? session->FormatPrice(price, secBoard, secCode) : QString::number(price);
}

// Walks from form to session, market, type and constant, stopping at the first null. The empty
// result does not tell an unknown code from a missing session.
QString TMainInfoDialogsPort::EnumText(const QString& typeName, const QString& code) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  TUlsoManager* session = form ? form->Ulso() : nullptr;
  TTarvoIface* market = session ? session->Market() : nullptr;
  TTarvoEnumType* type = market ? market->Types.FindType(typeName) : nullptr;
  const TTarvoEnumConst* value = type ? type->Find(code) : nullptr;
  return value ? value->Description : QString();
}

// The caller's default colour comes back when there is no main form to ask.
uint32_t TMainInfoDialogsPort::EntryColor(QChar side, uint32_t defaultColor) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? GetEntryColor(*form, side, defaultColor) : defaultColor;
}

namespace {

// Values and columns pair up by position. Columns are checked before the search, so a table that
// lacks one gives null, and a negative index means no match. The row returned still belongs to its
// table.
TRvsRecord* FindIn(TRvsStore* store, const QString& table, const std::vector<Variant>& values,
                   const QStringList& columns) {
  TRvsTable* found = store ? store->FindTable(table) : nullptr;
  if (!found)
    return nullptr;
  for (const QString& column : columns)
    if (!found->Columns()->FindColumn(column))
      return nullptr;
  TRvsView* view = found->DefaultView();
  const int index = view->Find(values, columns.join(u','));
  return index < 0 ? nullptr : view->Records()->GetItem(index);
}

} // namespace

TRvsRecord* InfoLookupRow(TRvsStore* store, const QString& table, const QString& keyColumn,
                          const QString& key) {
  // An empty key means nothing to look up, and ends here before a row with an empty key could
  // match.
  if (key.isEmpty())
    return nullptr;
  return FindIn(store, table, {Variant(key)}, {keyColumn});
}

// Board and code are searched together, as a code alone need not name one row; the values follow
// the order of the column names, "SECBOARD,SECCODE".
TRvsRecord* InfoSecurityRow(TRvsStore* store, const QString& secBoard, const QString& secCode) {
  return FindIn(store, QStringLiteral("SECURITIES"), {Variant(secBoard), Variant(secCode)},
                {QStringLiteral("SECBOARD"), QStringLiteral("SECCODE")});
}

// A null row, an unknown column and a null cell all give an empty text, so a failed lookup can be
// passed straight in.
QString InfoCellText(TRvsRecord* row, const QString& column) {
  TRvsColumn* cell = row ? row->Table()->Columns()->FindColumn(column) : nullptr;
  if (!cell || row->GetIsNullC(cell))
    return {};
  return VarToStr(row->GetDataC(cell)).trimmed();
}

namespace {

// A dialog the commands open by class name: it shows the parameters it is given, modally.
class TInfoDialogClass : public TTransactionDialogClass {
 public:
  using TShow = std::function<void(IInfoDialogsPort& port, const TRvsParams& params)>;
  TInfoDialogClass(QString name, TShow show) : fName(std::move(name)), fShow(std::move(show)) {}
  QString ClassName() const override { return fName; }
  int Show(TRvsStore*, const TRvsParams& params, const QString&) override {
    // One port serves all dialogs of this class, made when the first is shown. The store and the
    // text argument are not used, and the result is mrOk however the dialog was closed.
    static TMainInfoDialogsPort port;
    fShow(port, params);
    return mrOk;
  }

 private:
  QString fName;
  TShow fShow;
};

} // namespace

// Must run before a command asks for either name. The functions capture nothing and work only from
// the port and parameters they are given.
void RegisterInfoDialogs() {
  RegisterClass(std::make_shared<TInfoDialogClass>(
      QStringLiteral("TdlgPriceLimit"), [](IInfoDialogsPort& port, const TRvsParams& params) {
        TdlgPriceLimit::Display(port, params.Get(QStringLiteral("SECBOARD")),
                                params.Get(QStringLiteral("SECCODE")),
                                params.Get(QStringLiteral("SETTLECODE")));
      }));
  RegisterClass(std::make_shared<TInfoDialogClass>(
      QStringLiteral("TdlgOrderInfo"), [](IInfoDialogsPort& port, const TRvsParams& params) {
        // The dialog is a local object, gone once Show returns, so Show must not return while it
        // is still open.
        TdlgOrderInfo dialog(port);
        dialog.Show(params);
      }));
}
