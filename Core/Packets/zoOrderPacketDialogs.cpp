/*
 * Rebuilds the registry of packet kinds for every packet command and turns it into a list, the
 * packet window or a modal accept or store dialog. FillOrderPackets fills a registry that is local
 * to each call, so nothing about the kinds survives from one command to the next; the installed
 * object keeps just the edition's hooks. ShowAcceptDialog gathers the selected rows, the action's
 * parameters and the kind's frame rules, then hands them all to a dialog made by the class the
 * kind names. InstallOrderPacketDialogs has to run before any of these dialogs can be reached
 * through the installed interface.
 */
#include "Core/Packets/zoOrderPacketDialogs.h"

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormPackets.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoAcceptPacketDialog.h"
#include "Core/Packets/zoMultipleExecuteDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QTabWidget>

namespace {

// False also when there is no catalogue, the name is unknown or the action is not a
// TRvsContextAction, so a kind guarded by it simply stays out of the registry. The question is
// asked for mktAnything, not for the current market.
bool MayUse(TfmBaseMain& form, const QString& actionName) {
  TBaseMainFormActions* catalogue = form.ActionCatalogue();
  auto* action =
      catalogue ? dynamic_cast<TRvsContextAction*>(catalogue->FindAction(actionName)) : nullptr;
  return action && form.ActionAccessible(action, mktAnything);
}

class TOrderPacketDialogs : public IOrderPacketDialogs {
 public:
  explicit TOrderPacketDialogs(TEditionPackets edition) : fEdition(std::move(edition)) {}

  // Index is the position in this call's registry, which is gone on return. ShowAcceptDialog
  // therefore finds the kind again by Name, the transaction name.
  std::vector<TOrderPacketInfo> GetOrderPackets(TfmBaseMain& form) override {
    TOrderPacketManager registry(form.MainStore());
    FillOrderPackets(form, registry, fEdition);
    std::vector<TOrderPacketInfo> infos;
    for (int i = 0; i < registry.Count(); ++i) {
      const TOrderPacket* kind = registry.GetPacket(i);
      TOrderPacketInfo info;
      info.Index = i;
      info.Name = kind->TransName();
      info.Caption = kind->Caption();
      // A road needs its action and a registered dialog of the class the kind names.
      info.CanAccept =
          kind->GetAction(amAccept) && FindAcceptPacketDialogClass(kind->GetAcceptClass(amAccept));
      info.CanSave = kind->GetAction(amStoreOwn) &&
                     FindAcceptPacketDialogClass(kind->GetAcceptClass(amStoreOwn));
      infos.push_back(info);
    }
    return infos;
  }

  QStringList EnumOrderTypes(TfmBaseMain& form, TRvsRecord* record,
                             const IRvsBrowser* browser) override {
    (void)browser;
    return fEdition.OrderTypes && record ? fEdition.OrderTypes(form, record) : QStringList();
  }

  void ShowPacketDialog(TfmBaseMain& form, const std::vector<TOrderPacketInfo>& packets,
                        int page) override {
    (void)packets;
    TOrderPacketManager registry(form.MainStore());
    FillOrderPackets(form, registry, fEdition);
    // Must precede ShowPackets, which opens the window on the remembered page.
    TdlgOrderPacket::RememberedPage() = page;
    TdlgOrderPacket* dialog = TdlgOrderPacket::ShowPackets(form, registry);
    // The window is not modal and stays open after this call, so the lambda holds its own copy of
    // the function. The form is held by reference and must outlive the window.
    if (dialog && fEdition.CalculateProvision)
      dialog->SetProvisionCalculator([&form, calculate = fEdition.CalculateProvision](
                                         TRvsRecord* entry) { calculate(form, entry); });
    // Without this hook CheckImportedType skips its test, and files are loaded without matching
    // the kind to the security.
    if (dialog && fEdition.OrderTypes)
      for (int i = 0; i < dialog->Packets()->count(); ++i)
        if (TfrmBaseOrderPacket* frame = dialog->Frame(i))
          frame->Rules().EnumOrderTypes = [&form, types = fEdition.OrderTypes](TRvsRecord* row) {
            return types(form, row);
          };
  }

