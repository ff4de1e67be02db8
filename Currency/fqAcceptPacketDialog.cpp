/*
 * Lets the user choose account and trader for the counter orders of an accept packet and writes
 * both into each entry's parameters. BuildForm creates the controls, FormCreate then reads the
 * session to decide where the account comes from and fills the trader list, and InputAccepted
 * holds back saving until the choices are complete. GatherParams finally lays the choices over the
 * deal's values. Session questions go through IAcceptPacketSession, implemented here over the main
 * window, while TAcceptDefaultAccount supplies the account on markets without client codes.
 */
#include "Currency/fqAcceptPacketDialog.h"

#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqTrdAccResolver.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

const QString kTrdAcc = QStringLiteral("TRDACC");
// The trader list shows at least this many rows.
constexpr int kTraderRows = 8;

// A text of the dialog in the language pack's section "AcceptPacket".
QString Text(QStringView ident, const QString& english) {
  return Translator().Translate(u"AcceptPacket", ident, english);
}

TRvsTable* MainTable(const IAcceptPacketSession& session, const QString& name) {
  TRvsStore* store = session.Store();
  return store ? store->FindTable(name) : nullptr;
}

// Keeps only a pointer to the form, which it does not own and which must outlive it. The session
// manager, store and junction are fetched at each call, so a change in them is seen at once, and
// each method has an answer for a null form.
class TMainWindowAcceptSession : public IAcceptPacketSession {
 public:
  explicit TMainWindowAcceptSession(TfmBaseMain* form) : fForm(form) {}

  bool IsAdministrator() const override { return fForm && fForm->IsAdministrator(); }
  // No value means the filter is off. A filter that is on with a blank firm gives an empty string,
  // which still counts as enabled in FirmFilterEnabled.
  std::optional<QString> FilteredFirm() const override {
    TMainFirmFilter* filter = fForm ? fForm->FirmFilter() : nullptr;
    if (!filter || !filter->Enabled())
      return std::nullopt;
    return filter->Firm().trimmed();
  }
  QString OwnFirm() const override {
    TUlsoManager* ulso = fForm ? fForm->Ulso() : nullptr;
    return ulso ? ulso->FirmID().trimmed() : QString();
  }
  QString OwnUser() const override {
    TUlsoManager* ulso = fForm ? fForm->Ulso() : nullptr;
    return ulso ? ulso->UserID().trimmed() : QString();
  }
  TRvsStore* Store() const override { return fForm ? fForm->MainStore() : nullptr; }
  // The junction belongs to TfmMain, so any other kind of main form answers null.
  TUserFirmJunction* Junction() const override {
    auto* main = dynamic_cast<TfmMain*>(fForm);
    return main ? main->BrokerJoin() : nullptr;
  }
  bool ClientCodes(const QString& transaction) const override {
    TUlsoManager* ulso = fForm ? fForm->Ulso() : nullptr;
    return ulso && ulso->TransactionFields(transaction).contains(QStringLiteral("CLIENTCODE"));
  }
  // True means only that the load was asked for; the sink hears of its end. FIRMID is sent for
  // another firm only, and the own firm's load goes out with null parameters.
  bool LoadTradingAccounts(const QString& firm, TTransElemJobSink& sink) override {
    TUlsoManager* ulso = fForm ? fForm->Ulso() : nullptr;
    if (!ulso)
      return false;
    TRvsParams params;
    if (firm != OwnFirm())
      params.Put(QStringLiteral("FIRMID"), Variant(firm));
    ulso->LoadTable(kTrdAcc, params.Count() ? &params : nullptr, false, sink.Event(), tltLoad, 0);
    return true;
  }
  uint32_t EntryColor(QChar colorCode, uint32_t defaultColor) const override {
    return fForm ? GetEntryColor(*fForm, colorCode, defaultColor) : defaultColor;
  }

 private:
  TfmBaseMain* fForm;
};

} // namespace

