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
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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

class TMainWindowAcceptSession : public IAcceptPacketSession {
 public:
  explicit TMainWindowAcceptSession(TfmBaseMain* form) : fForm(form) {}

  bool IsAdministrator() const override { return fForm && fForm->IsAdministrator(); }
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
  TUserFirmJunction* Junction() const override {
    auto* main = dynamic_cast<TfmMain*>(fForm);
    return main ? main->BrokerJoin() : nullptr;
  }
  bool ClientCodes(const QString& transaction) const override {
    TUlsoManager* ulso = fForm ? fForm->Ulso() : nullptr;
    return ulso && ulso->TransactionFields(transaction).contains(QStringLiteral("CLIENTCODE"));
  }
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
  if (!Account().isEmpty()) {
    fReady = true;
    return;
  }
  // Not in the store yet: the firm's accounts are asked for once.
  fSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob*) {
    fReady = true;
    if (OnReady)
      OnReady();
  });
  if (!fSession.LoadTradingAccounts(fFirm, *fSink))
    fReady = true;
}

TAcceptDefaultAccount::~TAcceptDefaultAccount() = default;

QString TAcceptDefaultAccount::Account() const {
  TRvsStore* store = fSession.Store();
  TRvsRecord* row = FindDefaultTradingAccount(store ? store->FindTable(kTrdAcc) : nullptr, fFirm);
  return row ? RowText(row, QStringLiteral("TRDACCID")) : QString();
}

// --- the dialog ----------------------------------------------------------------------------

TdlgAcceptPacket::TdlgAcceptPacket(TAcceptPacketDialogArgs args,
                                   std::unique_ptr<IAcceptPacketSession> session)
    : TdlgBaseAcceptPacket(nullptr, std::move(args.Rules), std::move(args.Packet),
                           std::move(args.Action), args.Selected),
      fSession(std::move(session)) {
  setObjectName(QStringLiteral("dlgAcceptPacket"));
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // Above the stretch that keeps the buttons at the bottom.
  const int place = layout->count() - 2;

  NoCpFirmMain = Text(u"NoCpFirmMain", NoCpFirmMain);
  NoCpFirmText = Text(u"NoCpFirmText", NoCpFirmText);
  setWindowTitle(Text(u"Caption", windowTitle()));
  fTrdAccGroup = new QGroupBox(
      Text(u"frmTrdAcc.Caption", QStringLiteral(" Create accept orders using ")), this);
  fTrdAccGroup->setObjectName(QStringLiteral("frmTrdAcc"));
  auto* group = new QHBoxLayout(fTrdAccGroup);
  auto* accountLabel =
      new QLabel(Text(u"TrdAcc.Caption", QStringLiteral("Account:")), fTrdAccGroup);
  fTrdAcc = new TRvsLookupCombo(fTrdAccGroup);
  fTrdAcc->setObjectName(QStringLiteral("lcTrdAcc"));
  fTrdAcc->Model().SetKeyField(QStringLiteral("TRDACCID"));
  accountLabel->setBuddy(fTrdAcc);
  group->addWidget(accountLabel);
  group->addWidget(fTrdAcc, 1);
  layout->insertWidget(place, fTrdAccGroup);

  fTraderPanel = new QWidget(this);
  fTraderPanel->setObjectName(QStringLiteral("TraderPanel"));
  auto* trader = new QHBoxLayout(fTraderPanel);
  trader->setContentsMargins(0, 0, 0, 0);
  auto* traderLabel = new QLabel(Text(u"Trader.Caption", QStringLiteral("Trader:")), fTraderPanel);
  traderLabel->setObjectName(QStringLiteral("Trader"));
  fTrader = new TRvsLookupCombo(fTraderPanel);
  fTrader->setObjectName(QStringLiteral("lcTrader"));
  fTrader->Model().SetStyle(lcsDropDownList);
  fTrader->Model().SetSortable(true);
  fTrader->Model().SetKeyField(QStringLiteral("USERID"));
  traderLabel->setBuddy(fTrader);
  trader->addWidget(traderLabel);
  trader->addWidget(fTrader, 1);
  layout->insertWidget(place + 1, fTraderPanel);

  // The counter orders' transaction tells whether the market takes client codes.
  fClientCodes = fSession->ClientCodes(PacketRules().TransName());
  Rules().GatherParams = [this](TRvsRecord*, TRvsParams& params) { GatherParams(params); };
  FormCreate();
  fTrader->Model().OnChange = [this] { UpdateActions(); };
  UpdateActions();
  resize(420, 284);
}

