/*
 * Lets the central bank's user answer many negotiated deals of an auction at once: a security, a
 * cut-off and a total quantity decide which deals are accepted and for how many lots. A change of
 * security or side lists the candidate deals again and recounts at once, while typing in the price
 * or quantity goes through a delayed recount. On confirmation the count is repeated over fresh
 * rules, which are handed to the base dialog to write the entries. The classes at the end open the
 * dialog from the main window and report which packet kind was used.
 */
#include "Currency/fqAuctionPacketDialog.h"

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Currency/fqAuctionCB.h"
#include "Currency/fqBoardFilters.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqRvsHelpers.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

const QString kNegdeals = QStringLiteral("NEGDEALS");
// The order method of the boards that take negotiated deals.
constexpr uint32_t kNegdealMethod = 4;
// The dialog's colour of its information texts.
constexpr uint32_t kInfoTextColor = 0xFFA9A9A9;

// Gives an empty string for a null record, a record without a table or a missing column, so
// callers can compare the result without checking first.
QString Cell(TRvsRecord* record, const QString& column) {
  TRvsColumn* found =
      record && record->Table() ? record->Table()->Columns()->FindColumn(column) : nullptr;
  return found ? VarToStr(record->GetDataC(found)).trimmed() : QString();
}

// The delayed recount's timer: the dialog's QTimer.
class TDialogRecountTimer : public IRecountTimer {
 public:
  explicit TDialogRecountTimer(QTimer* timer) : fTimer(timer) {}
  void Start(int intervalMs) override { fTimer->start(intervalMs); }
  void Stop() override { fTimer->stop(); }

 private:
  QTimer* fTimer;
};

// A text of the dialog in the language pack's section "AuctionPacket".
QString Text(QStringView ident, const QString& english) {
  return Translator().Translate(u"AuctionPacket", ident, english);
}

// The parameters every entry starts from: the kind's accept action, whose references to the
// deal's columns each entry fills from its own deal; the dialog's choices are gathered over
// them for each entry.
std::unique_ptr<TRvsParams> SeedParams(const TOrderPacket& kind) {
  auto seed = std::make_unique<TRvsParams>();
  if (TRvsContextAction* action = kind.GetAction(amAccept))
    if (const TRvsParams* templates = action->Params())
      seed->Assign(*templates);
  return seed;
}

// The accept dialog's passes until the dialog has a packet: over no deal, for the
// negotiated-deal transaction.
TAcceptPacketDialogArgs AcceptArgs(QObject* owner, TRvsStore* store, TRvsMarketType market,
                                   IUlsoManager* manager, TValueSets* valueSets) {
  TAcceptPacketDialogArgs args;
  args.Form = dynamic_cast<TfmBaseMain*>(owner);
  args.Store = store;
  args.Manager = manager;
  args.ValueSets = valueSets;
  args.Market = market;
  args.Packet =
      std::make_unique<TOrderPacketFrameRules>(QStringLiteral("NEGDEAL"), QString(), QString());
  args.Action = std::make_unique<TRvsParams>();
  // The rules come last because they take the frame rules and the parameters that the arguments
  // already own. Both live on the heap, so moving the arguments into the base class leaves those
  // references valid.
  args.Rules = std::make_unique<TAcceptPacketRules>(
      amAccept, store ? store->FindTable(kNegdeals) : nullptr, std::vector<uint32_t>(),
      *args.Packet, args.Action.get());
  return args;
}

// The main window's session; the firm lists only when `lists` (the availability, asked on
// every update of the commands, needs none).
TAuctionPacketSession MainWindowSession(bool lists = true) {
  // Without the main form the session stays at its defaults, and a user without a role gets a
  // fresh default session, which drops the firm read just before.
  TAuctionPacketSession session;
  auto* form = dynamic_cast<TfmMain*>(TfmBaseMain::MainForm());
  if (!form)
    return session;
  TJxtClient* client = form->Ulso() ? form->Ulso()->Principal() : nullptr;
  session.UserFirm = client ? client->FirmId() : QString();
  // Without a user logged on there is no role to ask, and nobody to use the dialog.
  if (AccessManager().UserRoleSafe().isEmpty())
    return TAuctionPacketSession();
  session.Administrator = form->IsAdministrator();
  if (!lists)
    return session;
  if (TMainFirmFilter* filter = form->FirmFilter(); filter && filter->Enabled())
    session.FirmFilter = filter->Firm().trimmed();
  if (const TGVStorage* storage = form->Storage())
    if (const TGVFirms* firms = storage->Firms())
      firms->GetPseudoFirms(session.PseudoFirms);
  return session;
}

} // namespace