// --- the default account -------------------------------------------------------------------

TAcceptDefaultAccount::TAcceptDefaultAccount(IAcceptPacketSession& session, const QString& firm)
    : fSession(session), fFirm(firm) {
  // An account found at once makes the object ready without calling OnReady, which nobody could
  // have set yet. The owner must therefore check IsReady itself after construction.
  if (!Account().isEmpty()) {
    fReady = true;
    return;
  }
  // Not in the store yet: the firm's accounts are asked for once.
  fSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob*) {
    // Ready means that the load has ended, not that an account was found: the job is not examined
    // and Account() may still be empty.
    fReady = true;
    if (OnReady)
      OnReady();
  });
  // With no session to ask, no callback is to be expected. Without this the object would never
  // become ready and the dialog's saving would stay blocked.
  if (!fSession.LoadTradingAccounts(fFirm, *fSink))
    fReady = true;
}

// Defined here because the header only declares TTransElemJobSink, and the unique_ptr needs the
// complete type to delete it.
TAcceptDefaultAccount::~TAcceptDefaultAccount() = default;

// Looks the row up in the store at each call instead of caching it, so it gives the account as the
// table stands now.
QString TAcceptDefaultAccount::Account() const {
  TRvsStore* store = fSession.Store();
  TRvsRecord* row = FindDefaultTradingAccount(store ? store->FindTable(kTrdAcc) : nullptr, fFirm);
  return row ? RowText(row, QStringLiteral("TRDACCID")) : QString();
}

// --- the dialog ----------------------------------------------------------------------------

const TTransDialogMeta& TdlgAcceptPacket::ClassMeta() {
  static const TAcceptPacketDialogMeta kMeta(QStringLiteral("TdlgAcceptPacket"));
  return kMeta;
}

TdlgAcceptPacket::TdlgAcceptPacket(const TTransDialogMeta& meta, TAcceptPacketDialogArgs args,
                                   std::unique_ptr<IAcceptPacketSession> session, TDialogMode mode)
    : TdlgBaseAcceptPacket(meta, std::move(args), mode), fSession(std::move(session)) {
  NoCpFirmMain = Text(u"NoCpFirmMain", NoCpFirmMain);
  NoCpFirmText = Text(u"NoCpFirmText", NoCpFirmText);
}

// The combo is detached before its view goes, and its handler is cleared first so that losing the
// list cannot call UpdateActions on a dialog being destroyed. A view selected here is deleted
// here; one from the junction is handed back to it.
TdlgAcceptPacket::~TdlgAcceptPacket() {
  if (fTrader) {
    fTrader->OnChange = nullptr;
    fTrader->SetListSource(nullptr);
  }
  if (fOwnTraders) {
    delete fTraders;
  } else if (fTraders) {
    if (TUserFirmJunction* junction = fSession->Junction())
      junction->RemoveUsers(fTraders);
  }
  if (fAccount)
    fAccount->OnReady = nullptr;
}

TTransLookupCombo* TdlgAcceptPacket::lcTrdAcc() const {
  return fTrdAcc ? fTrdAcc->lcTrdAcc() : nullptr;
}

// Creates and captions the controls only. Lists, firm and preset values need the session and
// follow in FormCreate.
void TdlgAcceptPacket::BuildForm() {
  TdlgBaseAcceptPacket::BuildForm();
  SetCaption(Text(u"Caption", Caption()));
  fTrdAcc = Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  fTrdAcc->TrdAccBox()->SetCaption(
      Text(u"frmTrdAcc.Caption", QStringLiteral(" Create accept orders using ")));
  // No position code: the counter orders' account, client and reference only.
  fTrdAcc->PosCode()->SetVisible(false);
  fTrdAcc->edPosCode()->SetVisible(false);
  // Without a chosen account an entry keeps the one its deal and the command give.
  fTrdAcc->RequireValue = rvAny;
  fTraderPanel = Add<TTransPanel>(QStringLiteral("TraderPanel"));
  auto* traderLabel = fTraderPanel->Add<TTransLabel>(QStringLiteral("Trader"));
  traderLabel->SetCaption(Text(u"Trader.Caption", QStringLiteral("Trader:")));
  fTrader = fTraderPanel->Add<TTransLookupCombo>(QStringLiteral("lcTrader"));
  fTrader->Model().SetStyle(lcsDropDownList);
  fTrader->Model().SetSortable(true);
  // The key is the user id, which GatherParams writes as USERFIRMID.
  fTrader->SetKeyField(QStringLiteral("USERID"));
  fTrader->TabStop = true;
  traderLabel->FocusControl = fTrader;
}

