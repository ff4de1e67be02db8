/*
 * Shows the lower and upper price limit of one security and asks for them again whenever another
 * settle code is chosen. Prepare stores the board and security, narrows the list of codes and
 * sends the first query; later choices reach Query through the combo's change handler. Each answer
 * comes back through TAnswerSink to LimitsAnswered, which has fLimits read the job and then fills
 * the two edits. The constructor must have run Localize before the "not defined" text is read
 * back, and the destructor takes the parts down in a fixed order.
 */
#include "Currency/fqPriceLimitDialog.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Validation/zoSettleCodes.h"
#include "Currency/fqInfoDialogsPort.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Format.h"
#include "Repository/PriceMoveLimit/zoPriceMoveLimit.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Receives the answers in the dialog's place, so that the receiver can be destroyed before the
// rest of the dialog.
class TdlgPriceLimit::TAnswerSink : public TComponent {
 public:
  explicit TAnswerSink(TdlgPriceLimit& dialog) : fDialog(&dialog) {}
  void Done(TTarvoJob* job) {
    if (fDialog)
      fDialog->LimitsAnswered(job);
  }

 private:
  // Becomes null when the dialog is destroyed, and Done then does nothing.
  QPointer<TdlgPriceLimit> fDialog;
};

namespace {

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  return edit;
}

// The buddy must already exist, which is why the constructor makes each control before its label.
QLabel* RowLabel(const char* name, const char* caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

} // namespace

