/*
 * Builds and runs the form that enters a transfer between two trading accounts. BuildForm creates
 * every optional control, and FormCreate then deletes the ones that the transaction or the user
 * does not need, so later methods test pointers or visibility before using them. A change of firm
 * travels through FrameChanged to the account frames, and a change of side reaches the box
 * captions through IndicateBuySell. DisplayParams and GatherParams carry the values between the
 * form and the transaction's parameters.
 */
#include "Currency/fqTransferDialog.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckTransferFrame.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

const QString kTransfer = QStringLiteral("COMPLEX_TRANSFER");
const QString kOprTransfer = QStringLiteral("OPR_COMPLEX_TRANSFER");
// PackText looks in this fixed section, so the confirmation wording is shared, while LocalizeTexts
// uses a section that depends on the dialog's class.
const QString kTransferSection = QStringLiteral("TransTransfer");

// The texts of the transfer's wording, replaced by the pack's keys of the same meaning.
const QString kBuyPrompt = QStringLiteral(" Assign to ");
const QString kSellPrompt = QStringLiteral(" Withdraw from ");
// PartnerPrompt returns this text with its %s still in place, so the caller has to fill it.
const QString kPartnerBuy = QStringLiteral("%s partner");
const QString kPartnerSell = QStringLiteral("%s partner");
const QString kPosition = QStringLiteral("Position to %s");
const QString kAssignment = QStringLiteral("assign to");
const QString kWithdrawal = QStringLiteral("withdraw");

QString PackText(const QString& key, const QString& defaultText) {
  return Translator().Translate(kTransferSection, key, defaultText);
}

} // namespace

QString TTransTransferMeta::ClassName() const {
  return QStringLiteral("TdlgTransTransfer");
}

QString TTransTransferMeta::DefaultTransName() const {
  return kTransfer;
}

QString TTransTransferMeta::ConfirmPrompt() const {
  return TdlgBaseTransaction::Tr(QStringLiteral("ConfirmTransfer"),
                                 QStringLiteral("transfer order"));
}

TdlgBaseTransaction* TTransTransferMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                     TDialogMode mode,
                                                     TRvsMarketType market) const {
  return new TdlgTransTransfer(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                               TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> TransferDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransTransferMeta>();
  return kMeta;
}

QString TdlgTransTransfer::PartnerPrompt(QChar direction) {
  if (direction == u'B')
    return PackText(QStringLiteral("PartnerBuy"), kPartnerBuy);
  if (direction == u'S')
    return PackText(QStringLiteral("PartnerSell"), kPartnerSell);
  return {};
}

QString TdlgTransTransfer::PositionPrompt(QChar direction) {
  QString action;
  if (direction == u'B')
    action = PackText(QStringLiteral("Assignment"), kAssignment);
  else if (direction == u'S')
    action = PackText(QStringLiteral("Withdrawal"), kWithdrawal);
  else
    return {};
  // With the default texts, B gives "Position to assign to" and S gives "Position to withdraw".
  return PackText(QStringLiteral("Position"), kPosition).replace(QStringLiteral("%s"), action);
}

bool TdlgTransTransfer::IsAdministrator() const {
  return TransElemIsAdministrator();
}

QString TdlgTransTransfer::Section() const {
  // metaObject() is virtual, so a derived dialog with its own Q_OBJECT gets a section of its own
  // without overriding this method.
  return TTarvoTranslator::StripPrefix(QString::fromLatin1(metaObject()->className()));
}

void TdlgTransTransfer::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter Transfer Order"));
  TTabControlModel& tabs = BuySell()->Tabs();
  tabs.SetTabText(0, QStringLiteral("Assign"));
  tabs.SetTabText(1, QStringLiteral("Withdraw"));
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSec>();
  fMember = panel->Add<TfrmTransElemMember>();
  fQty = panel->Add<TfrmTransElemQtyBaseA>();
  fSourceBox = panel->Add<TTransPanel>(QStringLiteral("SourceBox"));
  fSourceBox->SetCaption(QStringLiteral(" From "));
  fSource = fSourceBox->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmSource"));
  fTargetBox = panel->Add<TTransPanel>(QStringLiteral("TargetBox"));
  fTargetBox->SetCaption(QStringLiteral(" To "));
  fTarget = fTargetBox->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTarget"));
  fValue = panel->Add<TfrmTransElemOrderValue>(QStringLiteral("frmValue"));
  fValue->EdOrderValue()->Precision = 2;
  fTransferType = panel->Add<TTransCheckBox>(QStringLiteral("TransferType"));
  fTransferType->SetCaption(
      QStringLiteral("Transfer available amount, but no more than the specified one"));
  fTransferType->TabStop = true;
  fRmCheckUser = panel->Add<TfrmTransElemRmCheckTransfer>(QStringLiteral("frmRmCheckUser"));
  fRmCheckAdmin = panel->Add<TfrmTransElemRmCheck>(QStringLiteral("frmRmCheckAdmin"));
  // Tab order follows the order in which the controls were added above, starting at 1. FormCreate
  // sets IterationOrder to ioTabOrder, so moving an Add call changes more than the layout.
  int order = 1;
  for (TTransControl* control : panel->Controls())
    control->TabOrder = order++;
  LocalizeTexts();
}