// ----- the dialog ---------------------------------------------------------------------------

TdlgAuctionPacket::TdlgAuctionPacket(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                                     TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                                     TValueSets* valueSets, TAuctionPacketSession session,
                                     std::unique_ptr<IAcceptPacketSession> accept)
    : TdlgBuySellAcceptPacket(meta, AcceptArgs(owner, store, market, manager, valueSets),
                              std::move(accept), mode),
      fSession(std::move(session)) {}

TdlgAuctionPacket::~TdlgAuctionPacket() = default;

bool TdlgAuctionPacket::Available(const TAuctionPacketSession& session) {
  return session.UserFirm == CentralBankFirm() && !session.Administrator;
}

// The dialog only borrows both packets, so the caller must keep them alive until it closes. The
// current one follows the kind of security shown now, and SecurityChanged chooses again later.
void TdlgAuctionPacket::SetPackets(TOrderPacket* spot, TOrderPacket* swap) {
  fOrderPacketSpot = spot;
  fOrderPacketSwap = swap;
  fPacket = fSwap ? swap : spot;
}

void TdlgAuctionPacket::BuildHeader() {
  TdlgBuySellAcceptPacket::BuildHeader();
  fSec = BuySellPanel()->Add<TfrmTransElemSecC>();
}

TTransControl* TdlgAuctionPacket::SourceParent() {
  return BuySellPanel();
}

void TdlgAuctionPacket::BuildForm() {
  TdlgBuySellAcceptPacket::BuildForm();
  SetCaption(Text(u"Caption", QStringLiteral("REPO Auction Order Packet")));
  TTransRectangle* panel = BuySellPanel();
  NoOrdersHint()->SetCaption(
      Text(u"NoOrdersHint.Caption", QStringLiteral("No orders has been selected yet.")));
  fMatchOrders = panel->Add<TTransPanel>(QStringLiteral("MatchOrders"));
  fMatchOrders->SetCaption(Text(u"MatchOrders.Caption", QStringLiteral(" Match orders ")));
  fPrice = fMatchOrders->Add<TfrmTransElemPriceC>();
  fQty = fMatchOrders->Add<TfrmTransElemQtyC>();
  fCounterQty = fMatchOrders->Add<TTransLabel>(QStringLiteral("CounterQty"));
  fCounterQty->SetCaption(
      Text(u"CounterQty.Caption",
           QStringLiteral("%s %[order;orders] to create, total lots: %s (%s %s)")));
  SaveToFileButton()->SetCaption(Text(u"SaveToFile.Caption", QStringLiteral("Save to File...")));
  // The recount sees this timer only through the IRecountTimer wrapper. It fires once per start,
  // and a start while it is running begins the wait again, so a burst of typing ends in a single
  // recount.
  fTimer = new QTimer(this);
  fTimer->setObjectName(QStringLiteral("Timer"));
  fTimer->setInterval(TAllotmentRecount::kDelayMs);
  fTimer->setSingleShot(true);
  fRecountTimer = std::make_unique<TDialogRecountTimer>(fTimer);
  connect(fTimer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });
}

