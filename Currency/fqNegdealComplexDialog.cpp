/*
 * Builds and runs the form that enters both sides of a negotiated deal, with the layout and rules
 * kept in TNegdealComplexFrames so that another complex dialog can use them. BuildForm creates the
 * frames, FormCreate sets filters and parameter names, and later events pass through the base
 * class before reaching the frames. Whether TrdAccFirm is null decides who supplies CPFIRMID,
 * whether the target follows a chosen member and whether the side can be switched. The fixing
 * flags set on a security change are used again just before sending.
 */
#include "Currency/fqNegdealComplexDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqBoardFilters.h"
#include "Currency/fqFixing.h"
#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemMatchRefFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kComplexNegdeal = QStringLiteral("COMPLEX_NEGDEAL");

} // namespace

// --- TNegdealComplexFrames

void TNegdealComplexFrames::Build(TdlgMarkedBuySell& dialog, bool valueCheck,
                                  const QString& sourceCaption, const QString& targetCaption) {
  // Every pointer filled here is used by Create and the event methods, so Build has to come before
  // them. NegdealValue stays null when no value check is wanted.
  TTransRectangle* panel = dialog.BuySellPanel();
  Sec = panel->Add<TfrmTransElemSecC>();
  SettleCode = panel->Add<TfrmTransElemSettleCodeA>();
  Price = panel->Add<TfrmTransElemPriceC>();
  Qty = panel->Add<TfrmTransElemQtyC>();
  SourceBox = panel->Add<TTransPanel>(QStringLiteral("SourceBox"));
  SourceBox->SetCaption(sourceCaption);
  Source = SourceBox->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmSource"));
  TargetBox = panel->Add<TTransPanel>(QStringLiteral("TargetBox"));
  TargetBox->SetCaption(targetCaption);
  Target = TargetBox->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTarget"));
  MatchRef = dialog.Add<TfrmTransElemMatchRef>();
  if (valueCheck)
    NegdealValue = dialog.Add<TfrmTransElemNegdealValue>();
  Commission = dialog.Add<TfrmTransElemCommission>();
  // The frames are walked in this order: the panel's first, then those below it.
  int order = 1;
  // The numbering runs on from the panel to the frames below it. If the panel holds just the six
  // controls added above, they get 1 to 6, then match reference 7, value check 8 and commission 9;
  // without the value check, commission gets 8.
  for (TTransControl* control : panel->Controls())
    control->TabOrder = order++;
  for (TTransControl* frame :
       {static_cast<TTransControl*>(MatchRef), static_cast<TTransControl*>(NegdealValue),
        static_cast<TTransControl*>(Commission)})
    if (frame)
      frame->TabOrder = order++;
  // The prompts are loaded while the form is being built, so that IndicateBuySell has texts to put
  // on the boxes.
  Localize(dialog);
}

void TNegdealComplexFrames::Create(TdlgMarkedBuySell& dialog) {
  Price->SetHidePriceInfo(true);
  Qty->ShowFaceValue = true;
  // Build adds the settle code frame for every market, and it is removed here where the market has
  // no such field. The pointer must be cleared with it, since frmSettleCode() hands it out and
  // null is how callers learn that the frame is gone.
  if (!MarketHasSettleCodes(dialog)) {
    delete SettleCode;
    SettleCode = nullptr;
  } else {
    SettleCode->QuerySecSettleCodes()->SetVisible(false);
  }
  // The search finds nothing in the plain dialog, and the null result is kept as the mark of that
  // variant. GatherParams, FrameChanged and TdlgTransNegdealComplex::FormCreate all test it, so
  // they depend on this step having run.
  TrdAccFirm = dialog.FindFrame<TfrmTransElemFirm>();
  if (TrdAccFirm) {
    TrdAccFirm->FirmIDName = QStringLiteral("CPFIRMID");
    // The member starts as the user's own firm until another is chosen.
    TrdAccFirm->SetFirmId(TransElemOwnFirm(&dialog));
  }
  // Source and target are the same kind of frame, so the target needs parameter names of its own;
  // under shared names the two accounts of one deal could not be told apart.
  Target->TrdAccName = QStringLiteral("CPACCOUNT");
  Target->BrokerRefName = QStringLiteral("CPBROKERREF");
  Target->ClientCodeName = QStringLiteral("CPCLIENTCODE");
}

// With a member frame present, that frame carries the CPFIRMID name given to it in Create, so
// adding the value here as well would supply it twice.
void TNegdealComplexFrames::GatherParams(TRvsParams* params) const {
  if (!TrdAccFirm)
    params->Put(QStringLiteral("CPFIRMID"), Variant(Target->FirmID()))->SetVisible(false);
}

// Changes of other controls pass through without effect; just the member's own combo moves the
// target to another firm.
void TNegdealComplexFrames::FrameChanged(TTransControl* control) {
  if (TrdAccFirm && control == TrdAccFirm->lcFirm())
    Target->SetFirmID(TrdAccFirm->FirmID());
}

