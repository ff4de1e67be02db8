/*
 * Offers split price or one price and gathers the choice as SPLITFLAG. UpdateButtons decides which
 * options are open, from the frame's state, the switches, the order methods and the market-limit
 * frame's order type. It runs again whenever the board, a switch or that other frame changes, and
 * needs the dialog, so switches set before InitializeControls are only stored.
 */
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

// The letters follow the order in which the buttons are added, after a blank for no choice: index
// 0 is blank, 1 is S for the first button and 2 is O for the second.
const QString kLetters = QStringLiteral(" SO");

} // namespace

TfrmTransElemSplitFlag::TfrmTransElemSplitFlag(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fSplitFlag = Add<TTransGroupBox>(QStringLiteral("SplitFlag"));
  fSplitFlag->SetCaption(QStringLiteral(" Price mode "));
  fOptionSplit =
      fSplitFlag->AddButton(QStringLiteral("OptionSplit"), QStringLiteral("Split price"));
  fOptionOnePrice =
      fSplitFlag->AddButton(QStringLiteral("OptionOnePrice"), QStringLiteral("One price"));
  for (TTransRadioButton* option : {fOptionSplit, fOptionOnePrice})
    connect(option, &TTransControl::ValueChanged, this, [this, option] {
      // A switch from one option to the other changes both buttons; only the one now checked tells
      // the dialog.
      if (option->Checked())
        TdlgBaseTransaction::Guarded([this] { NotifyDialog(fSplitFlag); });
    });
}

void TfrmTransElemSplitFlag::SetSwitch(int index, bool value) {
  fButtonDisabled[size_t(index)] = !value;
  if (fInitialized)
    UpdateButtons();
}

QChar TfrmTransElemSplitFlag::OrderType() const {
  return kLetters.at(GroupChoiceOrNone(fSplitFlag) + 1);
}

void TfrmTransElemSplitFlag::UpdateButtons() {
  TdlgBaseKQ* dialog = Dialog();
  const uint32_t methods = dialog->CurrentOrderMethods();
  const TRvsMarketTypes markets = dialog->Manager() ? dialog->Manager()->MarketType() : 0;
  const bool equities = (markets & (1u << mktEquities)) != 0;
  const QChar type = fMarketLimitFrame ? fMarketLimitFrame->OrderType() : QChar();
  const bool on = Enabled();
  fOptionSplit->SetEnabled(on && SplitEnabled() && OrderMethodAllows(methods, 0x100));
  // Without a market-limit frame the order type sets no limit. With one, L always qualifies, W
  // only on an equities market, and other types close the option.
  fOptionOnePrice->SetEnabled(on && OnePriceEnabled() && OrderMethodAllows(methods, 0x80) &&
                              (!fMarketLimitFrame || type == u'L' || (type == u'W' && equities)));
  SelectEnabledChoice(fSplitFlag);
}

void TfrmTransElemSplitFlag::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  const TDialogMode mode = Dialog()->Mode();
  SetEnabled(FrameEnabled() && (mode == dmEnter || mode == dmPacket));
  UpdateButtons();
}

void TfrmTransElemSplitFlag::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fMarketLimitFrame = Dialog()->FindFrame<TfrmTransElemMktLimit>();
  // Set before the update, so later SetSwitch calls refresh the buttons at once.
  fInitialized = true;
  UpdateControlsState();
}

void TfrmTransElemSplitFlag::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  SetGroupChoice(fSplitFlag, kLetters,
                 params ? params->Get(QStringLiteral("SPLITFLAG")) : Variant(),
                 fSplitFlag->ItemIndex());
}

void TfrmTransElemSplitFlag::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  params->Put(QStringLiteral("SPLITFLAG"), Variant(QString(OrderType())));
}

void TfrmTransElemSplitFlag::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateButtons();
}

void TfrmTransElemSplitFlag::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  // The null test matters when the dialog has no market-limit frame, as a null sender would
  // otherwise match.
  if (sender && sender == fMarketLimitFrame)
    UpdateButtons();
}