void TdlgAuctionPacket::FormCreate() {
  SetTransactionName(QStringLiteral("NEGDEAL"));
  // ShowCount overwrites the label's caption with finished text, so the template with its
  // placeholders is kept here for each later formatting.
  fCounterHint = fCounterQty->Caption();
  // The firm chosen in the main window's filter wins over the user's own firm, and the session
  // leaves it empty when that filter is off.
  fCpFirmID = !fSession.FirmFilter.isEmpty() ? fSession.FirmFilter : fSession.UserFirm;
  // Sorted, case-sensitive, without duplicates.
  fCpFirmIDList = fSession.PseudoFirms;
  fCpFirmIDList << fCpFirmID;
  fCpFirmIDList.removeAll(QString());
  // The sort must precede the removal of duplicates, since std::unique drops only neighbouring
  // equals: B, A and the added A become A, A, B and then A, B.
  std::sort(fCpFirmIDList.begin(), fCpFirmIDList.end());
  fCpFirmIDList.erase(std::unique(fCpFirmIDList.begin(), fCpFirmIDList.end()), fCpFirmIDList.end());
  fSec->OrderMethods().Add(kNegdealMethod, mmAnyBitSet);
  AddBoardListFilter(fSec->BoardsFilter(),
                     {QStringLiteral("AUCB"), QStringLiteral("ACBT"), QStringLiteral("ACBN")},
                     prEQ);
  // The leading underscore of this name and of the quantity's below is what makes GatherParams
  // drop both values from the entry.
  fPrice->ValueParamName = QStringLiteral("_price");
  fPrice->SetHidePriceInfo(true);
  fPriceCaption = Text(u"frmPrice.Price.Caption", QStringLiteral("Cut-off price:"));
  fRateCaption = Text(u"frmYield.Yield.Caption", QStringLiteral("Cut-off rate, %:"));
  fPrice->PriceLabel()->SetCaption(fPriceCaption);
  fQty->ValueParamName = QStringLiteral("_qty");
  fQty->ShowFaceValue = true;
  fQty->QtyLabel()->SetCaption(Text(u"frmQty.Qty.Caption", QStringLiteral("Total quantity:")));
  fCounterQty->SetVisible(false);
  TTabControlModel& tabs = BuySell()->Tabs();
  // The tab's present text serves as the default when the language pack has none, and the fixed
  // word only when the tab does not exist.
  fBuyDirection =
      Text(u"BuyTab.Caption", tabs.Count() > 0 ? tabs.TabText(0) : QStringLiteral("Buy"));
  fSellDirection =
      Text(u"SellTab.Caption", tabs.Count() > 1 ? tabs.TabText(1) : QStringLiteral("Sell"));
  if (tabs.Count() > 1) {
    tabs.SetTabText(0, fBuyDirection);
    tabs.SetTabText(1, fSellDirection);
  }
  fBuySellDirection = fBuyDirection + u'/' + fSellDirection;
  fSellBuyDirection = fSellDirection + u'/' + fBuyDirection;
  TdlgBuySellAcceptPacket::FormCreate();
}

// Adds the firms to what the frames gather, with the counterparty forced only on the board without
// a central counterparty. The closing loop runs from the end because a deletion shifts the later
// items down, and a forward loop would skip the one after it.
void TdlgAuctionPacket::GatherParams(TRvsParams* params) {
  if (TCbAuctions::IsNoCcpCbAuctionsBoard(CurrentBoard()))
    params->Put(QStringLiteral("CPFIRMID"), Variant(CentralBankPseudoFirm()));
  params->Put(QStringLiteral("TRDACCFIRMID"), Variant(fSession.UserFirm));
  TdlgBuySellAcceptPacket::GatherParams(params);
  // The cut-off and the total quantity are the dialog's own.
  for (int i = params->Count() - 1; i >= 0; --i)
    if (params->Items(i)->Name().startsWith(u'_'))
      params->Delete(i);
}

// Valid fields are not enough: the last count must have given out at least one lot. Before the
// first count there is no allotment, and the answer is false.
bool TdlgAuctionPacket::InputAccepted() {
  return TdlgBuySellAcceptPacket::InputAccepted() && fAllotment && fAllotment->OutputQuantity() > 0;
}

// Other frames don't start the delayed recount from here. The control is passed on because
// ParameterChange must tell the price edit from the rest.
void TdlgAuctionPacket::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgBuySellAcceptPacket::FrameChanged(sender, control);
  if (sender == fPrice || sender == fQty)
    ParameterChange(control);
}

void TdlgAuctionPacket::SecurityChanged(TRvsRecord* security) {
  TdlgBuySellAcceptPacket::SecurityChanged(security);
  // No security counts as no swap, so clearing the selection brings back the price caption, the
  // spot tab names and the spot packet.
  fSwap = security && Cell(security, QStringLiteral("INSTRTYPE")) == u"W";
  // A swap's cut-off is a rate, which may be negative or zero.
  fPrice->NegativeAllowed = fSwap;
  // A zero cut-off is a real value for a swap's rate, so there only an empty edit is refused,
  // while a price must also differ from zero.
  fPrice->RequireValue = fSwap ? rvNotNull : rvNotNullOrZero;
  fPrice->PriceLabel()->SetCaption(fSwap ? fRateCaption : fPriceCaption);
  TTabControlModel& tabs = BuySell()->Tabs();
  if (tabs.Count() > 1) {
    // A swap is named by both of its legs, and the first tab puts the sell leg first: with the
    // texts Buy and Sell the tabs read Sell/Buy and Buy/Sell.
    tabs.SetTabText(0, fSwap ? fSellBuyDirection : fBuyDirection);
    tabs.SetTabText(1, fSwap ? fBuySellDirection : fSellDirection);
  }
  // The packet and the swap flag are settled before the source is updated, so the count and a
  // later OK refer to the same kind of security.
  fPacket = fSwap ? fOrderPacketSwap : fOrderPacketSpot;
  UpdateSource();
}

