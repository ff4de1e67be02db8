/*
 * Lets the user pick the side of an order and mirrors it in the dialog's colour. kChoices ties the
 * two radio buttons to the parameter letters, both when BUYSELL is gathered and when the entry
 * colour is looked up. A click or a display of parameters ends in IndicateBuySell, which repaints
 * the dialog.
 */
#include "Repository/TransElem/zoTransElemBuySellFrame.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

// Indexed by the checked button plus one: none, the first, the second.
const QString kChoices = QStringLiteral(" BS");
constexpr uint32_t kNoSideColor = 0xFFF5F5F5;

} // namespace

TfrmTransElemBuySell::TfrmTransElemBuySell(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fOperation = Add<TTransLabel>(QStringLiteral("Operation"));
  fOperation->SetCaption(QStringLiteral("Operation:"));
  fBuySell = Add<TTransGroupBox>(QStringLiteral("BuySell"));
  fOptionBuy = fBuySell->AddButton(QStringLiteral("OptionBuy"), QStringLiteral("Buy"));
  fOptionSell = fBuySell->AddButton(QStringLiteral("OptionSell"), QStringLiteral("Sell"));
  for (TTransRadioButton* option : {fOptionBuy, fOptionSell})
    connect(option, &TTransControl::ValueChanged, this,
            [this] { TdlgBaseTransaction::Guarded([this] { IndicateBuySell(); }); });
}

void TfrmTransElemBuySell::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // The last argument, -1, stands for neither button, the same number GroupChoiceOrNone is
  // compared with below.
  SetGroupChoice(fBuySell, kChoices, params->Get(QStringLiteral("BUYSELL")), -1);
  IndicateBuySell();
}

void TfrmTransElemBuySell::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const int choice = GroupChoiceOrNone(fBuySell);
  // The shift by one makes room for the blank: -1 gives " ", 0 gives "B", 1 gives "S".
  params->Put(QStringLiteral("BUYSELL"), Variant(QString(kChoices.at(choice + 1))));
}

void TfrmTransElemBuySell::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  const TDialogMode mode = Dialog()->Mode();
  SetEnabled(mode == dmEnter || mode == dmPacket);
}

void TfrmTransElemBuySell::IndicateBuySell() {
  if (DontColorize)
    return;
  const int choice = GroupChoiceOrNone(fBuySell);
  uint32_t color = kNoSideColor;
  // The range check keeps choice + 1 within 0 to 2, the three characters of kChoices. Without a
  // main form the neutral colour stays.
  if (choice >= -1 && choice <= 1)
    if (TfmBaseMain* main = TfmBaseMain::MainForm())
      color = GetEntryColor(*main, kChoices.at(choice + 1), kNoSideColor);
  Dialog()->SetFillColor(color);
}
