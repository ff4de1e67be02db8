#include "Currency/fqAcceptPacketDialog.h"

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

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kTrdAcc = QStringLiteral("TRDACC");
// The trader list shows at least this many rows.
constexpr int kTraderRows = 8;

TRvsTable* MainTable(TfmMain& form, const QString& name) {
  TRvsStore* store = form.MainStore();
  return store ? store->FindTable(name) : nullptr;
}

} // namespace

// --- the default account -------------------------------------------------------------------

TAcceptDefaultAccount::TAcceptDefaultAccount(TfmMain& form, const QString& firm)
    : fForm(form), fFirm(firm) {
  if (!Account().isEmpty()) {
    fReady = true;
    return;
  }
  TUlsoManager* ulso = form.Ulso();
  if (!ulso) {
    fReady = true;
    return;
  }
  // Not in the store yet: the firm's accounts are asked for once.
  fSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob*) {
    fReady = true;
    if (OnReady)
      OnReady();
  });
  TRvsParams params;
  if (fFirm != ulso->FirmID())
    params.Put(QStringLiteral("FIRMID"), Variant(fFirm));
  ulso->LoadTable(kTrdAcc, params.Count() ? &params : nullptr, false, fSink->Event(), tltLoad, 0);
}

TAcceptDefaultAccount::~TAcceptDefaultAccount() = default;

QString TAcceptDefaultAccount::Account() const {
  TRvsRecord* row = FindDefaultTradingAccount(MainTable(fForm, kTrdAcc), fFirm);
  return row ? RowText(row, QStringLiteral("TRDACCID")) : QString();
}

// --- the dialog ----------------------------------------------------------------------------

TdlgAcceptPacket::TdlgAcceptPacket(TAcceptPacketDialogArgs args)
    : TdlgBaseAcceptPacket(nullptr, std::move(args.Rules), std::move(args.Packet),
                           std::move(args.Action), args.Selected),
      fMain(dynamic_cast<TfmMain*>(args.Form)) {
  setObjectName(QStringLiteral("dlgAcceptPacket"));
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // Above the stretch that keeps the buttons at the bottom.
  const int place = layout->count() - 2;

  fTrdAccGroup = new QGroupBox(QStringLiteral(" Create accept orders using "), this);
  fTrdAccGroup->setObjectName(QStringLiteral("frmTrdAcc"));
  auto* group = new QHBoxLayout(fTrdAccGroup);
  auto* accountLabel = new QLabel(QStringLiteral("Account:"), fTrdAccGroup);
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
  auto* traderLabel = new QLabel(QStringLiteral("Trader:"), fTraderPanel);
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

  if (fMain && fMain->Ulso() && Rules().Mode() == amAccept) {
    // The counter orders' transaction tells whether the market takes client codes.
    fClientCodes = fMain->Ulso()
                       ->TransactionFields(PacketRules().TransName())
                       .contains(QStringLiteral("CLIENTCODE"));
  }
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
    if (TUserFirmJunction* junction = fMain ? fMain->BrokerJoin() : nullptr)
      junction->RemoveUsers(fTraders);
  }
  fTrdAcc->SetListSource(nullptr);
  delete fTrdAccs;
  if (fAccount)
    fAccount->OnReady = nullptr;
}

bool TdlgAcceptPacket::FirmFilterEnabled() const {
  TMainFirmFilter* filter = fMain ? fMain->FirmFilter() : nullptr;
  return filter && filter->Enabled();
}

void TdlgAcceptPacket::FormCreate() {
  fTrdAcc->setFocus();
  if (!fMain)
    return;
  TUlsoManager* ulso = fMain->Ulso();
  const QString ownFirm = ulso ? ulso->FirmID() : QString();
  // The filtered firm, when the filter is on; else none (the own firm's accounts).
  QString filtered;
  if (FirmFilterEnabled()) {
    filtered = fMain->FirmFilter()->Firm().trimmed();
    if (TUserFirmJunction* junction = fMain->BrokerJoin())
      fUserID = junction->UserOfFirm(filtered).trimmed();
  }
  const QString firm = filtered.isEmpty() ? ownFirm : filtered;
  // The trading accounts of the counter orders' firm.
  if (TRvsTable* accounts = MainTable(*fMain, kTrdAcc)) {
    fTrdAccs = accounts->Select(QStringLiteral("TRDACCID"), QString(),
                                [firm](TRvsView*, TRvsRecord* row, bool& accept) {
                                  accept = RowText(row, QStringLiteral("FIRMID")) == firm;
                                });
    fTrdAcc->SetListSource(fTrdAccs);
    fTrdAcc->Model().SetListFields(QStringLiteral("TRDACCID"));
  }
  if (!fClientCodes) {
    fAccount = std::make_unique<TAcceptDefaultAccount>(*fMain, firm);
    fAccount->OnReady = [this] { UpdateActions(); };
  }
  FillTraders(filtered);
}

// `firm`: the filtered firm; empty (an administrator's users of every firm) without one.
void TdlgAcceptPacket::FillTraders(const QString& firm) {
  TUlsoManager* ulso = fMain->Ulso();
  const QString ownUser = ulso ? ulso->UserID().trimmed() : QString();
  fTrader->Model().SetDropDownCount(kTraderRows);
  if (!fMain->IsAdministrator()) {
    // The user himself, compared by value.
    if (TRvsTable* users = MainTable(*fMain, QStringLiteral("USERS"))) {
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
  if (TUserFirmJunction* junction = fMain->BrokerJoin())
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
  const bool administrator = fMain && fMain->IsAdministrator();
  if (!fClientCodes && fAccount && (!administrator || FirmFilterEnabled())) {
    TRvsParam* account = params.Put(QStringLiteral("ACCOUNT"), Variant(fAccount->Account()));
    account->SetVisible(false);
  }
  if (fTrader->isEnabled() && fTrader->Model().CurrentRow())
    params.Put(QStringLiteral("USERFIRMID"), fTrader->KeyValue());
  else if (!fUserID.isEmpty())
    params.Put(QStringLiteral("USERFIRMID"), Variant(fUserID));
}

void RegisterAcceptPacketDialog() {
  RegisterAcceptPacketDialogClass(QStringLiteral("TdlgAcceptPacket"),
                                  [](TAcceptPacketDialogArgs args) {
                                    return std::make_unique<TdlgAcceptPacket>(std::move(args));
                                  });
}