void TNegdealComplexFrames::IndicateBuySell(const TdlgMarkedBuySell& dialog) {
  // The boxes are null until Build has made them, so a side indicated earlier has nothing to
  // caption.
  if (!SourceBox || !TargetBox)
    return;
  // Any direction other than 'S' is shown as a buy. With 'S' the source box reads as the selling
  // account and the target as the buying one; with 'B' the two captions change places.
  const bool sell = dialog.GetDirection() == u'S';
  SourceBox->SetCaption(sell ? SellPrompt : BuyPrompt);
  TargetBox->SetCaption(sell ? BuyPrompt : SellPrompt);
}

void TNegdealComplexFrames::Localize(const TdlgMarkedBuySell& dialog) {
  // The section comes from the runtime class, not from this struct, so each dialog class that uses
  // these frames has its own prompts. A derived dialog needs Q_OBJECT for this, otherwise it would
  // report its base class's name.
  const QString section =
      TTarvoTranslator::StripPrefix(QString::fromLatin1(dialog.metaObject()->className()));
  SellPrompt = Translator().Translate(section, u"SellPrompt", QStringLiteral(" Sell from account"));
  BuyPrompt = Translator().Translate(section, u"BuyPrompt", QStringLiteral(" Buy to account"));
}

// --- TdlgTransNegdealComplex

QString TTransNegdealComplexMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdealComplex");
}

QString TTransNegdealComplexMeta::DefaultTransName() const {
  return kComplexNegdeal;
}

QString TTransNegdealComplexMeta::ConfirmPrompt() const {
  // An empty text from the constants falls back to the built-in wording, so the prompt is not left
  // blank.
  QString text = ConstValue(u"ConfirmNegdealComplex");
  return text.isEmpty() ? QStringLiteral("complex negdeal") : text;
}

TdlgBaseTransaction* TTransNegdealComplexMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                           TDialogMode mode,
                                                           TRvsMarketType market) const {
  return new TdlgTransNegdealComplex(*this, owner, store, mode, market,
                                     TdlgBaseKQ::DefaultManager(), TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealComplexDialogClass() {
  // The class object is made on the first call and shared by all later ones, so every caller gets
  // the same instance.
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealComplexMeta>();
  return kMeta;
}

TdlgTransNegdealComplex::~TdlgTransNegdealComplex() = default;

void TdlgTransNegdealComplex::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter Complex Negdeal"));
  // These captions last until IndicateBuySell replaces them with the prompts for the side.
  fFrames.Build(*this, true, QStringLiteral(" From "), QStringLiteral(" To "));
}

// The filters, default board and frame rules are in place before the base FormCreate runs.
// fFrames.Create must also precede the test of TrdAccFirm below, because that is where the pointer
// is set.
void TdlgTransNegdealComplex::FormCreate() {
  SetTransactionName(kComplexNegdeal);
  IterationOrder = ioTabOrder;
  TfrmTransElemSecC* sec = fFrames.Sec;
  sec->OrderMethods().Add(4, mmAnyBitSet);
  // Not on the weighted-average, repo-fixing, fixing and clearing boards, nor over the counter.
  TRvsParam* boards = AddBoardGroupsFilter(sec->BoardsFilter(), 1, 0, prNE);
  // The helper returns its not-equal parameter, and both values are appended to that one, so they
  // extend the same exclusion instead of forming a new condition.
  AddParamValue(*boards, Variant(QStringLiteral("OTCT")));
  AddParamValue(*boards, Variant(QStringLiteral("OTCF")));
  sec->SecurityFilter()
      .Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")))
      ->SetRelation(prNE);
  sec->DefaultBoard = QStringLiteral("CNGD");
  fFrames.Create(*this);
  // Without a counterparty member the deal sells from the source account.
  if (!fFrames.TrdAccFirm)
    FreeBuySellTab(0);
  TdlgMarkedBuySell::FormCreate();
  fConfirmationOverridable = true;
}

void TdlgTransNegdealComplex::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  fFrames.GatherParams(params);
}

void TdlgTransNegdealComplex::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  fFrames.FrameChanged(control);
}

void TdlgTransNegdealComplex::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  // The mark is cleared first because IsFixingSecurity is skipped for a null security; otherwise
  // the mark of the previous security would remain.
  fWap = false;
  fFixing = security && IsFixingSecurity(security, fWap);
  ApplyFixingRule(fFrames.Price, fFixing, fWap);
}

void TdlgTransNegdealComplex::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  // In this case ApplyFixingRule has disabled the price frame and requires no value, so PRICE may
  // be absent. A price already among the parameters is kept.
  if (fFixing && !fWap && !params->Find(QStringLiteral("PRICE")))
    params->Put(QStringLiteral("PRICE"), Variant(0))->SetVisible(false);
}

void TdlgTransNegdealComplex::IndicateBuySell() {
  TdlgMarkedBuySell::IndicateBuySell();
  fFrames.IndicateBuySell(*this);
}

IRMOrderCalculator* TdlgTransNegdealComplex::QtyCalculator() const {
  return fFrames.Qty;
}
