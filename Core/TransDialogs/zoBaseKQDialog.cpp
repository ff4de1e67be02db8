/*
 * Links a transaction dialog to the exchange manager: it spreads side, board, security and
 * value-set changes to the element frames, checks and confirms parameters, sends transactions and
 * handles their replies. A change is first stored in the dialog and then broadcast through
 * ForEachFrame, which reaches the frames by DoFrameAction. Each sending gets its own reference
 * number in fSentControls, and a reply is accepted while that number is still there. In a chain of
 * transactions one reply starts the next sending, and the last reply finishes the whole. The
 * manager, the confirmation and the lot-size check can be replaced for all dialogs through shared
 * slots.
 */
#include "Core/TransDialogs/zoBaseKQDialog.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoLotSizeHist.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Core/TransDialogs/zoTransMinStep.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

constexpr int kConnected = 4;

// Returns the slot by reference, so the same function serves reading and replacing. The three
// functions below work alike, and each slot is empty until it is set.
IUlsoManager*& SharedManager() {
  static IUlsoManager* manager = nullptr;
  return manager;
}

TValueSets*& SharedValueSets() {
  static TValueSets* sets = nullptr;
  return sets;
}

TTransactionConfirmation& Confirmation() {
  static TTransactionConfirmation confirmation;
  return confirmation;
}

TLotSizeCheck& LotSizeCheck() {
  static TLotSizeCheck check;
  return check;
}

// Null without a settings manager or when its profile is of another type; each caller has its own
// default for that case.
const TKQProfile* Profile() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  return settings ? dynamic_cast<const TKQProfile*>(settings->Profile()) : nullptr;
}

// With fewer than two supported markets every market becomes mktAnything, so dialogs asked for
// under different markets count as the same one.
TRvsMarketType EffectiveMarket(TRvsMarketType market) {
  return SupportedMarketCount() < 2 ? mktAnything : market;
}

// A null record gives an empty text. Trimming lets values padded with spaces be compared with
// plain codes.
QString Text(const TRvsRecord* record, const QString& field) {
  return record ? VarToStr(const_cast<TRvsRecord*>(record)->GetDataN(field)).trimmed() : QString();
}

} // namespace

// The jobs' handler: a component, so that a job follows it with free notification.
class TdlgBaseKQ::TReplySink : public TComponent {
 public:
  explicit TReplySink(TdlgBaseKQ* dialog) : fDialog(dialog) {}
  void Single(TTarvoJob* job) {
    // The lambda takes the dialog pointer itself and does not go through the sink, which belongs
    // to the dialog.
    TdlgBaseKQ* dialog = fDialog;
    Guarded([dialog, job] { dialog->TransactionReply(job); });
  }
  void Multi(TTarvoJob* job) {
    TdlgBaseKQ* dialog = fDialog;
    Guarded([dialog, job] { dialog->MultiTransactionReply(job); });
  }

 private:
  TdlgBaseKQ* fDialog;
};

// ---- class functions --------------------------------------------------------------------

uint32_t TKQDialogMeta::ClassOptions() const {
  // The profile is read on each call, so a changed setting counts from the next call on. Without a
  // profile no option is set.
  const TKQProfile* profile = Profile();
  if (!profile)
    return 0;
  uint32_t options = 0;
  if (profile->MultipleOrderDialog)
    options |= tcoMultiInstance;
  if (profile->BlendInactiveOrders)
    options |= tcoBlendInactive;
  if (profile->AsyncTransactions)
    options |= tcoAsyncTransactions;
  if (profile->ConfirmTransactions)
    options |= tcoAlwaysConfirm;
  return options;
}

bool TKQDialogMeta::IsSameDialog(const TdlgBaseTransaction* dialog, TDialogMode mode,
                                 TRvsMarketType market) const {
  // The metadata is compared by address. The dialog's MarketType is already reduced by
  // EffectiveMarket, so the argument must be reduced in the same way or a single-market setup
  // would not match.
  return dialog && &dialog->Meta() == this && dialog->Mode() == mode &&
         dialog->MarketType() == EffectiveMarket(market);
}

// ---- the dialog ---------------------------------------------------------------------------

void TdlgBaseKQ::SetDefaultManager(IUlsoManager* manager, TValueSets* valueSets) {
  // The pointers are stored, not owned: whoever sets them must keep them alive while dialogs can
  // ask for them, or set null to return to the main window's objects.
  SharedManager() = manager;
  SharedValueSets() = valueSets;
}