TdlgPriceLimit::TdlgPriceLimit(IInfoDialogsPort& port, QWidget* popupParent)
    : TdlgBase(popupParent), fPort(port) {
  setObjectName(QStringLiteral("dlgPriceLimit"));
  setWindowTitle(QStringLiteral("Price Limits"));
  auto* layout = new QVBoxLayout(this);
  Limits = new QGroupBox(QStringLiteral(" Limits "), this);
  Limits->setObjectName(QStringLiteral("Limits"));
  auto* grid = new QGridLayout(Limits);
  edSecBoard = ReadOnlyEdit("edSecBoard", Limits);
  SecBoard = RowLabel("SecBoard", "Board:", edSecBoard, Limits);
  edSecCode = ReadOnlyEdit("edSecCode", Limits);
  SecCode = RowLabel("SecCode", "Security:", edSecCode, Limits);
  lcSettleCode = new TRvsLookupCombo(Limits);
  lcSettleCode->setObjectName(QStringLiteral("lcSettleCode"));
  TCustomRvsLookupComboModel& combo = lcSettleCode->Model();
  combo.SetStyle(lcsDropDownList);
  // KeyValue gives this field of the chosen row, and that is what Query receives; the three list
  // fields are for display.
  combo.SetKeyField(QStringLiteral("SettleCode"));
  combo.SetListFields(QStringLiteral("SettleCode;SettleDate;Description"));
  combo.SetListIndex(0);
  combo.SetSortable(true);
  SettleCode = RowLabel("SettleCode", "Settle Code:", lcSettleCode, Limits);
  edLimitLo = ReadOnlyEdit("edLimitLo", Limits);
  // Set before Localize so that it is translated with the form; the constructor then keeps the
  // result in fNotDefined.
  edLimitLo->setText(QStringLiteral("not defined"));
  LimitLo = RowLabel("LimitLo", "Lower Limit:", edLimitLo, Limits);
  edLimitHi = ReadOnlyEdit("edLimitHi", Limits);
  LimitHi = RowLabel("LimitHi", "Upper Limit:", edLimitHi, Limits);
  const std::pair<QLabel*, QWidget*> rows[] = {{SecBoard, edSecBoard},
                                               {SecCode, edSecCode},
                                               {SettleCode, lcSettleCode},
                                               {LimitLo, edLimitLo},
                                               {LimitHi, edLimitHi}};
  int row = 0;
  for (const auto& [label, control] : rows) {
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  }
  grid->setColumnMinimumWidth(1, 220);
  layout->addWidget(Limits);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  Close->setDefault(true);
  connect(Close, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  buttons->addWidget(Close);
  layout->addLayout(buttons);
  // The form is translated as it is made, so the texts read back below are the translated ones.
  Localize();

  fLimits = std::make_unique<TPriceMoveLimit>(fPort.Session(), fPort.Store());
  // Must stay after Localize and before Prepare, which clears this edit.
  fNotDefined = edLimitLo->text();
  fSink = std::make_unique<TAnswerSink>(*this);
  TRvsStore* store = fPort.Store();
  // Without a store or this table fCodes stays null and the list has no source; limits can still
  // be queried for the code given to Prepare.
  TRvsTable* codes = store ? store->FindTable(QStringLiteral("SEC_SETTLECODE")) : nullptr;
  if (codes) {
    fCodeFilter = std::make_shared<TParamsFilter>(codes);
    // The callback captures its own shared pointer, so the criteria live as long as the view may
    // call it. Prepare changes them through fCodeFilter, and the same view serves again.
    const std::shared_ptr<TParamsFilter> filter = fCodeFilter;
    fCodes = codes->Select(
        QStringLiteral("SETTLEDATE,SETTLECODE"), QString(),
        [filter](TRvsView*, TRvsRecord* record, bool& accept) { accept = filter->Match(record); });
    lcSettleCode->SetListSource(fCodes);
  }
  // Attached last, so that setting up the list above cannot start a query while the board and
  // security are still unset.
  combo.OnChange = [this] { lcSettleCodeChange(); };
  combo.OnDropDown = [this] { lcSettleCodeDropDown(); };
}

TdlgPriceLimit::~TdlgPriceLimit() {
  // The sink goes first, so no answer can reach a dialog half taken down. The change handler goes
  // before the list source, since a change raised by clearing it would call Query without a sink.
  // The combo itself lives until the base class deletes its children, so it must let go of fCodes
  // before the view is deleted.
  fSink.reset();
  lcSettleCode->Model().OnChange = nullptr;
  lcSettleCode->SetListSource(nullptr);
  delete fCodes;
  fLimits.reset();
}

void TdlgPriceLimit::Display(IInfoDialogsPort& port, const Variant& secBoard,
                             const Variant& secCode, const Variant& settleCode) {
  TdlgPriceLimit dialog(port);
  dialog.Prepare(secBoard, secCode, settleCode);
  dialog.ShowModal();
}

void TdlgPriceLimit::Prepare(const Variant& secBoard, const Variant& secCode,
                             const Variant& settleCode) {
  // Stored before anything is asked: Query reads the board and security from here, and
  // LimitsAnswered may need the settle code again.
  fSecBoard = secBoard;
  fSecCode = secCode;
  fSettleCode = settleCode;
  // The list holds the security's codes; the values are compared as values, never written
  // into a filter text.
  if (fCodes) {
    TRvsParams criteria;
    criteria.Put(QStringLiteral("SECBOARD"), secBoard);
    criteria.Put(QStringLiteral("SECCODE"), secCode);
    fCodeFilter->Setup(&criteria);
    // New criteria alone do not change the rows already selected; the refresh runs the filter over
    // the table again.
    fCodes->Refresh();
  }
  TRvsStore* store = fPort.Store();
  if (IUlsoManager* session = fPort.Session();
      session && store && store->FindTable(QStringLiteral("SECURITIES"))) {
    fService = GetSecSettleCodes(session, store);
    // The observer is null, so the dialog is not told when the codes arrive. LimitsAnswered makes
    // up for this by trying the choice once more.
    fService->RequestSettleCodes(secBoard, secCode, InterfacePtr<ISettleCodesObserver>());
  }
  // Uses the given code and not the combo's choice, so the query goes out even if the list does
  // not hold that code yet.
  Query(settleCode);
  const QString board = VarToStr(secBoard);
  const QString code = VarToStr(secCode);
  TRvsRecord* boardRow =
      InfoLookupRow(store, QStringLiteral("BOARDS"), QStringLiteral("BOARDID"), board);
  // Board "X" named "Main" shows as "Main (X)"; without a row in BOARDS the bare "X" is shown.
  edSecBoard->setText(boardRow ? Format(QStringLiteral("%s (%s)"),
                                        InfoCellText(boardRow, QStringLiteral("BOARDNAME")), board)
                               : board);
  TRvsRecord* security = InfoSecurityRow(store, board, code);
  edSecCode->setText(security ? InfoCellText(security, QStringLiteral("SHORTNAME")) : code);
  lcSettleCode->SetKeyValue(settleCode);
  // Replaces the "not defined" put there by the constructor: empty means no answer yet, "not
  // defined" means an answer without that limit.
  edLimitLo->clear();
  edLimitHi->clear();
}

void TdlgPriceLimit::lcSettleCodeChange() {
  Query(lcSettleCode->KeyValue());
}

void TdlgPriceLimit::lcSettleCodeDropDown() {
  const int rows = fCodes ? fCodes->Records()->Count() : 0;
  // Seven rows give 7; an empty or absent list gives 1.
  lcSettleCode->Model().SetDropDownCount(std::max(rows, 1));
}

void TdlgPriceLimit::Query(const Variant& settleCode) {
  fLimits->Query(fSecBoard, fSecCode, settleCode, Null(), Null(), Null(), Null(),
                 TTarvoJobDoneEvent(fSink.get(), &TAnswerSink::Done), 0);
}

void TdlgPriceLimit::LimitsAnswered(TTarvoJob* job) {
  // The settle codes may have come after the dialog chose its code.
  if (lcSettleCode->RowIndex() < 0)
    lcSettleCode->SetKeyValue(fSettleCode);
  // Has to come before the texts are set, which read Lower and Upper of the same object.
  fLimits->Get(job);
  edLimitLo->setText(LimitText(fLimits->Lower));
  edLimitHi->setText(LimitText(fLimits->Upper));
}

QString TdlgPriceLimit::LimitText(const Variant& value) const {
  // Only a null or cleared value counts as undefined; a limit of zero is formatted as a price.
  if (VarIsNull(value) || VarIsClear(value))
    return fNotDefined;
  return fPort.FormatPrice(value.AsDouble(), VarToStr(fSecBoard), VarToStr(fSecCode));
}