void TdlgAuctionPacket::UpdateBuySellPanel() {
  TdlgBuySellAcceptPacket::UpdateBuySellPanel();
  UpdateSource();
}

void TdlgAuctionPacket::ApplyColors() {
  TdlgBuySellAcceptPacket::ApplyColors();
  HintMessage()->SetColor(kInfoTextColor);
}

TRvsTable* TdlgAuctionPacket::Deals() const {
  return Store() ? Store()->FindTable(kNegdeals) : nullptr;
}

// The result is a reference, so the empty list has to be static to outlive the call made before
// any allotment exists.
const std::vector<uint32_t>& TdlgAuctionPacket::SourceList() const {
  static const std::vector<uint32_t> kNone;
  return fAllotment ? fAllotment->Deals() : kNone;
}

// Makes the allotment and its recount on first use, and again when the store gives another deals
// table. Callers must come through here before they touch fRecount, which does not exist earlier.
TAuctionAllotmentRules& TdlgAuctionPacket::Counting() {
  TRvsTable* deals = Deals();
  if (!fAllotment || fAllotment->Source() != deals) {
    // The recount refers to the allotment, so it has to go before the allotment is replaced.
    fRecount.reset();
    if (!fCountingPacket)
      fCountingPacket = std::make_unique<TOrderPacketFrameRules>(kNegdeals, QString(), QString());
    fAllotment = std::make_unique<TAuctionAllotmentRules>(deals, *fCountingPacket, nullptr);
    fRecount = std::make_unique<TAllotmentRecount>(*fAllotment, *fRecountTimer,
                                                   [this](int count) { ShowCount(count); });
  }
  // Refreshed on each call, because the recount outlives the dialog's initialization and would
  // otherwise keep an old answer.
  fRecount->Initializing = Initializing();
  return *fAllotment;
}

// An edit without a valid number hands over no value instead of zero. The difference matters most
// for a swap, where a cut-off rate of zero is a genuine limit.
void TdlgAuctionPacket::ReadEdits(TAuctionAllotmentRules& rules) {
  rules.Direction = GetDirection();
  TTransNumberEdit* price = fPrice->EdPrice();
  rules.CutOff =
      price->Valid() ? std::optional<TFixed>(price->FixedValue()) : std::optional<TFixed>();
  TTransNumberEdit* qty = fQty->EdQty();
  rules.Wanted = qty->Valid() ? std::optional<int64_t>(FixedToInt64(qty->FixedValue()))
                              : std::optional<int64_t>();
}

// The edits are read first so that the direction is current when the deals are listed. Without a
// security the empty board, code and firm list replace the previous selection, so its deals are
// not left behind.
void TdlgAuctionPacket::ListCandidates(TAuctionAllotmentRules& rules) {
  ReadEdits(rules);
  if (CurrentSecRow())
    rules.UpdateSource(CurrentBoard(), CurrentSec(), fCpFirmIDList);
  else
    rules.UpdateSource(QString(), QString(), {});
}

void TdlgAuctionPacket::UpdateSource() {
  // The flag stops a nested call when a step below leads back here. The frame check covers calls
  // that arrive before BuildHeader has made the security frame.
  if (fUpdatingSource || Initializing() || !fSec)
    return;
  fUpdatingSource = true;
  try {
    TAuctionAllotmentRules& rules = Counting();
    ListCandidates(rules);
    const int selected = int(rules.Deals().size());
    SetSelected(selected);
    // The plural form is chosen first and the number filled in second, so 3 deals give "3 orders
    // selected." in English.
    HintMessage()->SetCaption(Format(
        FormatPlural(Text(u"HintMessage.Caption", QStringLiteral("%d %[order;orders] selected.")),
                     selected),
        selected));
    // The filter goes before the count because the pro rata share is taken from the filtered
    // quantity, and an old one would belong to the previous list of deals.
    UpdateFilter();
    UpdateCounter();
  } catch (...) {
    // Cleared on failure too, otherwise the dialog would ignore later changes of security or side.
    fUpdatingSource = false;
    throw;
  }
  fUpdatingSource = false;
}

