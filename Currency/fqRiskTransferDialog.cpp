/*
 * Runs the entry dialog for a risk transfer between one of the user's accounts and a
 * counterparty's account. BuildForm creates the frames and the two account boxes, and FormCreate
 * then picks the transaction name and narrows what the frames offer, so it needs the frames in
 * place. While the user works, FrameChanged starts the account text from the chosen firm, and
 * IndicateBuySell rewrites the box captions for the side. InputAccepted and GatherParams both read
 * the account through TrimmedAccount, so the text that is tested is the text that is sent.
 */
#include "Currency/fqRiskTransferDialog.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kRiskTransfer = QStringLiteral("RISK_TRANSFER");
const QString kComplexNegdeal = QStringLiteral("COMPLEX_NEGDEAL");
// The part of a firm's code that begins each of its trading accounts.
constexpr int kAccountPrefixLength = 7;

// An edit that keeps its text in upper case, as the exchange writes account codes.
class TTransUpperCaseEdit : public TTransEdit {
 public:
  using TTransEdit::TTransEdit;
  // The value is upper-cased before the inherited setter sees it, so "ab12" is handed on as
  // "AB12".
  void SetText(const QString& value) override { TTransEdit::SetText(value.toUpper()); }
};

// Blanks and control characters at both ends go.
QString TrimmedAccount(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  // The second loop stops at `first`, so text made only of blanks gives an empty string and not a
  // negative length. For " AB " the loops end with first = 1 and last = 3, and two characters are
  // returned. Characters above U+0020, such as a no-break space, are kept.
  while (first < last && text.at(first) <= u' ')
    ++first;
  while (last > first && text.at(last - 1) <= u' ')
    --last;
  return text.mid(first, last - first);
}

} // namespace

QString RiskTransferTransaction(IUlsoManager* manager) {
  // An empty field list is read as "the interface has no such transaction". Without a manager the
  // test stops at once and RISK_TRANSFER is returned.
  return manager && manager->TransactionFields(kRiskTransfer).isEmpty() ? kComplexNegdeal
                                                                        : kRiskTransfer;
}

QString TTransRiskTransferMeta::ClassName() const {
  return QStringLiteral("TdlgTransRiskTransfer");
}

QString TTransRiskTransferMeta::DefaultTransName() const {
  return kRiskTransfer;
}

QString TTransRiskTransferMeta::ConfirmPrompt() const {
  const QString text = ConstValue(u"ConfirmRiskTransfer");
  return text.isEmpty() ? QStringLiteral("risk transfer order") : text;
}

TdlgBaseTransaction* TTransRiskTransferMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                         TDialogMode mode,
                                                         TRvsMarketType market) const {
  return new TdlgTransRiskTransfer(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                   TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> RiskTransferDialogClass() {
  // Made on the first call and shared by later ones, so callers get the same object.
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransRiskTransferMeta>();
  return kMeta;
}

void TdlgTransRiskTransfer::Localize() {
  const TTarvoTranslator& texts = Translator();
  fSellPrompt =
      texts.Translate(u"TransRiskTransfer", u"SellPrompt", QStringLiteral(" Sell from account"));
  fBuyPrompt =
      texts.Translate(u"TransRiskTransfer", u"BuyPrompt", QStringLiteral(" Buy to account"));
}

void TdlgTransRiskTransfer::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Risk Transfer"));
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSecC>();
  fQty = panel->Add<TfrmTransElemQtyA>();
  fSourceBox = panel->Add<TTransPanel>(QStringLiteral("SourceBox"));
  fSourceBox->SetCaption(QStringLiteral(" From "));
  fSource = fSourceBox->Add<TfrmTransElemTrdAcc>(QStringLiteral("frmSource"));
  fTarget = panel->Add<TTransPanel>(QStringLiteral("frmTarget"));
  fTarget->SetCaption(QStringLiteral(" To "));
  fCpFirm = fTarget->Add<TfrmTransElemFqFirm>();
  fEdCpTrdAcc = fTarget->Add<TTransUpperCaseEdit>(QStringLiteral("edCpTrdAcc"));
  fEdCpTrdAcc->SetCaption(QStringLiteral("Trd. account:"));
  fEdCpTrdAcc->MaxLength = 12;
  fEdCpTrdAcc->TabStop = true;
  // Numbers follow the order of the panel's control list, and FormCreate selects ioTabOrder for
  // iteration, so moving an Add call above can change more than the look.
  int order = 1;
  for (TTransControl* control : panel->Controls())
    control->TabOrder = order++;
  Localize();
}

void TdlgTransRiskTransfer::FormCreate() {
  SetTransactionName(RiskTransferTransaction(Manager()));
  IterationOrder = ioTabOrder;
  // Only boards that take negotiated deals, no swaps.
  fSec->OrderMethods().Add(4, mmAnyBitSet);
  fSec->SecurityFilter()
      .Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")))
      ->SetRelation(prNE);
  fQty->ShowFaceValue = true;
  fCpFirm->SetFirmTypeMask(1);
  TdlgMarkedBuySell::FormCreate();
  fConfirmationOverridable = true;
}

void TdlgTransRiskTransfer::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  params->Put(QStringLiteral("CPACCOUNT"), Variant(TrimmedAccount(fEdCpTrdAcc->Text())));
}

bool TdlgTransRiskTransfer::InputAccepted() {
  // The inherited test comes first, and its refusal settles the answer. An account of blanks alone
  // counts as none.
  return TdlgMarkedBuySell::InputAccepted() && !TrimmedAccount(fEdCpTrdAcc->Text()).isEmpty();
}

void TdlgTransRiskTransfer::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  // Choosing a firm replaces whatever account text is there. A key "ab12345678" gives "AB12345",
  // and a key shorter than 7 characters is taken whole.
  if (control == fCpFirm->lcCpFirm())
    fEdCpTrdAcc->SetText(
        VarToStr(fCpFirm->lcCpFirm()->KeyValue()).trimmed().left(kAccountPrefixLength));
}

void TdlgTransRiskTransfer::IndicateBuySell() {
  TdlgMarkedBuySell::IndicateBuySell();
  // The boxes are null until BuildForm has got past its inherited part, so a call that comes
  // earlier must end here.
  if (!fSourceBox || !fTarget)
    return;
  const QChar direction = GetDirection();
  // The user's own account is the selling side for 'S' and the buying side for 'B', so the two
  // prompts change places. With another direction the boxes keep the captions they had, at first "
  // From " and " To ".
  if (direction == u'S') {
    fSourceBox->SetCaption(fSellPrompt);
    fTarget->SetCaption(fBuyPrompt);
  } else if (direction == u'B') {
    fSourceBox->SetCaption(fBuyPrompt);
    fTarget->SetCaption(fSellPrompt);
  }
}