IUlsoManager* TdlgBaseKQ::DefaultManager() {
  if (SharedManager())
    return SharedManager();
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->Ulso() : nullptr;
}

TValueSets* TdlgBaseKQ::DefaultValueSets() {
  if (SharedValueSets())
    return SharedValueSets();
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->ValueSets() : nullptr;
}

TdlgBaseKQ::TdlgBaseKQ(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                       TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                       TValueSets* valueSets)
    : TdlgBaseTransaction(meta, owner, store, mode, market), fManager(manager),
      fValueSets(valueSets) {
  // The sink must exist before the first DoExecute, which hands it to the manager as the reply
  // handler.
  fSink = std::make_unique<TReplySink>(this);
}

// Defined here because the unique_ptr can delete the sink only where TReplySink is a complete
// type.
TdlgBaseKQ::~TdlgBaseKQ() = default;

TRvsMarketType TdlgBaseKQ::MarketType() const {
  return EffectiveMarket(TdlgBaseTransaction::MarketType());
}

QString TdlgBaseKQ::DialogName() const {
  QString name = TdlgBaseTransaction::DialogName();
  // One trailing capital A is dropped before the market suffix is added, so a name "DealA" gives
  // "Deal", or "Deal:" and the suffix when several markets are supported and one is set.
  if (name.endsWith(u'A'))
    name.chop(1);
  if (SupportedMarketCount() >= 2 && MarketType() != mktAnything)
    name += u':' + MarketSuffix(MarketType());
  return name;
}

int TdlgBaseKQ::InactiveOpacity() const {
  const TKQProfile* profile = Profile();
  return profile ? profile->BlendingValue : 255;
}

QString TdlgBaseKQ::WindowMenuCaption() const {
  return TdlgBaseTransaction::WindowMenuCaption();
}

bool TdlgBaseKQ::CanClose() const {
  // A refusal of the base class holds only while the manager is in the connected state; otherwise
  // the dialog may close.
  return TdlgBaseTransaction::CanClose() || !fManager || fManager->State() != kConnected;
}

bool TdlgBaseKQ::DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter) {
  bool result = TdlgBaseTransaction::DoFrameAction(frame, action, parameter);
  // The range test relies on the five actions below lying between these two in the enumeration; a
  // new element action must be placed inside the range to get past it.
  if (action < faSecurityChanged || action > faBuySellChanged)
    return result;
  auto* element = dynamic_cast<TfrmBaseTransElem*>(frame);
  if (!element)
    return result;
  // Only the security and board actions use the parameter, as a record that may be null. The
  // value-set and side actions read members that were stored before the broadcast. The element's
  // reaction does not alter the result, which is the base class's.
  switch (action) {
  case faSecurityChanged:
    element->SecurityChanged(static_cast<TRvsRecord*>(parameter), fCurrentOrderMethods);
    break;
  case faValueSetChanged:
    element->ValueSetChanged(fUsed, fChangedSets);
    break;
  case faBoardChanged:
    element->BoardChanged(static_cast<TRvsRecord*>(parameter));
    break;
  case faSecurityModified:
    element->SecurityModified();
    break;
  case faBuySellChanged:
    element->BuySellChanged(fBuySell);
    break;
  default:
    break;
  }
  return result;
}

bool TdlgBaseKQ::ForEachFrame(TTransControl* container, int action, void* parameter) {
  // The side is stored before the frames are visited, as DoFrameAction passes on fBuySell. A
  // broadcast over an inner container leaves it alone, so frames reached that way get the dialog's
  // present side.
  if (action == faBuySellChanged && container == this && parameter)
    fBuySell = *static_cast<const QChar*>(parameter);
  return TdlgBaseTransaction::ForEachFrame(container, action, parameter);
}

void TdlgBaseKQ::BuySellChanged(QChar direction) {
  ForEachFrame(this, faBuySellChanged, &direction);
}

bool TdlgBaseKQ::ValidateParams(TRvsParams* params) {
  if (!TdlgBaseTransaction::ValidateParams(params))
    return false;
  // In packet mode the base class's checks are enough and the manager is not asked. In the other
  // modes a missing manager fails the check, and any answer but mrYes does too.
  if (Mode() == dmPacket)
    return true;
  if (!fManager)
    return false;
  return fManager->ValidateTransaction(View() ? View()->Window() : nullptr, TransactionName(),
                                       params) == mrYes;
}