TdlgAcceptPacket::~TdlgAcceptPacket() {
  fTrader->Model().OnChange = nullptr;
  fTrader->SetListSource(nullptr);
  if (fOwnTraders) {
    delete fTraders;
  } else if (fTraders) {
    if (TUserFirmJunction* junction = fSession->Junction())
      junction->RemoveUsers(fTraders);
  }
  fTrdAcc->SetListSource(nullptr);
  delete fTrdAccs;
  if (fAccount)
    fAccount->OnReady = nullptr;
}

bool TdlgAcceptPacket::FirmFilterEnabled() const {
  return fSession->FilteredFirm().has_value();
}

void TdlgAcceptPacket::FormCreate() {
  fTrdAcc->setFocus();
  const QString ownFirm = fSession->OwnFirm();
  // The filtered firm, when the filter is on; else none (the own firm's accounts).
  const QString filtered = fSession->FilteredFirm().value_or(QString());
  if (FirmFilterEnabled())
    if (TUserFirmJunction* junction = fSession->Junction())
      fUserID = junction->UserOfFirm(filtered).trimmed();
  const QString firm = filtered.isEmpty() ? ownFirm : filtered;
  // The trading accounts of the counter orders' firm.
  if (TRvsTable* accounts = MainTable(*fSession, kTrdAcc)) {
    fTrdAccs = accounts->Select(QStringLiteral("TRDACCID"), QString(),
                                [firm](TRvsView*, TRvsRecord* row, bool& accept) {
                                  accept = RowText(row, QStringLiteral("FIRMID")) == firm;
                                });
    fTrdAcc->SetListSource(fTrdAccs);
    fTrdAcc->Model().SetListFields(QStringLiteral("TRDACCID"));
  }
  if (!fClientCodes) {
    fAccount = std::make_unique<TAcceptDefaultAccount>(*fSession, firm);
    fAccount->OnReady = [this] { UpdateActions(); };
  }
  FillTraders(filtered);
}

// `firm`: the filtered firm; empty (an administrator's users of every firm) without one.
void TdlgAcceptPacket::FillTraders(const QString& firm) {
  const QString ownUser = fSession->OwnUser();
  fTrader->Model().SetDropDownCount(kTraderRows);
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
    fTrader->Model().SetListFields(QStringLiteral("USERNAME;USERID"));
    fTrader->SetKeyValue(Variant(ownUser));
    fTrader->setEnabled(false);
    return;
  }
  if (TUserFirmJunction* junction = fSession->Junction())
    fTraders = junction->SelectUsers(firm, QStringLiteral("USERNAME"));
  fTrader->SetListSource(fTraders);
  fTrader->Model().SetListFields(QStringLiteral("USERNAME;USERID"));
  if (!fUserID.isEmpty())
    fTrader->SetKeyValue(Variant(fUserID));
}

bool TdlgAcceptPacket::CheckCanShow() {
  if (!TdlgBaseAcceptPacket::CheckCanShow())
    return false;
  if (FirmFilterEnabled() && fUserID.isEmpty()) {
    ShowTaskDialog(nullptr, NoCpFirmMain, zoInformation, {mrOk}, 0, mrNone, nullptr, NoCpFirmText);
    return false;
  }
  return true;
}

bool TdlgAcceptPacket::InputAccepted() const {
  if (!TdlgBaseAcceptPacket::InputAccepted())
    return false;
  if (!fClientCodes && !(fAccount && fAccount->IsReady()))
    return false;
  return !fTrader->isEnabled() || fTrader->Model().CurrentRow() != nullptr;
}

void TdlgAcceptPacket::GatherParams(TRvsParams& params) {
  // The account group writes its choice over the deal's values.
  if (fTrdAcc->Model().CurrentRow())
    params.Put(QStringLiteral("ACCOUNT"), fTrdAcc->KeyValue());
  const bool administrator = fSession->IsAdministrator();
  if (!fClientCodes && fAccount && (!administrator || FirmFilterEnabled())) {
    TRvsParam* account = params.Put(QStringLiteral("ACCOUNT"), Variant(fAccount->Account()));
    account->SetVisible(false);
  }
  if (fTrader->isEnabled() && fTrader->Model().CurrentRow())
    params.Put(QStringLiteral("USERFIRMID"), fTrader->KeyValue());
  else if (!fUserID.isEmpty())
    params.Put(QStringLiteral("USERFIRMID"), Variant(fUserID));
}

std::unique_ptr<IAcceptPacketSession> MainWindowAcceptSession(TfmBaseMain* form) {
  return std::make_unique<TMainWindowAcceptSession>(form);
}

void RegisterAcceptPacketDialog() {
  RegisterAcceptPacketDialogClass(
      QStringLiteral("TdlgAcceptPacket"), [](TAcceptPacketDialogArgs args) {
        TfmBaseMain* form = args.Form;
        return std::make_unique<TdlgAcceptPacket>(std::move(args), MainWindowAcceptSession(form));
      });
}