void TdlgTransTransfer::LocalizeTexts() {
  const TTarvoTranslator& texts = Translator();
  const QString section = Section();
  fBuyPrompt = texts.Translate(section, u"BuyPrompt", kBuyPrompt);
  fSellPrompt = texts.Translate(section, u"SellPrompt", kSellPrompt);
}

void TdlgTransTransfer::FormCreate() {
  // The name must be set first, because the field lookup below asks the manager about
  // TransactionName().
  SetTransactionName(IsAdministrator() ? kOprTransfer : kTransfer);
  IterationOrder = ioTabOrder;
  BuySellPanel()->ForEachDescendant([this](TTransControl* control) {
    // The first firm frame found is kept. The search goes by type, so this class needs no
    // knowledge of the derived dialog that added the frame.
    if (auto* firm = dynamic_cast<TfrmTransElemFirm*>(control); firm && !fTrdAccFirmFrame)
      fTrdAccFirmFrame = firm;
  });
  if (fTrdAccFirmFrame) {
    fTrdAccFirmFrame->FirmIDName = QStringLiteral("CPFIRMID");
    fTrdAccFirmFrame->SetFirmId(TransElemOwnFirm(this));
  }
  // Only boards that take transfers.
  fSec->OrderMethods().Add(8, mmAnyBitSet);
  IUlsoManager* manager = Manager();
  // The interface decides which amount is entered. With a VALUE field the quantity frame goes and
  // the money value stays; without one, or without a manager, it is the reverse. The unused frame
  // is deleted and its pointer cleared before the inherited FormCreate runs, so that call no
  // longer meets it.
  if (manager && manager->TransactionFields(TransactionName()).contains(QStringLiteral("VALUE"))) {
    delete fQty;
    fQty = nullptr;
    fValue->ParamName = QStringLiteral("VALUE");
  } else {
    delete fValue;
    fValue = nullptr;
    // Hiding the box also switches off TRANSFERTYPE, since DisplayParams and GatherParams both
    // test its visibility.
    fTransferType->SetVisible(false);
  }
  fTarget->TrdAccName = QStringLiteral("CPACCOUNT");
  fTarget->BrokerRefName = QStringLiteral("CPBROKERREF");
  fTarget->ClientCodeName = QStringLiteral("CPCLIENTCODE");
  TdlgMarkedBuySell::FormCreate();
  // Visible() is read after the inherited FormCreate. The administrator's checks stay only if the
  // user is an administrator and the frame is still visible.
  if (fRmCheckAdmin && !(IsAdministrator() && fRmCheckAdmin->Visible())) {
    delete fRmCheckAdmin;
    fRmCheckAdmin = nullptr;
  }
  // At most one of the two check frames survives. An administrator whose own frame was removed
  // just above can still get the user's frame.
  if (!fRmCheckAdmin && fRmCheckUser->Visible()) {
    // Starts disabled; BoardChanged enables it when the board is TRAN.
    fRmCheckUser->SetEnabled(false);
  } else {
    fRmCheckUser->HideAndAdjustRest();
    delete fRmCheckUser;
    fRmCheckUser = nullptr;
  }
}