bool TdlgBaseKQ::PreValidate(TRvsParams* params) {
  if (!TdlgBaseTransaction::PreValidate(params))
    return false;
  // An installed check replaces the lot-size history completely and also receives null parameters,
  // which otherwise pass.
  if (LotSizeCheck())
    return LotSizeCheck()(this, params);
  return !params || LotSizeHistory()->CheckOrder(View() ? View()->Window() : nullptr, *params);
}

bool TdlgBaseKQ::CheckMinStep(TTransNumberEdit* edit, TRvsRecord* security, bool official) {
  // Nothing to compare counts as passed: an edit with invalid text is not rejected here, so its
  // validity has to be checked elsewhere.
  if (!security || !edit || !edit->Valid())
    return true;
  const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  const int decimals = securities.Decimals(security);
  // The leading colons are needed: inside this method the plain name would find the member, not
  // the free function. On failure the edit gets the focus so that the user can correct it.
  if (::CheckMinStep(View() ? View()->Window() : nullptr, edit->FixedValue(), edit->IncrementBase,
                     securities.MinStepFixed(security, official), decimals))
    return true;
  if (View() && edit->CanFocus())
    View()->FocusControl(edit);
  return false;
}

bool TdlgBaseKQ::ShowConfirmation(const QString& question, const QString& transName,
                                  TRvsParams* params, TConfirmFlags flags) {
  TTransConfirmRequest request;
  request.Dialog = this;
  request.Question = question;
  request.TransactionName = transName;
  request.Params = params;
  request.Flags = flags;
  return ConfirmTransaction(request);
}

void TdlgBaseKQ::DoExecute(const QString& transName, TRvsParams* params, bool moreToFollow) {
  if (!fManager)
    throw Exception(QStringLiteral("Metadata is not loaded or connection is not ready yet"));
  // The "$" parameters steer the dialog; they are kept here and never leave it.
  TSentControl control;
  TRvsParams outgoing;
  if (params)
    for (int i = 0; i < params->Count(); ++i) {
      const TRvsParam* param = params->Items(i);
      if (param->Name().startsWith(u'$')) {
        // The presence of the parameter sets the flag; its value is not looked at.
        control.GoOnIfError |= SameIdentifier(param->Name(), "$GoOnIfError");
        control.SilentError |= SameIdentifier(param->Name(), "$SilentError");
        continue;
      }
      outgoing.Add()->Assign(*param);
    }
  // A number that is new for each sending lets a reply be matched to this very sending and not to
  // an earlier one.
  const int64_t ref = ++fNextSendRef;
  const TTarvoJobDoneEvent done = moreToFollow
                                      ? TTarvoJobDoneEvent(fSink.get(), &TReplySink::Multi)
                                      : TTarvoJobDoneEvent(fSink.get(), &TReplySink::Single);
  // Registered before Execute, so a reply that comes during the call already finds its entry. If
  // Execute throws, the entry is removed again and a later reply with this number is ignored.
  fSentControls[ref] = control;
  try {
    fManager->Execute(transName, &outgoing, done, ref, 0);
  } catch (...) {
    fSentControls.erase(ref);
    throw;
  }
}

Variant TdlgBaseKQ::ResultNumber(const TRvsParams* params) const {
  if (!params)
    return Variant::Null();
  // The order of the names is their priority. With an empty ORDERNO, no QUOTENO and DEALNO 15 the
  // result is 15; with no filled name it is null.
  for (const char* name : {"ORDERNO", "QUOTENO", "DEALNO", "TRADENO", "REPORTNO", "CPREPORTNO"}) {
    const TRvsParam* param = params->Find(QString::fromLatin1(name));
    if (param && !param->Value().IsNull() && !param->Value().IsEmpty())
      return param->Value();
  }
  return Variant::Null();
}

Variant TdlgBaseKQ::LastResultNumber() const {
  return ResultNumber(fReplyParams.get());
}

// The name is returned even for null parameters, so a caller can ask for it without preparing
// anything.
QString TdlgBaseKQ::PrepareAmend(TRvsParams* params) {
  if (params)
    params->Put(QStringLiteral("ORDERNO"), OrdinalNumber);
  return QStringLiteral("AMEND_ORDER");
}