void TdlgAuctionPacket::UpdateFilter() {
  TAuctionAllotmentRules& rules = Counting();
  ReadEdits(rules);
  rules.UpdateFilter();
}

void TdlgAuctionPacket::UpdateCounter() {
  // A pending delayed recount would only repeat the count made here, so it is dropped.
  fTimer->stop();
  TAuctionAllotmentRules& rules = Counting();
  ReadEdits(rules);
  ShowCount(rules.UpdateCounter());
}

// Shows the result of the last count, whether it came from UpdateCounter or from the delayed
// recount. The label is hidden without a security, since the amount needs its lot size and
// currency column.
void TdlgAuctionPacket::ShowCount(int count) {
  fCount = count;
  TRvsRecord* security = CurrentSecRow();
  fCounterQty->SetVisible(security != nullptr);
  if (!security)
    return;
  const int64_t output = fAllotment->OutputQuantity();
  const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  // The amount is lots times lot size: 12 lots of 1000 give 12000. It is multiplied as fixed-point
  // numbers, so no binary rounding enters the text.
  const TFixed amount = MultiplyFixed(TFixed(output), securities.LotSize(security));
  fCounterQty->SetCaption(Format(FormatPlurals(fCounterHint, {fCount}), QString::number(fCount),
                                 QString::number(output), FixedToStr(amount),
                                 Cell(security, QStringLiteral("FACEUNIT"))));
}

void TdlgAuctionPacket::ParameterChange(TTransControl* control) {
  // Reading the edits goes first for two reasons: Counting makes the recount used on the next
  // line, and the rules then hold the new values. The flag marks a price change, since a new
  // cut-off changes which deals pass and a new quantity does not.
  ReadEdits(Counting());
  fRecount->ParameterChange(control == fPrice->EdPrice());
}

void TdlgAuctionPacket::TimerTimer() {
  ReadEdits(Counting());
  fRecount->TimerTimer();
}

// Prepares what the base dialog needs to write entries, and answers false when the input, the
// packet or a table is not there. InputAccepted is true only when an allotment exists, and
// Counting makes the recount together with it, so fRecount can be used below.
bool TdlgAuctionPacket::MakePasses() {
  if (!InputAccepted() || !fPacket)
    return false;
  // The packet repeats the count the user sees, made again over the deals as they are now.
  if (fTimer->isActive() || fRecount->NeedUpdateFilter())
    TimerTimer();
  else
    UpdateCounter();
  TRvsStore* store = Store();
  TRvsTable* source = Deals();
  // Two tables are in play: the deals being answered come from the source, while the grid and
  // columns are set up for the packet's own table.
  TRvsTable* table = store ? store->FindTable(fPacket->TableName()) : nullptr;
  if (!source || !table)
    return false;
  std::unique_ptr<TRvsParams> seed = SeedParams(*fPacket);
  std::unique_ptr<TOrderPacketFrameRules> rules =
      TOrderPacketFrameRules::Create(fPacket->FrameClass(), fPacket->TransName(),
                                     fPacket->DialogClass(), fPacket->ImporterClass());
  // The cached rows are loaded before the grid is set up on the table. Without a main form or its
  // session this step is skipped and the table is used as it stands.
  if (TfmBaseMain* form = TfmBaseMain::MainForm(); form && form->Ulso())
    form->Ulso()->LoadTableFromCache(table);
  rules->SetupGrid(table);
  rules->SetupColumns(fPacket->Columns());
  // The same allotment over the packet's rules, counted as the user's last count was.
  auto passes = std::make_unique<TAuctionAllotmentRules>(source, *rules, seed.get());
  // These rules are new and hold nothing yet, so the listing, the filter and the count are run
  // again in the same order as for the dialog's own allotment.
  ListCandidates(*passes);
  passes->UpdateFilter();
  passes->UpdateCounter();
  // The passes were built over the frame rules and the seed, so the three are handed over
  // together. Moving the pointers leaves the objects where they are, and the references stay
  // valid.
  SetPasses(std::move(passes), std::move(rules), std::move(seed));
  return true;
}

void TdlgAuctionPacket::OkClick() {
  if (MakePasses())
    SaveToPacketClick();
}

void TdlgAuctionPacket::SaveToFileClick() {
  // The class name is needed here: an unqualified call would come back to this method without end.
  if (MakePasses())
    TdlgBaseAcceptPacket::SaveToFileClick();
}

// ----- the class ----------------------------------------------------------------------------

TAuctionPacketMeta::TAuctionPacketMeta(std::function<TAuctionPacketSession()> source)
    : fSource(std::move(source)) {}