  bool ShowAcceptDialog(TfmBaseMain& form, const TOrderPacketInfo& packet,
                        const TPacketSelection& selection, const TRvsParams& params) override {
    TOrderPacketManager registry(form.MainStore());
    FillOrderPackets(form, registry, fEdition);
    // The kind belongs to the local registry and is valid until this method returns, which is long
    // enough because the dialog runs modally inside it.
    TOrderPacket* kind = registry.Find(packet.Name);
    const TAcceptMode mode = selection.IsAccept ? amAccept : amStoreOwn;
    TRvsContextAction* action = kind ? kind->GetAction(mode) : nullptr;
    TRvsStore* store = form.MainStore();
    const std::shared_ptr<TAcceptPacketDialogClass> dialogClass =
        kind ? FindAcceptPacketDialogClass(kind->GetAcceptClass(mode)) : nullptr;
    if (!action || !dialogClass || !store)
      return false;
    // The source: the table the command named; the selection's rows of the active window.
    const TRvsParam* tableId = params.Find(QStringLiteral("$TableId"));
    // The table comes from the command's "$TableId" but the rows from the active window's view.
    // Both are needed, otherwise nothing is shown.
    TRvsTable* source = tableId ? store->FindTable(VarToStr(tableId->Value())) : nullptr;
    IRvsBrowser* browser = form.GetActiveBrowser();
    TRvsView* view = browser ? browser->GetDataSet() : nullptr;
    if (!source || !view)
      return false;
    // Indexes are positions in the view, and those outside it are skipped: with 3 records, the
    // indexes 0, 2 and 5 give the row ids of the first and third record. Row ids are kept because
    // a position changes its meaning when the view is sorted or filtered again.
    std::vector<uint32_t> deals;
    for (int32_t row : selection.Indexes)
      if (row >= 0 && row < view->Count())
        deals.push_back(view->Records()->GetItem(row)->RowID());
    // The seed is built in three layers and the order matters: the prepared values, then the
    // references put back over them, then the command's own parameters, which win.
    auto seed = std::make_unique<TRvsParams>();
    if (InterfacePtr<IRvsContext> context = action->Prepare(); context && context->GetParams())
      seed->Assign(*context->GetParams());
    // The preparation filled the references to the source's columns from the window's
    // focused record; each entry takes them from its own record in the taking pass.
    if (const TRvsParams* templates = action->Params())
      for (int i = 0; i < templates->Count(); ++i) {
        const TRvsParam* param = templates->Items(i);
        QString column;
        bool bang = false;
        // A reference to a column that the source lacks keeps its prepared value, since no source
        // record could supply it.
        if (!IsParamReference(param->Value(), column, bang) ||
            !source->Columns()->FindColumn(column))
          continue;
        if (TRvsParam* prepared = seed->Find(param->Name()))
          prepared->Assign(*param);
        else
          seed->Add()->Assign(*param);
      }
    // Names with "$" describe the command rather than the order, so they stay out of the seed; the
    // dialog gets them through RestoreParams below.
    for (int i = 0; i < params.Count(); ++i)
      if (!params.Items(i)->Name().startsWith(u'$'))
        seed->Put(params.Items(i)->Name(), params.Items(i)->Value());
    auto rules = TOrderPacketFrameRules::Create(kind->FrameClass(), kind->TransName(),
                                                kind->DialogClass(), kind->ImporterClass());
    TRvsTable* table = store->FindTable(kind->TableName());
    if (!table)
      return false;
    if (TUlsoManager* ulso = form.Ulso())
      ulso->LoadTableFromCache(table);
    // SetupGrid goes first because it attaches the table in which SetupColumns looks up the
    // fields. In the other order both the shown and the required columns would come out empty.
    rules->SetupGrid(table);
    rules->SetupColumns(kind->Columns());
    // The passes get the addresses of the rules and the seed while both are still locals. Moving
    // the unique_ptrs into args below changes the owner but not the address, so these addresses
    // stay good as long as the receiver of args keeps both objects.
    std::unique_ptr<TAcceptPacketRules> passes;
    if (mode == amStoreOwn)
      passes = std::make_unique<TStoreOrdersPacketRules>(source, deals, *rules, seed.get());
    else
      passes = std::make_unique<TAcceptPacketRules>(mode, source, deals, *rules, seed.get());
    passes->RecNoColumn = selection.KeyColumn;
    passes->QuoteMode = selection.KeyColumn == u"QUOTENO";
    TAcceptPacketDialogArgs args;
    args.Form = &form;
    args.Store = store;
    args.Manager = TdlgBaseKQ::DefaultManager();
    args.ValueSets = TdlgBaseKQ::DefaultValueSets();
    args.Market = form.CurrentMarket();
    // Counts the rows that were found, not the indexes that were asked for.
    args.Selected = int(deals.size());
    args.Rules = std::move(passes);
    args.Packet = std::move(rules);
    args.Action = std::move(seed);
    std::unique_ptr<TdlgBaseAcceptPacket> dialog = dialogClass->Create(std::move(args));
    if (!dialog)
      return false;
    // The command's parameters with the source ("$TableId", "$TableName"); the showing asks
    // the dialog whether it may show.
    TRvsParams shown;
    shown.Assign(params);
    dialog->RestoreParams(&shown);
    // False stands for a cancelled dialog as well as for each early exit above, so the caller
    // can't tell them apart.
    return dialog->ShowModal() == mrOk;
  }