QString TdlgBaseKQ::PrepareCpEdit(TRvsParams* params) {
  if (params) {
    // The deal number comes from the parameters the dialog was opened with, not from the ones
    // being prepared, and is null without them.
    const Variant deal =
        OriginalParams() ? OriginalParams()->Get(QStringLiteral("DEALNO")) : Variant::Null();
    params->Put(QStringLiteral("DEALNO"), deal);
    if (!MainWindowMode())
      params->Put(QStringLiteral("SENTRECV"), Variant(QStringLiteral("R")))->SetVisible(false);
  }
  return QStringLiteral("WD_NEGDEAL");
}

void TdlgBaseKQ::KeepReply(TTarvoJob* job) {
  // A new set for each reply, so numbers of an earlier reply cannot show up in LastResultNumber.
  fReplyParams = std::make_unique<TRvsParams>();
  fLastReplyText = job->ErrorMsg();
  if (auto* execute = dynamic_cast<TTarvoExecuteJob*>(job); execute && execute->HasReply()) {
    const TTarvoExecuteReply* reply = execute->Reply();
    if (!reply->MsgText().isEmpty())
      fLastReplyText = reply->MsgText();
    // The line is split at its first equals sign: "A=B=C" gives the name A and the value "B=C". A
    // line without the sign becomes a name with an empty value.
    for (const QString& line : reply->Params())
      fReplyParams->Put(line.section(u'=', 0, 0).trimmed(),
                        Variant(line.section(u'=', 1).trimmed()));
  }
}

void TdlgBaseKQ::TransactionReply(TTarvoJob* job) {
  // Only a job this dialog has in flight ends its bracket: a reply of a sending that raised
  // (its bracket ended then) or a second reply of one job is dropped.
  if (!job || !fSentControls.erase(job->UserRef()))
    return;
  // The reply is kept first, so its text and numbers are in place when the transaction is finished
  // and the result is shown.
  KeepReply(job);
  FinishTransaction(job->Success());
  // A success is shown only for transactions that are not asynchronous and when ShowSuccess
  // agrees. A failure is shown only while connected, so replies failing after a lost connection
  // raise no message of their own.
  const bool connected = fManager && fManager->State() == kConnected;
  const bool show =
      job->Success() ? !(ClassOptions() & tcoAsyncTransactions) && ShowSuccess() : connected;
  if (!show)
    return;
  if (View())
    View()->BringToFront();
  ShowJobResult(job);
}

void TdlgBaseKQ::MultiTransactionReply(TTarvoJob* job) {
  if (!job)
    return;
  const auto found = fSentControls.find(job->UserRef());
  if (found == fSentControls.end())
    return;
  // A copy, because the entry is erased below while the flags are still needed.
  const TSentControl control = found->second;
  KeepReply(job);
  if (!job->Success()) {
    if (Mode() == dmCpEdit && HintControl) {
      const TRvsParams* sent = nullptr;
      if (const auto* paramed = dynamic_cast<const TTarvoParamedJob*>(job))
        sent = paramed->Params();
      // A deal that is not found in the table counts as withdrawn. If the job carries no
      // parameters, the deal number is unknown and the hint says that it is not withdrawn.
      if (sent && !DealActive(sent->Get(QStringLiteral("DEALNO"))))
        SetHint(QStringLiteral("CpEditHintCpWd"),
                QStringLiteral("WARNING! Counterparty order is already withdrawn!"));
      else
        SetHint(QStringLiteral("CpEditHintCpNotWd"),
                QStringLiteral("WARNING! Counterparty order is not withdrawn!"));
      // Leaving dmCpEdit here also keeps the block further down from replacing the warning with
      // the message of a successful withdrawal.
      SetMode(dmEdit);
    }
    // The entry must still be registered at this point: TransactionReply erases it itself and
    // would drop the reply if it were gone.
    if (!control.GoOnIfError) {
      TransactionReply(job);
      return;
    }
    // Erased before the message appears, so a second reply of the same job is ignored even while
    // the message is open.
    fSentControls.erase(job->UserRef());
    if (!control.SilentError && fManager && fManager->State() == kConnected)
      ShowJobResult(job);
  }
  fSentControls.erase(job->UserRef());
  if (Mode() == dmCpEdit && HintControl) {
    SetHint(QStringLiteral("CpEditHintWd"), QStringLiteral("Counterparty order is withdrawn"));
    SetMode(dmEdit);
  }
  SendNextPending();
}

