/*
 * Offers the remainder modes as radio buttons and turns the chosen one into a letter. Board
 * changes, market/limit changes, switches and the dialog's state all lead to UpdateButtons, which
 * enables each button from the order methods, its switch and, for some, the order type. Until
 * InitializeControls has run, SetSwitch only stores its value. DisplayParams and OrderType
 * translate between button position and letter through Letters.
 */
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemImmCancel::TfrmTransElemImmCancel(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fImmCancel = Add<TTransGroupBox>(QStringLiteral("ImmCancel"));
  fImmCancel->SetCaption(QStringLiteral(" Remainder processing mode "));
  fOptionQueue =
      fImmCancel->AddButton(QStringLiteral("OptionQueue"), QStringLiteral("Put into queue"));
  fOptionWithdraw =
      fImmCancel->AddButton(QStringLiteral("OptionWithdraw"), QStringLiteral("Withdraw"));
  fOptionImmCancel = fImmCancel->AddButton(QStringLiteral("OptionImmCancel"),
                                           QStringLiteral("Immediately or cancel"));
  fOptionBookCancel =
      fImmCancel->AddButton(QStringLiteral("OptionBookCancel"), QStringLiteral("Book or cancel"));
  for (TTransRadioButton* option : fImmCancel->Buttons())
    connect(option, &TTransControl::ValueChanged, this, [this, option] {
      // Moving the choice changes two buttons; only the one that becomes checked tells the dialog,
      // so it hears of the move once.
      if (option->Checked())
        TdlgBaseTransaction::Guarded([this] { NotifyDialog(fImmCancel); });
    });
}

void TfrmTransElemImmCancel::SetSwitch(int index, bool value) {
  fButtonDisabled[size_t(index)] = !value;
  if (fInitialized)
    UpdateButtons();
}

// Position 0 answers for no choice and button i sits at i + 1, so OrderType gives "N" for index 2
// (position 3). The string must lose its last letter together with the fourth button to keep
// matching the group.
QString TfrmTransElemImmCancel::Letters() const {
  return fOptionBookCancel ? QStringLiteral("  WNB") : QStringLiteral("  WN");
}

QChar TfrmTransElemImmCancel::OrderType() const {
  return Letters().at(GroupChoiceOrNone(fImmCancel) + 1);
}

void TfrmTransElemImmCancel::UpdateButtons() {
  TdlgBaseKQ* dialog = Dialog();
  const uint32_t methods = dialog->CurrentOrderMethods();
  const uint32_t methods2 = dialog->CurrentOrderMethods2();
  // With no market/limit frame the type is a space, and with no manager the market set is empty,
  // so neither adds a restriction.
  const QChar type = fMarketLimitFrame ? fMarketLimitFrame->OrderType() : QChar(u' ');
  const TRvsMarketTypes markets = dialog->Manager() ? dialog->Manager()->MarketType() : 0;
  const bool currency = (markets & (1u << mktCurrency)) != 0;
  const bool on = Enabled();
  fOptionQueue->SetEnabled(on && SwitchOn(0) && OrderMethodAllows(methods, 0x2000) &&
                           !(type == u'W' && currency));
  fOptionWithdraw->SetEnabled(on && SwitchOn(1) && OrderMethodAllows(methods, 0x20) &&
                              type != u'M');
  fOptionImmCancel->SetEnabled(on && SwitchOn(2) && OrderMethodAllows(methods, 0x200));
  if (fOptionBookCancel)
    fOptionBookCancel->SetEnabled(on && SwitchOn(3) && (methods == 0 || (methods2 & 0x1) != 0) &&
                                  type != u'M');
  // Comes last because it depends on the enabled states just set.
  SelectEnabledChoice(fImmCancel);
}

void TfrmTransElemImmCancel::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  const TDialogMode mode = Dialog()->Mode();
  // Set before UpdateButtons, which reads Enabled() for the buttons.
  SetEnabled(FrameEnabled() && (mode == dmEnter || mode == dmPacket));
  UpdateButtons();
}

void TfrmTransElemImmCancel::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fMarketLimitFrame = Dialog()->FindFrame<TfrmTransElemMktLimit>();
  // The button goes before UpdateButtons first runs from here, and its pointer is nulled because
  // Letters and UpdateButtons test it.
  if (!ShowBOC && fOptionBookCancel) {
    delete fOptionBookCancel;
    fOptionBookCancel = nullptr;
  }
  fInitialized = true;
  UpdateControlsState();
}

void TfrmTransElemImmCancel::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  SetGroupChoice(fImmCancel, Letters(),
                 params ? params->Get(QStringLiteral("IMMCANCEL")) : Variant(),
                 fImmCancel->ItemIndex());
}

void TfrmTransElemImmCancel::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  params->Put(QStringLiteral("IMMCANCEL"), Variant(QString(OrderType())));
}

void TfrmTransElemImmCancel::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateButtons();
}

void TfrmTransElemImmCancel::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (sender && sender == fMarketLimitFrame)
    UpdateButtons();
}
