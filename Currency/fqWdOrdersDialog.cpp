/*
 * Turns what the user narrows in the dialog into the parameters of a WD_ORDERS transaction.
 * BuildForm creates the frames, and FormCreate then fits them to the fields the session's
 * transactions have; it may delete the account frame, so later code tests fTrdAcc before using it.
 * DisplayParams fills the frames from the opening parameters, and GatherParams goes the other way,
 * where a parameter left out means a wider withdrawal. The tick for both sides and the side tabs
 * exclude each other, and WdBuySellClick moves between the two states through fSavedBuySell.
 */
#include "Currency/fqWdOrdersDialog.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemCondPriceFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QRegularExpression>

namespace {

const QString kWdOrders = QStringLiteral("WD_ORDERS");
const QString kClientCode = QStringLiteral("CLIENTCODE");

// Text made only of blanks counts as nothing, so "  " is treated like null and GatherParams drops
// the parameter.
bool HoldsText(const Variant& value) {
  return !VarIsEmptyOrNull(value) && !VarToStr(value).trimmed().isEmpty();
}

} // namespace

QString TTransWdOrdersMeta::ClassName() const {
  return QStringLiteral("TdlgTransWdOrders");
}

QString TTransWdOrdersMeta::DefaultTransName() const {
  return kWdOrders;
}

TdlgBaseTransaction* TTransWdOrdersMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                     TDialogMode mode,
                                                     TRvsMarketType market) const {
  return new TdlgTransWdOrders(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                               TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> WdOrdersDialogClass() {
  // Made on the first call and shared afterwards, so callers get the same instance.
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransWdOrdersMeta>();
  return kMeta;
}

bool TdlgTransWdOrders::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransWdOrders::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Withdraw orders"));
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSecC>();
  fTrdAcc = panel->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  fTrader = panel->Add<TfrmTransElemTrader>();
  fWdBuySell = panel->Add<TTransCheckBox>(QStringLiteral("WdBuySell"));
  fWdBuySell->SetCaption(QStringLiteral("Buy and sell orders"));
  fWdBuySell->TabStop = true;
  // The tick reaches the tabs through this signal, which is why DisplayParams calls WdBuySellClick
  // itself when the box is already ticked and no change would follow.
  connect(fWdBuySell, &TTransControl::ValueChanged, this,
          [this] { Guarded([this] { WdBuySellClick(); }); });
  fCondPrice = panel->Add<TfrmTransElemCondPrice>();
  fFirm = panel->Add<TfrmTransElemCpFirm>(QStringLiteral("frmFirm"));
}

void TdlgTransWdOrders::FormCreate() {
  SetTransactionName(kWdOrders);
  IUlsoManager* manager = Manager();
  // Client codes are tested twice: here whether the withdrawal can carry one, below whether the
  // market's orders have one at all. If only the orders do, the account frame stays and just its
  // client box is off.
  fWdClientCode = manager && manager->TransactionFields(kWdOrders).contains(kClientCode);
  fSec->OrderMethods().Add(0x1000003, mmAnyBitSet);
  // No withdrawal by board group on the over-the-counter boards.
  fSec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    accept = accept && !RecordBoardInGroups(board, 0, 2);
  };
  fSec->SetEnableEmptyLookups(true);
  fFirm->CpFirmIdName = QStringLiteral("FIRMID");
  fFirm->CpFirmLabel()->SetCaption(QStringLiteral("Firm:"));
  fFirm->RequireValue = rvAny;
  fTrader->TraderIdName = QStringLiteral("TRADERID");
  fTrdAcc->NoDefaults = true;
  // A market has client codes when its orders carry one.
  const bool clientCodes =
      manager && manager->TransactionFields(QStringLiteral("ORDER")).contains(kClientCode);
  if (clientCodes) {
    fTrdAcc->lcClient()->SetEnabled(fWdClientCode);
  } else {
    // The pointer is cleared with the frame because DisplayParams, GatherParams and FrameChanged
    // tell by it whether accounts are in use.
    delete fTrdAcc;
    fTrdAcc = nullptr;
  }
  TdlgMarkedBuySell::FormCreate();
  SetDesignedOkCaption(QStringLiteral("Withdraw"));
  // Read while the tabs still carry their ordinary texts; after SecurityChanged has written the
  // swap texts over them, they could not be recovered from the tabs.
  const TTabControlModel& tabs = BuySell()->Tabs();
  for (int i = 0; i < tabs.Count(); ++i)
    fSaveBuySellList << tabs.TabText(i);
  const QString swap = Translator().Translate(u"TransOrderSwap", u"BuySell.Tabs.Strings",
                                              QStringLiteral("Sell/Buy\nBuy/Sell"));
  // The CR LF pair is tried before the single characters, so a translation with such line ends
  // gives two texts without an empty one between them.
  fSwapBuySellList = swap.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void TdlgTransWdOrders::DisplayParams(TRvsParams* params) {
  TdlgMarkedBuySell::DisplayParams(params);
  fFirm->SetFrameEnabled(IsAdministrator());
  // Combined with the box's present state, so this can switch the client box off but not on
  // against the base.
  if (fTrdAcc)
    fTrdAcc->lcClient()->SetEnabled(fWdClientCode && fTrdAcc->lcClient()->Enabled());
  // Null parameters give an empty side, which ends below with both sides ticked.
  const QString side =
      params ? VarToStr(params->Get(QStringLiteral("BUYSELL"))).trimmed() : QString();
  // Shown again while ticked, the tick makes no change of its own: the side just shown is
  // kept for unticking and no tab stays chosen.
  if (fWdBuySell->Checked())
    WdBuySellClick();
  else if (side != u"B" && side != u"S")
    fWdBuySell->SetChecked(true);
}

void TdlgTransWdOrders::WdBuySellClick() {
  // Both sides: no tab is chosen, so none shows a side that would not be sent, and the tabs
  // are greyed; the frames lie on the tab control's page and stay usable.
  TTabControlModel& tabs = BuySell()->Tabs();
  const bool bothSides = fWdBuySell->Checked();
  if (bothSides) {
    // With tab 1 chosen, ticking stores 1 and sets -1. A second call while ticked finds -1 and
    // leaves the stored 1 alone, so unticking returns to tab 1.
    if (tabs.TabIndex() >= 0)
      fSavedBuySell = tabs.TabIndex();
    tabs.SetTabIndex(-1);
  } else {
    tabs.SetTabIndex(fSavedBuySell);
  }
  for (int i = 0; i < tabs.Count(); ++i)
    tabs.SetTabEnabled(i, !bothSides);
  IndicateBuySell();
}

void TdlgTransWdOrders::GatherParams(TRvsParams* params) {
  // The base goes first, since the steps below correct or remove what it has put in.
  TdlgMarkedBuySell::GatherParams(params);
  if (fWdBuySell->Checked())
    params->Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral(" ")));
  if (!fSec->lcSec()->HasRow()) {
    params->Delete(fSec->SecBoardParamName);
    params->Delete(QStringLiteral("SECCODE"));
  }
  if (!fTrdAcc) {
    params->Delete(QStringLiteral("ACCOUNT"));
    params->Delete(kClientCode);
  }
  if (!fFirm->FrameEnabled())
    params->Delete(fFirm->CpFirmIdName);
  if (!HoldsText(params->Get(QStringLiteral("ACCOUNT"))))
    params->Delete(QStringLiteral("ACCOUNT"));
  if (!fWdClientCode || !HoldsText(params->Get(kClientCode)))
    params->Delete(kClientCode);
  params->Delete(QStringLiteral("BROKERREF"));
}