void TdlgBaseKQ::SendNextPending() {
  QString name;
  std::unique_ptr<TRvsParams> params;
  if (!TakePending(name, params)) {
    // No successor is left: the bracket ends with the last reply.
    FinishTransaction(true);
    return;
  }
  try {
    // HasPending is asked after the next transaction has been taken, so it tells whether yet
    // another follows. With two waiting, the first is sent with the Multi handler, and its reply
    // sends the second with the Single handler, which ends the chain.
    DoExecute(name, params.get(), HasPending());
  } catch (...) {
    // Nothing was queued: no reply will end the bracket.
    EndTransaction();
    throw;
  }
}

void TdlgBaseKQ::SetHint(const QString& key, const QString& defaultText) {
  // Without a hint control the text is dropped; MultiTransactionReply tests for the control before
  // it changes the mode.
  if (HintControl)
    HintControl->SetCaption(u' ' + Tr(key, defaultText));
}

bool TdlgBaseKQ::DealActive(const Variant& dealNo) const {
  TRvsTable* deals = Store() ? Store()->FindTable(QStringLiteral("NEGDEALS")) : nullptr;
  if (!deals || VarIsEmptyOrNull(dealNo))
    return false;
  // Both sides are compared as trimmed text, so a number and a padded string with the same digits
  // match.
  const QString wanted = VarToStr(dealNo).trimmed();
  for (int i = 0; i < deals->Records()->Count(); ++i) {
    auto* row = static_cast<TRvsRecord*>(deals->Records()->GetItem(i));
    if (Text(row, QStringLiteral("DEALNO")) != wanted)
      continue;
    // The first row with the number decides. Any status outside these four, an empty one included,
    // counts as not active.
    const QString status = Text(row, QStringLiteral("STATUS"));
    return status == u"E" || status == u"O" || status == u"Q" || status == u"T";
  }
  return false;
}

void TdlgBaseKQ::ShowJobResult(TTarvoJob* job) {
  QObject* window = View() ? View()->Window() : nullptr;
  // Relies on KeepReply having run for this job, since the kept text takes precedence over the
  // job's own message.
  const QString text = fLastReplyText.isEmpty() ? job->ErrorMsg() : fLastReplyText;
  ShowTaskDialog(window, text, job->Success() ? zoInformation : zoError, {mrOk});
}

void TdlgBaseKQ::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  // The frames get these two members, not a parameter, so both must be stored before the
  // broadcast.
  fUsed = used;
  fChangedSets = kinds;
  ForEachFrame(this, faValueSetChanged, nullptr);
}

// Looks for an element by its control name; a dialog that shows the side in another way has to
// override this and ToggleBuySell together.
bool TdlgBaseKQ::HasBuySell() const {
  return FindControl(QStringLiteral("frmBuySell")) != nullptr;
}

void TdlgBaseKQ::ToggleBuySell() {
  auto* element = FindControl(QStringLiteral("frmBuySell"));
  TTransGroupBox* group = nullptr;
  if (element)
    element->ForEachDescendant([&](TTransControl* c) {
      if (!group)
        group = dynamic_cast<TTransGroupBox*>(c);
    });
  if (!group || group->Buttons().empty())
    return;
  // Index 0 becomes 1 and 1 becomes 0; an index of -1 also becomes 0. The first group box found
  // inside the element is taken as the side choice.
  group->SetItemIndex((group->ItemIndex() + 1) % 2);
}

void TdlgBaseKQ::BoardChanged(TRvsRecord* board) {
  // Rows are compared by address, so a changed content of the same row causes no broadcast.
  if (board == fCurrentBoardRow)
    return;
  fCurrentBoardRow = board;
  fCurrentBoard = Text(board, QStringLiteral("BOARDID"));
  // Updated before the broadcast and also used by later security broadcasts: when both change, the
  // board has to be set first or the frames get the new security with the old board's order
  // methods. A null board clears the code and both sets and is still broadcast.
  fCurrentOrderMethods = board && fManager ? fManager->BoardOrderMethods(fCurrentBoard, 0) : 0;
  fCurrentOrderMethods2 = board && fManager ? fManager->BoardOrderMethods(fCurrentBoard, 1) : 0;
  ForEachFrame(this, faBoardChanged, board);
}

void TdlgBaseKQ::SecurityChanged(TRvsRecord* security) {
  // The same row is not announced twice; a change inside it goes through SecurityModified.
  if (security == fCurrentSecRow)
    return;
  fCurrentSecRow = security;
  fCurrentSec = Text(security, QStringLiteral("SECCODE"));
  ForEachFrame(this, faSecurityChanged, security);
}