// AuctionPacketDialogClass looks the dialog up under this same text, so the two must change
// together.
QString TAuctionPacketMeta::ClassName() const {
  return QStringLiteral("TdlgAuctionPacket");
}

QString TAuctionPacketMeta::DefaultTransName() const {
  return QStringLiteral("NEGDEAL");
}

TdlgBaseTransaction* TAuctionPacketMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                     TDialogMode mode,
                                                     TRvsMarketType market) const {
  // The session is asked for on each creation, so a dialog opened after a change of user or firm
  // filter starts from the current values.
  return new TdlgAuctionPacket(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                               TdlgBaseKQ::DefaultValueSets(), Session(),
                               MainWindowAcceptSession(TfmBaseMain::MainForm()));
}

TOrderPacket* ShowAuctionPacket(const TAuctionPacketMeta& meta, TRvsStore* store,
                                TOrderPacket* spot, TOrderPacket* swap, const TRvsParams& params) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  const TRvsMarketType market = form ? form->CurrentMarket() : mktAnything;
  // The guarded pointer turns null if something else destroys the dialog while it is open, and
  // deleting null afterwards does nothing.
  QPointer<TdlgBaseTransaction> made =
      TdlgBaseTransaction::Create(meta, form, store, dmPacket, market);
  auto* dialog = qobject_cast<TdlgAuctionPacket*>(made.data());
  if (!dialog)
    return nullptr;
  TOrderPacket* used = nullptr;
  try {
    // The packets are given before the parameters are restored, so a security that comes with them
    // can already pick between spot and swap.
    dialog->SetPackets(spot, swap);
    // RestoreParams takes a pointer it may write through, so it gets a copy and the caller's
    // parameters stay as they were.
    TRvsParams shown;
    shown.Assign(params);
    dialog->RestoreParams(&shown);
    // Closing with OK is not enough: a packet is reported only when at least one entry was added.
    // It is read here because the dialog is deleted before the return.
    if (dialog->ShowModal() == mrOk && dialog->Added() > 0)
      used = dialog->Packet();
  } catch (...) {
    delete made.data();
    throw;
  }
  delete made.data();
  return used;
}

TAuctionPacketDialogClass::TAuctionPacketDialogClass(TFillPackets fill)
    : fFill(std::move(fill)),
      fMeta(std::make_shared<TAuctionPacketMeta>([] { return MainWindowSession(); })) {}

QString TAuctionPacketDialogClass::ClassName() const {
  return fMeta->ClassName();
}

bool TAuctionPacketDialogClass::Available() const {
  return TdlgAuctionPacket::Available(MainWindowSession(false));
}

// Answers the index of the kind whose packet received entries, or -1 when an index is out of
// range, a packet is not found or nothing was added.
int TAuctionPacketDialogClass::Show(TfmBaseMain& form, const std::vector<TOrderPacketKind>& kinds,
                                    int negdeal, int swap, const TRvsParams& params) const {
  const auto valid = [&kinds](int index) { return index >= 0 && index < int(kinds.size()); };
  if (!valid(negdeal) || !valid(swap) || !fFill)
    return -1;
  // This manager is local to the call, so the packets found in it are used only until the return,
  // and the caller gets an index instead of a pointer.
  TOrderPacketManager registry(form.MainStore());
  fFill(form, registry);
  TOrderPacket* spot = registry.Find(kinds[size_t(negdeal)].Transaction);
  TOrderPacket* swapPacket = registry.Find(kinds[size_t(swap)].Transaction);
  if (!spot || !swapPacket)
    return -1;
  TOrderPacket* used = ShowAuctionPacket(*fMeta, form.MainStore(), spot, swapPacket, params);
  if (!used)
    return -1;
  // With negdeal 2 and swap 5, entries added for a swap security give 5 and those for another
  // security give 2.
  return used == spot ? negdeal : swap;
}

std::shared_ptr<const TAuctionPacketDialogClass> AuctionPacketDialogClass() {
  return GetClassAs<TAuctionPacketDialogClass>(QStringLiteral("TdlgAuctionPacket"));
}

// Has to run before AuctionPacketDialogClass can find the dialog. The fill function is kept and
// called on each Show, and an empty one makes Show answer -1.
void RegisterAuctionPacketDialog(TAuctionPacketDialogClass::TFillPackets fill) {
  RegisterClass(std::make_shared<TAuctionPacketDialogClass>(std::move(fill)));
}