void TdlgTransTransfer::DisplayParams(TRvsParams* params) {
  // Stands in for a null argument, so that the default side below has somewhere to go.
  TRvsParams none;
  if (!params)
    params = &none;
  // The exact class is compared, so derived dialogs get no default side. When the caller passes
  // parameters without BUYSELL, the default is written into the caller's own object.
  if (metaObject() == &TdlgTransTransfer::staticMetaObject &&
      !params->Find(QStringLiteral("BUYSELL")))
    params->Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  TdlgMarkedBuySell::DisplayParams(params);
  if (fTransferType->Visible())
    fTransferType->SetChecked(
        VarToStr(params->Get(QStringLiteral("TRANSFERTYPE"))).startsWith(u'F'));
}

void TdlgTransTransfer::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  // With a firm frame, CPFIRMID is that frame's parameter, so it is filled here only in its
  // absence. It is added as a hidden parameter.
  if (!fTrdAccFirmFrame)
    params->Put(QStringLiteral("CPFIRMID"), Variant(fTarget->FirmID()))->SetVisible(false);
  if (fTransferType->Visible())
    params->Put(QStringLiteral("TRANSFERTYPE"),
                Variant(fTransferType->Checked() ? QStringLiteral("F") : QStringLiteral(" ")));
}

void TdlgTransTransfer::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  if (sender == fMember && control == fMember->lcFirm()) {
    // An emptied member field falls back to the user's own firm, so the accounts are not left
    // without a firm.
    QString firm = VarToStr(fMember->lcFirm()->KeyValue()).trimmed();
    if (firm.isEmpty())
      firm = TransElemOwnFirm(this);
    fSource->SetFirmID(firm);
    // With a firm frame the target accounts are not set here; they take their firm in the branch
    // below, when that frame reports a change.
    if (fTrdAccFirmFrame)
      fTrdAccFirmFrame->SetFirmId(firm);
    else
      fTarget->SetFirmID(firm);
  } else if (fTrdAccFirmFrame && sender == fTrdAccFirmFrame) {
    fTarget->SetFirmID(fTrdAccFirmFrame->FirmID());
  }
}

void TdlgTransTransfer::BoardChanged(TRvsRecord* board) {
  TdlgMarkedBuySell::BoardChanged(board);
  // Null once FormCreate has removed the frame.
  if (fRmCheckUser)
    fRmCheckUser->SetEnabled(RowText(board, QStringLiteral("BOARDID")) == u"TRAN");
}

void TdlgTransTransfer::IndicateBuySell() {
  TdlgMarkedBuySell::IndicateBuySell();
  // The boxes are null until BuildForm has added them, so an earlier call ends here.
  if (!fSourceBox || !fTargetBox)
    return;
  const QChar direction = GetDirection();
  // For S the source box reads " Withdraw from " and the target box " Assign to " in the default
  // texts; for B the two swap. With another direction the captions stay as they are.
  if (direction == u'S') {
    fSourceBox->SetCaption(fSellPrompt);
    fTargetBox->SetCaption(fBuyPrompt);
  } else if (direction == u'B') {
    fSourceBox->SetCaption(fBuyPrompt);
    fTargetBox->SetCaption(fSellPrompt);
  }
}
