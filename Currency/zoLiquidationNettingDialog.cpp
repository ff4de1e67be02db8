/*
 * Lets the user pick a clearing member and switch netting on or off, and connects that dialog to
 * the main window. The buttons only close the dialog with a modal result; Apply turns that result
 * into a call on TLiquidationNetting, so closing without a choice leaves the mode alone. The two
 * classes at the end are the main window's ways in: one shows the dialog as a registered command,
 * the other cancels netting without it. Both rebuild the main title after a switch.
 */
#include "Currency/zoLiquidationNettingDialog.h"

#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Currency/fqConsts.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqMainFormSession.h"
#include "Currency/fqRvsHelpers.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The length of a firm code.
constexpr int kFirmIdLength = 12;

// A firm is a trading member unless its TYPE shares a bit with the pseudo-firm mask.
bool IsMemberFirm(TRvsRecord* row) {
  TRvsColumn* type =
      row && row->Table() ? row->Table()->Columns()->FindColumn(QStringLiteral("TYPE")) : nullptr;
  // A missing or null TYPE counts as a member, so a firm is hidden only when its type positively
  // marks it.
  if (!type || row->GetIsNullC(type))
    return true;
  try {
    return (row->GetDataC(type).AsInteger() & kPseudoFirmMask) == 0;
  } catch (const std::exception&) {
    return true; // a type that is no number marks no pseudo firm
  }
}

} // namespace

