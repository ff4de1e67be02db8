/*
 * Sets up the dialog that enters both sides of a swap deal and gathers its parameters. The meta
 * object supplies the class name, transaction name and confirmation text and creates the dialog.
 * BuildForm builds the frames, then FormCreate gives them their filters and price rules before
 * creating them. GatherParams, FrameChanged and IndicateBuySell each run the inherited step first
 * and then pass the same work to fFrames, the state they share.
 */
#include "Currency/fqNegdealSwapComplexDialog.h"

#include "Currency/fqBoardFilters.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kComplexNegdealSwap = QStringLiteral("COMPLEX_NEGDEAL_SWAP");

} // namespace

QString TTransNegdealSwapComplexMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdealSwapComplex");
}

QString TTransNegdealSwapComplexMeta::DefaultTransName() const {
  return kComplexNegdealSwap;
}

QString TTransNegdealSwapComplexMeta::ConfirmPrompt() const {
  // An empty result from the text lookup falls back to the English wording, so the confirmation is
  // not left blank.
  QString text = ConstValue(u"ConfirmNegdealSWAPComplex");
  return text.isEmpty() ? QStringLiteral("SWAP complex negdeal") : text;
}

TdlgBaseTransaction* TTransNegdealSwapComplexMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                               TDialogMode mode,
                                                               TRvsMarketType market) const {
  return new TdlgTransNegdealSwapComplex(*this, owner, store, mode, market,
                                         TdlgBaseKQ::DefaultManager(),
                                         TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealSwapComplexDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealSwapComplexMeta>();
  return kMeta;
}

TdlgTransNegdealSwapComplex::~TdlgTransNegdealSwapComplex() = default;

void TdlgTransNegdealSwapComplex::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter SWAP Complex Negdeal"));
  // The designed captions are the other way round; the side's prompts replace them.
  fFrames.Build(*this, false, QStringLiteral(" To "), QStringLiteral(" From "));
}

void TdlgTransNegdealSwapComplex::FormCreate() {
  SetTransactionName(kComplexNegdealSwap);
  IterationOrder = ioTabOrder;
  TfrmTransElemSecC* sec = fFrames.Sec;
  // The mask 4 is the bit kNegdealMethod; with mmAnyBitSet a board qualifies when its order
  // methods contain that bit.
  sec->OrderMethods().Add(4, mmAnyBitSet);
  // Not on the weighted-average, repo-fixing and fixing boards, nor on the over-the-counter,
  // special and clearing ones.
  AddBoardGroupsFilter(sec->BoardsFilter(), 1, 1, prNE);
  sec->SecurityFilter().Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")));
  sec->DefaultBoard = QStringLiteral("CNGD");
  // The price is a difference of two legs: 0 and -0.5 are valid entries, while an empty price is
  // refused.
  fFrames.Price->RequireValue = rvNotNull;
  fFrames.Price->NegativeAllowed = true;
  // The filters, default board and price rules are in place before the frames are created; the
  // inherited FormCreate runs after the frames and the tab are settled.
  fFrames.Create(*this);
  // Without a counterparty member the deal sells from the source account.
  if (!fFrames.TrdAccFirm)
    FreeBuySellTab(0);
  TdlgMarkedBuySell::FormCreate();
  fConfirmationOverridable = true;
}

void TdlgTransNegdealSwapComplex::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  fFrames.GatherParams(params);
}

void TdlgTransNegdealSwapComplex::FrameChanged(TfrmBaseTransaction* sender,
                                               TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  fFrames.FrameChanged(control);
}

void TdlgTransNegdealSwapComplex::IndicateBuySell() {
  TdlgMarkedBuySell::IndicateBuySell();
  fFrames.IndicateBuySell(*this);
}

IRMOrderCalculator* TdlgTransNegdealSwapComplex::QtyCalculator() const {
  return fFrames.Qty;
}
