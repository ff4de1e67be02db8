#include "Core/Packets/zoOrderPacketDialogs.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormPackets.h"
#include "Core/Packets/zoMultipleExecuteDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QTabWidget>

namespace {

bool MayUse(TfmBaseMain& form, const QString& actionName) {
  TBaseMainFormActions* catalogue = form.ActionCatalogue();
  auto* action =
      catalogue ? dynamic_cast<TRvsContextAction*>(catalogue->FindAction(actionName)) : nullptr;
  return action && form.ActionAccessible(action, mktAnything);
}

class TOrderPacketDialogs : public IOrderPacketDialogs {
 public:
  explicit TOrderPacketDialogs(TEditionPackets edition) : fEdition(std::move(edition)) {}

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
      // The accept and store dialogs are not part of this program.
      info.CanAccept = false;
      info.CanSave = false;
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
    TdlgOrderPacket::RememberedPage() = page;
    TdlgOrderPacket* dialog = TdlgOrderPacket::ShowPackets(form, registry);
    if (dialog && fEdition.OrderTypes)
      for (int i = 0; i < dialog->Packets()->count(); ++i)
        if (TfrmBaseOrderPacket* frame = dialog->Frame(i))
          frame->Rules().EnumOrderTypes = [&form, types = fEdition.OrderTypes](TRvsRecord* row) {
            return types(form, row);
          };
  }

  bool ShowAcceptDialog(TfmBaseMain& form, const TOrderPacketInfo& packet,
                        const TPacketSelection& selection, const TRvsParams& params) override {
    (void)form;
    (void)packet;
    (void)selection;
    (void)params;
    return false;
  }

 private:
  TEditionPackets fEdition;
};

} // namespace

void FillOrderPackets(TfmBaseMain& form, TOrderPacketManager& registry,
                      const TEditionPackets& edition) {
  registry.Clear();
  TRvsStore* store = form.MainStore();
  if (!store)
    return;
  if (MayUse(form, QStringLiteral("AdminMsgPacket"))) {
    const QString table = PacketTableName(QStringLiteral("MESSAGE_SEND"));
    QStringList columns;
    if (const TRvsTable* packets = store->FindTable(table))
      for (int i = 0; i < packets->Columns()->Count(); ++i)
        if (!packets->Columns()->Items(i)->Name().startsWith(QLatin1String("SYS_")))
          columns << packets->Columns()->Items(i)->Name();
    registry.Add(100, std::make_unique<TOrderPacket>(
                          ConstValue(u"PktMessages"), QStringLiteral("MESSAGE_SEND"), table,
                          QString(), QString(), nullptr, nullptr, QString(), QString(),
                          columns.join(QLatin1Char(',')), kSendMessagePacketFrame));
  }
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
  SetOrderPacketDialogs(std::make_unique<TOrderPacketDialogs>(std::move(edition)));
  InstallMultipleExecuteWindow();
}