bool TdlgTransWdOrders::InputAccepted() {
  if (Executing())
    return false;
  // A board alone must not pass: GatherParams drops the board together with the missing security,
  // and the withdrawal would then cover more boards than the one on display.
  return fSec->lcBoard()->HasRow() == fSec->lcSec()->HasRow();
}

void TdlgTransWdOrders::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  IUlsoManager* manager = Manager();
  const bool clientCodes =
      manager && manager->TransactionFields(QStringLiteral("ORDER")).contains(kClientCode);
  // Only a change of the firm box itself moves the accounts to another firm; changes in the other
  // controls leave them as they are.
  if (clientCodes && fTrdAcc && control == fFirm->lcCpFirm())
    fTrdAcc->SetFirmID(VarToStr(fFirm->lcCpFirm()->KeyValue()).trimmed());
}

bool TdlgTransWdOrders::Confirm(TRvsParams* params) {
  QString question = ConstValue(u"ConfirmWdOrders");
  if (question.isEmpty())
    question = QStringLiteral("withdraw orders");
  return ShowConfirmation(question, TransactionName(), params, ConfirmFlags());
}

void TdlgTransWdOrders::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  const bool swap = RowText(security, QStringLiteral("INSTRTYPE")) == u"W";
  const QStringList& texts = swap ? fSwapBuySellList : fSaveBuySellList;
  TTabControlModel& tabs = BuySell()->Tabs();
  // Bounded by both lists, so if a translation supplies one text only, the second tab keeps the
  // text it has.
  for (int i = 0; i < tabs.Count() && i < texts.size(); ++i)
    tabs.SetTabText(i, texts.at(i));
}