// The base action must run first, since a line hidden before it would be shown again by the
// frame's own initialisation.
bool TdlgAcceptPacket::DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter) {
  const bool result = TdlgBaseAcceptPacket::DoFrameAction(frame, action, parameter);
  // The frame shows the account's bank account in a line of its own where the edit is
  // hidden; that line goes too.
  if (frame == fTrdAcc && action == faInitializeControls)
    fTrdAcc->lbPosCode()->SetVisible(false);
  return result;
}

bool TdlgAcceptPacket::FirmFilterEnabled() const {
  return fSession->FilteredFirm().has_value();
}

// The order matters: fClientCodes decides between default account and account frame, and fUserID
// must be known before FillTraders presets it.
void TdlgAcceptPacket::FormCreate() {
  TdlgBaseAcceptPacket::FormCreate();
  SetActiveControl(fTrdAcc->lcTrdAcc());
  // The counter orders' transaction tells whether the market takes client codes.
  fClientCodes = fSession->ClientCodes(PacketRules().TransName());
  const QString ownFirm = fSession->OwnFirm();
  // The filtered firm, when the filter is on; else none (the own firm's accounts).
  const QString filtered = fSession->FilteredFirm().value_or(QString());
  // Without the filter fUserID stays empty, and then no trader is preset for an administrator.
  if (FirmFilterEnabled())
    if (TUserFirmJunction* junction = fSession->Junction())
      fUserID = junction->UserOfFirm(filtered).trimmed();
  const QString firm = filtered.isEmpty() ? ownFirm : filtered;
  if (!fClientCodes) {
    // An account already in the store is ready before OnReady is set, so that callback never
    // comes; the UpdateActions at the end of this method covers the case.
    fAccount = std::make_unique<TAcceptDefaultAccount>(*fSession, firm);
    fAccount->OnReady = [this] { UpdateActions(); };
  } else if (!filtered.isEmpty()) {
    fTrdAcc->SetFirmId(filtered);
  }
  FillTraders(filtered);
  fTrader->OnChange = [this] { UpdateActions(); };
  UpdateActions();
}

// `firm`: the filtered firm; empty (an administrator's users of every firm) without one.
void TdlgAcceptPacket::FillTraders(const QString& firm) {
  const QString ownUser = fSession->OwnUser();
  fTrader->FitDropDownCount(kTraderRows);
  // A user who is no administrator sees himself in a disabled combo. InputAccepted then asks for
  // no row, and GatherParams takes no trader from the combo.
  if (!fSession->IsAdministrator()) {
    // The user himself, compared by value.
    if (TRvsTable* users = MainTable(*fSession, QStringLiteral("USERS"))) {
      fTraders = users->Select(QStringLiteral("USERID"), QString(),
                               [ownUser](TRvsView*, TRvsRecord* row, bool& accept) {
                                 accept = RowText(row, QStringLiteral("USERID")) == ownUser;
                               });
      fOwnTraders = true;
    }
    fTrader->SetListSource(fTraders);
    fTrader->SetListFields(QStringLiteral("USERNAME;USERID"));
    fTrader->SetKeyValue(Variant(ownUser));
    fTrader->SetEnabled(false);
    return;
  }
  // This view stays with the junction, so fOwnTraders remains false and the destructor returns it
  // through RemoveUsers.
  if (TUserFirmJunction* junction = fSession->Junction())
    fTraders = junction->SelectUsers(firm, QStringLiteral("USERNAME"));
  fTrader->SetListSource(fTraders);
  fTrader->SetListFields(QStringLiteral("USERNAME;USERID"));
  fTrader->FitDropDownCount(kTraderRows);
  if (!fUserID.isEmpty())
    fTrader->SetKeyValue(Variant(fUserID));
}