 private:
  TEditionPackets fEdition;
};

} // namespace

void FillOrderPackets(TfmBaseMain& form, TOrderPacketManager& registry,
                      const TEditionPackets& edition) {
  // Clearing first lets the same registry be filled again without doubling kinds. Without a store
  // it stays empty, and ShowPackets then opens nothing.
  registry.Clear();
  TRvsStore* store = form.MainStore();
  if (!store)
    return;
  // Feature modules add their kinds first.
  if (TBroardcastManager* bus = form.BroadcastManager()) {
    // The message points at the caller's registry, which may be a local, so a receiver must not
    // keep the pointer.
    TGetOrderPacketsBroadcast message(&registry);
    bus->Broadcast(message);
  }
  if (MayUse(form, QStringLiteral("AdminMsgPacket"))) {
    const QString name = QStringLiteral("MESSAGE_SEND");
    const QString table = PacketTableName(name);
    TUlsoManager* ulso = form.Ulso();
    // The message dialog's fields, those of them the packet table has.
    QStringList columns;
    // The columns keep the order of this list: a table with just MESSAGE and USERIDTO gives
    // "USERIDTO,MESSAGE". Without a table the list is empty.
    if (const TRvsTable* packets =
            EnsurePacketTable(*store, ulso ? ulso->FindTransaction(name) : nullptr, table,
                              SupportedMarketCount() > 1))
      for (const QString& field :
           {QStringLiteral("URGENCY"), QStringLiteral("TOALL"), QStringLiteral("USERIDTO"),
            QStringLiteral("FIRMIDTO"), QStringLiteral("EXCHANGE"), QStringLiteral("MESSAGE")})
        if (packets->Columns()->FindColumn(field))
          columns << field;
    registry.Add(100, std::make_unique<TOrderPacket>(
                          ConstValue(u"PktMessages"), name, table, QString(), QString(), nullptr,
                          nullptr, QString(), QString(), columns.join(QLatin1Char(',')),
                          kSendMessagePacketFrame));
  }
  // Unlike the messages, this kind names a fixed column list; SetupColumns and SavePacket pass
  // over fields that the table lacks.
  if (MayUse(form, QStringLiteral("AdminFirmLimitExt"))) {
    const QString name = QStringLiteral("SET_LIMIT1");
    TUlsoManager* ulso = form.Ulso();
    EnsurePacketTable(*store, ulso ? ulso->FindTransaction(name) : nullptr, PacketTableName(name),
                      SupportedMarketCount() > 1);
    registry.Add(200,
                 std::make_unique<TOrderPacket>(
                     ConstValue(u"PktSetLimit1"), name, PacketTableName(name), QString(), QString(),
                     nullptr, nullptr, QString(), QString(),
                     QStringLiteral("FIRMID,TAG,BANKACCID,CURRCODE,LIMIT1,LIMIT1SET,ALLOWBREACH"),
                     kSetLimit1PacketFrame));
  }
  if (edition.AddKinds)
    edition.AddKinds(form, registry);
}

void InstallOrderPacketDialogs(TEditionPackets edition) {
  RegisterBaseAcceptPacketDialogs();
  // Routes the accept dialogs' save question through the replaceable port, so a dialog installed
  // with SetPacketFileDialog serves here too. A parent that is not a widget becomes null.
  TdlgBaseAcceptPacket::SetFileDialog([](QObject* parent, const QString& title,
                                         const QString& filter, QString& fileName,
                                         int& filterIndex) {
    return RunPacketFileDialog(qobject_cast<QWidget*>(parent), title, filter, fileName, filterIndex,
                               true);
  });
  SetOrderPacketDialogs(std::make_unique<TOrderPacketDialogs>(std::move(edition)));
  InstallMultipleExecuteWindow();
}
