/*
 * Two dialogs that withdraw, or reject, negotiated deals by condition, the second built on the
 * first and sending the same WD_NEGDEAL transaction. BuildForm makes the controls, FormCreate sets
 * their filters and the tab texts, and DisplayParams fills them and remembers SENTRECV.
 * GatherParams later turns the controls back into parameters, dropping those whose field is blank
 * or disabled. The tick for both sides and the buy/sell tabs exclude each other through
 * WdBuySellClick.
 */
#include "Currency/fqWdNegdealsDialog.h"

#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QRegularExpression>

namespace {

const QString kWdNegdeal = QStringLiteral("WD_NEGDEAL");
const QString kRejectSection = QStringLiteral("TransRejectNegdeals");
// The help topic of rejecting received deals.
constexpr int32_t kReceivedHelpContext = 20430;

// A constant without a text gives the English wording, so the question is not left blank.
QString ConstText(QStringView key, const char* english) {
  const QString text = ConstValue(key);
  return text.isEmpty() ? QString::fromUtf8(english) : text;
}

QString RejectText(QStringView key, const char* english) {
  return Translator().Translate(kRejectSection, key, QString::fromUtf8(english));
}

} // namespace

QString TTransWdNegdealsMeta::ClassName() const {
  return QStringLiteral("TdlgTransWdNegdeals");
}

QString TTransWdNegdealsMeta::DefaultTransName() const {
  return kWdNegdeal;
}

TdlgBaseTransaction* TTransWdNegdealsMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                       TDialogMode mode,
                                                       TRvsMarketType market) const {
  return new TdlgTransWdNegdeals(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                 TdlgBaseKQ::DefaultValueSets());
}

QString TTransRejectNegdealsMeta::ClassName() const {
  return QStringLiteral("TdlgTransRejectNegdeals");
}

TdlgBaseTransaction* TTransRejectNegdealsMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                           TDialogMode mode,
                                                           TRvsMarketType market) const {
  return new TdlgTransRejectNegdeals(*this, owner, store, mode, market,
                                     TdlgBaseKQ::DefaultManager(), TdlgBaseKQ::DefaultValueSets());
}

// One description shared by all callers, made at the first call.
std::shared_ptr<const TTransDialogMeta> WdNegdealsDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransWdNegdealsMeta>();
  return kMeta;
}

std::shared_ptr<const TTransDialogMeta> RejectNegdealsDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransRejectNegdealsMeta>();
  return kMeta;
}

TdlgTransWdNegdeals::~TdlgTransWdNegdeals() = default;

// The base builds the panel first and the frames are added to it; FormCreate relies on all of them
// being there.
void TdlgTransWdNegdeals::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  fFirmCaption = QStringLiteral("Firm:");
  SetCaption(QStringLiteral("Withdraw Negdeals by Condition"));
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSecC>();
  fTrader = panel->Add<TfrmTransElemTrader>();
  fCpFirm = panel->Add<TfrmTransElemFqFirm>();
  fWdBuySell = panel->Add<TTransCheckBox>(QStringLiteral("WdBuySell"));
  fWdBuySell->SetCaption(QStringLiteral("Withdraw buy and sell orders"));
  fWdBuySell->TabStop = true;
  connect(fWdBuySell, &TTransControl::ValueChanged, this,
          [this] { Guarded([this] { WdBuySellClick(); }); });
}

void TdlgTransWdNegdeals::FormCreate() {
  SetTransactionName(kWdNegdeal);
  fSec->OrderMethods().Add(4, mmAnyBitSet);
  // Leaves the board RFSM out of the list by a "not equal" filter.
  fSec->BoardsFilter()
      .Add(QStringLiteral("BOARDID"), Variant(QStringLiteral("RFSM")))
      ->SetRelation(prNE);
  // Board and security may both stay empty: every board's deals.
  fSec->SetEnableEmptyLookups(true);
  // Not on the weighted-average, repo-fixing and fixing boards.
  fSec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    accept = accept && !RecordBoardInGroups(board, 1, 2);
  };
  fCpFirm->CpFirmIdName = QStringLiteral("FIRMID");
  fCpFirm->RequireValue = rvAny;
  TdlgMarkedBuySell::FormCreate();
  SetDesignedOkCaption(QStringLiteral("Withdraw Orders"));
  Again()->SetVisible(false);
  RepeatLink()->SetVisible(false);
  // The plain tab texts are taken from the tabs as they stand now, and SecurityChanged puts them
  // back after a swap has replaced them.
  const TTabControlModel& tabs = BuySell()->Tabs();
  fSaveBuySellList->clear();
  for (int i = 0; i < tabs.Count(); ++i)
    *fSaveBuySellList << tabs.TabText(i);
  const QString swap = Translator().Translate(u"TransOrderSwap", u"BuySell.Tabs.Strings",
                                              QStringLiteral("Sell/Buy\nBuy/Sell"));
  *fSwapBuySellList = swap.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Null parameters are allowed: SENTRECV is then null, the last branch applies and, with no side
