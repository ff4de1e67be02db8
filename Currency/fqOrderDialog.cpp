/*
 * Builds the currency market's order entry form and turns what the user entered into the
 * parameters of an order transaction. A shared meta object creates the dialog, BuildForm places
 * the frames, and FormCreate configures them through the pointers BuildForm stored, so that order
 * must hold. Frame and security changes adjust other frames while the user works. GatherParams
 * then writes the choices as entered, and BeforeExecute corrects them for the order type and the
 * security found in the store.
 */
#include "Currency/fqOrderDialog.h"

#include "Currency/fqAccount.h"
#include "Currency/fqFixing.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTradeEntry.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"
#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitVWAPFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransElemValueFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kEntryType = QStringLiteral("PRICEYIELDENTERTYPE");

} // namespace

QString TTransOrderMeta::ClassName() const {
  return QStringLiteral("TdlgTransOrder");
}

QString TTransOrderMeta::DefaultTransName() const {
  return QStringLiteral("ORDER");
}

TdlgBaseTransaction* TTransOrderMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                  TDialogMode mode, TRvsMarketType market) const {
  return new TdlgTransOrder(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                            TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> OrderDialogClass() {
  // A function-local static is built on the first call and lives until the program ends, so
  // callers share one meta object.
  static const std::shared_ptr<const TTransDialogMeta> kMeta = std::make_shared<TTransOrderMeta>();
  return kMeta;
}

TdlgTransOrder::~TdlgTransOrder() = default;

bool TdlgTransOrder::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransOrder::BuildForm() {
  // The base form comes first because BuySellPanel() is used right after it. Frames added through
  // panel sit on the side panel, the others on the dialog itself.
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter Order"));
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSecC>();
  fMktLimit = Add<TfrmTransElemMktLimitVWAP>();
  fImmCancel = Add<TfrmTransElemImmCancel>();
  fSplitFlag = Add<TfrmTransElemSplitFlag>();
  fPrice = panel->Add<TfrmTransElemPriceC>();
  fQty = panel->Add<TfrmTransElemQtyC>();
  fValue = panel->Add<TfrmTransElemValue>();
  fWaPrice = Add<TfrmTransElemWaPrice>();
  fLifeTime = Add<TfrmTransElemLifeTime>();
  fHidden = panel->Add<TfrmTransElemHidden>();
  fMember = panel->Add<TfrmTransElemMember>();
  fClientRef = Add<TfrmTransElemClientRef>();
  fTrdAcc = Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  fRmCheck = Add<TfrmTransElemRmCheck>();
  fCommission = Add<TfrmTransElemCommission>();
  fTrdAccFirm = Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
  fCcpTradeType = Add<TfrmTransElemCcpTradeType>();
}

void TdlgTransOrder::FormCreate() {
  // IsAdministrator is virtual, so a derived class can change which transaction name is chosen
  // here.
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_ORDER") : QStringLiteral("ORDER"));
  fSec->OrderMethods().Add(0x1000003, mmAnyBitSet);
  // No orders on the over-the-counter boards or their clearing boards.
  fSec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    // The test can only narrow the choice: a board that arrives with accept false stays refused.
    accept = accept && !RecordBoardInGroups(board, 0, 0);
  };
  // prNE turns the entry into "not equal", so instruments of type "W" are left out. The order
  // information dialog treats that same type as a swap.
  fSec->SecurityFilter()
      .Put(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")))
      ->SetRelation(prNE);
  fSec->DefaultBoard = QStringLiteral("CETS");
  fImmCancel->ShowBOC = true;
  fQty->ShowFaceValue = true;
  CreateAccountFrames(*this);
  // The frame is removed when it reports no support, and the pointer is cleared so that nothing
  // can reach the deleted object through it.
  if (!fCcpTradeType->Supported()) {
    delete fCcpTradeType;
    fCcpTradeType = nullptr;
  }
  // A new order is a limit order until the trader, the opening parameters or a board without
  // limit orders choose another type.
  fMktLimit->OptionLimit()->SetChecked(true);
  TdlgMarkedBuySell::FormCreate();
  CreateDefaultAccount(this);
  fConfirmationOverridable = true;
}

void TdlgTransOrder::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  params->Put(kEntryType,
              Variant(fWaPrice->WaPrice()->Checked() ? QStringLiteral("W") : QStringLiteral("P")));
  PutDefaultAccount(*params, fAccount.get());
}

bool TdlgTransOrder::InputAccepted() {
  // The account is tested first, and the base check does not run until it is ready.
  return DefaultAccountReady(fAccount.get()) && TdlgMarkedBuySell::InputAccepted();
}

void TdlgTransOrder::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  FollowEntryFirm(*this, fMember, control, {{fTrdAccFirm, fTrdAcc, fAccount.get()}});
}

void TdlgTransOrder::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  // Only the first character of MKTLIMIT decides. An empty value gives an empty kind, which
  // matches neither "M" nor "W".
  const QString kind = VarToStr(params->Get(QStringLiteral("MKTLIMIT"))).left(1);
  bool wap = false;
  TRvsRecord* security = nullptr;
  // The row is looked up by board and then code. Without a store or a SECURITIES table, security
  // stays null and is passed on as null.
  if (TRvsTable* securities = Store() ? Store()->FindTable(QStringLiteral("SECURITIES")) : nullptr)
    security = securities->Find(
        {params->Get(QStringLiteral("SECBOARD")), params->Get(QStringLiteral("SECCODE"))});
  const bool fixing = IsFixingSecurity(security, wap);
  // This has to precede the PRICE step below. With the weighted-average box ticked, GatherParams
  // put "W"; for a market order, kind "M", the entry type becomes "P" here, so the test for "W"
  // fails and PRICE is kept.
  if ((fixing && !wap) || kind == u"M" || kind == u"W") {
    PutUnlisted(*params, kEntryType, "P");
    PutUnlisted(*params, QStringLiteral("SPLITFLAG"), "S");
  }
  if (VarToStr(params->Get(kEntryType)) == u"W")
    params->Delete(QStringLiteral("PRICE"));
  // Runs after PRICE may have been deleted, so that a "W" order still carries the field, as a
  // null.
  EnsureOrderFields(*params);
  if (!fClientCodes)
    FillDefaultAccount(this, *params);
}

bool TdlgTransOrder::Confirm(TRvsParams* params) {
  // The question comes from the named constant, with a plain word as fallback when that constant
  // is empty.
  QString question = ConstValue(u"ConfirmOrder");
  if (question.isEmpty())
    question = QStringLiteral("order");
  return ShowConfirmation(question, TransactionName(), params, ConfirmFlags());
}

void TdlgTransOrder::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  bool wap = false;
  const bool fixing = IsFixingSecurity(security, wap);
  // An ordinary security leaves both frames enabled. A fixing security with wap set keeps the
  // price and loses the value; one without it loses both.
  fPrice->SetFrameEnabled(!fixing || wap);
  fValue->SetFrameEnabled(!fixing);
}