void TdlgBaseKQ::SecurityModified() {
  ForEachFrame(this, faSecurityModified, nullptr);
}

bool TdlgBaseKQ::ValueSetsUsed() const {
  const TKQProfile* profile = Profile();
  // Without a profile value sets count as used.
  return profile ? profile->UseValueSets : true;
}

bool TdlgBaseKQ::ValidateParameter(const QString& name, const Variant& value) {
  TRvsTable* rules = Store() ? Store()->FindTable(QStringLiteral("SYS_VALIDATION")) : nullptr;
  if (!rules || !fManager)
    return true;
  TRvsRecord* rule = nullptr;
  // The first row for the current board, security and parameter name is the rule. A missing table,
  // manager or rule accepts the value; with a rule, only mrYes does.
  for (int i = 0; i < rules->Records()->Count() && !rule; ++i) {
    auto* row = static_cast<TRvsRecord*>(rules->Records()->GetItem(i));
    if (Text(row, QStringLiteral("SECBOARD")) == fCurrentBoard &&
        Text(row, QStringLiteral("SECCODE")) == fCurrentSec &&
        SameIdentifier(Text(row, QStringLiteral("PARAMNAME")), name))
      rule = row;
  }
  if (!rule)
    return true;
  return fManager->ValidateParameter(View() ? View()->Window() : nullptr, TransactionName(), name,
                                     value, rule, fCurrentSecRow) == mrYes;
}

void TdlgBaseKQ::NoSuitableBoardsError() {
  TaskMessageDlg(Tr(QStringLiteral("NoOrderSecsMain"),
                    QStringLiteral("There are no boards suitable for this operation")),
                 zoInformation, {mrOk}, 0, mrNone, nullptr,
                 Tr(QStringLiteral("NoOrderSecsText"),
                    QStringLiteral("Perhaps, the corresponding board is not selected on logon, or "
                                   "excluded from value set, or you don't have permissions on "
                                   "it.")));
}

bool TdlgBaseKQ::HasTransactionField(const QString& name) const {
  if (!fManager)
    return false;
  // The name is upper-cased before the search, so a field is found only if the manager lists it in
  // upper case.
  return fManager->TransactionFields(TransactionName()).contains(name.toUpper());
}

QString TdlgBaseKQ::EffectiveBoard() const {
  // Without an effective security the result is an empty text.
  return Text(EffectiveSecRow(), QStringLiteral("SECBOARD"));
}

QString TdlgBaseKQ::EffectiveSec() const {
  return Text(EffectiveSecRow(), QStringLiteral("SECCODE"));
}

// ---- the confirmation and the lot-size check ------------------------------------------------

TTransactionConfirmation SetTransactionConfirmation(TTransactionConfirmation confirmation) {
  // Returns the previous handler, so a caller can put it back later. An empty one restores the
  // main window's confirmation.
  return std::exchange(Confirmation(), std::move(confirmation));
}

bool ConfirmTransaction(const TTransConfirmRequest& request) {
  // An installed handler gets the request untouched, with its flags and the "$" parameters, and
  // its answer is final.
  if (Confirmation())
    return Confirmation()(request);
  TfmBaseMain* form = TfmBaseMain::MainForm();
  if (!form)
    return true;
  // cfForce and cfAlways override cfNever: with cfNever and cfForce together the user is still
  // asked, with cfNever alone the answer is yes at once. Without a main window the answer is yes
  // whatever the flags.
  const bool force = request.Flags.testFlag(cfForce) || request.Flags.testFlag(cfAlways);
  if (request.Flags.testFlag(cfNever) && !force)
    return true;
  // The dialog's own "$" parameters are no part of the transaction.
  TRvsParams shown;
  if (request.Params)
    for (int i = 0; i < request.Params->Count(); ++i)
      if (!request.Params->Items(i)->Name().startsWith(u'$'))
        shown.Add()->Assign(*request.Params->Items(i));
  return form->ConfirmTransaction(request.Question.trimmed(), request.TransactionName,
                                  request.Params ? &shown : nullptr, force, false, QString());
}

TLotSizeCheck SetLotSizeCheck(TLotSizeCheck check) {
  // Hands back the previous check in the same way; an empty one returns PreValidate to the
  // lot-size history.
  return std::exchange(LotSizeCheck(), std::move(check));
}