// Relies on the fUserID that FormCreate sets. Under the filter it is also empty when there is no
// junction, and the same message appears.
bool TdlgAcceptPacket::CheckCanShow() {
  if (!TdlgBaseAcceptPacket::CheckCanShow())
    return false;
  if (FirmFilterEnabled() && fUserID.isEmpty()) {
    ShowTaskDialog(nullptr, NoCpFirmMain, zoInformation, {mrOk}, 0, mrNone, nullptr, NoCpFirmText);
    return false;
  }
  return true;
}

bool TdlgAcceptPacket::InputAccepted() {
  if (!TdlgBaseAcceptPacket::InputAccepted())
    return false;
  // Waits for the load to end, not for an account to exist: a firm without a default account
  // passes.
  if (!fClientCodes && !(fAccount && fAccount->IsReady()))
    return false;
  return !fTrader->Enabled() || fTrader->HasRow();
}

// Without a current record or parameters nothing is written, not even by the base. Otherwise later
// writes win: the frames over the deal's values, then the default account, then the trader.
void TdlgAcceptPacket::GatherParams(TRvsParams* params) {
  if (!CurrentRecord() || !params)
    return;
  // The account is copied before the base call, because the frames write over it.
  const QString accountName = fTrdAcc->TrdAccName;
  const TRvsParam* given = params->Find(accountName);
  const bool hadAccount = given != nullptr;
  const Variant account = given ? given->Value() : Variant();
  // The frames write their choice over the deal's values.
  TdlgBaseAcceptPacket::GatherParams(params);
  // With no account chosen, the frame's value is undone. An entry that came with an account gets
  // it back, and one that came without loses the parameter instead of carrying an empty one.
  if (!fTrdAcc->lcTrdAcc()->HasRow()) {
    if (hadAccount)
      params->Put(accountName, account);
    else
      params->Delete(accountName);
  }
  const bool administrator = fSession->IsAdministrator();
  // An administrator without the filter is left out, so his entries keep the account settled
  // above. For the others the default account is put even when it is empty.
  if (!fClientCodes && fAccount && (!administrator || FirmFilterEnabled())) {
    TRvsParam* account = params->Put(QStringLiteral("ACCOUNT"), Variant(fAccount->Account()));
    account->SetVisible(false);
  }
  // A trader picked in the enabled combo goes before the filtered firm's special user. With
  // neither, USERFIRMID is left as it was.
  if (fTrader->Enabled() && fTrader->HasRow())
    params->Put(QStringLiteral("USERFIRMID"), fTrader->KeyValue());
  else if (!fUserID.isEmpty())
    params->Put(QStringLiteral("USERFIRMID"), Variant(fUserID));
}

std::unique_ptr<IAcceptPacketSession> MainWindowAcceptSession(TfmBaseMain* form) {
  return std::make_unique<TMainWindowAcceptSession>(form);
}

void RegisterAcceptPacketDialog() {
  RegisterAcceptPacketDialogClass(
      QStringLiteral("TdlgAcceptPacket"), [](TAcceptPacketDialogArgs args) {
        // The form is read before the call below, because the order in which arguments are
        // evaluated is not fixed and args might already have been moved from.
        TfmBaseMain* form = args.Form;
        return TdlgBaseAcceptPacket::Make<TdlgAcceptPacket>(
            TdlgAcceptPacket::ClassMeta(), std::move(args), MainWindowAcceptSession(form));
      });
}