// given, the both-sides box gets ticked.
void TdlgTransWdNegdeals::DisplayParams(TRvsParams* params) {
  fSentRecv = params ? params->Get(QStringLiteral("SENTRECV")) : Variant();
  const QString sentRecv = VarToStr(fSentRecv).trimmed();
  // Disabling a frame does more than grey it out: GatherParams drops the parameter of a disabled
  // frame. "S" thus sends no counterparty firm, and anything else no trader.
  if (sentRecv == u"S") {
    fCpFirm->SetFrameEnabled(false);
  } else if (sentRecv == u"R") {
    fTrader->SetFrameEnabled(false);
    fHelpContext = kReceivedHelpContext;
  } else {
    fTrader->SetFrameEnabled(false);
    fCpFirm->CpFirmLabel()->SetCaption(fFirmCaption);
  }
  TdlgMarkedBuySell::DisplayParams(params);
  const QString side =
      params ? VarToStr(params->Get(QStringLiteral("BUYSELL"))).trimmed() : QString();
  // Shown again while ticked, the tick makes no change of its own: the side just shown is
  // kept for unticking and no tab stays chosen.
  if (fWdBuySell->Checked())
    WdBuySellClick();
  else if (side != u"B" && side != u"S")
    fWdBuySell->SetChecked(true);
}

// Ticking clears the chosen tab, and unticking brings back the saved one.
void TdlgTransWdNegdeals::WdBuySellClick() {
  TTabControlModel& tabs = BuySell()->Tabs();
  if (fWdBuySell->Checked()) {
    // With no tab chosen there is nothing to save. With tab 1 chosen, ticking saves 1 and sets -1;
    // a second call while ticked finds -1 and leaves the 1 alone, so unticking returns to tab 1.
    if (tabs.TabIndex() >= 0)
      fSavedBuySell = tabs.TabIndex();
    tabs.SetTabIndex(-1);
  } else {
    tabs.SetTabIndex(fSavedBuySell);
  }
  IndicateBuySell();
}

// Runs after the base has gathered its parameters and corrects them, so the base call has to stay
// first.
void TdlgTransWdNegdeals::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  // Both sides are sent as a single space, replacing whatever the base took from the tabs, where
  // none is chosen.
  if (fWdBuySell->Checked())
    params->Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral(" ")));
  // Without a security the pair of board and code is removed. A board chosen alone goes out as
  // BOARDID instead; with neither chosen, no board or security condition remains.
  if (!fSec->lcSec()->HasRow()) {
    params->Delete(fSec->SecBoardParamName);
    params->Delete(QStringLiteral("SECCODE"));
    if (fSec->lcBoard()->HasRow())
      params->Put(QStringLiteral("BOARDID"), fSec->lcBoard()->KeyValue());
  }
  if (!fTrader->FrameEnabled())
    params->Delete(fTrader->TraderIdName);
  if (!fCpFirm->FrameEnabled())
    params->Delete(fCpFirm->CpFirmIdName);
  // Sends back the value DisplayParams was given, unchanged, as a parameter marked not visible.
  params->Put(QStringLiteral("SENTRECV"), fSentRecv)->SetVisible(false);
}

// Refuses while a transaction is executing, and refuses a security without its board. A board
// alone, or neither, is accepted as a wider condition.
bool TdlgTransWdNegdeals::InputAccepted() {
  if (Executing())
    return false;
  return !(fSec->lcSec()->HasRow() && !fSec->lcBoard()->HasRow());
}

QString TdlgTransWdNegdeals::ConfirmQuestion() const {
  return ConstText(u"ConfirmWdNegdeals", "withdraw negdeals");
}

TConfirmFlags TdlgTransWdNegdeals::ConfirmationFlags() const {
  return ConfirmFlags();
}

bool TdlgTransWdNegdeals::Confirm(TRvsParams* params) {
  return ShowConfirmation(ConfirmQuestion(), TransactionName(), params, ConfirmationFlags());
}

// Type "W" switches the tabs to the swap captions, and any other type switches them back.
void TdlgTransWdNegdeals::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  const bool swap = RowText(security, QStringLiteral("INSTRTYPE")) == u"W";
  const QStringList& texts = swap ? *fSwapBuySellList : *fSaveBuySellList;
  TTabControlModel& tabs = BuySell()->Tabs();
  // Stops at the shorter of the two counts: a translation with one line changes only the first
  // tab, and the second keeps the text it had.
  for (int i = 0; i < tabs.Count() && i < texts.size(); ++i)
    tabs.SetTabText(i, texts.at(i));
}

// The texts are set after the inherited BuildForm, which creates the box and gives it and the
// window their withdrawal wording.
void TdlgTransRejectNegdeals::BuildForm() {
  TdlgTransWdNegdeals::BuildForm();
  SetCaption(RejectText(u"Caption", "Reject Negdeals by Condition"));
  WdBuySell()->SetCaption(RejectText(u"WdBuySell.Caption", "Reject buy and sell orders"));
}

// The inherited FormCreate sets "Withdraw Orders" on the button, so the rejecting caption has to
// follow it.
void TdlgTransRejectNegdeals::FormCreate() {
  TdlgTransWdNegdeals::FormCreate();
  SetDesignedOkCaption(RejectText(u"Ok.Caption", "Reject Orders"));
}

QString TdlgTransRejectNegdeals::ConfirmQuestion() const {
  return ConstText(u"ConfirmNegdealsReject", "reject negdeals");
}

// Empty flags, where the withdrawing dialog passes on its ConfirmFlags().
TConfirmFlags TdlgTransRejectNegdeals::ConfirmationFlags() const {
  return TConfirmFlags();
}