TdlgLiquidationNetting::TdlgLiquidationNetting(TRvsStore* store, Variant defaultFirm,
                                               QWidget* popupParent)
    : TdlgBase(popupParent), fStore(store), fDefaultFirm(std::move(defaultFirm)) {
  setObjectName(QStringLiteral("dlgLiquidationNetting"));
  setWindowTitle(QStringLiteral("Liquidation Netting"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  fFirmLabel = new QLabel(QStringLiteral("Clearing Member:"), this);
  fFirmLabel->setObjectName(QStringLiteral("Firm"));
  fFirms = new TRvsLookupCombo(this);
  fFirms->setObjectName(QStringLiteral("lcFirms"));
  fFirms->setMaxLength(kFirmIdLength);
  fFirms->Model().SetKeyField(QStringLiteral("FIRMID"));
  fFirmLabel->setBuddy(fFirms);
  row->addWidget(fFirmLabel);
  row->addWidget(fFirms, 1);
  layout->addLayout(row);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // TurnOn and TurnOff share their place: only one of them is shown.
  fTurnOn = new QPushButton(QStringLiteral("TurnOn"), this);
  fTurnOn->setObjectName(QStringLiteral("TurnOn"));
  fTurnOff = new QPushButton(QStringLiteral("TurnOff"), this);
  fTurnOff->setObjectName(QStringLiteral("TurnOff"));
  fClose = new QPushButton(QStringLiteral("Close"), this);
  fClose->setObjectName(QStringLiteral("Close"));
  fTurnOn->setDefault(true);
  fTurnOff->setDefault(true);
  buttons->addWidget(fTurnOn);
  buttons->addWidget(fTurnOff);
  buttons->addWidget(fClose);
  layout->addLayout(buttons);
  connect(fTurnOn, &QPushButton::clicked, this, [this] {
    // Enter presses the default button even while it is disabled.
    if (fTurnOn->isEnabled())
      SetModalResult(mrYes);
  });
  connect(fTurnOff, &QPushButton::clicked, this, [this] { SetModalResult(mrNo); });
  connect(fClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  // The callback holds this dialog's pointer, which is why the destructor clears it before
  // anything else.
  fFirms->Model().OnChange = [this] { UpdateActions(); };
  resize(344, 92);
}

TdlgLiquidationNetting::~TdlgLiquidationNetting() {
  // Taken down in this order: first the callback into this object, then the combo's use of the
  // list, then the list itself, which this dialog owns. The combo is a child widget and outlives
  // this body, so it must not be left pointing at a deleted view.
  fFirms->Model().OnChange = nullptr;
  fFirms->SetListSource(nullptr);
  delete fList;
}

void TdlgLiquidationNetting::showEvent(QShowEvent* event) {
  // Qt sends a show event each time the window is shown again; the flag keeps FormShow from
  // selecting a second list and resetting the choice.
  if (!fShown) {
    fShown = true;
    FormShow();
  }
  TdlgBase::showEvent(event);
}

void TdlgLiquidationNetting::FormShow() {
  if (TRvsTable* firms = fStore ? fStore->FindTable(QStringLiteral("FIRMS")) : nullptr) {
    fList =
        firms->Select(QStringLiteral("FIRMID"), QString(),
                      [](TRvsView*, TRvsRecord* row, bool& accept) { accept = IsMemberFirm(row); });
    fFirms->SetListSource(fList);
    // The names beside the codes when the table has them.
    fFirms->Model().SetListFields(firms->Columns()->FindColumn(QStringLiteral("FIRMNAME"))
                                      ? QStringLiteral("FIRMID;FIRMNAME")
                                      : QStringLiteral("FIRMID"));
    // The edit shows the code, which fits its 12 characters; the list shows both.
    fFirms->Model().SetListIndex(0);
  }
  const bool active = TLiquidationNetting::Active();
  // While netting is on the combo shows the member in force, whatever default the caller passed.
  fFirms->SetKeyValue(active ? Variant(TLiquidationNetting::Firm()) : fDefaultFirm);
  fFirms->setEnabled(!active);
  fTurnOn->setVisible(!active);
  fTurnOff->setVisible(active);
  (active ? fTurnOff : fTurnOn)->setDefault(true);
  UpdateActions();
}

void TdlgLiquidationNetting::UpdateActions() {
  // A key of blanks counts as no choice, matching TurnOn, which would trim it to nothing and leave
  // netting off.
  fTurnOn->setEnabled(!TLiquidationNetting::Active() &&
                      !VarToStr(fFirms->KeyValue()).trimmed().isEmpty());
}

bool TdlgLiquidationNetting::Apply(int result) {
  if (result == mrYes) {
    TRvsRecord* row = fFirms->Model().CurrentRow();
    // The name is optional: without a current row or a FIRMNAME column netting goes on with the
    // code alone.
    TRvsColumn* name = row && row->Table()
                           ? row->Table()->Columns()->FindColumn(QStringLiteral("FIRMNAME"))
                           : nullptr;
    TLiquidationNetting::TurnOn(VarToStr(fFirms->KeyValue()).trimmed(),
                                name ? VarToStr(row->GetDataC(name)) : QString());
    return true;
  }
  if (result == mrNo) {
    TLiquidationNetting::Cancel();
    return true;
  }
  return false;
}

bool TdlgLiquidationNetting::Execute(TRvsStore* store, const Variant& defaultFirm,
                                     QWidget* popupParent) {
  TdlgLiquidationNetting dialog(store, defaultFirm, popupParent);
  // The dialog is still alive when Apply runs, so the chosen key and row can be read from its
  // combo after the modal loop.
  return dialog.Apply(dialog.ShowModal());
}

namespace {

// The main window's title follows the netting's state.
void RebuildMainTitle() {
  if (auto* main = dynamic_cast<TfmMain*>(TfmBaseMain::MainForm()))
    main->RebuildTitle();
}

class TLiquidationNettingClass : public TTransactionDialogClass {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgLiquidationNetting"); }
  int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) override {
    (void)caption;
    // Execute is false for Close, so the title is rebuilt only when a button switched the mode.
    if (!TdlgLiquidationNetting::Execute(store, params.Get(QStringLiteral("FIRMID"))))
      return mrCancel;
    RebuildMainTitle();
    return mrOk;
  }
};

class TLiquidationNettingHold : public ILiquidationNetting {
 public:
  void Cancel() override {
    // Nothing to cancel means no title rebuild either.
    if (!TdlgLiquidationNetting::Active())
      return;
    TdlgLiquidationNetting::Cancel();
    RebuildMainTitle();
  }
};

} // namespace

void RegisterLiquidationNettingDialog() {
  TLiquidationNetting::SetNettingUser(ClearingHouseFirmID());
  TLiquidationNetting::SetNettingAccount(LiquidationNettingAccount());
  RegisterClass(std::make_shared<TLiquidationNettingClass>());
}

// Each call makes a new object; they are interchangeable because the state lives in
// TLiquidationNetting, not in them.
std::shared_ptr<ILiquidationNetting> LiquidationNettingHold() {
  return std::make_shared<TLiquidationNettingHold>();
}
